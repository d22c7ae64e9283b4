// Our light look: Fusion with a light slate palette, and the window's fonts.
#pragma once

#include <QFont>
#include <QPalette>

class QApplication;
class QLineEdit;
class QWidget;

namespace raumsonde {

QPalette LightSlatePalette();
void ApplyLook(QApplication& app);

// The window's six fonts by their pixel heights: A 11 px, B/C/D 13 px bold,
// E 13 px, F 11 px. The colours of C and E (white) give way to the look's
// text colour, so no white text stands on the white preset box.
struct Fonts {
    QFont A, B, C, D, E, F;
};
Fonts WindowFonts();

// Text drawn black whatever the look's text colour.
void SetBlackText(QWidget* w);
// A flat single-line border instead of the sunken frame.
void SetFlatBorder(QLineEdit* edit);

}  // namespace raumsonde

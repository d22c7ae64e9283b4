// The error box of a failure the user caused.
#pragma once

#include <QString>

class QWidget;

namespace raumsonde {

// Shows `text` in a modal message box with the error icon and an OK button,
// captioned `title`. The text is shown as it stands: a typed "<h1>" or
// "<img …>" is text, not markup that could style, enlarge or load anything.
void ShowErrorBox(QWidget* parent, const QString& title, const QString& text);

}  // namespace raumsonde

// The window's drawn controls: shapes, pictures, the marker layer and panels.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

#include "pixel_mapping.h"

class QLabel;
class QLineEdit;

namespace raumsonde {

// A filled rectangle with a 1-px outline.
class Shape : public QWidget {
public:
    Shape(QWidget* parent, QColor fill, QColor outline = Qt::black);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_, outline_;
};

// Shows a picture at its own pixel size from the top-left corner. The
// picture is read through a function at every paint, since the chart it
// shows is replaced by a fresh copy on every restore (a view of the chart's
// pixels, not a copy of them). Never smoothed, also on a scaled screen.
class Picture : public QWidget {
public:
    Picture(QWidget* parent, std::function<QImage()> source);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QImage()> source_;
};

// The marker layer over the orbit chart: paints the Earth and Jupiter
// markers of the latest sample and nothing else; mouse clicks pass through.
class MarkerLayer : public QWidget {
public:
    explicit MarkerLayer(QWidget* parent);

    // Moves the markers; only the old and new marker areas are repainted.
    void SetMarkers(Pixel earth, Pixel jupiter);
    void ClearMarkers();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void InvalidateMarkers();
    struct Markers {
        Pixel Earth, Jupiter;
    };
    std::optional<Markers> markers_;
};

// The keyboard focus made visible from across a classroom: a ring in a
// strong colour drawn over the focused control, inside its own rectangle so
// that no control grows or moves. Mouse clicks pass through it.
class FocusRing : public QWidget {
public:
    static constexpr int kWidth = 2;  // px at 96 dpi; the zoom scales it
    static const QColor kColour;

    explicit FocusRing(QWidget* parent);
    // Moves the ring onto `control` (nullptr: hides it). The ring covers the
    // part of the control its parents show, so a control that reaches past
    // its panel's edge still gets all four sides.
    void Follow(QWidget* control);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Keeps a read-only readout from showing a misleading piece of its text.
// A text wider than its field ("1,9047E05" in the distance field) is first
// shown in a smaller font, down to kMinPixelSize; if even that is too wide,
// the field shows the text's beginning up to the last whole character that
// leaves room for a "…" after it, never a prefix that reads as another
// number ("1,9047E0"). The field keeps the whole text, so copying it and
// screen readers get the whole value, and its tool tip shows it. While the
// field has the focus it scrolls as any edit field does, without the "…".
class ReadoutFit : public QObject {
public:
    static constexpr int kMinPixelSize = 9;  // px, from the readouts' 13

    // Watches `field`, whose font now is its designed one; owned by it.
    explicit ReadoutFit(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Fit();
    void Mark();
    QLineEdit* field_;
    QFont designed_;
    QLabel* mark_;
};

// A panel: filled with the palette's window colour, with an optional raised
// 1-px bevel.
class Panel : public QFrame {
public:
    Panel(QWidget* parent, bool bevel = true);
};

}  // namespace raumsonde

// The window's drawn controls: shapes, pictures, the marker layer and panels.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

#include "pixel_mapping.h"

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

// A panel: filled with the palette's window colour, with an optional raised
// 1-px bevel.
class Panel : public QFrame {
public:
    Panel(QWidget* parent, bool bevel = true);
};

}  // namespace raumsonde

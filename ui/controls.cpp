#include "controls.h"

#include <QPaintEvent>
#include <QPainter>

#include "chart_image.h"
#include "orbit_chart.h"

namespace raumsonde {

Shape::Shape(QWidget* parent, QColor fill, QColor outline) : QWidget(parent), fill_(fill), outline_(outline) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), outline_);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), fill_);
}

Picture::Picture(QWidget* parent, std::function<QImage()> source)
    : QWidget(parent), source_(std::move(source)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Picture::paintEvent(QPaintEvent* event) {
    const QImage image = source_();
    QPainter painter(this);
    // Only the exposed part: a sample changes a handful of pixels, and
    // converting the whole picture for each of them would cost more than the
    // run's arithmetic between two screen refreshes.
    const QRect exposed = event->rect().intersected(image.rect());
    if (!exposed.isEmpty()) painter.drawImage(exposed, image, exposed);
    // Where the control is larger than its picture, the space stays white.
    const QRegion rest = QRegion(event->rect()) - QRegion(image.rect());
    for (const QRect& r : rest) painter.fillRect(r, Qt::white);
}

MarkerLayer::MarkerLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

namespace {

QRect MarkerRect(Pixel p, int half) { return {p.x - half, p.y - half, 2 * half, 2 * half}; }
QRect EarthMarkerRect(Pixel p) { return MarkerRect(p, EarthMarkerHalfSize); }
QRect JupiterMarkerRect(Pixel p) { return MarkerRect(p, JupiterMarkerHalfSize); }

}  // namespace

void MarkerLayer::InvalidateMarkers() {
    if (!markers_) return;
    update(EarthMarkerRect(markers_->Earth));
    update(JupiterMarkerRect(markers_->Jupiter));
}

void MarkerLayer::SetMarkers(Pixel earth, Pixel jupiter) {
    InvalidateMarkers();
    markers_ = Markers{earth, jupiter};
    InvalidateMarkers();
}

void MarkerLayer::ClearMarkers() {
    InvalidateMarkers();
    markers_.reset();
}

void MarkerLayer::paintEvent(QPaintEvent*) {
    if (!markers_) return;
    QPainter painter(this);
    painter.setClipRect(rect());
    PaintOrbitMarkers(painter, markers_->Earth, markers_->Jupiter);
}

// Orange-red: stands out on the slate panels, the white boxes and fields,
// and the charts' black and white alike.
const QColor FocusRing::kColour(0xE6, 0x4A, 0x00);

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::Follow(QWidget* control) {
    if (!control) {
        hide();
        return;
    }
    QRect shown = control->rect();
    for (QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        shown &= QRect(control->mapFrom(p, QPoint(0, 0)), p->size());
    if (parentWidget() != control) setParent(control);
    setGeometry(shown);
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kWidth), kColour);
    painter.fillRect(QRect(r.left(), r.bottom() - kWidth + 1, r.width(), kWidth), kColour);
    painter.fillRect(QRect(r.left(), r.top(), kWidth, r.height()), kColour);
    painter.fillRect(QRect(r.right() - kWidth + 1, r.top(), kWidth, r.height()), kColour);
}

Panel::Panel(QWidget* parent, bool bevel) : QFrame(parent) {
    setAutoFillBackground(true);
    if (bevel) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

}  // namespace raumsonde

#include "controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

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

namespace {

// The room a line edit gives its text, as its own painting computes it: the
// style's contents rectangle less the text margins and the edit's 2-px
// margin on either side.
QRect TextRoom(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (field->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    constexpr int kEditMargin = 2;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return contents.marginsRemoved(field->textMargins()).adjusted(kEditMargin, 0, -kEditMargin, 0);
}

// Whether `text` shows whole in `room` at `font`; one pixel goes to the
// cursor, as in the edit's own layout.
bool FitsIn(const QString& text, const QFont& font, const QRect& room) {
    return QFontMetrics(font).horizontalAdvance(text) + 1 <= room.width();
}

}  // namespace

ReadoutFit::ReadoutFit(QLineEdit* field) : QObject(field), field_(field), designed_(field->font()) {
    setObjectName(QStringLiteral("ReadoutFit"));
    mark_ = new QLabel(QStringLiteral("…"), field);
    mark_->setObjectName(QStringLiteral("Ellipsis"));
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_->setAutoFillBackground(true);
    mark_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = mark_->palette();
    palette.setColor(QPalette::Window, field->palette().color(QPalette::Base));
    palette.setColor(QPalette::WindowText, field->palette().color(QPalette::Text));
    mark_->setPalette(palette);
    mark_->hide();
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &ReadoutFit::Fit);
}

bool ReadoutFit::eventFilter(QObject* watched, QEvent* e) {
    if (watched == field_) {
        switch (e->type()) {
        case QEvent::FocusOut:
            // Back to the beginning, as a readout is shown.
            field_->deselect();
            field_->setCursorPosition(0);
            [[fallthrough]];
        case QEvent::FocusIn:
        case QEvent::Resize:
            // After the edit has handled the event itself.
            QMetaObject::invokeMethod(this, &ReadoutFit::Mark, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, e);
}

void ReadoutFit::Fit() {
    const QString text = field_->text();
    const QRect room = TextRoom(field_);
    QFont font = designed_;
    for (int size = designed_.pixelSize(); size > kMinPixelSize && !FitsIn(text, font, room); --size)
        font.setPixelSize(size - 1);
    field_->setFont(font);
    mark_->setFont(font);
    field_->setToolTip(FitsIn(text, font, room) ? QString() : text);
    Mark();
}

void ReadoutFit::Mark() {
    const QString text = field_->text();
    const QRect room = TextRoom(field_);
    if (field_->hasFocus() || FitsIn(text, field_->font(), room)) {
        mark_->hide();
        return;
    }
    const QFontMetrics metrics(field_->font());
    const int ellipsis = metrics.horizontalAdvance(mark_->text());
    qsizetype shown = text.size();
    while (shown > 0 && metrics.horizontalAdvance(text.left(shown)) + ellipsis > room.width()) --shown;
    // The mark covers everything after the last whole character shown; the
    // edit draws its text from the room's left edge while its cursor is at
    // the beginning.
    const int left = room.left() + metrics.horizontalAdvance(text.left(shown));
    const QRect contents = room.adjusted(0, 0, 2, 0);
    mark_->setGeometry(left, contents.top(), contents.right() + 1 - left, contents.height());
    mark_->show();
    mark_->raise();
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

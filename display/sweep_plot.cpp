#include "sweep_plot.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "chart_font.h"
#include "presets.h"
#include "start_speed.h"

namespace raumsonde {

namespace {

constexpr int kLeft = SweepPlotArea.left(), kRight = SweepPlotArea.right(), kTop = SweepPlotArea.top(),
              kBottom = SweepPlotArea.bottom();

// Okabe–Ito colours, told apart by every kind of colour vision; the dashes
// tell the curves apart on a grey projector too.
const QColor kWithJupiter(SweepPlotWithJupiter);
const QColor kWithoutJupiter(SweepPlotWithoutJupiter);
const QColor kPresetColour(0x55, 0x55, 0x55);
const QColor kGridColour(0xDD, 0xDD, 0xDD);

QFont PlotFont(int pixelSize, bool bold = false) {
    QFont font(ChartFontFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A tick spacing of 1, 2, 2.5 or 5 × 10^k that gives about `target` ticks.
double TickStep(double span, int target) {
    if (!(span > 0)) return 1;
    const double raw = span / target;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

// A tick value with as many decimals as the spacing needs; no grouping.
QString TickText(double value, double step, char separator) {
    int decimals = 0;
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9) {
        ++decimals;
    }
    QString text = QString::number(value, 'f', decimals);
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(separator));
}

struct Axes {
    double SpeedMin, SpeedMax, YearsMax;
    double X(double speed) const {
        return kLeft + (speed - SpeedMin) / (SpeedMax - SpeedMin) * (kRight - kLeft);
    }
    double Y(double years) const { return kBottom - years / YearsMax * (kBottom - kTop); }
};

void DrawCurve(QPainter& p, const Axes& axes, std::vector<SweepPlotPoint> points, const QColor& colour,
               Qt::PenStyle style) {
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.Speed < b.Speed; });
    QPen pen(colour, 5, style, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Runs of reached points become lines; a point alone becomes a dot.
    std::size_t i = 0;
    while (i < points.size()) {
        if (!points[i].Years) {
            ++i;
            continue;
        }
        std::size_t j = i;
        QPainterPath path(QPointF(axes.X(points[i].Speed), axes.Y(*points[i].Years)));
        while (j + 1 < points.size() && points[j + 1].Years) {
            ++j;
            path.lineTo(axes.X(points[j].Speed), axes.Y(*points[j].Years));
        }
        if (j == i) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(path.currentPosition(), 7, 7);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
        } else {
            p.drawPath(path);
        }
        i = j + 1;
    }
}

// A launch that never reaches the orbit: a small square in its curve's
// colour on a row of its own along the bottom, so that a gap reads as
// "computed, not reached" rather than "not computed".
void MarkNotReached(QPainter& p, const Axes& axes, const std::vector<SweepPlotPoint>& points, const QColor& colour,
                    int row) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const SweepPlotPoint& point : points) {
        if (!point.Years) p.drawRect(QRectF(axes.X(point.Speed) - 3, kBottom - row - 3, 6, 6));
    }
    p.setBrush(Qt::NoBrush);
}

void LegendLine(QPainter& p, int x, int y, const QColor& colour, Qt::PenStyle style, const QString& text) {
    p.setPen(QPen(colour, 5, style, Qt::FlatCap));
    p.drawLine(x, y, x + 70, y);
    p.setPen(Qt::black);
    p.drawText(QPoint(x + 90, y + 11), text);
}

}  // namespace

QImage DrawSweepPlot(const std::vector<SweepPlotPoint>& points, char decimalSeparator) {
    QImage image(SweepPlotWidth, SweepPlotHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString sep = QString(QLatin1Char(decimalSeparator));

    Axes axes{0, 1, 0};
    std::vector<SweepPlotPoint> with, without;
    bool first = true;
    for (const SweepPlotPoint& point : points) {
        axes.SpeedMin = first ? point.Speed : std::min(axes.SpeedMin, point.Speed);
        axes.SpeedMax = first ? point.Speed : std::max(axes.SpeedMax, point.Speed);
        first = false;
        if (point.Years) axes.YearsMax = std::max(axes.YearsMax, *point.Years);
        (point.JupiterOn ? with : without).push_back(point);
    }
    if (!(axes.SpeedMax > axes.SpeedMin)) {  // one speed, or none: a narrow window around it
        const double half = std::max(1.0, std::fabs(axes.SpeedMin) * 0.01);
        axes.SpeedMin -= half;
        axes.SpeedMax += half;
    }
    // A tenth of headroom keeps the highest point off the frame and below
    // the presets' numbers.
    const double yStep = TickStep(axes.YearsMax > 0 ? axes.YearsMax : 100, 6);
    axes.YearsMax = std::max(yStep, std::ceil(axes.YearsMax * 1.1 / yStep) * yStep);

    // Title.
    p.setPen(Qt::black);
    p.setFont(PlotFont(46, true));
    p.drawText(QRect(0, 20, SweepPlotWidth, 60), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Flugzeit bis zur Plutobahn je Startgeschwindigkeit"));
    p.setFont(PlotFont(28));
    p.drawText(QRect(0, 84, SweepPlotWidth, 40), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Plutobahn: 4") + sep + QStringLiteral("923·10¹² m von der Sonne (32") + sep +
                   QStringLiteral("9 AE)"));

    // Grid and ticks.
    p.setFont(PlotFont(30));
    const QFontMetrics metrics(p.font());
    const double xStep = TickStep(axes.SpeedMax - axes.SpeedMin, 8);
    for (double v = std::ceil(axes.SpeedMin / xStep - 1e-9) * xStep; v <= axes.SpeedMax + xStep * 1e-9; v += xStep) {
        const double x = axes.X(v);
        p.setPen(QPen(kGridColour, 2));
        p.drawLine(QPointF(x, kTop), QPointF(x, kBottom));
        p.setPen(Qt::black);
        p.drawLine(QPointF(x, kBottom), QPointF(x, kBottom + 12));
        const QString text = TickText(v, xStep, decimalSeparator);
        p.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2.0, kBottom + 18 + metrics.ascent()), text);
    }
    for (double v = 0; v <= axes.YearsMax + yStep * 1e-9; v += yStep) {
        const double y = axes.Y(v);
        p.setPen(QPen(kGridColour, 2));
        p.drawLine(QPointF(kLeft, y), QPointF(kRight, y));
        p.setPen(Qt::black);
        p.drawLine(QPointF(kLeft - 12, y), QPointF(kLeft, y));
        const QString text = TickText(v, yStep, decimalSeparator);
        p.drawText(QPointF(kLeft - 20 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0 - 3), text);
    }

    // The presets' speeds: a dashed line each, numbered as the window lists them.
    std::map<double, QString> presetNumbers;
    QStringList key;
    for (std::size_t i = 0; i < kLaunchPresets.size(); ++i) {
        const double speed = static_cast<double>(ReadStartSpeed(kLaunchPresets[i].SpeedText, '.'));
        if (speed < axes.SpeedMin || speed > axes.SpeedMax) continue;
        QString& numbers = presetNumbers[speed];
        numbers += (numbers.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(i + 1);
        key << QStringLiteral("%1 %2").arg(i + 1).arg(QString::fromUtf8(kLaunchPresets[i].Caption));
    }
    p.setFont(PlotFont(26, true));
    const QFontMetrics badgeMetrics(p.font());
    for (const auto& [speed, numbers] : presetNumbers) {
        const double x = axes.X(speed);
        p.setPen(QPen(kPresetColour, 3, Qt::DashLine));
        p.drawLine(QPointF(x, kTop + 44), QPointF(x, kBottom));
        const int w = badgeMetrics.horizontalAdvance(numbers) + 16;
        const QRectF badge(x - w / 2.0, kTop + 4, w, 38);
        p.setPen(QPen(kPresetColour, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(Qt::black);
        p.drawText(badge, Qt::AlignCenter, numbers);
    }
    p.setBrush(Qt::NoBrush);

    p.save();
    p.setClipRect(QRect(kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1));
    DrawCurve(p, axes, without, kWithoutJupiter, Qt::DashLine);
    DrawCurve(p, axes, with, kWithJupiter, Qt::SolidLine);
    MarkNotReached(p, axes, with, kWithJupiter, SweepPlotNotReachedRows[0]);
    MarkNotReached(p, axes, without, kWithoutJupiter, SweepPlotNotReachedRows[1]);
    p.restore();

    // Frame and axis titles.
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRect(kLeft, kTop, kRight - kLeft, kBottom - kTop));
    p.setFont(PlotFont(34));
    p.drawText(QRect(kLeft, kBottom + 62, kRight - kLeft, 48), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Startgeschwindigkeit relativ zur Erde in m/s"));
    p.save();
    p.translate(44, (kTop + kBottom) / 2.0);
    p.rotate(-90);
    p.drawText(QRect(-(kBottom - kTop) / 2, -26, kBottom - kTop, 52), Qt::AlignCenter,
               QStringLiteral("Flugzeit in Jahren"));
    p.restore();

    // Legend and the presets' names below the axis title.
    p.setFont(PlotFont(30));
    const auto reachedNone = [](const std::vector<SweepPlotPoint>& curve) {
        return !curve.empty() && std::none_of(curve.begin(), curve.end(), [](const auto& q) { return q.Years.has_value(); });
    };
    const QString never = QStringLiteral(" (erreicht sie nie)");
    int legendX = kLeft;
    if (!with.empty()) {
        const QString text = QStringLiteral("mit Jupiter (swing-by)") + (reachedNone(with) ? never : QString());
        LegendLine(p, legendX, kBottom + 140, kWithJupiter, Qt::SolidLine, text);
        legendX += 90 + QFontMetrics(p.font()).horizontalAdvance(text) + 70;
    }
    if (!without.empty()) {
        const QString text = QStringLiteral("ohne Jupiter") + (reachedNone(without) ? never : QString());
        LegendLine(p, legendX, kBottom + 140, kWithoutJupiter, Qt::DashLine, text);
        legendX += 90 + QFontMetrics(p.font()).horizontalAdvance(text) + 70;
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i % 2 ? kWithoutJupiter : kWithJupiter);
        p.drawRect(QRectF(legendX + i * 14, kBottom + 137, 8, 8));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawText(QPoint(legendX + 52, kBottom + 151), QStringLiteral("am Boden: Plutobahn nicht erreicht"));
    if (!key.isEmpty()) {
        // Line breaks only between two names, never inside one.
        p.setFont(PlotFont(26));
        p.setPen(QColor(0x33, 0x33, 0x33));
        const QFontMetrics keyMetrics(p.font());
        const QString gap = QStringLiteral("     ");
        QString line = QStringLiteral("Startszenarien:") + gap;
        int y = kBottom + 200;
        for (const QString& entry : key) {
            if (keyMetrics.horizontalAdvance(line + entry) > kRight - kLeft) {
                p.drawText(QPoint(kLeft, y), line);
                line.clear();
                y += keyMetrics.lineSpacing();
            }
            line += entry + gap;
        }
        p.drawText(QPoint(kLeft, y), line);
    }
    return image;
}

}  // namespace raumsonde

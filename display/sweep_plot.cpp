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
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.GridIndex < b.GridIndex; });
    QPen pen(colour, 5, style, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A line joins two launches only where both arrive and nothing lies
    // between them on the grid: any other line would show flight times that
    // were never computed. A point alone becomes a dot.
    const auto joined = [&](std::size_t k) {
        return points[k].Years && points[k + 1].Years && points[k + 1].GridIndex == points[k].GridIndex + 1;
    };
    std::size_t i = 0;
    while (i < points.size()) {
        if (!points[i].Years) {
            ++i;
            continue;
        }
        std::size_t j = i;
        QPainterPath path(QPointF(axes.X(points[i].Speed), axes.Y(*points[i].Years)));
        while (j + 1 < points.size() && joined(j)) {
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
        if (!point.Years) p.drawRect(QRectF(axes.X(point.Speed) - 4, kBottom - row - 4, 8, 8));
    }
    p.setBrush(Qt::NoBrush);
}

// A launch that passed closer to Jupiter's centre than the planet's radius:
// a ring around its point (or its mark along the bottom), for no such
// flight is possible with the real planet.
QPointF PointOf(const Axes& axes, const SweepPlotPoint& point, int row) {
    return point.Years ? QPointF(axes.X(point.Speed), axes.Y(*point.Years))
                       : QPointF(axes.X(point.Speed), kBottom - row);
}

void MarkInsideJupiter(QPainter& p, const Axes& axes, const std::vector<SweepPlotPoint>& points, int row) {
    p.setPen(QPen(QColor(SweepPlotInsideJupiter), 3));
    p.setBrush(Qt::NoBrush);
    for (const SweepPlotPoint& point : points) {
        if (point.InsideJupiter) p.drawEllipse(PointOf(axes, point, row), SweepPlotRingRadius, SweepPlotRingRadius);
    }
}

// One entry of the legend: its symbol, then its text.
struct LegendEntry {
    enum class Symbol { Line, Squares, Ring } Kind;
    std::vector<QColor> Colours;  // the line's, the squares' in turn, the ring's
    Qt::PenStyle Style;
    QString Text;

    int SymbolWidth() const {
        return Kind == Symbol::Line ? 90 : Kind == Symbol::Squares ? 56 : 2 * SweepPlotRingRadius + 16;
    }
};

constexpr int kLegendPixels = 28;
constexpr int kLegendGap = 60;      // px between two entries of a row
constexpr int kLegendRowStep = 42;  // px from one row to the next

// The entries from the frame's left edge in rows no wider than the frame,
// broken between two entries, never inside one, in the size of the axes'
// texts. `y` is the middle of the first row; returns that of the last.
int DrawLegend(QPainter& p, const std::vector<LegendEntry>& entries, int y) {
    p.setFont(PlotFont(kLegendPixels));
    const QFontMetrics metrics(p.font());
    int x = kLeft;
    for (const LegendEntry& e : entries) {
        const int width = e.SymbolWidth() + metrics.horizontalAdvance(e.Text);
        if (x > kLeft && x + width > kRight) {
            x = kLeft;
            y += kLegendRowStep;
        }
        switch (e.Kind) {
        case LegendEntry::Symbol::Line:
            p.setPen(QPen(e.Colours.front(), 5, e.Style, Qt::FlatCap));
            p.drawLine(x, y, x + 70, y);
            break;
        case LegendEntry::Symbol::Squares:
            p.setPen(Qt::NoPen);
            for (std::size_t i = 0; i < 3; ++i) {
                p.setBrush(e.Colours[i % e.Colours.size()]);
                p.drawRect(QRectF(x + 16.0 * static_cast<double>(i), y - 4, 8, 8));
            }
            p.setBrush(Qt::NoBrush);
            break;
        case LegendEntry::Symbol::Ring:
            p.setPen(QPen(e.Colours.front(), 3));
            p.drawEllipse(QPointF(x + SweepPlotRingRadius, y), SweepPlotRingRadius, SweepPlotRingRadius);
            break;
        }
        p.setPen(Qt::black);
        p.drawText(QPointF(x + e.SymbolWidth(), y + (metrics.ascent() - metrics.descent()) / 2.0), e.Text);
        x += width + kLegendGap;
    }
    return y;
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
    p.restore();
    // The marks whole, also those of the first and the last speed on the
    // frame's edges.
    MarkNotReached(p, axes, with, kWithJupiter, SweepPlotNotReachedRows[0]);
    MarkNotReached(p, axes, without, kWithoutJupiter, SweepPlotNotReachedRows[1]);
    MarkInsideJupiter(p, axes, with, SweepPlotNotReachedRows[0]);
    MarkInsideJupiter(p, axes, without, SweepPlotNotReachedRows[1]);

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
    const auto reachedNone = [](const std::vector<SweepPlotPoint>& curve) {
        return !curve.empty() && std::none_of(curve.begin(), curve.end(), [](const auto& q) { return q.Years.has_value(); });
    };
    const auto reachedAll = [](const std::vector<SweepPlotPoint>& curve) {
        return std::all_of(curve.begin(), curve.end(), [](const auto& q) { return q.Years.has_value(); });
    };
    const QString never = QStringLiteral(" (erreicht sie nie)");
    std::vector<LegendEntry> legend;
    std::vector<QColor> unreached;
    if (!with.empty()) {
        legend.push_back({LegendEntry::Symbol::Line, {kWithJupiter}, Qt::SolidLine,
                          QStringLiteral("mit Jupiter (swing-by)") + (reachedNone(with) ? never : QString())});
        if (!reachedAll(with)) unreached.push_back(kWithJupiter);
    }
    if (!without.empty()) {
        legend.push_back({LegendEntry::Symbol::Line, {kWithoutJupiter}, Qt::DashLine,
                          QStringLiteral("ohne Jupiter") + (reachedNone(without) ? never : QString())});
        if (!reachedAll(without)) unreached.push_back(kWithoutJupiter);
    }
    if (!unreached.empty()) {
        legend.push_back({LegendEntry::Symbol::Squares, unreached, Qt::NoPen,
                          QStringLiteral("am Boden: Plutobahn nicht erreicht")});
    }
    if (std::any_of(points.begin(), points.end(), [](const auto& q) { return q.InsideJupiter; })) {
        legend.push_back({LegendEntry::Symbol::Ring, {QColor(SweepPlotInsideJupiter)}, Qt::SolidLine,
                          QStringLiteral("trifft den echten Jupiter")});
    }
    const int legendEnd = DrawLegend(p, legend, kBottom + 135);
    if (!key.isEmpty()) {
        // Line breaks only between two names, never inside one.
        p.setFont(PlotFont(26));
        p.setPen(QColor(0x33, 0x33, 0x33));
        const QFontMetrics keyMetrics(p.font());
        const QString gap = QStringLiteral("     ");
        QString line = QStringLiteral("Startszenarien:") + gap;
        int y = legendEnd + 60;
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

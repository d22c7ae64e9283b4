/*
 * Implements the formula box kinds and the factories that build them. Each box fixes its width,
 * ascent and descent in its constructor from its children's metrics and the MathStyle, so a parent
 * can size itself as soon as its parts exist. Draw walks the tree again, handing each child the
 * baseline origin where it belongs. Children are shared pointers to const boxes, so a subtree
 * could sit in several parents.
 */
#include "formula.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace raumsonde::generator {

namespace {

constexpr QColor Ink = QColor(0, 0, 0);

// Rules land on whole pixel rows so that they stay sharp under smoothing.
qreal SnapRow(qreal y) { return std::round(y); }

class TextBox final : public FormulaBox {
public:
    // Width is the advance, so neighbouring boxes abut as the font spaces them. Height comes from
    // the tight ink rectangle, whose top is negative above the baseline, hence the negation. Ink
    // that stays above the baseline gives descent 0 rather than a negative value.
    TextBox(QString text, QFont font) : text_(std::move(text)), font_(std::move(font)) {
        const QFontMetricsF metrics(font_);
        const QRectF ink = metrics.tightBoundingRect(text_);
        width_ = metrics.horizontalAdvance(text_);
        // Never lower than the x-height, so that "a" and "x" align with "M".
        ascent_ = std::max(-ink.top(), metrics.xHeight());
        descent_ = std::max(ink.bottom(), 0.0);
        // A slanted face leans past its advance; keep the lean inside the box.
        if (font_.italic()) width_ += 0.12 * metrics.xHeight();
    }
    void Draw(QPainter& painter, QPointF origin) const override {
        painter.setFont(font_);
        painter.setPen(Ink);
        painter.drawText(origin, text_);
    }

private:
    QString text_;
    QFont font_;
};

// Blank space with zero ascent and descent, so it never raises a row's height.
class SpaceBox final : public FormulaBox {
public:
    explicit SpaceBox(qreal width) { width_ = width; }
    void Draw(QPainter&, QPointF) const override {}
};

// Parts sit side by side on one baseline. Width is the sum of the widths; ascent and descent are
// the largest among the parts. An empty row has all three at zero.
class RowBox final : public FormulaBox {
public:
    explicit RowBox(std::vector<Formula> parts) : parts_(std::move(parts)) {
        for (const Formula& part : parts_) {
            width_ += part->Width();
            ascent_ = std::max(ascent_, part->Ascent());
            descent_ = std::max(descent_, part->Descent());
        }
    }
    void Draw(QPainter& painter, QPointF origin) const override {
        for (const Formula& part : parts_) {
            part->Draw(painter, origin);
            origin.rx() += part->Width();
        }
    }

private:
    std::vector<Formula> parts_;
};

class ScriptsBox final : public FormulaBox {
public:
    // Both shifts are positive distances: subShift_ downward, superShift_ upward. With an x-height
    // of, say, 8 px, a subscript of ascent 6 drops max(2.8, 6 − 6.4) = 2.8 px. Both scripts start
    // at the same x, so only the wider one adds to the width.
    ScriptsBox(const MathStyle& style, Formula base, Formula sub, Formula super)
        : base_(std::move(base)), sub_(std::move(sub)), super_(std::move(super)) {
        const qreal xHeight = QFontMetricsF(style.upright).xHeight();
        // Subscripts hang a third of an x-height below the baseline;
        // superscripts start just under the top of a capital.
        subShift_ = sub_ ? std::max(0.35 * xHeight, sub_->Ascent() - 0.8 * xHeight) : 0;
        // A tall base lifts the superscript with it: base ascent 12 and x-height 8 give max(7.6,
        // 12 − 2.8) = 9.2 px.
        superShift_ = super_ ? std::max(0.95 * xHeight, base_->Ascent() - 0.35 * xHeight) : 0;
        const qreal scriptGap = 0.5;
        width_ = base_->Width() + scriptGap +
                 std::max(sub_ ? sub_->Width() : 0.0, super_ ? super_->Width() : 0.0);
        ascent_ = std::max(base_->Ascent(), super_ ? superShift_ + super_->Ascent() : 0.0);
        descent_ = std::max(base_->Descent(), sub_ ? subShift_ + sub_->Descent() : 0.0);
        scriptLeft_ = base_->Width() + scriptGap;
    }
    void Draw(QPainter& painter, QPointF origin) const override {
        base_->Draw(painter, origin);
        if (sub_) sub_->Draw(painter, origin + QPointF(scriptLeft_, std::round(subShift_)));
        if (super_) super_->Draw(painter, origin + QPointF(scriptLeft_, -std::round(superShift_)));
    }

private:
    Formula base_, sub_, super_;
    qreal subShift_ = 0, superShift_ = 0, scriptLeft_ = 0;
};

// axis is measured upward from the baseline to the bar's centre, which is why descent subtracts
// it. The overhang of a fifth of an x-height on each side lets the bar reach past the wider part.
class FractionBox final : public FormulaBox {
public:
    FractionBox(const MathStyle& style, Formula numerator, Formula denominator)
        : numerator_(std::move(numerator)), denominator_(std::move(denominator)), style_(style) {
        const qreal overhang = 0.2 * QFontMetricsF(style.upright).xHeight();
        width_ = std::max(numerator_->Width(), denominator_->Width()) + 2 * overhang;
        const qreal half = style.rule / 2;
        ascent_ = style.axis + half + style.gap + numerator_->Descent() + numerator_->Ascent();
        descent_ = -style.axis + half + style.gap + denominator_->Ascent() + denominator_->Descent();
    }
    void Draw(QPainter& painter, QPointF origin) const override {
        // barTop is snapped first and both baselines are derived from it, so the gaps above and
        // below the bar stay whole pixels. Each part is centred within the bar's width.
        const qreal barTop = SnapRow(origin.y() - style_.axis - style_.rule / 2);
        painter.fillRect(QRectF(origin.x(), barTop, width_, style_.rule), Ink);
        const qreal numeratorBaseline =
            SnapRow(barTop - style_.gap - numerator_->Descent());
        const qreal denominatorBaseline =
            SnapRow(barTop + style_.rule + style_.gap + denominator_->Ascent());
        numerator_->Draw(painter, {origin.x() + (width_ - numerator_->Width()) / 2, numeratorBaseline});
        denominator_->Draw(painter,
                           {origin.x() + (width_ - denominator_->Width()) / 2, denominatorBaseline});
    }

private:
    Formula numerator_, denominator_;
    MathStyle style_;
};

// Reserves gap plus rule above the radicand for the bar, and one pixel below for the downstroke's
// tip. With em 16, rule 1, gap 2 and a radicand 20 px tall, height is 23 and the sign takes 8.8 +
// 1.38 = 10.18 px.
class RootBox final : public FormulaBox {
public:
    RootBox(const MathStyle& style, Formula radicand)
        : radicand_(std::move(radicand)), style_(style) {
        const qreal em = style.upright.pixelSize();
        const qreal height = radicand_->Ascent() + radicand_->Descent() + style.gap + style.rule;
        // The sign widens a little with the height it has to span, as a
        // printed radical does.
        signWidth_ = 0.55 * em + 0.06 * height;
        width_ = signWidth_ + 0.1 * em + radicand_->Width() + 0.15 * em;
        ascent_ = radicand_->Ascent() + style.gap + style.rule;
        descent_ = radicand_->Descent() + 1;
    }
    void Draw(QPainter& painter, QPointF origin) const override {
        const qreal em = style_.upright.pixelSize();
        const qreal barTop = SnapRow(origin.y() - ascent_);
        const qreal bottom = origin.y() + descent_;
        const qreal x = origin.x();
        // The hook rises up to half an em above the bottom, but never more than 45 % of the sign's
        // height, so short radicals keep a proportionate hook.
        const qreal hookY = bottom - std::min(0.5 * em, 0.45 * (bottom - barTop));

        // Short upstroke, heavy downstroke to the bottom, long thin upstroke
        // to the bar, then the bar over the radicand.
        const QPointF a(x + 0.02 * em, hookY + 0.12 * em);
        const QPointF b(x + 0.2 * em, hookY - 0.02 * em);
        const QPointF c(x + 0.42 * em + 0.02 * (bottom - barTop), bottom);
        const QPointF d(x + signWidth_, barTop + style_.rule / 2);
        const QPointF e(origin.x() + width_, barTop + style_.rule / 2);

        painter.save();
        QPen pen(Ink);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setWidthF(0.9 * style_.rule);
        painter.setPen(pen);
        painter.drawLine(a, b);
        pen.setWidthF(1.9 * style_.rule);
        painter.setPen(pen);
        painter.drawLine(b, c);
        pen.setWidthF(0.9 * style_.rule);
        painter.setPen(pen);
        painter.drawLine(c, d);
        painter.restore();
        // The bar starts 0.3 px left of d so that it overlaps the flat-capped upstroke and no seam
        // shows at the join.
        painter.fillRect(QRectF(d.x() - 0.3, barTop, e.x() - d.x() + 0.3, style_.rule), Ink);

        radicand_->Draw(painter, {x + signWidth_ + 0.1 * em, origin.y()});
    }

private:
    Formula radicand_;
    MathStyle style_;
    qreal signWidth_ = 0;
};

// reach is the larger half-height of the content measured from the axis, plus a tenth of an em, so
// the parentheses extend equally above and below the axis. Their width grows by 3 % of their total
// height.
class ParenthesesBox final : public FormulaBox {
public:
    ParenthesesBox(const MathStyle& style, Formula inner)
        : inner_(std::move(inner)), style_(style) {
        const qreal em = style.upright.pixelSize();
        const QFontMetricsF metrics(style.upright);
        const QRectF glyph = metrics.tightBoundingRect(QStringLiteral("("));
        // Centred on the axis, at least as tall as the face's own parenthesis.
        const qreal reach = std::max({inner_->Ascent() - style.axis, inner_->Descent() + style.axis,
                                      -glyph.top() - style.axis}) + 0.1 * em;
        ascent_ = style.axis + reach;
        descent_ = reach - style.axis;
        parenWidth_ = 0.3 * em + 0.03 * (ascent_ + descent_);
        width_ = 2 * parenWidth_ + inner_->Width();
    }
    void Draw(QPainter& painter, QPointF origin) const override {
        const qreal top = origin.y() - ascent_;
        const qreal bottom = origin.y() + descent_;
        const qreal left = origin.x();
        const qreal right = origin.x() + width_;
        const qreal em = style_.upright.pixelSize();
        const qreal inset = 0.08 * em;  // space between the curve and its box edge
        const qreal bulge = parenWidth_ - 2 * inset;
        const qreal thick = 0.09 * em;  // stroke width at the middle of the curve
        const qreal mid = (top + bottom) / 2;

        // Each parenthesis is a filled region between two quadratic curves sharing the tip points.
        // The inner control point lies 2 * thick nearer the tip, so the stroke is thick wide at
        // mid-height and tapers to nothing at both ends.
        auto crescent = [&](qreal tipX, qreal sign) {
            // sign = -1 bulges left "(", +1 bulges right ")".
            QPainterPath path;
            path.moveTo(tipX, top);
            path.quadTo(tipX + sign * 2 * bulge, mid, tipX, bottom);
            path.quadTo(tipX + sign * (2 * bulge - 2 * thick), mid, tipX, top);
            painter.fillPath(path, Ink);
        };
        crescent(left + parenWidth_ - inset, -1);
        crescent(right - parenWidth_ + inset, +1);
        inner_->Draw(painter, {left + parenWidth_, origin.y()});
    }

private:
    Formula inner_;
    MathStyle style_;
    qreal parenWidth_ = 0;
};

}  // namespace

// Sizes round to whole pixels: at 16 px the scripts get round(11.2) = 11 px, rule is max(1,
// round(1.04)) = 1 and gap is max(2, round(2.4)) = 2. axis negates the minus sign's ink centre
// because Qt's y grows downward.
MathStyle MakeMathStyle(const QString& serifFamily, int pixelSize) {
    MathStyle style;
    style.upright = QFont(serifFamily);
    style.upright.setPixelSize(pixelSize);
    style.italic = style.upright;
    style.italic.setItalic(true);
    style.script = style.upright;
    style.script.setPixelSize(static_cast<int>(std::lround(0.7 * pixelSize)));
    style.scriptItalic = style.script;
    style.scriptItalic.setItalic(true);
    // The fraction bar lines up with the middle of the minus sign.
    const QRectF minus = QFontMetricsF(style.upright).tightBoundingRect(QStringLiteral("\u2212"));
    style.axis = -minus.center().y();
    style.rule = std::max<qreal>(1, std::round(0.065 * pixelSize));
    style.gap = std::max<qreal>(2, std::round(0.15 * pixelSize));
    return style;
}

Formula Text(const QString& text, const QFont& font) { return std::make_shared<TextBox>(text, font); }
Formula Space(qreal width) { return std::make_shared<SpaceBox>(width); }
Formula Row(std::vector<Formula> parts) { return std::make_shared<RowBox>(std::move(parts)); }

// sub and super may each be nullptr. base may not, since the constructor reads its metrics.
Formula Scripts(const MathStyle& style, Formula base, Formula sub, Formula super) {
    return std::make_shared<ScriptsBox>(style, std::move(base), std::move(sub), std::move(super));
}

Formula Fraction(const MathStyle& style, Formula numerator, Formula denominator) {
    return std::make_shared<FractionBox>(style, std::move(numerator), std::move(denominator));
}

Formula SquareRoot(const MathStyle& style, Formula radicand) {
    return std::make_shared<RootBox>(style, std::move(radicand));
}

Formula Parenthesised(const MathStyle& style, Formula inner) {
    return std::make_shared<ParenthesesBox>(style, std::move(inner));
}

}  // namespace raumsonde::generator

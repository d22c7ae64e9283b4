#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

namespace raumsonde::generator {

// A small typesetter for the displayed formulas of the info page: boxes with
// a width and a baseline, nested as rows, scripts, fractions, roots and
// parentheses, in the manner of printed mathematics. Vertical sizes come from
// the ink of the glyphs, not the font's line height, so that fraction parts
// and root bars sit close to what they belong to.

class FormulaBox {
public:
    virtual ~FormulaBox() = default;
    qreal Width() const { return width_; }
    qreal Ascent() const { return ascent_; }    // above the baseline, px
    qreal Descent() const { return descent_; }  // below the baseline, px
    // Draws the box with the left end of its baseline at origin.
    virtual void Draw(QPainter& painter, QPointF origin) const = 0;

protected:
    qreal width_ = 0, ascent_ = 0, descent_ = 0;
};

using Formula = std::shared_ptr<const FormulaBox>;

// The faces and rules of one formula size.
struct MathStyle {
    QFont upright;        // numbers, units, operators, subscript words
    QFont italic;         // variables
    QFont script;         // upright sub- and superscripts
    QFont scriptItalic;
    qreal axis = 0;       // height of the fraction bar and of "−" above the baseline, px
    qreal rule = 1;       // thickness of fraction bars and root bars, px
    qreal gap = 2;        // space between a bar and what it covers or divides, px
};

// MakeMathStyle — a style for serifFamily at pixelSize, scripts at about 70 %.
MathStyle MakeMathStyle(const QString& serifFamily, int pixelSize);

Formula Text(const QString& text, const QFont& font);
Formula Space(qreal width);
Formula Row(std::vector<Formula> parts);
// A base with an optional subscript and an optional superscript (nullptr).
Formula Scripts(const MathStyle& style, Formula base, Formula sub, Formula super);
Formula Fraction(const MathStyle& style, Formula numerator, Formula denominator);
Formula SquareRoot(const MathStyle& style, Formula radicand);
// Round parentheses grown to the height of what they enclose.
Formula Parenthesised(const MathStyle& style, Formula inner);

}  // namespace raumsonde::generator

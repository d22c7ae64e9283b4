#include "info_page.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <stdexcept>
#include <string>

#include "formula.h"
#include "info_text.h"

namespace raumsonde::generator {

namespace {

constexpr int PageWidth = 973, PageHeight = 644;  // px

constexpr int TitlePixels = 18;      // bold; capitals 13 px high
constexpr int TitleCapTop = 15;      // first row of the title's capitals
constexpr int RuleLeft = 16, RuleRight = 958, RuleRow = 44;  // two rows: 44 and 45
constexpr QRgb RuleDark = qRgb(160, 160, 160), RuleLight = qRgb(227, 227, 227);

constexpr qreal BodyPoints = 11;     // 14.7 px on the page's 96 dpi
constexpr int BodyStretch = 96;      // % of DejaVu Sans's width, nearer a narrow sans
constexpr qreal LinePitch = 19.5;    // px from one baseline to the next
constexpr int FormulaPixels = 16;    // serif, a touch larger than the text around it
constexpr int ColumnWidth = 448;
constexpr int LeftColumnX = 16, LeftColumnCapTop = 53;
constexpr int RightColumnX = 510, RightColumnCapTop = 74;
constexpr int ColumnBottom = 631;    // nothing may reach below this row

constexpr qreal BulletIndent = 18;   // px from the column edge to the bulleted text
constexpr qreal BulletCentre = 6;    // px from the column edge to the bullet's centre
constexpr qreal BulletDiameter = 5.5;
constexpr qreal ParagraphGap = 4;    // px between paragraphs, on top of the line pitch
constexpr qreal FormulaGapAbove = 4, FormulaGapBelow = 5;

constexpr char16_t PlaceholderSeparator = u'\uE000';  // private use: never in the wording

// A text block: justified HTML of one paragraph at a fixed width.
class Paragraph {
public:
    Paragraph(const QString& html, const QFont& font, qreal width) {
        document_.setDefaultFont(font);
        document_.setDocumentMargin(0);
        document_.setTextWidth(width);
        // The HTML reader folds every kind of space into a plain one, which
        // would let a line break inside a number; the separator is put back
        // after reading.
        QString protectedHtml = html;
        protectedHtml.replace(QChar(ThousandsSeparator), QChar(PlaceholderSeparator));
        document_.setHtml(protectedHtml);
        for (QTextCursor found = document_.find(QString(QChar(PlaceholderSeparator)));
             !found.isNull();
             found = document_.find(QString(QChar(PlaceholderSeparator)), found)) {
            found.insertText(QString(QChar(ThousandsSeparator)));
        }
        QTextCursor cursor(&document_);
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(Qt::AlignJustify);
        format.setLineHeight(LinePitch, QTextBlockFormat::FixedHeight);
        format.setTopMargin(0);
        format.setBottomMargin(0);
        cursor.mergeBlockFormat(format);
        document_.documentLayout();  // lays out now, so the line metrics below are final
        const QTextLayout* layout = document_.firstBlock().layout();
        if (layout->lineCount() == 0) throw std::runtime_error("empty paragraph on the info page");
        const QTextLine first = layout->lineAt(0);
        firstBaseline_ = first.y() + first.ascent();
        lines_ = 0;
        for (QTextBlock block = document_.firstBlock(); block.isValid(); block = block.next())
            lines_ += block.layout()->lineCount();
    }
    int Lines() const { return lines_; }
    qreal FirstBaseline() const { return firstBaseline_; }
    void Draw(QPainter& painter, QPointF topLeft) const {
        painter.save();
        painter.translate(topLeft);
        document_.drawContents(&painter);
        painter.restore();
    }

private:
    mutable QTextDocument document_;  // drawContents is not const
    qreal firstBaseline_ = 0;
    int lines_ = 0;
};

// Sets one column from top to bottom. lineTop_ is the top of the next text
// line's box; baselines sit at a fixed offset inside it.
class ColumnWriter {
public:
    ColumnWriter(QPainter& painter, const QFont& body, qreal x, int capTop)
        : painter_(painter), body_(body), x_(x) {
        const QFontMetricsF metrics(body);
        capHeight_ = metrics.capHeight();
        xHeight_ = metrics.xHeight();
        baselineOffset_ = Paragraph(QStringLiteral("H"), body, ColumnWidth).FirstBaseline();
        lineTop_ = capTop + capHeight_ - baselineOffset_;
    }

    void Text(const QString& html) { Block(html, 0); }

    void Bullet(const QString& html) {
        const qreal centreY = std::round(lineTop_ + baselineOffset_) - xHeight_ / 2;
        painter_.save();
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(Qt::black);
        painter_.drawEllipse(QPointF(x_ + BulletCentre, centreY), BulletDiameter / 2, BulletDiameter / 2);
        painter_.restore();
        Block(html, BulletIndent);
    }

    // A formula on a line of its own, centred under the text it belongs to.
    void Display(const Formula& formula, bool indented) {
        const qreal indent = indented ? BulletIndent : 0;
        lineTop_ -= ParagraphGap;  // the formula continues its paragraph
        // Where the next line's baseline would fall: just below the
        // descenders of the text above.
        const qreal belowText = lineTop_ + baselineOffset_;
        const qreal baseline = std::round(belowText + FormulaGapAbove + formula->Ascent());
        const qreal left = std::round(x_ + indent + (ColumnWidth - indent - formula->Width()) / 2);
        formula->Draw(painter_, QPointF(left, baseline));
        Reach(baseline + formula->Descent());
        // The next line's capitals start FormulaGapBelow under the formula.
        lineTop_ = baseline + formula->Descent() + FormulaGapBelow + capHeight_ - baselineOffset_ +
                   ParagraphGap;
    }

    qreal Bottom() const { return bottom_; }

private:
    void Block(const QString& html, qreal indent) {
        const Paragraph paragraph(html, body_, ColumnWidth - indent);
        // Whole-pixel origins keep every line's baseline on the same
        // sub-pixel phase, so the text looks equally sharp throughout.
        paragraph.Draw(painter_, QPointF(x_ + indent, std::round(lineTop_)));
        lineTop_ += paragraph.Lines() * LinePitch;
        Reach(lineTop_ - LinePitch + baselineOffset_ + QFontMetricsF(body_).descent());
        lineTop_ += ParagraphGap;
    }

    void Reach(qreal y) { bottom_ = std::max(bottom_, y); }

    QPainter& painter_;
    QFont body_;
    qreal x_;
    qreal capHeight_ = 0, xHeight_ = 0, baselineOffset_ = 0;
    qreal lineTop_ = 0;
    qreal bottom_ = 0;
};

void DrawTitle(QPainter& painter, const PictureFonts& fonts) {
    QFont font(fonts.sans);
    font.setPixelSize(TitlePixels);
    font.setBold(true);
    QTextDocument title;
    title.setDefaultFont(font);
    title.setDocumentMargin(0);
    title.setHtml(InfoTitleHtml());
    // Centred by its ink, not its advance: the closing quote and the italic
    // lean would otherwise pull it off the middle.
    QImage scratch(title.idealWidth() + 40, 3 * TitlePixels, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter scratchPainter(&scratch);
        scratchPainter.translate(20, TitlePixels / 2);
        title.drawContents(&scratchPainter);
    }
    int left = scratch.width(), right = -1, top = scratch.height();
    for (int y = 0; y < scratch.height(); ++y) {
        for (int x = 0; x < scratch.width(); ++x) {
            if (qAlpha(scratch.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
        }
    }
    const int pageCentre = PageWidth / 2;
    painter.drawImage(QPoint(pageCentre - (left + right) / 2, TitleCapTop - top), scratch);
}

void DrawRule(QImage& page) {
    for (int x = RuleLeft; x <= RuleRight; ++x) {
        page.setPixel(x, RuleRow, RuleDark);
        page.setPixel(x, RuleRow + 1, RuleLight);
    }
}

void RequireWithinPage(const ColumnWriter& column, const char* name) {
    // Row ColumnBottom covers y from ColumnBottom to ColumnBottom + 1.
    if (column.Bottom() > ColumnBottom + 1)
        throw std::runtime_error(std::string("the ") + name + " column of the info page runs to row " +
                                 std::to_string(static_cast<int>(column.Bottom())));
}

}  // namespace

QImage DrawInfoPage(const PictureFonts& fonts) {
    QImage page(PageWidth, PageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    DrawRule(page);

    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    DrawTitle(painter, fonts);

    QFont body(fonts.sans);
    body.setPointSizeF(BodyPoints);
    body.setStretch(BodyStretch);
    body.setHintingPreference(QFont::PreferVerticalHinting);
    const MathStyle math = MakeMathStyle(fonts.serif, FormulaPixels);
    const InfoFormulas formulas = MakeInfoFormulas(math);

    ColumnWriter left(painter, body, LeftColumnX, LeftColumnCapTop);
    left.Text(InfoMissionHtml());
    left.Text(InfoProgramHtml());
    left.Bullet(InfoEarthEscapeHtml());
    left.Display(formulas.earthEscape, true);
    left.Bullet(InfoHohmannHtml());
    left.Display(formulas.hohmann, true);

    ColumnWriter right(painter, body, RightColumnX, RightColumnCapTop);
    right.Bullet(InfoSunEscapeHtml());
    right.Display(formulas.sunEscape, true);
    right.Bullet(InfoEarthOrbitHtml());
    right.Display(formulas.earthOrbit, true);
    right.Text(InfoHohmannStartHtml());
    right.Display(formulas.hohmannStart, false);
    right.Text(InfoEscapeStartHtml());
    right.Display(formulas.escapeStart, false);
    right.Text(InfoRealStartHtml());
    right.Display(formulas.realStart, false);
    right.Text(InfoRealStartOutcomeHtml());
    right.Text(InfoRemarkHtml());
    painter.end();

    RequireWithinPage(left, "left");
    RequireWithinPage(right, "right");
    return page.convertToFormat(QImage::Format_RGB888);
}

}  // namespace raumsonde::generator

// The info page's layout (title, rule, two columns inside their margins),
// the sizes of all pictures, and the program icon.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "picture_probe.h"
#include "pictures.h"

namespace {

// A named loader and the exact size its picture must have; the name labels the case in test names
// and failure output.
struct SizeCase {
    const char* name;
    std::function<QImage()> load;
    QSize size;
};

// Lets googletest print a failing case by its name instead of dumping the struct's raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class PictureSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, IsExactAnd24BitColour) {
    const SizeCase& c = GetParam();
    const QImage picture = c.load();
    ASSERT_FALSE(picture.isNull()) << c.name;
    EXPECT_EQ(picture.size(), c.size) << c.name;
    EXPECT_EQ(picture.format(), QImage::Format_RGB888) << c.name;
}

// The last argument turns each case's name into its test name, so a failure reads as
// Pictures/PictureSize.IsExactAnd24BitColour/InfoPage.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureSize,
    testing::Values(SizeCase{"OrbitChart", raumsonde::OrbitChartBackground, QSize(1000, 500)},
                    SizeCase{"VelocityChart", raumsonde::VelocityChartBackground, QSize(1000, 500)},
                    SizeCase{"InfoPage", raumsonde::InfoPage, QSize(973, 644)}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(Pictures, EachCallGivesAnIndependentCopy) {
    // The chart's clean copy must survive drawing on the shown picture.
    QImage drawnOn = raumsonde::OrbitChartBackground();
    // Writing on one returned image must leave the next call's picture white at the same pixel; a
    // shared buffer would show black there.
    drawnOn.setPixel(10, 10, qRgb(0, 0, 0));
    EXPECT_EQ(At(raumsonde::OrbitChartBackground(), 10, 10), White);
}

// Ink is any pixel with a channel below 200, so faint smoothing near white counts as background.
bool IsInk(Rgb c) { return c.r < 200 || c.g < 200 || c.b < 200; }

class InfoPage : public testing::Test {
protected:
    const QImage page = raumsonde::InfoPage();
};

TEST_F(InfoPage, TitleIsCentredAboveTheRule) {
    // The title is searched only in rows 0 to 43, above the rule that starts at row 44.
    const QRect title = InkBox(page, QRect(0, 0, 973, 44), IsInk);
    ASSERT_FALSE(title.isNull());
    EXPECT_EQ(title.top(), 15);
    EXPECT_LE(title.bottom(), 34) << "capitals end at row 27; only low quotes may hang below";
    // Centred means the left margin and the right margin (972 minus the right edge) differ by at
    // most 3 px: a title from 250 to 722 has margins 250 and 250.
    EXPECT_LE(std::abs(title.left() - (972 - title.right())), 3) << title;
    EXPECT_GT(title.width(), 400) << title;
    // Bold: its strokes darken about 4.4 pixels per column of the title, a
    // regular face of the same size about 2.9.
    const int dark = Count(page, title, [](Rgb c) { return c.r < 64; });
    // 3.7 dark pixels per column lies between the bold and regular densities, so only a bold face
    // passes.
    EXPECT_GT(static_cast<double>(dark) / title.width(), 3.7) << "title not bold";
}

TEST_F(InfoPage, RuleIsTwoGreyRowsFromColumn16To958) {
    for (int x = 16; x <= 958; ++x) {
        // ASSERT stops at the first wrong column, so a missing rule gives one failure rather than
        // hundreds.
        ASSERT_EQ(At(page, x, 44), (Rgb{160, 160, 160})) << "column " << x;
        ASSERT_EQ(At(page, x, 45), (Rgb{227, 227, 227})) << "column " << x;
    }
    // The columns just outside both ends must be white, so the rule ends exactly at 16 and 958.
    for (const int x : {15, 959}) {
        EXPECT_EQ(At(page, x, 44), White) << "column " << x;
        EXPECT_EQ(At(page, x, 45), White) << "column " << x;
    }
    // Inkless rows just above and below keep the rule exactly two rows tall.
    for (const int y : {43, 46}) EXPECT_EQ(Count(page, QRect(0, y, 973, 1), IsInk), 0) << "row " << y;
}

TEST_F(InfoPage, TextStaysInItsTwoColumns) {
    // The page splits between columns 486 and 487; each half's ink box is taken from row 46, just
    // below the rule, to the last row.
    const QRect left = InkBox(page, QRect(QPoint(0, 46), QPoint(486, 643)), IsInk);
    const QRect right = InkBox(page, QRect(QPoint(487, 46), QPoint(972, 643)), IsInk);
    EXPECT_EQ(left.left(), 16) << left;
    EXPECT_EQ(left.right(), 463) << "justified to the right edge: " << left;
    EXPECT_EQ(left.top(), 53) << left;
    EXPECT_LE(left.bottom(), 631) << left;
    EXPECT_GE(right.left(), 510) << right;
    EXPECT_EQ(right.right(), 957) << "justified to the right edge: " << right;
    EXPECT_EQ(right.top(), 74) << right;
    EXPECT_LE(right.bottom(), 631) << right;
    // Both columns are well filled, not a few lines at the top.
    EXPECT_GT(left.bottom(), 560) << left;
    EXPECT_GT(right.bottom(), 560) << right;
}

TEST_F(InfoPage, IsBlackTextOnWhite) {
    int dark = 0, coloured = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const Rgb c = At(page, x, y);
            dark += c.r < 64;
            coloured += c.r != c.g || c.g != c.b;
        }
    }
    // A pixel counts as coloured when its three channels are not all equal.
    EXPECT_EQ(coloured, 0) << "text is smoothed in grey, never in colour";
    EXPECT_GT(dark, 20000) << "a page full of text";
    EXPECT_EQ(At(page, 0, 0), White);
    EXPECT_EQ(At(page, 972, 643), White);
}

class ProgramIcon : public testing::Test {
protected:
    const QIcon icon = raumsonde::ProgramIcon();
    // The icon is drawn at 48 × 48 and turned into an image so single pixels can be read.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
};

TEST_F(ProgramIcon, Is48By48) {
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
}

TEST_F(ProgramIcon, ShowsTwoLinesOfWhiteTextOnBlack) {
    // Since every pixel is checked to be grey, red alone decides: text is brighter than 128.
    const auto isText = [](Rgb c) { return c.r > 128; };
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const Rgb c = At(image, x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << "grey levels only, at (" << x << ", " << y << ")";
        }
    }
    for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}})
        EXPECT_EQ(At(image, x, y), Black) << "corner (" << x << ", " << y << ")";
    EXPECT_GT(Count(image, QRect(0, 0, 48, 48), [](Rgb c) { return c == White; }), 40);

    // Two lines: two runs of rows with text, black rows around and between.
    std::string rows;
    // One character per row: 'T' if the row has any text pixel, '.' if none, e.g.
    // "..TTTT...TTT..".
    for (int y = 0; y < 48; ++y) rows += Count(image, QRect(0, y, 48, 1), isText) > 0 ? 'T' : '.';
    int runs = 0;
    // A run starts at a 'T' that is first or follows a '.', so "..TT..TTT." counts 2.
    for (std::size_t y = 0; y < rows.size(); ++y) runs += rows[y] == 'T' && (y == 0 || rows[y - 1] == '.');
    ASSERT_EQ(runs, 2) << rows;
    // gap is the first blank row after the first line and secondText the first text row after it;
    // both exist once two runs are asserted.
    const auto gap = rows.find('.', rows.find('T'));
    const auto secondText = rows.find('T', gap);
    // Each line is wide: a word, not a dot.
    EXPECT_GT(InkBox(image, QRect(0, 0, 48, static_cast<int>(gap)), isText).width(), 30);
    EXPECT_GT(InkBox(image, QRect(0, static_cast<int>(secondText), 48, 48), isText).width(), 30);
}

}  // namespace

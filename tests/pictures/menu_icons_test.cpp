// The menu icons the package installs into the hicolor theme: one PNG a size,
// each set at its own size rather than scaled from another.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "picture_probe.h"
#include "pictures.h"

namespace {

struct IconCase {
    int size;       // px
    int textLines;  // "R" alone, or "Raum" over "sonde"
};

void PrintTo(const IconCase& c, std::ostream* out) { *out << c.size << "x" << c.size; }

QImage MenuIcon(int size) {
    return QImage(QStringLiteral(RAUMSONDE_MENU_ICON_DIR "/%1x%1/apps/raumsonde.png").arg(size));
}

bool IsText(Rgb c) { return c.r > 128; }

// Of the pixels that carry any ink, the share in the soft grey band between
// ink and background: the smoothed edges. Text set at a size keeps its edges
// about one pixel wide; a picture scaled up smears them over several.
double SoftEdgeShare(const QImage& icon) {
    const QRect all = icon.rect();
    const int ink = Count(icon, all, [](Rgb c) { return c.r >= 48; });
    const int soft = Count(icon, all, [](Rgb c) { return c.r >= 48 && c.r < 208; });
    return ink == 0 ? 1.0 : static_cast<double>(soft) / ink;
}

class MenuIconSize : public testing::TestWithParam<IconCase> {};

TEST_P(MenuIconSize, IsWhiteTextOnBlackFillingTheIcon) {
    const auto [size, textLines] = GetParam();
    const QImage icon = MenuIcon(size);
    ASSERT_FALSE(icon.isNull()) << "no icon of this size";
    ASSERT_EQ(icon.size(), QSize(size, size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb c = At(icon, x, y);
            ASSERT_TRUE(c.r == c.g && c.g == c.b) << "grey levels only, at (" << x << ", " << y << ")";
        }
    }
    for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
        EXPECT_EQ(At(icon, x, y), Black) << "corner (" << x << ", " << y << ")";

    std::string rows;
    for (int y = 0; y < size; ++y) rows += Count(icon, QRect(0, y, size, 1), IsText) > 0 ? 'T' : '.';
    int runs = 0;
    for (std::size_t y = 0; y < rows.size(); ++y) runs += rows[y] == 'T' && (y == 0 || rows[y - 1] == '.');
    EXPECT_EQ(runs, textLines) << rows;

    // The text uses the room: not a small stamp in a large black square.
    const QRect ink = InkBox(icon, icon.rect(), IsText);
    EXPECT_GE(ink.height(), size * 2 / 5) << ink;
    EXPECT_GE(ink.width(), textLines == 1 ? size / 2 : size * 3 / 4) << ink;
}

TEST_P(MenuIconSize, IsSetAtItsSizeNotScaled) {
    const int size = GetParam().size;
    if (size == raumsonde::ProgramIconSize.width()) GTEST_SKIP() << "the size the others would be scaled from";
    const QImage icon = MenuIcon(size);
    ASSERT_FALSE(icon.isNull());
    const QImage scaled = MenuIcon(raumsonde::ProgramIconSize.width())
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(SoftEdgeShare(icon), 0.75 * SoftEdgeShare(scaled))
        << "drawn " << SoftEdgeShare(icon) << ", scaled from 48 px " << SoftEdgeShare(scaled);
}

INSTANTIATE_TEST_SUITE_P(Hicolor, MenuIconSize,
                         testing::Values(IconCase{16, 1}, IconCase{22, 1}, IconCase{24, 1}, IconCase{32, 2},
                                         IconCase{48, 2}, IconCase{64, 2}, IconCase{128, 2}, IconCase{256, 2}),
                         [](const testing::TestParamInfo<IconCase>& info) {
                             return "Px" + std::to_string(info.param.size);
                         });

TEST(MenuIcon, At48PxIsTheWindowIcon) {
    const QImage menu = MenuIcon(48).convertToFormat(QImage::Format_RGB32);
    const QImage window = raumsonde::ProgramIcon().pixmap(raumsonde::ProgramIconSize).toImage().convertToFormat(
        QImage::Format_RGB32);
    ASSERT_EQ(menu.size(), window.size());
    EXPECT_TRUE(menu == window);
}

}  // namespace

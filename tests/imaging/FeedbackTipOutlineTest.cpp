#include "imaging/Image.h"
#include "imaging/TipOutline.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace picture_test;

namespace {

// A white picture (the background of a detection picture) with black pixels where paint says.
template <typename Paint>
CImage WhiteWithBlack(BYTE depth, UINT width, UINT height, Paint black)
{
    CImage image(width, height, true, depth);
    image.FillWhite();
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            if (black(int(x), int(y))) SetPixel(image, x, y, 0);
    return image;
}

std::set<std::pair<LONG, LONG>> AsSet(const std::vector<CPoint>& points)
{
    std::set<std::pair<LONG, LONG>> s;
    for (const CPoint& p : points) s.insert({p.x, p.y});
    return s;
}

TEST(TraceOutline, AnOutlineInsideTheCircleIsTakenWholeAndLeavesNoEnds)
{
    for (BYTE depth : {BYTE(8), BYTE(16)}) {
        SCOPED_TRACE(int(depth));
        // A black 5 x 5 square whose outline is its 16 border pixels; the pixel where the walk closes
        // the loop was pushed twice and is taken twice.
        CImage image = WhiteWithBlack(depth, 30, 30, [](int x, int y) { return x >= 10 && x < 15 && y >= 10 && y < 15; });
        CPoint end1(7, 7), end2(7, 7);
        std::vector<CPoint> points{{1, 1}};
        const DWORD count = TraceOutline(image, 12, 12, end1, end2, 20, points);
        EXPECT_EQ(count, 17u);
        EXPECT_EQ(end1, CPoint(0, 0));
        EXPECT_EQ(end2, CPoint(0, 0));
        ASSERT_EQ(points.size(), 18u);  // appended to what was there
        std::set<std::pair<LONG, LONG>> expected{{1, 1}};
        for (int i = 10; i < 15; ++i) expected.insert({{i, 10}, {i, 14}, {10, i}, {14, i}});
        EXPECT_EQ(AsSet(points), expected);
        // Taken pixels are marked; the inside stays black.
        EXPECT_EQ(Pixel(image, 10, 10), depth == 16 ? 32000 : 127);
        EXPECT_EQ(Pixel(image, 12, 12), 0);
    }
}

TEST(TraceOutline, AnOutlineLeavingTheCircleGivesAnEndOnEachSide)
{
    // Black below row 20: the outline is row 20. From (15, 20) with radius 5 the walk covers columns
    // 11 to 19 and sees the outline go on at 10 and 20.
    CImage image = WhiteWithBlack(8, 40, 40, [](int, int y) { return y >= 20; });
    CPoint end1, end2;
    std::vector<CPoint> points;
    const DWORD count = TraceOutline(image, 15, 20, end1, end2, 5, points);
    EXPECT_EQ(count, 9u);
    const std::set<CPoint, bool (*)(const CPoint&, const CPoint&)> ends(
        {end1, end2}, [](const CPoint& a, const CPoint& b) { return a.x < b.x; });
    EXPECT_EQ(*ends.begin(), CPoint(11, 20));
    EXPECT_EQ(*ends.rbegin(), CPoint(19, 20));
}

TEST(TraceOutline, TheStartMovesToTheNearestOutlineAndGivesUpBeyondNineRings)
{
    // A black square 11 x 11 at 10..20: from its centre the ring search finds white 6 pixels away,
    // then black next to it; from a white point 3 pixels off it finds the square. Either way the
    // walk takes the 40 outline pixels, one of them twice.
    auto square = [](int x, int y) { return x >= 10 && x <= 20 && y >= 10 && y <= 20; };
    for (const CPoint start : {CPoint(15, 15), CPoint(15, 7)}) {
        CImage image = WhiteWithBlack(16, 40, 40, square);
        CPoint end1, end2;
        std::vector<CPoint> points;
        EXPECT_EQ(TraceOutline(image, start.x, start.y, end1, end2, 100, points), 41u) << start.x << ", " << start.y;
    }
    // Nothing white within nine rings of the centre of a 21 x 21 black square.
    CImage big = WhiteWithBlack(16, 40, 40, [](int x, int y) { return x >= 5 && x <= 25 && y >= 5 && y <= 25; });
    CPoint end1(3, 3), end2(3, 3);
    std::vector<CPoint> points;
    EXPECT_EQ(TraceOutline(big, 15, 15, end1, end2, 100, points), 0u);
    EXPECT_EQ(end1, CPoint(0, 0));
    EXPECT_TRUE(points.empty());
    // Outside the picture: nothing.
    EXPECT_EQ(TraceOutline(big, 40, 3, end1, end2, 100, points), 0u);
    EXPECT_EQ(TraceOutline(big, -1, 3, end1, end2, 100, points), 0u);
}

TEST(CutAcross, PaintsAWhiteLineAcrossTheBlackBandAndNamesItsEndsAndMiddle)
{
    struct Case {
        CPoint start;
        LONG dx, dy;
        CPoint first, middle, second;
    };
    const Case cases[] = {
        // Across a horizontal band (rows 10..14), stepping along y.
        {{20, 12}, 0, 1, {20, 15}, {20, 12}, {20, 9}},
        {{20, 12}, 0, -1, {20, 9}, {20, 12}, {20, 15}},
        // Slope 1/2 stepping along y: x = y / 2 + 14.
        {{20, 12}, 1, 2, {21, 15}, {20, 12}, {18, 9}},
        // Along the band to the picture's edge: X runs out at 0 and at the width.
        {{20, 12}, 1, 0, {40, 12}, {20, 12}, {0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        CImage image = WhiteWithBlack(16, 40, 30, [](int, int y) { return y >= 10 && y <= 14; });
        CPoint first, middle, second;
        CutAcross(image, c.start.x, c.start.y, c.dx, c.dy, first, middle, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(middle, c.middle);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(Pixel(image, UINT(c.start.x), UINT(c.start.y)), 65535);
    }
    // The painted line of the vertical cut: column 20 is white through the band, its neighbours not.
    CImage image = WhiteWithBlack(8, 40, 30, [](int, int y) { return y >= 10 && y <= 14; });
    CPoint first, middle, second;
    CutAcross(image, 20, 12, 0, 1, first, middle, second);
    for (UINT y = 10; y <= 14; ++y) {
        EXPECT_EQ(Pixel(image, 20, y), 255);
        EXPECT_EQ(Pixel(image, 19, y), 0);
    }
}

TEST(CutAcross, AWhiteStartOrNoDirectionCutsNothingFurther)
{
    CImage image = WhiteWithBlack(16, 40, 30, [](int, int y) { return y >= 10 && y <= 14; });
    CPoint first(1, 1), middle(1, 1), second(1, 1);
    CutAcross(image, 20, 5, 0, 1, first, middle, second);
    EXPECT_EQ(first, CPoint(0, 0));
    EXPECT_EQ(middle, CPoint(0, 0));
    EXPECT_EQ(second, CPoint(0, 0));
    CutAcross(image, 20, 12, 0, 0, first, middle, second);
    EXPECT_EQ(Pixel(image, 20, 12), 65535);
    EXPECT_EQ(Pixel(image, 20, 13), 0);
    EXPECT_EQ(middle, CPoint(0, 0));
    CutAcross(image, 60, 12, 0, 1, first, middle, second);  // outside
    EXPECT_EQ(middle, CPoint(0, 0));
}

}  // namespace

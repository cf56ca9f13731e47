/*
 * Checks the CImage filters two ways: small pictures with results worked out by hand, and random
 * pictures compared pixel by pixel with the reference functions in the plain namespace. The plain
 * functions follow each definition directly, so they are slow but easy to check. Their scan orders
 * (columns in the outer loop) and integer widths are part of what the fast filters must reproduce.
 * The fills' count, 1 plus the adjacent pairs of the painted region, is first shown on the plain
 * walk itself, and the fast fills are then held to it. A shared fill scratch is allocated while a
 * CFillScratchHold is alive and released when the outermost hold ends.
 */
#include "imaging/FillScratch.h"
#include "imaging/Filters.h"
#include "imaging/Image.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace picture_test;

namespace {

// Plain transcriptions of the filter definitions, pixel by pixel, against which the optimised
// filters are compared.
namespace plain {

// Slides an n x n window whose top-left runs over x < width − n and y < height − n, writing at (x
// + n/2, y + n/2); for width 12 and n 4 that is columns 2 to 9. The sum wraps in 32 bits and is
// read back as signed, divided with truncation toward zero, made absolute and clamped to 65535.
// Pixels outside that range keep their values. Callers pass a divisor of at least 1.
void Convolve(const CImage& source, int n, const int* kernel, int divisor, CImage& destination)
{
    for (int64_t x = 0; x < int64_t{source.Width()} - n; ++x)
        for (int64_t y = 0; y < int64_t{source.Height()} - n; ++y) {
            uint32_t sum = 0;  // signed 32-bit arithmetic, wrapping
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    sum += static_cast<uint32_t>(kernel[j * n + i]) * static_cast<uint32_t>(Pixel(source, UINT(x + i), UINT(y + j)));
            int64_t value = static_cast<int32_t>(sum) / divisor;
            value = std::min<int64_t>(value < 0 ? -value : value, 65535);
            SetPixel(destination, UINT(x + n / 2), UINT(y + n / 2), int(value));
        }
}

// Writes only where the (2r+1) square fits, with x and y in [r, size − r). The area is kept in 16
// bits, so for r 128 it is 66049 mod 65536 = 513. The mean is an integer quotient compared
// strictly with t, which may be negative. 8-bit pictures get 255 or 0; 16-bit pictures get 65535
// above t and keep their value otherwise.
void BoxThreshold(CImage& image, int r, int64_t t, const CImage& source)
{
    const WORD area = static_cast<WORD>((2 * r + 1) * (2 * r + 1));
    for (int64_t x = r; x < int64_t{image.Width()} - r; ++x)
        for (int64_t y = r; y < int64_t{image.Height()} - r; ++y) {
            uint64_t sum = 0;
            for (int i = -r; i <= r; ++i)
                for (int j = -r; j <= r; ++j) sum += Pixel(source, UINT(x + i), UINT(y + j));
            const int64_t mean = static_cast<int64_t>(sum / area);
            if (image.Depth() == 8) SetPixel(image, UINT(x), UINT(y), mean > t ? 255 : 0);
            else if (mean > t) SetPixel(image, UINT(x), UINT(y), 65535);
        }
}

// Works in place, column by column, so a pixel whitened earlier can whiten a later one. A black
// pixel turns white when both pixels d away on opposite sides, along a row, a column or a
// diagonal, are white. Only pixels at least d from every edge are examined. With d 0 nothing
// changes, because the pixel compared is the black one itself.
void FillGaps(CImage& image, int d)
{
    const int white = image.White();
    auto w = [&](int64_t x, int64_t y) { return Pixel(image, UINT(x), UINT(y)) == white; };
    for (int64_t x = d; x < int64_t{image.Width()} - d; ++x)
        for (int64_t y = d; y < int64_t{image.Height()} - d; ++y)
            if (Pixel(image, UINT(x), UINT(y)) == 0 &&
                ((w(x + d, y + d) && w(x - d, y - d)) || (w(x + d, y - d) && w(x - d, y + d)) ||
                 (w(x + d, y) && w(x - d, y)) || (w(x, y + d) && w(x, y - d))))
                SetPixel(image, UINT(x), UINT(y), white);
}

// The explicit-stack walk, entries 1 .. 6,999,989. Neighbours are pushed left, right, up, down,
// or in another order when one is given (0 left, 1 right, 2 up, 3 down).
uint64_t Walk(CImage& image, UINT x0, UINT y0, int newValue, const std::function<bool(int)>& enters,
              std::array<int, 4> order = {0, 1, 2, 3})
{
    // from records the move that pushed the entry: 0 for the seed, 1 rightward, 2 leftward, 4
    // upward, 3 downward. The neighbour the entry came from is not pushed back.
    struct Entry {
        UINT x, y;
        int from;
    };
    std::vector<Entry> stack = {{x0, y0, 0}};
    uint64_t count = 0;
    const UINT w = image.Width(), h = image.Height();
    // Pixels are painted when popped, not when pushed, so a pixel reached from two neighbours is
    // pushed and counted twice. That is why the count is 1 plus the adjacent pairs rather than the
    // pixel count. The loop also stops once more than 6,999,989 entries are pending.
    while (!stack.empty() && stack.size() <= 6999989) {
        const Entry e = stack.back();
        stack.pop_back();
        SetPixel(image, e.x, e.y, newValue);
        ++count;
        for (int neighbour : order) {
            if (neighbour == 0 && e.from != 1 && e.x > 0 && enters(Pixel(image, e.x - 1, e.y))) stack.push_back({e.x - 1, e.y, 2});
            if (neighbour == 1 && e.from != 2 && e.x < w - 1 && enters(Pixel(image, e.x + 1, e.y))) stack.push_back({e.x + 1, e.y, 1});
            if (neighbour == 2 && e.from != 3 && e.y > 0 && enters(Pixel(image, e.x, e.y - 1))) stack.push_back({e.x, e.y - 1, 4});
            if (neighbour == 3 && e.from != 4 && e.y < h - 1 && enters(Pixel(image, e.x, e.y + 1))) stack.push_back({e.x, e.y + 1, 3});
        }
    }
    // When the limit stops the walk, every pending entry is painted but not counted, so the
    // picture includes them while the count does not.
    if (stack.size() >= 6999990)
        for (const Entry& e : stack) SetPixel(image, e.x, e.y, newValue);
    return count;
}

// Enters every pixel not already equal to v, so greys and any other value join the region.
uint64_t BoundaryFill(CImage& image, UINT x, UINT y, int v)
{
    return Walk(image, x, y, v, [v](int p) { return p != v; });
}

// Enters only pixels equal to oldValue. With newValue equal to oldValue the walk would never end,
// so the comparisons skip that case.
uint64_t ReplaceFill(CImage& image, UINT x, UINT y, int newValue, int oldValue)
{
    return Walk(image, x, y, newValue, [oldValue](int p) { return p == oldValue; });
}

// Measures each white region on a copy by boundary-filling it with 0, which also removes the
// region from the copy so it is measured once. The region is erased from the image when its walk
// count is below n. Because the fill enters any non-zero pixel, greys join the white region they
// touch. For n 10, a 2 x 2 square counts 5 and goes, while a 3 x 3 square counts 13 and stays.
void EraseSmallerThan(CImage& image, uint32_t n)
{
    if (n == 0) return;
    CImage copy = image;
    for (UINT x = 0; x < image.Width(); ++x)
        for (UINT y = 0; y < image.Height(); ++y)
            if (Pixel(copy, x, y) == image.White() && BoundaryFill(copy, x, y, 0) < n) BoundaryFill(image, x, y, 0);
}

// Measures each black region on a copy by boundary-filling it with white, which greys also join.
// When the count exceeds s, the region's black pixels are marked 1 in the image. A final pass
// turns 1 into white and every other value into black, so large black regions become white and
// everything else, white included, becomes black.
void FloodFillOutside(CImage& image, uint32_t s)
{
    CImage copy = image;
    for (UINT x = 0; x < image.Width(); ++x)
        for (UINT y = 0; y < image.Height(); ++y)
            if (Pixel(copy, x, y) == 0 && BoundaryFill(copy, x, y, image.White()) > s) ReplaceFill(image, x, y, 1, 0);
    for (UINT y = 0; y < image.Height(); ++y)
        for (UINT x = 0; x < image.Width(); ++x) SetPixel(image, x, y, Pixel(image, x, y) == 1 ? image.White() : 0);
}

}  // namespace plain

// The whole-picture edge kernels, all sixteen, as a test table.
std::vector<std::pair<int, const int*>> AllEdgeKernels()
{
    // Collects each size from kSmallestEdgeKernel to kLargestEdgeKernel in each of the four
    // directions, as the size and a pointer to its n·n row-major weights.
    std::vector<std::pair<int, const int*>> kernels;
    for (int size = kSmallestEdgeKernel; size <= kLargestEdgeKernel; ++size)
        for (EdgeDirection d : {kEdgeA, kEdgeB, kEdgeC, kEdgeD}) kernels.push_back({size, EdgeKernel(size, d)});
    return kernels;
}

TEST(EdgeKernels, TableRowsAsWritten)
{
    // Weights are row-major: a4 puts −2, −1, 1, 2 on the main diagonal.
    const int a4[16] = {-2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    EXPECT_TRUE(std::equal(a4, a4 + 16, EdgeKernel(4, kEdgeA)));
    const int c5[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 0, -2, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(c5, c5 + 25, EdgeKernel(5, kEdgeC)));
    const int b2[4] = {0, -1, 1, 0};
    EXPECT_TRUE(std::equal(b2, b2 + 4, EdgeKernel(2, kEdgeB)));
    // Sizes 1 and 6 lie outside the table and give null.
    EXPECT_EQ(EdgeKernel(1, kEdgeA), nullptr);
    EXPECT_EQ(EdgeKernel(6, kEdgeA), nullptr);
    // Every kernel is a difference: its weights add up to 0.
    for (const auto& [size, kernel] : AllEdgeKernels()) {
        int sum = 0;
        for (int i = 0; i < size * size; ++i) sum += kernel[i];
        EXPECT_EQ(sum, 0) << size;
    }
}

TEST(Convolve, SizeFourLeavesTheDestinationBordersUntouched)
{
    std::mt19937 rng(1);
    const CImage source = RandomGreyPicture(rng, 12, 9, 16);
    CImage destination(12, 9, true, 16);
    // Prefilling with 4444 shows which destination pixels the convolution leaves alone.
    for (size_t i = 0; i < destination.PixelCount(); ++i) destination.Buffer16()[i] = 4444;
    source.Convolve(4, EdgeKernel(4, kEdgeC), 1, destination);
    for (UINT y = 0; y < 9; ++y)
        for (UINT x = 0; x < 12; ++x) {
            // Written: x + 2 for x < 12 − 4, that is columns 2..9 and rows 2..6.
            const bool written = x >= 2 && x < 10 && y >= 2 && y < 7;
            if (!written) {
                EXPECT_EQ(Pixel(destination, x, y), 4444) << x << ", " << y;
                continue;
            }
            // The window's top-left is (x − 2, y − 2), and only its second row contributes, with
            // weights −2, −1, 1, 2 from left to right.
            const int expected = std::abs(-2 * Pixel(source, x - 2, y - 1) - Pixel(source, x - 1, y - 1) +
                                          Pixel(source, x, y - 1) + 2 * Pixel(source, x + 1, y - 1));
            EXPECT_EQ(Pixel(destination, x, y), std::min(expected, 65535)) << x << ", " << y;
        }
}

TEST(Convolve, TruncatesTheQuotientTowardZeroBeforeTheAbsoluteValue)
{
    // Kernel C of size 2 (1 −1): sums −7 and 7 over divisor 2 give 3 both.
    const CImage source = PictureOf(16, {{0, 7, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    CImage destination(4, 3, true, 16);
    source.Convolve(2, EdgeKernel(2, kEdgeC), 2, destination);
    // Windows start only at x 0 and 1 of row 0, since width 4 − 2 and height 3 − 2 bound them, and
    // results land one pixel right and down.
    EXPECT_TRUE(SamePicture(destination, PictureOf(16, {{0, 0, 0, 0}, {0, 3, 3, 0}, {0, 0, 0, 0}})));
    // A divisor of 0 changes nothing.
    CImage untouched(4, 3, true, 16);
    source.Convolve(2, EdgeKernel(2, kEdgeC), 0, untouched);
    EXPECT_TRUE(SamePicture(untouched, CImage(4, 3, true, 16)));
}

TEST(BoxThreshold, RadiusZeroIsAPlainThreshold)
{
    // With radius 0 the area is 1, so the mean is the pixel itself. 100 is not above 100, so that
    // pixel stays black.
    const CImage source = PictureOf(16, {{0, 100, 101}, {65535, 50, 100}});
    CImage eight(3, 2, true, 8);
    eight.BoxThreshold(0, 100, source);
    EXPECT_TRUE(SamePicture(eight, PictureOf(8, {{0, 0, 255}, {255, 0, 0}})));
    CImage sixteen = PictureOf(16, {{7, 7, 7}, {7, 7, 7}});
    sixteen.BoxThreshold(0, 100, source);  // 16-bit: white where above, unchanged elsewhere
    EXPECT_TRUE(SamePicture(sixteen, PictureOf(16, {{7, 7, 65535}, {65535, 7, 7}})));
}

TEST(BoxThreshold, AreaIsSixteenBitArithmetic)
{
    // r = 128: 257² = 66049 is 513 in 16 bits, so the mean of a picture of ones is 66049 / 513 = 128.
    const UINT side = 259;
    CImage source(side, side, true, 16);
    for (size_t i = 0; i < source.PixelCount(); ++i) source.Buffer16()[i] = 1;
    CImage image(side, side, true, 8);
    image.BoxThreshold(128, 100, source);  // sum 66049 / 513 = 128 > 100
    EXPECT_EQ(image.Get8(128, 128), 255);
    // The scanned square covers x and y from 128 to 130, since 259 − 128 = 131 bounds it.
    EXPECT_EQ(image.Get8(130, 130), 255);
    EXPECT_EQ(image.Get8(127, 128), 0);  // outside the scanned square: not written
}

TEST(FillGaps, ClosesAOnePixelLineAndKeepsTheOuterBorder)
{
    CImage image(9, 7, true, 8);
    image.FillWhite();
    // A black column splits the picture. With d 1, every row except the first and last has white
    // on both sides of it.
    for (WORD y = 0; y < 7; ++y) image.Set8(4, y, 0);
    image.FillGaps(1);
    for (WORD y = 0; y < 7; ++y) EXPECT_EQ(image.Get8(4, y), (y == 0 || y == 6) ? 0 : 255) << y;

    std::mt19937 rng(4);
    CImage random = RandomPicture(rng, 20, 16, 16, 0.5);
    const CImage before = random;
    random.FillGaps(2);
    // The random picture checks the same for d 2: the two-pixel frame is never examined and keeps
    // its values.
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 20; ++x)
            if (x < 2 || x >= 18 || y < 2 || y >= 14) {
                EXPECT_EQ(Pixel(random, x, y), Pixel(before, x, y));
            }
}

TEST(FillGaps, WorksInPlace)
{
    // (2, 1) closes between (1, 1) and (3, 1); then (2, 2) sees the new white (2, 1) above it and
    // the white (2, 3) below it.
    CImage image = PictureOf(8, {
                                    {0, 0, 0, 0, 0},
                                    {0, 255, 0, 255, 0},
                                    {0, 0, 0, 0, 0},
                                    {0, 0, 255, 0, 0},
                                    {0, 0, 0, 0, 0},
                                });
    image.FillGaps(1);
    EXPECT_EQ(image.Get8(2, 1), 255);
    EXPECT_EQ(image.Get8(2, 2), 255);
}

TEST(Fills, CountsOfIsolatedSquaresExceedTheirPixels)
{
    // A square of side s has 2s(s − 1) adjacent pairs, so its count is 1 + 2s(s − 1): 1, 5, 13,
    // 25, 41.
    const uint64_t counts[] = {1, 5, 13, 25, 41};
    for (WORD side = 1; side <= 5; ++side) {
        CImage image(9, 9, true, 8);
        for (WORD y = 2; y < 2 + side; ++y)
            for (WORD x = 2; x < 2 + side; ++x) image.Set8(x, y, 255);
        uint64_t count = 0;
        CImage copy = image;
        copy.BoundaryFill(2, 2, 0, count);
        EXPECT_EQ(count, counts[side - 1]) << "side " << side;
        // Filling the white square with 0 leaves the picture all black, equal to a freshly made
        // one.
        EXPECT_TRUE(SamePicture(copy, CImage(9, 9, true, 8)));
        image.ReplaceFill(2, 2, 7, 255, count);
        EXPECT_EQ(count, counts[side - 1]) << "side " << side;
    }
}

TEST(Fills, CountIsOnePlusTheAdjacentPairsWhateverThePushOrder)
{
    // Ring of 8 around a black hole: pairs 8; an L of 3: pairs 2.
    CImage image = PictureOf(16, {
                                     {65535, 65535, 65535, 0, 0},
                                     {65535, 0, 65535, 0, 65535},
                                     {65535, 65535, 65535, 0, 65535},
                                     {0, 0, 0, 0, 65535},
                                 });
    // Seeds on two corners and on a side of the ring all give 9, so the count does not depend on
    // where the walk starts.
    for (const auto& [x, y] : {std::pair<WORD, WORD>{0, 0}, {2, 2}, {1, 2}}) {
        CImage copy = image;
        uint64_t count = 0;
        copy.BoundaryFill(x, y, 0, count);
        EXPECT_EQ(count, 9u);
    }
    uint64_t count = 0;
    image.BoundaryFill(4, 3, 0, count);
    EXPECT_EQ(count, 3u);
}

TEST(Fills, WalkCountIsOnePlusThePairsOfThePaintedRegionInAnyPushOrder)
{
    // What the fast fills rely on, shown on the walk itself: count = 1 + adjacent pairs of the
    // painted region (the seed and every pixel the fill changed), for every order of pushes.
    std::mt19937 rng(12);
    std::array<int, 4> order = {0, 1, 2, 3};
    for (int round = 0; round < 300; ++round) {
        const UINT w = std::uniform_int_distribution<UINT>(1, 25)(rng), h = std::uniform_int_distribution<UINT>(1, 25)(rng);
        const CImage before = RandomPicture(rng, w, h, 8, 0.6);
        const UINT x0 = rng() % w, y0 = rng() % h;
        std::shuffle(order.begin(), order.end(), rng);
        CImage after = before;
        // The walk fills with 0 into every non-zero pixel, pushing neighbours in this round's
        // shuffled order.
        const uint64_t count = plain::Walk(after, x0, y0, 0, [](int p) { return p != 0; }, order);
        // The seed counts as painted even when its value does not change, since the walk paints
        // and counts it anyway.
        auto painted = [&](UINT x, UINT y) { return (x == x0 && y == y0) || Pixel(before, x, y) != Pixel(after, x, y); };
        uint64_t pairs = 0;
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x) {
                if (!painted(x, y)) continue;
                pairs += x + 1 < w && painted(x + 1, y);
                pairs += y + 1 < h && painted(x, y + 1);
            }
        ASSERT_EQ(count, 1 + pairs) << "round " << round;
    }
}

TEST(Fills, NothingHappensOutsideThePicture)
{
    CImage image(3, 3, true, 16);
    // The count starts at 99 to show that a seed whose x or y equals the picture's size resets it
    // to 0 and paints nothing.
    uint64_t count = 99;
    image.BoundaryFill(3, 0, 65535, count);
    EXPECT_EQ(count, 0u);
    image.ReplaceFill(0, 3, 1, 0, count);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(SamePicture(image, CImage(3, 3, true, 16)));
}

TEST(Fills, ReplaceFillOfAValueByItselfEndsAtOnce)
{
    // The walk would circle a 2 × 2 block for ever with an unchanging stack.
    CImage image(2, 2, true, 8);
    uint64_t count = 99;
    image.ReplaceFill(0, 0, 0, 0, count);
    EXPECT_EQ(count, 0u);
    image.ReplaceFill(0, 0, 256, 0, count);  // 256 is 0 in eight bits
    EXPECT_EQ(count, 0u);
}

TEST(Fills, MatchTheWalkOnRandomPictures)
{
    std::mt19937 rng(6);
    std::uniform_int_distribution<UINT> side(1, 30);
    for (int round = 0; round < 600; ++round) {
        const UINT w = side(rng), h = side(rng);
        const BYTE depth = round % 2 ? 8 : 16;
        const CImage start = RandomPicture(rng, w, h, depth, 0.55, round % 3 == 0);
        const UINT x = std::uniform_int_distribution<UINT>(0, w - 1)(rng), y = std::uniform_int_distribution<UINT>(0, h - 1)(rng);
        // Values are drawn from 0, white, 1 and the seed's own value, which covers fills starting
        // on their target value and grey values.
        const int values[] = {0, start.White(), 1, Pixel(start, x, y)};
        const int newValue = values[rng() % 4], oldValue = values[rng() % 4];

        CImage fast = start, expected = start;
        uint64_t count = 0;
        fast.BoundaryFill(static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(newValue), count);
        EXPECT_EQ(count, plain::BoundaryFill(expected, x, y, newValue)) << "round " << round;
        ASSERT_TRUE(SamePicture(fast, expected)) << "boundary fill, round " << round;

        // Equal values are skipped because the plain walk would never end on them.
        if (newValue == oldValue) continue;
        fast = start;
        expected = start;
        fast.ReplaceFill(static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(newValue), static_cast<WORD>(oldValue), count);
        EXPECT_EQ(count, plain::ReplaceFill(expected, x, y, newValue, oldValue)) << "round " << round;
        ASSERT_TRUE(SamePicture(fast, expected)) << "replace fill, round " << round;
    }
}

TEST(Fills, StackLimitStopsTheFillAndPaintsThePendingPixels)
{
    // 9 million black pixels: the walk's pending entries pass 6,999,989.
    const UINT side = 3000;
    // A 3000 x 3000 black picture filled from a corner would count 1 + 2·3000·2999 if the walk ran
    // to the end. A smaller count shows the limit stopped it, and the picture must still match the
    // plain walk's, pending pixels included.
    CImage fast(side, side, true, 8);
    CImage expected = fast;
    uint64_t count = 0;
    fast.BoundaryFill(0, 0, 255, count);
    const uint64_t expectedCount = plain::BoundaryFill(expected, 0, 0, 255);
    EXPECT_EQ(count, expectedCount);
    EXPECT_LT(count, 1 + 2ull * side * side - 2 * side);  // stopped before the whole region
    size_t painted = 0;
    for (size_t i = 0; i < fast.PixelCount(); ++i) painted += fast.Buffer8()[i] == 255;
    EXPECT_LT(painted, fast.PixelCount());
    EXPECT_TRUE(SamePicture(fast, expected));
}

TEST(EraseSmallerThan, RemovesTwoByTwoAndKeepsThreeByThreeAtTen)
{
    CImage image(12, 6, true, 8);
    for (WORD y = 1; y < 3; ++y)
        for (WORD x = 1; x < 3; ++x) image.Set8(x, y, 255);
    for (WORD y = 1; y < 4; ++y)
        for (WORD x = 6; x < 9; ++x) image.Set8(x, y, 255);
    CImage expected = image;
    for (WORD y = 1; y < 3; ++y)
        for (WORD x = 1; x < 3; ++x) expected.Set8(x, y, 0);
    image.EraseSmallerThan(10);
    EXPECT_TRUE(SamePicture(image, expected));
    // With n 0 the filter returns at once and leaves the picture as it was.
    image.EraseSmallerThan(0);
    EXPECT_TRUE(SamePicture(image, expected));
}

TEST(FloodFillOutside, AllBlackBecomesWhiteAndAllWhiteBlack)
{
    for (BYTE depth : {8, 16}) {
        // An all-black 20 x 10 picture is one region counting 1 + 190 + 180 = 371, which is above
        // 100, so it turns white. An all-white picture has no black to start from and turns black.
        CImage black(20, 10, true, depth);
        black.FloodFillOutside(100);
        CImage white(20, 10, true, depth);
        white.FillWhite();
        EXPECT_TRUE(SamePicture(black, white));
        white.FloodFillOutside(100);
        EXPECT_TRUE(SamePicture(white, CImage(20, 10, true, depth)));
    }
}

// One optimised filter against its plain definition: a round draws its arguments and pictures from
// rng, runs the filter on fast and the plain definition on expected, and says what it drew.
struct RandomComparison {
    // Name printed when a round fails.
    const char* filter;
    // Seed of the generator that all rounds of this filter share, in order.
    unsigned seed;
    int rounds;
    // Fills fast and expected, then returns a description of what it drew.
    std::function<std::string(std::mt19937& rng, int round, CImage& fast, CImage& expected)> round;
};

TEST(Filters, MatchTheirPlainDefinitionsOnRandomPictures)
{
    const auto edgeKernels = AllEdgeKernels();
    const RandomComparison comparisons[] = {
        {"Convolve", 2, 400,
         [&](std::mt19937& rng, int round, CImage& fast, CImage& expected) {
             std::uniform_int_distribution<UINT> side(1, 40);
             int n;
             std::vector<int> kernel;
             // Three rounds in four cycle through the edge kernels. Every fourth round draws an n
             // from 1 to 6 with about a third of its weights non-zero, and half of those rounds
             // allow weights up to ±40000.
             if (round % 4 != 3) {
                 const auto& [size, weights] = edgeKernels[round % edgeKernels.size()];
                 n = size;
                 kernel.assign(weights, weights + size * size);
             } else {  // any kernel, now and then with weights too large for the single-precision path
                 n = std::uniform_int_distribution<int>(1, 6)(rng);
                 const int range = round % 8 == 7 ? 40000 : 3;
                 for (int i = 0; i < n * n; ++i)
                     kernel.push_back(rng() % 3 == 0 ? std::uniform_int_distribution<int>(-range, range)(rng) : 0);
             }
             // Every fifth round allows divisors up to 65535, the others 1 to 9. 0 is never drawn,
             // because the plain definition divides by it.
             const int divisor = std::uniform_int_distribution<int>(1, round % 5 == 0 ? 65535 : 9)(rng);
             // Every tenth round widens the picture by 90 columns.
             const UINT w = round % 10 ? side(rng) : side(rng) + 90, h = side(rng);
             const CImage source = RandomGreyPicture(rng, w, h, 16);
             // The destination starts random, so pixels the filter must not write are checked too.
             fast = RandomGreyPicture(rng, w, h, 16);
             expected = fast;
             source.Convolve(static_cast<WORD>(n), kernel.data(), static_cast<WORD>(divisor), fast);
             plain::Convolve(source, n, kernel.data(), divisor, expected);
             return "n " + std::to_string(n) + " " + std::to_string(w) + "x" + std::to_string(h);
         }},
        {"BoxThreshold", 3, 400,
         [](std::mt19937& rng, int round, CImage& fast, CImage& expected) {
             std::uniform_int_distribution<UINT> side(1, 45);
             const int r = std::uniform_int_distribution<int>(0, 7)(rng);
             const UINT w = round % 10 ? side(rng) : side(rng) + 90, h = side(rng);
             const CImage source = RandomGreyPicture(rng, w, h, 16);
             // t runs from below every possible mean to above 65535, so both fully white results
             // and untouched ones occur.
             const LONG t = std::uniform_int_distribution<LONG>(-3, 66000)(rng);
             const BYTE depth = round % 2 ? 8 : 16;
             fast = RandomGreyPicture(rng, w, h, depth);
             expected = fast;
             fast.BoxThreshold(static_cast<WORD>(r), t, source);
             plain::BoxThreshold(expected, r, t, source);
             return "r " + std::to_string(r) + " t " + std::to_string(t);
         }},
        {"FillGaps", 5, 400,
         [](std::mt19937& rng, int round, CImage& fast, CImage& expected) {
             std::uniform_int_distribution<UINT> side(1, 40);
             // d includes 0, which must change nothing.
             const int d = std::uniform_int_distribution<int>(0, 5)(rng);
             const UINT w = round % 10 ? side(rng) : side(rng) + 90, h = round % 10 ? side(rng) : side(rng) + 70;
             const double share = std::uniform_real_distribution<double>(0.2, 0.8)(rng);
             fast = RandomPicture(rng, w, h, round % 2 ? 8 : 16, share, round % 3 == 0);
             expected = fast;
             fast.FillGaps(static_cast<WORD>(d));
             plain::FillGaps(expected, d);
             return "d " + std::to_string(d);
         }},
        {"EraseSmallerThan", 7, 300,
         [](std::mt19937& rng, int round, CImage& fast, CImage& expected) {
             std::uniform_int_distribution<UINT> side(1, 40);
             const UINT w = side(rng), h = side(rng);
             // n includes 0, where the filter returns at once.
             const uint32_t n = std::uniform_int_distribution<uint32_t>(0, 40)(rng);
             fast = RandomPicture(rng, w, h, round % 2 ? 8 : 16, 0.45, round % 3 == 0);
             expected = fast;
             fast.EraseSmallerThan(n);
             plain::EraseSmallerThan(expected, n);
             return "n " + std::to_string(n);
         }},
        {"FloodFillOutside", 8, 300,
         [](std::mt19937& rng, int round, CImage& fast, CImage& expected) {
             std::uniform_int_distribution<UINT> side(1, 40);
             const UINT w = side(rng), h = side(rng);
             const uint32_t s = std::uniform_int_distribution<uint32_t>(0, 60)(rng);
             // Greys take the walk (a grey pixel joins black ones in the copy's regions).
             fast = RandomPicture(rng, w, h, round % 2 ? 8 : 16, 0.45, round % 3 == 0);
             expected = fast;
             fast.FloodFillOutside(s);
             plain::FloodFillOutside(expected, s);
             return "s " + std::to_string(s);
         }},
    };
    // Each filter has its own generator, so what a round draws depends only on the seed and the
    // rounds before it. A failure names the round and its drawn arguments.
    for (const RandomComparison& c : comparisons) {
        std::mt19937 rng(c.seed);
        for (int round = 0; round < c.rounds; ++round) {
            CImage fast, expected;
            const std::string drawn = c.round(rng, round, fast, expected);
            ASSERT_TRUE(SamePicture(fast, expected)) << c.filter << ", round " << round << ": " << drawn;
        }
    }
}

TEST(RegionFilters, LargePicturesTakeTheWalkWithTheSameResult)
{
    // 3.6 million pixels: beyond the size where the stack limit cannot be reached.
    std::mt19937 rng(9);
    // 3000 blobs of 1 to 6 pixels a side are drawn on a 2000 x 1800 black picture.
    const UINT w = 2000, h = 1800;
    CImage image(w, h, true, 8);
    std::uniform_int_distribution<UINT> px(0, w - 8), py(0, h - 8), size(1, 6);
    for (int blob = 0; blob < 3000; ++blob) {
        const UINT x0 = px(rng), y0 = py(rng), bw = size(rng), bh = size(rng);
        for (UINT y = y0; y < y0 + bh; ++y)
            for (UINT x = x0; x < x0 + bw; ++x) image.Set8(static_cast<WORD>(x), static_cast<WORD>(y), 255);
    }
    CImage fast = image, expected = image;
    // Both region filters run in turn on the same pictures, so the second also takes the first's
    // output as its input.
    fast.EraseSmallerThan(30);
    plain::EraseSmallerThan(expected, 30);
    ASSERT_TRUE(SamePicture(fast, expected));
    fast.FloodFillOutside(1000);
    plain::FloodFillOutside(expected, 1000);
    ASSERT_TRUE(SamePicture(fast, expected));
}

TEST(FillScratch, HeldOnceAroundTheLongFiltersAndReleasedByItsHolder)
{
    // No hold exists yet, so nothing is allocated, and a filter run without a hold leaves nothing
    // allocated afterwards.
    EXPECT_FALSE(CFillScratch::IsAllocated());
    CImage image(10, 10, true, 8);
    image.EraseSmallerThan(5);
    EXPECT_FALSE(CFillScratch::IsAllocated());
    {
        CFillScratchHold hold;
        ASSERT_TRUE(CFillScratch::IsAllocated());
        WORD* const x = CFillScratch::X();
        image.FloodFillOutside(5);
        uint64_t count = 0;
        image.BoundaryFill(0, 0, 0, count);
        EXPECT_EQ(CFillScratch::X(), x);  // the same arrays: fills inside do not re-allocate
        {
            CFillScratchHold inner;
        }
        // The inner hold's end does not release what the outer hold took; only the outermost
        // holder releases it.
        EXPECT_TRUE(CFillScratch::IsAllocated());
    }
    EXPECT_FALSE(CFillScratch::IsAllocated());
}

TEST(BorderFilters, CropExtendAndSelect)
{
    CImage image(6, 5, true, 8);
    for (WORD y = 0; y < 5; ++y)
        for (WORD x = 0; x < 6; ++x) image.Set8(x, y, static_cast<BYTE>(10 * y + x));
    CImage cropped = image;
    cropped.CropBorders(1, 0x6400);  // 16-bit scale: 100 on depth 8
    EXPECT_TRUE(SamePicture(cropped, PictureOf(8, {{100, 100, 100, 100, 100, 100},
                                                   {100, 11, 12, 13, 14, 100},
                                                   {100, 21, 22, 23, 24, 100},
                                                   {100, 31, 32, 33, 34, 100},
                                                   {100, 100, 100, 100, 100, 100}})));
    CImage extended = image;
    extended.ExtendBorders(1);
    // Columns first from x = 1 and x = 4; then the bottom row from row 3 and the top row from row 2.
    EXPECT_TRUE(SamePicture(extended, PictureOf(8, {{21, 21, 22, 23, 24, 24},
                                                    {11, 11, 12, 13, 14, 14},
                                                    {21, 21, 22, 23, 24, 24},
                                                    {31, 31, 32, 33, 34, 34},
                                                    {31, 31, 32, 33, 34, 34}})));
    CImage tiny(2, 2, true, 16);
    tiny.ExtendBorders(5);  // nothing inside to repeat: unchanged
    // A border of 5 covers the whole 2 x 2 picture, so every pixel becomes 9.
    tiny.CropBorders(5, 9);
    EXPECT_TRUE(SamePicture(tiny, PictureOf(16, {{9, 9}, {9, 9}})));

    CImage selected = PictureOf(16, {{1, 0, 65535, 1}});
    // Pixels equal to 1 become 65535, and all others, 65535 included, become 0.
    selected.SelectValue(1);
    EXPECT_TRUE(SamePicture(selected, PictureOf(16, {{65535, 0, 0, 65535}})));
}

}  // namespace

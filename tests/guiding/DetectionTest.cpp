/*
 * Checks the guiding detection pipeline, whose length is set by m_StopAfterStep, by comparing each
 * result with the same steps done by hand or run piece by piece. Helpers make a noisy cell-like
 * 16-bit picture, write out the edge filter kernel by kernel, test for a picture of one value and
 * find the box of its non-black pixels. The cases cover the edge filter's bounds and divisors,
 * bounds written back in order, the gap-filling distances of steps four and six, the border repeat
 * of the final binary picture, regions around given foci, and the rectangle form.
 */
#include "guiding/Guiding.h"
#include "imaging/Filters.h"
#include "imaging/Image.h"

#include "imaging/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace picture_test;

namespace {

// A small cell-like picture: noisy uneven background, a bright body with a neurite ending in a cone.
CImage CellLike(UINT width, UINT height, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 300);
    CImage image(width, height, true, 16);
    const double bx = width * 0.4, by = height * 0.5;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            // The background rises from 9000 to 11000 across the picture; the body adds 9000
            // inside a circle of radius 0.18 × height around (bx, by).
            double v = 9000 + 2000.0 * x / width;
            if (std::hypot(x - bx, y - by) < height * 0.18) v += 9000;
            // Neurite to the right, a cone at its end.
            if (x > bx && x < width * 0.8 && std::abs(double(y) - by - (x - bx) * 0.2) < 2.5) v += 4000;
            // The cone is a disc of radius 6 where the neurite ends, at x = 0.8 × width on the
            // neurite's slope of 0.2.
            if (std::hypot(x - width * 0.8, y - by - (width * 0.8 - bx) * 0.2) < 6) v += 6000;
            // Noise with a standard deviation of 300 is added, and the sum is clamped to the
            // 16-bit range.
            image.Set16(WORD(x), WORD(y), WORD(std::clamp(v + noise(rng), 0.0, 65535.0)));
        }
    return image;
}

// The edge filter written out: each kernel of the sizes from start to stop into one reused output
// picture, added with saturation.
CImage PlainEdgeImage(const CImage& source, int start, int stop)
{
    // n counts every size from start to stop, including sizes without a kernel: 0 to 3 gives n = 4
    // but runs only sizes 2 and 3.
    const int n = stop - start + 1;
    CImage edges(source.Width(), source.Height(), true, 16), out(source.Width(), source.Height(), true, 16);
    for (int size = 2; size <= 5; ++size) {
        if (size < start || size > stop) continue;
        // Size 5 divides by twice n; with sizes 2 to 5, n = 4, so the divisors are 4 and 8.
        const int divisor = size == 5 ? 2 * n : n;
        for (EdgeDirection d : {kEdgeA, kEdgeB, kEdgeC, kEdgeD}) {
            const int* kernel = EdgeKernel(size, d);
            // The kernel is placed only where it fits, ending size pixels before each edge. The
            // 64-bit bounds give no pass, rather than a wrapped unsigned one, when the picture is
            // smaller than the kernel.
            for (int64_t x = 0; x < int64_t{source.Width()} - size; ++x)
                for (int64_t y = 0; y < int64_t{source.Height()} - size; ++y) {
                    int32_t sum = 0;
                    for (int i = 0; i < size; ++i)
                        for (int j = 0; j < size; ++j) sum += kernel[j * size + i] * Pixel(source, UINT(x + i), UINT(y + j));
                    // The absolute sum is taken after the integer division, capped at 65535 and
                    // written at the kernel's centre. out is not cleared between kernels, so its
                    // border keeps values from earlier kernels.
                    SetPixel(out, UINT(x + size / 2), UINT(y + size / 2), std::min(std::abs(sum / divisor), 65535));
                }
            for (UINT y = 0; y < source.Height(); ++y)
                for (UINT x = 0; x < source.Width(); ++x)
                    SetPixel(edges, x, y, std::min(Pixel(edges, x, y) + Pixel(out, x, y), 65535));
        }
    }
    return edges;
}

bool AllPixels(const CImage& image, int value)
{
    for (UINT y = 0; y < image.Height(); ++y)
        for (UINT x = 0; x < image.Width(); ++x)
            if (Pixel(image, x, y) != value) return false;
    return true;
}

// The bounding box of the non-black pixels (right and bottom exclusive); empty when there are none.
CRect NonBlackBox(const CImage& image)
{
    // The box starts inverted so that any pixel found narrows it; if none is found, left stays at
    // INT32_MAX and an empty rect comes back.
    CRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (UINT y = 0; y < image.Height(); ++y)
        for (UINT x = 0; x < image.Width(); ++x)
            if (Pixel(image, x, y) != 0) {
                box.left = std::min<LONG>(box.left, LONG(x));
                box.top = std::min<LONG>(box.top, LONG(y));
                box.right = std::max<LONG>(box.right, LONG(x) + 1);
                box.bottom = std::max<LONG>(box.bottom, LONG(y) + 1);
            }
    return box.left == INT32_MAX ? CRect() : box;
}

TEST(Detection, StopAfterStepOneGivesTheAccumulatedSixteenBitEdgeImage)
{
    // Random grey pictures exercise saturation and the reused output picture at the borders.
    std::mt19937 rng(7);
    struct Case {
        LONG start, stop;
    };
    // The cases cover single sizes, the full range, and 0 to 3, which reaches below the smallest
    // kernel.
    for (const Case c : {Case{4, 4}, Case{2, 5}, Case{3, 4}, Case{2, 2}, Case{5, 5}, Case{4, 5}, Case{0, 3}}) {
        SCOPED_TRACE(testing::Message() << "edge filter " << c.start << ".." << c.stop);
        const CImage cell = RandomGreyPicture(rng, 37, 23, 16);
        CGuiding guiding;
    // After step one the result is the edge image itself, still 16 bits deep.
    guiding.m_StopAfterStep = 1;
        guiding.m_EdgeFilterStart = c.start;
        guiding.m_EdgeFilterStop = c.stop;
        const std::unique_ptr<CImage> detection = guiding.DetectionImage(cell, nullptr);
        ASSERT_TRUE(detection);
        EXPECT_EQ(detection->Depth(), 16);
        EXPECT_EQ(detection->StorageDepth(), 16);
        EXPECT_TRUE(SamePicture(*detection, PlainEdgeImage(cell, c.start, c.stop)));
    }
}

TEST(Detection, StopAfterStepZeroOrLessDetectsNothing)
{
    const CImage cell = CellLike(60, 40, 1);
    for (LONG step : {0, -3}) {
        CGuiding guiding;
    guiding.m_StopAfterStep = step;
        EXPECT_FALSE(guiding.DetectionImage(cell, nullptr));
        EXPECT_FALSE(guiding.DetectionImageInRect(cell, CRect(5, 5, 20, 20)));
    }
}

TEST(Detection, EdgeBoundsTheWrongWayRoundAreSwappedForGoodAndUseDivisorsFourAndEight)
{
    std::mt19937 rng(11);
    const CImage cell = RandomGreyPicture(rng, 30, 20, 16);
    CGuiding guiding;
    guiding.m_StopAfterStep = 1;
    guiding.m_EdgeFilterStart = 5;
    guiding.m_EdgeFilterStop = 2;
    // The bounds 5 and 2 are written back as 2 and 5 before the filter runs.
    const std::unique_ptr<CImage> detection = guiding.DetectionImage(cell, nullptr);
    EXPECT_EQ(guiding.m_EdgeFilterStart, 2);
    EXPECT_EQ(guiding.m_EdgeFilterStop, 5);
    // n = 4: sizes 2 to 4 divide by 4, size 5 by 8.
    EXPECT_TRUE(SamePicture(*detection, PlainEdgeImage(cell, 2, 5)));
}

TEST(Detection, EdgeFilterWithoutKernelsGivesABlackThresholdOutput)
{
    const CImage cell = CellLike(60, 40, 2);
    CGuiding guiding;
    guiding.m_StopAfterStep = 2;
    // Sizes 0 and 1 have no kernel, so the edge image is black and the step-two threshold leaves a
    // black binary picture, stored at one bit a pixel.
    guiding.m_EdgeFilterStart = 0;
    guiding.m_EdgeFilterStop = 1;
    const std::unique_ptr<CImage> detection = guiding.DetectionImage(cell, nullptr);
    ASSERT_TRUE(detection);
    EXPECT_EQ(detection->Depth(), 8);
    EXPECT_EQ(detection->StorageDepth(), 1);
    EXPECT_TRUE(AllPixels(*detection, 0));
}

TEST(Detection, StepFourBoundsAreStoredFromLargeToSmallAndRunInThatOrder)
{
    std::mt19937 rng(5);
    CImage cell = CellLike(90, 60, 3);
    CGuiding upToThree;
    upToThree.m_StopAfterStep = 3;
    // The picture after step three is the input that step four fills.
    const std::unique_ptr<CImage> cropped = upToThree.DetectionImage(cell, nullptr);

    CGuiding guiding;
    guiding.m_StopAfterStep = 4;
    guiding.m_FillGapsFrom4 = 1;
    guiding.m_FillGapsTo4 = 3;
    const std::unique_ptr<CImage> detection = guiding.DetectionImage(cell, nullptr);
    // The step-four bounds are stored largest first, and gap filling then runs at 3, 2 and 1.
    EXPECT_EQ(guiding.m_FillGapsFrom4, 3);
    EXPECT_EQ(guiding.m_FillGapsTo4, 1);

    CImage expected = *cropped, otherOrder = *cropped;
    for (WORD d : {3, 2, 1}) expected.FillGaps(d);
    for (WORD d : {1, 2, 3}) otherOrder.FillGaps(d);
    EXPECT_TRUE(SamePicture(*detection, expected));
    EXPECT_FALSE(SamePicture(expected, otherOrder)) << "the picture does not tell the orders apart";
}

TEST(Detection, StepSixRunsWithItsOwnBoundsAndBothZeroSkipsStepFour)
{
    const CImage cell = CellLike(90, 60, 4);
    CGuiding upToFive;
    upToFive.m_StopAfterStep = 5;
    // Step six done by hand on the picture after step five: distance 2, then distance 1.
    CImage expected = *upToFive.DetectionImage(cell, nullptr);
    expected.FillGaps(2);
    expected.FillGaps(1);

    CGuiding guiding;
    guiding.m_StopAfterStep = 6;
    guiding.m_FillGapsFrom6 = 1;
    guiding.m_FillGapsTo6 = 2;
    EXPECT_TRUE(SamePicture(*guiding.DetectionImage(cell, nullptr), expected));
    EXPECT_EQ(guiding.m_FillGapsFrom6, 2);
    EXPECT_EQ(guiding.m_FillGapsTo6, 1);
    // Step four's bounds stay at zero, and the result matches without any step-four filling.
    EXPECT_EQ(guiding.m_FillGapsFrom4, 0);
    EXPECT_EQ(guiding.m_FillGapsTo4, 0);
}

TEST(Detection, DefaultsGiveABinaryPictureWhoseBordersRepeatThePixelsInside)
{
    const CImage cell = CellLike(120, 80, 5);
    CGuiding guiding;
    // Sizes for a picture this small; stop after step 8 and crop borders 10 as by default.
    guiding.m_EraseSmallerThan7 = 300;
    guiding.m_FloodFillOutsideSize = 2000;
    const std::unique_ptr<CImage> d = guiding.DetectionImage(cell, nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Depth(), 8);
    EXPECT_EQ(d->StorageDepth(), 1);
    const UINT w = d->Width(), h = d->Height();
    int white = 0;
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            const int v = Pixel(*d, x, y);
            ASSERT_TRUE(v == 0 || v == 255);
            white += v == 255;
            // Columns first, then rows: the top 10 rows repeat row 11, the bottom ones row h - 11.
            const UINT sy = y < 10 ? 11 : y >= h - 10 ? h - 11 : y;
            // For 80 rows, row 3 repeats row 11 and row 75 repeats row 69; for 120 columns,
            // columns 0 to 9 repeat column 10 and columns 110 to 119 repeat column 109.
            const UINT sx = x < 10 ? 10 : x >= w - 10 ? w - 11 : x;
            if (sx != x || sy != y) {
                ASSERT_EQ(v, Pixel(*d, sx, sy)) << x << ", " << y;
            }
        }
    // Background white, the cell (here its neurite) black.
    EXPECT_GT(white, int(w * h / 2));
    // (70, 44) is on the neurite: bx = 48, by = 40, and 40 + (70 - 48) × 0.2 = 44.4, which lies
    // within 2.5 of 44.
    EXPECT_EQ(Pixel(*d, 70, 44), 0);
}

TEST(Detection, RegionsAroundTheFociAreClippedAtThePictureAndTheRestStaysBlack)
{
    // A negative threshold with box radius 0 whitens every pixel of a processed region, so the white
    // area shows the regions themselves.
    const CImage cell = CellLike(120, 80, 6);
    CGuiding guiding;
    guiding.m_StopAfterStep = 2;
    guiding.m_MedianSize = 0;
    guiding.m_MedianLevel = -100;
    // A surrounding of 20 makes a 40 x 40 region around each focus, cut at the picture's edges:
    // centre x 5 gives 0 to 25, and centre 110, 75 gives 90 to 120 across and 55 to 80 down.
    guiding.m_ExaminedSurrounding = 20;
    struct Case {
        CPoint centre;
        CRect region;
    };
    const Case cases[] = {
        {{5, 40}, {0, 20, 25, 60}},      // 5 pixels from the left edge: 25 wide
        {{60, 40}, {40, 20, 80, 60}},    // inside: 40 x 40
        {{110, 75}, {90, 55, 120, 80}},  // right and bottom edges
    };
    for (const Case& c : cases) {
        const std::vector<CPoint> centres{c.centre};
        const std::unique_ptr<CImage> d = guiding.DetectionImage(cell, &centres);
        ASSERT_TRUE(d);
        EXPECT_EQ(NonBlackBox(*d), c.region) << c.centre.x << ", " << c.centre.y;
    }
    // Two foci: both regions; a focus off the picture adds nothing.
    const std::vector<CPoint> two{{5, 40}, {60, 40}, {-100, -100}};
    const std::unique_ptr<CImage> d = guiding.DetectionImage(cell, &two);
    // The regions 0 to 25 and 40 to 80 across give one box from 0 to 80; the focus at -100, -100
    // overlaps nothing.
    EXPECT_EQ(NonBlackBox(*d), CRect(0, 20, 80, 60));
    EXPECT_EQ(d->StorageDepth(), 1);
}

TEST(Detection, RegionResultsAreOredIntoTheDetectionPicture)
{
    const CImage cell = CellLike(120, 80, 7);
    CGuiding guiding;
    guiding.m_StopAfterStep = 3;
    // A surrounding of 15 gives each focus a 30 x 30 region whose corner lies 15 up and 15 left of
    // it.
    guiding.m_ExaminedSurrounding = 15;
    const std::vector<CPoint> centres{{40, 40}, {55, 45}};
    const std::unique_ptr<CImage> d = guiding.DetectionImage(cell, &centres);

    CImage expected(120, 80, true, 8);
    for (const CPoint& c : centres) {
        CImage region(30, 30, true, 16);
        region.CopyRegion(c.x - 15, c.y - 15, c.x + 15, c.y + 15, cell);
        // PasteOr keeps white pixels already there, so the overlapping regions of the two foci
        // combine.
        expected.PasteOr(c.x - 15, c.y - 15, *guiding.DetectInPicture(region));
    }
    EXPECT_TRUE(SamePicture(*d, expected));
}

TEST(Detection, WithoutFociOrSurroundingTheWholePictureIsDetected)
{
    const CImage cell = CellLike(90, 60, 8);
    CGuiding whole;
    const std::unique_ptr<CImage> expected = whole.DetectionImage(cell, nullptr);
    CGuiding zeroSurrounding;
    const std::vector<CPoint> centres{{30, 30}};
    // With the surrounding left as constructed, the focus changes nothing: the result equals the
    // whole-picture detection.
    EXPECT_TRUE(SamePicture(*zeroSurrounding.DetectionImage(cell, &centres), *expected));
}

TEST(Detection, TheRectangleFormIsWhiteOutsideAndPastesTheRectangleResult)
{
    const CImage cell = CellLike(120, 80, 9);
    CGuiding guiding;
    guiding.m_StopAfterStep = 7;
    // Outside the rectangle the result is white; inside, it is the detection of the 70 x 60 copy,
    // pasted back at 30, 10.
    const CRect rect(30, 10, 100, 70);
    const std::unique_ptr<CImage> d = guiding.DetectionImageInRect(cell, rect);
    ASSERT_TRUE(d);

    CImage region(70, 60, true, 16);
    region.CopyRegion(30, 10, 100, 70, cell);
    CImage expected(120, 80, true, 8);
    expected.FillWhite();
    expected.Paste(30, 10, *guiding.DetectInPicture(region));
    EXPECT_TRUE(SamePicture(*d, expected));
    EXPECT_EQ(d->StorageDepth(), 1);

    // A rectangle reaching beyond the picture is taken where it overlaps it.
    const std::unique_ptr<CImage> beyond = guiding.DetectionImageInRect(cell, CRect(30, 10, 500, 70));
    // 30 to 500 across a 120-wide picture overlaps it from 30 to 120, a 90 x 60 region.
    CImage wider(90, 60, true, 16);
    wider.CopyRegion(30, 10, 120, 70, cell);
    CImage expectedBeyond(120, 80, true, 8);
    expectedBeyond.FillWhite();
    expectedBeyond.Paste(30, 10, *guiding.DetectInPicture(wider));
    EXPECT_TRUE(SamePicture(*beyond, expectedBeyond));
}

TEST(Detection, FillGapDistancesFromADamagedParameterFileEndQuickly)
{
    const CImage cell = CellLike(60, 40, 10);
    CGuiding guiding;
    guiding.m_StopAfterStep = 4;
    // An enormous upper distance and a negative lower one must match the reference's 19 down to 1.
    guiding.m_FillGapsFrom4 = 2000000000;
    guiding.m_FillGapsTo4 = -5;
    CGuiding reference;
    reference.m_StopAfterStep = 4;
    reference.m_FillGapsFrom4 = 19;  // the largest distance that can change a 60 x 40 picture
    reference.m_FillGapsTo4 = 1;
    EXPECT_TRUE(SamePicture(*guiding.DetectionImage(cell, nullptr), *reference.DetectionImage(cell, nullptr)));
}

}  // namespace

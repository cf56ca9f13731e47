/*
 * Tests CImage's pixel planes, copies, depth conversions, arithmetic, histogram and region copy
 * and paste. It also tests the contrast stretch, which picks a low and a high cut level from the
 * histogram of high bytes. Pictures are built with PictureOf, RandomGreyPicture or Ramp and
 * compared with SamePicture or Pixel. The contrast cases build histograms whose cut falls at a
 * known pixel count and check the chosen levels and the stretched values.
 */
#include "imaging/Histogram.h"
#include "imaging/Image.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

using namespace picture_test;

namespace {

TEST(Image, ConstructionAllocatesThePlaneOfItsDepthOnly)
{
    struct Case {
        BYTE depth;
        bool bits, bytes, words;
    };
    // Each depth holds one plane of 1, 8 or 16 bits, and the other planes stay null; words per row
    // count the bit plane's 32-bit words for every depth.
    for (const Case c : {Case{1, true, false, false}, Case{8, false, true, false}, Case{16, false, false, true}}) {
        const CImage image(40, 3, true, c.depth);
        EXPECT_EQ(image.Depth(), c.depth);
        EXPECT_EQ(image.StorageDepth(), c.depth);
        EXPECT_EQ(image.BitBuffer() != nullptr, c.bits);
        EXPECT_EQ(image.Buffer8() != nullptr, c.bytes);
        EXPECT_EQ(image.Buffer16() != nullptr, c.words);
        EXPECT_EQ(image.WordsPerRow(), 2);  // 40 / 32 rounded up
    }
}

// Bit x of a row is bit x mod 32 of word x / 32, and rows start WordsPerRow words apart, so (31,
// 0) sets the top bit of word 0 and (33, 1) sets bit 1 of word 2 + 1 = 3.
TEST(Image, BitPlaneHoldsTheLeftmostPixelInTheLeastSignificantBit)
{
    CImage image(40, 2, true, 1);
    image.SetBit(0, 0, true);
    image.BitOn(33, 1);
    image.BitOn(31, 0);
    const DWORD* words = image.BitBuffer();
    EXPECT_EQ(words[0], 0x80000001u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0x2u);  // word 1 of row 1
    image.BitOff(0, 0);
    EXPECT_EQ(words[0], 0x80000000u);
    EXPECT_TRUE(image.GetBit(33, 1));
    EXPECT_FALSE(image.GetBit(32, 1));
}

TEST(Image, CopiesAreDeepAndKeepBothDepths)
{
    // SetStorageDepth changes StorageDepth while Depth stays 8; both copies must carry both
    // values, own their pixels (the 99 written to the source leaves them at 1) and, after the
    // assignment, hold no 16-bit plane.
    CImage image = PictureOf(8, {{1, 2}, {3, 4}});
    image.SetStorageDepth(1);
    CImage copy(image);
    CImage assigned(5, 5, true, 16);
    assigned = image;
    image.Set8(0, 0, 99);
    for (const CImage* c : {&copy, &assigned}) {
        EXPECT_EQ(c->Depth(), 8);
        EXPECT_EQ(c->StorageDepth(), 1);
        EXPECT_EQ(c->Get8(0, 0), 1);
        EXPECT_EQ(c->Get8(1, 1), 4);
        EXPECT_EQ(c->Buffer16(), nullptr);
    }
}

TEST(Image, GetPixel16ConvertsToTheSixteenBitScaleAndRefusesOutside)
{
    // v starts at 7 to show that it is left alone outside the picture; x = 4 and y = 3 are each
    // one past the edge.
    WORD v = 7;
    EXPECT_FALSE(CImage(4, 3, true, 16).GetPixel16(4, 0, v));
    EXPECT_FALSE(CImage(4, 3, true, 16).GetPixel16(0, 3, v));
    EXPECT_EQ(v, 7);
    // An 8-bit value moves to the high byte, 0x12 → 0x1200, and a set bit becomes full white,
    // 65535.
    ASSERT_TRUE(PictureOf(8, {{0x12}}).GetPixel16(0, 0, v));
    EXPECT_EQ(v, 0x1200);
    ASSERT_TRUE(PictureOf(1, {{1}}).GetPixel16(0, 0, v));
    EXPECT_EQ(v, 65535);
    ASSERT_TRUE(PictureOf(16, {{0x1234}}).GetPixel16(0, 0, v));
    EXPECT_EQ(v, 0x1234);
}

TEST(Image, DepthConversionsFollowTheValueRules)
{
    // 16 to 8 keeps the high byte (0x00FF → 0, 0x0100 → 1) and 8 to 16 shifts it back, so the low
    // byte is lost; nonzero values such as 0x100 and 7 turn into binary 1, which becomes 65535
    // again.
    CImage image = PictureOf(16, {{0x0000, 0x00FF, 0x0100, 0xFFFF}});
    image.ConvertTo8();
    EXPECT_EQ(image.Depth(), 8);
    EXPECT_EQ(image.Buffer16(), nullptr);
    EXPECT_TRUE(SamePicture(image, PictureOf(8, {{0, 0, 1, 255}})));
    image.ConvertTo16();
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0, 0, 0x100, 0xFF00}})));
    image.ConvertToBinary();
    EXPECT_EQ(image.Depth(), 1);
    // Four pixels fit in one 32-bit word.
    EXPECT_EQ(image.WordsPerRow(), 1);
    EXPECT_TRUE(SamePicture(image, PictureOf(1, {{0, 0, 1, 1}})));
    image.ConvertTo16();
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0, 0, 65535, 65535}})));

    CImage eight = PictureOf(8, {{0, 7}});
    eight.ConvertToBinary();
    EXPECT_TRUE(SamePicture(eight, PictureOf(1, {{0, 1}})));
    eight.ConvertTo8();  // only from 16
    EXPECT_EQ(eight.Depth(), 1);
}

TEST(Image, ShiftTruncatesToSixteenBitsAndFlipReversesRows)
{
    // Positive shifts go left and drop the bits past 16 (0x8001 << 4 → 0x0010), negative shifts go
    // right (0x0F00 >> 8 → 0x000F), and Shift(0) changes nothing.
    CImage image = PictureOf(16, {{0x8001, 0x00F0}, {3, 4}});
    image.Shift(4);
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0x0010, 0x0F00}, {0x30, 0x40}})));
    image.Shift(-8);
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0x0000, 0x000F}, {0, 0}})));
    image.FlipVertical();
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0, 0}, {0, 0x000F}})));
    image.Shift(0);
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0, 0}, {0, 0x000F}})));
}

TEST(Image, ClearFillWhiteMeanAndSaturatingSum)
{
    CImage image = PictureOf(16, {{1, 2}, {3, 65534}});
    EXPECT_DOUBLE_EQ(image.Mean(), (1 + 2 + 3 + 65534) / 4.0);
    // 65534 + 5 would be 65539 and is held at 65535.
    image.AddSaturating(PictureOf(16, {{1, 0}, {0, 5}}));
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{2, 2}, {3, 65535}})));
    image.Clear();
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{0, 0}, {0, 0}})));
    image.FillWhite();
    EXPECT_TRUE(SamePicture(image, PictureOf(16, {{65535, 65535}, {65535, 65535}})));
    CImage eight(2, 1, true, 8);
    eight.FillWhite();
    EXPECT_TRUE(SamePicture(eight, PictureOf(8, {{255, 255}})));
    EXPECT_EQ(CImage().Mean(), 0.0);  // no pixels: no division by zero
}

TEST(Image, AddSaturatingMatchesThePlainSumOnRandomPictures)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<UINT> side(1, 50);
    // Fifty random sizes and picture pairs are checked against an int sum clamped at 65535; seed
    // 11 keeps the runs repeatable.
    for (int round = 0; round < 50; ++round) {
        const UINT w = side(rng), h = side(rng);
        CImage sum = RandomGreyPicture(rng, w, h, 16);
        // a keeps the values from before the sum, since sum is changed in place.
        const CImage a = sum, b = RandomGreyPicture(rng, w, h, 16);
        sum.AddSaturating(b);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                ASSERT_EQ(Pixel(sum, x, y), std::min(65535, Pixel(a, x, y) + Pixel(b, x, y))) << round;
    }
}

TEST(Image, HistogramCountsHighBytes)
{
    Histogram histogram;
    // Bin 9 is set beforehand to show that Histogram clears the bins; each pixel counts in the bin
    // of its high byte, so 0x0000 and 0x00FF land in bin 0, and 0x0100 and 0x01FF in bin 1.
    histogram.m_Bins[9] = 77;
    PictureOf(16, {{0x0000, 0x00FF, 0x0100}, {0xFFFF, 0x01FF, 0x8000}}).Histogram(histogram);
    EXPECT_EQ(histogram.m_Total, 6u);
    EXPECT_EQ(histogram.m_Bins[0], 2u);
    EXPECT_EQ(histogram.m_Bins[1], 2u);
    EXPECT_EQ(histogram.m_Bins[0x80], 1u);
    EXPECT_EQ(histogram.m_Bins[255], 1u);
    EXPECT_EQ(histogram.m_Bins[9], 0u);
}

TEST(Image, CopyRegionPasteAndPasteOr)
{
    const CImage source = PictureOf(8, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    CImage region(2, 2, true, 8);
    // Takes columns 1..2 and rows 1..2 of source; the right and bottom bounds, 3, are left out.
    region.CopyRegion(1, 1, 3, 3, source);
    EXPECT_TRUE(SamePicture(region, PictureOf(8, {{6, 7}, {10, 11}})));

    CImage target = PictureOf(8, {{0x10, 0x10, 0x10}, {0x10, 0x10, 0x10}});
    CImage pasted = target;
    // Paste puts the region's top-left at (1, 0) and replaces pixels; PasteOr ORs them in, 0x10 |
    // 6 = 0x16.
    pasted.Paste(1, 0, region);
    EXPECT_TRUE(SamePicture(pasted, PictureOf(8, {{0x10, 6, 7}, {0x10, 10, 11}})));
    target.PasteOr(1, 1, region);  // the bottom row of the source falls outside and is left out
    EXPECT_TRUE(SamePicture(target, PictureOf(8, {{0x10, 0x10, 0x10}, {0x10, 0x16, 0x17}})));

    CImage bits(3, 1, true, 1);
    // The end column 4 reaches past the 3-wide target, and source columns 1..3, 0 1 1, fill it.
    bits.CopyRegion(1, 0, 4, 1, PictureOf(1, {{1, 0, 1, 1}}));
    EXPECT_TRUE(SamePicture(bits, PictureOf(1, {{0, 1, 1}})));
}

// A ramp of high bytes 0..n−1, `perLevel` pixels each.
CImage Ramp(int levels, int perLevel)
{
    CImage image(static_cast<UINT>(levels * perLevel), 1, true, 16);
    // The low byte 0x80 sits inside the bin, so pixel i counts in bin i / perLevel; Ramp(256, 2)
    // puts 2 pixels in each of the 256 bins.
    for (int i = 0; i < levels * perLevel; ++i) image.Set16(static_cast<WORD>(i), 0, static_cast<WORD>((i / perLevel) << 8 | 0x80));
    return image;
}

TEST(Contrast, FlatPictureStaysSixteenBit)
{
    // All 100 pixels sit in bin 0x40, the only bin that reaches the cut of 10, so low and high
    // can't differ; both calls refuse and leave low, high, depth and pixels as they were.
    CImage flat(10, 10, true, 16);
    for (int i = 0; i < 100; ++i) flat.Buffer16()[i] = 0x4000;
    WORD low = 11, high = 22;
    EXPECT_FALSE(flat.ContrastTo8(100000, low, high));  // cut at 10 of the 100 pixels
    EXPECT_EQ(flat.Depth(), 16);
    EXPECT_EQ(low, 11);
    EXPECT_EQ(high, 22);
    EXPECT_FALSE(flat.ContrastInPlace(100000, low, high, 0, 0, 10, 10));
    EXPECT_EQ(flat.Get16(3, 3), 0x4000);
}

TEST(Contrast, ZeroContrastCutsAtOneAndTwoHundredFiftyFour)
{
    // The pixels fall in bins 0, 1, 0x80, 0xFE and 0xFF; 0x8000 gives (32768 − 256) · 255 / 64768
    // = 128, 0x0180 gives 128 · 255 / 64768 = 0, and 0xFE00 gives exactly 255.
    CImage image = PictureOf(16, {{0x0000, 0x0180, 0x8000, 0xFE00, 0xFFFF}});
    WORD low = 0, high = 0;
    // With contrast 0 every bin reaches the cut, yet low and high come out as 1 and 254: bins 0
    // and 255 aren't chosen.
    ASSERT_TRUE(image.ContrastTo8(0, low, high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 254);
    EXPECT_EQ(image.Depth(), 8);
    // min(255, max(0, v − 256) · 255 / (253 · 256))
    EXPECT_TRUE(SamePicture(image, PictureOf(8, {{0, 0, 128, 255, 255}})));
}

TEST(Contrast, InPlaceDivisorDependsOnDepth)
{
    // Peak 100 pixels in bin 50; bins 20..80 have 10 pixels each. Contrast 20,000: 8-bit cut at
    // 100 · 0.2 = 20 (only the peak qualifies: no range); 16-bit cut at 100 · 0.02 = 2.
    CImage sixteen(100 + 61 * 10, 1, true, 16);
    // i walks along the single row: first 100 peak pixels, then 10 for each of bins 20..80, 710 in
    // all.
    int i = 0;
    for (int n = 0; n < 100; ++n) sixteen.Set16(static_cast<WORD>(i++), 0, 50 << 8);
    for (int bin = 20; bin <= 80; ++bin)
        for (int n = 0; n < 10; ++n) sixteen.Set16(static_cast<WORD>(i++), 0, static_cast<WORD>(bin << 8));
    CImage eight = sixteen;
    eight.ConvertTo8();

    WORD low = 0, high = 0;
    EXPECT_FALSE(eight.ContrastInPlace(20000, low, high, 0, 0, 710, 1));
    ASSERT_TRUE(sixteen.ContrastInPlace(20000, low, high, 0, 0, 710, 1));
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 80);
    // 2,000 / 100,000 = 0.02 gives the 8-bit picture the same cut of 2 that the 16-bit one had
    // with 20,000.
    ASSERT_TRUE(eight.ContrastInPlace(2000, low, high, 0, 0, 710, 1));  // the same cut for 8 bits
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 80);
    // The peak bin 50 stretches to (50 − 20) · 256 / 60 = 128.
    EXPECT_EQ(eight.Get8(0, 0), (50 - 20) * 256 / 60);
}

TEST(Contrast, InPlaceStretchesInDoubleAndSaturatesAtTheHighCut)
{
    CImage image = Ramp(256, 2);
    WORD low = 0, high = 0;
    // Confirms that contrast 0 cuts at levels 1 and 254 before the values are checked.
    ASSERT_TRUE(image.ContrastInPlace(0, low, high, 0, 0, 512, 1));
    ASSERT_EQ(low, 1);
    ASSERT_EQ(high, 254);
    // Low 1 and high 254 span 253 bins, so v maps to (v − 256) · 65536 / (253 · 256), truncated
    // and held within 0..65535: 0x0200 → 259, 0x0101 → 1, 0x00FF below the low cut → 0, 0xFE00 →
    // 65536, held at 65535.
    image = PictureOf(16, {{0x0100, 0xFE00, 0x0200, 0x00FF, 0x0101}});
    // A region that reaches past the picture counts only the pixels inside.
    ASSERT_TRUE(image.ContrastInPlace(0, low, high, -5, -5, 100, 100));
    EXPECT_EQ(image.Get16(0, 0), 0);
    EXPECT_EQ(image.Get16(1, 0), 65535);  // exactly at the high cut level
    EXPECT_EQ(image.Get16(2, 0), 256 * 256 / 253);
    EXPECT_EQ(image.Get16(3, 0), 0);
    EXPECT_EQ(image.Get16(4, 0), 256 / 253);
}

TEST(Contrast, FractionAboveOneEndsAndLeavesThePictureUnchanged)
{
    for (LONG contrast : {2000000L, 5000000L}) {  // cut at 6 or 15 pixels, the peak count is 3
        // Each of the 256 bins holds 3 pixels, so a cut of 6 or 15 is above every bin and neither
        // call finds a range.
        CImage image = Ramp(256, 3);
        const CImage before = image;
        WORD low = 7, high = 8;
        EXPECT_FALSE(image.ContrastTo8(contrast, low, high));
        EXPECT_FALSE(image.ContrastInPlace(contrast, low, high, 0, 0, 768, 1));
        EXPECT_TRUE(SamePicture(image, before));
        EXPECT_EQ(low, 7);
        EXPECT_EQ(high, 8);
    }
}

TEST(Contrast, BlackPictureWithPositiveContrastEndsUnchanged)
{
    // Every pixel in bin 0: the peak count is bin 0's, no bin from 1 up reaches the cut.
    CImage image(8, 8, true, 16);
    WORD low = 0, high = 0;
    // The refusal leaves the picture at 16 bits and doesn't convert it.
    EXPECT_FALSE(image.ContrastTo8(100000, low, high));  // cut at 6 of the 64 pixels
    EXPECT_EQ(image.Depth(), 16);
}

}  // namespace

// The composition of the data point view's picture: colour rows, the layers' values, the inside and
// outside rules of the cone pictures, the bright shift and the enlargement of smaller pictures.
// Expected pixels are computed by hand: component × value / 256 per layer, summed, limited to 255.

#include "datapoint/UnifiedBitmap.h"
#include "imaging/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

CImage Picture16(const std::vector<WORD>& values, UINT width)
{
    const UINT height = static_cast<UINT>(values.size()) / width;
    CImage image(width, height, true, 16);
    for (UINT i = 0; i < values.size(); ++i)
        image.Set16(static_cast<WORD>(i % width), static_cast<WORD>(i / width), values[i]);
    return image;
}

CImage Picture8(const std::vector<BYTE>& values, UINT width)
{
    const UINT height = static_cast<UINT>(values.size()) / width;
    CImage image(width, height, true, 8);
    for (UINT i = 0; i < values.size(); ++i)
        image.Set8(static_cast<WORD>(i % width), static_cast<WORD>(i / width), values[i]);
    return image;
}

CImage Bits(const std::vector<bool>& values, UINT width)
{
    const UINT height = static_cast<UINT>(values.size()) / width;
    CImage image(width, height, true, 1);
    for (UINT i = 0; i < values.size(); ++i)
        image.SetBit(static_cast<WORD>(i % width), static_cast<WORD>(i / width), values[i]);
    return image;
}

std::vector<uint32_t> Pixels(const CBitmap& bitmap)
{
    return std::vector<uint32_t>(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetWidth() * bitmap.GetHeight());
}

TEST(DisplayCompositionTest, ColourRowsFollowTheActiveLayers)
{
    struct Case {
        bool cell, laser, compare, detection;
        COLORREF cellColor, laserColor, compareColor, detectionColor;
        bool laserShown, invert;
    };
    const Case cases[] = {
        {true, false, false, false, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, false, false},
        {false, true, false, false, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, true, false},
        {true, true, false, true, 0xC0C0C0, 0x000080, 0x008000, 0xFFA0A0, true, false},
        // The compare layer switches the laser layer off and inverts the cone pictures.
        {true, true, true, false, 0xA0A0A0, 0x000000, 0x005F00, 0xA0FFA0, false, true},
        {false, false, true, false, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, false, true},
    };
    for (const Case& c : cases) {
        const DisplayLayers layers = ChooseDisplayLayers(c.cell, c.laser, c.compare, c.detection, 0);
        EXPECT_EQ(layers.cellColor, c.cellColor);
        EXPECT_EQ(layers.laserColor, c.laserColor);
        EXPECT_EQ(layers.compareColor, c.compareColor);
        EXPECT_EQ(layers.detectionColor, c.detectionColor);
        EXPECT_EQ(layers.laser, c.laserShown);
        EXPECT_EQ(layers.invert, c.invert);
    }
    EXPECT_TRUE(ChooseDisplayLayers(false, false, false, false, 0).IsEmpty());
}

TEST(DisplayCompositionTest, PixelsAreTheSumsOfTheLayersInTheirColours)
{
    // Two pixels: cell high bytes 0x80 and 0x40, laser 200 and 0, the cone inside at the first.
    const CImage cell = Picture16({0x8000, 0x40FF}, 2);
    const CImage laser = Picture8({200, 0}, 2);
    const CImage cone16 = Picture16({0x8001, 0x8000}, 2);
    const CImage coneBits = Bits({true, false}, 2);
    const CImage reference = Picture16({0xFF00, 0x2000}, 2);
    const CImage referenceCone = Picture16({0x9000, 0x1000}, 2);

    struct Case {
        const char* what;
        bool cell, laser, compare, detection;
        const CImage* cone;
        BYTE shift;
        uint32_t first, second;  // 0x00RRGGBB
    };
    const Case cases[] = {
        // White: 255 × 128 / 256 = 127, 255 × 64 / 256 = 63.
        {"cell alone", true, false, false, false, nullptr, 0, 0x7F7F7F, 0x3F3F3F},
        // Only the laser picture: grey, 255 × 200 / 256 = 199.
        {"laser alone", false, true, false, false, nullptr, 0, 0xC7C7C7, 0x000000},
        // Cell 192 × 128 / 256 = 96 grey; laser red 128 × 200 / 256 = 100.
        {"cell and laser", true, true, false, false, nullptr, 0, 0xC46060, 0x303030},
        // Inside (above 0x8000) in 0xFFA0A0: red 160 × 128 / 256 = 80, blue 255 × 128 / 256 = 127;
        // 0x8000 itself is outside: grey 192 × 64 / 256 = 48.
        {"cell in the 16-bit cone", true, false, false, true, &cone16, 0, 0x50507F, 0x303030},
        {"cell in the one-bit cone", true, false, false, true, &coneBits, 0, 0x50507F, 0x303030},
        // Bright shift 1: 0x8000 << 1 loses its high bit (0), 0x40FF << 1 = 0x81FE gives 0x81.
        {"bright shift", true, false, false, false, nullptr, 1, 0x000000, 0x808080},
        // Compare row; laser dropped. Cell 160 × 128 / 256 = 80 and 160 × 64 / 256 = 40; compare green
        // 95 × 255 / 256 = 94 where the reference cone is not above 0x8000 (inverted: above is
        // outside), so the first pixel has no compare value and the second 95 × 32 / 256 = 11.
        {"compare", true, true, true, false, nullptr, 0, 0x505050, 0x283328},
        // Detection alone: 16-bit cone high byte 0x80 in white (127), 0x80 again (127).
        {"cone alone", false, false, false, true, &cone16, 0, 0x7F7F7F, 0x7F7F7F},
        // One-bit cone alone: the full colour where the bit is set.
        {"one-bit cone alone", false, false, false, true, &coneBits, 0, 0xFFFFFF, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DisplayLayers layers = ChooseDisplayLayers(c.cell, c.laser, c.compare, c.detection, c.shift);
        DisplayPictures pictures;
        pictures.cell = &cell;
        pictures.laser = &laser;
        pictures.cone = c.cone;
        pictures.compareCell = &reference;
        pictures.compareCone = &referenceCone;
        CBitmap bitmap;
        ComposePicture(layers, pictures, bitmap);
        ASSERT_EQ(bitmap.GetSize(), CSize(2, 1));
        EXPECT_EQ(Pixels(bitmap), (std::vector<uint32_t>{c.first, c.second}));
    }
}

TEST(DisplayCompositionTest, ConeInvertedByTheCompareLayerMarksTheOtherSide)
{
    const CImage cell = Picture16({0x8000, 0x8000}, 2);
    const CImage cone = Picture16({0xFFFF, 0x0000}, 2);
    DisplayPictures pictures;
    pictures.cell = &cell;
    pictures.cone = &cone;
    CBitmap bitmap;
    // Compare on without reference picture: the cell's inside is now below 0x8000, in 0xA0FFA0.
    ComposePicture(ChooseDisplayLayers(true, false, true, true, 0), pictures, bitmap);
    EXPECT_EQ(Pixels(bitmap), (std::vector<uint32_t>{0x505050, 0x507F50}));
}

TEST(DisplayCompositionTest, SumsAreLimitedTo255)
{
    const CImage cell = Picture16({0xFFFF}, 1);
    const CImage laser = Picture16({0xFFFF}, 1);
    DisplayPictures pictures;
    pictures.cell = &cell;
    pictures.laser = &laser;
    CBitmap bitmap;
    ComposePicture(ChooseDisplayLayers(true, true, false, false, 0), pictures, bitmap);
    // Red 191 + 127 is limited; green and blue 192 × 255 / 256 = 191.
    EXPECT_EQ(Pixels(bitmap), (std::vector<uint32_t>{0xFFBFBF}));
}

TEST(DisplayCompositionTest, SmallerPicturesAreEnlargedByTheHeightFactor)
{
    // A 4 × 2 cell picture and a 2 × 1 laser picture (binning twice the cell's).
    const CImage cell = Picture16(std::vector<WORD>(8, 0), 4);
    const CImage laser = Picture8({0x40, 0x80}, 2);
    DisplayPictures pictures;
    pictures.cell = &cell;
    pictures.laser = &laser;
    CBitmap bitmap;
    ComposePicture(ChooseDisplayLayers(true, true, false, false, 0), pictures, bitmap);
    // Laser red 128 × 64 / 256 = 32 and 128 × 128 / 256 = 64, each over 2 × 2 cell pixels.
    const std::vector<uint32_t> row = {0x200000, 0x200000, 0x400000, 0x400000};
    std::vector<uint32_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(Pixels(bitmap), expected);
}

// The blend written plainly, one pixel at a time, as the reference for the composition's fast
// row loops: a picture's value at a cell pixel as a 16-bit value (8-bit values in the high byte, set
// bits as 0xFFFF), enlarged by the factor cell height / height.
WORD ValueAt(const CImage& picture, UINT x, UINT y, UINT cellHeight)
{
    const UINT factor = std::max<UINT>(cellHeight / picture.Height(), 1);
    const WORD sx = static_cast<WORD>(std::min(x / factor, picture.Width() - 1));
    const WORD sy = static_cast<WORD>(std::min(y / factor, picture.Height() - 1));
    switch (picture.Depth()) {
    case 16: return picture.Get16(sx, sy);
    case 8: return static_cast<WORD>(picture.Get8(sx, sy) << 8);
    default: return picture.GetBit(sx, sy) ? 0xFFFF : 0;
    }
}

uint32_t ReferencePixel(const DisplayLayers& layers, const DisplayPictures& pictures, UINT x, UINT y)
{
    const UINT cellHeight = pictures.cell->Height();
    const CImage* cell = layers.cell ? pictures.cell : nullptr;
    const CImage* laser = layers.laser ? pictures.laser : nullptr;
    const CImage* cone = layers.detection ? pictures.cone : nullptr;
    const CImage* compare = layers.compare ? pictures.compareCell : nullptr;
    const CImage* compareCone = compare ? pictures.compareCone : nullptr;
    int red = 0, green = 0, blue = 0;
    auto add = [&](COLORREF color, int value) {
        red += GetRValue(color) * value / 256;
        green += GetGValue(color) * value / 256;
        blue += GetBValue(color) * value / 256;
    };
    auto shifted = [&](WORD value) { return static_cast<int>((static_cast<uint32_t>(value) << layers.brightShift >> 8) & 0xFF); };
    const WORD coneValue = cone ? ValueAt(*cone, x, y, cellHeight) : 0;
    if (cell) {
        const bool inside = cone && (layers.invert ? coneValue < 0x8000 : coneValue > 0x8000);
        add(inside ? layers.detectionColor : layers.cellColor, shifted(ValueAt(*cell, x, y, cellHeight)));
    }
    if (laser) add(layers.laserColor, ValueAt(*laser, x, y, cellHeight) >> 8);
    if (compare) {
        const WORD reference = compareCone ? ValueAt(*compareCone, x, y, cellHeight) : 0;
        const bool outside = compareCone && (layers.invert ? reference > 0x8000 : reference < 0x8000);
        add(layers.compareColor, outside ? 0 : shifted(ValueAt(*compare, x, y, cellHeight)));
    }
    if (cone && !cell) {
        if (cone->Depth() == 1) add(layers.detectionColor, (coneValue != 0) != layers.invert ? 256 : 0);
        else add(layers.detectionColor, layers.invert ? 255 - (coneValue >> 8) : coneValue >> 8);
    }
    return static_cast<uint32_t>(std::min(red, 255) << 16 | std::min(green, 255) << 8 | std::min(blue, 255));
}

// A picture of random values, often at the edges that the rules test (the cone threshold 0x8000).
CImage RandomPicture(std::mt19937& random, UINT width, UINT height, BYTE depth)
{
    static const WORD kEdges[] = {0, 1, 0x00FF, 0x7FFF, 0x8000, 0x8001, 0xFF00, 0xFFFF};
    CImage picture(width, height, true, depth);
    for (WORD y = 0; y < height; ++y) {
        for (WORD x = 0; x < width; ++x) {
            const WORD value = random() % 3 == 0 ? kEdges[random() % 8] : static_cast<WORD>(random());
            if (depth == 16) picture.Set16(x, y, value);
            else if (depth == 8) picture.Set8(x, y, static_cast<BYTE>(value >> 8));
            else picture.SetBit(x, y, value & 0x8000);
        }
    }
    return picture;
}

TEST(DisplayCompositionTest, RowLoopsAgreeWithThePlainBlendOnRandomPictures)
{
    std::mt19937 random(20261213);
    // A cell picture of odd size; the laser and the reference at half its size (twice the binning).
    const UINT width = 37, height = 6;
    const CImage cell = RandomPicture(random, width, height, 16);
    const CImage lasers[] = {RandomPicture(random, 19, 3, 8), RandomPicture(random, width, height, 16)};
    const CImage cones[] = {RandomPicture(random, width, height, 16), RandomPicture(random, 19, 3, 8),
                            RandomPicture(random, width, height, 1)};
    const CImage reference = RandomPicture(random, 19, 3, 16);
    const CImage referenceCone = RandomPicture(random, width, height, 16);
    for (int shown = 0; shown < 16; ++shown) {
        for (const BYTE shift : {0, 1, 7, 15}) {
            for (int variant = 0; variant < 12; ++variant) {
                DisplayLayers layers = ChooseDisplayLayers(shown & 1, shown & 2, shown & 4, shown & 8, shift);
                // Every other variant: random colours and side, so that sums pass 255 in every channel.
                if (variant % 2) {
                    layers.cellColor = random() & 0xFFFFFF;
                    layers.laserColor = random() & 0xFFFFFF;
                    layers.compareColor = random() & 0xFFFFFF;
                    layers.detectionColor = random() & 0xFFFFFF;
                    layers.invert = random() % 2;
                    layers.laser = shown & 2;
                }
                DisplayPictures pictures;
                pictures.cell = &cell;
                pictures.laser = &lasers[variant / 2 % 2];
                pictures.cone = variant / 4 == 0 ? nullptr : &cones[(variant / 4 + shown) % 3];
                pictures.compareCell = variant / 2 % 3 == 0 ? nullptr : &reference;
                pictures.compareCone = variant / 2 % 3 == 2 ? &referenceCone : nullptr;
                CBitmap bitmap;
                ComposePicture(layers, pictures, bitmap);
                ASSERT_EQ(bitmap.GetSize(), CSize(width, height));
                for (UINT y = 0; y < height; ++y)
                    for (UINT x = 0; x < width; ++x)
                        ASSERT_EQ(bitmap.GetPixel(x, y), ReferencePixel(layers, pictures, x, y))
                            << "layers " << shown << " shift " << int(shift) << " variant " << variant << " at " << x
                            << ", " << y;
            }
        }
    }
}

TEST(DisplayCompositionTest, CacheAsksForARebuildOnlyWhenLayersOrShiftChange)
{
    CUnifiedBitmap cache;
    const DisplayLayers layers = ChooseDisplayLayers(true, true, false, false, 3);
    EXPECT_TRUE(cache.NeedsRebuild(layers));
    cache.m_pBitmap = std::make_unique<CBitmap>(1, 1);
    cache.Remember(layers);
    EXPECT_FALSE(cache.NeedsRebuild(layers));
    EXPECT_TRUE(cache.NeedsRebuild(ChooseDisplayLayers(true, true, false, false, 4)));
    EXPECT_TRUE(cache.NeedsRebuild(ChooseDisplayLayers(true, false, false, false, 3)));
}

}  // namespace

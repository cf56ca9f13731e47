#include "platform/AravisPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace Pf = GenicamPixelFormat;

struct ConversionCase {
    const char* name;
    uint32_t format;
    std::vector<uint8_t> frame;  // bytes as the camera sends them, written from the format's layout
    size_t firstPixel;
    std::vector<uint16_t> pixels;
};

const ConversionCase kConversions[] = {
    // Mono8 widens to v × 257: 255 is white.
    {"Mono8", Pf::kMono8, {0x00, 0x01, 0x80, 0xFF}, 0, {0x0000, 0x0101, 0x8080, 0xFFFF}},
    {"Mono16", Pf::kMono16, {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00}, 0, {0x1234, 0xFFFF, 0x0000}},
    {"Mono16FromAnInnerPixel", Pf::kMono16, {0x34, 0x12, 0x78, 0x56}, 1, {0x5678}},
    // Unpacked 12 bits in 16: the top bits repeat below; padding bits above the value are ignored.
    {"Mono12", Pf::kMono12, {0xFF, 0x0F, 0x00, 0x08, 0x01, 0x00, 0xFF, 0xFF}, 0, {0xFFFF, 0x8008, 0x0010, 0xFFFF}},
    {"Mono10", Pf::kMono10, {0xFF, 0x03, 0x00, 0x02}, 0, {0xFFFF, 0x8020}},
    {"Mono14", Pf::kMono14, {0xFF, 0x3F, 0x01, 0x00}, 0, {0xFFFF, 0x0004}},
    // GigE Vision Mono12Packed: 0xABC, 0x123 -> AB, (3 << 4 | C), 12; an odd count ends in 2 bytes (0xFFF).
    {"Mono12Packed", Pf::kMono12Packed, {0xAB, 0x3C, 0x12, 0xFF, 0x0F}, 0, {0xABCA, 0x1231, 0xFFFF}},
    {"Mono12PackedFromTheSecondPixelOfAGroup", Pf::kMono12Packed, {0xAB, 0x3C, 0x12, 0xFF, 0x0F}, 1,
     {0x1231, 0xFFFF}},
    // Mono12p, a little-endian bit stream: 0xABC, 0x123 -> BC, (3 << 4 | A), 12; then 0x800 -> 00, 08.
    {"Mono12p", Pf::kMono12p, {0xBC, 0x3A, 0x12, 0x00, 0x08}, 0, {0xABCA, 0x1231, 0x8008}},
};

class AravisPixelConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(AravisPixelConversion, GivesTheHandWrittenPixels)
{
    const ConversionCase& c = GetParam();
    std::vector<uint16_t> out(c.pixels.size(), 0x5555);
    ASSERT_TRUE(ConvertToMono16(c.format, c.frame.data(), c.frame.size(), c.firstPixel, out.data(), out.size()));
    EXPECT_EQ(out, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Formats, AravisPixelConversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST(AravisPixels, ShortFramesAndUnknownFormatsLeaveThePictureUntouched)
{
    const uint8_t frame[5] = {0xAB, 0x3C, 0x12, 0xFF, 0x0F};
    std::vector<uint16_t> out(4, 0x5555);
    EXPECT_FALSE(ConvertToMono16(Pf::kMono12Packed, frame, 5, 0, out.data(), 4));  // 4 pixels need 6 bytes
    EXPECT_FALSE(ConvertToMono16(Pf::kMono12Packed, frame, 5, 2, out.data(), 2));
    EXPECT_FALSE(ConvertToMono16(Pf::kMono16, frame, 5, 0, out.data(), 3));
    EXPECT_FALSE(ConvertToMono16(0x02180014 /* RGB8 */, frame, 5, 0, out.data(), 1));
    EXPECT_EQ(out, std::vector<uint16_t>(4, 0x5555));
    EXPECT_EQ(MonoFrameBytes(Pf::kMono12Packed, 3), 5u);
    EXPECT_EQ(MonoFrameBytes(Pf::kMono12p, 4), 6u);
    EXPECT_EQ(MonoFrameBytes(Pf::kMono8, 3), 3u);
    EXPECT_FALSE(IsMonoFormat(0x02180014));
}

// A camera region larger than the picture: the picture is cut from it row by row. A 3 x 2 GigE
// Mono12Packed frame of 0x123 0x456 0x789 / 0xABC 0xDEF 0x0F0, packed by hand.
TEST(AravisPixels, WindowsAreCutFromPackedFramesAcrossGroupBoundaries)
{
    const std::vector<uint8_t> frame = {0x12, 0x63, 0x45, 0x78, 0xC9, 0xAB, 0xDE, 0x0F, 0x0F};
    std::vector<uint16_t> out(4, 0x5555);
    ASSERT_TRUE(ConvertWindowToMono16(Pf::kMono12Packed, frame.data(), frame.size(), 3, 2, {1, 0, 2, 2}, out.data()));
    EXPECT_EQ(out, (std::vector<uint16_t>{0x4564, 0x7897, 0xDEFD, 0x0F00}));
    out.assign(3, 0x5555);
    ASSERT_TRUE(ConvertWindowToMono16(Pf::kMono12Packed, frame.data(), frame.size(), 3, 2, {0, 1, 3, 1}, out.data()));
    EXPECT_EQ(out, (std::vector<uint16_t>{0xABCA, 0xDEFD, 0x0F00}));

    out.assign(4, 0x5555);
    EXPECT_FALSE(ConvertWindowToMono16(Pf::kMono12Packed, frame.data(), frame.size(), 3, 2, {2, 0, 2, 2}, out.data()));
    EXPECT_FALSE(ConvertWindowToMono16(Pf::kMono12Packed, frame.data(), 8, 3, 2, {0, 0, 1, 1}, out.data()));
    EXPECT_EQ(out, std::vector<uint16_t>(4, 0x5555));
}

// The window check added x and width in 32 bits: a window at the largest x wrapped round to a
// negative right edge, passed, and was read far outside the frame (signed overflow).
TEST(AravisPixels, AWindowAtTheLargestCoordinatesWrappedRoundIntoTheFrame)
{
    const std::vector<uint8_t> frame(16, 0x80);
    std::vector<uint16_t> out(4, 0x5555);
    for (const PixelWindow& window : {PixelWindow{INT32_MAX, 0, 2, 1}, PixelWindow{0, INT32_MAX, 1, 2},
                                      PixelWindow{1, 0, INT32_MAX, 1}})
        EXPECT_FALSE(ConvertWindowToMono16(Pf::kMono8, frame.data(), frame.size(), 4, 4, window, out.data()));
    EXPECT_EQ(out, std::vector<uint16_t>(4, 0x5555));
}

// Widening keeps black black, makes full scale white and never reorders two values.
TEST(AravisPixels, WideningSpansTheWhole16BitRangeInOrder)
{
    for (int bits : {8, 10, 12, 14, 16}) {
        const uint32_t max = (1u << bits) - 1;
        EXPECT_EQ(WidenTo16(0, bits), 0) << bits;
        EXPECT_EQ(WidenTo16(max, bits), 0xFFFF) << bits;
        for (uint32_t v = 1; v <= max; ++v)
            ASSERT_LT(WidenTo16(v - 1, bits), WidenTo16(v, bits)) << bits << " bits at " << v;
    }
    for (uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(WidenTo16(v, 8), v * 257);
}

}  // namespace

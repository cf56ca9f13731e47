// The camera frame conversion: a window of a frame of any pixel format becomes 16-bit pixels. It is
// refused, with the output untouched, exactly when it leaves the frame or the frame is too short;
// otherwise every pixel equals what a plain decoder reads bit by bit from the format's layout.
//
// Input: format selector, frame width and height (1 byte each), the window's x, y, width and height
// (4 bytes each, little-endian, any value), then the frame's bytes.

#include "FuzzSupport.h"

#include "platform/AravisPixels.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace {

namespace Pf = GenicamPixelFormat;

// The formats, and one that is none of them.
constexpr uint32_t kFormats[] = {Pf::kMono8,   Pf::kMono10, Pf::kMono12,       Pf::kMono12Packed,
                                 Pf::kMono12p, Pf::kMono14, Pf::kMono16,       0x02180014};

int32_t Int32At(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    int32_t s;
    std::memcpy(&s, &v, 4);
    return s;
}

// Bit i of a little-endian bit stream.
unsigned StreamBit(const uint8_t* bytes, uint64_t i)
{
    return bytes[i / 8] >> (i % 8) & 1;
}

// The value of pixel p and its significant bits, read as the format lays it out.
uint32_t ReferenceValue(uint32_t format, const uint8_t* frame, uint64_t p, int& bits)
{
    switch (format) {
    case Pf::kMono8: bits = 8; return frame[p];
    case Pf::kMono12Packed: {
        // Two pixels in three bytes: the high eight bits in the first and third byte, the low four
        // of each in the middle byte (the first pixel's in its low half).
        bits = 12;
        const uint8_t* group = frame + p / 2 * 3;
        return p % 2 == 0 ? uint32_t(group[0]) * 16 + (group[1] & 15) : uint32_t(group[2]) * 16 + (group[1] >> 4);
    }
    case Pf::kMono12p: {
        bits = 12;
        uint32_t v = 0;
        for (int b = 0; b < 12; ++b) v |= StreamBit(frame, p * 12 + b) << b;
        return v;
    }
    default: {
        bits = format == Pf::kMono10 ? 10 : format == Pf::kMono12 ? 12 : format == Pf::kMono14 ? 14 : 16;
        // Two little-endian bytes; the bits above the value are padding.
        const uint32_t word = frame[2 * p] + 256u * frame[2 * p + 1];
        return word % (1u << bits);
    }
    }
}

// The value's bit pattern repeated from the top of 16 bits down.
uint16_t ReferenceWiden(uint32_t value, int bits)
{
    uint16_t out = 0;
    for (int i = 15; i >= 0; --i) {
        const int source = bits - 1 - (15 - i) % bits;
        out = static_cast<uint16_t>(out | ((value >> source) & 1) << i);
    }
    return out;
}

uint64_t ReferenceFrameBytes(uint32_t format, uint64_t pixels)
{
    if (format == Pf::kMono8) return pixels;
    if (format == Pf::kMono12Packed || format == Pf::kMono12p) return (pixels * 12 + 7) / 8;
    return 2 * pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 19;
    if (size < kHeader) return 0;
    const uint32_t format = kFormats[data[0] % std::size(kFormats)];
    const int32_t frameWidth = data[1], frameHeight = data[2];
    const PixelWindow window{Int32At(data + 3), Int32At(data + 7), Int32At(data + 11), Int32At(data + 15)};
    const uint8_t* frame = data + kHeader;
    const size_t frameBytes = size - kHeader;

    const bool known = format != kFormats[std::size(kFormats) - 1];
    const bool inside = window.x >= 0 && window.y >= 0 && window.width >= 1 && window.height >= 1 &&
                        int64_t{window.x} + window.width <= frameWidth &&
                        int64_t{window.y} + window.height <= frameHeight;
    const bool whole = known && ReferenceFrameBytes(format, uint64_t(frameWidth) * uint64_t(frameHeight)) <= frameBytes;

    const size_t outPixels = inside ? size_t(window.width) * size_t(window.height) : 4;
    constexpr uint16_t kUntouched = 0xA5C3;
    std::vector<uint16_t> out(outPixels, kUntouched);
    const bool converted =
        ConvertWindowToMono16(format, frame, frameBytes, frameWidth, frameHeight, window, out.data());
    FUZZ_CHECK(converted == (known && inside && whole));
    if (!converted) {
        for (uint16_t v : out) FUZZ_CHECK(v == kUntouched);
        return 0;
    }
    for (int32_t y = 0; y < window.height; ++y)
        for (int32_t x = 0; x < window.width; ++x) {
            int bits = 0;
            const uint64_t p = uint64_t(window.y + y) * uint64_t(frameWidth) + uint64_t(window.x + x);
            const uint32_t value = ReferenceValue(format, frame, p, bits);
            FUZZ_CHECK(out[size_t(y) * size_t(window.width) + size_t(x)] == ReferenceWiden(value, bits));
        }
    return 0;
}

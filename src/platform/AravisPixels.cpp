#include "platform/AravisPixels.h"

#include <cstring>

const uint32_t kMonoFormatsByPreference[7] = {
    GenicamPixelFormat::kMono16, GenicamPixelFormat::kMono14,       GenicamPixelFormat::kMono12,
    GenicamPixelFormat::kMono12p, GenicamPixelFormat::kMono12Packed, GenicamPixelFormat::kMono10,
    GenicamPixelFormat::kMono8,
};

namespace {

// Significant bits of an unpacked format (one or two little-endian bytes a pixel); 0 when not one.
int UnpackedBits(uint32_t format)
{
    switch (format) {
    case GenicamPixelFormat::kMono8: return 8;
    case GenicamPixelFormat::kMono10: return 10;
    case GenicamPixelFormat::kMono12: return 12;
    case GenicamPixelFormat::kMono14: return 14;
    case GenicamPixelFormat::kMono16: return 16;
    default: return 0;
    }
}

bool IsPacked12(uint32_t format)
{
    return format == GenicamPixelFormat::kMono12Packed || format == GenicamPixelFormat::kMono12p;
}

void ConvertMono8(const uint8_t* pixels, uint16_t* out, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = WidenTo16(pixels[i], 8);
}

void ConvertMono16(const uint8_t* pixels, uint16_t* out, size_t pixelCount)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, pixels, pixelCount * 2);
#else
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = static_cast<uint16_t>(pixels[2 * i] | pixels[2 * i + 1] << 8);
#endif
}

void ConvertUnpacked(const uint8_t* pixels, int bits, uint16_t* out, size_t pixelCount)
{
    const uint32_t mask = (1u << bits) - 1;  // bits above the value are padding
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = WidenTo16((pixels[2 * i] | pixels[2 * i + 1] << 8) & mask, bits);
}

// Two pixels in three bytes. GigE Vision: the high bytes first and last, the low nibbles share the
// middle byte (pixel 0 in its low half). Naming convention (Mono12p): a little-endian bit stream.
// A window may start on either pixel of a group.
void ConvertPacked12(uint32_t format, const uint8_t* frame, size_t firstPixel, uint16_t* out, size_t pixelCount)
{
    const bool gigE = format == GenicamPixelFormat::kMono12Packed;
    for (size_t i = 0; i < pixelCount; ++i) {
        const size_t pixel = firstPixel + i;
        const uint8_t* b = frame + pixel / 2 * 3;
        uint32_t value;
        if (pixel % 2 == 0)
            value = gigE ? (b[0] << 4 | (b[1] & 0x0F)) : (b[0] | (b[1] & 0x0F) << 8);
        else
            value = gigE ? (b[2] << 4 | b[1] >> 4) : (b[1] >> 4 | b[2] << 4);
        out[i] = WidenTo16(value, 12);
    }
}

}  // namespace

bool IsMonoFormat(uint32_t format)
{
    return UnpackedBits(format) != 0 || IsPacked12(format);
}

size_t MonoFrameBytes(uint32_t format, size_t pixelCount)
{
    if (IsPacked12(format))
        return pixelCount / 2 * 3 + (pixelCount % 2 ? 2 : 0);  // an odd count ends in half a group
    const int bits = UnpackedBits(format);
    if (bits == 0)
        return 0;
    return bits == 8 ? pixelCount : 2 * pixelCount;
}

bool ConvertToMono16(uint32_t format, const uint8_t* frame, size_t frameBytes, size_t firstPixel, uint16_t* out,
                     size_t pixelCount)
{
    if (!IsMonoFormat(format) || frameBytes < MonoFrameBytes(format, firstPixel + pixelCount))
        return false;
    if (IsPacked12(format)) {
        ConvertPacked12(format, frame, firstPixel, out, pixelCount);
        return true;
    }
    const int bits = UnpackedBits(format);
    const uint8_t* pixels = frame + MonoFrameBytes(format, firstPixel);
    if (bits == 8)
        ConvertMono8(pixels, out, pixelCount);
    else if (bits == 16)
        ConvertMono16(pixels, out, pixelCount);
    else
        ConvertUnpacked(pixels, bits, out, pixelCount);
    return true;
}

bool ConvertWindowToMono16(uint32_t format, const uint8_t* frame, size_t frameBytes, int32_t frameWidth,
                           int32_t frameHeight, const PixelWindow& window, uint16_t* out)
{
    // In 64 bits: a window near the largest coordinates must not wrap round into the frame.
    if (window.x < 0 || window.y < 0 || window.width < 1 || window.height < 1 ||
        int64_t{window.x} + window.width > frameWidth || int64_t{window.y} + window.height > frameHeight ||
        frameBytes < MonoFrameBytes(format, static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight)))
        return false;
    const auto pixel = [frameWidth](int32_t x, int32_t y) { return static_cast<size_t>(y) * frameWidth + x; };
    if (window.width == frameWidth)  // whole rows: one run
        return ConvertToMono16(format, frame, frameBytes, pixel(0, window.y), out,
                               static_cast<size_t>(window.width) * static_cast<size_t>(window.height));
    for (int32_t row = 0; row < window.height; ++row)
        if (!ConvertToMono16(format, frame, frameBytes, pixel(window.x, window.y + row),
                             out + static_cast<size_t>(row) * window.width, window.width))
            return false;
    return true;
}

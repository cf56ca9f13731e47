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

void ConvertMono8(const uint8_t* frame, uint16_t* out, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = WidenTo16(frame[i], 8);
}

void ConvertMono16(const uint8_t* frame, uint16_t* out, size_t pixelCount)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, frame, pixelCount * 2);
#else
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = static_cast<uint16_t>(frame[2 * i] | frame[2 * i + 1] << 8);
#endif
}

void ConvertUnpacked(const uint8_t* frame, int bits, uint16_t* out, size_t pixelCount)
{
    const uint32_t mask = (1u << bits) - 1;  // bits above the value are padding
    for (size_t i = 0; i < pixelCount; ++i)
        out[i] = WidenTo16((frame[2 * i] | frame[2 * i + 1] << 8) & mask, bits);
}

// Two pixels in three bytes. GigE Vision: high bytes first and last, the low nibbles share the middle
// byte (pixel 0 in its low half). Naming convention (Mono12p): a little-endian bit stream.
void ConvertPacked12(uint32_t format, const uint8_t* frame, uint16_t* out, size_t pixelCount)
{
    const bool gigE = format == GenicamPixelFormat::kMono12Packed;
    for (size_t i = 0; i < pixelCount; i += 2) {
        const uint8_t* b = frame + i / 2 * 3;
        const uint32_t first = gigE ? (b[0] << 4 | (b[1] & 0x0F)) : (b[0] | (b[1] & 0x0F) << 8);
        out[i] = WidenTo16(first, 12);
        if (i + 1 == pixelCount)
            break;  // an odd count ends in half a group
        const uint32_t second = gigE ? (b[2] << 4 | b[1] >> 4) : (b[1] >> 4 | b[2] << 4);
        out[i + 1] = WidenTo16(second, 12);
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
        return pixelCount / 2 * 3 + (pixelCount % 2 ? 2 : 0);
    const int bits = UnpackedBits(format);
    if (bits == 0)
        return 0;
    return bits == 8 ? pixelCount : 2 * pixelCount;
}

bool ConvertToMono16(uint32_t format, const uint8_t* frame, size_t frameBytes, uint16_t* out, size_t pixelCount)
{
    if (!IsMonoFormat(format) || frameBytes < MonoFrameBytes(format, pixelCount))
        return false;
    const int bits = UnpackedBits(format);
    if (IsPacked12(format))
        ConvertPacked12(format, frame, out, pixelCount);
    else if (bits == 8)
        ConvertMono8(frame, out, pixelCount);
    else if (bits == 16)
        ConvertMono16(frame, out, pixelCount);
    else
        ConvertUnpacked(frame, bits, out, pixelCount);
    return true;
}

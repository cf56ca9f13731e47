#pragma once
// Monochrome GenICam pixel formats as the Aravis camera delivers them, turned into the 16-bit pixels of
// a camera picture. Every format is scaled to the full 16-bit range (its full scale becomes 65535),
// so brightness, contrast settings and detection thresholds mean the same whatever the camera sends.
//
// Widening repeats the value's top bits into the free low bits (v << (16 - n) | v >> (2n - 16)): 0
// stays 0, full scale becomes 65535, and the steps stay even (for 8 bits it is exactly v × 257).
// A plain shift would leave full scale at 65280 (8 bits) or 65520 (12 bits) and so never show white.

#include <cstddef>
#include <cstdint>

namespace GenicamPixelFormat {
// Codes of the pixel format naming convention (and of the GigE Vision packed formats).
constexpr uint32_t kMono8 = 0x01080001;
constexpr uint32_t kMono10 = 0x01100003;
constexpr uint32_t kMono12 = 0x01100005;
constexpr uint32_t kMono12Packed = 0x010C0006;  // GigE Vision: two pixels in 3 bytes, low nibbles in the middle
constexpr uint32_t kMono12p = 0x010C0047;       // naming convention: two pixels in 3 bytes, packed from bit 0
constexpr uint32_t kMono14 = 0x01100025;
constexpr uint32_t kMono16 = 0x01100007;
}  // namespace GenicamPixelFormat

// The formats a camera picture can be made from, best first: the order the camera's formats are
// tried in when it is opened.
extern const uint32_t kMonoFormatsByPreference[7];

// True for the formats ConvertToMono16 knows.
bool IsMonoFormat(uint32_t format);
// Bytes that pixelCount pixels of format take in a frame (packed formats run on across rows);
// 0 for an unknown format.
size_t MonoFrameBytes(uint32_t format, size_t pixelCount);
// Writes pixelCount 16-bit pixels from a frame of format into out, starting at the frame's pixel
// firstPixel (pixels counted in rows from the top left). False, with out untouched, when the format is
// unknown or the frame is too short for them.
bool ConvertToMono16(uint32_t format, const uint8_t* frame, size_t frameBytes, size_t firstPixel, uint16_t* out,
                     size_t pixelCount);
// A part of a frame, in pixels of the frame.
struct PixelWindow {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// Writes the window of a frame frameWidth x frameHeight pixels into out, row by row (width x height
// 16-bit pixels). False, with out untouched, when the window leaves the frame or the frame is too short.
bool ConvertWindowToMono16(uint32_t format, const uint8_t* frame, size_t frameBytes, int32_t frameWidth,
                           int32_t frameHeight, const PixelWindow& window, uint16_t* out);
// One value of bits significant bits (8 to 16) widened to the 16-bit range.
inline uint16_t WidenTo16(uint32_t value, int bits)
{
    return static_cast<uint16_t>(value << (16 - bits) | value >> (2 * bits - 16));
}

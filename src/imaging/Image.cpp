/*
 * Holds a picture at one of three depths: 16-bit words, 8-bit bytes, or a 1-bit plane packed 32
 * pixels to a DWORD with rows padded to whole words. It converts, combines and contrast-stretches
 * that picture. Only the plane matching m_Depth is meant to be live: each depth change builds a
 * new plane and hands it to an Adopt method, which frees all three planes first and leaves the
 * sizes as they were. Region copy and paste clip their rectangles through Span and Clip. The
 * contrast methods fill a Histogram, let it pick the low and high levels, and remap every pixel
 * through a lookup table built from them.
 */
#include "imaging/Image.h"

#include "imaging/Histogram.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Rounds up to whole 32-bit words: width 33 gives 2 words, width 32 gives 1 and width 0 gives 0.
WORD WordsPerRowFor(UINT width)
{
    return static_cast<WORD>((width + 31) / 32);
}

// A zero count gives null instead of an empty array. With clear set every element is
// value-initialized to 0; otherwise the contents are undefined.
template <typename T>
T* NewPlane(size_t count, bool clear)
{
    if (count == 0) return nullptr;
    return clear ? new T[count]() : new T[count];
}

// The rectangle [x1, x2) × [y1, y2) limited to [0, width) × [0, height).
struct Span {
    UINT x1, y1, x2, y2;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
};
// Each bound is clamped on its own into 0..side, so x1 = -5, x2 = 10 on a width of 8 gives [0, 8).
// Bounds given the wrong way round come out empty rather than swapped.
Span Clip(int64_t x1, int64_t y1, int64_t x2, int64_t y2, UINT width, UINT height)
{
    auto limit = [](int64_t v, UINT side) { return static_cast<UINT>(std::clamp<int64_t>(v, 0, side)); };
    return {limit(x1, width), limit(y1, height), limit(x2, width), limit(y2, height)};
}

}  // namespace

CImage::CImage() = default;

// Both depth fields are set before Create, because Create allocates only the plane of m_Depth. A
// depth other than 1, 8 or 16 leaves every plane null.
CImage::CImage(UINT width, UINT height, bool clear, BYTE depth) : m_StorageDepth(depth), m_Depth(depth)
{
    Create(width, height, clear);
}

CImage::CImage(const CImage& other) : CObject(other)
{
    CopyFrom(other);
}

CImage& CImage::operator=(const CImage& other)
{
    // Without this check, copying a picture onto itself would free the planes that CopyFrom then
    // reads.
    if (this != &other) {
        ReleasePlanes();
        CopyFrom(other);
    }
    return *this;
}

CImage::~CImage()
{
    ReleasePlanes();
}

// Frees all three planes, not only the one of the current depth, and nulls them so that a later
// release or the destructor does not free them twice.
void CImage::ReleasePlanes()
{
    delete[] m_pBuffer8;
    delete[] m_pBitBuffer;
    delete[] m_pBuffer16;
    m_pBuffer8 = nullptr;
    m_pBitBuffer = nullptr;
    m_pBuffer16 = nullptr;
}

// Expects this picture to hold no planes, since it overwrites the pointers. Only the plane of the
// other picture's depth is copied; if that plane is null, this one stays null while the sizes are
// still copied.
void CImage::CopyFrom(const CImage& other)
{
    m_StorageDepth = other.m_StorageDepth;
    m_Depth = other.m_Depth;
    m_WordsPerRow = other.m_WordsPerRow;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    const size_t pixels = PixelCount();
    const size_t words = static_cast<size_t>(m_WordsPerRow) * m_Height;
    if (m_Depth == 16 && other.m_pBuffer16) {
        m_pBuffer16 = NewPlane<WORD>(pixels, false);
        std::copy_n(other.m_pBuffer16, pixels, m_pBuffer16);
    } else if (m_Depth == 8 && other.m_pBuffer8) {
        m_pBuffer8 = NewPlane<BYTE>(pixels, false);
        std::copy_n(other.m_pBuffer8, pixels, m_pBuffer8);
    } else if (m_Depth == 1 && other.m_pBitBuffer) {
        m_pBitBuffer = NewPlane<DWORD>(words, false);
        std::copy_n(other.m_pBitBuffer, words, m_pBitBuffer);
    }
}

// The sizes are stored even when zero pixels yield a null plane. m_WordsPerRow is recomputed so
// that the rule AssertValid checks holds.
void CImage::Create(UINT width, UINT height, bool clear)
{
    ReleasePlanes();
    m_Width = width;
    m_Height = height;
    m_WordsPerRow = WordsPerRowFor(width);
    switch (m_Depth) {
    case 1: m_pBitBuffer = NewPlane<DWORD>(static_cast<size_t>(m_WordsPerRow) * height, clear); break;
    case 8: m_pBuffer8 = NewPlane<BYTE>(PixelCount(), clear); break;
    case 16: m_pBuffer16 = NewPlane<WORD>(PixelCount(), clear); break;
    default: break;
    }
}

// Takes ownership of an array allocated with new[], which ReleasePlanes later frees with delete[].
// The plane must hold Width × Height pixels, since the sizes are left unchanged. The old plane is
// freed before the new pointer is stored, so the argument must not be the current plane.
void CImage::AdoptPlane16(WORD* plane)
{
    ReleasePlanes();
    m_pBuffer16 = plane;
    m_Depth = 16;
}

void CImage::AdoptPlane8(BYTE* plane)
{
    ReleasePlanes();
    m_pBuffer8 = plane;
    m_Depth = 8;
}

void CImage::AdoptBitPlane(DWORD* plane)
{
    ReleasePlanes();
    m_pBitBuffer = plane;
    m_Depth = 1;
}

WORD CImage::White() const
{
    return m_Depth == 16 ? 65535 : m_Depth == 8 ? 255 : 1;
}

// An 8-bit value moves to the high byte (200 becomes 51200), and a set bit becomes 65535.
// Coordinates outside the picture, or an unknown depth, return false and leave value untouched.
bool CImage::GetPixel16(WORD x, WORD y, WORD& value) const
{
    if (x >= m_Width || y >= m_Height) return false;
    switch (m_Depth) {
    case 16: value = Get16(x, y); return true;
    case 8: value = static_cast<WORD>(Get8(x, y) << 8); return true;
    case 1: value = GetBit(x, y) ? 65535 : 0; return true;
    default: return false;
    }
}

void CImage::Clear()
{
    if (m_pBuffer16 && m_Depth == 16) std::fill_n(m_pBuffer16, PixelCount(), 0);
    if (m_pBuffer8 && m_Depth == 8) std::fill_n(m_pBuffer8, PixelCount(), 0);
    if (m_pBitBuffer && m_Depth == 1) std::fill_n(m_pBitBuffer, static_cast<size_t>(m_WordsPerRow) * m_Height, 0);
}

void CImage::FillWhite()
{
    if (m_pBuffer16 && m_Depth == 16) std::fill_n(m_pBuffer16, PixelCount(), 65535);
    if (m_pBuffer8 && m_Depth == 8) std::fill_n(m_pBuffer8, PixelCount(), 255);
}

// Bits shifted past the top are lost: 0x1234 shifted by 4 gives 0x2340. n = 0 takes the
// right-shift branch with a shift of 0 and changes nothing.
void CImage::Shift(int n)
{
    if (m_Depth != 16 || !m_pBuffer16) return;
    WORD* p = m_pBuffer16;
    const size_t count = PixelCount();
    if (n >= 1) {
        const unsigned bits = std::min(n, 16);  // shifting by 16 or more clears every value
        for (size_t i = 0; i < count; ++i) p[i] = static_cast<WORD>(static_cast<uint32_t>(p[i]) << bits);
    } else {
        // The negation is done in 64 bits so that the most negative int does not overflow.
        const unsigned bits = std::min(-static_cast<int64_t>(n), int64_t{16});
        for (size_t i = 0; i < count; ++i) p[i] = static_cast<WORD>(static_cast<uint32_t>(p[i]) >> bits);
    }
}

void CImage::FlipVertical()
{
    if (m_Depth != 16 || !m_pBuffer16) return;
    // Row y of the old plane becomes row Height − 1 − y of the new plane, which then replaces the
    // old one.
    WORD* flipped = NewPlane<WORD>(PixelCount(), false);
    for (UINT y = 0; y < m_Height; ++y)
        std::copy_n(m_pBuffer16 + static_cast<size_t>(y) * m_Width, m_Width,
                    flipped + static_cast<size_t>(m_Height - 1 - y) * m_Width);
    AdoptPlane16(flipped);
}

void CImage::ConvertTo8()
{
    if (m_Depth != 16) return;
    const size_t count = PixelCount();
    BYTE* plane = NewPlane<BYTE>(count, false);
    // Keeps only the high byte, so 0x12AB becomes 0x12.
    for (size_t i = 0; i < count; ++i) plane[i] = static_cast<BYTE>(m_pBuffer16[i] >> 8);
    AdoptPlane8(plane);
}

void CImage::ConvertTo16()
{
    const size_t count = PixelCount();
    if (m_Depth == 8) {
        WORD* plane = NewPlane<WORD>(count, false);
        // An 8-bit value v becomes v × 256, so 255 maps to 65280 rather than to white.
        for (size_t i = 0; i < count; ++i) plane[i] = static_cast<WORD>(m_pBuffer8[i] << 8);
        AdoptPlane16(plane);
    } else if (m_Depth == 1) {
        WORD* plane = NewPlane<WORD>(count, false);
        for (UINT y = 0; y < m_Height; ++y)
            for (UINT x = 0; x < m_Width; ++x)
                plane[x + static_cast<size_t>(y) * m_Width] = GetBit(static_cast<WORD>(x), static_cast<WORD>(y)) ? 65535 : 0;
        AdoptPlane16(plane);
    }
}

void CImage::ConvertToBinary()
{
    // Any nonzero value sets the bit. Pixel x lands in word x >> 5 at bit x & 31, so x = 37 is bit
    // 5 of word 1. The new plane is cleared, so padding bits past the width stay 0.
    if (m_Depth != 8 && m_Depth != 16) return;
    m_WordsPerRow = WordsPerRowFor(m_Width);
    DWORD* plane = NewPlane<DWORD>(static_cast<size_t>(m_WordsPerRow) * m_Height, true);
    for (UINT y = 0; y < m_Height; ++y) {
        DWORD* row = plane + static_cast<size_t>(y) * m_WordsPerRow;
        const size_t start = static_cast<size_t>(y) * m_Width;
        for (UINT x = 0; x < m_Width; ++x) {
            const bool set = m_Depth == 16 ? m_pBuffer16[start + x] != 0 : m_pBuffer8[start + x] != 0;
            if (set) row[x >> 5] |= 1u << (x & 31);
        }
    }
    AdoptBitPlane(plane);
}

double CImage::Mean() const
{
    const size_t count = PixelCount();
    // Pictures of other depths, and empty pictures, give 0.
    if (m_Depth != 16 || count == 0) return 0;
    uint64_t sum = 0;  // exact: a double sum of these values is exact as well
    for (size_t i = 0; i < count; ++i) sum += m_pBuffer16[i];
    return static_cast<double>(sum) / static_cast<double>(count);
}

void CImage::AddSaturating(const CImage& other)
{
    // Does nothing unless both pictures are 16-bit with equal pixel counts.
    if (m_Depth != 16 || other.m_Depth != 16 || other.PixelCount() != PixelCount() || !m_pBuffer16) return;
    const size_t count = PixelCount();
    WORD* own = m_pBuffer16;
    const WORD* add = other.m_pBuffer16;
    size_t i = 0;
#if defined(__SSE2__)
    // Adds eight values at a time with the unsigned saturating add; the scalar loop then takes the
    // remainder, or all values without SSE2. Both paths clamp, so 60000 + 10000 gives 65535.
    for (; i + 8 <= count; i += 8) {
        __m128i* at = reinterpret_cast<__m128i*>(own + i);
        _mm_storeu_si128(at, _mm_adds_epu16(_mm_loadu_si128(at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i))));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t sum = static_cast<uint32_t>(own[i]) + add[i];
        own[i] = static_cast<WORD>(sum > 65535 ? 65535 : sum);
    }
}

// Resets all 256 bins, then counts each pixel in the bin of its high byte. A picture that is not
// 16-bit leaves the histogram as it was.
void CImage::Histogram(::Histogram& histogram) const
{
    if (m_Depth != 16) return;
    std::fill(std::begin(histogram.m_Bins), std::end(histogram.m_Bins), 0);
    const size_t count = PixelCount();
    for (size_t i = 0; i < count; ++i) ++histogram.m_Bins[m_pBuffer16[i] >> 8];
    histogram.m_Total = static_cast<DWORD>(count);
}

// Source pixel (x1, y1) lands at (0, 0) of this picture. For example, x1 = −5, x2 = 10 takes
// source columns [0, 10) and places them at destination columns 5 to 14, as far as this picture's
// width allows.
void CImage::CopyRegion(LONG x1, LONG y1, LONG x2, LONG y2, const CImage& source)
{
    if (source.m_Depth != m_Depth) return;
    // Only pixels that exist in both pictures are copied.
    const Span s = Clip(x1, y1, x2, y2, source.m_Width, source.m_Height);
    const Span own = Clip(int64_t{s.x1} - x1, int64_t{s.y1} - y1, int64_t{s.x2} - x1, int64_t{s.y2} - y1, m_Width, m_Height);
    if (s.Empty() || own.Empty()) return;
    const UINT width = std::min(s.x2 - s.x1, own.x2 - own.x1);
    const UINT height = std::min(s.y2 - s.y1, own.y2 - own.y1);
    const UINT sx = static_cast<UINT>(own.x1 + x1), sy = static_cast<UINT>(own.y1 + y1);  // source of own.x1, own.y1
    for (UINT j = 0; j < height; ++j) {
        const size_t from = sx + static_cast<size_t>(sy + j) * source.m_Width;
        const size_t to = own.x1 + static_cast<size_t>(own.y1 + j) * m_Width;
        if (m_Depth == 16) std::copy_n(source.m_pBuffer16 + from, width, m_pBuffer16 + to);
        else if (m_Depth == 8) std::copy_n(source.m_pBuffer8 + from, width, m_pBuffer8 + to);
        else
            for (UINT i = 0; i < width; ++i)
                SetBit(static_cast<WORD>(own.x1 + i), static_cast<WORD>(own.y1 + j),
                       source.GetBit(static_cast<WORD>(sx + i), static_cast<WORD>(sy + j)));
    }
}

// Places the source's top-left pixel at (x0, y0) and hands each clipped row to pasteRow. 1-bit
// pictures and depth mismatches are skipped.
template <typename PasteRow>
void CImage::PasteWith(LONG x0, LONG y0, const CImage& source, PasteRow pasteRow)
{
    if ((m_Depth != 8 && m_Depth != 16) || source.m_Depth != m_Depth) return;
    // Pixels of the source that fall outside this picture are left out.
    const Span own = Clip(x0, y0, static_cast<int64_t>(x0) + source.m_Width, static_cast<int64_t>(y0) + source.m_Height,
                          m_Width, m_Height);
    if (own.Empty()) return;
    for (UINT y = own.y1; y < own.y2; ++y) {
        // own.x1 − x0 is the first source column still inside, so pasting at x0 = −3 starts each
        // row at source column 3.
        const size_t from = static_cast<size_t>(own.x1 - int64_t{x0}) + static_cast<size_t>(y - int64_t{y0}) * source.m_Width;
        const size_t to = own.x1 + static_cast<size_t>(y) * m_Width;
        const UINT n = own.x2 - own.x1;
        if (m_Depth == 16) pasteRow(source.m_pBuffer16 + from, m_pBuffer16 + to, n);
        else pasteRow(source.m_pBuffer8 + from, m_pBuffer8 + to, n);
    }
}

void CImage::Paste(LONG x0, LONG y0, const CImage& source)
{
    PasteWith(x0, y0, source, [](const auto* from, auto* to, UINT n) { std::copy_n(from, n, to); });
}

void CImage::PasteOr(LONG x0, LONG y0, const CImage& source)
{
    // Combines the pictures with bitwise OR, so a white pixel (255 or 65535) in either picture
    // stays white.
    PasteWith(x0, y0, source, [](const auto* from, auto* to, UINT n) {
        for (UINT i = 0; i < n; ++i) to[i] |= from[i];
    });
}

// There is no depth check: the picture must be 8-bit and the table must have 256 entries.
void CImage::ApplyTable8(const BYTE* table)
{
    const size_t count = PixelCount();
    for (size_t i = 0; i < count; ++i) m_pBuffer8[i] = table[m_pBuffer8[i]];
}

// The picture must be 16-bit and the table must have 65536 entries.
void CImage::ApplyTable16(const WORD* table)
{
    const size_t count = PixelCount();
    for (size_t i = 0; i < count; ++i) m_pBuffer16[i] = table[m_pBuffer16[i]];
}

bool CImage::ContrastTo8(LONG contrast, WORD& low, WORD& high)
{
    // contrast is in millionths of the peak count, so 500000 keeps bins that hold at least half
    // the peak. On false the picture stays 16-bit and low and high are not written.
    if (m_Depth != 16 || !m_pBuffer16) return false;
    ::Histogram histogram;
    Histogram(histogram);
    BYTE lo = 0, hi = 0;
    histogram.FindLimits(contrast / 1000000.0, lo, hi);
    if (lo >= hi) return false;
    low = lo;
    high = hi;
    // Every pixel goes through a table of the stretch of all 65536 values.
    const int offset = lo * 256, range = (hi - lo) * 256;
    const size_t count = PixelCount();
    BYTE* plane = NewPlane<BYTE>(count, false);
    std::unique_ptr<BYTE[]> table(new BYTE[65536]);
    // With lo = 16 and hi = 240, offset is 4096 and range is 57344. Values of 4096 and below map
    // to 0, values of 61440 and above map to 255, and the integer product stays below 2^24.
    for (int v = 0; v < 65536; ++v) table[v] = static_cast<BYTE>(std::min(255, std::max(0, v - offset) * 255 / range));
    for (size_t i = 0; i < count; ++i) plane[i] = table[m_pBuffer16[i]];
    AdoptPlane8(plane);
    return true;
}

bool CImage::ContrastInPlace(LONG contrast, WORD& low, WORD& high, LONG x1, LONG y1, LONG x2, LONG y2)
{
    // An 8-bit picture reads contrast in hundred-thousandths, a 16-bit picture in millionths. low
    // and high are always 8-bit levels, written only when true is returned.
    if ((m_Depth != 8 && m_Depth != 16) || PixelCount() == 0) return false;
    // A region reaching past the picture counts only its pixels inside.
    const Span s = Clip(x1, y1, x2, y2, m_Width, m_Height);
    ::Histogram histogram;
    // The histogram starts zeroed by its constructor. An 8-bit picture counts its values directly,
    // and a 16-bit picture counts the high byte.
    for (UINT y = s.y1; y < s.y2 && !s.Empty(); ++y) {
        const size_t row = static_cast<size_t>(y) * m_Width;
        for (UINT x = s.x1; x < s.x2; ++x)
            ++histogram.m_Bins[m_Depth == 16 ? m_pBuffer16[row + x] >> 8 : m_pBuffer8[row + x]];
    }
    histogram.m_Total = s.Empty() ? 0 : (s.x2 - s.x1) * (s.y2 - s.y1);
    BYTE lo = 0, hi = 0;
    histogram.FindLimits(m_Depth == 8 ? contrast / 100000.0 : contrast / 1000000.0, lo, hi);
    if (lo >= hi) return false;
    low = lo;
    high = hi;
    if (m_Depth == 8) {
        BYTE table[256];
        for (int v = 0; v < 256; ++v) {
            // With lo = 16 and hi = 240, v = 128 maps to 112 × 256 / 224 = 128, while v = 240
            // reaches 256 and is held at 255.
            const double stretched = std::max(0, v - lo) * 256.0 / (hi - lo);
            table[v] = stretched >= 255 ? 255 : static_cast<BYTE>(stretched);
        }
        ApplyTable8(table);
    } else {
        std::unique_ptr<WORD[]> table(new WORD[65536]);
        for (int v = 0; v < 65536; ++v) {
            // The low level is scaled to 16 bits before subtracting. A value of hi × 256 reaches
            // 65536 and is held at 65535.
            const double stretched = std::max(0, v - lo * 256) * 256.0 / (hi - lo);
            table[v] = stretched >= 65535 ? 65535 : static_cast<WORD>(stretched);
        }
        ApplyTable16(table.get());
    }
    return true;
}

void CImage::AssertValid() const
{
    // The live plane may be null only for an empty picture.
    assert(m_Depth != 16 || m_pBuffer16 || PixelCount() == 0);
    assert(m_Depth != 8 || m_pBuffer8 || PixelCount() == 0);
    assert(m_Depth != 1 || m_pBitBuffer || PixelCount() == 0);
    assert(m_WordsPerRow == WordsPerRowFor(m_Width));
}

// The pixel filters of CImage that the detection chain runs on every guiding cycle: edge
// convolution, box-mean threshold, border cropping and extension, gap filling, value selection.
// They are written for speed; each gives exactly the result of its plain definition.

#include "imaging/Filters.h"
#include "imaging/Image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// clang-format off
const int kEdgeKernels[4][4][25] = {
    {   // size 2
        {-1, 0,  0, 1},
        { 0, -1, 1, 0},
        { 1, -1, 0, 0},
        { 1, 0,  -1, 0},
    },
    {   // size 3
        { 0, 0, -2,  0, 0, 0,  2, 0, 0},
        {-2, 0, 0,   0, 0, 0,  0, 0, 2},
        { 0, 0, 0,   2, 0, -2, 0, 0, 0},
        { 0, 2, 0,   0, 0, 0,  0, -2, 0},
    },
    {   // size 4
        {-2, 0, 0, 0,   0, -1, 0, 0,  0, 0, 1, 0,   0, 0, 0, 2},
        { 0, 0, 0, 2,   0, 0, 1, 0,   0, -1, 0, 0,  -2, 0, 0, 0},
        { 0, 0, 0, 0,  -2, -1, 1, 2,  0, 0, 0, 0,   0, 0, 0, 0},
        { 0, 2, 0, 0,   0, 1, 0, 0,   0, -1, 0, 0,  0, -2, 0, 0},
    },
    {   // size 5
        {-3, 0, 0, 0, 0,   0, -2, 0, 0, 0,  0, 0, 0, 0, 0,   0, 0, 0, 2, 0,   0, 0, 0, 0, 3},
        { 0, 0, 0, 0, -3,  0, 0, 0, -2, 0,  0, 0, 0, 0, 0,   0, 2, 0, 0, 0,   3, 0, 0, 0, 0},
        { 0, 0, 0, 0, 0,   0, 0, 0, 0, 0,   3, 2, 0, -2, -3, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0},
        { 0, 0, 3, 0, 0,   0, 0, 2, 0, 0,   0, 0, 0, 0, 0,   0, 0, -2, 0, 0,  0, 0, -3, 0, 0},
    },
};
// clang-format on

// A non-zero kernel weight and the plane offset of its source pixel.
struct Tap {
    ptrdiff_t offset;
    int weight;
};

// |sum / divisor| limited to 65535, with the sum wrapped to signed 32 bits.
WORD EdgeValue(uint32_t wrappedSum, WORD divisor)
{
    int64_t q = static_cast<int32_t>(wrappedSum) / static_cast<int64_t>(divisor);
    if (q < 0) q = -q;
    return static_cast<WORD>(std::min<int64_t>(q, 65535));
}

WORD ScalarEdge(const WORD* at, const Tap* taps, size_t tapCount, WORD divisor)
{
    uint32_t sum = 0;
    for (size_t t = 0; t < tapCount; ++t) sum += static_cast<uint32_t>(taps[t].weight) * at[taps[t].offset];
    return EdgeValue(sum, divisor);
}

// One output row in single precision. Exact while Σ|weight| · 65535 + divisor ≤ 2^24: every
// product and partial sum is an integer float, and the truncated quotient of two such integers
// equals the integer quotient.
template <size_t K>
void FloatEdgeRow(const WORD* src, WORD* out, UINT count, const Tap* taps, size_t tapCount, WORD divisor)
{
    const size_t n = K ? K : tapCount;
    UINT x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 d = _mm_set1_ps(static_cast<float>(divisor));
    const __m128i limit = _mm_set1_epi32(65535);
    const __m128i bias32 = _mm_set1_epi32(32768);
    const __m128i bias16 = _mm_set1_epi16(-32768);
    for (; x + 8 <= count; x += 8) {
        __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
        for (size_t t = 0; t < n; ++t) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + taps[t].offset));
            const __m128 w = _mm_set1_ps(static_cast<float>(taps[t].weight));
            low = _mm_add_ps(low, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(p, zero)), w));
            high = _mm_add_ps(high, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(p, zero)), w));
        }
        low = _mm_and_ps(low, magnitude);
        high = _mm_and_ps(high, magnitude);
        if (divisor != 1) {
            low = _mm_div_ps(low, d);
            high = _mm_div_ps(high, d);
        }
        __m128i qLow = _mm_cvttps_epi32(low), qHigh = _mm_cvttps_epi32(high);
        const __m128i overLow = _mm_cmpgt_epi32(qLow, limit), overHigh = _mm_cmpgt_epi32(qHigh, limit);
        qLow = _mm_or_si128(_mm_andnot_si128(overLow, qLow), _mm_and_si128(overLow, limit));
        qHigh = _mm_or_si128(_mm_andnot_si128(overHigh, qHigh), _mm_and_si128(overHigh, limit));
        // 0..65535 packed through the signed range.
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(qLow, bias32), _mm_sub_epi32(qHigh, bias32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_add_epi16(packed, bias16));
    }
#endif
    for (; x < count; ++x) out[x] = ScalarEdge(src + x, taps, n, divisor);
}

// Column sums one row further down: the entering row added, the leaving row taken away.
void MoveColumnSums(uint32_t* cols, const WORD* entering, const WORD* leaving, UINT width)
{
    UINT x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 8 <= width; x += 8) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x));
        const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x));
        __m128i* c = reinterpret_cast<__m128i*>(cols + x);
        const __m128i low = _mm_sub_epi32(_mm_unpacklo_epi16(in, zero), _mm_unpacklo_epi16(out, zero));
        const __m128i high = _mm_sub_epi32(_mm_unpackhi_epi16(in, zero), _mm_unpackhi_epi16(out, zero));
        _mm_storeu_si128(c, _mm_add_epi32(_mm_loadu_si128(c), low));
        _mm_storeu_si128(c + 1, _mm_add_epi32(_mm_loadu_si128(c + 1), high));
    }
#endif
    for (; x < width; ++x) cols[x] = cols[x] + entering[x] - leaving[x];
}

// The box sums of every pixel in [r, width − r) × [r, height − r), handed to put with the pixel.
// Column sums over the 2r+1 rows around the current row move down one row at a time; along a row
// four stretches are summed side by side so that their running sums do not wait on each other.
template <typename T, typename Put>
void BoxThresholdRows(const WORD* src, T* plane, UINT width, UINT height, UINT r, Put put)
{
    const size_t stride = width;
    std::vector<uint32_t> columnSums(width, 0);
    uint32_t* cols = columnSums.data();
    for (UINT j = 0; j < 2 * r + 1; ++j) {
        const WORD* row = src + j * stride;
        for (UINT x = 0; x < width; ++x) cols[x] += row[x];
    }
    const UINT first = r, last = width - r, quarter = (last - first) / 4;
    const UINT start[4] = {first, first + quarter, first + 2 * quarter, first + 3 * quarter};
    for (UINT y = r; y < height - r; ++y) {
        if (y > r) MoveColumnSums(cols, src + (y + r) * stride, src + (y - r - 1) * stride, width);
        T* out = plane + y * stride;
        auto stretchStart = [&](UINT x) {
            uint64_t sum = 0;
            for (UINT i = x - r; i < x + r; ++i) sum += cols[i];
            return sum;
        };
        auto step = [&](uint64_t& sum, UINT x) {
            sum += cols[x + r];
            put(sum, out[x]);
            sum -= cols[x - r];
        };
        uint64_t s0 = stretchStart(start[0]), s1 = stretchStart(start[1]), s2 = stretchStart(start[2]),
                 s3 = stretchStart(start[3]);
        for (UINT i = 0; i < quarter; ++i) {
            step(s0, start[0] + i);
            step(s1, start[1] + i);
            step(s2, start[2] + i);
            step(s3, start[3] + i);
        }
        for (UINT x = start[3] + quarter; x < last; ++x) step(s3, x);
    }
}

}  // namespace

const int* EdgeKernel(int size, EdgeDirection direction)
{
    if (size < kSmallestEdgeKernel || size > kLargestEdgeKernel || direction < kEdgeA || direction > kEdgeD) return nullptr;
    return kEdgeKernels[size - kSmallestEdgeKernel][direction];
}

void CImage::Convolve(WORD n, const int* kernel, WORD divisor, CImage& destination) const
{
    if (m_Depth != 16 || destination.m_Depth != 16 || !kernel || divisor == 0) return;
    if (destination.m_Width != m_Width || destination.m_Height != m_Height) return;
    // Positions x < width − n and y < height − n.
    if (m_Width <= n || m_Height <= n) return;
    const CImage source = &destination == this ? *this : CImage();
    const WORD* src = &destination == this ? source.m_pBuffer16 : m_pBuffer16;

    // Only the non-zero taps are visited.
    std::vector<Tap> taps;
    int64_t weightSum = 0;
    for (UINT j = 0; j < n; ++j)
        for (UINT i = 0; i < n; ++i)
            if (const int w = kernel[j * n + i]) {
                taps.push_back({static_cast<ptrdiff_t>(i + static_cast<size_t>(j) * m_Width), w});
                weightSum += w < 0 ? -static_cast<int64_t>(w) : w;
            }
    const bool exactInFloat = weightSum * 65535 + divisor <= (int64_t{1} << 24);

    const UINT columns = m_Width - n, rows = m_Height - n;
    const size_t centre = n / 2 + static_cast<size_t>(n / 2) * m_Width;
    for (UINT y = 0; y < rows; ++y) {
        const WORD* in = src + static_cast<size_t>(y) * m_Width;
        WORD* out = destination.m_pBuffer16 + static_cast<size_t>(y) * m_Width + centre;
        if (!exactInFloat) {
            for (UINT x = 0; x < columns; ++x) out[x] = ScalarEdge(in + x, taps.data(), taps.size(), divisor);
            continue;
        }
        switch (taps.size()) {
        case 2: FloatEdgeRow<2>(in, out, columns, taps.data(), 2, divisor); break;
        case 3: FloatEdgeRow<3>(in, out, columns, taps.data(), 3, divisor); break;
        case 4: FloatEdgeRow<4>(in, out, columns, taps.data(), 4, divisor); break;
        default: FloatEdgeRow<0>(in, out, columns, taps.data(), taps.size(), divisor); break;
        }
    }
}

void CImage::BoxThreshold(WORD r, LONG t, const CImage& source)
{
    if ((m_Depth != 8 && m_Depth != 16) || source.m_Depth != 16) return;
    if (source.m_Width != m_Width || source.m_Height != m_Height) return;
    // Positions x and y in [r, side − r).
    if (m_Width <= 2u * r || m_Height <= 2u * r) return;
    const CImage copy = &source == this ? source : CImage();
    const WORD* src = &source == this ? copy.m_pBuffer16 : source.m_pBuffer16;

    const WORD side = static_cast<WORD>(2 * r + 1);
    const WORD area = static_cast<WORD>(static_cast<uint32_t>(side) * side);
    // mean > t  ⇔  sum ≥ (t + 1) · area for t ≥ 0; every mean exceeds a negative t.
    const uint64_t minimumSum = t < 0 ? 0 : (static_cast<uint64_t>(t) + 1) * area;
    if (m_Depth == 8)
        BoxThresholdRows(src, m_pBuffer8, m_Width, m_Height, r, [minimumSum](uint64_t sum, BYTE& pixel) {
            pixel = sum >= minimumSum ? 255 : 0;
        });
    else
        BoxThresholdRows(src, m_pBuffer16, m_Width, m_Height, r, [minimumSum](uint64_t sum, WORD& pixel) {
            if (sum >= minimumSum) pixel = 65535;
        });
}

void CImage::CropBorders(WORD b, WORD value)
{
    if (m_Depth != 8 && m_Depth != 16) return;
    const UINT columns = std::min<UINT>(b, m_Width), rows = std::min<UINT>(b, m_Height);
    auto crop = [&](auto* plane, auto v) {
        for (UINT y = 0; y < m_Height; ++y) {
            auto* row = plane + static_cast<size_t>(y) * m_Width;
            std::fill_n(row, columns, v);
            std::fill_n(row + (m_Width - columns), columns, v);
        }
        std::fill_n(plane, static_cast<size_t>(rows) * m_Width, v);
        std::fill_n(plane + static_cast<size_t>(m_Height - rows) * m_Width, static_cast<size_t>(rows) * m_Width, v);
    };
    if (m_Depth == 16) crop(m_pBuffer16, value);
    else crop(m_pBuffer8, static_cast<BYTE>(value / 256));
}

namespace {

#if defined(__SSE2__)
// Lane operations of the two pixel types.
inline __m128i EqualLanes(__m128i a, __m128i b, BYTE) { return _mm_cmpeq_epi8(a, b); }
inline __m128i EqualLanes(__m128i a, __m128i b, WORD) { return _mm_cmpeq_epi16(a, b); }
inline __m128i Broadcast(BYTE v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline __m128i Broadcast(WORD v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline __m128i LowHalves(__m128i a, __m128i b, BYTE) { return _mm_unpacklo_epi8(a, b); }
inline __m128i LowHalves(__m128i a, __m128i b, WORD) { return _mm_unpacklo_epi16(a, b); }
inline __m128i HighHalves(__m128i a, __m128i b, BYTE) { return _mm_unpackhi_epi8(a, b); }
inline __m128i HighHalves(__m128i a, __m128i b, WORD) { return _mm_unpackhi_epi16(a, b); }
#endif

// Column x of FillGaps in the transposed picture (c = column x, left = column x−d, finished, right =
// column x+d, untouched), in place. Pixel y reads the finished pixel y−d of its own column and the
// untouched pixel y+d, so the three pairs across columns are taken for the whole column at once,
// and the pair along the column is then followed down the column in order.
template <typename T>
void FillGapsColumn(T* c, const T* left, const T* right, T* original, UINT height, UINT d, T white)
{
    std::copy_n(c, height, original);
    UINT y = d;
#if defined(__SSE2__)
    constexpr UINT kLanes = 16 / sizeof(T);
    const __m128i zero = _mm_setzero_si128(), w = Broadcast(white);
    auto isWhite = [&](const T* at) { return EqualLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), w, T{}); };
    for (; y + kLanes <= height - d; y += kLanes) {
        __m128i* at = reinterpret_cast<__m128i*>(c + y);
        const __m128i pixels = _mm_loadu_si128(at);
        const __m128i pairs = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(isWhite(right + y + d), isWhite(left + y - d)),
                         _mm_and_si128(isWhite(right + y - d), isWhite(left + y + d))),
            _mm_and_si128(isWhite(right + y), isWhite(left + y)));
        const __m128i turn = _mm_and_si128(EqualLanes(pixels, zero, T{}), pairs);
        _mm_storeu_si128(at, _mm_or_si128(pixels, _mm_and_si128(turn, w)));
    }
#endif
    for (; y < height - d; ++y)
        if (c[y] == 0 && ((right[y + d] == white && left[y - d] == white) || (right[y - d] == white && left[y + d] == white) ||
                          (right[y] == white && left[y] == white)))
            c[y] = white;
    // Along the column, in order: only where the pixel below is white and this one still black.
    auto follow = [&](UINT at) {
        if (original[at + d] == white && c[at] == 0 && c[at - d] == white) c[at] = white;
    };
    y = d;
#if defined(__SSE2__)
    for (; y + 16 <= height - d; y += 16) {
        int candidates = 0;
        for (UINT part = 0; part < sizeof(T); ++part) {
            const UINT at = y + part * kLanes;
            const __m128i below = isWhite(original + at + d);
            const __m128i black = EqualLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + at)), zero, T{});
            candidates |= _mm_movemask_epi8(_mm_and_si128(below, black));
        }
        if (candidates == 0) continue;
        for (UINT at = y; at < y + 16; ++at) follow(at);
    }
#endif
    for (; y < height - d; ++y) follow(y);
}

// Transposes a width × height plane into height × width, in square blocks.
template <typename T>
void Transpose(const T* from, T* to, UINT width, UINT height)
{
    constexpr UINT kBlock = 16 / sizeof(T);
    UINT y0 = 0;
#if defined(__SSE2__)
    // Whole blocks in registers: log2(block) rounds of interleaving rows i and i + block/2.
    for (; y0 + kBlock <= height; y0 += kBlock) {
        UINT x0 = 0;
        for (; x0 + kBlock <= width; x0 += kBlock) {
            __m128i rows[kBlock], next[kBlock];
#pragma GCC unroll 16
            for (UINT i = 0; i < kBlock; ++i)
                rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (y0 + i) * static_cast<size_t>(width) + x0));
#pragma GCC unroll 4
            for (UINT round = 1; round < kBlock; round *= 2) {
#pragma GCC unroll 8
                for (UINT i = 0; i < kBlock / 2; ++i) {
                    next[2 * i] = LowHalves(rows[i], rows[i + kBlock / 2], T{});
                    next[2 * i + 1] = HighHalves(rows[i], rows[i + kBlock / 2], T{});
                }
#pragma GCC unroll 16
                for (UINT i = 0; i < kBlock; ++i) rows[i] = next[i];
            }
#pragma GCC unroll 16
            for (UINT i = 0; i < kBlock; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (x0 + i) * static_cast<size_t>(height) + y0), rows[i]);
        }
        for (UINT y = y0; y < y0 + kBlock; ++y)
            for (UINT x = x0; x < width; ++x) to[x * static_cast<size_t>(height) + y] = from[y * static_cast<size_t>(width) + x];
    }
#endif
    for (UINT y = y0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) to[x * static_cast<size_t>(height) + y] = from[y * static_cast<size_t>(width) + x];
}

// FillGaps runs in the order x outer, y inner: on the transposed picture that order runs along
// memory.
template <typename T>
void FillGapsPlane(T* plane, UINT width, UINT height, UINT d, T white)
{
    std::vector<T> columns(static_cast<size_t>(width) * height), original(height);
    Transpose(plane, columns.data(), width, height);
    const size_t stride = height;
    for (UINT x = d; x < width - d; ++x) {
        T* c = columns.data() + x * stride;
        FillGapsColumn(c, c - d * stride, c + d * stride, original.data(), height, d, white);
    }
    Transpose(columns.data(), plane, height, width);
}

}  // namespace

void CImage::FillGaps(WORD d)
{
    if (m_Depth != 8 && m_Depth != 16) return;
    // d = 0 pairs a black pixel with itself: nothing can change.
    if (d == 0 || m_Width <= 2u * d || m_Height <= 2u * d) return;
    if (m_Depth == 16) FillGapsPlane<WORD>(m_pBuffer16, m_Width, m_Height, d, 65535);
    else FillGapsPlane<BYTE>(m_pBuffer8, m_Width, m_Height, d, 255);
}

void CImage::SelectValue(WORD v)
{
    const size_t count = PixelCount();
    if (m_Depth == 16)
        for (size_t i = 0; i < count; ++i) m_pBuffer16[i] = m_pBuffer16[i] == v ? 65535 : 0;
    else if (m_Depth == 8)
        for (size_t i = 0; i < count; ++i) m_pBuffer8[i] = m_pBuffer8[i] == v ? 255 : 0;
}

void CImage::ExtendBorders(WORD b)
{
    if (m_Depth != 8 && m_Depth != 16) return;
    auto extend = [&](auto* plane) {
        const size_t w = m_Width;
        // Columns first; only when the pixels they repeat lie inside the picture.
        if (b < m_Width)
            for (UINT y = 0; y < m_Height; ++y) {
                auto* row = plane + y * w;
                std::fill_n(row, b, row[b]);
                std::fill_n(row + (w - b), b, row[w - b - 1]);
            }
        // Then rows: the bottom ones repeat row height−b−1, the top ones row b+1.
        if (b + 1u < m_Height) {
            const auto* bottomSource = plane + (m_Height - b - 1) * w;
            for (UINT y = m_Height - b; y < m_Height; ++y) std::copy_n(bottomSource, w, plane + y * w);
            const auto* topSource = plane + (b + 1u) * w;
            for (UINT y = 0; y < b; ++y) std::copy_n(topSource, w, plane + y * w);
        }
    };
    if (m_Depth == 16) extend(m_pBuffer16);
    else extend(m_pBuffer8);
}

// The pixel filters of CImage that the detection chain runs on every guiding cycle: edge
// convolution, box-mean threshold, border cropping and extension, gap filling, value selection.
// They are written for speed; each gives exactly the result of its plain definition.

#include "imaging/Filters.h"
#include "imaging/Image.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// Eight lanes at a time; the compiler maps these onto whatever vector registers the target has.
typedef float Floats8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));
typedef uint16_t Words8 __attribute__((vector_size(16)));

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
    for (size_t t = 0; t < tapCount; ++t) sum += static_cast<uint32_t>(taps[t].weight * static_cast<int32_t>(at[taps[t].offset]));
    return EdgeValue(sum, divisor);
}

// One output row in single precision. Exact while Σ|weight| · 65535 + divisor ≤ 2^24: every
// product and partial sum is an integer float, and the truncated quotient of two such integers
// equals the integer quotient.
template <size_t K>
void FloatEdgeRow(const WORD* src, WORD* out, UINT count, const Tap* taps, size_t tapCount, WORD divisor)
{
    const size_t n = K ? K : tapCount;
    const Floats8 d = Floats8{} + static_cast<float>(divisor);
    const Ints8 limit = Ints8{} + 65535;
    UINT x = 0;
    for (; x + 8 <= count; x += 8) {
        Floats8 sum = {};
        for (size_t t = 0; t < n; ++t) {
            Words8 v;
            std::memcpy(&v, src + x + taps[t].offset, sizeof v);
            sum += __builtin_convertvector(v, Floats8) * static_cast<float>(taps[t].weight);
        }
        sum = sum < 0 ? -sum : sum;
        Ints8 q = __builtin_convertvector(sum / d, Ints8);
        q = q > limit ? limit : q;
        const Words8 o = __builtin_convertvector(q, Words8);
        std::memcpy(out + x, &o, sizeof o);
    }
    for (; x < count; ++x) out[x] = ScalarEdge(src + x, taps, n, divisor);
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
    const WORD area = static_cast<WORD>(side * side);
    // mean > t  ⇔  sum ≥ (t + 1) · area for t ≥ 0; every mean exceeds a negative t.
    const uint64_t minimumSum = t < 0 ? 0 : (static_cast<uint64_t>(t) + 1) * area;
    const UINT width = m_Width;
    const size_t stride = width;

    // Column sums over the 2r+1 rows around the current row, updated as the row moves down.
    std::vector<uint32_t> columnSums(width, 0);
    for (UINT j = 0; j < side - 1u; ++j) {
        const WORD* row = src + j * stride;
        for (UINT x = 0; x < width; ++x) columnSums[x] += row[x];
    }
    for (UINT y = r; y < m_Height - r; ++y) {
        const WORD* entering = src + (y + r) * stride;
        for (UINT x = 0; x < width; ++x) columnSums[x] += entering[x];

        uint64_t sum = 0;
        for (UINT i = 0; i < side - 1u; ++i) sum += columnSums[i];
        const uint32_t* cols = columnSums.data();
        if (m_Depth == 8) {
            BYTE* out = m_pBuffer8 + y * stride;
            for (UINT x = r; x < width - r; ++x) {
                sum += cols[x + r];
                out[x] = sum >= minimumSum ? 255 : 0;
                sum -= cols[x - r];
            }
        } else {
            WORD* out = m_pBuffer16 + y * stride;
            for (UINT x = r; x < width - r; ++x) {
                sum += cols[x + r];
                if (sum >= minimumSum) out[x] = 65535;
                sum -= cols[x - r];
            }
        }

        const WORD* leaving = src + (y - r) * stride;
        for (UINT x = 0; x < width; ++x) columnSums[x] -= leaving[x];
    }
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

// One pass in the order x outer, y inner, in place; the picture arrives transposed (row x holds
// column x) so that the pass runs along memory. Against the plain order nothing changes: pixel
// (x, y) reads the finished columns left of it, the unvisited ones right of it, and in its own
// column the finished pixel above and the unvisited pixel below.
template <typename T>
void FillGapsTransposed(T* columns, UINT width, UINT height, UINT d, T white)
{
    const size_t stride = height;
    for (UINT x = d; x < width - d; ++x) {
        T* c = columns + x * stride;
        const T* left = c - d * stride;
        const T* right = c + d * stride;
        for (UINT y = d; y < height - d; ++y) {
            if (c[y] != 0) continue;
            if ((right[y + d] == white && left[y - d] == white) || (right[y - d] == white && left[y + d] == white) ||
                (right[y] == white && left[y] == white) || (c[y + d] == white && c[y - d] == white))
                c[y] = white;
        }
    }
}

// Blocked transpose of a width × height plane into height × width.
template <typename T>
void Transpose(const T* from, T* to, UINT width, UINT height)
{
    constexpr UINT kBlock = 32;
    for (UINT y0 = 0; y0 < height; y0 += kBlock)
        for (UINT x0 = 0; x0 < width; x0 += kBlock) {
            const UINT y1 = std::min(y0 + kBlock, height), x1 = std::min(x0 + kBlock, width);
            for (UINT y = y0; y < y1; ++y)
                for (UINT x = x0; x < x1; ++x) to[x * static_cast<size_t>(height) + y] = from[y * static_cast<size_t>(width) + x];
        }
}

template <typename T>
void FillGapsPlane(T* plane, UINT width, UINT height, UINT d, T white)
{
    std::vector<T> columns(static_cast<size_t>(width) * height);
    Transpose(plane, columns.data(), width, height);
    FillGapsTransposed(columns.data(), width, height, d, white);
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

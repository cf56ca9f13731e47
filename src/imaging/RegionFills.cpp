// Region fills of CImage (4-connected, with the fill count of the explicit-stack walk) and the two
// filters built on them, EraseSmallerThan and FloodFillOutside.
//
// The walk takes a pixel from the stack, paints it, counts it and pushes each neighbour that the
// fill enters, skipping the neighbour it came from. Away from the stack limit each adjacent pair of
// region pixels causes exactly one push (whichever of the two is painted first pushes the other;
// a second copy of a pixel lies below everything its first copy pushed, so by the time it is taken
// its neighbours are painted), so count = 1 + the adjacent pairs of the region, whatever the order.
// Pending entries never exceed the pushes, so on a picture with fewer than kStackLimit − 1
// adjacent pairs the limit cannot be reached: there, span fills and run labelling give the same
// pictures and counts much faster. Larger pictures take the literal walk.

#include "imaging/FillScratch.h"
#include "imaging/Image.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Whether a fill on a width × height picture can never reach the stack limit.
bool BelowStackLimit(UINT width, UINT height)
{
    if (width == 0 || height == 0) return true;
    const uint64_t pairs = 2 * static_cast<uint64_t>(width) * height - width - height;
    return 1 + pairs < CFillScratch::kStackLimit;
}

// Which pixels a fill enters: those differing from the new value (boundary fill) or those equal to
// the old value (replace fill).
template <typename T>
struct Enters {
    T value;
    bool equal;
    bool operator()(T p) const { return (p == value) == equal; }
};

// The literal walk over the fill scratch, exact also at the stack limit.
template <typename T>
uint64_t WalkFill(T* plane, UINT width, UINT height, UINT x0, UINT y0, T newValue, Enters<T> enters)
{
    WORD* xs = CFillScratch::X();
    WORD* ys = CFillScratch::Y();
    BYTE* from = CFillScratch::Direction();
    DWORD top = 1;
    xs[1] = static_cast<WORD>(x0);
    ys[1] = static_cast<WORD>(y0);
    from[1] = CFillScratch::kSeed;
    uint64_t count = 0;
    auto push = [&](UINT x, UINT y, BYTE direction) {
        ++top;
        xs[top] = static_cast<WORD>(x);
        ys[top] = static_cast<WORD>(y);
        from[top] = direction;
    };
    while (top >= 1 && top < CFillScratch::kStackLimit) {
        const UINT x = xs[top], y = ys[top];
        const BYTE came = from[top];
        --top;
        T* p = plane + x + static_cast<size_t>(y) * width;
        *p = newValue;
        ++count;
        if (came != CFillScratch::kFromLeft && x > 0 && enters(p[-1])) push(x - 1, y, CFillScratch::kFromRight);
        if (came != CFillScratch::kFromRight && x + 1 < width && enters(p[1])) push(x + 1, y, CFillScratch::kFromLeft);
        if (came != CFillScratch::kFromAbove && y > 0 && enters(p[-static_cast<ptrdiff_t>(width)]))
            push(x, y - 1, CFillScratch::kFromBelow);
        if (came != CFillScratch::kFromBelow && y + 1 < height && enters(p[width])) push(x, y + 1, CFillScratch::kFromAbove);
    }
    if (top >= CFillScratch::kStackLimit)
        for (DWORD i = 1; i <= top; ++i) plane[xs[i] + static_cast<size_t>(ys[i]) * width] = newValue;
    return count;
}

// Span fill with the walk's count (below the stack limit only). The seed is painted and counted
// even when the fill would not enter it, as the walk does. Seeds of spans wait on the scratch.
template <typename T>
uint64_t SpanFill(T* plane, UINT width, UINT height, UINT x0, UINT y0, T newValue, Enters<T> enters)
{
    WORD* xs = CFillScratch::X();
    WORD* ys = CFillScratch::Y();
    DWORD top = 0;
    uint64_t pairs = 0;
    auto push = [&](UINT x, UINT y) {
        ++top;
        xs[top] = static_cast<WORD>(x);
        ys[top] = static_cast<WORD>(y);
    };
    // Counts the entered pixels of row y within [left, right] (pairs with the span just painted)
    // and pushes one seed per stretch of them.
    auto scanRow = [&](UINT y, UINT left, UINT right) {
        const T* row = plane + static_cast<size_t>(y) * width;
        bool inStretch = false;
        for (UINT x = left; x <= right; ++x) {
            if (enters(row[x])) {
                ++pairs;
                if (!inStretch) push(x, y);
                inStretch = true;
            } else {
                inStretch = false;
            }
        }
    };
    auto neighbours = [&](UINT y, UINT left, UINT right) {
        if (y > 0) scanRow(y - 1, left, right);
        if (y + 1 < height) scanRow(y + 1, left, right);
    };

    T* seedRow = plane + static_cast<size_t>(y0) * width;
    if (enters(seedRow[x0])) {
        push(x0, y0);
    } else {
        seedRow[x0] = newValue;
        if (x0 > 0 && enters(seedRow[x0 - 1])) ++pairs, push(x0 - 1, y0);
        if (x0 + 1 < width && enters(seedRow[x0 + 1])) ++pairs, push(x0 + 1, y0);
        neighbours(y0, x0, x0);
    }
    while (top > 0) {
        const UINT x = xs[top], y = ys[top];
        --top;
        T* row = plane + static_cast<size_t>(y) * width;
        if (!enters(row[x])) continue;  // painted since it was pushed
        UINT left = x, right = x;
        while (left > 0 && enters(row[left - 1])) --left;
        while (right + 1 < width && enters(row[right + 1])) ++right;
        std::fill(row + left, row + right + 1, newValue);
        pairs += right - left;
        neighbours(y, left, right);
    }
    return 1 + pairs;
}

template <typename T>
uint64_t Fill(T* plane, UINT width, UINT height, UINT x, UINT y, T newValue, Enters<T> enters)
{
    CFillScratchHold scratch;
    return BelowStackLimit(width, height) ? SpanFill(plane, width, height, x, y, newValue, enters)
                                          : WalkFill(plane, width, height, x, y, newValue, enters);
}

// 4-connected regions of the pixels a predicate selects, found as horizontal runs joined across
// rows. Each region gets its fill count (1 + adjacent pairs) and whether it holds a given value.
class RunRegions {
public:
    template <typename T, typename Selects>
    RunRegions(const T* plane, UINT width, UINT height, Selects selects, T marked)
    {
        m_RowStart.reserve(static_cast<size_t>(height) + 1);
        for (UINT y = 0; y < height; ++y) {
            m_RowStart.push_back(static_cast<DWORD>(m_Runs.size()));
            const T* row = plane + static_cast<size_t>(y) * width;
            for (UINT x = 0; x < width;) {
                if (!selects(row[x])) {
                    ++x;
                    continue;
                }
                Run run{x, x, y, false};
                while (run.end < width && selects(row[run.end])) run.hasMarked |= row[run.end++] == marked;
                x = run.end;
                m_Runs.push_back(run);
            }
        }
        m_RowStart.push_back(static_cast<DWORD>(m_Runs.size()));
        Join(height);
    }

    struct Run {
        UINT begin, end, y;  // [begin, end) of row y
        bool hasMarked;
    };
    const std::vector<Run>& Runs() const { return m_Runs; }
    // The fill count and the mark of the region of run i.
    uint64_t Count(size_t i) const { return 1 + m_Pairs[m_Root[i]]; }
    bool HasMarked(size_t i) const { return m_Marked[m_Root[i]]; }

private:
    DWORD Find(DWORD i)
    {
        while (m_Root[i] != i) i = m_Root[i] = m_Root[m_Root[i]];
        return i;
    }
    void Join(UINT height)
    {
        const size_t n = m_Runs.size();
        m_Root.resize(n);
        std::iota(m_Root.begin(), m_Root.end(), 0);
        std::vector<uint64_t> pairs(n, 0);
        for (size_t i = 0; i < n; ++i) pairs[i] = m_Runs[i].end - m_Runs[i].begin - 1;
        // Runs of neighbouring rows that overlap belong together; each overlapping column is a pair.
        for (UINT y = 1; y < height; ++y) {
            DWORD a = m_RowStart[y - 1], b = m_RowStart[y];
            const DWORD aEnd = m_RowStart[y], bEnd = m_RowStart[y + 1];
            while (a < aEnd && b < bEnd) {
                const Run& up = m_Runs[a];
                const Run& down = m_Runs[b];
                const UINT overlapBegin = std::max(up.begin, down.begin), overlapEnd = std::min(up.end, down.end);
                if (overlapBegin < overlapEnd) {
                    pairs[b] += overlapEnd - overlapBegin;
                    const DWORD ra = Find(a), rb = Find(b);
                    if (ra != rb) m_Root[std::max(ra, rb)] = std::min(ra, rb);
                }
                if (up.end < down.end) ++a;
                else ++b;
            }
        }
        m_Pairs.assign(n, 0);
        m_Marked.assign(n, false);
        for (DWORD i = 0; i < n; ++i) {
            const DWORD root = Find(i);
            m_Root[i] = root;
            m_Pairs[root] += pairs[i];
            m_Marked[root] = m_Marked[root] || m_Runs[i].hasMarked;
        }
    }

    std::vector<Run> m_Runs;
    std::vector<DWORD> m_RowStart;
    std::vector<DWORD> m_Root;
    std::vector<uint64_t> m_Pairs;
    std::vector<bool> m_Marked;
};

template <typename T>
void EraseSmallerThanPlane(T* plane, UINT width, UINT height, DWORD n, T white)
{
    if (BelowStackLimit(width, height)) {
        // A region is filled from its first white pixel: regions without one are never touched.
        RunRegions regions(plane, width, height, [](T p) { return p != 0; }, white);
        const auto& runs = regions.Runs();
        for (size_t i = 0; i < runs.size(); ++i)
            if (regions.HasMarked(i) && regions.Count(i) < n)
                std::fill(plane + runs[i].y * static_cast<size_t>(width) + runs[i].begin,
                          plane + runs[i].y * static_cast<size_t>(width) + runs[i].end, T{0});
        return;
    }
    std::vector<T> copy(plane, plane + static_cast<size_t>(width) * height);
    const Enters<T> nonBlack{0, false};
    for (UINT x = 0; x < width; ++x)
        for (UINT y = 0; y < height; ++y)
            if (copy[x + static_cast<size_t>(y) * width] == white &&
                WalkFill<T>(copy.data(), width, height, x, y, 0, nonBlack) < n)
                WalkFill<T>(plane, width, height, x, y, 0, nonBlack);
}

template <typename T>
void FloodFillOutsidePlane(T* plane, UINT width, UINT height, DWORD s, T white)
{
    const size_t count = static_cast<size_t>(width) * height;
    const bool blackAndWhite = std::all_of(plane, plane + count, [white](T p) { return p == 0 || p == white; });
    if (blackAndWhite && BelowStackLimit(width, height)) {
        // Here the non-white regions of the copy are exactly the black regions of the picture.
        RunRegions regions(plane, width, height, [](T p) { return p == 0; }, T{0});
        std::fill(plane, plane + count, T{0});
        const auto& runs = regions.Runs();
        for (size_t i = 0; i < runs.size(); ++i)
            if (regions.Count(i) > s)
                std::fill(plane + runs[i].y * static_cast<size_t>(width) + runs[i].begin,
                          plane + runs[i].y * static_cast<size_t>(width) + runs[i].end, white);
        return;
    }
    std::vector<T> copy(plane, plane + count);
    for (UINT x = 0; x < width; ++x)
        for (UINT y = 0; y < height; ++y)
            if (copy[x + static_cast<size_t>(y) * width] == 0 &&
                WalkFill<T>(copy.data(), width, height, x, y, white, Enters<T>{white, false}) > s)
                WalkFill<T>(plane, width, height, x, y, 1, Enters<T>{0, true});
    for (size_t i = 0; i < count; ++i) plane[i] = plane[i] == 1 ? white : 0;
}

}  // namespace

void CImage::BoundaryFill(WORD x, WORD y, WORD newValue, uint64_t& count)
{
    count = 0;
    if (x >= m_Width || y >= m_Height) return;
    if (m_Depth == 16) count = Fill<WORD>(m_pBuffer16, m_Width, m_Height, x, y, newValue, {newValue, false});
    else if (m_Depth == 8)
        count = Fill<BYTE>(m_pBuffer8, m_Width, m_Height, x, y, static_cast<BYTE>(newValue), {static_cast<BYTE>(newValue), false});
}

void CImage::ReplaceFill(WORD x, WORD y, WORD newValue, WORD oldValue, uint64_t& count)
{
    count = 0;
    if (x >= m_Width || y >= m_Height) return;
    // Replacing a value by itself changes nothing (the walk would never end).
    if (m_Depth == 16 && newValue != oldValue)
        count = Fill<WORD>(m_pBuffer16, m_Width, m_Height, x, y, newValue, {oldValue, true});
    const BYTE new8 = static_cast<BYTE>(newValue), old8 = static_cast<BYTE>(oldValue);
    if (m_Depth == 8 && new8 != old8) count = Fill<BYTE>(m_pBuffer8, m_Width, m_Height, x, y, new8, {old8, true});
}

void CImage::EraseSmallerThan(DWORD n)
{
    if (n == 0) return;
    CFillScratchHold scratch;
    if (m_Depth == 16) EraseSmallerThanPlane<WORD>(m_pBuffer16, m_Width, m_Height, n, 65535);
    else if (m_Depth == 8) EraseSmallerThanPlane<BYTE>(m_pBuffer8, m_Width, m_Height, n, 255);
}

void CImage::FloodFillOutside(DWORD s)
{
    CFillScratchHold scratch;
    if (m_Depth == 16) FloodFillOutsidePlane<WORD>(m_pBuffer16, m_Width, m_Height, s, 65535);
    else if (m_Depth == 8) FloodFillOutsidePlane<BYTE>(m_pBuffer8, m_Width, m_Height, s, 255);
}

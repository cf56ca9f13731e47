/*
 * Two operations that paint into a detection picture. TraceOutline first finds a start pixel on
 * the black/white border with short ring searches, then walks the 4-connected outline pixels
 * inside a circle, using the CFillScratch arrays as a stack. Each pixel it takes is set to a grey
 * value that is neither 0 nor white, so later tests no longer count it as outline. CutAcross
 * paints a white line through a black pixel, in both directions along the longer axis of the given
 * direction. Both reach the picture only through Pixels, which treats exactly 0 as black and
 * image.White() as white.
 */
#include "imaging/TipOutline.h"

#include "imaging/FillScratch.h"
#include "imaging/Image.h"

#include <cstdlib>
#include <utility>

namespace {

// The eight pixels at distance k of a ring search, in the order they are tried.
constexpr int kRing[8][2] = {{1, 1}, {1, 0}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}};
// A search tries only the eight directions of kRing at each distance, so it looks at no more than
// 72 pixels and skips the pixels that lie between those directions.
constexpr int kRingDistances = 9;
// Ring searches read the 16-bit scale: an 8-bit white (255 · 256) counts as white as well.
constexpr WORD kRingWhiteAbove = 65000;

// Pixel access of the 8- and 16-bit pictures the outline operations work on, with bounds.
class Pixels {
public:
    explicit Pixels(CImage& image) : m_Image(image), m_Width(image.Width()), m_Height(image.Height()) {}

    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    // Own depth; callers keep (x, y) inside.
    WORD Get(int64_t x, int64_t y) const
    {
        // Coordinates are narrowed to WORD for the image accessors, which keeps them faithful only
        // inside the picture; this is why every caller checks Inside first.
        const WORD wx = static_cast<WORD>(x), wy = static_cast<WORD>(y);
        return m_Image.Depth() == 16 ? m_Image.Get16(wx, wy) : m_Image.Get8(wx, wy);
    }
    void Set(int64_t x, int64_t y, WORD value)
    {
        const WORD wx = static_cast<WORD>(x), wy = static_cast<WORD>(y);
        if (m_Image.Depth() == 16) m_Image.Set16(wx, wy, value);
        else m_Image.Set8(wx, wy, static_cast<BYTE>(value));
    }
    // On the 16-bit scale; false outside.
    bool Get16Scale(int64_t x, int64_t y, WORD& value) const
    {
        if (!Inside(x, y)) return false;
        // An 8-bit value is shifted onto the 16-bit scale, so 255 becomes 65280, which is above
        // kRingWhiteAbove, and 0 stays 0.
        value = m_Image.Depth() == 16 ? Get(x, y) : static_cast<WORD>(Get(x, y) << 8);
        return true;
    }
    WORD White() const { return m_Image.White(); }
    int64_t Width() const { return m_Width; }
    int64_t Height() const { return m_Height; }

private:
    CImage& m_Image;
    int64_t m_Width, m_Height;
};

// The first pixel of the rings 1 .. 9 around (x, y) whose 16-bit value satisfies wanted.
template <typename Wanted>
bool RingSearch(const Pixels& pixels, int64_t x, int64_t y, Wanted wanted, int64_t& foundX, int64_t& foundY, int& k)
{
    // On success k holds the distance of the pixel found. The smallest distance wins, and within
    // one distance the first match in kRing order wins.
    for (k = 1; k <= kRingDistances; ++k)
        for (const auto& step : kRing) {
            const int64_t px = x + step[0] * k, py = y + step[1] * k;
            WORD value = 0;
            if (pixels.Get16Scale(px, py, value) && wanted(value)) {
                foundX = px;
                foundY = py;
                return true;
            }
        }
    return false;
}

bool IsRingWhite(WORD value16)
{
    return value16 > kRingWhiteAbove;
}

// A black pixel with a white pixel among its eight neighbours.
bool IsOutline(const Pixels& pixels, int64_t x, int64_t y)
{
    // Only 0 counts as black here, and a neighbour must equal White() exactly. A grey pixel marked
    // by the walk therefore neither is outline nor makes its neighbours outline.
    if (pixels.Get(x, y) != 0) return false;
    const WORD white = pixels.White();
    for (int64_t j = -1; j <= 1; ++j)
        for (int64_t i = -1; i <= 1; ++i)
            if ((i != 0 || j != 0) && pixels.Inside(x + i, y + j) && pixels.Get(x + i, y + j) == white) return true;
    return false;
}

int64_t SquaredDistance(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace

DWORD TraceOutline(CImage& image, LONG x, LONG y, CPoint& end1, CPoint& end2, LONG r, std::vector<CPoint>& points)
{
    end1 = CPoint(0, 0);
    end2 = CPoint(0, 0);
    // Other depths, or a start outside the picture, take nothing and leave both ends at (0, 0).
    if (image.Depth() != 8 && image.Depth() != 16) return 0;
    Pixels pixels(image);
    if (!pixels.Inside(x, y)) return 0;

    // The walk starts on the outline next to (x, y): from black, out to the nearest white; from
    // white, in to the nearest black.
    int64_t startX = x, startY = y, foundX = 0, foundY = 0;
    int k = 0;
    if (pixels.Get(x, y) == 0) {
        if (!RingSearch(pixels, x, y, IsRingWhite, foundX, foundY, k)) return 0;
        // When a white pixel touches (x, y) (k is 1), the start pixel is already on the outline
        // and stays. When white first appears farther away, the walk starts from that white pixel,
        // and the next search turns it back into the black pixel nearest to it.
        if (k > 1) startX = foundX, startY = foundY;
    }
    WORD startValue = 0;
    pixels.Get16Scale(startX, startY, startValue);
    // A start value that is grey, neither black nor ring-white, is seeded as it is.
    if (IsRingWhite(startValue)) {
        if (!RingSearch(pixels, startX, startY, [](WORD v) { return v == 0; }, foundX, foundY, k)) return 0;
        startX = foundX, startY = foundY;
    }

    // The marking value is mid-scale. Because it is non-zero, IsOutline rejects a taken pixel, so
    // pushes after it is marked skip it.
    const WORD visited = image.Depth() == 16 ? 32000 : 127;
    // r is widened before squaring so that a large radius cannot overflow LONG.
    const int64_t r2 = int64_t{r} * r;
    bool leftOnce = false;
    // The pixel being taken has an outline neighbour at or beyond the radius.
    auto leaving = [&](int64_t px, int64_t py) {
        if (!leftOnce) {
            end1 = CPoint(static_cast<LONG>(px), static_cast<LONG>(py));
            leftOnce = true;
        } else if (SquaredDistance(px, py, end1.x, end1.y) > 10) {
            end2 = CPoint(static_cast<LONG>(px), static_cast<LONG>(py));
        }
    };

    CFillScratchHold scratch;
    WORD* xs = CFillScratch::X();
    WORD* ys = CFillScratch::Y();
    BYTE* from = CFillScratch::Direction();
    // The stack is used from index 1, and top is the last filled slot, so a top of 0 means empty.
    DWORD top = 1;
    xs[1] = static_cast<WORD>(startX);
    ys[1] = static_cast<WORD>(startY);
    from[1] = CFillScratch::kSeed;
    DWORD count = 0;
    auto take = [&](int64_t px, int64_t py) {
        pixels.Set(px, py, visited);
        points.emplace_back(static_cast<LONG>(px), static_cast<LONG>(py));
    };
    auto visit = [&](int64_t px, int64_t py, int64_t nx, int64_t ny, BYTE direction) {
        if (!pixels.Inside(nx, ny) || !IsOutline(pixels, nx, ny)) return;
        // Strictly inside the circle: a neighbour at exactly distance r already counts as leaving.
        if (SquaredDistance(nx, ny, x, y) < r2) {
            ++top;
            xs[top] = static_cast<WORD>(nx);
            ys[top] = static_cast<WORD>(ny);
            from[top] = direction;
        } else {
            leaving(px, py);
        }
    };
    while (top >= 1 && top < CFillScratch::kStackLimit) {
        const int64_t px = xs[top], py = ys[top];
        const BYTE came = from[top];
        --top;
        take(px, py);
        ++count;
        // The neighbour the pixel was pushed from is skipped. A pixel reached from its right has
        // that parent on its right, and the parent is already marked.
        if (came != CFillScratch::kFromLeft) visit(px, py, px - 1, py, CFillScratch::kFromRight);
        if (came != CFillScratch::kFromRight) visit(px, py, px + 1, py, CFillScratch::kFromLeft);
        if (came != CFillScratch::kFromAbove) visit(px, py, px, py - 1, CFillScratch::kFromBelow);
        if (came != CFillScratch::kFromBelow) visit(px, py, px, py + 1, CFillScratch::kFromAbove);
    }
    // When the stack fills, the pending pixels are marked and appended without being expanded or
    // counted. points can then grow by more than the returned count.
    if (top >= CFillScratch::kStackLimit)
        for (DWORD i = 1; i <= top; ++i) take(xs[i], ys[i]);
    return count;
}

void CutAcross(CImage& image, LONG x, LONG y, LONG dx, LONG dy, CPoint& firstEnd, CPoint& middle, CPoint& secondEnd)
{
    firstEnd = middle = secondEnd = CPoint(0, 0);
    if (image.Depth() != 8 && image.Depth() != 16) return;
    Pixels pixels(image);
    // The start must be black; it is painted white before the direction is checked, so a zero
    // direction whitens only (x, y) and leaves all three points at (0, 0).
    if (!pixels.Inside(x, y) || pixels.Get(x, y) != 0) return;
    const WORD white = pixels.White();
    pixels.Set(x, y, white);
    if (dx == 0 && dy == 0) return;

    // The walk steps along the longer component of (dx, dy) and follows the line in the other one.
    const bool alongX = std::abs(int64_t{dy}) < std::abs(int64_t{dx});
    const int64_t a0 = alongX ? x : y, b0 = alongX ? y : x;                 // walked, followed
    const int64_t aLimit = alongX ? pixels.Width() : pixels.Height();
    const int64_t bLimit = alongX ? pixels.Height() : pixels.Width();
    const double slope = alongX ? double(dy) / dx : double(dx) / dy;
    // offset makes the line pass through (a0, b0). For (x, y) = (10, 5) and (dx, dy) = (4, 2):
    // alongX holds, slope is 0.5 and offset is 0, so a = 12 gives b = 6.
    const double offset = b0 - a0 * slope;
    auto pixelAt = [alongX](int64_t a, int64_t b) { return alongX ? CPoint(LONG(a), LONG(b)) : CPoint(LONG(b), LONG(a)); };
    auto walk = [&](int64_t step) {
        int64_t a = a0 + step, b = b0;
        // Column or row 0 and the far edge are never painted, and b is truncated toward zero. The
        // pair returned is the first position not painted: the white pixel that stopped the walk,
        // or the step past the edge.
        for (; a > 0 && a < aLimit; a += step) {
            b = static_cast<int64_t>(a * slope + offset);
            if (b < 1 || b >= bLimit) break;
            const CPoint p = pixelAt(a, b);
            if (pixels.Get(p.x, p.y) == white) break;
            pixels.Set(p.x, p.y, white);
        }
        return std::pair<int64_t, int64_t>(a, b);
    };
    // firstEnd lies on the side that (dx, dy) points to, and secondEnd on the opposite side.
    const int64_t step = (alongX ? dx : dy) >= 0 ? 1 : -1;
    const auto [a1, b1] = walk(step);
    const auto [a2, b2] = walk(-step);
    // Integer halving of the two stopping positions on the walked axis; the followed coordinate is
    // taken from the line, not from the end points.
    const int64_t aMiddle = (a1 + a2) / 2;
    firstEnd = pixelAt(a1, b1);
    secondEnd = pixelAt(a2, b2);
    middle = pixelAt(aMiddle, static_cast<int64_t>(aMiddle * slope + offset));
}

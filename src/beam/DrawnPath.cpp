/*
 * Turns the control points of a drawn path into a dense polyline and measures distances along it.
 * SplinePoints fits a cubic Hermite spline through the distinct points, solves its tangents
 * iteratively and samples each segment at about one point per four units. The free functions walk
 * that polyline from its start on every call. CPathWalk precomputes the cumulative distances once
 * and resumes its search from the last index. Distances are point units times unitLength.
 */
#include "beam/DrawnPath.h"

#include "imaging/Numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Far beyond any picture even at the largest zoom; only a damaged record reaches it.
constexpr int64_t kMaxSampledPoints = int64_t(1) << 22;

double SegmentLength(CPoint a, CPoint b)
{
    // Subtracting in doubles keeps coordinates near the LONG limits from overflowing.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Tangents of the spline at the control points: the tridiagonal system built from the chord ratios,
// solved by exactly ten Jacobi iterations (single precision, as the paths were always drawn).
void SolveTangents(const std::vector<float>& lo, const std::vector<float>& di, const std::vector<float>& up,
                   const std::vector<float>& rhs, std::vector<float>& t)
{
    const size_t n = rhs.size();
    t.resize(n);
    for (size_t i = 0; i < n; ++i) t[i] = rhs[i] / di[i];
    std::vector<float> next(n);
    for (int iteration = 0; iteration < 10; ++iteration) {
        // The first and last rows have one neighbour each. SplinePoints always passes at least two
        // rows, so t[1] and t[n - 2] exist.
        next[0] = (rhs[0] - up[0] * t[1]) / di[0];
        for (size_t i = 1; i + 1 < n; ++i) next[i] = (rhs[i] - lo[i] * t[i - 1] - up[i] * t[i + 1]) / di[i];
        next[n - 1] = (rhs[n - 1] - lo[n - 1] * t[n - 2]) / di[n - 1];
        t.swap(next);
    }
}

LONG TruncateFloat(float value)
{
    return TruncateToLong(static_cast<double>(value));
}

int64_t TruncateToInt64(float value)
{
    // NaN or infinity gives 0 and huge magnitudes give +-2^62, so the cast stays defined and llabs
    // cannot overflow.
    if (!std::isfinite(value)) return 0;
    if (std::fabs(value) >= 9.0e18f) return value < 0 ? -(int64_t(1) << 62) : (int64_t(1) << 62);
    return static_cast<int64_t>(value);
}

}  // namespace

std::vector<CPoint> SplinePoints(const std::vector<CPoint>& controlPoints)
{
    // Fewer than two control points make no path.
    if (controlPoints.size() < 2) return {};
    // A repeated point makes a chord of length 0, whose ratio to its neighbours is undefined: the
    // spline runs through the distinct points only. The chords are taken in single precision, so
    // points are distinct when they differ as floats (beyond 2^24 units two integers may not).
    std::vector<float> x, y;
    for (CPoint p : controlPoints) {
        const float px = static_cast<float>(p.x), py = static_cast<float>(p.y);
        // Only consecutive repeats are dropped; a point that returns to an earlier place stays.
        if (x.empty() || px != x.back() || py != y.back()) {
            x.push_back(px);
            y.push_back(py);
        }
    }
    if (x.size() < 2) return {controlPoints[0], controlPoints[0]};  // all at one place: a segment of length 0

    const size_t n = x.size();
    std::vector<float> dx(n), dy(n), r(n), lo(n), di(n), up(n), rhsX(n), rhsY(n), tx, ty;
    for (size_t i = 0; i + 1 < n; ++i) {
        dx[i] = x[i + 1] - x[i];
        dy[i] = y[i + 1] - y[i];
    }
    float previousLength = std::sqrt(dx[0] * dx[0] + dy[0] * dy[0]);
    for (size_t i = 0; i + 2 < n; ++i) {
        const float length = std::sqrt(dx[i + 1] * dx[i + 1] + dy[i + 1] * dy[i + 1]);
        // r[i] is the ratio of segment i to segment i + 1: equal chords give 1, and a chord twice
        // as long as its successor gives 2.
        r[i] = previousLength / length;
        previousLength = length;
    }
    r[n - 2] = 1;

    di[0] = 2;
    up[0] = r[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        lo[i] = 1;
        di[i] = 2 * r[i - 1] * (r[i - 1] + 1);
        up[i] = r[i - 1] * r[i - 1] * r[i];
    }
    lo[n - 1] = 1;
    di[n - 1] = 2 * r[n - 2];

    rhsX[0] = 3 * dx[0];
    rhsY[0] = 3 * dy[0];
    for (size_t i = 1; i + 1 < n; ++i) {
        rhsX[i] = 3 * (r[i - 1] * r[i - 1] * dx[i] + dx[i - 1]);
        rhsY[i] = 3 * (r[i - 1] * r[i - 1] * dy[i] + dy[i - 1]);
    }
    rhsX[n - 1] = 3 * dx[n - 2];
    rhsY[n - 1] = 3 * dy[n - 2];
    SolveTangents(lo, di, up, rhsX, tx);
    SolveTangents(lo, di, up, rhsY, ty);

    // Steps per segment; a damaged record with absurd coordinates is thinned to a bounded count.
    const size_t segments = n - 1;
    std::vector<int64_t> steps(segments);
    int64_t totalSteps = 0;
    for (size_t i = 0; i < segments; ++i) {
        const int64_t ax = std::llabs(TruncateToInt64(dx[i]));
        const int64_t ay = std::llabs(TruncateToInt64(dy[i]));
        // Each segment gets one step per four units along its longer axis, and at least one. A
        // segment 10 units long gets 2 steps; one 3 units long gets 1.
        steps[i] = std::max(ax, ay) / 4;
        if (steps[i] == 0) steps[i] = 1;
        totalSteps += steps[i];
    }
    const int64_t budget = kMaxSampledPoints - static_cast<int64_t>(segments);
    if (totalSteps > budget) {
        const double thinning = static_cast<double>(std::max<int64_t>(budget, 0)) / static_cast<double>(totalSteps);
        totalSteps = 0;
        for (int64_t& s : steps) {
            s = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(s) * thinning));
            totalSteps += s;
        }
    }

    std::vector<CPoint> points;
    points.reserve(static_cast<size_t>(totalSteps) + segments);
    for (size_t i = 0; i < segments; ++i) {
        const float sx = r[i] * tx[i + 1];
        const float sy = r[i] * ty[i + 1];
        const int64_t count = steps[i];
        // The segment's first point is pushed here and its last sample lands on the next control
        // point, so each inner control point appears twice in a row. Example: (0,0), (8,0), (16,0)
        // give 2 steps per segment and 6 points, with (8,0) twice.
        points.push_back({TruncateFloat(x[i]), TruncateFloat(y[i])});
        for (int64_t k = 1; k <= count; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(count);
            const float t2 = t * t;
            // Hermite basis: h1 blends start to end, h2 weights the start tangent and h3 the end
            // tangent. At t = 1 only h1 is 1, so the segment ends on the next control point.
            const float h1 = (3 - 2 * t) * t2;
            const float h2 = t * ((t - 1) * (t - 1));
            const float h3 = t2 * (t - 1);
            points.push_back({TruncateFloat(x[i] + h1 * dx[i] + h2 * tx[i] + h3 * sx),
                              TruncateFloat(y[i] + h1 * dy[i] + h2 * ty[i] + h3 * sy)});
        }
    }
    return points;
}

double PathLength(const std::vector<CPoint>& points, int upTo, double unitLength)
{
    const int last = static_cast<int>(points.size()) - 1;
    // A negative or too large upTo measures the whole path, and an empty or one-point path gives
    // 0. Example: for (0,0), (3,4), (3,10), upTo 1 gives 5 units and -1 gives 11.
    if (upTo < 0 || upTo > last) upTo = last;
    double length = 0;
    for (int i = 0; i < upTo; ++i) length += SegmentLength(points[i], points[i + 1]);
    return length * unitLength;
}

int IndexAtDistance(const std::vector<CPoint>& points, double distance, double& remainder, double unitLength,
                    bool random)
{
    const int count = static_cast<int>(points.size());
    double walked = 0;
    int index = 0;
    // The walk stops at the first point whose walked distance reaches the one asked for, or at the
    // last point.
    while (walked < distance && index < count - 1) {
        walked += SegmentLength(points[index], points[index + 1]) * unitLength;
        ++index;
    }
    // remainder is the overshoot past distance. With the path above and distance 7, index 2 is
    // reached at 11, so remainder is 4. A path shorter than distance leaves it negative.
    remainder = walked - distance;
    // A fair coin over the generator's whole range.
    if (random && static_cast<double>(std::rand()) / RAND_MAX > 0.5 && index > 0) --index;
    // Only an empty list gets here: index becomes -1 and remainder 0.
    if (index >= count) {
        index = count - 1;
        remainder = 0;
    }
    return index;
}

namespace {

// The point remainder back from list point k toward point k - 1, before truncation; false when the
// list point itself is the answer.
bool ExactPointBackFrom(const std::vector<CPoint>& points, int k, double remainder, double& x, double& y)
{
    if (!(remainder > 0) || k < 1) return false;
    const double dx = static_cast<double>(points[k - 1].x) - points[k].x;
    const double dy = static_cast<double>(points[k - 1].y) - points[k].y;
    const double squared = dx * dx + dy * dy;
    if (squared <= 0.0001) return false;
    const double length = std::sqrt(squared);
    // Example: k = 2 at (3,10) with remainder 4 steps back toward (3,4) to (3,6), the point 7
    // units along.
    x = points[k].x + dx * remainder / length;
    y = points[k].y + dy * remainder / length;
    return true;
}

CPoint PointBackFrom(const std::vector<CPoint>& points, int k, double remainder)
{
    // k is -1 only for an empty path, which gives (0, 0).
    if (k < 0) return {};
    double x = 0, y = 0;
    if (!ExactPointBackFrom(points, k, remainder, x, y)) return points[k];
    return {TruncateToLong(x), TruncateToLong(y)};
}

}  // namespace

CPoint PointAtDistance(const std::vector<CPoint>& points, double distance, int& index)
{
    double remainder = 0;
    index = IndexAtDistance(points, distance, remainder, 1.0, false);
    return PointBackFrom(points, index, remainder);
}

CPathWalk::CPathWalk(const std::vector<CPoint>& points, double unitLength)
    : m_pPoints(&points), m_UnitLength(unitLength)
{
    m_Walked.reserve(points.size());
    double walked = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) walked += SegmentLength(points[i - 1], points[i]) * unitLength;
        m_Walked.push_back(walked);
    }
}

int CPathWalk::IndexAtDistance(double distance, double& remainder) const
{
    const int count = static_cast<int>(m_Walked.size());
    if (count == 0) {
        remainder = 0;
        return -1;
    }
    // The first point whose distance is not below the one asked for (the last point when none is).
    int i = std::min(m_Index, count - 1);
    while (i < count - 1 && m_Walked[i] < distance) ++i;
    while (i > 0 && !(m_Walked[i - 1] < distance)) --i;
    // The index is kept for the next call, so distances asked in increasing or decreasing order
    // move only a few steps. The result matches the free IndexAtDistance without random.
    m_Index = i;
    remainder = m_Walked[i] - distance;
    return i;
}

CPoint CPathWalk::PointAtDistance(double distance, int& index) const
{
    double remainder = 0;
    index = IndexAtDistance(distance, remainder);
    // m_Walked is scaled but PointBackFrom steps in point coordinates, hence the division by the
    // unit length.
    return m_pPoints ? PointBackFrom(*m_pPoints, index, remainder / m_UnitLength) : CPoint();
}

CPoint DirectionAtDistance(const std::vector<CPoint>& points, double distance, double unitLength)
{
    double remainder = 0;
    const int k = IndexAtDistance(points, distance, remainder, unitLength, false);
    if (k < 0) return {};
    const CPoint at = points[k];
    // The result is the vector to the next point that differs from the point at k. At the path's
    // end it is the vector from the last differing point before it, and (0, 0) when all points
    // coincide. Its length is the sample spacing, not a unit length.
    for (size_t j = k + 1; j < points.size(); ++j)
        if (points[j] != at) return {points[j].x - at.x, points[j].y - at.y};
    for (int j = k - 1; j >= 0; --j)
        if (points[j] != at) return {at.x - points[j].x, at.y - points[j].y};
    return {};
}

void CPathWalk::ExactPointAtDistance(double distance, double& x, double& y) const
{
    double remainder = 0;
    const int k = IndexAtDistance(distance, remainder);
    x = y = 0;
    if (!m_pPoints || k < 0) return;
    if (ExactPointBackFrom(*m_pPoints, k, remainder / m_UnitLength, x, y)) return;
    x = (*m_pPoints)[k].x;
    y = (*m_pPoints)[k].y;
}

double CPathWalk::DistanceOf(double x, double y) const
{
    if (!m_pPoints || m_pPoints->empty()) return 0;
    const std::vector<CPoint>& points = *m_pPoints;
    auto squaredTo = [x, y](double px, double py) { return (px - x) * (px - x) + (py - y) * (py - y); };
    size_t nearest = 0;
    double best = squaredTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
        const double d = squaredTo(points[i].x, points[i].y);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    double distance = m_Walked[nearest];
    // The foot of the perpendicular on the segment from a to b, when it is nearer than the point.
    auto project = [&](size_t a, size_t b) {
        const double ax = points[a].x, ay = points[a].y;
        const double dx = points[b].x - ax, dy = points[b].y - ay;
        const double squared = dx * dx + dy * dy;
        if (!(squared > 0)) return;
        // t is the projection parameter clamped to the segment, so the foot never leaves it.
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / squared, 0.0, 1.0);
        const double d = squaredTo(ax + t * dx, ay + t * dy);
        if (d < best) {
            best = d;
            // The walked distance is interpolated along the segment, so the result is in the same
            // scaled units as m_Walked.
            distance = m_Walked[a] + t * (m_Walked[b] - m_Walked[a]);
        }
    };
    if (nearest > 0) project(nearest - 1, nearest);
    if (nearest + 1 < points.size()) project(nearest, nearest + 1);
    return distance;
}

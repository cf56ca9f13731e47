#include "beam/BeamStop.h"
#include "beam/DrawnPath.h"
#include "imaging/SmoothCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>

namespace {

std::vector<CPoint> Horizontal(std::initializer_list<LONG> xs)
{
    std::vector<CPoint> points;
    for (LONG x : xs) points.push_back({x, 0});
    return points;
}

// Ten Jacobi steps leave both tangents of a single chord at 1.00048828125 times the chord; past the
// middle the points lie a little short of the even spacing and truncate down.
const std::vector<CPoint> kChord40 = Horizontal({0, 4, 8, 12, 16, 20, 23, 27, 31, 35, 40});

TEST(Spline, TwoPointsGiveTheChordInNPlusOnePoints)
{
    EXPECT_EQ(SplinePoints({{0, 0}, {40, 0}}), kChord40);
    EXPECT_EQ(SplinePoints({{0, 0}, {3, 0}}), Horizontal({0, 3}));  // N = 0 counts as 1
    EXPECT_EQ(SplinePoints({{5, 5}, {5, 6}}), (std::vector<CPoint>{{5, 5}, {5, 6}}));

    const std::vector<CPoint> diagonal = SplinePoints({{0, 0}, {30, -40}});
    ASSERT_EQ(diagonal.size(), 11u);
    EXPECT_EQ(diagonal.front(), CPoint(0, 0));
    EXPECT_EQ(diagonal.back(), CPoint(30, -40));
    for (CPoint p : diagonal) EXPECT_LE(std::abs(4 * p.x + 3 * p.y), 5) << p.x << "," << p.y;  // within a pixel
}

TEST(Spline, ThreeCollinearEquallySpacedPointsShareTheMiddlePoint)
{
    // Ratios 1: the tangents tend to the chord and stop at 1.00048828125 times it after ten steps, so
    // each segment is the 20-unit form of the single chord.
    EXPECT_EQ(SplinePoints({{0, 0}, {20, 0}, {40, 0}}), Horizontal({0, 4, 8, 11, 15, 20, 20, 24, 28, 31, 35, 40}));
}

TEST(Spline, CurvesThroughItsControlPoints)
{
    const std::vector<CPoint> control = {{0, 0}, {40, 40}, {80, 0}, {120, 40}};
    const std::vector<CPoint> points = SplinePoints(control);
    ASSERT_EQ(points.size(), 33u);  // three segments of 10 + 1
    EXPECT_EQ(points[0], control[0]);
    EXPECT_EQ(points[11], control[1]);
    EXPECT_EQ(points[22], control[2]);
    EXPECT_EQ(points[32], control[3]);
    // Between the first two control points the curve bulges above the chord toward the turn.
    EXPECT_GT(points[5].y, points[5].x);
}

// A repeated control point (a double click) made a chord of length 0: its ratio was infinite and the
// sampled points were not numbers.
TEST(Spline, RepeatedControlPointGivesAFiniteSpline)
{
    EXPECT_EQ(SplinePoints({{0, 0}, {0, 0}, {40, 0}}), kChord40);
    EXPECT_EQ(SplinePoints({{0, 0}, {20, 0}, {20, 0}, {40, 0}}), SplinePoints({{0, 0}, {20, 0}, {40, 0}}));
    EXPECT_EQ(SplinePoints({{7, 8}, {7, 8}, {7, 8}}), (std::vector<CPoint>{{7, 8}, {7, 8}}));
}

TEST(Spline, ControlPointsThatMeetInUnitsAreGuardedToo)
{
    CBeamStop stop;
    stop.m_UnitSize = {1000, 1000};
    stop.m_Points = {{0, 0}, {500, 0}, {40000, 0}};  // the first two are both unit (0, 0)
    std::vector<CPoint> sampled;
    stop.Sample(sampled);
    EXPECT_EQ(sampled, kChord40);
}

// Beyond 2^24 units two different integers can be the same float (only damaged files get there):
// the chord between them was 0 in single precision and the sampled points were not numbers.
TEST(Spline, ControlPointsEqualAsFloatsGaveAZeroChord)
{
    const CPoint a(16777216, 0), b(16777217, 0), c(16777616, 100);  // a and b are one float
    const std::vector<CPoint> expected = SplinePoints({a, c});
    ASSERT_EQ(expected.size(), 101u);
    EXPECT_EQ(SplinePoints({a, b, c}), expected);
    EXPECT_EQ(SplinePoints({a, b}), (std::vector<CPoint>{a, a}));
}

TEST(DrawnPath, PathLength)
{
    const std::vector<CPoint> points = {{0, 0}, {3, 4}, {3, 4}, {6, 8}};
    EXPECT_EQ(PathLength(points, -1, 1.0), 10.0);
    EXPECT_EQ(PathLength(points, 1, 1.0), 5.0);
    EXPECT_EQ(PathLength(points, 0, 1.0), 0.0);
    EXPECT_EQ(PathLength(points, 99, 1.0), 10.0);
    EXPECT_EQ(PathLength(points, -1, 277.0 * 2), 5540.0);
    EXPECT_EQ(PathLength({}, -1, 1.0), 0.0);
}

struct IndexCase {
    double distance;
    double unit;
    int index;
    double remainder;
};

TEST(DrawnPath, IndexAtDistance)
{
    const IndexCase cases[] = {
        {0, 1, 0, 0},         // at the start nothing is walked
        {5, 1, 2, 3},         // 4 + 4 = 8 is the first length not below 5
        {20, 1, 5, 0},        // exactly at a point
        {22, 1, 6, 1},        // 20 + 3
        {100, 1, 10, -60},    // beyond the end: the last point, remainder below 0
        {5000, 1000, 2, 3000} // scaled: segment lengths times the unit length
    };
    for (const IndexCase& c : cases) {
        double remainder = 99;
        EXPECT_EQ(IndexAtDistance(kChord40, c.distance, remainder, c.unit, false), c.index) << c.distance;
        EXPECT_EQ(remainder, c.remainder) << c.distance;
    }
    double remainder = 99;
    EXPECT_EQ(IndexAtDistance({}, 3, remainder, 1, false), -1);
    EXPECT_EQ(remainder, 0);
}

TEST(DrawnPath, RandomStepGoesBackAtMostOnePoint)
{
    std::srand(1);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        double remainder = 0;
        seen.insert(IndexAtDistance(kChord40, 22, remainder, 1, true));
    }
    EXPECT_EQ(seen, (std::set<int>{5, 6}));  // a fair coin shows both sides in 200 throws
    double remainder = 0;
    EXPECT_EQ(IndexAtDistance(kChord40, 0, remainder, 1, true), 0);
}

TEST(DrawnPath, PointAtDistance)
{
    const struct {
        double distance;
        CPoint point;
        int index;
    } cases[] = {
        {0, {0, 0}, 0}, {20, {20, 0}, 5}, {22, {22, 0}, 6}, {21.5, {21, 0}, 6}, {100, {40, 0}, 10}, {-5, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        int index = -7;
        EXPECT_EQ(PointAtDistance(kChord40, c.distance, index), c.point) << c.distance;
        EXPECT_EQ(index, c.index) << c.distance;
    }
    // A segment of length 0 on the way adds nothing.
    int index = 0;
    EXPECT_EQ(PointAtDistance({{0, 0}, {5, 0}, {5, 0}, {9, 0}}, 7, index), CPoint(7, 0));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(PointAtDistance({}, 4, index), CPoint(0, 0));
    EXPECT_EQ(index, -1);
}

// The edge searches of the feedback step walked the path from its start for every 0.1-pixel step,
// a cost that grew with the square of the path (11 s for one focus on a 40-point path). The walk
// that goes on from the last query must give the same answers to the bit.
TEST(DrawnPath, WalkFromThePreviousQueryMatchesTheWalkFromTheStartOnRandomPaths)
{
    std::mt19937 engine(20261212);
    std::uniform_int_distribution<LONG> coordinate(-3000, 3000);
    std::uniform_int_distribution<int> controlCount(2, 40);
    std::uniform_real_distribution<double> jump(-0.2, 1.2), step(-3, 3);
    for (int path = 0; path < 30; ++path) {
        std::vector<CPoint> control(static_cast<size_t>(controlCount(engine)));
        for (CPoint& p : control) p = CPoint(coordinate(engine), coordinate(engine));
        const std::vector<CPoint> points = SplinePoints(control);
        const double unit = path % 3 == 0 ? 277.0 : 1.0;
        const double length = PathLength(points, -1, unit);
        const CPathWalk walk(points, unit);
        double distance = 0;
        for (int query = 0; query < 400; ++query) {
            // Runs of small steps either way, as the searches make them, and jumps anywhere.
            distance = query % 50 == 0 ? jump(engine) * length : distance + step(engine) * unit * 0.1;
            double expectedRemainder = 0, remainder = 0;
            const int expected = IndexAtDistance(points, distance, expectedRemainder, unit, false);
            ASSERT_EQ(walk.IndexAtDistance(distance, remainder), expected) << path << " " << distance;
            ASSERT_EQ(remainder, expectedRemainder) << path << " " << distance;
            if (unit != 1.0) continue;
            int expectedIndex = 0, index = 0;
            const CPoint point = PointAtDistance(points, distance, expectedIndex);
            ASSERT_EQ(walk.PointAtDistance(distance, index), point) << path << " " << distance;
            ASSERT_EQ(index, expectedIndex);
        }
    }
    const std::vector<CPoint> none;
    double remainder = 7;
    EXPECT_EQ(CPathWalk(none, 1.0).IndexAtDistance(3, remainder), -1);
    EXPECT_EQ(remainder, 0);
}

TEST(DrawnPath, DirectionAtDistance)
{
    const std::vector<CPoint> points = {{0, 0}, {0, 0}, {3, 4}, {3, 4}};
    EXPECT_EQ(DirectionAtDistance(points, 0, 1), CPoint(3, 4));    // to the next point that differs
    EXPECT_EQ(DirectionAtDistance(points, 100, 1), CPoint(3, 4));  // at the end: from the last that differs
    EXPECT_EQ(DirectionAtDistance({{2, 2}, {2, 2}}, 0, 1), CPoint(0, 0));
    EXPECT_EQ(DirectionAtDistance({}, 0, 1), CPoint(0, 0));
}

CBeamStop FocusOnChord40()
{
    CBeamStop stop;
    stop.m_UnitSize = {1000, 1000};
    stop.m_UnitFactor = 1;
    stop.m_Points = {{0, 0}, {40000, 0}};
    stop.m_Speed = 600;
    stop.m_Direction = {0, 100};
    return stop;
}

TEST(BeamStopPath, AddPointOnAFocusWithoutControlPointsTakesPositionAndArrowTip)
{
    CBeamStop stop;
    stop.m_Position = {1000, 2000};
    stop.m_Direction = {300, -400};
    stop.AddPoint(9999, 9999, 277, 278, 2);
    EXPECT_EQ(stop.m_Points, (std::vector<CPoint>{{1000, 2000}, {1300, 1600}}));
    EXPECT_EQ(stop.m_UnitSize, CPoint(277, 278));
    EXPECT_EQ(stop.m_UnitFactor, 2);
    stop.AddPoint(5000, 6000, 277, 278, 2);
    EXPECT_EQ(stop.m_Points.back(), CPoint(5000, 6000));
    EXPECT_EQ(stop.m_Points.size(), 3u);
}

TEST(BeamStopPath, SampleIsInUnitsAndLeavesTheOutputWithoutPath)
{
    CBeamStop stop = FocusOnChord40();
    std::vector<CPoint> sampled = {{1, 1}};
    stop.Sample(sampled);
    EXPECT_EQ(sampled, kChord40);
    stop.m_Points.resize(1);
    stop.Sample(sampled);
    EXPECT_EQ(sampled, kChord40);
}

TEST(BeamStopPath, ParameterOnPath)
{
    CBeamStop stop = FocusOnChord40();
    std::vector<CPoint> sampled;
    stop.Sample(sampled);
    const struct {
        CPoint position;
        double parameter;
    } cases[] = {
        {{0, 0}, 0.0}, {{40000, 0}, 1.0}, {{20400, 3000}, 0.5}, {{-5000, 0}, 0.0}, {{23999, 0}, 23.0 / 40},
    };
    for (const auto& c : cases) {
        stop.m_Position = c.position;
        EXPECT_DOUBLE_EQ(stop.ParameterOnPath(sampled), c.parameter) << c.position.x;
    }
    // A path whose points all coincide has no length: the start, not a division by zero.
    EXPECT_EQ(stop.ParameterOnPath({{3, 3}, {3, 3}}), 0.0);
    EXPECT_EQ(stop.ParameterOnPath({}), 0.0);
}

TEST(BeamStopPath, SetPositionOnPathPlacesTheFocusAndAlignsItsDirection)
{
    CBeamStop stop = FocusOnChord40();
    std::vector<CPoint> sampled;
    stop.Sample(sampled);
    stop.SetPositionOnPath(sampled, 0.5);
    EXPECT_EQ(stop.m_Position, CPoint(20000, 0));
    // The window grows from (16, 20) to (12, 23): chord 11 units, direction speed / 6 along it.
    EXPECT_EQ(stop.m_Direction, CPoint(100, 0));

    stop.SetPositionOnPath(sampled, 0.55);
    EXPECT_EQ(stop.m_Position, CPoint(22000, 0));
}

TEST(BeamStopPath, ShortPathKeepsTheDirection)
{
    CBeamStop stop;
    stop.m_Points = {{0, 0}, {3, 4}};  // 5 units in all: below the square root of 30
    stop.m_Direction = {7, -7};
    stop.m_Speed = 600;
    std::vector<CPoint> sampled;
    stop.Sample(sampled);
    stop.SetPositionOnPath(sampled, 1.0);
    EXPECT_EQ(stop.m_Position, CPoint(3, 4));
    EXPECT_EQ(stop.m_Direction, CPoint(7, -7));
}

TEST(BeamStopPath, DeletePoint)
{
    CBeamStop stop = FocusOnChord40();
    stop.m_Points = {{0, 0}, {20000, 20000}, {40000, 0}};
    stop.m_Position = {40000, 0};
    stop.m_StepStart = {1, 1};
    stop.DeletePoint(2);  // not a control point
    EXPECT_EQ(stop.m_Points.size(), 3u);
    stop.DeletePoint(4);
    EXPECT_EQ(stop.m_Points, (std::vector<CPoint>{{0, 0}, {40000, 0}}));
    EXPECT_EQ(stop.m_Position, CPoint(40000, 0));  // same parameter (1) on the new path
    EXPECT_EQ(stop.m_StepStart, CPoint(1, 1));
    stop.DeletePoint(3);
    EXPECT_TRUE(stop.m_Points.empty());
    EXPECT_EQ(stop.m_StepStart, CPoint(0, 0));
    EXPECT_EQ(stop.m_StepEnd, CPoint(0, 0));
}

TEST(BeamStopPath, MovingAControlPointKeepsTheFocusParameter)
{
    CBeamStop stop = FocusOnChord40();
    stop.m_Position = {20000, 0};
    stop.m_StepStart = {5, 5};
    stop.m_StepEnd = {6, 6};
    stop.MoveHandle({40000, 0}, CRect(0, 0, 100000, 100000), 4);  // the end point to 80000
    EXPECT_EQ(stop.m_Points[1], CPoint(80000, 0));
    EXPECT_EQ(stop.m_StepStart, CPoint(5, 5));  // only moving the first point clears the step line
    EXPECT_EQ(stop.m_Position, CPoint(40000, 0));
    stop.MoveHandle({0, 0}, CRect(0, 0, 100000, 100000), 3);
    EXPECT_EQ(stop.m_StepStart, CPoint(0, 0));
    EXPECT_EQ(stop.m_StepEnd, CPoint(0, 0));
}

TEST(BeamStopPath, MovingThePositionSnapsOntoThePath)
{
    CBeamStop stop = FocusOnChord40();
    stop.m_Position = {0, 0};
    stop.MoveHandle({20000, 5000}, CRect(0, 0, 100000, 100000), 1);
    EXPECT_EQ(stop.m_Position, CPoint(20000, 0));
    EXPECT_EQ(stop.m_Direction, CPoint(100, 0));
    EXPECT_EQ(stop.m_InitialDirection, CPoint(100, 0));
}

TEST(BeamStopPath, CurvePoint)
{
    CBeamStop stop;
    EXPECT_EQ(stop.CurvePoint(500), CPoint(0, 0));
    stop.m_UnitSize = {100, 200};
    stop.m_pCurve = std::make_unique<CSmoothCurve>();
    stop.m_pCurve->m_Degree = 1;
    stop.m_pCurve->m_Coefficients = {1, 0, 0, 2};  // x = s, y = 2
    EXPECT_EQ(stop.CurvePoint(500), CPoint(500, 400));
    EXPECT_EQ(stop.CurvePoint(-250), CPoint(-200, 400));  // s = -2.5 truncates to -2 units
}

TEST(BeamStopPath, ZeroUnitSizeCountsAsOneNanometre)
{
    CBeamStop stop;
    stop.m_UnitSize = {0, 0};
    stop.m_Points = {{0, 0}, {8, 0}};
    std::vector<CPoint> sampled;
    stop.Sample(sampled);
    EXPECT_EQ(sampled, Horizontal({0, 4, 8}));
    EXPECT_EQ(stop.PathLength(sampled, -1, true), 8.0);
}

}  // namespace

namespace {

// Coordinates from a damaged record: the sampled path stays bounded and every conversion defined.
TEST(Spline, DamagedCoordinatesStayBounded)
{
    CBeamStop stop;
    stop.m_Points = {{-2000000000, -2000000000}, {2000000000, 2000000000}, {-2147483647 - 1, 2147483647}};
    stop.m_Position = {2147483647, 2147483647};
    stop.m_Direction = {2147483647, 2147483647};
    stop.m_Speed = 2147483647;
    std::vector<CPoint> sampled;
    stop.Sample(sampled);
    EXPECT_LE(sampled.size(), size_t(1) << 22);
    EXPECT_EQ(sampled.front(), CPoint(-2000000000, -2000000000));
    stop.SetPositionOnPath(sampled, stop.ParameterOnPath(sampled));
    stop.RecalcRect();
    CPoint pos;
    int id = 0;
    stop.FindNearest({-2147483647 - 1, -2147483647 - 1}, pos, id);
    EXPECT_EQ(id, 3);
}

}  // namespace

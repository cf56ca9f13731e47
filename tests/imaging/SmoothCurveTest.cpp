#include "imaging/SmoothCurve.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

std::vector<CPoint> LineThroughTip(CPoint tip, CPoint step, int from, int to)
{
    std::vector<CPoint> points;
    for (int k = from; k <= to; ++k) points.push_back({tip.x + k * step.x, tip.y + k * step.y});
    return points;
}

TEST(SmoothCurve, EmptyCurve)
{
    CSmoothCurve curve;
    EXPECT_EQ(curve.m_Extent, 1.0);
    EXPECT_EQ(curve.m_Degree, 0);
    EXPECT_EQ(curve.PointAt(5), CPoint(0, 0));
}

TEST(SmoothCurve, PointAtAndNormalEvaluateThePolynomials)
{
    CSmoothCurve curve;
    curve.m_Degree = 2;
    curve.m_Coefficients = {1, 0, -2.5, 0, 3, 7.9};  // x = s^2 - 2.5, y = 3 s + 7.9
    EXPECT_EQ(curve.PointAt(2), CPoint(1, 13));
    EXPECT_EQ(curve.PointAt(0), CPoint(-2, 7));
    // From s = 0 to 1 the curve moves by (1, 3): normal (3, -1) scaled to 1000.
    EXPECT_EQ(curve.Normal(0), CPoint(948, -316));
}

TEST(SmoothCurve, NormalWhereTheCurveStandsStillIsZero)
{
    CSmoothCurve curve;
    curve.m_Degree = 1;
    curve.m_Coefficients = {0, 4, 0, 5};
    EXPECT_EQ(curve.Normal(3), CPoint(0, 0));
}

// Points at distances 5 k along (3, 4) from the tip: x(s) = 100 + 0.6 s, y(s) = 50 + 0.8 s exactly.
TEST(SmoothCurve, FitOfALineThroughTheTipIsExact)
{
    const CPoint tip{100, 50};
    const std::vector<CPoint> points = LineThroughTip(tip, {3, 4}, -4, 4);
    for (int degree : {1, 2, 3}) {
        CSmoothCurve curve(tip.x, tip.y, 88, 34, 112, 66, points, degree);
        EXPECT_EQ(curve.m_Degree, degree);
        EXPECT_EQ(curve.m_Extent, 20.0);
        EXPECT_NEAR(curve.X(0), 100, 1e-3) << degree;
        EXPECT_NEAR(curve.Y(0), 50, 1e-3) << degree;
        EXPECT_NEAR(curve.X(10), 106, 1e-3) << degree;
        EXPECT_NEAR(curve.Y(-10), 42, 1e-3) << degree;
        const CPoint normal = curve.Normal(0);  // (800, -600) up to the last digit
        EXPECT_NEAR(normal.x, 800, 1) << degree;
        EXPECT_NEAR(normal.y, -600, 1) << degree;
    }
}

// The farthest point on end 2's side sits where the x and y data met; it was fitted as a y value.
TEST(SmoothCurve, FarthestPointOnEndTwoSideIsFittedAsX)
{
    const CPoint tip{300, 10};
    // A parabola opening upwards: (s, s^2 / 10) around the tip, farthest point at s = +10.
    std::vector<CPoint> points;
    for (int s = -6; s <= 10; ++s) points.push_back({tip.x + s, tip.y + s * s / 10});
    CSmoothCurve curve(tip.x, tip.y, 294, 13, 310, 20, points, 1);
    // Degree 1 through a nearly straight cloud: the y polynomial must stay near the y values (10..20).
    EXPECT_LT(std::abs(curve.Y(-5) - 12), 3);
    EXPECT_LT(std::abs(curve.Y(5) - 13), 3);
}

TEST(SmoothCurve, DegreeZeroFitsAStraightSegment)
{
    const CPoint tip{10, 10};
    CSmoothCurve curve(tip.x, tip.y, 0, 10, 20, 10, LineThroughTip(tip, {1, 0}, -10, 10), 0);
    EXPECT_EQ(curve.m_Degree, 1);
    EXPECT_EQ(curve.m_Coefficients.size(), 4u);
    EXPECT_NEAR(curve.X(3), 13, 1e-6);
}

TEST(SmoothCurve, AllPointsAtTheTipKeepAStraightSegment)
{
    CSmoothCurve curve(7, 8, 0, 8, 4, 11, {{7, 8}, {7, 8}}, 3);
    EXPECT_EQ(curve.m_Extent, 0.0);
    ASSERT_EQ(curve.m_Coefficients.size(), 8u);
    EXPECT_EQ(curve.PointAt(0), CPoint(7, 8));
    EXPECT_EQ(curve.PointAt(5), CPoint(11, 11));  // unit direction (0.8, 0.6)

    CSmoothCurve none(7, 8, 7, 8, 7, 8, {}, 2);
    EXPECT_EQ(none.PointAt(100), CPoint(7, 8));
    EXPECT_EQ(none.Normal(0), CPoint(0, 0));
}

TEST(SmoothCurve, FailedFitKeepsTheStartValues)
{
    // Two points cannot carry a degree-4 polynomial pair: the fit is singular.
    CSmoothCurve curve(0, 0, -10, 0, 10, 0, {{-5, 0}, {5, 0}}, 4);
    EXPECT_EQ(curve.m_Extent, 5.0);
    EXPECT_EQ(curve.m_Coefficients, (std::vector<double>{0, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
}

// The largest degree the focus dialog allows needs 202 parameters; none may land outside the fit's storage.
TEST(SmoothCurve, DegreeHundredFitStaysInsideItsStorage)
{
    const CPoint tip{50, 50};
    const std::vector<CPoint> points = LineThroughTip(tip, {1, 1}, -12, 12);
    CSmoothCurve curve(tip.x, tip.y, 38, 38, 62, 62, points, 100);
    EXPECT_EQ(curve.m_Degree, 100);
    EXPECT_EQ(curve.m_Coefficients.size(), 202u);
    EXPECT_NEAR(curve.X(0), 50, 1);
    EXPECT_NEAR(curve.Y(0), 50, 1);
}

// A focus degree from a damaged file (a WORD up to 65535) must not ask for a fit of 131072 parameters.
TEST(SmoothCurve, DegreeBeyondTheDialogsLimitFitsAtTheLimit)
{
    const CPoint tip{50, 50};
    const std::vector<CPoint> points = LineThroughTip(tip, {1, 0}, -12, 12);
    for (int degree : {65535, -3}) {
        CSmoothCurve curve(tip.x, tip.y, 38, 50, 62, 50, points, degree);
        EXPECT_EQ(curve.m_Degree, degree > 0 ? CSmoothCurve::kMaxFitDegree : 1) << degree;
        EXPECT_EQ(curve.m_Coefficients.size(), 2u * curve.m_Degree + 2) << degree;
    }
}

}  // namespace

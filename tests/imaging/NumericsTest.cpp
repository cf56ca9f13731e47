/*
 * Tests the one-based numeric routines of CRoutines, the CFitter least-squares fitter and
 * TruncateToLong against small hand-worked cases. The cases cover Gauss-Jordan inversion and
 * solving, the error flag and how it reaches the scripted host, allocation limits, derivative
 * estimates, frozen and failing fits, and independence between fitters. Most tests build their own
 * CRoutines or CFitter, because a raised error flag makes later routines return without work.
 * MatrixOf turns nested literals into one-based matrices for these tests.
 */
#include "framework/ScriptedHost.h"
#include "imaging/Numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Numerics;

// Copies the rows into a matrix indexed 1..n by 1..m; m comes from the first row, so the list must
// not be empty and every row must be at least that long.
CMatrix MatrixOf(CRoutines& numerics, std::initializer_list<std::initializer_list<double>> rows)
{
    const long n = static_cast<long>(rows.size()), m = static_cast<long>(rows.begin()->size());
    CMatrix a = numerics.matrix(1, n, 1, m);
    long i = 1;
    for (const auto& row : rows) {
        long j = 1;
        for (double v : row) a[i][j++] = v;
        ++i;
    }
    return a;
}

struct GaussjCase {
    const char* name;
    std::initializer_list<std::initializer_list<double>> a;
    std::initializer_list<double> b;
    std::initializer_list<std::initializer_list<double>> inverse;
    std::initializer_list<double> solution;
};

TEST(Numerics, GaussjInvertsAndSolves)
{
    // Full pivoting case by hand: A·(1,2,3) = (1+4+9, 0+2+12, 5+12+0) = (14,14,17), and det A =
    // -24 + 40 - 15 = 1, so the inverse is all integers.
    const GaussjCase cases[] = {
        {"row interchange", {{0, 1}, {1, 0}}, {2, 3}, {{0, 1}, {1, 0}}, {3, 2}},
        {"diagonal", {{2, 0}, {0, 4}}, {2, 2}, {{0.5, 0}, {0, 0.25}}, {1, 0.5}},
        {"full pivoting", {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}, {14, 14, 17},
         {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}}, {1, 2, 3}},
    };
    for (const GaussjCase& c : cases) {
        // Each case gets its own CRoutines so an error in one case cannot silence the later cases.
        CRoutines numerics;
        CMatrix a = MatrixOf(numerics, c.a);
        const long n = static_cast<long>(c.a.size());
        CMatrix b = numerics.matrix(1, n, 1, 1);
        long i = 1;
        for (double v : c.b) b[i++][1] = v;
        // gaussj works in place: afterwards a holds the inverse and b the solution, which is what
        // the checks below read.
        numerics.gaussj(a, n, b, 1);
        EXPECT_FALSE(numerics.ErrorOccurred()) << c.name;
        i = 1;
        for (const auto& row : c.inverse) {
            long j = 1;
            for (double v : row) EXPECT_NEAR(a[i][j++], v, 1e-12) << c.name << " inverse " << i;
            ++i;
        }
        i = 1;
        for (double v : c.solution) EXPECT_NEAR(b[i++][1], v, 1e-12) << c.name << " solution";
    }
}

TEST(Numerics, GaussjReportsASingularMatrix)
{
    CScriptedHost host;
    CRoutines numerics;
    numerics.SetShowErrors(true);
    // The second row is twice the first, so the determinant is 0 and no inverse exists.
    CMatrix a = MatrixOf(numerics, {{1, 2}, {2, 4}});
    CMatrix b = numerics.matrix(1, 2, 1, 1);
    numerics.gaussj(a, 2, b, 1);
    numerics.SetShowErrors(false);
    EXPECT_TRUE(numerics.ErrorOccurred());
    EXPECT_EQ(host.MessageTexts(), std::vector<CString>{"Numerical Recipes run-time error...\ngaussj: Singular Matrix-2\n"});

    // Once the flag is up, routines return without work.
    CMatrix c = MatrixOf(numerics, {{2}});
    CMatrix d = numerics.matrix(1, 1, 1, 1);
    numerics.gaussj(c, 1, d, 1);
    // c still holds 2 rather than its inverse 0.5, so this call did no work.
    EXPECT_EQ(c[1][1], 2);
}

TEST(Numerics, GaussjWithoutUsablePivotIsSingularNotACrash)
{
    CRoutines numerics;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so no entry can serve as a pivot; the routine must
    // report a singular matrix.
    CMatrix a = MatrixOf(numerics, {{nan, nan}, {nan, nan}});
    CMatrix b = numerics.matrix(1, 2, 1, 1);
    numerics.gaussj(a, 2, b, 1);
    EXPECT_TRUE(numerics.ErrorOccurred());
}

TEST(Numerics, ErrorsAreSilentUnlessShown)
{
    CScriptedHost host;
    CRoutines numerics;
    // Without SetShowErrors(true) the report only raises the flag; the host gets no message.
    numerics.ReportNumericalError("quiet");
    EXPECT_TRUE(numerics.ErrorOccurred());
    EXPECT_TRUE(host.Messages().empty());
}

TEST(Numerics, AllocatorsAreOneBasedAndReportFailure)
{
    CRoutines numerics;
    CVector v = numerics.vector(1, 3);
    v[1] = 1;
    v[3] = 3;
    EXPECT_EQ(v.Lo(), 1);
    EXPECT_EQ(v.Hi(), 3);
    // The lower bounds are honoured as given; here columns run 0..1.
    CMatrix m = numerics.matrix(1, 2, 0, 1);
    m[2][0] = 5;
    m[1][1] = 6;
    EXPECT_EQ(m[2][0], 5);
    EXPECT_FALSE(numerics.ErrorOccurred());

    // Sizes near LONG_MAX cannot be allocated; each allocator must raise the flag.
    const long huge = std::numeric_limits<long>::max() - 1;
    numerics.ReportNumericalError("x");
    // Clearing here, and before each call below, means every true result comes from that one
    // allocation.
    numerics.ClearError();
    numerics.vector(1, huge);
    EXPECT_TRUE(numerics.ErrorOccurred());
    numerics.ClearError();
    numerics.ivector(1, huge);
    EXPECT_TRUE(numerics.ErrorOccurred());
    numerics.ClearError();
    numerics.matrix(1, huge, 1, huge);
    EXPECT_TRUE(numerics.ErrorOccurred());
}

TEST(Numerics, DfridrOfSine)
{
    CRoutines numerics;
    double err = 0;
    // sin'(0) = 1 and sin'(1) = cos 1; the error estimate returned through err must also be small.
    const double d = numerics.dfridr([](double x) { return std::sin(x); }, 0.0, 0.1, err);
    EXPECT_NEAR(d, 1.0, 1e-10);
    EXPECT_LT(err, 1e-9);
    const double d2 = numerics.dfridr([](double x) { return std::sin(x); }, 1.0, 0.1, err);
    EXPECT_NEAR(d2, std::cos(1.0), 1e-10);
}

TEST(Numerics, DfridrWithoutStepIsAnError)
{
    CRoutines numerics;
    double err = 0;
    // A zero step leaves no interval to difference over.
    numerics.dfridr([](double x) { return x; }, 0.0, 0.0, err);
    EXPECT_TRUE(numerics.ErrorOccurred());
}

// y = 2 t^2 - 3 t + 1 on 11 points, fitted from zero start values.
double Quadratic(double t, const CVector& a)
{
    // CVector is indexed from 1, so a[1..3] here are elements 0..2 of the std::vector passed to
    // Fit.
    return (a[1] * t + a[2]) * t + a[3];
}

TEST(Numerics, FitOfExactPolynomialDataStopsEarly)
{
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        // t runs from -5 to 5, an 11-point grid centred on zero.
        const double t = i - 5;
        x.push_back(t);
        y.push_back(2 * t * t - 3 * t + 1);
    }
    CFitter fitter(Quadratic);
    std::vector<double> a = {0, 0, 0};
    double chisq = 0, change = 0;
    int iterations = 0;
    // The fit must stop before 50 iterations with chisq at or below 0.0001.
    ASSERT_EQ(fitter.Fit(x, y, a, {1, 1, 1}, chisq, 50, 2, 0.0001, iterations, change), FitStatus::Fitted);
    EXPECT_LT(iterations, 50);
    EXPECT_LE(chisq, 0.0001);
    EXPECT_NEAR(a[0], 2, 1e-4);
    EXPECT_NEAR(a[1], -3, 1e-4);
    EXPECT_NEAR(a[2], 1, 1e-4);
}

TEST(Numerics, FitKeepsFrozenParameters)
{
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(i);
        y.push_back(2.0 * i * i + 5);
    }
    CFitter fitter(Quadratic);
    std::vector<double> a = {0, 0, 5};
    double chisq = 0, change = 0;
    int iterations = 0;
    // y = 2 i² + 5, so with a[1] held at 0 and a[2] held at 5, only a[0] = 2 has to be found.
    ASSERT_EQ(fitter.Fit(x, y, a, {1, 0.5, 0}, chisq, 50, 2, 0.0001, iterations, change), FitStatus::Fitted);
    EXPECT_NEAR(a[0], 2, 1e-6);
    EXPECT_EQ(a[1], 0);  // 0.5 truncates to 0: frozen
    EXPECT_EQ(a[2], 5);
}

TEST(Numerics, FailedFitLeavesTheParametersUnchanged)
{
    // Two parameters with the same effect: the fitting matrix is singular.
    CFitter fitter([](double, const CVector& a) { return a[1] + a[2]; });
    // Only the sum a1 + a2 is determined, so any split fits equally well.
    std::vector<double> a = {0, 0};
    double chisq = 0, change = 0;
    int iterations = 0;
    EXPECT_EQ(fitter.Fit({1, 2, 3}, {1, 2, 3}, a, {1, 1}, chisq, 50, 2, 0.0001, iterations, change),
              FitStatus::Failed);
    // On failure the start values come back as they went in.
    EXPECT_EQ(a, (std::vector<double>{0, 0}));
}

// y = 2 t + 1; a fit from zero start values, with all it reports.
double Line(double t, const CVector& a)
{
    return a[1] + a[2] * t;
}

struct LineFit {
    FitStatus status;
    std::vector<double> a;
    double chisq = 0;
    int iterations = 0;
};

// Fits exact data y = 2t + 1 from start (0, 0) with both parameters free, and returns everything
// the fit reports.
LineFit FitLine(CFitter& fitter, const std::vector<double>& t)
{
    std::vector<double> y;
    for (double at : t) y.push_back(2 * at + 1);
    LineFit fit;
    fit.a = {0, 0};
    double change = 0;
    fit.status = fitter.Fit(t, y, fit.a, {1, 1}, fit.chisq, 50, 2, 0.0001, fit.iterations, change);
    return fit;
}

// Exact equality: a fit after another fit must reproduce a fresh fitter's result bit for bit.
void ExpectSameFit(const LineFit& actual, const LineFit& expected)
{
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.a, expected.a);
    EXPECT_EQ(actual.chisq, expected.chisq);
    EXPECT_EQ(actual.iterations, expected.iterations);
}

TEST(Numerics, FailedFitLeavesNothingForTheNextFit)
{
    CFitter fitter(Line);
    // All points at one t: both parameters act alike there, the finishing step finds a singular matrix.
    EXPECT_EQ(FitLine(fitter, {1, 1, 1}).status, FitStatus::Failed);
    // The failure is given as the status only; it leaves the fitter's error flag clear.
    EXPECT_FALSE(fitter.ErrorOccurred());

    CFitter fresh(Line);
    // The same fitter that just failed is reused here, and its result is compared with a fresh
    // one.
    const LineFit after = FitLine(fitter, {0, 1, 2, 3});
    EXPECT_EQ(after.status, FitStatus::Fitted);
    ExpectSameFit(after, FitLine(fresh, {0, 1, 2, 3}));
}

TEST(Numerics, FittersShareNothing)
{
    // The outer model runs a failing fit of another fitter in the middle of the outer fit: neither its
    // working state nor its error may reach the outer fit.
    CFitter inner(Line);
    FitStatus innerStatus = FitStatus::Fitted;
    bool innerRan = false;
    // innerRan makes the inner fit run once, during the outer fit's first model evaluation.
    CFitter outer([&](double t, const CVector& a) {
        if (!innerRan) {
            innerRan = true;
            innerStatus = FitLine(inner, {1, 1, 1}).status;
        }
        return Line(t, a);
    });
    CFitter alone(Line);
    const LineFit outerFit = FitLine(outer, {0, 1, 2, 3});
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(innerStatus, FitStatus::Failed);
    EXPECT_EQ(outerFit.status, FitStatus::Fitted);
    ExpectSameFit(outerFit, FitLine(alone, {0, 1, 2, 3}));
}

TEST(Numerics, TruncateToLongGuardsTheConversion)
{
    // Truncates toward zero; NaN gives 0; values beyond the LONG range, infinities included, clamp
    // to its limits.
    EXPECT_EQ(TruncateToLong(-2.9), -2);
    EXPECT_EQ(TruncateToLong(2.9), 2);
    EXPECT_EQ(TruncateToLong(std::nan("")), 0);
    EXPECT_EQ(TruncateToLong(1e300), std::numeric_limits<LONG>::max());
    EXPECT_EQ(TruncateToLong(-std::numeric_limits<double>::infinity()), std::numeric_limits<LONG>::min());
}

}  // namespace

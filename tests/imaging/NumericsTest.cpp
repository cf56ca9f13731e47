#include "framework/ScriptedHost.h"
#include "imaging/Numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Numerics;

CMatrix MatrixOf(std::initializer_list<std::initializer_list<double>> rows)
{
    const long n = static_cast<long>(rows.size()), m = static_cast<long>(rows.begin()->size());
    CMatrix a = matrix(1, n, 1, m);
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
    const GaussjCase cases[] = {
        {"row interchange", {{0, 1}, {1, 0}}, {2, 3}, {{0, 1}, {1, 0}}, {3, 2}},
        {"diagonal", {{2, 0}, {0, 4}}, {2, 2}, {{0.5, 0}, {0, 0.25}}, {1, 0.5}},
        {"full pivoting", {{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}, {14, 14, 17},
         {{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}}, {1, 2, 3}},
    };
    for (const GaussjCase& c : cases) {
        ClearError();
        CMatrix a = MatrixOf(c.a);
        const long n = static_cast<long>(c.a.size());
        CMatrix b = matrix(1, n, 1, 1);
        long i = 1;
        for (double v : c.b) b[i++][1] = v;
        gaussj(a, n, b, 1);
        EXPECT_FALSE(ErrorOccurred()) << c.name;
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
    SetShowErrors(true);
    ClearError();
    CMatrix a = MatrixOf({{1, 2}, {2, 4}});
    CMatrix b = matrix(1, 2, 1, 1);
    gaussj(a, 2, b, 1);
    SetShowErrors(false);
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_EQ(host.MessageTexts(), std::vector<CString>{"Numerical Recipes run-time error...\ngaussj: Singular Matrix-2\n"});

    // Once the flag is up, routines return without work.
    CMatrix c = MatrixOf({{2}});
    CMatrix d = matrix(1, 1, 1, 1);
    gaussj(c, 1, d, 1);
    EXPECT_EQ(c[1][1], 2);
    ClearError();
}

TEST(Numerics, GaussjWithoutUsablePivotIsSingularNotACrash)
{
    ClearError();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CMatrix a = MatrixOf({{nan, nan}, {nan, nan}});
    CMatrix b = matrix(1, 2, 1, 1);
    gaussj(a, 2, b, 1);
    EXPECT_TRUE(ErrorOccurred());
    ClearError();
}

TEST(Numerics, ErrorsAreSilentUnlessShown)
{
    CScriptedHost host;
    ClearError();
    ReportNumericalError("quiet");
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_TRUE(host.Messages().empty());
    ClearError();
}

TEST(Numerics, AllocatorsAreOneBasedAndReportFailure)
{
    ClearError();
    CVector v = vector(1, 3);
    v[1] = 1;
    v[3] = 3;
    EXPECT_EQ(v.Lo(), 1);
    EXPECT_EQ(v.Hi(), 3);
    CMatrix m = matrix(1, 2, 0, 1);
    m[2][0] = 5;
    m[1][1] = 6;
    EXPECT_EQ(m[2][0], 5);
    EXPECT_FALSE(ErrorOccurred());

    const long huge = std::numeric_limits<long>::max() - 1;
    ReportNumericalError("x");
    ClearError();
    vector(1, huge);
    EXPECT_TRUE(ErrorOccurred());
    ClearError();
    ivector(1, huge);
    EXPECT_TRUE(ErrorOccurred());
    ClearError();
    matrix(1, huge, 1, huge);
    EXPECT_TRUE(ErrorOccurred());
    ClearError();
}

TEST(Numerics, DfridrOfSine)
{
    ClearError();
    double err = 0;
    const double d = dfridr([](double x) { return std::sin(x); }, 0.0, 0.1, err);
    EXPECT_NEAR(d, 1.0, 1e-10);
    EXPECT_LT(err, 1e-9);
    const double d2 = dfridr([](double x) { return std::sin(x); }, 1.0, 0.1, err);
    EXPECT_NEAR(d2, std::cos(1.0), 1e-10);
}

TEST(Numerics, DfridrWithoutStepIsAnError)
{
    ClearError();
    double err = 0;
    dfridr([](double x) { return x; }, 0.0, 0.0, err);
    EXPECT_TRUE(ErrorOccurred());
    ClearError();
}

// y = 2 t^2 - 3 t + 1 on 11 points, fitted from zero start values.
double Quadratic(double t, const CVector& a)
{
    return (a[1] * t + a[2]) * t + a[3];
}

TEST(Numerics, FitOfExactPolynomialDataStopsEarly)
{
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        const double t = i - 5;
        x.push_back(t);
        y.push_back(2 * t * t - 3 * t + 1);
    }
    SetModel(Quadratic);
    std::vector<double> a = {0, 0, 0};
    double chisq = 0, change = 0;
    int iterations = 0;
    const bool failed = Fit(x, y, a, {1, 1, 1}, chisq, 50, 2, 0.0001, iterations, change, ModelWithDerivatives);
    ASSERT_FALSE(failed);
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
    SetModel(Quadratic);
    std::vector<double> a = {0, 0, 5};
    double chisq = 0, change = 0;
    int iterations = 0;
    ASSERT_FALSE(Fit(x, y, a, {1, 0.5, 0}, chisq, 50, 2, 0.0001, iterations, change, ModelWithDerivatives));
    EXPECT_NEAR(a[0], 2, 1e-6);
    EXPECT_EQ(a[1], 0);  // 0.5 truncates to 0: frozen
    EXPECT_EQ(a[2], 5);
}

TEST(Numerics, FailedFitLeavesTheParametersUnchanged)
{
    // Two parameters with the same effect: the fitting matrix is singular.
    SetModel([](double, const CVector& a) { return a[1] + a[2]; });
    std::vector<double> a = {0, 0};
    double chisq = 0, change = 0;
    int iterations = 0;
    const bool failed = Fit({1, 2, 3}, {1, 2, 3}, a, {1, 1}, chisq, 50, 2, 0.0001, iterations, change,
                            ModelWithDerivatives);
    EXPECT_TRUE(failed);
    EXPECT_EQ(a, (std::vector<double>{0, 0}));
    ClearError();
}

TEST(Numerics, TruncateToLongGuardsTheConversion)
{
    EXPECT_EQ(TruncateToLong(-2.9), -2);
    EXPECT_EQ(TruncateToLong(2.9), 2);
    EXPECT_EQ(TruncateToLong(std::nan("")), 0);
    EXPECT_EQ(TruncateToLong(1e300), std::numeric_limits<LONG>::max());
    EXPECT_EQ(TruncateToLong(-std::numeric_limits<double>::infinity()), std::numeric_limits<LONG>::min());
}

}  // namespace

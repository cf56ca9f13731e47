#include "imaging/SmoothCurve.h"

#include "framework/Archive.h"
#include "imaging/Numerics.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CSmoothCurve, CObject)

namespace {
// Horner's rule over coefficients highest power first.
double Polynomial(const double* coefficients, int degree, double s)
{
    double value = coefficients[0];
    for (int i = 1; i <= degree; ++i) value = value * s + coefficients[i];
    return value;
}
}

CSmoothCurve::CSmoothCurve() : m_Coefficients(2, 0.0)
{
}

namespace {

// Distance as the fit measures it: the square root only above 0.0001.
double FitDistance(double dx, double dy)
{
    const double squared = dx * dx + dy * dy;
    return squared > 0.0001 ? std::sqrt(squared) : squared;
}

}  // namespace

CSmoothCurve::CSmoothCurve(double tipX, double tipY, double end1X, double end1Y, double end2X, double end2Y,
                           const std::vector<CPoint>& points, int degree)
    : m_Extent(0), m_Degree(static_cast<WORD>(std::clamp(degree, 1, kMaxFitDegree)))
{
    const int n = static_cast<int>(points.size());
    std::vector<double> parameters(n);
    for (int i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        const double r = FitDistance(x - tipX, y - tipY);
        m_Extent = std::max(m_Extent, r);
        const double r1 = FitDistance(x - end1X, y - end1Y);
        const double r2 = FitDistance(x - end2X, y - end2Y);
        parameters[i] = r1 < r2 ? -r : r;  // negative on end 1's side
    }

    // Start values, kept when the fit fails: the straight segment through the tip from end 1's side
    // to end 2's side, one pixel per unit of s.
    const int degreeN = m_Degree;
    m_Coefficients.assign(2 * static_cast<size_t>(degreeN) + 2, 0.0);
    double slopeX = 0, slopeY = 0;
    if (m_Extent > 0) {
        slopeX = (end2X - end1X) / (2 * m_Extent);
        slopeY = (end2Y - end1Y) / (2 * m_Extent);
    } else {
        // All points at the tip: nothing to fit; keep the direction from end 1 to end 2.
        const double length = std::sqrt((end2X - end1X) * (end2X - end1X) + (end2Y - end1Y) * (end2Y - end1Y));
        if (length > 0) {
            slopeX = (end2X - end1X) / length;
            slopeY = (end2Y - end1Y) / length;
        }
    }
    m_Coefficients[degreeN] = tipX;
    m_Coefficients[2 * degreeN + 1] = tipY;
    m_Coefficients[degreeN - 1] = slopeX;
    m_Coefficients[2 * degreeN] = slopeY;
    if (n == 0 || !(m_Extent > 0)) return;

    // One joint fit of both polynomials: the x data on t in [0, 2 extent], the y data on
    // [3 extent, 5 extent]. The gap keeps the farthest point on end 2's side (t = 2 extent) with the
    // x polynomial, where it belongs.
    const double extent = m_Extent;
    std::vector<double> t(2 * static_cast<size_t>(n)), values(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        t[i] = parameters[i] + extent;
        values[i] = points[i].x;
        t[n + i] = parameters[i] + 4 * extent;
        values[n + i] = points[i].y;
    }
    Numerics::CFitter fitter([extent, degreeN](double at, const Numerics::CVector& a) {
        if (at < 2.5 * extent) return Polynomial(&a[1], degreeN, at - extent);
        return Polynomial(&a[degreeN + 2], degreeN, at - 4 * extent);
    });
    std::vector<double> a = m_Coefficients;
    const std::vector<double> allFree(a.size(), 1.0);
    double chisq = 0, change = 0;
    int iterations = 0;
    if (fitter.Fit(t, values, a, allFree, chisq, 50, 2, 0.0001, iterations, change) == Numerics::FitStatus::Fitted)
        m_Coefficients = a;
}

void CSmoothCurve::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Extent << m_Degree;
        for (double c : m_Coefficients) ar << c;
        return;
    }
    double extent = 0;
    WORD degree = 0;
    ar >> extent >> degree;
    const size_t count = 2 * static_cast<size_t>(degree) + 2;
    ar.Require(count, sizeof(double), "curve coefficient count");
    std::vector<double> coefficients(count);
    for (double& c : coefficients) ar >> c;
    m_Extent = extent;
    m_Degree = degree;
    m_Coefficients = std::move(coefficients);
}

double CSmoothCurve::X(double s) const
{
    return Polynomial(m_Coefficients.data(), m_Degree, s);
}

double CSmoothCurve::Y(double s) const
{
    return Polynomial(m_Coefficients.data() + m_Degree + 1, m_Degree, s);
}

CPoint CSmoothCurve::PointAt(double s) const
{
    return {TruncateToLong(X(s)), TruncateToLong(Y(s))};
}

CPoint CSmoothCurve::Normal(double s) const
{
    const double x0 = X(s), y0 = Y(s);
    const double x1 = X(s + 1), y1 = Y(s + 1);
    double dx = x1 - x0, dy = y1 - y0;
    double q = dx * dx + dy * dy;
    if (q < 1e-11) q = 1.0;
    const double scale = 1000 / std::sqrt(q);
    dx = dx * scale;
    dy = dy * scale;
    return {TruncateToLong(dy), TruncateToLong(-dx)};
}

#include "imaging/SmoothCurve.h"

#include "framework/Archive.h"
#include "imaging/Numerics.h"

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

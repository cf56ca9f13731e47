#pragma once
// The smooth outline of a growth cone's tip: two polynomials x(s), y(s) of one degree in the signed
// distance s (pixels) from the tip point, fitted through the traced outline pixels.

#include "framework/Geometry.h"
#include "framework/Object.h"

#include <vector>

class CSmoothCurve : public CObject {
    DECLARE_DYNAMIC(CSmoothCurve)
public:
    // An empty curve: degree 0, extent 1, both polynomials 0.
    CSmoothCurve();
    CSmoothCurve(const CSmoothCurve&) = default;
    CSmoothCurve& operator=(const CSmoothCurve&) = default;
    // Fits the curve through points (pixels) around the tip; end 1 and end 2 tell the two sides of
    // the tip apart. A fit that fails keeps the straight segment through the tip from end 1's side to
    // end 2's side.
    CSmoothCurve(double tipX, double tipY, double end1X, double end1Y, double end2X, double end2Y,
                 const std::vector<CPoint>& points, int degree);

    // Extent, degree, then the 2N+2 coefficients. Reading checks the coefficient count against the
    // bytes left.
    void Serialize(CArchive& ar) override;

    double X(double s) const;
    double Y(double s) const;
    // (x(s), y(s)) truncated toward zero.
    CPoint PointAt(double s) const;
    // Normal of the curve at s, length 1000; (0, 0) where the curve stands still.
    CPoint Normal(double s) const;

    double m_Extent = 1.0;  // largest distance of a data point from the tip, pixels
    WORD m_Degree = 0;

    // The highest degree a fit uses: the focus dialog's limit. A degree read from a damaged file
    // would otherwise ask for a fit of up to 131072 parameters.
    static constexpr int kMaxFitDegree = 100;
    // x polynomial c0..cN (highest power first), then y polynomial d0..dN: always 2N+2 values.
    std::vector<double> m_Coefficients;
};

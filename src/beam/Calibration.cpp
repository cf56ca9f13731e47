/*
 * Converts between picture positions and scanner voltages with fixed polynomials and linear maps,
 * and gives the overlap direction field. PositionToVoltages runs a position through FieldPosition
 * and a linear map about the field centre. VoltagesToPosition undoes that map and inverts
 * FieldPosition by Newton's method, with the polynomial's derivatives written out.
 */
#include "beam/Calibration.h"

#include "imaging/Numerics.h"

#include <cmath>

namespace {
// Beyond this the mirrors leave the calibrated field: such an axis is driven to 0 V instead.
constexpr double kMaxCalibratedVolts = 8.0;

// Centre of the field in nanometres, where the voltage lines cross.
constexpr double kCentreX = 9.0 * 3000 * 1000 / (2 * 30);
// These work out to 450000 nm and 300000 nm. At the centre x2 is 1.1 V and y2 is -1.9 V.
constexpr double kCentreY = 9.0 * 2000 * 1000 / (2 * 30);

double LimitToField(double volts)
{
    // Exactly +-8 V still passes; 8.01 V gives 0 V, not 8 V.
    return volts > kMaxCalibratedVolts || volts < -kMaxCalibratedVolts ? 0.0 : volts;
}

// The position polynomial: micrometres in, the mirror field's micrometres out.
void FieldPosition(double X, double Y, double& a, double& b)
{
    a = 19.92018 + 0.92078 * X - 0.09201 * Y + 0.00027 * X * Y + 0.00002 * X * X - 0.00005 * Y * Y;
    b = -27.26495 + 0.13814 * X + 0.89595 * Y + 0.00008 * X * Y - 0.00017 * X * X + 0.00015 * Y * Y;
}
}  // namespace

void PositionToVoltages(LONG x, LONG y, double& x2, double& y2)
{
    const double X = x / 1000.0, Y = y / 1000.0;  // micrometres
    double a = 0, b = 0;
    FieldPosition(X, Y, a, b);
    a = a * 1000;
    b = b * 1000;
    // Example: a = 0 gives x2 = 6.1 + 1.1 = 7.2 V, and a = 900000 nm gives -5.0 V; b = 0 gives y2
    // = 3.1 V.
    x2 = LimitToField((a - kCentreX) * (-6.1) / kCentreX + 1.1);
    y2 = LimitToField((b - kCentreY) * (-5.0) / kCentreY - 1.9);
}

bool VoltagesToPosition(double x2, double y2, double& x, double& y)
{
    // An axis that PositionToVoltages set to 0 V comes back here as whatever position gives 0 V,
    // so the round trip only holds inside the field.
    if (std::fabs(x2) > kMaxCalibratedVolts || std::fabs(y2) > kMaxCalibratedVolts) return false;
    // The field position the voltages stand for, micrometres.
    const double a = (kCentreX + (x2 - 1.1) * kCentreX / -6.1) / 1000;
    const double b = (kCentreY + (y2 + 1.9) * kCentreY / -5.0) / 1000;
    // Newton's method on the nearly linear polynomial, from its linear part's solution.
    double X = 0, Y = 0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        double fa = 0, fb = 0;
        FieldPosition(X, Y, fa, fb);
        fa -= a;
        fb -= b;
        // These are the partial derivatives of FieldPosition by X and Y, taken from its
        // coefficients; they must change together with it.
        const double daX = 0.92078 + 0.00027 * Y + 0.00004 * X, daY = -0.09201 + 0.00027 * X - 0.0001 * Y;
        const double dbX = 0.13814 + 0.00008 * Y - 0.00034 * X, dbY = 0.89595 + 0.00008 * X + 0.0003 * Y;
        const double determinant = daX * dbY - daY * dbX;
        if (std::fabs(determinant) < 1e-12) return false;
        const double stepX = (fa * dbY - fb * daY) / determinant, stepY = (fb * daX - fa * dbX) / determinant;
        X -= stepX;
        Y -= stepY;
        // The iteration has converged when both steps fall below 1e-10 micrometres. Fifty
        // iterations without that give false.
        if (std::fabs(stepX) < 1e-10 && std::fabs(stepY) < 1e-10) {
            x = X * 1000;
            y = Y * 1000;
            return true;
        }
    }
    return false;
}

void Pair1Voltages(double x2, double y2, double& x1, double& y1)
{
    const double u = x2, v = y2;
    x1 = 0.08551 - 0.33188 * u + 0.01824 * v + 0.00071 * u * v - 0.00222 * u * u - 0.00222 * v * v +
         0.0009 * u * u * u + 0.00003 * u * u * v + 0.00036 * u * v * v + 0.00002 * v * v * v;
    y1 = 0.10753 - 0.02043 * u + 0.48062 * v + 0.01249 * u * v + 0.00581 * u * u - 0.00104 * v * v -
         0.00014 * u * u * u + 0.00009 * u * u * v + 0.00002 * u * v * v - 0.00145 * v * v * v;
}

CPoint OverlapDirection(LONG x, LONG y)
{
    const double X = x / 1000.0, Y = y / 1000.0;
    const double p = -3.17552 + 0.00681 * X - 0.01818 * Y + 0.00009 * X * Y - 0.00003 * X * X + 0.00017 * Y * Y +
                     7.9132e-08 * X * X * X - 3.3317e-08 * X * X * Y - 2.6114e-07 * X * Y * Y -
                     2.6435e-07 * Y * Y * Y;
    const double q = -15.3738 - 0.01095 * X + 0.006 * Y + 0.00014 * X * Y + 0.00002 * X * X - 0.00019 * Y * Y -
                     1.7654e-08 * X * X * X - 4.6104e-08 * X * X * Y - 3.5449e-07 * X * Y * Y +
                     6.1936e-07 * Y * Y * Y;
    return {TruncateToLong(p * 1000), TruncateToLong(q * 1000)};
}

int VoltsToCode(double volts)
{
    // 10 V maps to 2048. For example, 1.1 V gives trunc(225.28) = 225 and -1.9 V gives
    // trunc(-389.12) = -389.
    return TruncateToLong(2048 * volts / 10);
}

CString Pair2StatusText(double x2, double y2)
{
    return Format("x2=%.1f y2=%.1f", x2, y2);
}

CString VoltagesStatusText(double x1, double y1, double x2, double y2)
{
    return Format("x1=%.1f y1=%.1f x2=%.1f y2=%.1f", x1, y1, x2, y2);
}

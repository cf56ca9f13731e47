#include "beam/Calibration.h"

#include "imaging/Numerics.h"

namespace {
// Beyond this the mirrors leave the calibrated field: such an axis is driven to 0 V instead.
constexpr double kMaxCalibratedVolts = 8.0;

double LimitToField(double volts)
{
    return volts > kMaxCalibratedVolts || volts < -kMaxCalibratedVolts ? 0.0 : volts;
}
}  // namespace

void PositionToVoltages(LONG x, LONG y, double& x2, double& y2)
{
    const double X = x / 1000.0, Y = y / 1000.0;  // micrometres
    double a = 19.92018 + 0.92078 * X - 0.09201 * Y + 0.00027 * X * Y + 0.00002 * X * X - 0.00005 * Y * Y;
    double b = -27.26495 + 0.13814 * X + 0.89595 * Y + 0.00008 * X * Y - 0.00017 * X * X + 0.00015 * Y * Y;
    a = a * 1000;
    b = b * 1000;
    const double cx = 9.0 * 3000 * 1000 / (2 * 30);
    const double cy = 9.0 * 2000 * 1000 / (2 * 30);
    x2 = LimitToField((a - cx) * (-6.1) / cx + 1.1);
    y2 = LimitToField((b - cy) * (-5.0) / cy - 1.9);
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

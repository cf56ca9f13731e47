#pragma once
// The fixed laser calibration: picture positions (nm) to the voltages of scanner pair 2 (DAC1 = x2,
// DAC3 = y2), pair 2 voltages to those of pair 1 (DAC0 = x1, DAC2 = y1), and the direction field that
// places the laser-cell overlap. The coefficients are constants of the set-up.

#include "framework/Geometry.h"
#include "framework/String.h"

// Pair 2 voltages of a position; an axis beyond +-8 V gives 0 V on that axis.
void PositionToVoltages(LONG x, LONG y, double& x2, double& y2);
// The position (nm, not truncated) whose pair 2 voltages are x2, y2: the inverse of PositionToVoltages
// inside the calibrated field. False for a voltage beyond +-8 V or when no position gives the voltages.
bool VoltagesToPosition(double x2, double y2, double& x, double& y);
// Pair 1 voltages that go with the pair 2 voltages.
void Pair1Voltages(double x2, double y2, double& x1, double& y1);
// Direction of the overlap field at a position, nm.
CPoint OverlapDirection(LONG x, LONG y);

// Board code of a voltage: trunc(volts * 2048 / 10), not limited.
int VoltsToCode(double volts);

// The status texts of the calibration: "x2=%.1f y2=%.1f" and "x1=%.1f y1=%.1f x2=%.1f y2=%.1f".
CString Pair2StatusText(double x2, double y2);
CString VoltagesStatusText(double x1, double y1, double x2, double y2);

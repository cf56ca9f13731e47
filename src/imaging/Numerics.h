#pragma once
// Numerical routines on 1-based arrays for the tip outline fit: Gauss-Jordan elimination,
// Levenberg-Marquardt least squares, Ridders' numerical derivative and the fit driver. Errors do not
// end the program: they raise a process-wide error flag and every routine returns early once it is set.

#include "framework/Types.h"

// Truncation toward zero that never hands a non-finite or out-of-range value to an integer
// conversion: NaN gives 0, values beyond the 32-bit range give its limits.
LONG TruncateToLong(double value);

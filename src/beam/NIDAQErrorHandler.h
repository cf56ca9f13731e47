#pragma once
// The board's error reporter: shows a failed board call to the user with the call site's
// description ("CBeamGuiding::SetVoltages AO_VWrite0") and the board's status.

#include <cstdint>

// Reports status unless it is 0, or a warning (positive) while ignoreWarnings is non-zero.
// Returns status unchanged.
int16_t NIDAQErrorHandler(int16_t status, const char* description, int16_t ignoreWarnings);

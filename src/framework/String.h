#pragma once
// Strings are single-byte std::string (stored byte for byte in the records).

#include <cstdarg>
#include <string>

using CString = std::string;

// printf-style formatting into a string.
CString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments already collected.
CString FormatV(const char* format, va_list args);
// printf "%.<decimals>f" with a decimal point whatever the process's locale (files other programs read).
CString FormatFixed(double value, int decimals);

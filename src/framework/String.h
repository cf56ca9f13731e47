#pragma once
// Strings are single-byte std::string (stored byte for byte in the records).

#include <string>

using CString = std::string;

// printf-style formatting into a string.
CString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

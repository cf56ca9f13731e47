/*
 * Builds strings printf-style: the length is counted on a copy of the argument list, then the
 * string is sized once and written; FormatFixed uses to_chars, which ignores the locale.
 */
#include "framework/String.h"

#include <charconv>
#include <cstdio>

CString FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    CString out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        // size() + 1 leaves room for the terminating zero that vsnprintf writes just past the
        // text.
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    return out;
}

CString Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString out = FormatV(format, args);
    va_end(args);
    return out;
}

CString FormatFixed(double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // If the digits don't fit the buffer, the value is written in exponent notation instead.
    return result.ec == std::errc() ? CString(buffer, result.ptr) : Format("%.*e", decimals, value);
}

#include "framework/String.h"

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

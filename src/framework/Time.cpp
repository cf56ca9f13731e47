/*
 * Turns stored seconds into text: local or UTC calendar fields through the reentrant C time
 * functions, and durations through a small expander of %-codes.
 */
#include "framework/Time.h"

#include "platform/Clock.h"

#include <ctime>

CTime CTime::GetCurrentTime()
{
    return CTime(CurrentClock().Seconds());
}

CString CTime::Format(const char* format) const
{
    const std::time_t t = static_cast<std::time_t>(m_Time);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[256];
    // strftime returns 0 when the text doesn't fit in 256 bytes, so such a format yields an empty
    // string.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return CString(buffer, n);
}

CString CTime::FormatIsoUtc() const
{
    const std::time_t t = static_cast<std::time_t>(m_Time);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return ::Format("%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                    utc.tm_min, utc.tm_sec);
}

CString CTimeSpan::Format(const char* format) const
{
    CString out;
    for (const char* p = format; *p; ++p) {
        // A lone % at the very end is copied as it is.
        if (*p != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'D': out += ::Format("%lld", static_cast<long long>(GetDays())); break;
        case 'H': out += ::Format("%02d", GetHours()); break;
        case 'M': out += ::Format("%02d", GetMinutes()); break;
        case 'S': out += ::Format("%02d", GetSeconds()); break;
        case '%': out += '%'; break;
        // An unknown code keeps its % and letter, so "%x" stays "%x".
        default: out += '%'; out += *p; break;
        }
    }
    return out;
}

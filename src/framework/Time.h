/*
 * Holds absolute times as unsigned 32-bit seconds and durations as signed 64-bit seconds.
 * Subtracting two CTime values gives a CTimeSpan, and adding a span to a CTime gives a CTime; a
 * span's day, hour, minute and second parts are all derived from its one total by integer
 * division.
 */
#pragma once
// Absolute times (whole seconds since 1970, unsigned 32 bits: valid until 2106) and durations.

#include "framework/String.h"
#include "framework/Types.h"

#include <cstdint>

class CTimeSpan {
public:
    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(int64_t seconds) : m_Span(seconds) {}
    // Parts may be out of range and are simply summed: (1, 25, 0, 0) is 49 hours, 176400 seconds.
    constexpr CTimeSpan(LONG days, int hours, int minutes, int seconds)
        : m_Span(((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    constexpr int64_t GetTotalSeconds() const { return m_Span; }
    constexpr int64_t GetTotalMinutes() const { return m_Span / 60; }
    constexpr int64_t GetTotalHours() const { return m_Span / 3600; }
    constexpr int64_t GetDays() const { return m_Span / 86400; }
    // Each part is what remains after the next larger unit: 90061 seconds is 1 day, 1 hour, 1
    // minute, 1 second. Division truncates toward zero, so -90 seconds gives GetTotalMinutes -1
    // and GetSeconds -30.
    constexpr int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    constexpr int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    constexpr int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }

    // %D days, %H hours of the day, %M minutes, %S seconds, %% percent.
    CString Format(const char* format) const;

    constexpr bool operator==(const CTimeSpan& o) const { return m_Span == o.m_Span; }
    constexpr bool operator!=(const CTimeSpan& o) const { return m_Span != o.m_Span; }
    constexpr bool operator<(const CTimeSpan& o) const { return m_Span < o.m_Span; }

private:
    int64_t m_Span = 0;
};

class CTime {
public:
    constexpr CTime() = default;
    constexpr explicit CTime(uint32_t secondsSince1970) : m_Time(secondsSince1970) {}

    // The current time of the process clock.
    static CTime GetCurrentTime();

    constexpr uint32_t GetTime() const { return m_Time; }
    // strftime format in local time.
    CString Format(const char* format) const;
    // ISO 8601 in UTC, "2026-12-12T09:05:00Z".
    CString FormatIsoUtc() const;

    constexpr CTimeSpan operator-(const CTime& o) const
    {
        // Widened to 64 bits before subtracting, so an earlier time minus a later one is negative
        // instead of wrapping.
        return CTimeSpan(static_cast<int64_t>(m_Time) - static_cast<int64_t>(o.m_Time));
    }
    constexpr CTime operator+(const CTimeSpan& s) const
    {
        // The sum is computed in 64 bits and then cast, so a result outside the 32-bit range wraps
        // modulo 2^32.
        return CTime(static_cast<uint32_t>(m_Time + s.GetTotalSeconds()));
    }
    constexpr bool operator==(const CTime& o) const { return m_Time == o.m_Time; }
    constexpr bool operator!=(const CTime& o) const { return m_Time != o.m_Time; }
    constexpr bool operator<(const CTime& o) const { return m_Time < o.m_Time; }
    constexpr bool operator<=(const CTime& o) const { return m_Time <= o.m_Time; }
    constexpr bool operator>(const CTime& o) const { return m_Time > o.m_Time; }

private:
    uint32_t m_Time = 0;
};

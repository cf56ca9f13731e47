#pragma once
// The process clock: whole seconds since 1970, a millisecond tick counter and the wait.
// Everything that reads time goes through CurrentClock(), so tests and the headless tool can
// swap in a virtual clock whose waits advance time instantly.

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual uint32_t Seconds() const = 0;
    // Millisecond counter; wraps around as an unsigned 32-bit number.
    virtual uint32_t TickCount() const = 0;
    // Returns once the tick counter has advanced by at least ms; processes nothing. The real clock
    // sleeps to the deadline, the virtual clock advances by ms at once.
    virtual void WaitMs(uint32_t ms) = 0;
};

class RealClock final : public Clock {
public:
    uint32_t Seconds() const override;
    uint32_t TickCount() const override;
    void WaitMs(uint32_t ms) override;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t startSeconds = 1700000000u, uint32_t startTick = 0)
        : m_StartSeconds(startSeconds), m_StartTick(startTick) {}
    uint32_t Seconds() const override;
    uint32_t TickCount() const override;
    void WaitMs(uint32_t ms) override { Advance(ms); }
    void Advance(uint64_t ms) { m_ElapsedMs += ms; }
    void AdvanceSeconds(uint64_t s) { m_ElapsedMs += s * 1000; }

private:
    uint32_t m_StartSeconds;
    uint32_t m_StartTick;
    uint64_t m_ElapsedMs = 0;
};

// The process-wide clock; a real clock unless one was installed.
Clock& CurrentClock();
// Installs clock (not owned) as the process clock; nullptr restores the real clock.
void SetCurrentClock(Clock* clock);

// Installs a clock for the lifetime of the object (tests, headless runs).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_Previous(&CurrentClock()) { SetCurrentClock(&clock); }
    ~ScopedClock() { SetCurrentClock(m_Previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_Previous;
};

inline void WaitMs(uint32_t ms) { CurrentClock().WaitMs(ms); }

/*
 * Implements the real clock over system time and the steady clock, the virtual clock as fixed
 * start values plus elapsed milliseconds, and the replaceable process clock pointer.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

uint32_t RealClock::Seconds() const
{
    return static_cast<uint32_t>(std::time(nullptr));
}

uint32_t RealClock::TickCount() const
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Truncating to 32 bits gives the wrapping counter.
    return static_cast<uint32_t>(ms.count());
}

void RealClock::WaitMs(uint32_t ms)
{
    // Sleeps to the deadline: a wait costs no processor time.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

uint32_t VirtualClock::Seconds() const
{
    // Start 1700000000 with 2500 ms elapsed gives 1700000002; part seconds are dropped.
    return m_StartSeconds + static_cast<uint32_t>(m_ElapsedMs / 1000);
}

uint32_t VirtualClock::TickCount() const
{
    return m_StartTick + static_cast<uint32_t>(m_ElapsedMs);
}

namespace {
RealClock g_RealClock;
Clock* g_Clock = &g_RealClock;
}

Clock& CurrentClock()
{
    return *g_Clock;
}

void SetCurrentClock(Clock* clock)
{
    g_Clock = clock ? clock : &g_RealClock;
}

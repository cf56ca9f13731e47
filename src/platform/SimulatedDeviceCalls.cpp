/*
 * Keeps the call record, a use count for each function and one-shot failures keyed by the absolute
 * use number, which Record consumes.
 */
#include "platform/SimulatedDeviceCalls.h"

#include <cstdio>

void SimulatedDeviceCalls::FailCallAt(const std::string& function, int use, int32_t status)
{
    // The use is counted from the uses so far: after 3 calls, use 1 fails the 4th. Planning the
    // same use twice keeps the last status.
    m_Failures[function][Uses(function) + use] = status;
}

int32_t SimulatedDeviceCalls::Record(const std::string& function, const std::string& arguments)
{
    // A long recording must not grow the record without bound: the oldest half goes.
    if (m_Calls.size() >= 2 * kMaxRecordedCalls) m_Calls.erase(m_Calls.begin(), m_Calls.begin() + kMaxRecordedCalls);
    m_Calls.push_back(function + "(" + arguments + ")");
    // The count survives ClearCalls and trimming. A failure that fires is erased, so it happens
    // once.
    const int use = ++m_Uses[function];
    auto planned = m_Failures.find(function);
    if (planned == m_Failures.end()) return 0;
    auto failure = planned->second.find(use);
    if (failure == planned->second.end()) return 0;
    const int32_t status = failure->second;
    planned->second.erase(failure);
    return status;
}

int SimulatedDeviceCalls::Uses(const std::string& function) const
{
    auto it = m_Uses.find(function);
    return it == m_Uses.end() ? 0 : it->second;
}

std::string SimulatedDeviceCalls::Arguments(std::initializer_list<double> values)
{
    std::string text;
    for (double v : values) {
        char number[32];
        // %g drops trailing zeros: 2 gives "2" and 2.5 gives "2.5".
        std::snprintf(number, sizeof number, "%g", v);
        text += (text.empty() ? "" : ", ") + std::string(number);
    }
    return text;
}

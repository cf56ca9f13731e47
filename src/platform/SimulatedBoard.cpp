/*
 * Stands in for the acquisition board library in memory. Every call goes first through Record,
 * which tells the observer, appends the call to a bounded log and hands back the next status
 * queued by FailCall for that function; a nonzero status ends the call with no effect. Otherwise
 * the call checks device 1 and its line, channel or argument ranges, then updates the board's
 * state. Waveform output depends on order: WFM_Group_Setup fixes the group that later calls must
 * name, WFM_Load registers the caller's buffer by pointer, and operation 1 starts only once a
 * buffer and an update rate are both set.
 */
#include "platform/SimulatedBoard.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Shortest text that reads back as the same double.
std::string Number(double v)
{
    char text[32];
    // Whole numbers below 1e15 print with no decimals: 400 gives "400" and -3 gives "-3".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", v);
        return text;
    }
    // Otherwise the %g precision grows until the text reads back equal: 0.25 stops at 2 digits,
    // while 1.0/3 needs 16.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// Position of the channel list among the arguments of the functions that take one.
size_t ChannelListPosition(const std::string& function)
{
    // Of the calls this board records, only WFM_DB_Config, WFM_Group_Setup and WFM_Load take a
    // channel list, third after device and channel count; the other WFM_ calls and every non-WFM_
    // call get npos.
    return function.rfind("WFM_", 0) == 0 && function != "WFM_Rate" && function != "WFM_ClockRate" &&
                   function != "WFM_Group_Control"
               ? 2
               : std::string::npos;
}

}  // namespace

std::string SimulatedBoard::Call::Text() const
{
    std::vector<std::string> parts;
    for (double arg : args) parts.push_back(Number(arg));
    const size_t listAt = ChannelListPosition(function);
    if (listAt <= parts.size()) {
        std::string list = "{";
        for (size_t c = 0; c < channels.size(); ++c) list += (c ? " " : "") + std::to_string(channels[c]);
        parts.insert(parts.begin() + listAt, list + "}");
    }
    std::string text = function + "(";
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text + ")";
}

std::vector<std::string> SimulatedBoard::CallTexts() const
{
    std::vector<std::string> texts;
    for (const Call& call : m_Calls) texts.push_back(call.Text());
    return texts;
}

// Statuses queue per function behind any already queued: FailCall("WFM_Load", s, 2) makes the next
// two WFM_Load calls return s, and the third runs normally.
void SimulatedBoard::FailCall(const std::string& function, int16_t status, int times)
{
    for (int i = 0; i < times; ++i) m_Failures[function].push_back(status);
}

int16_t SimulatedBoard::Record(Call call)
{
    // The observer runs first, before the failure lookup and the log, so it also sees calls that
    // are then made to fail.
    if (m_CallObserver) m_CallObserver();
    auto failure = m_Failures.find(call.function);
    // A long run must not grow the record without bound: the oldest half goes.
    if (m_Calls.size() >= 2 * kMaxRecordedCalls) m_Calls.erase(m_Calls.begin(), m_Calls.begin() + kMaxRecordedCalls);
    // With kMaxRecordedCalls at 50000, a log that has reached 100000 entries is cut to the latest
    // 50000 before this push.
    m_Calls.push_back(std::move(call));
    if (failure == m_Failures.end() || failure->second.empty()) return BoardStatus::kOk;
    const int16_t status = failure->second.front();
    failure->second.pop_front();
    return status;
}

int16_t SimulatedBoard::AO_VWrite(int16_t device, int16_t channel, double volts)
{
    // A nonzero status from Record returns before any check and leaves the board as it was; every
    // call below follows this pattern.
    if (int16_t failed = Record({"AO_VWrite", {double(device), double(channel), volts}, {}})) return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (channel < 0 || channel >= kAnalogueChannels) return BoardStatus::kBadChannel;
    if (!std::isfinite(volts)) return BoardStatus::kBadArgument;
    // Out-of-range voltages are stored at the limit and reported: 12 V stores 10 V and -15 V
    // stores -10 V, both with kVoltageClipped; NaN or infinity changes nothing.
    if (std::fabs(volts) > kMaxVolts) {
        m_Volts[channel] = std::copysign(kMaxVolts, volts);
        return BoardStatus::kVoltageClipped;
    }
    m_Volts[channel] = volts;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction)
{
    if (int16_t failed = Record({"DIG_Line_Config", {double(device), double(port), double(line), double(direction)}, {}}))
        return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (port != 0 || line < 0 || line >= kLines) return BoardStatus::kBadLine;
    if (direction != 0 && direction != 1) return BoardStatus::kBadArgument;
    m_LineOutput[line] = direction == 1;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::DIG_Out_Line(int16_t device, int16_t port, int16_t line, int16_t state)
{
    if (int16_t failed = Record({"DIG_Out_Line", {double(device), double(port), double(line), double(state)}, {}}))
        return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (port != 0 || line < 0 || line >= kLines) return BoardStatus::kBadLine;
    // A line drives only after DIG_Line_Config gave it direction 1; direction 0 makes it an input
    // again.
    if (!m_LineOutput[line]) return BoardStatus::kLineNotOutput;
    m_LineHigh[line] = state != 0;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::Timeout_Config(int16_t device, int32_t ticks)
{
    if (int16_t failed = Record({"Timeout_Config", {double(device), double(ticks)}, {}})) return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (ticks < -1) return BoardStatus::kBadArgument;
    m_TimeoutTicks = ticks;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::WFM_DB_Config(int16_t device, int16_t channelCount, const int16_t* channels, int16_t mode,
                                      int16_t oldDataStop, int16_t partialTransferStop)
{
    Call call{"WFM_DB_Config",
              {double(device), double(channelCount), double(mode), double(oldDataStop), double(partialTransferStop)},
              {}};
    // The list is copied only for the log; its validity is left to ValidChannelList after the
    // device check.
    if (channels && channelCount > 0) call.channels.assign(channels, channels + channelCount);
    if (int16_t failed = Record(std::move(call))) return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (!ValidChannelList(channelCount, channels, kAnalogueChannels)) return BoardStatus::kBadChannel;
    if (mode != 0 && mode != 1) return BoardStatus::kBadArgument;
    m_DoubleBufferMode = mode;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::WFM_Group_Setup(int16_t device, int16_t channelCount, const int16_t* channels, int16_t group)
{
    Call call{"WFM_Group_Setup", {double(device), double(channelCount), double(group)}, {}};
    if (channels && channelCount > 0) call.channels.assign(channels, channels + channelCount);
    if (int16_t failed = Record(std::move(call))) return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (!ValidChannelList(channelCount, channels, kAnalogueChannels)) return BoardStatus::kBadChannel;
    // The group is remembered: WFM_ClockRate and WFM_Group_Control must name the same one.
    if (group < 1) return BoardStatus::kBadArgument;
    m_Group = group;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::WFM_Load(int16_t device, int16_t channelCount, const int16_t* channels, const int16_t* buffer,
                                 uint32_t count, uint32_t iterations, int16_t mode)
{
    Call call{"WFM_Load",
              {double(device), double(channelCount), double(count), double(iterations), double(mode)},
              {}};
    if (channels && channelCount > 0) call.channels.assign(channels, channels + channelCount);
    if (int16_t failed = Record(std::move(call))) return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (!ValidChannelList(channelCount, channels, kAnalogueChannels)) return BoardStatus::kBadChannel;
    if (!buffer || count == 0) return BoardStatus::kBadArgument;
    // Only the pointer is kept, not the samples: PlayedBuffer reads it in place, so the caller's
    // buffer must outlive the playing group, and its rewrites show at once.
    m_Buffer = buffer;
    m_BufferCount = count;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::WFM_Rate(double rate, int16_t units, int16_t* timebase, uint32_t* updateInterval)
{
    if (int16_t failed = Record({"WFM_Rate", {rate, double(units)}, {}})) return failed;
    if (!timebase || !updateInterval || units != 0) return BoardStatus::kBadArgument;
    // The negated tests also refuse NaN. The interval in 20 MHz ticks must be at least 2 and below
    // 2^32: 10 MHz gives 2 and passes, 20 MHz gives 1 and fails, and 1000 updates/s gives 20000.
    if (!(rate > 0) || !(kTimebaseHz / rate >= 2) || !(kTimebaseHz / rate < 4294967296.0)) return BoardStatus::kBadRate;
    *timebase = kTimebase20MHz;
    *updateInterval = static_cast<uint32_t>(std::lround(kTimebaseHz / rate));
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::WFM_ClockRate(int16_t device, int16_t group, int16_t whichClock, int16_t timebase,
                                      uint32_t updateInterval, int16_t mode)
{
    if (int16_t failed = Record({"WFM_ClockRate",
                                 {double(device), double(group), double(whichClock), double(timebase),
                                  double(updateInterval), double(mode)},
                                 {}}))
        return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (group != m_Group) return BoardStatus::kBadArgument;
    if (timebase != kTimebase20MHz || updateInterval < 2) return BoardStatus::kBadRate;
    // The integer interval is turned back into a rate: 20000 gives 1000 updates/s, and a rounded
    // interval such as 6666667 for 3 Hz gives slightly less than the rate asked for.
    m_UpdateRate = kTimebaseHz / updateInterval;
    return BoardStatus::kOk;
}

int16_t SimulatedBoard::WFM_Group_Control(int16_t device, int16_t group, int16_t operation)
{
    if (int16_t failed = Record({"WFM_Group_Control", {double(device), double(group), double(operation)}, {}}))
        return failed;
    if (device != kDevice) return BoardStatus::kNoDevice;
    if (group != m_Group) return BoardStatus::kBadArgument;
    switch (operation) {
    case 0:
        // Clearing stops the group and forgets the buffer; starting again needs a new WFM_Load,
        // while the clock rate is kept.
        m_Playing = false;
        m_Buffer = nullptr;
        m_BufferCount = 0;
        return BoardStatus::kOk;
    case 1:
        if (!m_Buffer || m_UpdateRate <= 0) return BoardStatus::kNoWaveform;
        m_Playing = true;
        return BoardStatus::kOk;
    default:
        return BoardStatus::kBadArgument;
    }
}

std::vector<int16_t> SimulatedBoard::PlayedBuffer() const
{
    if (!m_Playing) return {};
    return std::vector<int16_t>(m_Buffer, m_Buffer + m_BufferCount);
}

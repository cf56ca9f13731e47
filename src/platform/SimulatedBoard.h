#pragma once
// A data acquisition board in memory (device 1): records every call with its arguments, keeps the
// four analogue output voltages, the digital lines of port 0 and the buffer a started waveform group
// plays, and can be told to fail calls.

#include "platform/BoardLibrary.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class SimulatedBoard final : public BoardLibrary {
public:
    static constexpr int16_t kDevice = 1;
    static constexpr int kAnalogueChannels = 4;
    static constexpr int kLines = 8;                  // port 0
    static constexpr double kMaxVolts = 10.0;         // bipolar outputs
    static constexpr int16_t kTimebase20MHz = -3;     // the timebase WFM_Rate chooses
    static constexpr double kTimebaseHz = 20e6;
    // Calls kept: at least this many of the latest, at most twice as many.
    static constexpr size_t kMaxRecordedCalls = 50000;

    struct Call {
        std::string function;
        std::vector<double> args;       // scalar arguments in order (channel list and buffer left out)
        std::vector<int16_t> channels;  // the channel list of the waveform calls
        // "WFM_Load(1, 4, {0 1 2 3}, 400, 0, 0)": the channel list stands where it was passed.
        std::string Text() const;
    };

    int16_t AO_VWrite(int16_t device, int16_t channel, double volts) override;
    int16_t DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction) override;
    int16_t DIG_Out_Line(int16_t device, int16_t port, int16_t line, int16_t state) override;
    int16_t Timeout_Config(int16_t device, int32_t ticks) override;
    int16_t WFM_DB_Config(int16_t device, int16_t channelCount, const int16_t* channels, int16_t mode,
                          int16_t oldDataStop, int16_t partialTransferStop) override;
    int16_t WFM_Group_Setup(int16_t device, int16_t channelCount, const int16_t* channels, int16_t group) override;
    int16_t WFM_Load(int16_t device, int16_t channelCount, const int16_t* channels, const int16_t* buffer,
                     uint32_t count, uint32_t iterations, int16_t mode) override;
    int16_t WFM_Rate(double rate, int16_t units, int16_t* timebase, uint32_t* updateInterval) override;
    int16_t WFM_ClockRate(int16_t device, int16_t group, int16_t whichClock, int16_t timebase,
                          uint32_t updateInterval, int16_t mode) override;
    int16_t WFM_Group_Control(int16_t device, int16_t group, int16_t operation) override;
    // Counted, not recorded: this board reads the buffer in place and needs no word of a rewrite.
    void BufferRewritten(int16_t /*device*/) override { ++m_BufferRewrites; }
    int BufferRewrites() const { return m_BufferRewrites; }

    // Told at every call before it takes effect, while the board still holds what it held since the
    // call before: a coupled simulator (the scene) follows the light and the beam through it.
    // Watching changes nothing on the board, hence const; one observer, none with nullptr.
    void SetCallObserver(std::function<void()> observer) const { m_CallObserver = std::move(observer); }

    // The next `times` calls of function return status and have no effect.
    void FailCall(const std::string& function, int16_t status, int times = 1);

    // The calls made, oldest first (the oldest are dropped in long runs, see kMaxRecordedCalls).
    const std::vector<Call>& Calls() const { return m_Calls; }
    std::vector<std::string> CallTexts() const;
    void ClearCalls() { m_Calls.clear(); }

    double Voltage(int channel) const { return m_Volts.at(channel); }
    bool Line(int line) const { return m_LineHigh.at(line); }
    bool LineIsOutput(int line) const { return m_LineOutput.at(line); }
    int32_t TimeoutTicks() const { return m_TimeoutTicks; }
    int16_t DoubleBufferMode() const { return m_DoubleBufferMode; }
    // Updates per second of the waveform clock; 0 before WFM_ClockRate.
    double UpdateRate() const { return m_UpdateRate; }

    bool IsPlaying() const { return m_Playing; }
    // The registered buffer as it reads now (it is read in place, as the board does); empty unless
    // a group plays.
    std::vector<int16_t> PlayedBuffer() const;
    // The buffer registered by the last WFM_Load (null after the group was cleared).
    const int16_t* LoadedBuffer() const { return m_Buffer; }
    uint32_t LoadedCount() const { return m_BufferCount; }

private:
    int16_t Record(Call call);

    std::vector<Call> m_Calls;
    mutable std::function<void()> m_CallObserver;
    std::map<std::string, std::deque<int16_t>> m_Failures;

    std::array<double, kAnalogueChannels> m_Volts{};
    std::array<bool, kLines> m_LineOutput{};
    std::array<bool, kLines> m_LineHigh{};
    int32_t m_TimeoutTicks = 0;
    int16_t m_DoubleBufferMode = 0;
    int16_t m_Group = 0;
    const int16_t* m_Buffer = nullptr;
    uint32_t m_BufferCount = 0;
    double m_UpdateRate = 0;
    bool m_Playing = false;
    int m_BufferRewrites = 0;
};

#pragma once
// A real data acquisition board through comedi (device 1 of the board library is one comedi device,
// /dev/comedi0 by default). The analogue outputs are channels 0..3 of the first analogue output
// subdevice on its -10..+10 V range; port 0 is the first digital I/O subdevice, or the first digital
// output one where the board has no I/O one. A playing waveform group is one timed comedi output
// command without end, fed period after period by a thread of its own.

#include "platform/BoardLibrary.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct comedi_t_struct;

class ComediBoard final : public BoardLibrary {
public:
    static constexpr int16_t kDevice = 1;
    static constexpr int kAnalogueChannels = 4;
    static constexpr double kMaxVolts = 10.0;
    // WFM_Rate's timebase: update intervals in nanoseconds, as comedi's timers count.
    static constexpr int16_t kNanosecondTimebase = -9;
    static constexpr const char* kDefaultDevice = "/dev/comedi0";

    // Opens the comedi device at path and finds its outputs. When that fails, every call answers
    // kNoDevice and OpenFailure() says why.
    explicit ComediBoard(const std::string& path = kDefaultDevice);
    ~ComediBoard() override;
    ComediBoard(const ComediBoard&) = delete;
    ComediBoard& operator=(const ComediBoard&) = delete;

    bool IsOpen() const { return m_Device != nullptr; }
    const std::string& OpenFailure() const { return m_OpenFailure; }

    // Failures of the feeding thread (an underrun) are handed to handler on the thread of the next
    // board call, so the handler may talk to the user.
    using FailureHandler = std::function<void(int16_t status, const char* description)>;
    void SetFailureHandler(FailureHandler handler) { m_FailureHandler = std::move(handler); }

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
    void BufferRewritten(int16_t device) override;
    std::string LastFailureReason() const override { return m_LastFailureReason; }

    bool IsPlaying() const { return m_Feeder.joinable(); }

    // The samples the output command plays, as the device takes them: whole periods of the loaded
    // buffer, repeated to at least kMinBlockBytes.
    struct Block {
        std::vector<unsigned char> bytes;
        size_t periodBytes = 0;
    };
    static constexpr size_t kMinBlockBytes = 16384;

private:
    // What the feeding thread reports back to the calling thread.
    struct Failure {
        int16_t status;
        std::string description;
        std::string reason;
    };
    // Where the feeding stands: the block being written and how far.
    struct Feed {
        std::shared_ptr<const Block> block;
        size_t position = 0;
    };
    enum class FillResult { Full, Underrun, Failed };

    int16_t Refuse(int16_t status, const std::string& reason);
    int16_t RefusePlaying();  // the outputs and the group's settings wait until the group stops
    int16_t Begin(int16_t device);  // delivers the feeder's failures, checks the device
    std::string SystemReason(const std::string& what) const;
    bool FindOutputs();
    std::string RangesText(int channel) const;
    std::shared_ptr<const Block> MakeBlock(const int16_t* buffer) const;
    uint32_t Raw(int channel, int16_t code) const;
    uint32_t RawVolts(int channel, double volts) const;

    int16_t StartOutput();
    void StopOutput();
    bool StartCommand(Feed& feed, std::string& reason);
    FillResult Fill(Feed& feed, int& error);
    double BytesPerSecond() const;  // of the playing command
    void FeedLoop(Feed feed);
    void HoldStaticVoltages();
    void Report(int16_t status, std::string description, std::string reason);

    comedi_t_struct* m_Device = nullptr;
    std::string m_Path;
    std::string m_OpenFailure;
    std::string m_LastFailureReason;
    FailureHandler m_FailureHandler;

    int m_OutputSubdevice = -1;
    int m_LineSubdevice = -1;
    bool m_LinesConfigurable = false;  // a digital I/O subdevice (an output-only one needs no direction)
    int m_Lines = 0;
    std::vector<bool> m_LineOutput;
    size_t m_SampleBytes = 2;
    std::array<unsigned, kAnalogueChannels> m_Range{};
    std::array<uint32_t, kAnalogueChannels> m_MaxData{};
    // Each channel's raw value of every 12-bit code, from comedi's conversion for its range.
    std::array<std::vector<uint32_t>, kAnalogueChannels> m_CodeTable;
    // The voltages last written with AO_VWrite: what the outputs hold when a failed output stops.
    std::array<double, kAnalogueChannels> m_StaticVolts{};

    std::vector<int16_t> m_Channels;
    int16_t m_Group = 0;
    const int16_t* m_Buffer = nullptr;
    uint32_t m_BufferCount = 0;
    uint32_t m_ScanPeriodNs = 0;

    std::thread m_Feeder;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::shared_ptr<const Block> m_Replacement;
    std::atomic<bool> m_ReplacementWaiting{false};
    std::deque<Failure> m_Failures;
};

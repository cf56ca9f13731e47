// The comedi board against the stand-in comedilib of FakeComedi.cpp: the production board code makes
// its calls on one described device, whose output stream the tests read back as played samples.

#include "FakeComedi.h"
#include "platform/ComediBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The four analogue output channels, 0 to 3, passed to WFM_DB_Config when the test switches double
// buffering off.
const int16_t kChannels[4] = {0, 1, 2, 3};

// The device's values as they were played (16-bit samples unless said otherwise).
std::vector<uint32_t> Samples(const std::vector<unsigned char>& bytes, size_t sampleBytes = 2)
{
    // Only whole samples are kept: 5 bytes of 2-byte samples give 2 values and the odd byte is
    // dropped. Bytes are copied with memcpy in the host's byte order, and any sampleBytes other
    // than 4 is read as 16 bits.
    std::vector<uint32_t> samples(bytes.size() / sampleBytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (sampleBytes == 4) {
            std::memcpy(&samples[i], bytes.data() + 4 * i, 4);
        } else {
            uint16_t sample;
            std::memcpy(&sample, bytes.data() + 2 * i, 2);
            samples[i] = sample;
        }
    }
    return samples;
}

// Polls the condition every 2 ms for up to 3 seconds and returns false on timeout, so a test
// waiting on the board's feeding thread fails instead of hanging.
template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ComediBoardTest : public ::testing::Test {
protected:
    // The fake device is installed before the board is made, since the board opens it while it is
    // constructed. The failure handler records each report as "description | status | reason",
    // with the reason read while the handler runs.
    void Open(const FakeComedi::Device& device = {})
    {
        FakeComedi::Install(device);
        m_Board = std::make_unique<ComediBoard>();
        ASSERT_TRUE(m_Board->IsOpen()) << m_Board->OpenFailure();
        m_Board->SetFailureHandler([this](int16_t status, const char* description) {
            m_Reported.push_back(std::string(description) + " | " + std::to_string(status) + " | " +
                                 m_Board->LastFailureReason());
        });
    }

    // Runs the four-output start sequence on the open board at its default rate of 100000.
    int16_t Start(const std::vector<int16_t>& buffer) { return FakeComedi::StartWaveform(*m_Board, buffer); }

    // Played samples of the running command, as whole periods of `frames` frames.
    std::vector<std::vector<uint32_t>> PlayPeriods(size_t periods, size_t frames)
    {
        // Each sample is 16 bits and a frame has four outputs, so 12000 periods of 3 frames ask
        // for 12000 × 3 × 4 × 2 = 288000 bytes; a short read gives fewer periods.
        const std::vector<uint32_t> samples = Samples(FakeComedi::Play(periods * frames * 4 * 2));
        std::vector<std::vector<uint32_t>> split;
        // Only complete periods are kept: 71 samples at 12 samples a period give 5 periods, and
        // the last 11 samples are dropped.
        for (size_t p = 0; p + 1 <= samples.size() / (frames * 4); ++p)
            split.emplace_back(samples.begin() + p * frames * 4, samples.begin() + (p + 1) * frames * 4);
        return split;
    }

    // Made by Open, and reset between cases so the next case opens a fresh device.
    std::unique_ptr<ComediBoard> m_Board;
    // The failure handler's reports, in the order they arrived.
    std::vector<std::string> m_Reported;
};

// On the ±10 V range of a 16-bit output: a code c stands for c × 10 / 2048 V, raw (V + 10) / 20 × 65535.
std::vector<uint32_t> Raw16(const std::vector<int16_t>& codes)
{
    std::vector<uint32_t> raw;
    for (int16_t code : codes) {
        // Code 0 gives 10 / 20 × 65535 + 0.5 = 32768, and code -2048 gives -10 V and so 0. The
        // cast truncates, so adding 0.5 rounds to the nearest value for codes from -2048 upward.
        const double volts = code * 10.0 / 2048;
        raw.push_back(static_cast<uint32_t>((volts + 10) / 20 * 65535 + 0.5));
    }
    return raw;
}

// A board pointed at a path with no device stays closed, and every call answers kNoDevice, keeping
// the open failure as its reason.
TEST_F(ComediBoardTest, MissingDeviceAnswersEveryCallWithTheSystemsReason)
{
    // The default device sits at /dev/comedi0, so opening /dev/comedi3 fails with ENOENT.
    FakeComedi::Install({});
    ComediBoard board("/dev/comedi3");
    EXPECT_FALSE(board.IsOpen());
    EXPECT_EQ(board.AO_VWrite(1, 0, 1.0), BoardStatus::kNoDevice);
    EXPECT_EQ(board.LastFailureReason(), "comedi_open /dev/comedi3: No such file or directory");
    EXPECT_EQ(board.DIG_Line_Config(1, 0, 1, 1), BoardStatus::kNoDevice);
    EXPECT_EQ(board.WFM_Group_Control(1, 1, 1), BoardStatus::kNoDevice);
    EXPECT_EQ(board.LastFailureReason(), "comedi_open /dev/comedi3: No such file or directory");
}

TEST_F(ComediBoardTest, BoardWithoutTenVoltRangeIsRefusedNamingBoardAndRanges)
{
    FakeComedi::Device device;
    device.ranges = {{0, 10, UNIT_volt}, {-5, 5, UNIT_volt}, {0, 20, UNIT_mA}};
    FakeComedi::Install(device);
    ComediBoard board;
    EXPECT_FALSE(board.IsOpen());
    EXPECT_EQ(board.OpenFailure(), "pci-6733 at /dev/comedi0 has no -10 to 10 V range on analogue output 0 "
                                   "(its ranges: 0 to 10 V, -5 to 5 V, 0 to 20 mA)");
    // The device was opened to read its ranges, so refusing it has to close it, once.
    EXPECT_EQ(FakeComedi::CallsOf("comedi_close").size(), 1u);
    EXPECT_EQ(board.DIG_Out_Line(1, 0, 0, 1), BoardStatus::kNoDevice);
    EXPECT_EQ(board.LastFailureReason(), board.OpenFailure());
}

TEST_F(ComediBoardTest, StaticCallsWriteTheirSubdevices)
{
    FakeComedi::Device device;
    // The ±10 V range comes second here, so the writes below name range 1 rather than range 0.
    device.ranges = {{-5, 5, UNIT_volt}, {-10, 10, UNIT_volt}};
    Open(device);
    FakeComedi::ClearCalls();
    EXPECT_EQ(m_Board->AO_VWrite(1, 2, -5.0), BoardStatus::kOk);
    // 12 V lies above the range's top, so the top value 65535 is still written and the status says
    // it was clipped.
    EXPECT_EQ(m_Board->AO_VWrite(1, 0, 12.0), BoardStatus::kVoltageClipped);
    // Before the line is configured as an output, the write is refused and reaches no comedilib
    // call, as the call list at the end shows.
    EXPECT_EQ(m_Board->DIG_Out_Line(1, 0, 1, 1), BoardStatus::kLineNotOutput);
    EXPECT_EQ(m_Board->DIG_Line_Config(1, 0, 1, 1), BoardStatus::kOk);
    EXPECT_EQ(m_Board->DIG_Out_Line(1, 0, 1, 1), BoardStatus::kOk);
    EXPECT_EQ(m_Board->DIG_Out_Line(1, 0, 0, 0), BoardStatus::kLineNotOutput);
    EXPECT_EQ(m_Board->DIG_Line_Config(1, 0, 8, 1), BoardStatus::kBadLine);
    EXPECT_EQ(m_Board->LastFailureReason(), "port 0 has 8 lines");
    // Board number 2 is not this board, so no call is made.
    EXPECT_EQ(m_Board->AO_VWrite(2, 0, 0), BoardStatus::kNoDevice);
    // -5 V on the second range (±10 V): (−5 + 10) / 20 × 65535 = 16383.75.
    EXPECT_EQ(FakeComedi::Calls(),
              (std::vector<std::string>{"comedi_data_write(1, 2, 1, 0, 16384)", "comedi_data_write(1, 0, 1, 0, 65535)",
                                        "comedi_dio_config(2, 1, 1)", "comedi_dio_write(2, 1, 1)"}));
}

// Without a digital I/O subdevice the board finds a digital output subdevice: configuring a line
// as an output needs no comedi_dio_config, and configuring one as an input is refused.
TEST_F(ComediBoardTest, OutputOnlyPortNeedsNoDirection)
{
    FakeComedi::Device device;
    device.hasLineSubdevice = false;
    Open(device);
    FakeComedi::ClearCalls();
    EXPECT_EQ(m_Board->DIG_Line_Config(1, 0, 0, 1), BoardStatus::kOk);
    EXPECT_EQ(m_Board->DIG_Out_Line(1, 0, 0, 1), BoardStatus::kOk);
    EXPECT_EQ(m_Board->DIG_Line_Config(1, 0, 1, 0), BoardStatus::kBadLine);
    // Only the write reaches the device; neither configuration made a call.
    EXPECT_EQ(FakeComedi::Calls(), (std::vector<std::string>{"comedi_dio_write(2, 0, 1)"}));
}

TEST_F(ComediBoardTest, CodesPlayAsTheirVoltagesOnTheBoardsResolution)
{
    struct Case {
        lsampl_t maxData;
        bool longSamples;
        int16_t code;
        uint32_t raw;
    };
    // Raw = (code × 10 / 2048 + 10) / 20 × maxdata, to the nearest; the range's ends and zero.
    const Case cases[] = {
        {4095, false, -2048, 0},     {4095, false, 0, 2048},      {4095, false, 2047, 4094},
        {65535, false, -2048, 0},    {65535, false, 0, 32768},    {65535, false, 2047, 65519},
        {262143, true, -2048, 0},    {262143, true, 0, 131072},   {262143, true, 2047, 262079},
        {65535, false, 2048, 65535}, {65535, false, -3000, 0},
    };
    // Case 4095 with code 2047: 2047 × 10 / 2048 = 9.995 V, and (9.995 + 10) / 20 × 4095 ≈ 4094.0,
    // so 4094.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxData) + " " + std::to_string(c.code));
        FakeComedi::Device device;
        device.maxData = c.maxData;
        device.longSamples = c.longSamples;
        Open(device);
        // One frame of the four outputs: outputs 0 and 2 carry the code, outputs 1 and 3 zero
        // volts.
        const std::vector<int16_t> buffer = {c.code, 0, c.code, 0};
        ASSERT_EQ(Start(buffer), BoardStatus::kOk);
        const size_t sampleBytes = c.longSamples ? 4 : 2;
        // Long-sample devices put 4 bytes per sample on the stream, so four samples are 16 bytes
        // instead of 8.
        const std::vector<uint32_t> played = Samples(FakeComedi::Play(4 * sampleBytes), sampleBytes);
        // Zero volts is half of maxdata, which ends in .5 and rounds up: 4095 gives 2047.5 and so
        // 2048.
        const uint32_t zero = (c.maxData + 1) / 2;
        EXPECT_EQ(played, (std::vector<uint32_t>{c.raw, zero, c.raw, zero}));
        // Closes the board before the next case installs another device.
        m_Board.reset();
    }
}

TEST_F(ComediBoardTest, WaveformIsOneTimedCommandWithoutEnd)
{
    Open();
    FakeComedi::ClearCalls();
    ASSERT_EQ(Start({0, 0, 0, 0}), BoardStatus::kOk);
    EXPECT_TRUE(m_Board->IsPlaying());
    // 100 kHz × 4 outputs × 2 bytes × 0.25 s = 200000 bytes.
    EXPECT_EQ(FakeComedi::Calls(),
              (std::vector<std::string>{"comedi_set_write_subdevice(1)",
                                        "comedi_set_buffer_size(1, 200000)",  // a quarter of a second
                                        "comedi_command_test(1)", "comedi_command(1)", "comedi_internal_trigger(1, 0)"}));
    const comedi_cmd command = FakeComedi::LastCommand();
    EXPECT_EQ(command.subdev, FakeComedi::kOutputSubdevice);
    EXPECT_EQ(command.start_src, unsigned(TRIG_INT));
    EXPECT_EQ(command.scan_begin_src, unsigned(TRIG_TIMER));
    EXPECT_EQ(command.scan_begin_arg, 10000u);  // ns: 100 kHz
    EXPECT_EQ(command.convert_src, unsigned(TRIG_NOW));
    EXPECT_EQ(command.scan_end_src, unsigned(TRIG_COUNT));
    // One scan is the four channels, converted together after each timer tick.
    EXPECT_EQ(command.scan_end_arg, 4u);
    EXPECT_EQ(command.stop_src, unsigned(TRIG_NONE));
    // TRIG_NONE with stop_arg 0 keeps the command running until it is cancelled.
    EXPECT_EQ(command.stop_arg, 0u);
    EXPECT_EQ(FakeComedi::LastChanList(),
              (std::vector<unsigned>{CR_PACK(0, 0, AREF_GROUND), CR_PACK(1, 0, AREF_GROUND),
                                     CR_PACK(2, 0, AREF_GROUND), CR_PACK(3, 0, AREF_GROUND)}));
    // The static outputs wait until the waveform stops.
    EXPECT_EQ(m_Board->AO_VWrite(1, 0, -5), BoardStatus::kDeviceRefused);
    // Stopping the group cancels the command, after which static writes are accepted again.
    EXPECT_EQ(m_Board->WFM_Group_Control(1, 1, 0), BoardStatus::kOk);
    EXPECT_FALSE(m_Board->IsPlaying());
    EXPECT_EQ(FakeComedi::CallsOf("comedi_cancel"), (std::vector<std::string>{"comedi_cancel(1)"}));
    EXPECT_EQ(m_Board->AO_VWrite(1, 0, -5), BoardStatus::kOk);
}

TEST_F(ComediBoardTest, CommandTheBoardRefusesIsReportedAndNothingPlays)
{
    FakeComedi::Device device;
    // A nonzero stage from comedi_command_test means the command is refused.
    device.commandTestStage = 4;
    Open(device);
    EXPECT_EQ(Start({0, 0, 0, 0}), BoardStatus::kDeviceRefused);
    EXPECT_EQ(m_Board->LastFailureReason(),
              "comedi_command_test: the board cannot play 4 outputs every 10000 ns without end (test stage 4)");
    EXPECT_FALSE(m_Board->IsPlaying());
    // The prefix keeps its parenthesis so that comedi_command_test calls do not match.
    EXPECT_TRUE(FakeComedi::CallsOf("comedi_command(").empty());
}

TEST_F(ComediBoardTest, PlaysTheBufferExactlyPeriodAfterPeriod)
{
    Open();
    // Twelve codes make three frames of four outputs and include both ends of the code range.
    const std::vector<int16_t> buffer = {-2048, 1, 2, 3, 100, -100, 200, -200, 2047, 0, -1, 5};
    ASSERT_EQ(Start(buffer), BoardStatus::kOk);
    // Several times the device's buffer, so the feeding thread refills it again and again.
    const auto periods = PlayPeriods(12000, 3);
    ASSERT_EQ(periods.size(), 12000u);
    // ASSERT stops at the first differing period and names it.
    for (size_t p = 0; p < periods.size(); ++p) ASSERT_EQ(periods[p], Raw16(buffer)) << "period " << p;
}

TEST_F(ComediBoardTest, SameLengthReplacementStartsAtAPeriodBoundary)
{
    Open();
    // Five frames of four outputs: 20 samples, 40 bytes a period.
    std::vector<int16_t> buffer(5 * 4, 100);
    const std::vector<uint32_t> oldPeriod = Raw16(buffer);
    ASSERT_EQ(Start(buffer), BoardStatus::kOk);
    // Half a period in, the beam control rewrites the registered buffer in place.
    const std::vector<uint32_t> first = Samples(FakeComedi::Play(1000 * 40 + 20));
    // The new values -10 × i go into the same vector the board registered, so Raw16(buffer) below
    // yields the new period.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<int16_t>(-10 * i);
    m_Board->BufferRewritten(1);
    std::vector<uint32_t> samples = first;
    // 40020 + 319980 bytes = 360000, which is 9000 periods of 20 samples.
    const std::vector<uint32_t> rest = Samples(FakeComedi::Play(8000 * 40 - 20));
    samples.insert(samples.end(), rest.begin(), rest.end());
    ASSERT_EQ(samples.size(), 9000u * 20);
    size_t newPeriods = 0;
    // Each period must be wholly old or wholly new, and no old period may follow a new one, so a
    // period mixing both fails the test.
    for (size_t p = 0; p < 9000; ++p) {
        const std::vector<uint32_t> period(samples.begin() + p * 20, samples.begin() + (p + 1) * 20);
        if (period == Raw16(buffer)) ++newPeriods;
        else ASSERT_TRUE(period == oldPeriod && newPeriods == 0) << "period " << p << " is neither, or old after new";
    }
    // The replacement has to reach the stream within the 9000 periods.
    EXPECT_GT(newPeriods, 0u);
}

TEST_F(ComediBoardTest, NewLengthRestartsThroughTheStaticVoltages)
{
    Open();
    // Two frames, then three: the lengths differ, so the buffer cannot be swapped in place.
    const std::vector<int16_t> shorter(2 * 4, 1000);
    ASSERT_EQ(Start(shorter), BoardStatus::kOk);
    FakeComedi::ClearCalls();
    // As the beam control passes to a new length: stop, hold the off voltages, start again.
    EXPECT_EQ(m_Board->WFM_Group_Control(1, 1, 0), BoardStatus::kOk);
    // Double buffering is switched off with 0, which makes no comedilib call, as the call list
    // shows.
    EXPECT_EQ(m_Board->WFM_DB_Config(1, 4, kChannels, 0, 0, 0), BoardStatus::kOk);
    // Even channels get -5 V (16384), odd ones 0 V (32768).
    for (int16_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(m_Board->AO_VWrite(1, channel, channel % 2 ? 0.0 : -5.0), BoardStatus::kOk);
    std::vector<int16_t> longer(3 * 4);
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<int16_t>(7 * i);
    ASSERT_EQ(Start(longer), BoardStatus::kOk);
    // No comedi_set_write_subdevice or comedi_set_buffer_size this time; only the command is sent
    // again.
    EXPECT_EQ(FakeComedi::Calls(),
              (std::vector<std::string>{"comedi_cancel(1)", "comedi_data_write(1, 0, 0, 0, 16384)",
                                        "comedi_data_write(1, 1, 0, 0, 32768)", "comedi_data_write(1, 2, 0, 0, 16384)",
                                        "comedi_data_write(1, 3, 0, 0, 32768)", "comedi_command_test(1)",
                                        "comedi_command(1)", "comedi_internal_trigger(1, 0)"}));
    // The new command brings a new stream, so only the longer buffer plays now.
    for (const auto& period : PlayPeriods(100, 3)) ASSERT_EQ(period, Raw16(longer));
}

TEST_F(ComediBoardTest, UnderrunRestartsTheOutputAndIsReportedAtTheNextCall)
{
    Open();
    // Sixteen codes, 100 to 115, make four frames.
    std::vector<int16_t> buffer(4 * 4);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<int16_t>(100 + i);
    ASSERT_EQ(Start(buffer), BoardStatus::kOk);
    FakeComedi::Play(3000);
    // The test stops reading, so the board's next write fails as an underrun.
    FakeComedi::RunDry();
    // The restart happens on the board's own thread, so the test waits for the second
    // comedi_command.
    ASSERT_TRUE(WaitFor([] { return FakeComedi::CallsOf("comedi_command(").size() == 2; }));
    // The new command plays from the start of a period.
    for (const auto& period : PlayPeriods(50, 4)) ASSERT_EQ(period, Raw16(buffer));
    // Nothing is reported until the board is called again.
    EXPECT_TRUE(m_Reported.empty());
    EXPECT_EQ(m_Board->DIG_Line_Config(1, 0, 0, 1), BoardStatus::kOk);
    EXPECT_EQ(m_Reported, (std::vector<std::string>{"ComediBoard output: restarted after an underrun | -9 | "
                                                    "Broken pipe"}));
    // The reason was there while the handler ran and is empty once the call has returned.
    EXPECT_EQ(m_Board->LastFailureReason(), "");
}

TEST_F(ComediBoardTest, UnderrunThatCannotRestartHoldsTheStaticVoltages)
{
    FakeComedi::Device device;
    // The first command is accepted and any later one fails with EBUSY, so the restart cannot
    // happen.
    device.commandsAccepted = 1;
    Open(device);
    // Channel 0's static voltage is -5 V; the other channels were never written and hold 0 V.
    EXPECT_EQ(m_Board->AO_VWrite(1, 0, -5.0), BoardStatus::kOk);
    ASSERT_EQ(Start(std::vector<int16_t>(4, 2000)), BoardStatus::kOk);
    FakeComedi::ClearCalls();
    FakeComedi::RunDry();
    // The static writes come from the board's thread, so the test waits for all four.
    ASSERT_TRUE(WaitFor([] { return FakeComedi::CallsOf("comedi_data_write").size() == 4; }));
    EXPECT_EQ(FakeComedi::CallsOf("comedi_data_write"),
              (std::vector<std::string>{"comedi_data_write(1, 0, 0, 0, 16384)", "comedi_data_write(1, 1, 0, 0, 32768)",
                                        "comedi_data_write(1, 2, 0, 0, 32768)",
                                        "comedi_data_write(1, 3, 0, 0, 32768)"}));
    // The next call delivers the report, and this call itself succeeds.
    EXPECT_EQ(m_Board->DIG_Line_Config(1, 0, 0, 1), BoardStatus::kOk);
    EXPECT_EQ(m_Reported,
              (std::vector<std::string>{"ComediBoard output: stopped, the outputs hold their static voltages | -9 | "
                                        "comedi_command: Device or resource busy"}));
    // Stopping the group afterwards is as always.
    EXPECT_EQ(m_Board->WFM_Group_Control(1, 1, 0), BoardStatus::kOk);
    EXPECT_FALSE(m_Board->IsPlaying());
}

}  // namespace

/*
 * Drives a comedi analogue-output board: the constructor opens the device, requires enough outputs
 * with a -kMaxVolts..+kMaxVolts range and builds per-channel tables from signed codes to raw
 * samples. Static voltage writes and digital lines go straight to comedi calls, and the entry
 * points start with Begin, which delivers failures queued by the feeding thread and checks the
 * device number. The WFM calls record channels, a caller-owned buffer and a scan period; group
 * control starts an endless timed output command that a background thread keeps filled with
 * repeated blocks of that buffer. A rewritten buffer reaches that thread through a mutex-guarded
 * replacement that it takes at a period boundary.
 */
#include "platform/ComediBoard.h"

#include <comedilib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kMaxCode = 2048;             // codes of the board buffer: volts × 2048 / 10
constexpr double kRangeTolerance = 1e-3;   // volts: a range "is" -10..+10 V within this
constexpr unsigned kTriggerNumber = 0;     // the internal trigger that starts the output command
constexpr size_t kFallbackBufferBytes = 65536;
constexpr double kBufferSeconds = 0.25;    // of output the device's buffer should hold

// %g prints range ends briefly, as 10 or -10, not as fixed decimals.
std::string Volts(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

const char* UnitText(unsigned unit)
{
    switch (unit) {
    case UNIT_volt: return " V";
    case UNIT_mA: return " mA";
    default: return "";
    }
}

}  // namespace

// A failed open or a board that FindOutputs rejects leaves m_Device null with m_OpenFailure set;
// the object still exists, and calls that check Begin's status then return kNoDevice with that
// reason.
ComediBoard::ComediBoard(const std::string& path) : m_Path(path)
{
    m_Device = comedi_open(path.c_str());
    if (!m_Device) {
        m_OpenFailure = SystemReason("comedi_open " + path);
        return;
    }
    if (!FindOutputs()) {
        comedi_close(m_Device);
        m_Device = nullptr;
    }
}

ComediBoard::~ComediBoard()
{
    // The feeding thread writes to the device's file, so it must be joined before the device is
    // closed.
    StopOutput();
    if (m_Device) comedi_close(m_Device);
}

std::string ComediBoard::SystemReason(const std::string& what) const
{
    // Reads comedilib's last error, so it has to be called straight after the failing comedi call.
    return what + ": " + comedi_strerror(comedi_errno());
}

std::string ComediBoard::RangesText(int channel) const
{
    std::string text;
    // Builds the open-failure text listing a channel's ranges, such as "0 to 5 V, -5 to 5 V";
    // ranges that cannot be read are skipped, and an empty list reads "none".
    const int count = comedi_get_n_ranges(m_Device, m_OutputSubdevice, channel);
    for (int r = 0; r < count; ++r) {
        const comedi_range* range = comedi_get_range(m_Device, m_OutputSubdevice, channel, r);
        if (!range) continue;
        text += (text.empty() ? "" : ", ") + Volts(range->min) + " to " + Volts(range->max) + UnitText(range->unit);
    }
    return text.empty() ? "none" : text;
}

bool ComediBoard::FindOutputs()
{
    const char* name = comedi_get_board_name(m_Device);
    const std::string board = std::string(name ? name : "board") + " at " + m_Path;
    // Only the first analogue output subdevice is used.
    m_OutputSubdevice = comedi_find_subdevice_by_type(m_Device, COMEDI_SUBD_AO, 0);
    if (m_OutputSubdevice < 0) {
        m_OpenFailure = board + " has no analogue output subdevice";
        return false;
    }
    const int channels = comedi_get_n_channels(m_Device, m_OutputSubdevice);
    if (channels < kAnalogueChannels) {
        // A failed channel query (negative) is reported as 0 outputs.
        m_OpenFailure = board + " has " + std::to_string(std::max(channels, 0)) + " analogue outputs, " +
                        std::to_string(kAnalogueChannels) + " are needed";
        return false;
    }
    const int flags = comedi_get_subdevice_flags(m_Device, m_OutputSubdevice);
    // SDF_LSAMPL subdevices take lsampl_t samples in the command stream and others take sampl_t;
    // MakeBlock and BytesPerSecond rely on this size. A failed flag query falls back to sampl_t.
    m_SampleBytes = flags >= 0 && (flags & SDF_LSAMPL) ? sizeof(lsampl_t) : sizeof(sampl_t);
    for (int channel = 0; channel < kAnalogueChannels; ++channel) {
        const int ranges = comedi_get_n_ranges(m_Device, m_OutputSubdevice, channel);
        int bipolar10 = -1;
        // Takes the first range in volts whose ends match -kMaxVolts and +kMaxVolts within
        // kRangeTolerance; the loop stops once one is found.
        for (int r = 0; r < ranges && bipolar10 < 0; ++r) {
            const comedi_range* range = comedi_get_range(m_Device, m_OutputSubdevice, channel, r);
            if (range && range->unit == UNIT_volt && std::fabs(range->min + kMaxVolts) < kRangeTolerance &&
                std::fabs(range->max - kMaxVolts) < kRangeTolerance)
                bipolar10 = r;
        }
        if (bipolar10 < 0) {
            m_OpenFailure = board + " has no -10 to 10 V range on analogue output " + std::to_string(channel) +
                            " (its ranges: " + RangesText(channel) + ")";
            return false;
        }
        m_Range[channel] = static_cast<unsigned>(bipolar10);
        m_MaxData[channel] = comedi_get_maxdata(m_Device, m_OutputSubdevice, channel);
        // 4097 codes: -2048..+2048, the last one standing for the range's end.
        std::vector<uint32_t>& table = m_CodeTable[channel];
        table.resize(2 * kMaxCode + 1);
        // Code c stands for c × kMaxVolts / 2048 volts, so 1024 is half of kMaxVolts and -2048 is
        // -kMaxVolts; converting once here spares MakeBlock a comedi_from_phys call per sample.
        for (int code = -kMaxCode; code <= kMaxCode; ++code)
            table[code + kMaxCode] = RawVolts(channel, code * kMaxVolts / kMaxCode);
    }
    // A DIO subdevice, whose directions can be set, is preferred; failing that a DO subdevice is
    // used, and m_LinesConfigurable records which, so DIG_Line_Config knows whether
    // comedi_dio_config applies.
    m_LineSubdevice = comedi_find_subdevice_by_type(m_Device, COMEDI_SUBD_DIO, 0);
    m_LinesConfigurable = m_LineSubdevice >= 0;
    if (m_LineSubdevice < 0) m_LineSubdevice = comedi_find_subdevice_by_type(m_Device, COMEDI_SUBD_DO, 0);
    // With neither subdevice, m_LineSubdevice stays negative and the line calls refuse every line.
    if (m_LineSubdevice >= 0) m_Lines = std::max(comedi_get_n_channels(m_Device, m_LineSubdevice), 0);
    // An output-only port needs no direction: its lines are outputs from the start.
    m_LineOutput.assign(m_Lines, !m_LinesConfigurable);
    return true;
}

uint32_t ComediBoard::RawVolts(int channel, double volts) const
{
    // Converts through the channel's chosen range and maximum code; static writes and the code
    // tables both come from here.
    comedi_range* range = comedi_get_range(m_Device, m_OutputSubdevice, channel, m_Range[channel]);
    return comedi_from_phys(volts, range, m_MaxData[channel]);
}

uint32_t ComediBoard::Raw(int channel, int16_t code) const
{
    // Codes outside ±2048 are clamped to the range ends: 3000 reads index 4096, -2048 reads index
    // 0.
    const int index = std::clamp<int>(code, -kMaxCode, kMaxCode) + kMaxCode;
    return m_CodeTable[channel][index];
}

// Sets the reason that goes with the returned status; Begin clears it at the start of the next
// call.
int16_t ComediBoard::Refuse(int16_t status, const std::string& reason)
{
    m_LastFailureReason = reason;
    return status;
}

int16_t ComediBoard::RefusePlaying()
{
    return Refuse(BoardStatus::kDeviceRefused, "the waveform group plays on the outputs: stop it first");
}

// The board calls start here: failures queued by the feeding thread are taken out under the lock
// and delivered to the handler with m_LastFailureReason set to each one's reason, so the handler
// never runs while the mutex is held. The reason is then cleared so that it describes only this
// call.
int16_t ComediBoard::Begin(int16_t device)
{
    std::deque<Failure> failures;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        failures.swap(m_Failures);
    }
    for (const Failure& failure : failures) {
        m_LastFailureReason = failure.reason;
        if (m_FailureHandler) m_FailureHandler(failure.status, failure.description.c_str());
    }
    m_LastFailureReason.clear();
    // A nonzero status from here is what the callers return unchanged.
    if (device != kDevice)
        return Refuse(BoardStatus::kNoDevice, "the comedi board is device " + std::to_string(kDevice));
    if (!m_Device) return Refuse(BoardStatus::kNoDevice, m_OpenFailure);
    return BoardStatus::kOk;
}

int16_t ComediBoard::AO_VWrite(int16_t device, int16_t channel, double volts)
{
    if (int16_t status = Begin(device)) return status;
    if (channel < 0 || channel >= kAnalogueChannels) return BoardStatus::kBadChannel;
    if (!std::isfinite(volts)) return BoardStatus::kBadArgument;
    // A static write would interfere with the running output command, so it is refused while the
    // group plays.
    if (IsPlaying()) return RefusePlaying();
    int16_t status = BoardStatus::kOk;
    // An out-of-range voltage is still written, clipped to the range end, and kVoltageClipped
    // warns of it: -12.5 writes -kMaxVolts.
    if (std::fabs(volts) > kMaxVolts) {
        volts = std::copysign(kMaxVolts, volts);
        status = BoardStatus::kVoltageClipped;
    }
    if (comedi_data_write(m_Device, m_OutputSubdevice, channel, m_Range[channel], AREF_GROUND,
                          RawVolts(channel, volts)) < 0)
        return Refuse(BoardStatus::kDeviceRefused, SystemReason("comedi_data_write"));
    // HoldStaticVoltages writes this voltage back when the output command stops after a failure.
    m_StaticVolts[channel] = volts;
    return status;
}

int16_t ComediBoard::DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction)
{
    if (int16_t status = Begin(device)) return status;
    // Only port 0 exists.
    if (port != 0 || line < 0) return BoardStatus::kBadLine;
    if (direction != 0 && direction != 1) return BoardStatus::kBadArgument;
    if (m_LineSubdevice < 0) return Refuse(BoardStatus::kBadLine, "the board has no digital output lines");
    if (line >= m_Lines) return Refuse(BoardStatus::kBadLine, "port 0 has " + std::to_string(m_Lines) + " lines");
    // On a DIO subdevice the board sets the direction; on an output-only one an output request
    // needs no board call and an input request is refused.
    if (m_LinesConfigurable) {
        if (comedi_dio_config(m_Device, m_LineSubdevice, line, direction ? COMEDI_OUTPUT : COMEDI_INPUT) < 0)
            return Refuse(BoardStatus::kDeviceRefused, SystemReason("comedi_dio_config"));
    } else if (direction == 0) {
        return Refuse(BoardStatus::kBadLine, "port 0 of this board has output lines only");
    }
    // DIG_Out_Line checks this and returns kLineNotOutput for lines not set as outputs.
    m_LineOutput[line] = direction == 1;
    return BoardStatus::kOk;
}

int16_t ComediBoard::DIG_Out_Line(int16_t device, int16_t port, int16_t line, int16_t state)
{
    if (int16_t status = Begin(device)) return status;
    if (port != 0 || line < 0) return BoardStatus::kBadLine;
    if (m_LineSubdevice < 0) return Refuse(BoardStatus::kBadLine, "the board has no digital output lines");
    if (line >= m_Lines) return Refuse(BoardStatus::kBadLine, "port 0 has " + std::to_string(m_Lines) + " lines");
    if (!m_LineOutput[line]) return BoardStatus::kLineNotOutput;
    // Any nonzero state drives the line high.
    if (comedi_dio_write(m_Device, m_LineSubdevice, line, state ? 1 : 0) < 0)
        return Refuse(BoardStatus::kDeviceRefused, SystemReason("comedi_dio_write"));
    return BoardStatus::kOk;
}

int16_t ComediBoard::Timeout_Config(int16_t device, int32_t ticks)
{
    if (int16_t status = Begin(device)) return status;
    // Nothing here waits for the board (the feeding thread never blocks): there is no time to limit.
    return ticks < -1 ? BoardStatus::kBadArgument : BoardStatus::kOk;
}

int16_t ComediBoard::WFM_DB_Config(int16_t device, int16_t channelCount, const int16_t* channels, int16_t mode,
                                   int16_t /*oldDataStop*/, int16_t /*partialTransferStop*/)
{
    if (int16_t status = Begin(device)) return status;
    // Only checks the channel list and mode; both stop flags are ignored.
    if (!ValidChannelList(channelCount, channels, kAnalogueChannels)) return BoardStatus::kBadChannel;
    // The output command is always fed while it plays: there is no other mode to choose.
    if (mode != 0 && mode != 1) return BoardStatus::kBadArgument;
    return BoardStatus::kOk;
}

// Records the channels and group number; WFM_ClockRate and WFM_Group_Control must later name this
// same group.
int16_t ComediBoard::WFM_Group_Setup(int16_t device, int16_t channelCount, const int16_t* channels, int16_t group)
{
    if (int16_t status = Begin(device)) return status;
    if (!ValidChannelList(channelCount, channels, kAnalogueChannels)) return BoardStatus::kBadChannel;
    if (group < 1) return BoardStatus::kBadArgument;
    if (IsPlaying()) return RefusePlaying();
    m_Channels.assign(channels, channels + channelCount);
    m_Group = group;
    return BoardStatus::kOk;
}

// Stores a pointer to the caller's buffer, not a copy: MakeBlock reads it when output starts and
// on BufferRewritten, so it must outlive playing. count is the number of interleaved samples,
// whole scans only: with 2 channels, count 1000 is 500 scans. The iteration count and mode are
// ignored.
int16_t ComediBoard::WFM_Load(int16_t device, int16_t channelCount, const int16_t* channels, const int16_t* buffer,
                              uint32_t count, uint32_t /*iterations*/, int16_t /*mode*/)
{
    if (int16_t status = Begin(device)) return status;
    if (!ValidChannelList(channelCount, channels, kAnalogueChannels)) return BoardStatus::kBadChannel;
    if (!buffer || count == 0 || count % channelCount != 0) return BoardStatus::kBadArgument;
    if (IsPlaying()) return RefusePlaying();
    m_Channels.assign(channels, channels + channelCount);
    m_Buffer = buffer;
    m_BufferCount = count;
    return BoardStatus::kOk;
}

int16_t ComediBoard::WFM_Rate(double rate, int16_t units, int16_t* timebase, uint32_t* updateInterval)
{
    Begin(kDevice);  // no device argument: only the waiting failures are reported
    // Drops any kNoDevice reason that Begin left, since this call needs no device.
    m_LastFailureReason.clear();
    if (!timebase || !updateInterval || units != 0) return BoardStatus::kBadArgument;
    const double nanoseconds = 1e9 / rate;
    // Written as negated comparisons so that a NaN rate fails. With rate 1000, nanoseconds is
    // 1000000; zero or negative rates, intervals under 1 ns and intervals of 2^32 ns or more give
    // kBadRate.
    if (!(rate > 0) || !(nanoseconds >= 1) || !(nanoseconds < 4294967296.0)) return BoardStatus::kBadRate;
    *timebase = kNanosecondTimebase;
    *updateInterval = static_cast<uint32_t>(std::lround(nanoseconds));
    return BoardStatus::kOk;
}

int16_t ComediBoard::WFM_ClockRate(int16_t device, int16_t group, int16_t /*whichClock*/, int16_t timebase,
                                   uint32_t updateInterval, int16_t /*mode*/)
{
    if (int16_t status = Begin(device)) return status;
    if (group != m_Group) return BoardStatus::kBadArgument;
    if (timebase != kNanosecondTimebase || updateInterval < 1) return BoardStatus::kBadRate;
    if (IsPlaying()) return RefusePlaying();
    // StartCommand uses this as the scan period, which the board may round.
    m_ScanPeriodNs = updateInterval;
    return BoardStatus::kOk;
}

int16_t ComediBoard::WFM_Group_Control(int16_t device, int16_t group, int16_t operation)
{
    if (int16_t status = Begin(device)) return status;
    if (group != m_Group) return BoardStatus::kBadArgument;
    switch (operation) {
    // Operation 0 stops the output and forgets the buffer, so a later start returns kNoWaveform
    // until WFM_Load runs again.
    case 0:
        StopOutput();
        m_Buffer = nullptr;
        m_BufferCount = 0;
        return BoardStatus::kOk;
    case 1:
        if (!m_Buffer || m_ScanPeriodNs == 0) return BoardStatus::kNoWaveform;
        // Starting a group that already plays returns kOk and changes nothing.
        return IsPlaying() ? BoardStatus::kOk : StartOutput();
    default:
        return BoardStatus::kBadArgument;
    }
}

// Tells a playing output that the caller rewrote the loaded buffer in place: the samples are
// converted on the calling thread and queued, and the feeding thread switches to them at its next
// period boundary. If nothing plays it does nothing, since the next start reads the buffer anyway;
// a second call before the switch replaces the queued block.
void ComediBoard::BufferRewritten(int16_t device)
{
    if (Begin(device) != BoardStatus::kOk || !IsPlaying()) return;
    std::shared_ptr<const Block> block = MakeBlock(m_Buffer);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Replacement = std::move(block);
    m_ReplacementWaiting = true;
}

// Converts interleaved codes to raw samples, with sample i taken for channel m_Channels[i %
// channels], then repeats that period until the block holds at least kMinBlockBytes. For example,
// 1000 two-byte samples make a 2000-byte period, and a minimum of 7000 bytes would give 4 periods.
std::shared_ptr<const ComediBoard::Block> ComediBoard::MakeBlock(const int16_t* buffer) const
{
    auto block = std::make_shared<Block>();
    const size_t channels = m_Channels.size();
    block->periodBytes = m_BufferCount * m_SampleBytes;
    // Rounds up; a period already past the minimum is used once.
    const size_t periods = std::max<size_t>(1, (kMinBlockBytes + block->periodBytes - 1) / block->periodBytes);
    block->bytes.resize(periods * block->periodBytes);
    unsigned char* out = block->bytes.data();
    for (uint32_t i = 0; i < m_BufferCount; ++i, out += m_SampleBytes) {
        const uint32_t raw = Raw(m_Channels[i % channels], buffer[i]);
        if (m_SampleBytes == sizeof(lsampl_t)) {
            const lsampl_t sample = raw;
            std::memcpy(out, &sample, sizeof sample);
        } else {
            const sampl_t sample = static_cast<sampl_t>(raw);
            std::memcpy(out, &sample, sizeof sample);
        }
    }
    // The first period is copied into the remaining ones.
    for (size_t p = 1; p < periods; ++p)
        std::memcpy(block->bytes.data() + p * block->periodBytes, block->bytes.data(), block->periodBytes);
    return block;
}

int16_t ComediBoard::StartOutput()
{
    // The block is built and the device pre-filled before the thread exists, so a start failure
    // leaves no thread to stop.
    Feed feed{MakeBlock(m_Buffer), 0};
    std::string reason;
    if (!StartCommand(feed, reason)) return Refuse(BoardStatus::kDeviceRefused, reason);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stale state from an earlier run is cleared before the thread reads it.
        m_Stop = false;
        m_Replacement.reset();
        m_ReplacementWaiting = false;
    }
    // The thread takes ownership of the feed; from here StopOutput finds m_Feeder joinable.
    m_Feeder = std::thread(&ComediBoard::FeedLoop, this, std::move(feed));
    return BoardStatus::kOk;
}

// Does nothing if no thread was started. After a failure the thread has already returned, and the
// join just collects it.
void ComediBoard::StopOutput()
{
    if (!m_Feeder.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Feeder.join();
    // The command is cancelled only after the join, so no write from the thread can follow the
    // cancel.
    comedi_cancel(m_Device, m_OutputSubdevice);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Replacement.reset();
    m_ReplacementWaiting = false;
}

// Selects the write subdevice, sizes its buffer, then tests, issues, pre-fills and triggers the
// command. On failure it fills reason and returns false, cancelling the command once it has been
// pre-filled or triggered.
bool ComediBoard::StartCommand(Feed& feed, std::string& reason)
{
    const unsigned subdevice = static_cast<unsigned>(m_OutputSubdevice);
    if (comedi_get_write_subdevice(m_Device) != m_OutputSubdevice &&
        comedi_set_write_subdevice(m_Device, subdevice) < 0) {
        reason = SystemReason("comedi_set_write_subdevice");
        return false;
    }
    // A quarter of a second of output rides out a busy machine; the usual default holds far less. A
    // size above the administrator's limit is refused, and the buffer stays as it was.
    const int bufferBytes = static_cast<int>(std::lround(kBufferSeconds * BytesPerSecond()));
    // The buffer only grows here; FeedLoop reads back whatever size the device kept.
    if (comedi_get_buffer_size(m_Device, subdevice) < bufferBytes)
        comedi_set_buffer_size(m_Device, subdevice, static_cast<unsigned>(bufferBytes));
    std::vector<unsigned> chanlist;
    // The channel list follows m_Channels, the same order MakeBlock interleaves the samples in.
    for (int16_t channel : m_Channels) chanlist.push_back(CR_PACK(channel, m_Range[channel], AREF_GROUND));
    // Scans of the channels paced by the board's timer, started once the buffer is filled, never ending.
    comedi_cmd command{};
    command.subdev = subdevice;
    command.start_src = TRIG_INT;
    command.start_arg = kTriggerNumber;
    command.scan_begin_src = TRIG_TIMER;
    command.scan_begin_arg = m_ScanPeriodNs;
    command.convert_src = TRIG_NOW;
    command.convert_arg = 0;
    command.scan_end_src = TRIG_COUNT;
    // One conversion per listed channel makes one scan.
    command.scan_end_arg = static_cast<unsigned>(chanlist.size());
    command.stop_src = TRIG_NONE;
    command.stop_arg = 0;
    command.chanlist = chanlist.data();
    command.chanlist_len = static_cast<unsigned>(chanlist.size());
    // A first test may adjust arguments to what the board can do (a scan period its timer cannot make
    // exactly becomes the nearest one it can); a second one must then accept them.
    int test = comedi_command_test(m_Device, &command);
    if (test > 0) test = comedi_command_test(m_Device, &command);
    if (test < 0) {
        reason = SystemReason("comedi_command_test");
        return false;
    }
    // A positive result after the second test means the arguments still were not accepted.
    if (test > 0) {
        reason = "comedi_command_test: the board cannot play " + std::to_string(chanlist.size()) +
                 " outputs every " + std::to_string(m_ScanPeriodNs) + " ns without end (test stage " +
                 std::to_string(test) + ")";
        return false;
    }
    if (comedi_command(m_Device, &command) < 0) {
        reason = SystemReason("comedi_command");
        return false;
    }
    const int fd = comedi_fileno(m_Device);
    const int flags = fcntl(fd, F_GETFL);
    int error = 0;
    // Non-blocking writes let Fill return Full on EAGAIN instead of waiting for room.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) error = errno;
    // The buffer is filled before the output starts, so the first samples never wait.
    else if (Fill(feed, error) != FillResult::Full) error = error ? error : EIO;
    if (error) {
        comedi_cancel(m_Device, subdevice);
        reason = std::string("filling the output buffer: ") + std::strerror(error);
        return false;
    }
    // The command waits on the internal trigger, so output begins only once the pre-fill has
    // succeeded.
    if (comedi_internal_trigger(m_Device, subdevice, kTriggerNumber) < 0) {
        reason = SystemReason("comedi_internal_trigger");
        comedi_cancel(m_Device, subdevice);
        return false;
    }
    return true;
}

double ComediBoard::BytesPerSecond() const
{
    // Scans per second × channels × sample size: 1e9 / 50000 ns × 3 channels × 2 bytes = 120000
    // bytes per second.
    return 1e9 / m_ScanPeriodNs * m_Channels.size() * m_SampleBytes;
}

// Writes the block round and round from feed.position until the device takes no more. It returns
// Full on a short write or EAGAIN, Underrun on EPIPE and Failed on other errors, with error set
// for both failures. While a replacement waits, each write stops at the end of the current period.
ComediBoard::FillResult ComediBoard::Fill(Feed& feed, int& error)
{
    const int fd = comedi_fileno(m_Device);
    for (;;) {
        const Block& block = *feed.block;
        // The flag is read first, so the mutex is taken only when a replacement is ready.
        const bool replacing = m_ReplacementWaiting.load();
        // A new waveform starts with its first period, where a period of the old one ends.
        if (replacing && feed.position % block.periodBytes == 0) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            feed.block = std::move(m_Replacement);
            m_ReplacementWaiting = false;
            feed.position = 0;
            continue;
        }
        // Wrapping at the end of the block repeats the waveform without end.
        if (feed.position == block.bytes.size()) feed.position = 0;
        // With a 2000-byte period, position 4500 and a replacement waiting, end is 6000, so at
        // most 1500 bytes go out before the switch.
        const size_t end = replacing ? (feed.position / block.periodBytes + 1) * block.periodBytes : block.bytes.size();
        const size_t wanted = end - feed.position;
        const ssize_t written = write(fd, block.bytes.data() + feed.position, wanted);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return FillResult::Full;
            error = errno;
            // The device ends a command that ran dry and says so to the next write.
            return error == EPIPE ? FillResult::Underrun : FillResult::Failed;
        }
        feed.position += static_cast<size_t>(written);
        // A short write means the device's buffer is full.
        if (static_cast<size_t>(written) < wanted) return FillResult::Full;
    }
}

// Runs on the feeding thread, filling and then sleeping for the pause or until StopOutput wakes
// it. An underrun restarts the command from the start of the block and queues a report. Any other
// failure, or a failed restart, writes the static voltages back, queues a report and ends the
// thread, which StopOutput joins later.
void ComediBoard::FeedLoop(Feed feed)
{
    // Waking four times per buffer keeps it at least three quarters full at little cost.
    const int bufferSize = comedi_get_buffer_size(m_Device, m_OutputSubdevice);
    const double bufferBytes = bufferSize > 0 ? bufferSize : kFallbackBufferBytes;
    const auto pause = std::chrono::microseconds(
        std::clamp<long long>(std::llround(bufferBytes / BytesPerSecond() / 4 * 1e6), 200, 100000));
    // m_Stop is read only under the mutex; the lock is released around Fill so that device writes
    // do not hold up the caller's thread.
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop) {
        lock.unlock();
        int error = 0;
        const FillResult result = Fill(feed, error);
        if (result != FillResult::Full) {
            comedi_cancel(m_Device, m_OutputSubdevice);
            // The errno text is the default reason; a failed restart replaces it with its own.
            std::string reason = std::strerror(error);
            feed.position = 0;
            if (result == FillResult::Underrun && StartCommand(feed, reason)) {
                Report(BoardStatus::kUnderrun, "ComediBoard output: restarted after an underrun", reason);
            } else {
                HoldStaticVoltages();
                Report(result == FillResult::Underrun ? BoardStatus::kUnderrun : BoardStatus::kDeviceRefused,
                       "ComediBoard output: stopped, the outputs hold their static voltages", reason);
                return;
            }
        }
        lock.lock();
        m_Wake.wait_for(lock, pause, [this] { return m_Stop; });
    }
}

// Writes each channel's last AO_VWrite voltage back once the command is gone; results are ignored,
// since no caller is waiting on this thread.
void ComediBoard::HoldStaticVoltages()
{
    for (int channel = 0; channel < kAnalogueChannels; ++channel)
        comedi_data_write(m_Device, m_OutputSubdevice, channel, m_Range[channel], AREF_GROUND,
                          RawVolts(channel, m_StaticVolts[channel]));
}

// Queues a failure from the feeding thread; Begin delivers it on the caller's thread at the next
// board call.
void ComediBoard::Report(int16_t status, std::string description, std::string reason)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Failures.push_back({status, std::move(description), std::move(reason)});
}

/*
 * Implements the comedilib functions against one described device kept in globals under a single
 * mutex, so the production board code runs unchanged in the test program. Each call that matters
 * is logged as text, answers from the installed Device and, on failure, sets the errno that
 * comedi_errno returns. The output stream is a pipe: the board writes to the device's file number
 * and Play reads the other end. Each accepted comedi_command replaces the pipe, so a command
 * starts on an empty stream, and RunDry closes the reading end so the next write fails. Install
 * has to come before the board opens the device, since comedi_open compares the path against it.
 */
#include "FakeComedi.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

// fd keeps its number for the device's whole life because NewStream duplicates each new write end
// onto it, so a board that fetched the number once writes into whichever stream is current.
struct comedi_t_struct {
    int fd = -1;      // the board's end of the output stream
    int reader = -1;  // the device's end
};

namespace {

// Guards the globals below; Play lets go of it before reading, so the board's calls go on while a
// test waits on the stream.
std::mutex g_Mutex;
FakeComedi::Device g_Device;
std::vector<std::string> g_Calls;
comedi_cmd g_LastCommand{};
std::vector<unsigned> g_LastChanList;
// The device opened last; Play and RunDry act on it, and comedi_close clears it only when closing
// that same handle.
comedi_t_struct* g_Open = nullptr;
// Set by Fail, by comedi_open and by comedi_get_range; a successful call leaves it as it was.
int g_Errno = 0;
// Commands accepted since Install, compared against the device's commandsAccepted.
int g_Commands = 0;
// -1 until comedi_set_write_subdevice names the output; each comedi_open resets it.
int g_WriteSubdevice = -1;

std::string Join(const char* name, std::initializer_list<long long> args)
{
    // Arguments are widened to long long so unsigned values print as plain decimals:
    // Join("comedi_cancel", {1}) gives "comedi_cancel(1)".
    std::string text = std::string(name) + "(";
    bool first = true;
    for (long long arg : args) {
        text += (first ? "" : ", ") + std::to_string(arg);
        first = false;
    }
    return text + ")";
}

void Log(const std::string& call)
{
    // Callers already hold g_Mutex.
    g_Calls.push_back(call);
}

int Fail(int error)
{
    // -1 is the failure value that the comedilib calls return.
    g_Errno = error;
    return -1;
}

// A new stream for the device's file number: the old one's reader goes, the file number stays.
void NewStream(comedi_t_struct* device)
{
    int ends[2];
    // If no pipe can be made, the device keeps its current stream.
    if (pipe(ends) != 0) return;
    // The size comes from bufferBytes, which comedi_set_buffer_size updates, so each new command's
    // stream keeps the size the board set; the kernel may round it up.
    fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(g_Device.bufferBytes));
    // The first stream's write end becomes the device's file number as it is.
    if (device->fd < 0) device->fd = ends[1];
    else {
        // dup2 closes the old write end held on fd and puts the new one in its place, and the
        // spare number is then closed.
        dup2(ends[1], device->fd);
        close(ends[1]);
    }
    // Closing the old reader drops whatever the previous command left unread.
    if (device->reader >= 0) close(device->reader);
    device->reader = ends[0];
}

bool ValidSubdevice(unsigned subdevice)
{
    // Subdevice 0, the input, never counts; the line subdevice counts only when the device has
    // lines.
    return subdevice == FakeComedi::kOutputSubdevice ||
           (subdevice == FakeComedi::kLineSubdevice && g_Device.lines > 0);
}

}  // namespace

namespace FakeComedi {

void Install(const Device& device)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // A stream whose reader went away must fail the write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // g_Open, g_Errno and g_WriteSubdevice are left alone, so a device already open stays usable.
    g_Device = device;
    g_Calls.clear();
    g_LastCommand = {};
    g_LastChanList.clear();
    g_Commands = 0;
}

std::vector<std::string> Calls()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Calls;
}

void ClearCalls()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Calls.clear();
}

std::vector<std::string> CallsOf(const std::string& prefix)
{
    std::vector<std::string> matching;
    // rfind from position 0 can only match at the start, so this tests for the prefix.
    for (const std::string& call : Calls())
        if (call.rfind(prefix, 0) == 0) matching.push_back(call);
    return matching;
}

comedi_cmd LastCommand()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_LastCommand;
}

std::vector<unsigned> LastChanList()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_LastChanList;
}

std::vector<unsigned char> Play(size_t bytes, int timeoutMs)
{
    int reader;
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        // The reader is taken under the lock and read without it, so the board's calls are not
        // blocked while this waits.
        reader = g_Open ? g_Open->reader : -1;
    }
    std::vector<unsigned char> played(bytes);
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // With no open device or a dried-up stream, nothing is read and an empty vector comes back.
    while (reader >= 0 && got < bytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{reader, POLLIN, 0};
        // The remaining time is clamped to 0; a poll that times out before the deadline or is
        // interrupted is tried again.
        if (poll(&wait, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
            // Past the deadline the loop stops, so a timeout of 0 makes one poll and returns only
            // what was already there.
            if (left.count() <= 0) break;
            continue;
        }
        const ssize_t n = read(reader, played.data() + got, bytes - got);
        // 0 means every write end is closed and -1 an error; both end the read with what has come
        // so far.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // The vector shrinks to the bytes actually read.
    played.resize(got);
    return played;
}

int16_t StartWaveform(BoardLibrary& board, const std::vector<int16_t>& buffer, double rate)
{
    static const int16_t kChannels[4] = {0, 1, 2, 3};
    int16_t timebase = 0;
    uint32_t interval = 0;
    // Elements of a braced list are evaluated left to right, so the seven calls run in this order,
    // all of them even after one fails; WFM_Rate fills timebase and interval for WFM_ClockRate.
    const int16_t statuses[] = {
        board.Timeout_Config(1, 180),
        board.WFM_DB_Config(1, 4, kChannels, 1, 0, 0),
        board.WFM_Group_Setup(1, 4, kChannels, 1),
        board.WFM_Load(1, 4, kChannels, buffer.data(), static_cast<uint32_t>(buffer.size()), 0, 0),
        board.WFM_Rate(rate, 0, &timebase, &interval),
        board.WFM_ClockRate(1, 1, 0, timebase, interval, 0),
        board.WFM_Group_Control(1, 1, 1),
    };
    // The first status that is not kOk is returned.
    for (int16_t status : statuses)
        if (status != BoardStatus::kOk) return status;
    return BoardStatus::kOk;
}

void RunDry()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Once the reader is -1, Play returns nothing until a new command makes a new stream.
    if (g_Open && g_Open->reader >= 0) {
        close(g_Open->reader);
        g_Open->reader = -1;
    }
}

}  // namespace FakeComedi

// The comedilib calls, as the installed device answers them.

comedi_t* comedi_open(const char* fn)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(std::string("comedi_open(") + fn + ")");
    // Any path but the installed one fails with ENOENT, whose strerror text the board quotes.
    if (g_Device.path != fn) {
        g_Errno = ENOENT;
        return nullptr;
    }
    // Each open allocates a new handle and a new stream; comedi_close frees them.
    g_Open = new comedi_t_struct;
    NewStream(g_Open);
    g_WriteSubdevice = -1;
    return g_Open;
}

int comedi_close(comedi_t* it)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log("comedi_close()");
    // Closes both ends of the stream, then frees the handle.
    if (it->fd >= 0) close(it->fd);
    if (it->reader >= 0) close(it->reader);
    if (g_Open == it) g_Open = nullptr;
    delete it;
    return 0;
}

int comedi_errno(void)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Errno;
}

const char* comedi_strerror(int errnum)
{
    // Messages are the system's strerror texts, such as "No such file or directory" for ENOENT.
    return std::strerror(errnum);
}

int comedi_fileno(comedi_t* it)
{
    return it->fd;
}

const char* comedi_get_board_name(comedi_t*)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_Device.boardName.c_str();
}

int comedi_find_subdevice_by_type(comedi_t*, int type, unsigned int start)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    int found = -1;
    if (type == COMEDI_SUBD_AO && g_Device.outputChannels > 0) found = FakeComedi::kOutputSubdevice;
    if (type == COMEDI_SUBD_DIO && g_Device.hasLineSubdevice && g_Device.lines > 0) found = FakeComedi::kLineSubdevice;
    if (type == COMEDI_SUBD_DO && !g_Device.hasLineSubdevice && g_Device.lines > 0) found = FakeComedi::kLineSubdevice;
    // Not found, or found below start, fails with ENOENT: searching for the output (1) from 2
    // fails.
    if (found < static_cast<int>(start)) return Fail(ENOENT);
    return found;
}

int comedi_get_n_channels(comedi_t*, unsigned int subdevice)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (subdevice == FakeComedi::kOutputSubdevice) return g_Device.outputChannels;
    if (subdevice == FakeComedi::kLineSubdevice) return g_Device.lines;
    return Fail(EINVAL);
}

int comedi_get_subdevice_flags(comedi_t*, unsigned int subdevice)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (!ValidSubdevice(subdevice)) return Fail(EINVAL);
    // SDF_LSAMPL comes only with the output subdevice and tells the board that its samples are 4
    // bytes.
    return SDF_WRITABLE | (subdevice == FakeComedi::kOutputSubdevice && g_Device.longSamples ? SDF_LSAMPL : 0);
}

int comedi_get_n_ranges(comedi_t*, unsigned int subdevice, unsigned int)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (subdevice != FakeComedi::kOutputSubdevice) return Fail(EINVAL);
    return static_cast<int>(g_Device.ranges.size());
}

comedi_range* comedi_get_range(comedi_t*, unsigned int subdevice, unsigned int, unsigned int range)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (subdevice != FakeComedi::kOutputSubdevice || range >= g_Device.ranges.size()) {
        g_Errno = EINVAL;
        return nullptr;
    }
    // Points into g_Device.ranges, so it lasts only until the next Install replaces the vector.
    return &g_Device.ranges[range];
}

lsampl_t comedi_get_maxdata(comedi_t*, unsigned int subdevice, unsigned int)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Any other subdevice reports 1.
    return subdevice == FakeComedi::kOutputSubdevice ? g_Device.maxData : 1;
}

// The ideal linear conversion, rounded to the nearest value and limited to 0..maxdata.
lsampl_t comedi_from_phys(double data, comedi_range* range, lsampl_t maxdata)
{
    // A null range or a maxdata of 0 yields 0.
    if (!range || !maxdata) return 0;
    // 12 V on -10..10 with maxdata 65535 gives 22 / 20 × 65535 = 72088.5, at or above maxdata, so
    // 65535.
    const double value = (data - range->min) / (range->max - range->min) * maxdata;
    if (value <= 0) return 0;
    if (value >= maxdata) return maxdata;
    return static_cast<lsampl_t>(std::floor(value + 0.5));
}

int comedi_data_write(comedi_t*, unsigned int subdevice, unsigned int chan, unsigned int range, unsigned int aref,
                      lsampl_t data)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    // Logged before the check, so refused writes appear in the call list too.
    Log(Join("comedi_data_write", {subdevice, chan, range, aref, data}));
    if (subdevice != FakeComedi::kOutputSubdevice || chan >= unsigned(g_Device.outputChannels)) return Fail(EINVAL);
    return 1;
}

int comedi_dio_config(comedi_t*, unsigned int subdevice, unsigned int chan, unsigned int direction)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_dio_config", {subdevice, chan, direction}));
    // Fails on a device whose line subdevice is output only.
    if (subdevice != FakeComedi::kLineSubdevice || !g_Device.hasLineSubdevice) return Fail(EINVAL);
    return 1;
}

int comedi_dio_write(comedi_t*, unsigned int subdevice, unsigned int chan, unsigned int bit)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_dio_write", {subdevice, chan, bit}));
    if (subdevice != FakeComedi::kLineSubdevice || chan >= unsigned(g_Device.lines)) return Fail(EINVAL);
    return 1;
}

int comedi_get_write_subdevice(comedi_t*)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    return g_WriteSubdevice;
}

int comedi_set_write_subdevice(comedi_t*, unsigned int subdevice)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_set_write_subdevice", {subdevice}));
    if (subdevice != FakeComedi::kOutputSubdevice) return Fail(EINVAL);
    g_WriteSubdevice = static_cast<int>(subdevice);
    return 0;
}

int comedi_command_test(comedi_t*, comedi_cmd* cmd)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_command_test", {cmd->subdev}));
    // Whatever the command holds, the configured stage is returned; 0 accepts it.
    return g_Device.commandTestStage;
}

int comedi_command(comedi_t* it, comedi_cmd* cmd)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_command", {cmd->subdev}));
    // Logged even when refused; once commandsAccepted commands have gone through, every later one
    // fails with EBUSY.
    if (g_Commands == g_Device.commandsAccepted) return Fail(EBUSY);
    ++g_Commands;
    // Copies the command and its channel list for LastCommand and LastChanList.
    g_LastCommand = *cmd;
    g_LastChanList.assign(cmd->chanlist, cmd->chanlist + cmd->chanlist_len);
    // A fresh, empty stream for the new command, on the same file number.
    NewStream(it);
    return 0;
}

int comedi_internal_trigger(comedi_t*, unsigned subdevice, unsigned trignum)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_internal_trigger", {subdevice, trignum}));
    return subdevice == FakeComedi::kOutputSubdevice ? 0 : Fail(EINVAL);
}

int comedi_cancel(comedi_t*, unsigned int subdevice)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_cancel", {subdevice}));
    // Only logged; the stream stays as it is until the next command replaces it.
    return 0;
}

int comedi_get_buffer_size(comedi_t* it, unsigned int)
{
    // The pipe's capacity serves as the buffer size, read without the lock.
    return fcntl(it->fd, F_GETPIPE_SZ);
}

int comedi_set_buffer_size(comedi_t* it, unsigned int subdevice, unsigned int size)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    Log(Join("comedi_set_buffer_size", {subdevice, size}));
    // Remembered so that streams made later by comedi_command get the same size.
    g_Device.bufferBytes = size;
    return fcntl(it->fd, F_SETPIPE_SZ, static_cast<int>(size));
}

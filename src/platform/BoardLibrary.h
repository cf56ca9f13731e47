#pragma once
// The data acquisition board library: the calls the beam control and the microscope light make on
// the board (analogue outputs DAC0..DAC3, digital port 0, the waveform group), each returning a status.
// A status of 0 is success, a negative one an error, a positive one a warning.

#include <cstdint>
#include <string>

namespace BoardStatus {
constexpr int16_t kOk = 0;
constexpr int16_t kNoDevice = -1;         // no board with that device number
constexpr int16_t kBadChannel = -2;       // analogue channel, channel count or channel list
constexpr int16_t kBadLine = -3;          // digital port or line
constexpr int16_t kLineNotOutput = -4;    // a line written before it was configured as output
constexpr int16_t kBadRate = -5;          // update rate, timebase or update interval
constexpr int16_t kNoWaveform = -6;       // a group started before a buffer was loaded
constexpr int16_t kBadArgument = -7;      // any other argument out of range
constexpr int16_t kDeviceRefused = -8;    // the device refused the request (the reason says why)
constexpr int16_t kUnderrun = -9;         // the waveform output ran dry before it was fed
constexpr int16_t kVoltageClipped = 1;    // warning: an output voltage beyond the output range was limited
}  // namespace BoardStatus

// What a status means, in words (for the error reporter).
const char* BoardStatusText(int16_t status);

// A channel list of the waveform calls: 1 to outputs channels, each below outputs, none twice.
bool ValidChannelList(int16_t count, const int16_t* channels, int outputs);

class BoardLibrary {
public:
    virtual ~BoardLibrary() = default;

    // Holds analogue output channel at volts.
    virtual int16_t AO_VWrite(int16_t device, int16_t channel, double volts) = 0;
    // Sets the direction of one digital line: 1 output, 0 input.
    virtual int16_t DIG_Line_Config(int16_t device, int16_t port, int16_t line, int16_t direction) = 0;
    // Writes one digital line: state 1 high, 0 low.
    virtual int16_t DIG_Out_Line(int16_t device, int16_t port, int16_t line, int16_t state) = 0;
    // Time the waveform calls may wait for the board, in ticks of 55 ms.
    virtual int16_t Timeout_Config(int16_t device, int32_t ticks) = 0;
    // Double buffering of the waveform on channels: mode 1 on, 0 off; the two stop flags end the
    // output on old data or on a partial transfer.
    virtual int16_t WFM_DB_Config(int16_t device, int16_t channelCount, const int16_t* channels, int16_t mode,
                                  int16_t oldDataStop, int16_t partialTransferStop) = 0;
    // Joins channels into waveform group.
    virtual int16_t WFM_Group_Setup(int16_t device, int16_t channelCount, const int16_t* channels,
                                    int16_t group) = 0;
    // Registers buffer (count samples, interleaved in channel order) for the channels. The board keeps
    // reading the buffer while the group plays it; iterations 0 plays it endlessly.
    virtual int16_t WFM_Load(int16_t device, int16_t channelCount, const int16_t* channels, const int16_t* buffer,
                             uint32_t count, uint32_t iterations, int16_t mode) = 0;
    // Converts an update rate (units 0: updates per second) into a timebase and an update interval.
    virtual int16_t WFM_Rate(double rate, int16_t units, int16_t* timebase, uint32_t* updateInterval) = 0;
    // Sets the update clock of group from a timebase and interval of WFM_Rate.
    virtual int16_t WFM_ClockRate(int16_t device, int16_t group, int16_t whichClock, int16_t timebase,
                                  uint32_t updateInterval, int16_t mode) = 0;
    // Operation 1 starts the group, 0 stops it and clears the waveform.
    virtual int16_t WFM_Group_Control(int16_t device, int16_t group, int16_t operation) = 0;

    // The buffer registered by WFM_Load was rewritten in place (same length) while the group plays.
    // A board that reads the buffer in place needs nothing; one that keeps its own copy takes the new
    // samples from here, starting with a whole period.
    virtual void BufferRewritten(int16_t /*device*/) {}
    // The system's words for why the last failed call failed; empty when there is nothing to add to
    // the status text.
    virtual std::string LastFailureReason() const { return {}; }
};

// The board of this process: a simulated board unless another was installed.
BoardLibrary& CurrentBoard();
// Installs board (not owned) as the process board; nullptr restores the simulated board.
void SetCurrentBoard(BoardLibrary* board);

// Installs a board for the lifetime of the object (tests, headless runs).
class ScopedBoard {
public:
    explicit ScopedBoard(BoardLibrary& board) : m_Previous(&CurrentBoard()) { SetCurrentBoard(&board); }
    ~ScopedBoard() { SetCurrentBoard(m_Previous); }
    ScopedBoard(const ScopedBoard&) = delete;
    ScopedBoard& operator=(const ScopedBoard&) = delete;

private:
    BoardLibrary* m_Previous;
};

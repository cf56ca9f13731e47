#pragma once
// An in-process stand-in of the comedilib calls the comedi board makes: the test program links these
// instead of the library, so the production board code runs against one described device. The
// device's output stream is a pipe: what the board writes is what the test (or a drain at the
// device's rate) reads back as played samples.

#include "platform/BoardLibrary.h"

#include <comedilib.h>

#include <cstddef>
#include <string>
#include <vector>

namespace FakeComedi {

struct Device {
    std::string path = "/dev/comedi0";
    std::string boardName = "pci-6733";
    int outputChannels = 8;
    std::vector<comedi_range> ranges = {{-10, 10, UNIT_volt}};
    lsampl_t maxData = 65535;
    bool longSamples = false;      // 32-bit samples on the output stream
    bool hasLineSubdevice = true;  // digital I/O; otherwise digital output only
    int lines = 8;
    int commandTestStage = 0;      // what comedi_command_test answers (0: accepted)
    int commandsAccepted = 1000;   // comedi_command fails (EBUSY) after this many
    size_t bufferBytes = 65536;    // the output stream's buffer
};

// The device that comedi_open finds at device.path from now on; forgets the calls made so far.
void Install(const Device& device);

// The calls made, e.g. "comedi_data_write(1, 2, 0, 0, 16384)" (device, subdevice, channel, range,
// reference, value); the stream's fill and drain are not calls.
std::vector<std::string> Calls();
void ClearCalls();
// The calls whose names start with prefix.
std::vector<std::string> CallsOf(const std::string& prefix);

// The last command passed to comedi_command, with its channel list.
comedi_cmd LastCommand();
std::vector<unsigned> LastChanList();

// Reads bytes of the running command's output stream, waiting up to timeoutMs for them; fewer
// when the board stops feeding (with 0, only what is there).
std::vector<unsigned char> Play(size_t bytes, int timeoutMs = 2000);
// The output stream runs dry: the board's next write is refused as an underrun.
void RunDry();

// The beam control's start sequence (timeout, double buffering, group, load, rate, clock, start) on
// board for the four outputs; the first status that is not kOk, or kOk.
int16_t StartWaveform(BoardLibrary& board, const std::vector<int16_t>& buffer, double rate = 100000);

// Subdevice numbers of the fake device.
constexpr unsigned kInputSubdevice = 0;
constexpr unsigned kOutputSubdevice = 1;
constexpr unsigned kLineSubdevice = 2;

}  // namespace FakeComedi

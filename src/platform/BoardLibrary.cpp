/*
 * Turns board statuses into words, checks waveform channel lists, and holds the process board
 * pointer, which starts at a file-local simulated board and falls back to it whenever null is
 * installed.
 */
#include "platform/BoardLibrary.h"

#include "platform/SimulatedBoard.h"

const char* BoardStatusText(int16_t status)
{
    switch (status) {
    case BoardStatus::kOk: return "no error";
    case BoardStatus::kNoDevice: return "no board with this device number";
    case BoardStatus::kBadChannel: return "invalid analogue output channel or channel list";
    case BoardStatus::kBadLine: return "invalid digital port or line";
    case BoardStatus::kLineNotOutput: return "digital line is not configured as output";
    case BoardStatus::kBadRate: return "update rate out of range";
    case BoardStatus::kNoWaveform: return "no waveform loaded";
    case BoardStatus::kBadArgument: return "argument out of range";
    case BoardStatus::kDeviceRefused: return "the board refused the request";
    case BoardStatus::kUnderrun: return "the waveform output ran dry (underrun)";
    case BoardStatus::kVoltageClipped: return "output voltage limited to the output range";
    // Statuses not listed are classed by sign alone: negative ones as an error, positive ones as a
    // warning.
    default: return status < 0 ? "unknown error" : "unknown warning";
    }
}

bool ValidChannelList(int16_t count, const int16_t* channels, int outputs)
{
    if (count < 1 || count > outputs || !channels) return false;
    for (int i = 0; i < count; ++i) {
        if (channels[i] < 0 || channels[i] >= outputs) return false;
        // Each entry is compared with every earlier one, so the list {1, 3, 1} fails at its third
        // entry.
        for (int j = 0; j < i; ++j)
            if (channels[j] == channels[i]) return false;
    }
    return true;
}

namespace {
SimulatedBoard g_SimulatedBoard;
BoardLibrary* g_Board = &g_SimulatedBoard;
}

BoardLibrary& CurrentBoard()
{
    return *g_Board;
}

void SetCurrentBoard(BoardLibrary* board)
{
    // Null never reaches g_Board, so CurrentBoard can always dereference it.
    g_Board = board ? board : &g_SimulatedBoard;
}

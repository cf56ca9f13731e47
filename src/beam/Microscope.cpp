/*
 * Drives the microscope light through a digital output line of the board, reporting every board
 * call through the error reporter. SwitchLight does nothing until InitialUpdate has enabled the
 * hardware. It also does nothing when the light is already in the requested state, so the line is
 * written only on a change, and the destructor's switch-off is skipped when the light is already
 * off.
 */
#include "beam/Microscope.h"

#include "beam/NIDAQErrorHandler.h"
#include "platform/BoardLibrary.h"
#include "platform/Clock.h"

IMPLEMENT_DYNAMIC(CMicroscope, CWnd)

namespace {
constexpr int16_t kPort = 0;
constexpr int16_t kLightLine = 0;
constexpr int16_t kIntensityLine = 1;
constexpr uint32_t kSettleMs = 500;
// Passed as ignoreWarnings: zero means the board's warnings are shown to the user as well as its
// errors.
constexpr int16_t kReportWarnings = 0;
}  // namespace

CMicroscope::~CMicroscope()
{
    SwitchLight(false);
}

void CMicroscope::InitialUpdate(bool hardware)
{
    m_Hardware = hardware;
    if (!m_Hardware) return;
    BoardLibrary& board = CurrentBoard();
    NIDAQErrorHandler(board.DIG_Line_Config(m_Device, kPort, kLightLine, 1), "CMicroscope::InitialUpdate DIG_Line_Config",
                      kReportWarnings);
    NIDAQErrorHandler(board.DIG_Line_Config(m_Device, kPort, kIntensityLine, 1),
                      "CMicroscope::InitialUpdate DIG_Line_Config", kReportWarnings);
}

void CMicroscope::SwitchLight(bool on)
{
    if (!m_Hardware || on == m_LightOn) return;
    NIDAQErrorHandler(CurrentBoard().DIG_Out_Line(m_Device, kPort, kLightLine, on ? 1 : 0),
                      "CMicroscope::SwitchLight DIG_Out_Line", kReportWarnings);
    if (on) WaitMs(kSettleMs);
    m_LightOn = on;
}

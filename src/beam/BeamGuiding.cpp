/*
 * Drives the board that steers the laser. It either holds the four outputs at fixed voltages or
 * lets the board play a waveform continuously from a buffer registered with it, and it also keeps
 * the beam on/off state and the intensity line. SetBeamOn is the hub: switching off stops playback
 * and restores the off voltages, while switching on first rebuilds the held path if a rebuild is
 * pending and then starts the built samples. Each board call here is skipped while m_Hardware is
 * false, so without the board only the state fields change. The board reads m_BoardBuffer, not
 * m_Samples, so that buffer is resized only after playback has stopped.
 */
#include "beam/BeamGuiding.h"

#include "beam/BeamGuidingDlg.h"
#include "beam/BeamPath.h"
#include "beam/NIDAQErrorHandler.h"
#include "framework/Archive.h"
#include "framework/WinApp.h"
#include "imaging/Numerics.h"
#include "platform/BoardLibrary.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CBeamGuiding, CObject)

namespace {

// All four outputs play in DAC order, which matches how the samples interleave each frame.
constexpr int16_t kChannelList[CBeamGuiding::kChannels] = {0, 1, 2, 3};
constexpr int16_t kChannelCount = CBeamGuiding::kChannels;
constexpr int16_t kWaveformGroup = 1;
constexpr int16_t kIntensityPort = 0;
constexpr int16_t kIntensityLine = 1;
constexpr int32_t kTimeoutTicks = 180;
constexpr int16_t kReportWarnings = 0;

}  // namespace

CBeamGuiding::CBeamGuiding(CWinApp* app) : m_pApp(app) {}

CBeamGuiding::~CBeamGuiding()
{
    // The beam goes off only if it was on. The explicit stop below also covers scanning that was
    // started directly while the beam was off.
    SetBeamIntense(false);
    SetBeamOn(false);
    // The board must not go on reading the buffer released with this object.
    SwitchScanningModeOff();
}

void CBeamGuiding::InitialUpdate(bool hardware)
{
    m_Hardware = hardware;
    SetBeamOn(false);
    if (m_Hardware) {
        // The intensity line is configured before SetBeamIntense(true) below writes it.
        NIDAQErrorHandler(CurrentBoard().DIG_Line_Config(m_Device, kIntensityPort, kIntensityLine, 1),
                          "CBeamGuiding::InitialUpdate DIG_Line_Config", kReportWarnings);
    }
    SetBeamIntense(true);
}

void CBeamGuiding::SetVoltages()
{
    // Without the board the values stay only in m_CurrentVoltage.
    if (!m_Hardware) return;
    static const char* const kDescriptions[kChannels] = {
        "CBeamGuiding::SetVoltages AO_VWrite0", "CBeamGuiding::SetVoltages AO_VWrite1",
        "CBeamGuiding::SetVoltages AO_VWrite2", "CBeamGuiding::SetVoltages AO_VWrite3"};
    for (int16_t channel = 0; channel < kChannels; ++channel) {
        // Each output is written and reported on its own, so a failure message names the channel.
        NIDAQErrorHandler(CurrentBoard().AO_VWrite(m_Device, channel, m_CurrentVoltage[channel]),
                          kDescriptions[channel], kReportWarnings);
    }
}

void CBeamGuiding::SwitchScanningModeOn(DWORD count, const int16_t* samples, bool changed)
{
    // A null buffer with a nonzero count is ignored. A null buffer with count 0 is allowed and
    // means play nothing.
    if (!m_Hardware || (!samples && count > 0)) return;
    // Suppose 4000 samples are playing. Given 4000, the registered buffer is reused. Given 4004,
    // the board is stopped, the buffer is reallocated and zeroed, and the samples are always
    // copied.
    if (count != m_BoardBuffer.size()) {
        // The board reads the registered buffer: stop it before that buffer goes away.
        if (m_ScanningMode) SwitchScanningModeOff();
        m_BoardBuffer.assign(count, 0);
        changed = true;
    }
    if (count == 0) {
        // Nothing to play: the board stays stopped at the off voltages (set above when it was
        // playing). Scanning stays on, so the next waveform with samples starts the board again.
        m_ScanningMode = true;
        return;
    }
    if (changed && count > 0) {
        std::memcpy(m_BoardBuffer.data(), samples, count * sizeof(int16_t));
        // A board that keeps its own copy of the playing buffer takes the new samples from here.
        if (m_ScanningMode) CurrentBoard().BufferRewritten(m_Device);
    }
    // Only a stopped board is configured and started. A running board keeps playing m_BoardBuffer,
    // whose contents were replaced above.
    if (!m_ScanningMode) {
        BoardLibrary& board = CurrentBoard();
        NIDAQErrorHandler(board.Timeout_Config(m_Device, kTimeoutTicks),
                          "CBeamGuiding::SwitchScanningModeOn Timeout_Config", kReportWarnings);
        NIDAQErrorHandler(board.WFM_DB_Config(m_Device, kChannelCount, kChannelList, 1, 0, 0),
                          "CBeamGuiding::SwitchScanningModeOn WFM_DB_Config", kReportWarnings);
        NIDAQErrorHandler(board.WFM_Group_Setup(m_Device, kChannelCount, kChannelList, kWaveformGroup),
                          "CBeamGuiding::SwitchScanningModeOn WFM_Group_Setup", kReportWarnings);
        NIDAQErrorHandler(board.WFM_Load(m_Device, kChannelCount, kChannelList, m_BoardBuffer.data(), count, 0, 0),
                          "CBeamGuiding::SwitchScanningModeOn WFM_Load", kReportWarnings);
        int16_t timebase = 0;
        uint32_t updateInterval = 0;
        // The timebase and update interval computed from m_SamplingFrequency are then applied by
        // WFM_ClockRate.
        NIDAQErrorHandler(board.WFM_Rate(m_SamplingFrequency, 0, &timebase, &updateInterval),
                          "CBeamGuiding::SwitchScanningModeOn WFM_Rate", kReportWarnings);
        NIDAQErrorHandler(board.WFM_ClockRate(m_Device, kWaveformGroup, 0, timebase, updateInterval, 0),
                          "CBeamGuiding::SwitchScanningModeOn WFM_ClockRate", kReportWarnings);
        NIDAQErrorHandler(board.WFM_Group_Control(m_Device, kWaveformGroup, 1),
                          "CBeamGuiding::SwitchScanningModeOn WFM_Group_Control/START", kReportWarnings);
    }
    m_ScanningMode = true;
}

void CBeamGuiding::SwitchScanningModeOff()
{
    SwitchScanningModeOff(m_OffVoltageDAC0, m_OffVoltageDAC1, m_OffVoltageDAC2, m_OffVoltageDAC3);
}

void CBeamGuiding::SwitchScanningModeOff(double dac0, double dac1, double dac2, double dac3)
{
    // When not scanning, the outputs are left untouched, so the given voltages are applied only
    // when playback actually stops.
    if (!m_Hardware || !m_ScanningMode) return;
    m_ScanningMode = false;
    // Stopping is not reported: there is nothing the user could do about it.
    BoardLibrary& board = CurrentBoard();
    board.WFM_Group_Control(m_Device, kWaveformGroup, 0);
    board.WFM_DB_Config(m_Device, kChannelCount, kChannelList, 0, 0, 0);
    // Records what the outputs now hold; with the defaults that is -5, 0, -5, 0 V.
    m_CurrentVoltage = {dac0, dac1, dac2, dac3};
    SetVoltages();
}

void CBeamGuiding::SetBeamOn(bool on)
{
    // A call with the current state does nothing, not even stopping playback.
    if (on == m_BeamOn) return;
    m_BeamOn = on;
    if (!on) {
        SwitchScanningModeOff();
        return;
    }
    // The deferred rebuild runs first, with force, so that the samples started below come from the
    // current path and parameters.
    if (m_RebuildPending && m_pBeamPath) SetBeamPath(m_pBeamPath.get(), true);
    // With no samples built, the beam counts as on but the outputs keep their voltages.
    if (!m_Samples.empty()) SwitchScanningModeOn(GetSampleCount(), m_Samples.data(), true);
}

bool CBeamGuiding::ToggleBeam()
{
    SetBeamOn(!m_BeamOn);
    return m_BeamOn;
}

void CBeamGuiding::SetBeamIntense(bool high)
{
    // The state is kept even without the board, so IsBeamIntense still reports it.
    m_BeamIntense = high;
    if (!m_Hardware) return;
    NIDAQErrorHandler(CurrentBoard().DIG_Out_Line(m_Device, kIntensityPort, kIntensityLine, high ? 1 : 0),
                      "CBeamGuiding::SetBeamIntense DIG_Out_Line", kReportWarnings);
}

void CBeamGuiding::EditParameters()
{
    // The dialog shows whole numbers: fractions set by code or read from a file are truncated.
    CBeamGuidingDlg dlg(AfxGetMainWnd());
    // For example, an overlap of 2999.7 shows as 2999 and is stored back as 2999 on OK.
    dlg.m_LaserCellOverlap = TruncateToLong(m_LaserCellOverlap);
    dlg.m_ScanSpeed = TruncateToLong(m_ScanSpeed);
    dlg.m_HopTime = TruncateToLong(m_HopTime);
    dlg.m_SamplingFrequency = TruncateToLong(m_SamplingFrequency);
    // Only the off voltages of DAC0 and DAC2 pass through the dialog; those of DAC1 and DAC3 are
    // fixed at 0.
    dlg.m_OffVoltageDAC0 = static_cast<float>(m_OffVoltageDAC0);
    dlg.m_OffVoltageDAC2 = static_cast<float>(m_OffVoltageDAC2);
    dlg.m_WobbleXFrequency = TruncateToLong(m_WobbleXFrequency);
    dlg.m_WobbleYFrequency = TruncateToLong(m_WobbleYFrequency);
    dlg.m_SinusSweep = m_SinusSweep;
    dlg.m_ContinuousWiggle = m_ContinuousWiggle;
    dlg.m_DecayingWiggle = m_DecayingWiggle;
    for (int k = 0; k < kChannels; ++k) {
        dlg.m_WiggleFrequency[k] = TruncateToLong(m_WiggleFrequency[k]);
        dlg.m_WiggleAmplitude[k] = TruncateToLong(m_WiggleAmplitude[k]);
        dlg.m_DecayFrequency[k] = TruncateToLong(m_DecayFrequency[k]);
        dlg.m_DecayAmplitude[k] = TruncateToLong(m_DecayAmplitude[k]);
    }
    dlg.m_DecayTime = TruncateToLong(m_DecayTime);
    dlg.m_HopToFixpoint = m_HopToFixpoint;
    dlg.m_HopAlsoForOneBeam = m_HopAlsoForOneBeam;
    dlg.m_RestingTime = m_RestingTime;
    dlg.m_FixpointVoltage = m_FixpointVoltage;
    if (dlg.DoModal() != IDOK) return;

    m_LaserCellOverlap = dlg.m_LaserCellOverlap;
    m_ScanSpeed = dlg.m_ScanSpeed;
    m_HopTime = dlg.m_HopTime;
    m_SamplingFrequency = dlg.m_SamplingFrequency;
    m_OffVoltageDAC0 = dlg.m_OffVoltageDAC0;
    m_OffVoltageDAC2 = dlg.m_OffVoltageDAC2;
    m_WobbleXFrequency = dlg.m_WobbleXFrequency;
    m_WobbleYFrequency = dlg.m_WobbleYFrequency;
    // The check states become bools, with any nonzero value counting as set.
    m_SinusSweep = dlg.m_SinusSweep != 0;
    m_ContinuousWiggle = dlg.m_ContinuousWiggle != 0;
    m_DecayingWiggle = dlg.m_DecayingWiggle != 0;
    for (int k = 0; k < kChannels; ++k) {
        m_WiggleFrequency[k] = dlg.m_WiggleFrequency[k];
        m_WiggleAmplitude[k] = dlg.m_WiggleAmplitude[k];
        m_DecayFrequency[k] = dlg.m_DecayFrequency[k];
        m_DecayAmplitude[k] = dlg.m_DecayAmplitude[k];
    }
    m_DecayTime = dlg.m_DecayTime;
    m_HopToFixpoint = dlg.m_HopToFixpoint;
    m_HopAlsoForOneBeam = dlg.m_HopAlsoForOneBeam;
    m_RestingTime = dlg.m_RestingTime;
    m_FixpointVoltage = dlg.m_FixpointVoltage;

    // While scanning the new waveform plays at once; otherwise it is built at the next beam-on.
    if (m_pBeamPath) SetBeamPath(m_pBeamPath.get(), false);
}

void CBeamGuiding::SerializeParameters(CArchive& ar)
{
    // Frequencies are stored DAC0, DAC2, DAC1, DAC3; amplitudes DAC0..DAC3.
    constexpr int kFrequencyOrder[kChannels] = {0, 2, 1, 3};
    // Loading checks the whole record first, so a short one changes nothing.
    constexpr uint64_t kRecordBytes = 3 * 1 + 25 * 8 + 3 * 4 + kChannels * 4;
    // kRecordBytes counts 3 one-byte flags, 25 doubles (8 scalars, 16 per-channel entries, the
    // decay time), 3 LONGs and 4 floats: 3 + 200 + 12 + 16 = 231 bytes, which is 35 items.
    if (ar.IsLoading()) ar.Require(1, kRecordBytes, "beam guiding parameters");
    // A single lambda serves both directions, so the load and store orders stay identical.
    auto serialize = [&ar](auto& value) {
        if (ar.IsStoring()) ar << value;
        else ar >> value;
    };
    ar.SerializeYesNo(m_SinusSweep);
    serialize(m_SamplingFrequency);
    serialize(m_OffVoltageDAC0);
    serialize(m_OffVoltageDAC2);
    serialize(m_WobbleXFrequency);
    serialize(m_WobbleYFrequency);
    serialize(m_HopTime);
    serialize(m_LaserCellOverlap);
    serialize(m_ScanSpeed);
    ar.SerializeYesNo(m_ContinuousWiggle);
    // With the defaults the stored frequencies are DAC0 300, DAC2 300, DAC1 60, DAC3 60.
    for (int k : kFrequencyOrder) serialize(m_WiggleFrequency[k]);
    for (double& amplitude : m_WiggleAmplitude) serialize(amplitude);
    ar.SerializeYesNo(m_DecayingWiggle);
    for (int k : kFrequencyOrder) serialize(m_DecayFrequency[k]);
    for (double& amplitude : m_DecayAmplitude) serialize(amplitude);
    serialize(m_DecayTime);
    serialize(m_HopToFixpoint);
    serialize(m_HopAlsoForOneBeam);
    serialize(m_RestingTime);
    // The four fixpoint voltages close the record as 4-byte floats.
    for (float& volts : m_FixpointVoltage) serialize(volts);
}

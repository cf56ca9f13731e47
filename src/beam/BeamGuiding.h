#pragma once
// Beam control: owns the data acquisition board that steers the laser, holds the four mirror outputs
// at fixed voltages or lets the board play the scanning waveform built from the laser path it holds,
// switches the beam on and off and drives the laser intensity line. Keeps the waveform parameters.

#include "framework/Geometry.h"
#include "framework/Object.h"

#include <array>
#include <memory>
#include <vector>

class CArchive;
class CBeamPath;
class CBeamStop;
class CWinApp;

class CBeamGuiding : public CObject {
    DECLARE_DYNAMIC(CBeamGuiding)
public:
    static constexpr int kChannels = 4;  // DAC0..DAC3, interleaved in this order in every frame

    explicit CBeamGuiding(CWinApp* app);
    // Leaves the intensity line low and the outputs at the off voltages.
    ~CBeamGuiding() override;
    CBeamGuiding(const CBeamGuiding&) = delete;
    CBeamGuiding& operator=(const CBeamGuiding&) = delete;

    // Stores whether the board may be used; switches the beam off and the intensity line high.
    void InitialUpdate(bool hardware);
    // Writes the four current voltages to DAC0..DAC3.
    void SetVoltages();
    // Registers count samples with the board and starts continuous output. A buffer of the same
    // length replaces the playing one in place; a new length restarts the board through the off
    // voltages. With 0 samples the board is left stopped at the off voltages.
    void SwitchScanningModeOn(DWORD count, const int16_t* samples, bool changed);
    // Stops scanning and holds the off voltages, or the given voltages.
    void SwitchScanningModeOff();
    void SwitchScanningModeOff(double dac0, double dac1, double dac2, double dac3);

    void SetBeamOn(bool on);
    // Returns the new beam state.
    bool ToggleBeam();
    bool IsBeamOn() const { return m_BeamOn; }
    bool IsScanning() const { return m_ScanningMode; }
    bool IsRebuildPending() const { return m_RebuildPending; }
    void SetBeamIntense(bool high);
    bool IsBeamIntense() const { return m_BeamIntense; }

    // Takes a copy of path (null: none) as the path to play. The waveform is built and played at once
    // while scanning or with force; otherwise it is built when the beam is switched on.
    void SetBeamPath(const CBeamPath* path, bool force);
    // The path being played (owned here), or null; it changes only through SetBeamPath.
    const CBeamPath* GetBeamPath() const { return m_pBeamPath.get(); }
    // Gives the held path the camera placement of placed (scale, origin, half size); the waveform
    // keeps playing as built until the next rebuild.
    void TakePlacement(const CBeamPath& placed);

    // The last waveform built: interleaved frames DAC0..DAC3 (the count need not be a multiple of 4).
    const std::vector<int16_t>& GetSamples() const { return m_Samples; }
    DWORD GetSampleCount() const { return static_cast<DWORD>(m_Samples.size()); }
    // Duration of one period of the last waveform built, ms.
    double GetTotalDuration() const { return m_TotalDuration; }

    // Waveform writers (frame indices; frames beyond the buffer are skipped).
    void WritePosition(DWORD frame, LONG x, LONG y);
    void WriteFrame(DWORD frame, int c0, int c1, int c2, int c3);
    void WriteHop();

    // The "Beam guiding parameters" dialog; on OK the held path is played with the new values.
    void EditParameters();
    // The beam guiding record of the parameter file (35 items).
    void SerializeParameters(CArchive& ar);

    // Parameters of the waveform (units as in the dialog). Per-channel arrays are indexed by DAC.
    double m_LaserCellOverlap = 3000;   // nm
    double m_ScanSpeed = 100000;        // nm/s
    double m_HopTime = 1;               // ms
    double m_SamplingFrequency = 100000;  // Hz
    double m_OffVoltageDAC0 = -5.0;     // V, while the beam is off
    double m_OffVoltageDAC2 = -5.0;
    double m_WobbleXFrequency = 100;    // Hz
    double m_WobbleYFrequency = 100;
    bool m_SinusSweep = false;
    bool m_ContinuousWiggle = false;
    std::array<double, kChannels> m_WiggleFrequency{300, 60, 300, 60};  // Hz
    std::array<double, kChannels> m_WiggleAmplitude{3, 1, 3, 1};        // board codes
    bool m_DecayingWiggle = false;      // linear decaying wiggle after each hop
    std::array<double, kChannels> m_DecayFrequency{300, 60, 300, 60};
    std::array<double, kChannels> m_DecayAmplitude{3, 1, 3, 1};
    double m_DecayTime = 100;           // ms
    LONG m_HopToFixpoint = 0;           // used as bool
    LONG m_HopAlsoForOneBeam = 0;       // used as bool
    LONG m_RestingTime = 100;           // ms
    std::array<float, kChannels> m_FixpointVoltage{5.0f, 5.0f, 5.0f, 5.0f};  // V

private:
    using Frame = std::array<int16_t, kChannels>;

    // Builds the waveform of path (steps after the path was taken over) and plays it when the beam is on.
    void BuildWaveform(const CBeamPath& path);
    void WriteScanningStop(const CBeamStop& stop, const CBeamPath& path, double period, int sweeps);
    void WritePointStop(const CBeamStop& stop, const CBeamPath& path);
    void AddContinuousWiggle();
    void AddDecayingWiggle();
    // A stop position as the board sees it: scaled, moved by the path origin and the stop offset.
    static CPoint ToBoardPosition(CPoint p, const CBeamPath& path, const CBeamStop& stop);
    // Frame index as stored (index -1: nothing written yet gives the centre; beyond the end, the last).
    Frame FrameAt(int64_t frame) const;
    DWORD FrameCount() const { return GetSampleCount() / kChannels; }
    bool IsScanningStop(const CBeamStop& stop) const;
    void ReleaseSamples();
    void ShowBuildStatus();

    CWinApp* m_pApp;                    // not owned
    const int16_t m_Device = 1;
    bool m_Hardware = false;
    bool m_BeamIntense = false;
    bool m_BeamOn = false;
    bool m_ScanningMode = false;
    std::vector<int16_t> m_BoardBuffer;  // registered with the board while scanning
    std::vector<int16_t> m_Samples;      // the waveform built
    bool m_RebuildPending = false;
    std::unique_ptr<CBeamPath> m_pBeamPath;
    std::array<double, kChannels> m_CurrentVoltage{};
    const double m_OffVoltageDAC1 = 0.0;
    const double m_OffVoltageDAC3 = 0.0;

    // Waveform working state.
    DWORD m_Cursor = 0;                 // next frame
    double m_HopDuration = 0;           // ms
    DWORD m_HopStart = 0;
    Frame m_HopA{};                     // last frame before a hop
    Frame m_HopB{};                     // first frame after it
    bool m_BRecorded = true;
    std::vector<int64_t> m_HopEnds;     // frame after each hop, the first 100 hops
    bool m_ClosingHopRecorded = false;  // the last hop end is that of the hop back to the first focus
    double m_TotalDuration = 0;         // ms
    // The calibration's status text: only the last one of a build is shown.
    enum class StatusKind { kNone, kPair2, kAllVoltages };
    StatusKind m_StatusKind = StatusKind::kNone;
    double m_StatusX1 = 0, m_StatusY1 = 0, m_StatusX2 = 0, m_StatusY2 = 0;
};

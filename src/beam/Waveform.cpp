// The scanning waveform of CBeamGuiding: one period of four-channel frames that serves every laser
// focus of the held path for its dwell time, sweeps scanning foci along their curves, wobbles point
// foci, hops between foci and adds the anti-hysteresis wiggles.

#include "beam/BeamGuiding.h"

#include "beam/BeamPath.h"
#include "beam/BeamUserOutput.h"
#include "beam/Calibration.h"
#include "imaging/Numerics.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr size_t kMaxHopEnds = 100;
// The longest period built: 2^27 samples (256 MB), over five minutes at 100 kHz. Longer ones only come
// from damaged parameters or dwell times; they are refused rather than allocated.
constexpr double kMaxSampleCount = 134217728.0;
constexpr int kMinCode = -2048;
constexpr int kMaxCode = 2047;

int ClampCode(int code)
{
    return std::clamp(code, kMinCode, kMaxCode);
}

// trunc(clamp(code)) of a wiggled code; an undefined value (damaged parameters) gives 0.
int16_t WiggledCode(double code)
{
    if (std::isnan(code)) return 0;
    return static_cast<int16_t>(std::clamp(code, double(kMinCode), double(kMaxCode)));
}

// trunc(frames) of a frame cursor or frame count, kept inside the range a buffer can have.
DWORD CursorAt(double position)
{
    return position > 0 ? static_cast<DWORD>(std::min(position, kMaxSampleCount)) : 0;
}

// The anti-hysteresis wiggle of the four channels, sin(6.283184 f_k n / fs) x scale x amp_k added to
// each code. Channels of equal frequency share one sine and a channel without amplitude needs none;
// the codes come out as if every channel were computed on its own.
class Wiggle {
public:
    Wiggle(const std::array<double, CBeamGuiding::kChannels>& frequency,
           const std::array<double, CBeamGuiding::kChannels>& amplitude, double fs)
        : m_Frequency(frequency), m_Amplitude(amplitude), m_Fs(fs)
    {
        for (int k = 0; k < kChannels; ++k) {
            m_Source[k] = k;
            for (int j = 0; j < k; ++j) {
                if (frequency[j] == frequency[k]) {
                    m_Source[k] = m_Source[j];
                    break;
                }
            }
        }
        for (int k = 0; k < kChannels; ++k)
            if (amplitude[k] != 0) m_Needed[m_Source[k]] = true;
    }

    void Add(int16_t* codes, double n, double scale) const
    {
        double sine[kChannels];
        for (int k = 0; k < kChannels; ++k)
            if (m_Needed[k]) sine[k] = std::sin(6.283184 * m_Frequency[k] * n / m_Fs);
        for (int k = 0; k < kChannels; ++k)
            if (m_Amplitude[k] != 0) codes[k] = WiggledCode(codes[k] + sine[m_Source[k]] * scale * m_Amplitude[k]);
    }

private:
    static constexpr int kChannels = CBeamGuiding::kChannels;
    std::array<double, kChannels> m_Frequency, m_Amplitude;
    double m_Fs;
    std::array<int, kChannels> m_Source{};
    std::array<bool, kChannels> m_Needed{};
};

}  // namespace

bool CBeamGuiding::IsScanningStop(const CBeamStop& stop) const
{
    // Without a scan speed a sweep would never end: such a focus is served at its position.
    return stop.SweepsCurve() && m_ScanSpeed > 0;
}

CPoint CBeamGuiding::ToBoardPosition(CPoint p, const CBeamPath& path, const CBeamStop& stop)
{
    return {ClampToLong(int64_t(p.x) * path.m_Scale + path.m_Origin.x + stop.m_Offset.x),
            ClampToLong(int64_t(p.y) * path.m_Scale + path.m_Origin.y + stop.m_Offset.y)};
}

CBeamGuiding::Frame CBeamGuiding::FrameAt(int64_t frame) const
{
    const DWORD frames = FrameCount();
    if (frame < 0 || frames == 0) return Frame{};
    if (frame >= frames) frame = frames - 1;
    const int16_t* codes = m_Samples.data() + kChannels * frame;
    return {codes[0], codes[1], codes[2], codes[3]};
}

void CBeamGuiding::ReleaseSamples()
{
    m_Samples.clear();
    m_Samples.shrink_to_fit();
}

void CBeamGuiding::TakePlacement(const CBeamPath& placed)
{
    if (!m_pBeamPath) return;
    m_pBeamPath->m_Scale = placed.m_Scale;
    m_pBeamPath->m_Origin = placed.m_Origin;
    m_pBeamPath->m_HalfSize = placed.m_HalfSize;
}

void CBeamGuiding::SetBeamPath(const CBeamPath* path, bool force)
{
    if (!path) {
        m_pBeamPath.reset();
        // Nothing is left to play: a later beam-on must not replay the foci of the old path.
        m_RebuildPending = false;
        ReleaseSamples();
        SwitchScanningModeOff();
        return;
    }

    m_HopDuration = 0;
    if (m_RestingTime == 0) m_HopToFixpoint = 0;
    if (m_HopToFixpoint) {
        m_HopTime = 0;
        m_HopDuration = m_RestingTime;
    }
    if (m_HopTime > 0) m_HopDuration = m_HopTime;
    m_HopEnds.clear();

    // Copy before releasing: path may be the held path itself.
    m_pBeamPath = std::make_unique<CBeamPath>(*path);

    if (!m_ScanningMode && !force) {
        m_RebuildPending = true;
        return;
    }
    m_RebuildPending = false;
    BuildWaveform(*m_pBeamPath);
}

void CBeamGuiding::BuildWaveform(const CBeamPath& path)
{
    std::vector<const CBeamStop*> active;
    for (const CBeamStop* stop : path.Stops())
        if (stop->m_Dwell > 0) active.push_back(stop);
    const size_t nActive = active.size();
    if (nActive == 0) {
        ReleaseSamples();
        SwitchScanningModeOff();
        return;
    }
    const bool hopping = nActive > 1 || (m_HopToFixpoint && m_HopAlsoForOneBeam);
    const double fs = m_SamplingFrequency;

    // Sweep period (ms) and sweep count of a scanning stop.
    auto sweepPeriod = [this](const CBeamStop& stop) { return stop.m_Range / m_ScanSpeed * 1000; };
    auto sweepCount = [nActive](const CBeamStop& stop, double period) {
        if (nActive == 1) return 2;
        const double sweeps = stop.m_Dwell / period;
        return sweeps >= 1 ? static_cast<int>(std::min(sweeps, 1e9)) : 1;
    };

    double total = 0;
    for (const CBeamStop* stop : active) {
        if (IsScanningStop(*stop)) {
            const double period = sweepPeriod(*stop);
            total += sweepCount(*stop, period) * period;
        } else {
            total += stop->m_Dwell;
        }
    }
    if (hopping) total += nActive * m_HopDuration;
    m_TotalDuration = total;

    double count = total / 1000 * fs * 4;
    if (!(count >= 0)) count = 0;  // an undefined or negative rate (damaged parameters): nothing to play
    if (count > kMaxSampleCount) {
        BeamMessageBox(Format("CBeamGuiding::SetBeamPath: a waveform period of %.0f ms at %.0f Hz is too long "
                              "for the board buffer",
                              total, fs));
        ReleaseSamples();
        SwitchScanningModeOff();
        return;
    }
    const DWORD sampleCount = static_cast<DWORD>(count);
    // A new length gets a new buffer; it starts cleared, so a partial last frame reads 0.
    if (sampleCount != m_Samples.size()) {
        m_Samples.assign(sampleCount, 0);
        m_Samples.shrink_to_fit();
    }

    m_Cursor = 0;
    m_BRecorded = true;
    m_ClosingHopRecorded = false;
    m_StatusKind = StatusKind::kNone;
    bool first = true;
    bool hopPending = false;
    for (const CBeamStop* stop : active) {
        if (first) {
            first = false;
        } else if (nActive > 1 && m_HopDuration > 0) {
            m_HopStart = m_Cursor;
            m_HopA = FrameAt(int64_t(m_Cursor) - 1);
            m_Cursor = CursorAt(m_Cursor + m_HopDuration * fs / 1000);
            hopPending = true;
            m_BRecorded = false;
        }
        if (IsScanningStop(*stop)) {
            const double period = sweepPeriod(*stop);
            WriteScanningStop(*stop, path, period, sweepCount(*stop, period));
        } else {
            WritePointStop(*stop, path);
        }
        if (hopPending && m_BRecorded) {
            WriteHop();
            hopPending = false;
        }
    }

    // Back from the last focus to the first one.
    if (m_HopDuration > 0 && hopping) {
        m_HopB = FrameAt(0);
        m_HopA = FrameAt(int64_t(m_Cursor) - 1);
        m_HopStart = m_Cursor;
        const size_t recorded = m_HopEnds.size();
        WriteHop();
        m_ClosingHopRecorded = m_HopEnds.size() > recorded;
        m_Cursor = CursorAt(m_Cursor + m_HopDuration / 1000 * fs);
    }

    // Hold the last position to the end of the period.
    if (uint64_t(m_Cursor) * kChannels < sampleCount) {
        const Frame last = FrameAt(int64_t(m_Cursor) - 1);
        for (DWORD i = m_Cursor; i < FrameCount(); ++i)
            std::copy(last.begin(), last.end(), m_Samples.begin() + kChannels * size_t(i));
    }

    if (m_ContinuousWiggle) AddContinuousWiggle();
    if (m_DecayingWiggle && nActive > 1 && !m_HopEnds.empty() && m_DecayTime != 0) AddDecayingWiggle();
    ShowBuildStatus();

    // One focus resting at the fixpoint between its periods.
    if (m_HopToFixpoint && nActive == 1 && !m_HopAlsoForOneBeam) {
        SwitchScanningModeOff(m_FixpointVoltage[0], m_FixpointVoltage[1], m_FixpointVoltage[2],
                              m_FixpointVoltage[3]);
        if (m_RestingTime > 0) WaitMs(static_cast<uint32_t>(m_RestingTime));
    }
    // A waveform of 0 samples is handed on as well: the board must not go on playing the old one.
    if (m_BeamOn) SwitchScanningModeOn(sampleCount, m_Samples.data(), true);
}

void CBeamGuiding::WriteScanningStop(const CBeamStop& stop, const CBeamPath& path, double period, int sweeps)
{
    const CPoint d = OverlapDirection(stop.m_Position.x, stop.m_Position.y);
    const bool side = stop.OverlapSide(d);
    const CPoint o = CBeamStop::OverlapVector(d, m_LaserCellOverlap);
    const double frames = period * m_SamplingFrequency / 1000;
    const DWORD n = CursorAt(frames);
    if (n == 0) return;  // a sweep shorter than one frame writes nothing
    const double dt = 1.0 / n;
    const double range = stop.m_Range;
    double t = 0;
    bool forward = true;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        for (DWORD i = m_Cursor; i < m_Cursor + n; ++i) {
            const double s = m_SinusSweep ? std::cos(t * 3.14159) * range / 2 : range * t - range / 2;
            CPoint p = stop.CurvePoint(s);
            t = forward ? t + dt : t - dt;
            if (m_LaserCellOverlap > 0) p = side ? p + o : p - o;
            p = ToBoardPosition(p, path, stop);
            WritePosition(i, p.x, p.y);
        }
        m_Cursor += n;
        forward = !forward;
    }
}

void CBeamGuiding::WritePointStop(const CBeamStop& stop, const CBeamPath& path)
{
    const double fs = m_SamplingFrequency;
    const CPoint p = ToBoardPosition(stop.m_Position, path, stop);
    double x2, y2, x1, y1;
    PositionToVoltages(p.x, p.y, x2, y2);
    Pair1Voltages(x2, y2, x1, y1);
    m_StatusKind = StatusKind::kAllVoltages;
    m_StatusX1 = x1, m_StatusY1 = y1, m_StatusX2 = x2, m_StatusY2 = y2;

    const double ax = std::min(std::fabs(stop.m_Size.x / 1000.0 * 0.15 / 4), 0.15);
    const double ay = std::min(std::fabs(stop.m_Size.y / 1000.0 * 0.15 / 8), 0.15);
    const int c1 = VoltsToCode(x2);
    const int c3 = VoltsToCode(y2);
    const double end = m_Cursor + stop.m_Dwell * fs / 1000;
    // Only the frames inside the buffer can be written.
    const double last = std::min(end, double(FrameCount()));
    // Equal wobble frequencies share one cosine.
    const bool samePhase = m_WobbleXFrequency == m_WobbleYFrequency;
    for (DWORD i = m_Cursor; i < last; ++i) {
        const double phaseX = std::cos(2 * 3.1415926535 * i * m_WobbleXFrequency / fs);
        const double phaseY = samePhase ? phaseX : std::cos(2 * 3.1415926535 * i * m_WobbleYFrequency / fs);
        WriteFrame(i, TruncateToLong((phaseX * ax + x1) * 2048 / 10), c1, TruncateToLong((phaseY * ay + y1) * 2048 / 10),
                   c3);
    }
    m_Cursor = CursorAt(m_Cursor + stop.m_Dwell / 1000.0 * fs);
}

void CBeamGuiding::AddContinuousWiggle()
{
    const Wiggle wiggle(m_WiggleFrequency, m_WiggleAmplitude, m_SamplingFrequency);
    const DWORD frames = FrameCount();
    for (DWORD i = 0; i < frames; ++i) wiggle.Add(m_Samples.data() + kChannels * size_t(i), i, 1.0);
}

void CBeamGuiding::AddDecayingWiggle()
{
    const double fs = m_SamplingFrequency;
    const Wiggle wiggle(m_DecayFrequency, m_DecayAmplitude, fs);
    const int64_t frames = FrameCount();
    // The closing hop ends at the end of the period: its wiggle lands at the start.
    if (m_ClosingHopRecorded) m_HopEnds.back() -= frames;
    const int64_t m = CursorAt(m_DecayTime / 1000 * fs);
    if (m == 0) return;
    for (int64_t e : m_HopEnds) {
        for (int64_t i = std::max<int64_t>(e, 0); i < e + m && i < frames; ++i) {
            const int64_t j = i - e;
            wiggle.Add(m_Samples.data() + kChannels * size_t(i), double(j), 1 - double(j) / m);
        }
    }
}

void CBeamGuiding::WritePosition(DWORD frame, LONG x, LONG y)
{
    if (uint64_t(frame) * kChannels + 3 >= m_Samples.size()) return;
    double x2, y2, x1, y1;
    PositionToVoltages(x, y, x2, y2);
    Pair1Voltages(x2, y2, x1, y1);
    m_StatusKind = StatusKind::kPair2;
    m_StatusX2 = x2, m_StatusY2 = y2;
    WriteFrame(frame, VoltsToCode(x1), VoltsToCode(x2), VoltsToCode(y1), VoltsToCode(y2));
}

void CBeamGuiding::WriteFrame(DWORD frame, int c0, int c1, int c2, int c3)
{
    if (uint64_t(frame) * kChannels + 3 >= m_Samples.size()) return;
    int16_t* codes = m_Samples.data() + kChannels * size_t(frame);
    codes[0] = static_cast<int16_t>(ClampCode(c0));
    codes[1] = static_cast<int16_t>(ClampCode(c1));
    codes[2] = static_cast<int16_t>(ClampCode(c2));
    codes[3] = static_cast<int16_t>(ClampCode(c3));
    if (!m_BRecorded) {
        m_HopB = {codes[0], codes[1], codes[2], codes[3]};
        m_BRecorded = true;
    }
}

void CBeamGuiding::WriteHop()
{
    if (!(m_HopDuration > 0)) return;
    const double fs = m_SamplingFrequency;
    const int64_t n = CursorAt(m_HopDuration / 1000 * fs);
    const int64_t frames = FrameCount();
    if (m_HopTime > 0) {
        // Smooth hop from A to B, accelerating and then braking.
        for (int64_t i = m_HopStart; i < m_HopStart + n && i < frames; ++i) {
            const double t = double(i - m_HopStart) / n;
            const double u = t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
            int16_t* codes = m_Samples.data() + kChannels * size_t(i);
            for (int k = 0; k < kChannels; ++k)
                codes[k] = static_cast<int16_t>(TruncateToLong(m_HopB[k] * u + (1 - u) * m_HopA[k]));
        }
    } else if (m_RestingTime > 0) {
        // Rest at the fixpoint; its voltages are wired to the mirrors in this order.
        const int dac0 = VoltsToCode(m_FixpointVoltage[2]);
        const int dac1 = VoltsToCode(m_FixpointVoltage[0]);
        const int dac2 = VoltsToCode(m_FixpointVoltage[3]);
        const int dac3 = VoltsToCode(m_FixpointVoltage[1]);
        for (int64_t i = m_HopStart; i < m_HopStart + n && i < frames; ++i)
            WriteFrame(static_cast<DWORD>(i), dac0, dac1, dac2, dac3);
    }
    if (m_HopEnds.size() < kMaxHopEnds) m_HopEnds.push_back(m_HopStart + n);
}

void CBeamGuiding::ShowBuildStatus()
{
    switch (m_StatusKind) {
    case StatusKind::kNone: break;
    case StatusKind::kPair2: BeamStatusText(Pair2StatusText(m_StatusX2, m_StatusY2)); break;
    case StatusKind::kAllVoltages:
        BeamStatusText(VoltagesStatusText(m_StatusX1, m_StatusY1, m_StatusX2, m_StatusY2));
        break;
    }
}

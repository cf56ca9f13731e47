// Waveforms checked against frames worked out by hand from the calibration and the waveform rules.

#include "beam/BeamGuiding.h"
#include "beam/Calibration.h"

#include "BeamTestBench.h"
#include "beam/PathBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

using Frame = std::vector<int>;
using Texts = std::vector<std::string>;

// Codes of the two positions used below, without wobble.
const Frame kCentre = {-72, 245, -162, -367};  // (450000, 300000)
// Frames are four codes in the channel order the fixpoint test spells out; kCorner is what a focus
// at (0, 0) produces.
const Frame kCorner = {-395, 1419, 440, 727};  // (0, 0)
// The position whose codes, without wobble, are kCentre.
const CPoint kCentrePosition(450000, 300000);

// Fixture that builds waveforms on the bench's board and clock and reads them back frame by frame,
// at four int16 samples per frame.
class WaveformTest : public BeamTestBench {
protected:
    // Builds with the second argument true; the tests that check board traffic call InitialUpdate
    // and pass false instead.
    void Build(const CBeamPath& path) { beam.SetBeamPath(&path, true); }
    Frame FrameAt(size_t i) const
    {
        const std::vector<int16_t>& s = beam.GetSamples();
        // A failed bound check returns an empty frame, so the caller's comparison fails instead of
        // reading past the buffer.
        EXPECT_LE(4 * i + 4, s.size());
        if (4 * i + 4 > s.size()) return {};
        return {s[4 * i], s[4 * i + 1], s[4 * i + 2], s[4 * i + 3]};
    }
    void ExpectFrames(const std::map<size_t, Frame>& expected) const
    {
        // Only the listed frame indices are compared, and each failure names its index.
        for (const auto& [i, frame] : expected) EXPECT_EQ(FrameAt(i), frame) << "frame " << i;
    }

    CBeamGuiding beam{nullptr};
};

TEST_F(WaveformTest, OnePointFocusWobblesAroundItsPositionForItsDwellTime)
{
    beam.m_WobbleXFrequency = 1000;
    beam.m_WobbleYFrequency = 2000;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1, {2000, 4000}));  // 0.075 V on both axes
    Build(path);
    // At the default rate 1 ms gives 100 frames, so 400 samples; the wobble moves only the first
    // and third code of each frame.
    EXPECT_EQ(beam.GetSampleCount(), 400u);
    EXPECT_EQ(beam.GetTotalDuration(), 1.0);
    // 0.075 V is about 15 codes. X wobbles at 1000 Hz, one cycle per 100 frames: frame 0 is 15
    // above the centre's -72, frame 25 is back at -72 and frame 50 is 15 below. Y at 2000 Hz has
    // already returned to its start by frame 50.
    ExpectFrames({{0, {-57, 245, -146, -367}},
                  {25, {-72, 245, -177, -367}},
                  {50, {-87, 245, -146, -367}},
                  {99, {-57, 245, -147, -367}}});
    // The status pane shows the voltages of the last frame, rounded to one decimal.
    EXPECT_EQ(StatusText(), "x1=-0.4 y1=-0.8 x2=1.2 y2=-1.8");
}

TEST_F(WaveformTest, TwoPointFociAreJoinedBySmoothHopsThereAndBack)
{
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    path.AddStop(MakePointStop({0, 0}, 1));
    Build(path);
    // 1 ms focus, 1 ms hop, 1 ms focus, 1 ms hop back: 400 frames.
    EXPECT_EQ(beam.GetSampleCount(), 1600u);
    EXPECT_EQ(beam.GetTotalDuration(), 4.0);
    // The hop fills frames 100 to 199 and ends one code short of kCorner; the hop back passes the
    // same midpoint codes at frames 150 and 350.
    ExpectFrames({{0, kCentre},
                  {99, kCentre},
                  {100, kCentre},
                  {125, {-112, 391, -86, -230}},
                  {150, {-233, 832, 139, 180}},
                  {199, {-394, 1418, 439, 726}},
                  {200, kCorner},
                  {299, kCorner},
                  {300, kCorner},
                  {325, {-354, 1272, 364, 590}},
                  {350, {-233, 832, 139, 180}},
                  {399, {-72, 245, -161, -366}}});
}

TEST_F(WaveformTest, TwoPointFociWithoutHopTimeFollowEachOtherDirectly)
{
    beam.m_HopTime = 0;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    path.AddStop(MakePointStop({0, 0}, 1));
    Build(path);
    // With no hop time, the two 1 ms foci alone make a period of 200 frames, or 800 samples.
    EXPECT_EQ(beam.GetSampleCount(), 800u);
    ExpectFrames({{0, kCentre}, {99, kCentre}, {100, kCorner}, {199, kCorner}});
}

TEST_F(WaveformTest, OneScanningFocusSweepsThereAndBackExactlyOnce)
{
    struct Case {
        bool sinus;
        CPoint initialDirection;  // (0, 1000) opposes the overlap field here: the other side
        std::map<size_t, Frame> frames;
        const char* status;
    };
    // A linear sweep starts at one end and comes back to it by frame 39. A sinus sweep starts at
    // the other end: its frame 0 has the codes the linear sweep reaches at frame 20. The initial
    // direction (0, 1000) shifts the last two codes by about 10.
    const Case cases[] = {
        {false, {0, 0},
         {{0, {-82, 275, -167, -376}}, {5, {-78, 261, -167, -377}}, {19, {-64, 221, -166, -377}},
          {20, {-64, 219, -166, -377}}, {39, {-81, 272, -167, -376}}},
         "x2=1.3 y2=-1.8"},
        {false, {0, 1000},
         {{0, {-81, 272, -157, -356}}, {5, {-76, 257, -157, -356}}, {19, {-63, 218, -156, -357}},
          {20, {-62, 215, -156, -357}}, {39, {-80, 269, -157, -356}}},
         "x2=1.3 y2=-1.7"},
        {true, {0, 0},
         {{0, {-64, 219, -166, -377}}, {5, {-66, 227, -166, -377}}, {19, {-82, 275, -167, -376}},
          {20, {-82, 275, -167, -376}}, {39, {-64, 219, -166, -377}}},
         "x2=1.1 y2=-1.8"},
        {true, {0, 1000},
         {{0, {-62, 215, -156, -357}}, {5, {-65, 223, -156, -357}}, {19, {-80, 271, -157, -356}},
          {20, {-81, 272, -157, -356}}, {39, {-62, 215, -156, -357}}},
         "x2=1.1 y2=-1.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sinus " << c.sinus << ", initial direction y " << c.initialDirection.y);
        // At 1000 Hz one frame is one millisecond, so timings in ms equal frame counts.
        beam.m_SamplingFrequency = 1000;
        beam.m_ScanSpeed = 1000000;
        beam.m_SinusSweep = c.sinus;
        CBeamPath path;
        // 20 um at 1 mm/s: 20 ms, 20 frames per sweep; the dwell time does not count for one focus.
        CBeamStop* stop = MakeScanningStop(kCentrePosition, 500, 20000, 450000, 300000);
        stop->m_InitialDirection = c.initialDirection;
        path.AddStop(stop);
        Build(path);
        // There and back makes 40 frames: 160 samples over 40 ms.
        EXPECT_EQ(beam.GetSampleCount(), 160u);
        EXPECT_EQ(beam.GetTotalDuration(), 40.0);
        ExpectFrames(c.frames);
        EXPECT_EQ(StatusText(), c.status);  // once per build, the last frame's voltages
    }
}

TEST_F(WaveformTest, ScanningFocusWithoutScanSpeedIsServedAtItsPosition)
{
    beam.m_ScanSpeed = 0;
    CBeamPath path;
    path.AddStop(MakeScanningStop(kCentrePosition, 1, 20000, 0, 0));
    Build(path);
    // With zero scan speed there is no sweep; the stop yields the plain centre codes for its 1 ms
    // of 100 frames.
    EXPECT_EQ(beam.GetSampleCount(), 400u);
    ExpectFrames({{0, kCentre}, {99, kCentre}});
}

TEST_F(WaveformTest, HopToFixpointRestsAtTheFixpointInsteadOfHopping)
{
    beam.m_SamplingFrequency = 1000;
    beam.m_HopToFixpoint = 1;
    beam.m_RestingTime = 1;
    beam.m_FixpointVoltage = {1, 2, 3, 4};
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 2));
    path.AddStop(MakePointStop({0, 0}, 2));
    Build(path);
    EXPECT_EQ(beam.m_HopTime, 0.0);  // the user's hop time gives way to the resting time
    // At 1000 Hz: 2 focus frames, 1 resting frame at the fixpoint, 2 focus frames and 1 more
    // resting frame, giving 6 frames or 24 samples.
    EXPECT_EQ(beam.GetSampleCount(), 24u);
    // The fixpoint codes reach the outputs as DAC2, DAC0, DAC3, DAC1 voltages.
    const Frame fixpoint = {614, 204, 819, 409};
    // Each fixpoint code is the voltage times 2048 / 10, truncated: 3 V gives 614.4, so 614, and 1
    // V gives 204.
    ExpectFrames({{0, kCentre}, {1, kCentre}, {2, fixpoint}, {3, kCorner}, {4, kCorner}, {5, fixpoint}});
}

TEST_F(WaveformTest, HopToFixpointWithoutRestingTimeIsSwitchedOff)
{
    beam.m_SamplingFrequency = 1000;
    beam.m_HopToFixpoint = 1;
    beam.m_RestingTime = 0;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 2));
    path.AddStop(MakePointStop({0, 0}, 2));
    Build(path);
    // A zero resting time turns the fixpoint option off and restores the 1 ms hop time, which is
    // one frame at 1000 Hz.
    EXPECT_EQ(beam.m_HopToFixpoint, 0);
    EXPECT_EQ(beam.m_HopTime, 1.0);
    // One-frame smooth hops start where the previous focus ended.
    ExpectFrames({{1, kCentre}, {2, kCentre}, {3, kCorner}, {5, kCorner}});
}

TEST_F(WaveformTest, OneFocusRestingAtTheFixpointStopsWaitsAndRestartsTheBoard)
{
    beam.m_HopToFixpoint = 1;
    beam.m_RestingTime = 50;
    beam.m_FixpointVoltage = {1, 2, 3, 4};
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    beam.InitialUpdate(true);
    beam.SetBeamPath(&path, false);
    board.ClearCalls();

    beam.SetBeamOn(true);  // not scanning yet: only the wait
    EXPECT_EQ(clock.TickCount(), 50u);
    EXPECT_EQ(board.CallTexts().front(), "Timeout_Config(1, 180)");
    EXPECT_EQ(beam.GetSampleCount(), 400u);  // no hop for a single focus
    ExpectFrames({{0, kCentre}, {99, kCentre}});

    board.ClearCalls();
    beam.SetBeamPath(&path, false);
    // Rebuilding with the beam on waits the resting time again, 50 more ticks. It stops the
    // waveform group and writes the fixpoint voltages 1 to 4 to channels 0 to 3 before configuring
    // the timeout.
    EXPECT_EQ(clock.TickCount(), 100u);
    const Texts calls = board.CallTexts();
    ASSERT_EQ(calls.size(), 13u);
    EXPECT_EQ(Texts(calls.begin(), calls.begin() + 6),
              (Texts{"WFM_Group_Control(1, 1, 0)", "WFM_DB_Config(1, 4, {0 1 2 3}, 0, 0, 0)", "AO_VWrite(1, 0, 1)",
                     "AO_VWrite(1, 1, 2)", "AO_VWrite(1, 2, 3)", "AO_VWrite(1, 3, 4)"}));
    EXPECT_EQ(calls[6], "Timeout_Config(1, 180)");
    // After the restart the board plays the new buffer.
    EXPECT_TRUE(board.IsPlaying());
}

TEST_F(WaveformTest, OneFocusHoppingToTheFixpointGetsAClosingHopAndNoRest)
{
    beam.m_HopToFixpoint = 1;
    beam.m_HopAlsoForOneBeam = 1;
    beam.m_RestingTime = 1;
    beam.m_FixpointVoltage = {1, 2, 3, 4};
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    Build(path);
    EXPECT_EQ(clock.TickCount(), 0u);
    // A 1 ms focus plus a 1 ms closing hop to the fixpoint make 200 frames; the hop frames hold
    // the fixpoint codes and the clock stays at 0.
    EXPECT_EQ(beam.GetSampleCount(), 800u);
    ExpectFrames({{99, kCentre}, {100, {614, 204, 819, 409}}, {199, {614, 204, 819, 409}}});
}

TEST_F(WaveformTest, DecayingWiggleFollowsEachHopAndTheClosingHopsWiggleWrapsToTheStart)
{
    beam.m_SamplingFrequency = 1000;
    beam.m_DecayingWiggle = true;
    beam.m_DecayTime = 3;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 3));
    path.AddStop(MakePointStop(kCentrePosition, 3));
    Build(path);
    // Frames 0-2 focus, 3 hop, 4-6 focus, 7 hop back; wiggles of 3 frames after both hops.
    EXPECT_EQ(beam.GetSampleCount(), 32u);
    // The wiggle's sine is zero at its first frame, so that frame equals the hop's end. j1 and j2
    // are its second and third frames: frames 5 and 6 after the first hop, and frames 1 and 2
    // after the closing hop wraps around.
    const Frame j1 = {-70, 245, -160, -366}, j2 = {-72, 245, -162, -366};
    ExpectFrames({{0, kCentre}, {1, j1}, {2, j2}, {3, kCentre}, {4, kCentre}, {5, j1}, {6, j2}, {7, kCentre}});
}

TEST_F(WaveformTest, OnlyTheFirstHundredHopsGetTheDecayingWiggle)
{
    beam.m_SamplingFrequency = 1000;
    beam.m_DecayingWiggle = true;
    beam.m_DecayTime = 2;
    CBeamPath path;
    for (int i = 0; i < 102; ++i) path.AddStop(MakePointStop(kCentrePosition, 1));
    Build(path);
    // Focus k at frame 2k, hop k+1 at frame 2k+1; hop k ends at frame 2k and wiggles frame 2k+1.
    ASSERT_EQ(beam.GetSampleCount(), 816u);
    const Frame wiggled = {-70, 245, -160, -366};
    for (size_t i = 0; i < 204; ++i) {
        // Hops 1 to 100 wiggle frames 3, 5, ..., 201. Hop 101, at frame 201, gets no wiggle, and
        // neither does the closing hop, whose wrapped wiggle would land on frame 1.
        const bool afterRecordedHop = i % 2 == 1 && i >= 3 && i <= 201;
        EXPECT_EQ(FrameAt(i), afterRecordedHop ? wiggled : kCentre) << "frame " << i;
    }
}

TEST_F(WaveformTest, ContinuousWiggleRunsOverTheWholePeriod)
{
    beam.m_SamplingFrequency = 1000;
    beam.m_ContinuousWiggle = true;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 5));
    Build(path);
    // The wiggle's sine is zero at frame 0, so only frames 1 to 4 move away from kCentre.
    ExpectFrames({{0, kCentre},
                  {1, {-69, 245, -159, -366}},
                  {2, {-73, 245, -163, -366}},
                  {3, {-73, 245, -163, -366}},
                  {4, {-69, 245, -159, -366}}});
}

TEST_F(WaveformTest, ThePartialLastFrameIsNeverWritten)
{
    beam.m_SamplingFrequency = 1000;
    beam.m_HopTime = 0.3;  // 2.6 ms in all: 10 samples
    beam.m_ContinuousWiggle = true;
    beam.m_WiggleAmplitude = {0, 0, 0, 0};
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    path.AddStop(MakePointStop({0, 0}, 1));
    Build(path);
    // 2.6 frames hold 2 whole frames. The two foci fill 8 samples, and the last 2 of the 10
    // samples stay 0 because no partial frame is written; the 0.3 ms hops get no frame of their
    // own.
    const std::vector<int16_t> expected = {-72, 245, -162, -367, -395, 1419, 440, 727, 0, 0};
    EXPECT_EQ(beam.GetSamples(), expected);
}

TEST_F(WaveformTest, FociWithoutDwellTimeSwitchScanningOff)
{
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    beam.InitialUpdate(true);
    beam.SetBeamPath(&path, false);
    beam.SetBeamOn(true);
    ASSERT_TRUE(board.IsPlaying());
    CBeamPath idle;
    idle.AddStop(MakePointStop(kCentrePosition, 0));
    idle.AddStop(MakePointStop(kCentrePosition, -5));
    beam.SetBeamPath(&idle, false);
    // Zero and negative dwell times leave nothing to play: the board stops and channel 0 reads
    // back -5 V.
    EXPECT_FALSE(board.IsPlaying());
    EXPECT_EQ(board.Voltage(0), -5.0);
    EXPECT_TRUE(beam.GetSamples().empty());
}

// A period shorter than one sample used to leave the board playing the previous buffer, so the
// laser went on scanning the old foci.
TEST_F(WaveformTest, AWaveformOfNoSamplesLeftTheOldBufferPlaying)
{
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    beam.InitialUpdate(true);
    beam.SetBeamPath(&path, false);
    beam.SetBeamOn(true);
    ASSERT_TRUE(board.IsPlaying());
    ASSERT_NE(board.Voltage(0), -5.0);

    beam.m_SamplingFrequency = 100;  // 1 ms at 100 Hz: 0.4 samples
    beam.SetBeamPath(&path, false);
    EXPECT_TRUE(beam.GetSamples().empty());
    EXPECT_FALSE(board.IsPlaying());
    EXPECT_EQ(board.Voltage(0), -5.0);
    // Once the board is stopped for an empty waveform, channels 0 and 2 both read back -5 V.
    EXPECT_EQ(board.Voltage(2), -5.0);

    // The next waveform with samples plays again without switching the beam.
    beam.m_SamplingFrequency = 100000;
    beam.SetBeamPath(&path, false);
    EXPECT_TRUE(board.IsPlaying());
    // The board plays exactly the rebuilt samples.
    EXPECT_EQ(board.PlayedBuffer(), beam.GetSamples());
}

TEST_F(WaveformTest, PassingTheHeldPathRebuildsTheSameWaveform)
{
    beam.m_ContinuousWiggle = true;
    beam.m_DecayingWiggle = true;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 2, {3000, 3000}));
    path.AddStop(MakePointStop({100000, 50000}, 3, {1000, 0}));
    Build(path);
    const std::vector<int16_t> first = beam.GetSamples();
    // Passing the path the beam already holds must leave it intact: the samples and the path's two
    // stops stay unchanged.
    beam.SetBeamPath(beam.GetBeamPath(), true);
    EXPECT_EQ(beam.GetSamples(), first);
    EXPECT_EQ(beam.GetBeamPath()->GetCount(), 2);
}

TEST_F(WaveformTest, FramesAreClampedAndWrittenOnlyInsideTheBuffer)
{
    beam.m_SamplingFrequency = 1000;
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 1));
    Build(path);
    // 1 ms at 1000 Hz is one frame, so index 1 lies past the end.
    ASSERT_EQ(beam.GetSampleCount(), 4u);
    beam.WriteFrame(0, 5000, -5000, 2048, -2049);
    // Each code is clamped into -2048..2047: 5000 becomes 2047 and -2049 becomes -2048.
    EXPECT_EQ(FrameAt(0), (Frame{2047, -2048, 2047, -2048}));
    beam.WriteFrame(1, 1, 1, 1, 1);
    beam.WritePosition(1, 0, 0);
    // The out-of-range writes neither grow the buffer nor touch frame 0.
    EXPECT_EQ(beam.GetSampleCount(), 4u);
    EXPECT_EQ(FrameAt(0), (Frame{2047, -2048, 2047, -2048}));
}

TEST_F(WaveformTest, APeriodTooLongForTheBoardIsRefusedNotAllocated)
{
    CBeamPath path;
    path.AddStop(MakePointStop(kCentrePosition, 2000000000));
    Build(path);
    // The dwell needs more samples than the board accepts, so the samples stay empty and exactly
    // one message names SetBeamPath.
    EXPECT_TRUE(beam.GetSamples().empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("CBeamGuiding::SetBeamPath: ", 0), 0u);
}

// Plain evaluation of the wobble and both wiggles, one sine per channel and frame: the builder shares
// sines between channels of equal frequency and skips channels without amplitude.
TEST_F(WaveformTest, SharedSinesGiveTheSameCodesAsThePlainFormulaOnRandomParameters)
{
    // A fixed seed keeps every round reproducible.
    std::mt19937 engine(20240607);
    auto pick = [&engine](std::initializer_list<double> values) {
        std::uniform_int_distribution<size_t> index(0, values.size() - 1);
        return *(values.begin() + index(engine));
    };
    // Adds a wiggle displacement to a code, truncates it and clamps it to the code range
    // -2048..2047.
    auto wiggled = [](int code, double add) { return int(std::clamp(code + add, -2048.0, 2047.0)); };
    const double fs = 10000;
    for (int round = 0; round < 20; ++round) {
        // plain gets only the wobble and serves as the reference. shared also gets both wiggles,
        // with random frequencies and amplitudes that include equal frequencies and zero
        // amplitudes.
        CBeamGuiding plain(nullptr), shared(nullptr);
        for (CBeamGuiding* b : {&plain, &shared}) b->m_SamplingFrequency = fs;
        shared.m_WobbleXFrequency = pick({100, 250});
        shared.m_WobbleYFrequency = pick({100, 250});
        plain.m_WobbleXFrequency = shared.m_WobbleXFrequency;
        plain.m_WobbleYFrequency = shared.m_WobbleYFrequency;
        shared.m_ContinuousWiggle = shared.m_DecayingWiggle = true;
        shared.m_DecayTime = 2;
        for (int k = 0; k < 4; ++k) {
            shared.m_WiggleFrequency[k] = pick({60, 300, 300.5});
            shared.m_WiggleAmplitude[k] = pick({0, 1, 3, 100});
            shared.m_DecayFrequency[k] = pick({60, 300, 1000});
            shared.m_DecayAmplitude[k] = pick({0, 2, 1000});
        }
        // Three foci of 3 ms with 1 ms hops: 30 focus frames and 10 hop frames each.
        CBeamPath path;
        std::uniform_int_distribution<LONG> coordinate(100000, 700000), size(0, 20000);
        for (int i = 0; i < 3; ++i)
            path.AddStop(MakePointStop({coordinate(engine), coordinate(engine)}, 3, {size(engine), size(engine)}));
        plain.SetBeamPath(&path, true);
        shared.SetBeamPath(&path, true);
        std::vector<int16_t> expected = plain.GetSamples();
        // Three blocks of 40 frames each (focus plus hop) at 10 kHz make 120 frames, or 480
        // samples.
        ASSERT_EQ(expected.size(), 480u);
        size_t focus = 0;
        for (const CBeamStop* stop : path.Stops()) {
            double x2, y2, x1, y1;
            PositionToVoltages(stop->m_Position.x, stop->m_Position.y, x2, y2);
            Pair1Voltages(x2, y2, x1, y1);
            // The wobble amplitude is size / 1000 × 0.15 / 4 in x and / 8 in y, capped at 0.15 V;
            // a width of 2000 gives 0.075 V.
            const double ax = std::min(std::fabs(stop->m_Size.x / 1000.0 * 0.15 / 4), 0.15);
            const double ay = std::min(std::fabs(stop->m_Size.y / 1000.0 * 0.15 / 8), 0.15);
            // Only the 30 focus frames of each 40-frame block carry the wobble; the 10 hop frames
            // are taken from plain as they are.
            for (size_t i = 40 * focus; i < 40 * focus + 30; ++i) {
                const double cx = std::cos(2 * 3.1415926535 * double(i) * shared.m_WobbleXFrequency / fs);
                const double cy = std::cos(2 * 3.1415926535 * double(i) * shared.m_WobbleYFrequency / fs);
                // Codes are volts × 2048 / 10, truncated and then clamped; only channels 0 and 2
                // wobble.
                EXPECT_EQ(expected[4 * i], std::clamp(int((cx * ax + x1) * 2048 / 10), -2048, 2047)) << i;
                EXPECT_EQ(expected[4 * i + 2], std::clamp(int((cy * ay + y1) * 2048 / 10), -2048, 2047)) << i;
            }
            ++focus;
        }
        // The continuous wiggle is added to all four channels of every one of the 120 frames.
        for (size_t i = 0; i < 120; ++i)
            for (int k = 0; k < 4; ++k)
                expected[4 * i + k] = wiggled(expected[4 * i + k], std::sin(6.283184 * shared.m_WiggleFrequency[k] * double(i) / fs) *
                                                                        shared.m_WiggleAmplitude[k]);
        // Each decaying wiggle covers 20 frames (2 ms at 10 kHz) after the hops that end at frames
        // 40 and 80, and the closing hop's wiggle wraps to frame 0. Its envelope falls linearly
        // from 1 at j = 0.
        for (size_t end : {40u, 80u, 0u}) {
            for (size_t j = 0; j < 20; ++j)
                for (int k = 0; k < 4; ++k)
                    expected[4 * (end + j) + k] =
                        wiggled(expected[4 * (end + j) + k], std::sin(6.283184 * shared.m_DecayFrequency[k] * double(j) / fs) *
                                                                 (1 - double(j) / 20) * shared.m_DecayAmplitude[k]);
        }
        // shared must equal the step-by-step reference, so sharing sines and skipping channels
        // without amplitude must change no code.
        EXPECT_EQ(shared.GetSamples(), expected) << "round " << round;
    }
}

}  // namespace

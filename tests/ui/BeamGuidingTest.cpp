/*
 * Checks how CBeamGuiding drives the waveform board through the bench's recording board. Each
 * board call is logged as text, so tests compare whole call sequences, and FailCall makes chosen
 * calls fail so the reports in Messages can be checked. kStartSequence400 and kStopToOffVoltages
 * are the sequences for starting a 400-sample waveform and for stopping to the off voltages.
 * Expected sequences are built from them with Concat. Scanning is the board's playing mode, kept
 * apart from the user's beam switch.
 */
#include "beam/BeamGuiding.h"

#include "BeamTestBench.h"
#include "beam/PathBuilder.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Tests with another length replace only the WFM_Load line at index 3.
const Texts kStartSequence400 = {
    "Timeout_Config(1, 180)",
    "WFM_DB_Config(1, 4, {0 1 2 3}, 1, 0, 0)",
    "WFM_Group_Setup(1, 4, {0 1 2 3}, 1)",
    "WFM_Load(1, 4, {0 1 2 3}, 400, 0, 0)",
    "WFM_Rate(100000, 0)",
    "WFM_ClockRate(1, 1, 0, -3, 200, 0)",
    "WFM_Group_Control(1, 1, 1)",
};

// Stopping ends by writing the default off voltages: -5 on channels 0 and 2, and 0 on channels 1
// and 3.
const Texts kStopToOffVoltages = {
    "WFM_Group_Control(1, 1, 0)",
    "WFM_DB_Config(1, 4, {0 1 2 3}, 0, 0, 0)",
    "AO_VWrite(1, 0, -5)",
    "AO_VWrite(1, 1, 0)",
    "AO_VWrite(1, 2, -5)",
    "AO_VWrite(1, 3, 0)",
};

// Takes a by value, so the shared constants stay unchanged.
Texts Concat(Texts a, const Texts& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class BeamGuidingTest : public BeamTestBench {
protected:
    BeamGuidingTest()
    {
        path.AddStop(MakePointStop({450000, 300000}, 1));  // 1 ms at 100 kHz: 100 frames, 400 samples
    }
    // Hardware present, a waveform of 400 samples playing, calls cleared.
    void StartScanning()
    {
        beam.InitialUpdate(true);
        beam.SetBeamPath(&path, false);
        beam.SetBeamOn(true);
        ASSERT_TRUE(beam.IsScanning());
        // Cleared so each test sees only the calls made by its own steps.
        board.ClearCalls();
    }

    CBeamPath path;
    CBeamGuiding beam{nullptr};
};

TEST_F(BeamGuidingTest, InitialUpdateConfiguresTheIntensityLineAndSetsItHigh)
{
    beam.InitialUpdate(true);
    EXPECT_EQ(board.CallTexts(), (Texts{"DIG_Line_Config(1, 0, 1, 1)", "DIG_Out_Line(1, 0, 1, 1)"}));
    EXPECT_TRUE(board.Line(1));
    EXPECT_TRUE(beam.IsBeamIntense());
    EXPECT_FALSE(beam.IsBeamOn());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BeamGuidingTest, WithoutHardwareNoBoardCallIsMadeButStateAndWaveformsWork)
{
    // false means no hardware: board calls are skipped, but state changes and waveform builds
    // still happen. ToggleBeam builds the pending 400 samples, while scanning stays off.
    beam.InitialUpdate(false);
    beam.SetBeamPath(&path, false);
    EXPECT_TRUE(beam.IsRebuildPending());
    EXPECT_TRUE(beam.ToggleBeam());
    EXPECT_TRUE(beam.IsBeamOn());
    EXPECT_FALSE(beam.IsRebuildPending());
    EXPECT_EQ(beam.GetSampleCount(), 400u);
    EXPECT_FALSE(beam.IsScanning());
    beam.SetBeamIntense(false);
    EXPECT_FALSE(beam.IsBeamIntense());
    beam.SetVoltages();
    // The second toggle turns the beam off and returns the new state.
    EXPECT_FALSE(beam.ToggleBeam());
    EXPECT_TRUE(board.Calls().empty());
}

TEST_F(BeamGuidingTest, BeamOnBuildsThePendingWaveformAndStartsTheBoardOnce)
{
    beam.InitialUpdate(true);
    board.ClearCalls();
    // false defers the build: the path is held, no samples exist yet, and no call is made.
    beam.SetBeamPath(&path, false);
    EXPECT_TRUE(beam.IsRebuildPending());
    EXPECT_TRUE(beam.GetSamples().empty());
    EXPECT_TRUE(board.Calls().empty());

    beam.SetBeamOn(true);
    EXPECT_EQ(board.CallTexts(), kStartSequence400);
    EXPECT_TRUE(board.IsPlaying());
    EXPECT_EQ(board.UpdateRate(), 100000.0);
    EXPECT_EQ(board.PlayedBuffer(), beam.GetSamples());

    board.ClearCalls();
    // Already on, so nothing is started a second time.
    beam.SetBeamOn(true);
    EXPECT_TRUE(board.Calls().empty());

    EXPECT_FALSE(beam.ToggleBeam());
    EXPECT_EQ(board.CallTexts(), kStopToOffVoltages);
    EXPECT_FALSE(board.IsPlaying());
    EXPECT_EQ(board.Voltage(0), -5.0);
    EXPECT_EQ(board.Voltage(2), -5.0);
}

TEST_F(BeamGuidingTest, SameLengthWhileScanningReplacesTheBufferInPlaceWithoutBoardCalls)
{
    StartScanning();
    // The registered pointer is kept to show that a same-length update writes into the buffer the
    // board already holds instead of loading a new one.
    const int16_t* registered = board.LoadedBuffer();
    const std::vector<int16_t> before = board.PlayedBuffer();
    std::vector<int16_t> other(400, 7);
    const int rewrites = board.BufferRewrites();

    // false leaves the played samples alone. true below copies the new ones in, and neither makes
    // a board call.
    beam.SwitchScanningModeOn(400, other.data(), false);
    EXPECT_TRUE(board.Calls().empty());
    EXPECT_EQ(board.PlayedBuffer(), before);
    EXPECT_EQ(board.BufferRewrites(), rewrites);

    beam.SwitchScanningModeOn(400, other.data(), true);
    EXPECT_TRUE(board.Calls().empty());
    EXPECT_EQ(board.LoadedBuffer(), registered);
    EXPECT_EQ(board.PlayedBuffer(), other);
    // A board that plays its own copy is told, after the buffer was rewritten as a whole.
    EXPECT_EQ(board.BufferRewrites(), rewrites + 1);
}

TEST_F(BeamGuidingTest, NewLengthWhileScanningRestartsThroughTheOffVoltages)
{
    StartScanning();
    std::vector<int16_t> longer(800, 3);
    const int rewrites = board.BufferRewrites();
    beam.SwitchScanningModeOn(800, longer.data(), false);
    Texts expected = Concat(kStopToOffVoltages, kStartSequence400);
    // Index 3 of the start part is the WFM_Load line, and only its sample count changes, from 400
    // to 800.
    expected[kStopToOffVoltages.size() + 3] = "WFM_Load(1, 4, {0 1 2 3}, 800, 0, 0)";
    EXPECT_EQ(board.CallTexts(), expected);
    EXPECT_EQ(board.PlayedBuffer(), longer);
    EXPECT_EQ(board.BufferRewrites(), rewrites);  // loaded anew instead
}

TEST_F(BeamGuidingTest, SwitchingOffWhileNotScanningNeitherStoresNorWritesTheVoltages)
{
    beam.InitialUpdate(true);
    board.ClearCalls();
    // Not scanning: no call is made and the given voltages are not kept, so SetVoltages writes 0
    // to all four channels.
    beam.SwitchScanningModeOff(1, 2, 3, 4);
    EXPECT_TRUE(board.Calls().empty());
    beam.SetVoltages();
    EXPECT_EQ(board.CallTexts(),
              (Texts{"AO_VWrite(1, 0, 0)", "AO_VWrite(1, 1, 0)", "AO_VWrite(1, 2, 0)", "AO_VWrite(1, 3, 0)"}));
}

TEST_F(BeamGuidingTest, SwitchingOffWhileScanningHoldsTheGivenVoltages)
{
    StartScanning();
    beam.SwitchScanningModeOff(1.5, -2, 3, -4);
    EXPECT_FALSE(beam.IsScanning());
    EXPECT_TRUE(beam.IsBeamOn());  // the user's switch is not the board's mode
    EXPECT_EQ(board.Voltage(0), 1.5);
    EXPECT_EQ(board.Voltage(1), -2.0);
    EXPECT_EQ(board.Voltage(2), 3.0);
    EXPECT_EQ(board.Voltage(3), -4.0);
}

TEST_F(BeamGuidingTest, NoSamplesOrNoHardwareLeaveScanningOff)
{
    beam.InitialUpdate(true);
    board.ClearCalls();
    // A null sample pointer with hardware present leaves scanning off and makes no call.
    beam.SwitchScanningModeOn(400, nullptr, true);
    EXPECT_FALSE(beam.IsScanning());
    EXPECT_TRUE(board.Calls().empty());
}

TEST_F(BeamGuidingTest, AFailedCallIsReportedWithItsDescriptionAndTheSequenceGoesOn)
{
    beam.InitialUpdate(true);
    beam.SetBeamPath(&path, false);
    board.ClearCalls();
    // The failed load is reported, but the rest of the sequence still runs and scanning counts as
    // on.
    board.FailCall("WFM_Load", BoardStatus::kBadArgument);
    beam.SetBeamOn(true);
    EXPECT_EQ(board.CallTexts(), kStartSequence400);
    EXPECT_TRUE(beam.IsScanning());
    ASSERT_EQ(Messages().size(), 2u);  // the failed load, then the start without a waveform
    EXPECT_EQ(Messages()[0], "CBeamGuiding::SwitchScanningModeOn WFM_Load\nBoard error -7: argument out of range");
    EXPECT_EQ(Messages()[1].rfind("CBeamGuiding::SwitchScanningModeOn WFM_Group_Control/START\n", 0), 0u);
}

TEST_F(BeamGuidingTest, WarningsAreReportedStoppingIsNot)
{
    StartScanning();
    // Both stop calls fail without any message. Only the warning for 12.5, which lies beyond the
    // output range, is reported, and the board clamps channel 0 to 10.
    board.FailCall("WFM_Group_Control", BoardStatus::kBadArgument);
    board.FailCall("WFM_DB_Config", BoardStatus::kBadArgument);
    beam.SwitchScanningModeOff(12.5, 0, 0, 0);  // beyond the output range: the board warns
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "CBeamGuiding::SetVoltages AO_VWrite0\nBoard warning 1: output voltage limited to the output range");
    EXPECT_EQ(board.Voltage(0), 10.0);
}

TEST_F(BeamGuidingTest, EveryCallSiteReportsWithItsOwnDescription)
{
    beam.InitialUpdate(true);
    board.ClearCalls();
    // Each listed function is made to fail. SetVoltages reports each of its four writes by
    // channel, and the start message appears in the list as well.
    for (const char* function : {"DIG_Out_Line", "AO_VWrite", "Timeout_Config", "WFM_DB_Config", "WFM_Group_Setup",
                                 "WFM_Rate", "WFM_ClockRate"})
        board.FailCall(function, BoardStatus::kBadArgument, 4);
    beam.SetBeamIntense(true);
    beam.SetVoltages();
    beam.SetBeamPath(&path, true);
    beam.SetBeamOn(true);
    std::vector<std::string> descriptions;
    // Only the first line of each message, the part before '\n', is compared.
    for (const CString& message : Messages()) descriptions.push_back(message.substr(0, message.find('\n')));
    EXPECT_EQ(descriptions, (Texts{
                                "CBeamGuiding::SetBeamIntense DIG_Out_Line",
                                "CBeamGuiding::SetVoltages AO_VWrite0",
                                "CBeamGuiding::SetVoltages AO_VWrite1",
                                "CBeamGuiding::SetVoltages AO_VWrite2",
                                "CBeamGuiding::SetVoltages AO_VWrite3",
                                "CBeamGuiding::SwitchScanningModeOn Timeout_Config",
                                "CBeamGuiding::SwitchScanningModeOn WFM_DB_Config",
                                "CBeamGuiding::SwitchScanningModeOn WFM_Group_Setup",
                                "CBeamGuiding::SwitchScanningModeOn WFM_Rate",
                                "CBeamGuiding::SwitchScanningModeOn WFM_ClockRate",
                                "CBeamGuiding::SwitchScanningModeOn WFM_Group_Control/START",
                            }));
}

TEST_F(BeamGuidingTest, DestructionLeavesTheIntensityLowAndTheOutputsAtTheOffVoltages)
{
    {
        // At the end of this scope the destructor sets the intensity line low first, then stops
        // through the off voltages.
        CBeamGuiding scoped(nullptr);
        scoped.InitialUpdate(true);
        scoped.SetBeamPath(&path, true);
        scoped.SetBeamOn(true);
        ASSERT_TRUE(board.IsPlaying());
        board.ClearCalls();
    }
    EXPECT_EQ(board.CallTexts(), Concat({"DIG_Out_Line(1, 0, 1, 0)"}, kStopToOffVoltages));
    EXPECT_FALSE(board.Line(1));
    EXPECT_FALSE(board.IsPlaying());
    EXPECT_EQ(board.Voltage(0), -5.0);
}

TEST_F(BeamGuidingTest, ANullPathStopsScanningAndLeavesNothingToReplay)
{
    StartScanning();
    // A null path stops scanning at once. Switching the beam off and on again then finds nothing
    // to build and makes no call.
    beam.SetBeamPath(nullptr, false);
    EXPECT_EQ(board.CallTexts(), kStopToOffVoltages);
    EXPECT_EQ(beam.GetBeamPath(), nullptr);
    board.ClearCalls();
    beam.SetBeamOn(false);
    beam.SetBeamOn(true);
    EXPECT_FALSE(beam.IsScanning());
    EXPECT_TRUE(board.Calls().empty());
}

TEST_F(BeamGuidingTest, ANewPathWhileScanningIsPlayedAtOnce)
{
    StartScanning();
    // A copy whose only stop moves to (0, 0) keeps the length of 400 samples, so it replaces the
    // played buffer in place.
    CBeamPath moved(path);
    (*moved.Stops().begin())->m_Position = CPoint(0, 0);
    beam.SetBeamPath(&moved, false);
    EXPECT_TRUE(board.Calls().empty());  // same length: replaced in place
    const std::vector<int16_t> played = board.PlayedBuffer();
    ASSERT_EQ(played.size(), 400u);
    EXPECT_EQ(std::vector<int16_t>(played.begin(), played.begin() + 4), (std::vector<int16_t>{-395, 1419, 440, 727}));
}

}  // namespace

/*
 * Checks the beam guiding parameter dialog opened by CBeamGuiding::EditParameters. Each test
 * queues a dialog script on the bench's host, then calls EditParameters, and the script works on
 * the open dialog in order: inspecting controls, typing text, setting check boxes and pressing
 * buttons. The tests cover how values show, refusal of out-of-range values with their messages,
 * check boxes, cancel, and what OK does to a held beam path, depending on whether the board is
 * scanning.
 */
#include "beam/BeamGuiding.h"
#include "beam/BeamGuidingDlg.h"

#include "BeamTestBench.h"
#include "beam/PathBuilder.h"

#include <gtest/gtest.h>

namespace {

class BeamGuidingDlgTest : public BeamTestBench {
protected:
    // A fresh object under test for each test, built with a null argument; the bench supplies the
    // host, the board and the Messages log.
    CBeamGuiding beam{nullptr};
};

TEST_F(BeamGuidingDlgTest, ShowsWholeNumbersAndOkWithoutChangeTruncatesTheParameters)
{
    // Fractions that the dialog shows truncated: 1.5 shows as 1 and 2999.9 as 2999. DAC2's off
    // voltage of -2.5 keeps its fraction.
    beam.m_HopTime = 1.5;
    beam.m_LaserCellOverlap = 2999.9;
    beam.m_DecayAmplitude[3] = 7.8;
    beam.m_OffVoltageDAC2 = -2.5;
    // Queued before EditParameters, which returns only after the script has pressed a button; the
    // assertions below therefore see the values that OK stored.
    host.QueueDialog()
        .Then([](CDialog& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), "Beam guiding parameters");
            EXPECT_EQ(dlg.GetTemplateId(), 154u);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_HOP_TIME), "1");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_LASER_CELL_OVERLAP), "2999");
            // Fields this test never sets show the object's own defaults.
            EXPECT_EQ(dlg.GetDlgItemText(IDC_SAMPLING_FREQUENCY), "100000");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_OFF_VOLTAGE_DAC0), "-5");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_OFF_VOLTAGE_DAC2), "-2.5");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_WIGGLE_DAC1_FREQUENCY), "60");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_DECAY_DAC3_AMPLITUDE), "7");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_RESTING_TIME), "100");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_FIXPOINT_DAC2_VOLTAGE), "5");
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SINUS_SWEEP), 0u);
        })
        .Press(IDOK);
    beam.EditParameters();
    // 1.5 comes back as 1.0 because OK stores what the field showed, so truncation happens even
    // when nothing was typed.
    EXPECT_EQ(beam.m_HopTime, 1.0);
    EXPECT_EQ(beam.m_LaserCellOverlap, 2999.0);
    EXPECT_EQ(beam.m_DecayAmplitude[3], 7.0);
    EXPECT_EQ(beam.m_OffVoltageDAC2, -2.5);
    EXPECT_EQ(beam.m_SamplingFrequency, 100000.0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BeamGuidingDlgTest, ValuesOutsideTheirRangesAreRefusedAndTheDialogStaysOpen)
{
    struct Case {
        int id;
        const char* refused;
        const char* message;
        const char* accepted;
    };
    // Each case gives a value just outside the range, the exact refusal message, and a value at or
    // inside the bound that is then accepted.
    const Case cases[] = {
        {IDC_LASER_CELL_OVERLAP, "100001", "Please enter an integer between 0 and 100000.", "100000"},
        {IDC_SCAN_SPEED, "-1", "Please enter an integer between 0 and 1000000.", "1000000"},
        {IDC_HOP_TIME, "10001", "Please enter an integer between 0 and 10000.", "0"},
        {IDC_SAMPLING_FREQUENCY, "999", "Please enter an integer between 1000 and 1000000.", "1000"},
        {IDC_OFF_VOLTAGE_DAC0, "10.5", "Please enter a number between -10 and 10.", "-10"},
        {IDC_WOBBLE_Y_FREQUENCY, "0", "Please enter an integer between 1 and 1000.", "1000"},
        {IDC_WIGGLE_DAC3_FREQUENCY, "10001", "Please enter an integer between 0 and 10000.", "10000"},
        {IDC_WIGGLE_DAC0_AMPLITUDE, "101", "Please enter an integer between 0 and 100.", "100"},
        {IDC_DECAY_DAC0_AMPLITUDE, "1001", "Please enter an integer between 0 and 1000.", "1000"},
        {IDC_DECAY_DAC1_AMPLITUDE, "101", "Please enter an integer between 0 and 100.", "100"},
        {IDC_DECAY_TIME, "1001", "Please enter an integer between 0 and 1000.", "1000"},
        {IDC_RESTING_TIME, "-1", "Please enter an integer between 0 and 1000.", "0"},
        {IDC_FIXPOINT_DAC3_VOLTAGE, "-10.5", "Please enter a number between -10 and 10.", "-7.25"},
    };
    // All thirteen cases chain onto one script, because a refused OK leaves the dialog open; only
    // the final Press(IDOK) is expected to pass validation.
    CScriptedHost::DialogScript& script = host.QueueDialog();
    std::vector<CString> expected;
    for (const Case& c : cases) {
        script.Text(c.id, c.refused).Press(IDOK).Text(c.id, c.accepted);
        expected.push_back(c.message);
    }
    script.Press(IDOK);
    beam.EditParameters();
    // One refusal per case, in case order.
    EXPECT_EQ(Messages(), expected);

    // The accepted values, including -7.25 for a field that takes fractions, are what reach the
    // object.
    EXPECT_EQ(beam.m_LaserCellOverlap, 100000.0);
    EXPECT_EQ(beam.m_ScanSpeed, 1000000.0);
    EXPECT_EQ(beam.m_HopTime, 0.0);
    EXPECT_EQ(beam.m_SamplingFrequency, 1000.0);
    EXPECT_EQ(beam.m_OffVoltageDAC0, -10.0);
    EXPECT_EQ(beam.m_WobbleYFrequency, 1000.0);
    EXPECT_EQ(beam.m_WiggleFrequency[3], 10000.0);
    EXPECT_EQ(beam.m_WiggleAmplitude[0], 100.0);
    EXPECT_EQ(beam.m_DecayAmplitude[0], 1000.0);
    EXPECT_EQ(beam.m_DecayAmplitude[1], 100.0);
    EXPECT_EQ(beam.m_DecayTime, 1000.0);
    EXPECT_EQ(beam.m_RestingTime, 0);
    EXPECT_EQ(beam.m_FixpointVoltage[3], -7.25f);
}

TEST_F(BeamGuidingDlgTest, CheckBoxesSwitchTheFlags)
{
    host.QueueDialog()
        .Then([](CDialog& dlg) {
            EXPECT_EQ(dlg.FindControl(IDC_DECAYING_WIGGLE)->text, "Linear decaying wiggle after hop");
            EXPECT_EQ(dlg.FindControl(IDC_HOP_FOR_ONE_BEAM)->text, "Hop also for one beam");
        })
        .Value(IDC_SINUS_SWEEP, 1)
        .Value(IDC_CONTINUOUS_WIGGLE, 1)
        .Value(IDC_DECAYING_WIGGLE, 1)
        .Value(IDC_HOP_TO_FIXPOINT, 1)
        .Value(IDC_HOP_FOR_ONE_BEAM, 1)
        .Press(IDOK);
    beam.EditParameters();
    EXPECT_TRUE(beam.m_SinusSweep);
    EXPECT_TRUE(beam.m_ContinuousWiggle);
    EXPECT_TRUE(beam.m_DecayingWiggle);
    EXPECT_EQ(beam.m_HopToFixpoint, 1);
    EXPECT_EQ(beam.m_HopAlsoForOneBeam, 1);
}

TEST_F(BeamGuidingDlgTest, CancelChangesNothing)
{
    // The script runs only inside EditParameters, so queuing it before setting m_HopTime is
    // harmless.
    host.QueueDialog().Text(IDC_HOP_TIME, "5").Value(IDC_SINUS_SWEEP, 1).Press(IDCANCEL);
    beam.m_HopTime = 1.5;
    beam.EditParameters();
    // Cancel keeps the hop time of 1.5 and the unchecked sinus sweep, despite the typed 5 and the
    // checked box.
    EXPECT_EQ(beam.m_HopTime, 1.5);
    EXPECT_FALSE(beam.m_SinusSweep);
}

TEST_F(BeamGuidingDlgTest, AfterABuildWithHopToFixpointTheHopTimeShowsZero)
{
    // The dialog must show hop time 0 even though m_HopTime itself was never set to 0.
    beam.m_HopToFixpoint = 1;
    CBeamPath path;
    path.AddStop(MakePointStop({450000, 300000}, 1));
    beam.SetBeamPath(&path, false);
    host.QueueDialog().Then([](CDialog& dlg) { EXPECT_EQ(dlg.GetDlgItemText(IDC_HOP_TIME), "0"); }).Press(IDCANCEL);
    beam.EditParameters();
}

TEST_F(BeamGuidingDlgTest, OkWhileScanningRebuildsAndReplaysTheHeldPath)
{
    CBeamPath path;
    path.AddStop(MakePointStop({450000, 300000}, 1));
    beam.InitialUpdate(true);
    beam.SetBeamPath(&path, false);
    beam.SetBeamOn(true);
    // One stop of 1 ms at 100 kHz gives 100 frames, which is 400 samples.
    ASSERT_EQ(board.LoadedCount(), 400u);

    // At 50000 the same 1 ms gives 50 frames, or 200 samples. While scanning, OK rebuilds at once,
    // reloads the board and keeps it playing at the new rate.
    host.QueueDialog().Text(IDC_SAMPLING_FREQUENCY, "50000").Press(IDOK);
    beam.EditParameters();
    EXPECT_EQ(beam.GetSampleCount(), 200u);
    EXPECT_TRUE(board.IsPlaying());
    EXPECT_EQ(board.LoadedCount(), 200u);
    EXPECT_EQ(board.UpdateRate(), 50000.0);
}

TEST_F(BeamGuidingDlgTest, OkWhileNotScanningLeavesTheRebuildForTheBeamSwitch)
{
    CBeamPath path;
    path.AddStop(MakePointStop({450000, 300000}, 1));
    // true builds right away, so no rebuild is pending and 400 samples exist. OK then only marks a
    // rebuild and keeps the old 400 samples.
    beam.SetBeamPath(&path, true);
    ASSERT_FALSE(beam.IsRebuildPending());
    host.QueueDialog().Text(IDC_SAMPLING_FREQUENCY, "50000").Press(IDOK);
    beam.EditParameters();
    EXPECT_TRUE(beam.IsRebuildPending());
    EXPECT_EQ(beam.GetSampleCount(), 400u);
}

TEST_F(BeamGuidingDlgTest, OkWithoutAHeldPathChangesTheParametersOnly)
{
    // Without a path, OK stores the hop time but builds nothing and leaves no rebuild pending.
    host.QueueDialog().Text(IDC_HOP_TIME, "3").Press(IDOK);
    beam.EditParameters();
    EXPECT_EQ(beam.m_HopTime, 3.0);
    EXPECT_FALSE(beam.IsRebuildPending());
    EXPECT_EQ(beam.GetBeamPath(), nullptr);
    EXPECT_TRUE(beam.GetSamples().empty());
}

}  // namespace

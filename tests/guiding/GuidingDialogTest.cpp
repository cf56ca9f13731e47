/*
 * Drives the guiding parameters dialog that CGuiding::EditParameters opens, using scripted input
 * from CScriptedHost, and checks how CGuiding::SetActive keeps the time of the last step. The
 * kFields table ties each edit control to its CGuiding member through a pointer to member, along
 * with its accepted range and its default text. One loop can therefore fill, read or compare every
 * parameter. A VirtualClock installed by ScopedClock makes the times CGuiding reads controllable,
 * and tests advance it by whole seconds.
 */
#include "framework/Dialog.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "platform/Clock.h"
#include "resource/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class GuidingDialogTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the clock must come before scopedClock, which
    // binds to it. Both must come before guiding, whose constructor reads the time that
    // SetActiveKeepsTheTimeOfTheFirstActivation measures from.
    VirtualClock clock;
    ScopedClock scopedClock{clock};
    CScriptedHost host;
    CGuiding guiding;
};

// Every parameter of the dialog with a value inside its range that differs from the default.
struct Field {
    int id;
    LONG CGuiding::*member;
    // Bounds are inclusive: the dialog accepts min and max and refuses min - 1 and max + 1,
    // showing RangeMessage(min, max).
    LONG min, max;
    const char* shown;  // the default as the dialog shows it
};
const Field kFields[] = {
    {IDC_BEAM_ADVANCE, &CGuiding::m_BeamAdvance, -50000, 50000, "0"},
    {IDC_MAX_STEP_SIZE, &CGuiding::m_MaxStepSize, 0, 100000, "1000"},
    {IDC_EXAMINED_SURROUNDING, &CGuiding::m_ExaminedSurrounding, 0, 10000, "0"},
    {IDC_STOP_AFTER_STEP, &CGuiding::m_StopAfterStep, 0, 10, "8"},
    {IDC_EDGE_FILTER_START, &CGuiding::m_EdgeFilterStart, 0, 5, "4"},
    {IDC_EDGE_FILTER_STOP, &CGuiding::m_EdgeFilterStop, 0, 5, "4"},
    {IDC_MEDIAN_LEVEL, &CGuiding::m_MedianLevel, 0, 500, "100"},
    {IDC_MEDIAN_SIZE, &CGuiding::m_MedianSize, 0, 100, "3"},
    {IDC_CROP_BORDERS_SIZE, &CGuiding::m_CropBordersSize, 0, 100, "10"},
    {IDC_FILL_GAPS_FROM_STEP4, &CGuiding::m_FillGapsFrom4, 0, 100, "0"},
    {IDC_FILL_GAPS_TO_STEP4, &CGuiding::m_FillGapsTo4, 0, 100, "0"},
    {IDC_ERASE_SMALLER_STEP5, &CGuiding::m_EraseSmallerThan5, 0, 100000, "0"},
    {IDC_FILL_GAPS_FROM_STEP6, &CGuiding::m_FillGapsFrom6, 0, 100, "2"},
    {IDC_FILL_GAPS_TO_STEP6, &CGuiding::m_FillGapsTo6, 0, 100, "2"},
    {IDC_ERASE_SMALLER_STEP7, &CGuiding::m_EraseSmallerThan7, 0, 1000000, "10000"},
    {IDC_FLOOD_FILL_OUTSIDE_SIZE, &CGuiding::m_FloodFillOutsideSize, 0, 10000000, "10000"},
};

// Builds the refusal text the dialog is expected to show for a field; the bounds go through int to
// match the %d conversions.
CString RangeMessage(LONG min, LONG max)
{
    return Format("Please enter an integer between %d and %d.", int(min), int(max));
}

TEST_F(GuidingDialogTest, ShowsTheParametersAndItsLabels)
{
    host.QueueDialog()
        .Then([](CDialog& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), "Guiding dialog");
            EXPECT_EQ(dlg.GetTemplateId(), 141u);
            for (const Field& f : kFields) EXPECT_EQ(dlg.GetDlgItemText(f.id), f.shown) << f.id;
            EXPECT_EQ(dlg.GetControlValue(IDC_NO_GUIDING), 0);
            EXPECT_EQ(dlg.GetControlValue(IDC_CONSTANT_VELOCITY), 0);
            EXPECT_EQ(dlg.GetControlValue(IDC_FEEDBACK_GUIDING), 1);
            std::vector<CString> texts;
            for (const ControlState& c : dlg.GetControls()) texts.push_back(c.text);
            for (const char* label :
                 {"No Guiding", "Constant velocity", "Feedback guiding", "Beam advance", "nm", "Max stepsize",
                  "Examined surrounding:", "Pixel", "Stop after Step No:", "1. Edge filter. Start:", "Stop:",
                  "2. Median. Level:", "%   Size:", "3. Crop borders. Size:", "4. Fill gaps. From", "to",
                  "5. Erase smaller than", "6. Fill gaps. From", "7. Erase smaller than",
                  "8. Flood fill outside. Size:", "Guiding method", "Feedback guiding parameters", "OK", "Cancel"})
                EXPECT_NE(std::find(texts.begin(), texts.end(), CString(label)), texts.end()) << label;
        })
        .Press(IDCANCEL);
    guiding.EditParameters();
    EXPECT_EQ(host.Dialogs().size(), 1u);
}

TEST_F(GuidingDialogTest, OkTakesEveryValueAndTheMethod)
{
    // Three quarters into each range: a value differing from every default.
    auto middle = [](const Field& f) { return f.min + (f.max - f.min) / 4 * 3; };
    CScriptedHost::DialogScript& script = host.QueueDialog();
    // middle divides before it multiplies. For the beam advance, 100000 / 4 * 3 = 75000, giving
    // -50000 + 75000 = 25000. For the stop step, 10 / 4 * 3 = 6, which differs from the default 8.
    for (const Field& f : kFields) script.Text(f.id, Format("%d", int(middle(f))));
    script.Value(IDC_CONSTANT_VELOCITY, 1).Press(IDOK);
    guiding.EditParameters();
    for (const Field& f : kFields) EXPECT_EQ(guiding.*f.member, middle(f)) << f.id;
    EXPECT_EQ(guiding.m_Method, CGuiding::kConstantVelocity);
    EXPECT_TRUE(host.MessageTexts().empty());
}

TEST_F(GuidingDialogTest, ValuesOutsideTheirRangesAreRefusedAndTheDialogStaysOpen)
{
    CScriptedHost::DialogScript& script = host.QueueDialog();
    std::vector<CString> expected;
    // Each field in turn gets min - 1 and then max + 1, each followed by OK. Each value is refused
    // with one message and the dialog stays open. Then min is entered, so only one field is ever
    // out of range; fields not yet reached still hold their valid defaults.
    for (const Field& f : kFields) {
        script.Text(f.id, Format("%d", int(f.min - 1))).Press(IDOK).Text(f.id, Format("%d", int(f.max) + 1)).Press(IDOK);
        script.Text(f.id, Format("%d", int(f.min)));
        expected.push_back(RangeMessage(f.min, f.max));
        expected.push_back(RangeMessage(f.min, f.max));
    }
    // This last OK finds every field at its minimum and closes the dialog.
    script.Press(IDOK);
    guiding.EditParameters();
    EXPECT_EQ(host.MessageTexts(), expected);
    for (const Field& f : kFields) EXPECT_EQ(guiding.*f.member, f.min) << f.id;
}

TEST_F(GuidingDialogTest, CancelChangesNothingAndARefusedBeamAdvanceIsNotTaken)
{
    // The beam advance -60000 lies below -50000, so OK is refused with a single message. Cancel
    // then closes the dialog, so neither the valid step size nor the No Guiding choice is taken.
    host.QueueDialog()
        .Text(IDC_BEAM_ADVANCE, "-60000")
        .Text(IDC_MAX_STEP_SIZE, "5")
        .Value(IDC_NO_GUIDING, 1)
        .Press(IDOK)
        .Press(IDCANCEL);
    guiding.EditParameters();
    EXPECT_EQ(host.MessageTexts(), std::vector<CString>{RangeMessage(-50000, 50000)});
    const CGuiding defaults;
    for (const Field& f : kFields) EXPECT_EQ(guiding.*f.member, defaults.*f.member) << f.id;
    EXPECT_EQ(guiding.m_Method, CGuiding::kFeedbackGuiding);
}

TEST_F(GuidingDialogTest, AMethodTheDialogCannotShowStaysUnlessOneIsChosen)
{
    // 7 matches none of the three method buttons, so none is checked, and an OK without a choice
    // must keep it.
    guiding.m_Method = 7;
    host.QueueDialog().Press(IDOK);
    guiding.EditParameters();
    EXPECT_EQ(guiding.m_Method, 7);
    host.QueueDialog().Value(IDC_FEEDBACK_GUIDING, 1).Press(IDOK);
    guiding.EditParameters();
    EXPECT_EQ(guiding.m_Method, CGuiding::kFeedbackGuiding);
}

TEST_F(GuidingDialogTest, SetActiveKeepsTheTimeOfTheFirstActivation)
{
    // Trace: guiding is constructed at time t, and the first activation 10 s later gives t + 10.
    // Activating again while active keeps that time, and deactivating then waiting 5 s changes
    // nothing. Reactivating 25 s after t gives first + 15.
    const CTime constructed = guiding.GetLastStepTime();
    clock.AdvanceSeconds(10);
    guiding.SetActive(true);
    const CTime first = guiding.GetLastStepTime();
    EXPECT_EQ((first - constructed).GetTotalSeconds(), 10);
    clock.AdvanceSeconds(10);
    guiding.SetActive(true);
    EXPECT_EQ(guiding.GetLastStepTime(), first);
    EXPECT_TRUE(guiding.IsActive());
    guiding.SetActive(false);
    clock.AdvanceSeconds(5);
    EXPECT_EQ(guiding.GetLastStepTime(), first);
    guiding.SetActive(true);
    EXPECT_EQ((guiding.GetLastStepTime() - first).GetTotalSeconds(), 15);
}

}  // namespace

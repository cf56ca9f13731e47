/*
 * Drives each application menu command through a scripted host that queues edits to dialog
 * controls and button presses, then checks what the application and its guiding, beam and
 * acquisition objects hold afterwards. A refused value shows a range message and keeps the dialog
 * open, so later queued steps act on the same dialog. OK writes the shown values back and Cancel
 * leaves them as they were. Every test gets a fresh application built in a temporary working
 * directory.
 */
#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "framework/Dialog.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "resource/Resource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class AppDialogsTest : public ::testing::Test {
protected:
    // Only the subsystem objects are created, without InitInstance, so the dialogs edit real
    // guiding, beam and acquisition objects with no devices or run involved.
    AppDialogsTest() : m_Cwd(m_Dir) { m_App.CreateSubsystemObjects(); }

    // m_Dir is declared before m_Cwd because m_Cwd is built from it.
    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    CScriptedHost m_Host;
    CMorvaxApp m_App;
};

TEST_F(AppDialogsTest, GeneralPropertiesRefusesOutOfRangeValuesAndWritesBackOnOk)
{
    // The first OK carries a cache size of 500, outside 1..100, and is refused. The second carries
    // 1001 for the auto-save interval, outside 0..1000, and is also refused. The third, with 0, is
    // taken. That gives the two messages checked below.
    m_Host.QueueDialog()
        .Then([](CDialog& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), "General properties");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_IMAGE_CACHE_SIZE), "1");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_DATA_DIRECTORY), "Data/");
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_HARDWARE_ACCESS), 1u);
        })
        .Text(IDC_IMAGE_CACHE_SIZE, "500")
        .Press(IDOK)
        .Text(IDC_IMAGE_CACHE_SIZE, "5")
        .Text(IDC_LASER_SIZE_Y, "2000")
        .Text(IDC_TEST_PICTURE_NAME, "/pictures/t2.bmp")
        .Value(IDC_FORCE_TEST_PICTURE, 1)
        .Text(IDC_AUTO_SAVE_INTERVAL, "1001")
        .Press(IDOK)
        .Text(IDC_AUTO_SAVE_INTERVAL, "0")
        .Press(IDOK);
    m_App.OnCmdMsg(ID_GENERAL_PROPERTIES);

    EXPECT_EQ(m_Host.MessageTexts(), (std::vector<CString>{"Please enter an integer between 1 and 100.",
                                                           "Please enter an integer between 0 and 1000."}));
    EXPECT_EQ(m_App.m_ImageCacheSize, 5);
    // Only the Y size was edited, so X keeps the 1000 that the dialog showed.
    EXPECT_EQ(m_App.m_LaserSize, CSize(1000, 2000));
    EXPECT_EQ(m_App.m_AutoSaveInterval, 0);
    EXPECT_EQ(m_App.GetAcquisition()->GetTestPictureName(), "/pictures/t2.bmp");
    EXPECT_TRUE(m_App.GetAcquisition()->m_ForceTestPicture);
}

TEST_F(AppDialogsTest, CancelledGeneralPropertiesChangeNothing)
{
    m_Host.QueueDialog().Text(IDC_PREVIEW_SHRINK, "20").Press(IDCANCEL);
    m_App.OnCmdMsg(ID_GENERAL_PROPERTIES);
    // Cancel drops the edit of 20, so the preview shrink keeps its 10.
    EXPECT_EQ(m_App.m_PreviewShrink, 10);
}

TEST_F(AppDialogsTest, ReferenceImageShowsTheCurrentModeAndTakesTheNewOne)
{
    // Mode 1 shows up as the relative button checked and the fixed button clear.
    m_App.m_ReferenceMode = 1;
    m_Host.QueueDialog()
        .Then([](CDialog& dlg) {
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_REFERENCE_FIX), 0u);
            EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_REFERENCE_RELATIVE), 1u);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_REFERENCE_OFFSET), "10");
        })
        .Value(IDC_REFERENCE_FIX, 1)
        .Text(IDC_REFERENCE_NUMBER, "42")
        .Press(IDOK);
    m_App.OnCmdMsg(ID_REFERENCE_IMAGE);
    EXPECT_EQ(m_App.m_ReferenceMode, 0);
    EXPECT_EQ(m_App.m_ReferenceNumber, 42);
    // The offset shown as 10 was not edited and is written back unchanged.
    EXPECT_EQ(m_App.m_ReferenceOffset, 10);
}

TEST_F(AppDialogsTest, BeamGuidingCommandEditsTheBeamParameters)
{
    m_Host.QueueDialog().Text(IDC_HOP_TIME, "7").Press(IDOK);
    m_App.OnCmdMsg(ID_BEAM_GUIDING);
    ASSERT_EQ(m_Host.Dialogs().size(), 1u);
    EXPECT_EQ(m_Host.Dialogs()[0].templateId, IDD_BEAM_GUIDING);
    EXPECT_EQ(m_App.GetBeamGuiding()->m_HopTime, 7.0);
}

TEST_F(AppDialogsTest, BeamstopTemplateCommandEditsTheTemplateThatIsStored)
{
    // 20001 lies outside 0..10000 and is refused. The dialog stays open and the queued 350 is then
    // taken.
    m_Host.QueueDialog().Text(IDC_FOCUS_DWELL_TIME, "20001").Press(IDOK).Text(IDC_FOCUS_DWELL_TIME, "350").Press(IDOK);
    m_App.OnCmdMsg(ID_BEAMSTOP_TEMPLATE);
    EXPECT_EQ(m_Host.MessageTexts(), std::vector<CString>{"Please enter an integer between 0 and 10000."});
    EXPECT_EQ(m_App.GetBeamStopTemplate().m_Dwell, 350);
}

TEST_F(AppDialogsTest, GuidingAndDataExtractionCommandsEditTheGuidingObject)
{
    m_Host.QueueDialog().Value(IDC_CONSTANT_VELOCITY, 1).Press(IDOK);
    m_App.OnCmdMsg(ID_GUIDING);
    m_Host.QueueDialog().Value(IDC_AXON_AREA, 0).Press(IDOK);
    m_App.OnCmdMsg(ID_DATA_EXTRACTION);
    EXPECT_EQ(m_App.GetGuiding()->m_Method, CGuiding::kConstantVelocity);
    EXPECT_FALSE(m_App.GetGuiding()->m_AxonArea);
    // Only the axon area box was cleared, so the cell area keeps its checked value.
    EXPECT_TRUE(m_App.GetGuiding()->m_CellArea);
}

// What a dialog shows: every control's text and value, in table order.
std::vector<std::pair<CString, int>> ShownValues(const CDialog& dlg)
{
    // Pairs are taken in the dialog's control order, so a comparison catches any control whose
    // text or value changed.
    std::vector<std::pair<CString, int>> shown;
    for (const ControlState& control : dlg.GetControls()) shown.emplace_back(control.text, control.value);
    return shown;
}

// A value accepted, a later one refused by the range check, then Cancel: the dialog reopens as it
// was before, and the refused value is not kept (it would fail every later OK).
TEST_F(AppDialogsTest, CancelAfterARefusedOkLeavesEveryDialogAsItWasBefore)
{
    struct Case {
        UINT command;
        int acceptedId;
        const char* accepted;
        int refusedId;
        const char* refused;
    };
    const Case cases[] = {
        {ID_GENERAL_PROPERTIES, IDC_IMAGE_CACHE_SIZE, "5", IDC_PREVIEW_SHRINK, "0"},
        {ID_REFERENCE_IMAGE, IDC_REFERENCE_NUMBER, "42", IDC_REFERENCE_OFFSET, "100001"},
        {ID_GUIDING, IDC_BEAM_ADVANCE, "5", IDC_STOP_AFTER_STEP, "11"},
        {ID_BEAM_GUIDING, IDC_SCAN_SPEED, "5", IDC_SAMPLING_FREQUENCY, "999"},
        {ID_BEAMSTOP_TEMPLATE, IDC_FOCUS_POSITION_X, "5", IDC_FOCUS_DEGREE, "0"},
    };
    for (const Case& c : cases) {
        // Tags failures with the command id, since every case runs in the same loop.
        SCOPED_TRACE(c.command);
        // Clearing per case lets the message counts below hold for this command alone.
        m_Host.Clear();
        std::vector<std::pair<CString, int>> before, reopened;
        m_Host.QueueDialog()
            .Then([&](CDialog& dlg) { before = ShownValues(dlg); })
            .Text(c.acceptedId, c.accepted)
            .Text(c.refusedId, c.refused)
            .Press(IDOK)
            .Press(IDCANCEL);
        m_App.OnCmdMsg(c.command);
        // Exactly one message shows that the accepted edit went through and the refused one was
        // stopped by the range check.
        ASSERT_EQ(m_Host.Messages().size(), 1u);  // the range message of the refused value

        m_Host.QueueDialog().Then([&](CDialog& dlg) { reopened = ShownValues(dlg); }).Press(IDOK);
        m_App.OnCmdMsg(c.command);
        EXPECT_EQ(reopened, before);
        // Had the refused value been kept, this OK would raise a second range message.
        EXPECT_EQ(m_Host.Messages().size(), 1u);  // OK on the old values is taken
    }
    // The beamstop template case edited these two fields. Both keep their earlier values, so the
    // accepted 5 was discarded by Cancel as well.
    EXPECT_EQ(m_App.GetBeamStopTemplate().m_PositionX, 0);
    EXPECT_EQ(m_App.GetBeamStopTemplate().m_Degree, 5);
}

TEST_F(AppDialogsTest, ApplicationCommandsAreEnabled)
{
    // Each id is checked on its own, and the id is printed if it fails.
    for (UINT id : {ID_GENERAL_PROPERTIES, ID_REFERENCE_IMAGE, ID_APP_ABOUT, ID_SELECT_REGION, ID_CALIBRATE_LASER,
                    ID_TEST_RUN})
        EXPECT_TRUE(m_App.QueryCommand(id).m_bEnabled) << id;
}

}  // namespace

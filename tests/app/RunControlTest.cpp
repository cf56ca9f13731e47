/*
 * Drives the program's run commands through the acquisition fixture with no devices attached. Each
 * test starts the program, sends command ids through OnCmdMsg and reads their checked and enabled
 * state back through QueryCommand. Time moves only through the fixture's IdleFor and RecordUntil,
 * so the data point counts checked here follow the idle calls each test makes.
 */
#include "AcquisitionFixture.h"

#include "resource/Resource.h"
#include "support/EmptyView.h"
#include "ui/MainFrm.h"

#include <functional>

namespace {

using Devices = CMorvaxApp::Devices;

class RunControlTest : public AcquisitionFixture {
protected:
    // An m_nCheck of 1 is the checked state of the menu item or button.
    bool PlayChecked() { return m_pApp->QueryCommand(ID_PLAY).m_nCheck == 1; }
};

TEST_F(RunControlTest, PlayIsCheckedWhilePlayingAndTellsTheGuidingObject)
{
    Start(Devices::None);
    EXPECT_TRUE(m_pApp->QueryCommand(ID_PLAY).m_bEnabled);
    EXPECT_FALSE(PlayChecked());
    ASSERT_TRUE(m_pApp->OnCmdMsg(ID_PLAY));
    EXPECT_TRUE(PlayChecked());
    EXPECT_TRUE(m_pApp->GetGuiding()->IsActive());
    // Pressing Play passes the current time, the fixture's start, to the guiding object as its
    // last step time.
    EXPECT_EQ(m_pApp->GetGuiding()->GetLastStepTime().GetTime(), kStart);
    m_pApp->OnCmdMsg(ID_PLAY);
    EXPECT_FALSE(Acquisition().IsPlaying());
    EXPECT_FALSE(m_pApp->GetGuiding()->IsActive());
}

TEST_F(RunControlTest, TheCycleWaitsBehindADialogThatEditsItsParametersAndRunsBehindAComment)
{
    Start(Devices::None);
    m_pApp->OnCmdMsg(ID_PLAY);
    RecordUntil(1);
    // Reads the message pane of the main frame's status bar, where a paused cycle announces
    // itself.
    auto pane = [this] {
        const CStatusBar& bar = DynamicDowncast<CMainFrame>(m_pApp->m_pMainWnd)->GetStatusBar();
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_MESSAGE));
    };
    // The pauses field says whether the cycle must stop while that dialog stays open.
    const struct {
        const char* dialog;
        std::function<void()> open;
        bool pauses;
    } cases[] = {
        {"guiding", [this] { m_pApp->OnCmdMsg(ID_GUIDING); }, true},
        {"acquisition", [this] { m_pApp->OnCmdMsg(ID_IMAGE_ACQUISITION); }, true},
        {"comment", [this] { DataPoint(1).EditComment(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        const int before = m_Run->GetDataPointCount();
        int meanwhile = -1;
        CString shown;
        // Left open for 12 s (the program's idle calls go on behind it), then OK.
        m_Host.QueueDialog()
            .Then([&](CDialog&) {
                // This runs while the dialog is still open, so the count and the pane text are
                // taken before OK is pressed.
                IdleFor(12);
                meanwhile = m_Run->GetDataPointCount();
                shown = pane();
            })
            .Press(IDOK);
        c.open();
        // A pausing dialog lets no data point through in 12 s, while the comment dialog lets at
        // least one through.
        EXPECT_EQ(meanwhile > before, !c.pauses);
        EXPECT_EQ(shown.rfind(CMorvaxApp::kCyclePausedText, 0) == 0, c.pauses) << shown;
        EXPECT_FALSE(m_pApp->IsCyclePaused());
        // Recording goes on after OK.
        const int after = m_Run->GetDataPointCount();
        // This only returns once a new data point arrives, so a cycle left paused after OK would
        // stall here.
        RecordUntil(after + 1);
    }
}

TEST_F(RunControlTest, OnePictureRecordsOneDataPointWithPlayUnchecked)
{
    Start(Devices::None);
    m_pApp->OnCmdMsg(ID_ONE_PICTURE);
    EXPECT_TRUE(Acquisition().IsPlaying());
    // One picture starts playing but leaves the Play check unset.
    EXPECT_FALSE(PlayChecked());
    IdleFor(20);
    EXPECT_EQ(m_Run->GetDataPointCount(), 1);
    EXPECT_FALSE(Acquisition().IsPlaying());
    EXPECT_FALSE(m_pApp->m_OnePicture);
}

TEST_F(RunControlTest, OnePictureTwiceWhileIdleStopsBeforeTheFirstCycleAndKeepsTheFlag)
{
    Start(Devices::None);
    m_pApp->OnCmdMsg(ID_ONE_PICTURE);
    // A second press while idle cancels the first before any cycle runs, yet m_OnePicture stays
    // set.
    m_pApp->OnCmdMsg(ID_ONE_PICTURE);
    EXPECT_FALSE(Acquisition().IsPlaying());
    EXPECT_TRUE(m_pApp->m_OnePicture);
    IdleFor(3);
    EXPECT_EQ(m_Run->GetDataPointCount(), 0);

    // The flag still set: the next Play records exactly one data point.
    m_pApp->OnCmdMsg(ID_PLAY);
    IdleFor(20);
    EXPECT_EQ(m_Run->GetDataPointCount(), 1);
    EXPECT_FALSE(Acquisition().IsPlaying());
}

TEST_F(RunControlTest, StoreToggleOffCreatesARunThatIsNotMarkedAsHavingData)
{
    Start(Devices::None);
    // With the run closed, toggling storing off makes GetActiveRunDoc supply a new run, which
    // starts without data.
    m_Run->OnCloseDocument();
    m_pApp->OnCmdMsg(ID_STORE_DATA_POINTS);
    EXPECT_FALSE(m_pApp->m_StoreDataPoints);
    EXPECT_EQ(m_pApp->QueryCommand(ID_STORE_DATA_POINTS).m_nCheck, 0);
    CRunDoc* run = m_pApp->GetActiveRunDoc();
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->m_HasData);
    m_pApp->OnCmdMsg(ID_STORE_DATA_POINTS);
    EXPECT_TRUE(run->m_HasData);
    EXPECT_TRUE(m_Host.Messages().empty());
}

TEST_F(RunControlTest, TestRunAsksForAFolderAndKeepsCountingAcrossFolders)
{
    Start(Devices::None);
    // An empty answer stands for a cancelled folder dialog, so test run stays off.
    m_Host.QueueFolder(std::nullopt);
    m_pApp->OnCmdMsg(ID_TEST_RUN);
    EXPECT_EQ(m_Host.FolderTitles(), std::vector<CString>{"Local Directory"});
    EXPECT_FALSE(m_pApp->m_TestRun);

    m_Host.QueueFolder(CString("/data/first"));
    m_pApp->OnCmdMsg(ID_TEST_RUN);
    EXPECT_TRUE(m_pApp->m_TestRun);
    EXPECT_EQ(m_pApp->QueryCommand(ID_TEST_RUN).m_nCheck, 1);
    EXPECT_EQ(Acquisition().m_TestRunFolder, "/data/first");
    Acquisition().m_TestFileCounter = 7;

    m_pApp->OnCmdMsg(ID_TEST_RUN);
    EXPECT_FALSE(m_pApp->m_TestRun);
    m_Host.QueueFolder(CString("/data/second"));
    m_pApp->OnCmdMsg(ID_TEST_RUN);
    EXPECT_EQ(Acquisition().m_TestRunFolder, "/data/second");
    // Switching to another folder does not reset the file counter.
    EXPECT_EQ(Acquisition().m_TestFileCounter, 7);
}

TEST_F(RunControlTest, CommandsOfTheAcquisitionAreEnabled)
{
    Start(Devices::None);
    for (UINT id : {ID_IMAGE_ACQUISITION, ID_PLAY, ID_ONE_PICTURE, ID_TEST_RUN, ID_STORE_DATA_POINTS,
                    ID_CALIBRATE_LASER})
        EXPECT_TRUE(m_pApp->QueryCommand(id).m_bEnabled) << id;
    EXPECT_TRUE(m_Run->QueryCommand(ID_PREVIEW).m_bEnabled);
    EXPECT_EQ(m_Run->QueryCommand(ID_PREVIEW).m_nCheck, 1);
    m_Run->OnCmdMsg(ID_PREVIEW);
    EXPECT_FALSE(m_Run->m_PreviewVisible);
}

TEST_F(RunControlTest, NewDataPointTakesTheRunsDetectionRegionAndAnEmptyLaserPathWithoutBeamPath)
{
    Start(Devices::None);
    m_Run->m_DetectionRegion = CRect(1, 2, 10, 12);
    auto dp = std::make_unique<CDataPointDoc>(Acquisition().m_Params);
    // Without a beam path set, OnNewDataPoint drops the laser path the data point brought.
    dp->m_pLaserPath = std::make_unique<CBeamPath>();
    CDataPointDoc* added = dp.get();
    m_pApp->OnNewDataPoint(std::move(dp), 5);
    EXPECT_EQ(m_Run->GetDataPointCount(), 1);
    EXPECT_EQ(added->m_DetectionRegion, CRect(1, 2, 10, 12));
    EXPECT_EQ(added->m_pLaserPath, nullptr);
}

// A view with idle work of its own, as the run form has.
class IdleCountingView : public EmptyView, public CIdleView {
public:
    void OnIdleUpdate() override { ++calls; }
    int calls = 0;
};

TEST_F(RunControlTest, IdleHandlerGivesEveryRunViewItsIdleUpdate)
{
    Start(Devices::None);
    auto* view = new IdleCountingView;
    m_Run->AddView(view);
    m_pApp->OnIdle(0);
    m_pApp->OnIdle(1);
    EXPECT_EQ(view->calls, 2);
    // The test owns the view, so it is detached from the run before being deleted.
    m_Run->RemoveView(view);
    delete view;
}

TEST_F(RunControlTest, CalibrateLaserTakesOnePictureAtEachOfTheTwentyFourGridPoints)
{
    Start(Devices::None);
    CBeamPath path;
    for (int i = 0; i < 2; ++i)
        path.AddStop(new CBeamStop(CPoint(100, 100), CPoint(1000, 0), CPoint(1000, 1000),
                                   m_pApp->GetBeamStopTemplate()));
    // A half size of 5000 by 3000 gives a 10000 by 6000 field. Steps of 1800 give 6 columns from
    // 500 to 9500 and 4 rows from 300 to 5700, which makes 24 pictures. The margins are (10000 - 5
    // * 1800) / 2 = 500 and (6000 - 3 * 1800) / 2 = 300.
    path.m_HalfSize = CPoint(5000, 3000);
    Beam().SetBeamPath(&path, true);
    m_pApp->OnCmdMsg(ID_CALIBRATE_LASER);
    EXPECT_EQ(m_Run->GetDataPointCount(), 24);
    EXPECT_FALSE(Acquisition().IsPlaying());
    // Step 1800 nm in both directions, margins 500 and 300 nm; x outside, y inside.
    const CString diagnostics = m_Host.DiagnosticText();
    EXPECT_NE(diagnostics.find("(1/24) x=500 y=300"), CString::npos);
    EXPECT_NE(diagnostics.find("(2/24) x=500 y=2100"), CString::npos);
    EXPECT_NE(diagnostics.find("(24/24) x=9500 y=5700"), CString::npos);
    auto stops = Beam().GetBeamPath()->Stops();
    std::vector<CPoint> positions;
    for (const CBeamStop* stop : stops) positions.push_back(stop->m_Position);
    // After calibration the first stop still sits at (100, 100) and the second is left on the last
    // grid point.
    EXPECT_EQ(positions, (std::vector<CPoint>{CPoint(100, 100), CPoint(9500, 5700)}));
}

TEST_F(RunControlTest, CalibrateLaserWithoutLaserPathDoesNothing)
{
    Start(Devices::None);
    // With no beam path set, the command records nothing and never starts playing.
    m_pApp->OnCmdMsg(ID_CALIBRATE_LASER);
    EXPECT_EQ(m_Run->GetDataPointCount(), 0);
    EXPECT_FALSE(Acquisition().IsPlaying());
}

}  // namespace

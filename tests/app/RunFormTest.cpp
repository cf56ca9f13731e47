// The run form: stepping over data points without pictures, the repeat steps on the clock, the
// slider, and what "Auto Load" decides.

#include "RunFixture.h"

#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "platform/Clock.h"
#include "resource/Resource.h"
#include "ui/DataPointView.h"
#include "ui/RunForm.h"
#include "ui/RunFormFrame.h"

namespace {

class RunFormTest : public RunFixture {
protected:
    // The active run with count data points recorded a minute and a second apart; with storeCycle
    // k only every (k+1)-th data point's pictures are written, the others lose theirs to the cache.
    CRunForm& RecordRun(int count, DWORD storeCycle = 0)
    {
        m_pRun = m_App.GetActiveRunDoc();
        for (int n = 0; n < count; ++n) {
            m_Clock.AdvanceSeconds(61);
            m_pRun->AddDataPoint(NewDataPoint(storeCycle));
        }
        auto* form = DynamicDowncast<CRunForm>(m_pRun->GetFirstView());
        EXPECT_NE(form, nullptr);
        return *form;
    }

    void Click(CRunForm& form, int id, int code = BN_CLICKED) { form.ControlNotify(id, code); }

    // The data point each data point window (or each preview window) shows, oldest window first.
    std::vector<int> WindowNumbers(bool previews = false) const
    {
        std::vector<int> numbers;
        for (CMDIChildWnd* frame : static_cast<CMDIFrameWnd*>(m_App.m_pMainWnd)->GetChildFrames()) {
            auto* view = DynamicDowncast<CDataPointView>(frame->GetActiveView());
            if (view && view->IsPreview() == previews) numbers.push_back(view->GetDocument()->m_Number);
        }
        return numbers;
    }

    CRunDoc* m_pRun = nullptr;
};

TEST_F(RunFormTest, RunTemplateShowsTheFormInItsOwnFrameSizedToTheForm)
{
    CRunForm& form = RecordRun(0);
    CFrameWnd* frame = form.GetParentFrame();
    ASSERT_NE(DynamicDowncast<CRunFormFrame>(frame), nullptr);
    CRect rect;
    frame->GetWindowRect(&rect);
    EXPECT_EQ(CSize(rect.Width(), rect.Height()), form.GetTotalSize());
    // An empty run: nothing to step to, the fields stay empty.
    Click(form, IDC_STEP_FORWARD);
    EXPECT_EQ(form.m_CurrentNumber, 0);
    EXPECT_EQ(form.GetDlgItemText(IDC_TIME_TEXT), "");
}

TEST_F(RunFormTest, StepsLandOnDataPointsWithPicturesTurningAtBothEnds)
{
    // Pictures written for 3 and 6; 7, the last, still has its own in memory.
    CRunForm& form = RecordRun(7, 2);
    EXPECT_EQ(form.FindControl(IDC_DATA_POINT_SLIDER)->rangeMax, 7);
    struct Case {
        int from;
        int button;
        int to;
    };
    const Case cases[] = {
        {0, IDC_STEP_FORWARD, 3},  {3, IDC_STEP_FORWARD, 6},     {6, IDC_STEP_FORWARD, 7},
        {7, IDC_STEP_FORWARD, 7},  {7, IDC_STEP_BACK, 6},        {6, IDC_STEP_BACK, 3},
        {3, IDC_STEP_BACK, 3},     {3, IDC_STEP_FORWARD_10, 7},  {6, IDC_STEP_BACK_10, 3},
        {1, IDC_STEP_FORWARD, 3},  {5, IDC_STEP_BACK, 3},
    };
    for (const Case& c : cases) {
        form.m_CurrentNumber = c.from;
        Click(form, c.button);
        EXPECT_EQ(form.m_CurrentNumber, c.to) << c.from << " by button " << c.button;
        EXPECT_EQ(form.GetControlValue(IDC_DATA_POINT_SLIDER), c.to);
        EXPECT_EQ(form.GetDlgItemInt(IDC_SHOWN_NUMBER), c.to);
    }
    // The time since the run's start: data point 6 came 5 × 61 s after the first.
    form.m_CurrentNumber = 3;
    Click(form, IDC_STEP_FORWARD);
    EXPECT_EQ(form.GetDlgItemText(IDC_TIME_TEXT), "00:05:05");
}

TEST_F(RunFormTest, RepeatStepsAtThePlaybackIntervalAndEndsAtTheRunsEnd)
{
    m_App.m_PlaybackSpeed = 40;
    CRunForm& form = RecordRun(4);
    form.m_CurrentNumber = 1;
    Click(form, IDC_REPEAT_FORWARD);
    DWORD wait = 0;
    ASSERT_TRUE(CRunForm::TimeToNextRepeat(m_App.GetRunFormTemplate(), wait));
    EXPECT_EQ(wait, 40u);
    // The idle timer wakes for the step, not a second later.
    EXPECT_LE(m_App.GetNextIdleTime(), CurrentClock().Milliseconds() + 40);
    m_Clock.Advance(15);
    ASSERT_TRUE(CRunForm::TimeToNextRepeat(m_App.GetRunFormTemplate(), wait));
    EXPECT_EQ(wait, 25u);
    m_Clock.Advance(30);  // overdue: at once
    ASSERT_TRUE(CRunForm::TimeToNextRepeat(m_App.GetRunFormTemplate(), wait));
    EXPECT_EQ(wait, 0u);
    m_Clock.Advance(1000);  // an idle pass late by a second makes one step, not many
    form.RepeatTick();
    EXPECT_EQ(form.m_CurrentNumber, 2);
    form.m_CurrentNumber = 1;

    std::vector<int> seen;
    for (int ms = 0; ms < 400; ++ms) {
        m_App.OnIdle(0);
        if (seen.empty() || seen.back() != form.m_CurrentNumber) seen.push_back(form.m_CurrentNumber);
        m_Clock.Advance(1);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    // The step that found no further data point ended the repeating.
    EXPECT_FALSE(form.IsRepeating());
    EXPECT_FALSE(CRunForm::TimeToNextRepeat(m_App.GetRunFormTemplate(), wait));

    // Backwards by ten stops at the first; ">" and "<" stop a repeat at once.
    Click(form, IDC_REPEAT_BACK_10);
    m_Clock.Advance(40);
    form.RepeatTick();
    EXPECT_EQ(form.m_CurrentNumber, 1);
    EXPECT_TRUE(form.IsRepeating());
    Click(form, IDC_STEP_FORWARD);
    EXPECT_FALSE(form.IsRepeating());
    EXPECT_EQ(form.m_CurrentNumber, 2);
    // A double click on ">" repeats forwards.
    Click(form, IDC_STEP_FORWARD, BN_DOUBLECLICKED);
    EXPECT_EQ(form.m_RepeatMode, CRunForm::kRepeatForward);
    Click(form, IDC_STEP_BACK);
    EXPECT_FALSE(form.IsRepeating());
}

TEST_F(RunFormTest, RepeatKeepsItsIntervalWhenTheTickCounterWraps)
{
    VirtualClock clock(1700000000, 0xFFFFFFF0u);
    ScopedClock useClock(clock);
    m_App.m_PlaybackSpeed = 20;
    CRunForm& form = RecordRun(3);
    form.m_CurrentNumber = 1;
    Click(form, IDC_REPEAT_FORWARD);
    clock.Advance(19);  // across the wrap, short of the interval
    form.RepeatTick();
    EXPECT_EQ(form.m_CurrentNumber, 1);
    clock.Advance(1);
    form.RepeatTick();
    EXPECT_EQ(form.m_CurrentNumber, 2);
}

TEST_F(RunFormTest, StepsOnARecordingRunMoveNoWindowWithoutAutoLoad)
{
    CRunForm& form = RecordRun(5);
    // The live window and, "Preview" being checked, the preview follow the recording.
    ASSERT_EQ(WindowNumbers(), (std::vector<int>{5}));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{5}));
    form.m_CurrentNumber = 1;
    Click(form, IDC_STEP_FORWARD);
    EXPECT_EQ(form.GetDlgItemText(IDC_TIME_TEXT), "00:01:01");
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{5}));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{2}));
    EXPECT_EQ(m_pRun->m_CurrentDataPoint, 0);

    // "Preview" switched on shows the last data point in a preview window, opened for it; the
    // steps then move it.
    EXPECT_TRUE(m_pRun->OnCmdMsg(ID_PREVIEW));
    EXPECT_TRUE(m_pRun->OnCmdMsg(ID_PREVIEW));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{5}));
    Click(form, IDC_STEP_BACK);
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{1}));
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{5}));
}

TEST_F(RunFormTest, OpenedRunShowsItsPreviewWhichFollowsTheStepsWithoutAutoLoad)
{
    RecordRun(5);
    const CString runFile = CRunDoc::GetRunFileName(m_pRun->GetRunDirectory(false));
    m_pRun->OnCloseDocument();
    ASSERT_EQ(WindowNumbers(), (std::vector<int>{}));
    auto* run = DynamicDowncast<CRunDoc>(m_App.GetRunFormTemplate()->OpenDocumentFile(runFile.c_str()));
    ASSERT_NE(run, nullptr);
    auto& form = *DynamicDowncast<CRunForm>(run->GetFirstView());
    // The first data point in its window and in the preview.
    EXPECT_EQ(form.m_CurrentNumber, 1);
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{1}));

    // Without "Auto Load" only the time and the preview follow.
    Click(form, IDC_STEP_FORWARD);
    EXPECT_EQ(form.GetDlgItemText(IDC_TIME_TEXT), "00:01:01");
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{2}));
    Click(form, IDC_STEP_FORWARD_10);
    EXPECT_EQ(form.GetDlgItemText(IDC_TIME_TEXT), "00:04:04");
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{5}));
    // A run without preview moves none.
    run->m_PreviewVisible = false;
    Click(form, IDC_STEP_BACK);
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{5}));

    // "Auto Load": the data point reached is loaded into the run's data point window.
    form.CheckDlgButton(IDC_AUTO_LOAD, 1);
    Click(form, IDC_AUTO_LOAD);
    EXPECT_TRUE(form.m_AutoLoad);
    Click(form, IDC_STEP_BACK);
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{3}));
    EXPECT_EQ(WindowNumbers(true), (std::vector<int>{5}));
    EXPECT_EQ(run->m_CurrentDataPoint, 3);

    // "New" opens another window on the current data point; "Load" moves one window there.
    Click(form, IDC_NEW);
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{3, 3}));
    form.m_CurrentNumber = 2;
    Click(form, IDC_LOAD);
    EXPECT_EQ(WindowNumbers(), (std::vector<int>{2, 3}));
}

TEST_F(RunFormTest, SliderReleaseGoesToItsPosition)
{
    CRunForm& form = RecordRun(6, 1);  // pictures of 2, 4 and 6
    form.ControlEdited(IDC_DATA_POINT_SLIDER, 4);
    Click(form, IDC_DATA_POINT_SLIDER, NM_RELEASEDCAPTURE);
    EXPECT_EQ(form.m_CurrentNumber, 4);
    EXPECT_EQ(form.GetDlgItemInt(IDC_SHOWN_NUMBER), 4);
    EXPECT_EQ(form.GetDlgItemText(IDC_TIME_TEXT), "00:03:03");
    // A data point without pictures is still where the slider stands; its time shows.
    form.ControlEdited(IDC_DATA_POINT_SLIDER, 3);
    Click(form, IDC_DATA_POINT_SLIDER, NM_RELEASEDCAPTURE);
    EXPECT_EQ(form.m_CurrentNumber, 3);
    Click(form, IDC_STEP_FORWARD);
    EXPECT_EQ(form.m_CurrentNumber, 4);
}

TEST_F(RunFormTest, AddCommentAndSaveAsBmpConcernTheDataPointTheControlsShow)
{
    CRunForm& form = RecordRun(4);
    form.m_CurrentNumber = 1;
    Click(form, IDC_STEP_FORWARD);
    // The slider was moved but not let go: the comment is for where it stands.
    form.ControlEdited(IDC_DATA_POINT_SLIDER, 3);
    m_Host.QueueDialog().Text(IDC_COMMENT_TEXT, "growth cone turned").Press(IDOK);
    EXPECT_TRUE(form.OnCmdMsg(ID_ADD_COMMENT));
    CDataPointDoc* dp = nullptr;
    ASSERT_TRUE(m_pRun->GetDataPoint(3, dp));
    EXPECT_EQ(dp->m_Comment, "growth cone turned");
    ASSERT_TRUE(m_pRun->GetDataPoint(2, dp));
    EXPECT_EQ(dp->m_Comment, "");

    // "Save As BMP" exports the run: the export dialog for all of its data points.
    m_Host.QueueDialog().Press(IDCANCEL);
    EXPECT_TRUE(form.OnCmdMsg(ID_SAVE_AS_BMP));
    ASSERT_FALSE(m_Host.Dialogs().empty());
    EXPECT_EQ(m_Host.Dialogs().back().templateId, IDD_PICTURE_EXPORT);
    EXPECT_EQ(m_pRun->m_PictureExport, 0);
}

}  // namespace

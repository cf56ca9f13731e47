/*
 * Provides the run's navigation form, in which step buttons and a slider choose a data point and
 * read-only fields show its number and time. The chosen data point goes to the preview, or, with
 * Auto Load or Load, to the run's data point views. Repeat buttons, and a double click on a single
 * step, set a repeat mode. RepeatTick then steps once per playback interval, and the static
 * TimeToNextRepeat gives the shortest wait over all repeating run forms.
 */
#include "ui/RunForm.h"

#include "datapoint/DataPointDoc.h"
#include "datapoint/SystemServices.h"
#include "framework/DocTemplate.h"
#include "platform/Clock.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CRunForm, CFormView)

namespace {

// Dialog units: the step buttons in one row, the slider under them, then the number, the time and
// "Auto Load", and the buttons that open the data point.
CRect At(int x, int y, int width, int height)
{
    // Turns a position and size in dialog units into a rectangle, e.g. At(5, 23, 190, 16) spans x
    // 5..195 and y 23..39.
    return CRect(x, y, x + width, y + height);
}

constexpr int kButtonWidth = 22;
constexpr int kButtonPitch = 24;

CRect StepButton(int column)
{
    // Columns sit 24 units apart and buttons are 22 wide. Column 7 thus spans 173..195, ending at
    // the slider's right edge.
    return At(5 + column * kButtonPitch, 5, kButtonWidth, 14);
}

const DialogTemplate kTemplate{
    IDD_RUNFORM,
    "",
    {202, 84},
    {
        {ControlKind::PushButton, IDC_REPEAT_BACK_10, "<--", 0, StepButton(0)},
        {ControlKind::PushButton, IDC_STEP_BACK_10, "<<", 0, StepButton(1)},
        {ControlKind::PushButton, IDC_REPEAT_BACK, "<-", 0, StepButton(2)},
        {ControlKind::PushButton, IDC_STEP_BACK, "<", 0, StepButton(3)},
        {ControlKind::PushButton, IDC_STEP_FORWARD, ">", 0, StepButton(4)},
        {ControlKind::PushButton, IDC_REPEAT_FORWARD, "->", 0, StepButton(5)},
        {ControlKind::PushButton, IDC_STEP_FORWARD_10, ">>", 0, StepButton(6)},
        {ControlKind::PushButton, IDC_REPEAT_FORWARD_10, "-->", 0, StepButton(7)},
        {ControlKind::Slider, IDC_DATA_POINT_SLIDER, "", 0, At(5, 23, 190, 16)},
        {ControlKind::Static, IDC_STATIC, "Nr", 0, At(5, 47, 12, 10)},
        // Both fields only show: the slider and the buttons choose the data point.
        {ControlKind::Edit, IDC_SHOWN_NUMBER, "", CS_READONLY, At(18, 45, 30, 14)},
        {ControlKind::Static, IDC_STATIC, "Time:", 0, At(53, 47, 24, 10)},
        {ControlKind::Edit, IDC_TIME_TEXT, "", CS_READONLY, At(78, 45, 44, 14)},
        {ControlKind::CheckBox, IDC_AUTO_LOAD, "Auto Load", 0, At(131, 46, 64, 12)},
        {ControlKind::PushButton, IDC_LOAD, "Load", 0, At(5, 64, 44, 14)},
        {ControlKind::PushButton, IDC_NEW, "New", 0, At(53, 64, 44, 14)},
    }};

constexpr DWORD kDefaultRepeatInterval = 10;  // ms, the general properties' default

}  // namespace

// The single steps stop a running repeat, while the ten-steps leave it on; a double click on a
// single step starts that step's repeat.
CRunForm::CRunForm() : CFormView(kTemplate), m_RepeatStart(CurrentClock().TickCount())
{
    MapCommand(IDC_STEP_FORWARD, &CRunForm::OnStepForward);
    MapCommand(IDC_STEP_BACK, &CRunForm::OnStepBack);
    MapCommand(IDC_STEP_FORWARD_10, [this] { Step(+10); });
    MapCommand(IDC_STEP_BACK_10, [this] { Step(-10); });
    MapCommand(IDC_REPEAT_FORWARD, [this] { StartRepeat(kRepeatForward); });
    MapCommand(IDC_REPEAT_BACK, [this] { StartRepeat(kRepeatBack); });
    MapCommand(IDC_REPEAT_FORWARD_10, [this] { StartRepeat(kRepeatForward10); });
    MapCommand(IDC_REPEAT_BACK_10, [this] { StartRepeat(kRepeatBack10); });
    MapNotify(IDC_STEP_FORWARD, BN_DOUBLECLICKED, [this] { StartRepeat(kRepeatForward); });
    MapNotify(IDC_STEP_BACK, BN_DOUBLECLICKED, [this] { StartRepeat(kRepeatBack); });
    MapNotify(IDC_DATA_POINT_SLIDER, NM_RELEASEDCAPTURE, &CRunForm::OnSliderReleased);
    MapCommand(IDC_AUTO_LOAD, &CRunForm::OnAutoLoad);
    MapCommand(IDC_LOAD, &CRunForm::OnLoad);
    MapCommand(IDC_NEW, &CRunForm::OnNew);
    MapCommand(ID_ADD_COMMENT, &CRunForm::OnAddComment);
    MapCommand(ID_SAVE_AS_BMP, [this] {
        if (CRunDoc* run = GetDocument()) run->ExportPictures(0);
    });
}

CRunDoc* CRunForm::GetDocument() const
{
    return DynamicDowncast<CRunDoc>(m_pDocument);
}

void CRunForm::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DATA_POINT_SLIDER, m_Slider);
    DDX_Check(pDX, IDC_AUTO_LOAD, m_AutoLoad);
    // Ties the slider position to m_CurrentNumber, so UpdateData(true) reads the chosen data point
    // and UpdateData(false) moves the slider to it.
    DDX_Slider(pDX, IDC_DATA_POINT_SLIDER, m_CurrentNumber);
    DDX_Text(pDX, IDC_TIME_TEXT, m_TimeText);
    DDX_Text(pDX, IDC_SHOWN_NUMBER, m_ShownNumber);
}

void CRunForm::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    ResizeParentToFit(false);
    UpdateSlider();
    // Starting from 0, Step(+1) takes the number that FindDataPointWithPictures gives forward of
    // it.
    m_CurrentNumber = 0;
    Step(+1);
    CRunDoc* run = GetDocument();
    if (!run) return;
    // A run opened shows its preview; later steps move it.
    CSystemServices* services = GetSystemServices();
    if (CDataPointDoc* dp = CurrentDataPoint(); dp && services) services->ShowPreview(*dp, true);
    run->ShowDataPoint(m_CurrentNumber);
}

void CRunForm::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    // Only a new data point changes the form, by widening the slider's range; other hints are
    // ignored.
    if (lHint == CRunDoc::kHintDataPointAdded) UpdateSlider();
}

void CRunForm::UpdateSlider()
{
    const CRunDoc* run = GetDocument();
    m_Slider.SetRange(1, run ? run->GetDataPointCount() : 0);
    m_Slider.SetPos(m_CurrentNumber);
    UpdateData(false);
}

CDataPointDoc* CRunForm::CurrentDataPoint()
{
    CRunDoc* run = GetDocument();
    CDataPointDoc* dp = nullptr;
    // Null without a run, or when the run has no data point of that number.
    if (!run || !run->GetDataPoint(m_CurrentNumber, dp)) return nullptr;
    return dp;
}

void CRunForm::Step(int delta)
{
    CRunDoc* run = GetDocument();
    if (!run) return;
    if (delta != 0) m_CurrentNumber = run->FindDataPointWithPictures(m_CurrentNumber, delta);
    // Without a data point at the number, the time and shown number keep their old texts, but the
    // number still goes to the slider below.
    if (CDataPointDoc* dp = CurrentDataPoint()) {
        m_TimeText = dp->m_Elapsed.Format("%H:%M:%S");
        // Auto Load moves the run's views to the data point; otherwise only the preview follows.
        if (m_AutoLoad) run->ShowDataPoint(m_CurrentNumber);
        else if (CSystemServices* services = GetSystemServices()) services->ShowPreview(*dp);
        m_ShownNumber = m_CurrentNumber;
    }
    UpdateData(false);
}

DWORD CRunForm::RepeatInterval()
{
    const CSystemServices* services = GetSystemServices();
    // The playback speed is used as the interval in milliseconds; without the services it is 10
    // ms.
    return services ? static_cast<DWORD>(services->m_PlaybackSpeed) : kDefaultRepeatInterval;
}

void CRunForm::StartRepeat(RepeatMode mode)
{
    m_RepeatMode = mode;
    // Restarting the clock delays the first repeated step by one interval after the press.
    m_RepeatStart = CurrentClock().TickCount();
}

void CRunForm::RepeatTick()
{
    if (m_RepeatMode == kRepeatOff) return;
    if (TimeToNextRepeat() > 0) return;
    // kDeltas is indexed by the mode, so its order must follow RepeatMode's values, with off
    // giving 0.
    static const int kDeltas[] = {0, +1, -1, +10, -10};
    const int before = m_CurrentNumber;
    Step(kDeltas[m_RepeatMode]);
    // A step that leaves the number unchanged ends the repeat.
    if (m_CurrentNumber == before) m_RepeatMode = kRepeatOff;
    m_RepeatStart = CurrentClock().TickCount();
}

std::vector<CRunForm*> CRunForm::AllRunForms(const CDocTemplate* runTemplate)
{
    std::vector<CRunForm*> forms;
    if (!runTemplate) return forms;
    for (CDocument* doc : runTemplate->GetDocuments())
        for (CView* view : doc->GetViews())
            if (auto* form = DynamicDowncast<CRunForm>(view)) forms.push_back(form);
    return forms;
}

DWORD CRunForm::TimeToNextRepeat() const
{
    // Unsigned differences stay right when the tick counter wraps.
    const DWORD elapsed = CurrentClock().TickCount() - m_RepeatStart;
    const DWORD interval = RepeatInterval();
    return elapsed >= interval ? 0 : interval - elapsed;
}

bool CRunForm::TimeToNextRepeat(const CDocTemplate* runTemplate, DWORD& milliseconds)
{
    bool any = false;
    for (const CRunForm* form : AllRunForms(runTemplate)) {
        if (!form->IsRepeating()) continue;
        const DWORD wait = form->TimeToNextRepeat();
        // Keeps the least wait among the repeating forms. When none repeats, milliseconds is left
        // untouched and false is returned.
        milliseconds = any ? std::min(milliseconds, wait) : wait;
        any = true;
    }
    return any;
}

void CRunForm::OnStepForward()
{
    Step(+1);
    m_RepeatMode = kRepeatOff;
}

void CRunForm::OnStepBack()
{
    Step(-1);
    m_RepeatMode = kRepeatOff;
}

void CRunForm::OnSliderReleased()
{
    UpdateData(true);
    Step(0);
}

void CRunForm::OnAutoLoad()
{
    // Reads the check box into m_AutoLoad; the slider and the fields are read back as well.
    UpdateData(true);
}

void CRunForm::OnLoad()
{
    if (CRunDoc* run = GetDocument()) run->ShowDataPoint(m_CurrentNumber);
}

void CRunForm::OnNew()
{
    if (CRunDoc* run = GetDocument()) run->OpenDataPointWindow(m_CurrentNumber);
}

void CRunForm::OnAddComment()
{
    // Reads the controls first, so the comment goes to the data point the slider now shows.
    UpdateData(true);
    if (CDataPointDoc* dp = CurrentDataPoint()) dp->EditComment();
}

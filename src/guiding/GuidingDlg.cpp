/*
 * Builds the guiding dialog's layout in code and moves its values to and from the public
 * CGuidingDlg members. Every edit field is read into a member and then range-checked against
 * limits fixed here.
 */
#include "guiding/GuidingDlg.h"

#include "resource/Resource.h"

namespace {

// A label uses IDC_STATIC because no code refers to it by id.
DialogControl Label(const char* text)
{
    return {ControlKind::Static, IDC_STATIC, text};
}
DialogControl Edit(int id)
{
    return {ControlKind::Edit, id, ""};
}
DialogControl Group(const char* text)
{
    return {ControlKind::GroupBox, IDC_STATIC, text};
}

// The three radio buttons must stay consecutive and in this order, because DDX_Radio turns their
// position into m_Method (0, 1, 2). The CS_GROUP on the beam-advance edit marks where the next
// group starts, so the radio group ends before it.
const DialogTemplate kTemplate{
    IDD_GUIDING,
    "Guiding dialog",
    {330, 280},
    {
        Group("Guiding method"),
        {ControlKind::RadioButton, IDC_NO_GUIDING, "No Guiding", CS_GROUP},
        {ControlKind::RadioButton, IDC_CONSTANT_VELOCITY, "Constant velocity"},
        {ControlKind::RadioButton, IDC_FEEDBACK_GUIDING, "Feedback guiding"},
        Group("Feedback guiding parameters"),
        Label("Beam advance"), {ControlKind::Edit, IDC_BEAM_ADVANCE, "", CS_GROUP}, Label("nm"),
        Label("Max stepsize"), Edit(IDC_MAX_STEP_SIZE), Label("nm"),
        Group("Detection image"),
        Label("Examined surrounding:"), Edit(IDC_EXAMINED_SURROUNDING), Label("Pixel"),
        Label("Stop after Step No:"), Edit(IDC_STOP_AFTER_STEP),
        Label("1. Edge filter. Start:"), Edit(IDC_EDGE_FILTER_START),
        Label("Stop:"), Edit(IDC_EDGE_FILTER_STOP),
        Label("2. Median. Level:"), Edit(IDC_MEDIAN_LEVEL),
        Label("%   Size:"), Edit(IDC_MEDIAN_SIZE),
        Label("3. Crop borders. Size:"), Edit(IDC_CROP_BORDERS_SIZE),
        Label("4. Fill gaps. From"), Edit(IDC_FILL_GAPS_FROM_STEP4),
        Label("to"), Edit(IDC_FILL_GAPS_TO_STEP4),
        Label("5. Erase smaller than"), Edit(IDC_ERASE_SMALLER_STEP5),
        Label("6. Fill gaps. From"), Edit(IDC_FILL_GAPS_FROM_STEP6),
        Label("to"), Edit(IDC_FILL_GAPS_TO_STEP6),
        Label("7. Erase smaller than"), Edit(IDC_ERASE_SMALLER_STEP7),
        Label("8. Flood fill outside. Size:"), Edit(IDC_FLOOD_FILL_OUTSIDE_SIZE),
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};

}  // namespace

// The dialog is built from kTemplate, not from a resource, so a control added here also needs its
// DDX line in DoDataExchange.
CGuidingDlg::CGuidingDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CGuidingDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Each lambda transfers one field and then checks its range. There are two lambdas so that int
    // and LONG members each get the matching DDX/DDV overloads.
    auto integer = [pDX](int id, int& value, int minVal, int maxVal) {
        DDX_Text(pDX, id, value);
        DDV_MinMaxInt(pDX, value, minVal, maxVal);
    };
    auto longValue = [pDX](int id, LONG& value, LONG minVal, LONG maxVal) {
        DDX_Text(pDX, id, value);
        DDV_MinMaxLong(pDX, value, minVal, maxVal);
    };
    // IDC_NO_GUIDING is the first button of the group, and the group's offset from it is the value
    // stored.
    DDX_Radio(pDX, IDC_NO_GUIDING, m_Method);
    // This is the only signed range, since the beam advance may be negative. For example, -200
    // gives a start point 200 nm ahead of the focus when InitGuide backs off.
    integer(IDC_BEAM_ADVANCE, m_BeamAdvance, -50000, 50000);
    longValue(IDC_MAX_STEP_SIZE, m_MaxStepSize, 0, 100000);
    longValue(IDC_EXAMINED_SURROUNDING, m_ExaminedSurrounding, 0, 10000);
    // Stop after step allows 0 to 10, which covers the eight detection steps.
    longValue(IDC_STOP_AFTER_STEP, m_StopAfterStep, 0, 10);
    integer(IDC_EDGE_FILTER_START, m_EdgeFilterStart, 0, 5);
    integer(IDC_EDGE_FILTER_STOP, m_EdgeFilterStop, 0, 5);
    integer(IDC_MEDIAN_LEVEL, m_MedianLevel, 0, 500);
    integer(IDC_MEDIAN_SIZE, m_MedianSize, 0, 100);
    longValue(IDC_CROP_BORDERS_SIZE, m_CropBordersSize, 0, 100);
    longValue(IDC_FILL_GAPS_FROM_STEP4, m_FillGapsFrom4, 0, 100);
    integer(IDC_FILL_GAPS_TO_STEP4, m_FillGapsTo4, 0, 100);
    longValue(IDC_ERASE_SMALLER_STEP5, m_EraseSmallerThan5, 0, 100000);
    longValue(IDC_FILL_GAPS_FROM_STEP6, m_FillGapsFrom6, 0, 100);
    integer(IDC_FILL_GAPS_TO_STEP6, m_FillGapsTo6, 0, 100);
    longValue(IDC_ERASE_SMALLER_STEP7, m_EraseSmallerThan7, 0, 1000000);
    longValue(IDC_FLOOD_FILL_OUTSIDE_SIZE, m_FloodFillOutsideSize, 0, 10000000);
}

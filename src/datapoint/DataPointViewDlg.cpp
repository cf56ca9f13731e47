/*
 * Builds the view-parameters dialog from a template defined in code. It moves its eight check
 * boxes and the bright shift between the controls and the public fields, which the caller sets
 * before showing the dialog and reads back after it closes.
 */
#include "datapoint/DataPointViewDlg.h"

#include "resource/Resource.h"

namespace {
const DialogTemplate kTemplate{
    IDD_DATAPOINT_VIEW_PARAMS,
    "Datapoint view parameters",
    {180, 150},
    {
        {ControlKind::CheckBox, IDC_SHOW_CELL_IMAGE, "Cell Image"},
        {ControlKind::CheckBox, IDC_SHOW_LASER_IMAGE, "Laser Image"},
        {ControlKind::CheckBox, IDC_SHOW_COMPARE_IMAGE, "Compare Image"},
        {ControlKind::CheckBox, IDC_SHOW_DETECTION_IMAGE, "Detection Image"},
        {ControlKind::CheckBox, IDC_SHOW_LASER_PATH, "Laser path"},
        {ControlKind::CheckBox, IDC_SHOW_REALIZED_PATH, "Realized laser path"},
        {ControlKind::CheckBox, IDC_SHOW_VIEWS_MARKED, "Views marked"},
        {ControlKind::CheckBox, IDC_STAY_ON_TOP, "Stay on top"},
        {ControlKind::Static, IDC_STATIC, "Bright shift"},
        {ControlKind::Edit, IDC_BRIGHT_SHIFT, "", CS_NUMBER},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

CDataPointViewDlg::CDataPointViewDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CDataPointViewDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SHOW_CELL_IMAGE, m_ShowCell);
    DDX_Check(pDX, IDC_SHOW_LASER_IMAGE, m_ShowLaser);
    DDX_Check(pDX, IDC_SHOW_COMPARE_IMAGE, m_ShowCompare);
    DDX_Check(pDX, IDC_SHOW_DETECTION_IMAGE, m_ShowDetection);
    DDX_Check(pDX, IDC_SHOW_LASER_PATH, m_ShowLaserPath);
    DDX_Check(pDX, IDC_SHOW_REALIZED_PATH, m_ShowRealizedPath);
    DDX_Check(pDX, IDC_SHOW_VIEWS_MARKED, m_ViewsMarked);
    DDX_Check(pDX, IDC_STAY_ON_TOP, m_StayOnTop);
    DDX_Text(pDX, IDC_BRIGHT_SHIFT, m_BrightShift);
    // Follows the DDX_Text of the same field, whose value it checks. It limits the bright shift to
    // 0..15, the same ceiling ChooseDisplayLayers clamps it to.
    DDV_MinMaxInt(pDX, m_BrightShift, 0, 15);
}

/*
 * Builds the picture-export dialog from a template defined in code and validates the layers,
 * region corners and picture range it edits. On OK it hands start and stop to the export function
 * along with a callback that moves the progress bar, and it closes only after that call returns.
 */
#include "datapoint/PictureExportDlg.h"

#include "resource/Resource.h"

#include <algorithm>

namespace {
constexpr int kMaxRegionCoordinate = 10000;

const DialogTemplate kTemplate{
    IDD_PICTURE_EXPORT,
    "Picture Export Parameters",
    {220, 170},
    {
        {ControlKind::CheckBox, IDC_EXPORT_CELL_IMAGE, "Cell Image"},
        {ControlKind::CheckBox, IDC_EXPORT_LASER_IMAGE, "Laser Image"},
        {ControlKind::CheckBox, IDC_EXPORT_DETECTION_IMAGE, "Detection Image"},
        {ControlKind::Static, IDC_STATIC, "x1"},
        {ControlKind::Edit, IDC_EXPORT_X1, "", CS_NUMBER},
        {ControlKind::Static, IDC_STATIC, "y1"},
        {ControlKind::Edit, IDC_EXPORT_Y1, "", CS_NUMBER},
        {ControlKind::Static, IDC_STATIC, "x2"},
        {ControlKind::Edit, IDC_EXPORT_X2, "", CS_NUMBER},
        {ControlKind::Static, IDC_STATIC, "y2"},
        {ControlKind::Edit, IDC_EXPORT_Y2, "", CS_NUMBER},
        {ControlKind::Static, IDC_STATIC, "Start Picture"},
        {ControlKind::Edit, IDC_EXPORT_START_PICTURE, "", CS_NUMBER},
        {ControlKind::Static, IDC_STATIC, "Stop Picture"},
        {ControlKind::Edit, IDC_EXPORT_STOP_PICTURE, "", CS_NUMBER},
        {ControlKind::Progress, IDC_EXPORT_PROGRESS, ""},
        {ControlKind::DefPushButton, IDC_EXPORT_OK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

// count is raised to at least 1, so the picture ranges 1..m_Count are never empty. The OK button
// has its own identifier, which is mapped to OnExport.
CPictureExportDlg::CPictureExportDlg(int count, ExportFunction exportFunction, CWnd* pParent)
    : CDialog(kTemplate, pParent), m_Count(std::max(count, 1)), m_Export(std::move(exportFunction))
{
    MapCommand(IDC_EXPORT_OK, &CPictureExportDlg::OnExport);
}

void CPictureExportDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_EXPORT_CELL_IMAGE, m_Cell);
    DDX_Check(pDX, IDC_EXPORT_LASER_IMAGE, m_Laser);
    DDX_Check(pDX, IDC_EXPORT_DETECTION_IMAGE, m_Detection);
    const std::pair<int, LONG*> corners[] = {{IDC_EXPORT_X1, &m_Region.left},
                                             {IDC_EXPORT_Y1, &m_Region.top},
                                             {IDC_EXPORT_X2, &m_Region.right},
                                             {IDC_EXPORT_Y2, &m_Region.bottom}};
    for (const auto& [id, value] : corners) {
        DDX_Text(pDX, id, *value);
        // Each corner, reached through its pointer into m_Region, is limited to 0..10000.
        DDV_MinMaxLong(pDX, *value, 0, kMaxRegionCoordinate);
    }
    DDX_Text(pDX, IDC_EXPORT_START_PICTURE, m_StartPicture);
    DDV_MinMaxInt(pDX, m_StartPicture, 1, m_Count);
    DDX_Text(pDX, IDC_EXPORT_STOP_PICTURE, m_StopPicture);
    DDV_MinMaxInt(pDX, m_StopPicture, 1, m_Count);
}

void CPictureExportDlg::OnExport()
{
    // A failed validation returns with the dialog still open, so the user can correct the values.
    if (!UpdateData(true)) return;
    SetControlRange(IDC_EXPORT_PROGRESS, 0, m_StopPicture);
    SetControlValue(IDC_EXPORT_PROGRESS, 0);
    if (m_Export)
        m_Export(m_StartPicture, m_StopPicture, [this](int done) { SetControlValue(IDC_EXPORT_PROGRESS, done); });
    EndDialog(IDOK);
}

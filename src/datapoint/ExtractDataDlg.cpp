/*
 * Builds the data extraction dialog from a template defined in code and exchanges its two check
 * boxes with m_CellArea and m_AxonArea. The grown distance has only a label, since it is taken in
 * any case.
 */
#include "datapoint/ExtractDataDlg.h"

#include "resource/Resource.h"

namespace {
const DialogTemplate kTemplate{
    IDD_EXTRACT_DATA,
    "Data extraction parameters",
    {180, 90},
    {
        {ControlKind::GroupBox, IDC_STATIC, "Extracted data"},
        {ControlKind::Static, IDC_STATIC, "x   Grown distance"},
        {ControlKind::CheckBox, IDC_CELL_AREA, "Cell area"},
        {ControlKind::CheckBox, IDC_AXON_AREA, "Axon area"},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

CExtractDataDlg::CExtractDataDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CExtractDataDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AXON_AREA, m_AxonArea);
    DDX_Check(pDX, IDC_CELL_AREA, m_CellArea);
}

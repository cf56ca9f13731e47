/*
 * Builds the "Reference Image" dialog from a template held in code and moves the mode choice and
 * the two numbers between its controls and the members, both when it opens and on OK.
 */
#include "app/ReferenceImageDlg.h"

#include "resource/Resource.h"

namespace {
const DialogTemplate kTemplate{
    IDD_REFERENCE_IMAGE,
    "Reference Image",
    {200, 80},
    {
        {ControlKind::RadioButton, IDC_REFERENCE_FIX, "fix:                        No", CS_GROUP},
        {ControlKind::Edit, IDC_REFERENCE_NUMBER, ""},
        {ControlKind::RadioButton, IDC_REFERENCE_RELATIVE, "relative: active No  - "},
        {ControlKind::Edit, IDC_REFERENCE_OFFSET, "", CS_GROUP},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

CReferenceImageDlg::CReferenceImageDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CReferenceImageDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // m_Mode is the index of the checked button in the radio group that starts at the fix button
    // (CS_GROUP). The CS_GROUP on the offset edit closes that group.
    DDX_Radio(pDX, IDC_REFERENCE_FIX, m_Mode);
    DDX_Text(pDX, IDC_REFERENCE_NUMBER, m_ReferenceNumber);
    // Both numbers must lie in 0..100000, so a value such as 100001 is refused.
    DDV_MinMaxInt(pDX, m_ReferenceNumber, 0, 100000);
    DDX_Text(pDX, IDC_REFERENCE_OFFSET, m_ReferenceOffset);
    DDV_MinMaxInt(pDX, m_ReferenceOffset, 0, 100000);
}

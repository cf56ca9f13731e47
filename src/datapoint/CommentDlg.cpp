/*
 * Builds the comment dialog from a fixed template of one edit box with OK and Cancel, and
 * exchanges the edit box's text with m_Comment through DDX_Text.
 */
#include "datapoint/CommentDlg.h"

#include "resource/Resource.h"

namespace {
const DialogTemplate kTemplate{
    IDD_COMMENT,
    "Add Comment",
    {300, 50},
    {
        {ControlKind::Edit, IDC_COMMENT_TEXT, ""},
        {ControlKind::DefPushButton, IDOK, "OK"},
        {ControlKind::PushButton, IDCANCEL, "Cancel"},
    }};
}  // namespace

CCommentDlg::CCommentDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

void CCommentDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_COMMENT_TEXT, m_Comment);
}

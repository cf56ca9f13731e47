/*
 * Builds the About box from a fixed template with two lines of text and a default OK button, and
 * hands that template to the base dialog.
 */
#include "app/AboutDlg.h"

#include "resource/Resource.h"

namespace {
const DialogTemplate kTemplate{
    IDD_ABOUTBOX,
    "About Morvax",
    {220, 70},
    {
        {ControlKind::Static, IDC_STATIC, "Morvax Version 1.0"},
        {ControlKind::Static, IDC_STATIC, "Guides the growth of nerve cells with a focused laser."},
        {ControlKind::DefPushButton, IDOK, "OK", CS_GROUP},
    }};
}  // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(kTemplate, pParent)
{
}

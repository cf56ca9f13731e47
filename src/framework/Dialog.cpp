/*
 * Runs a modal dialog: InitModal reloads the control table and lets OnInitDialog push the members
 * into the controls, the host runs it until EndDialog sets the ended flag, and OK ends it only
 * once UpdateData(true) accepts every value.
 */
#include "framework/Dialog.h"

#include "framework/Host.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(const DialogTemplate& tmpl, CWnd* pParent) : m_Template(tmpl), m_pOwner(pParent)
{
    LoadTemplate(tmpl);
    m_strText = tmpl.caption;
}

int CDialog::DoModal()
{
    InitModal();
    // OnInitDialog may already have ended the dialog, and then the host never shows it.
    if (!m_bEnded) AfxGetHost().RunModal(*this);
    SetPeer(nullptr);
    // A dialog the host leaves without an ending counts as cancelled.
    if (!m_bEnded) EndDialog(IDCANCEL);
    return m_nResult;
}

void CDialog::InitModal()
{
    LoadTemplate(m_Template);
    m_strText = m_Template.caption;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    OnInitDialog();
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    m_bEnded = true;
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::ControlNotify(int id, int code)
{
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL) && !HasCommandHandler(static_cast<UINT>(id))) {
        if (id == IDOK) OnOK();
        else OnCancel();
        return;
    }
    CWnd::ControlNotify(id, code);
}

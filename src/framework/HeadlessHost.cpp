/*
 * Answers each host request without a user. Message boxes and diagnostics are printed unless
 * quiet, dialogs get a preset button, folder, file and menu prompts are refused, and peers are
 * accepted without creating windows.
 */
#include "framework/HeadlessHost.h"

#include "framework/Dialog.h"
#include "framework/WinApp.h"

int CHeadlessHost::MessageBox(const CString& text, const CString& caption, UINT type)
{
    // Caption "Morvax" and text "Saved" print as "Morvax: Saved". An empty caption prints the text
    // alone.
    if (!m_bQuiet) std::fprintf(m_Out, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return DefaultMessageBoxAnswer(type);
}

int CHeadlessHost::RunModal(CDialog& dialog)
{
    dialog.ClickButton(m_DialogAnswer);
    // A dialog still open after the pressed button is ended with Cancel.
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
}

void CHeadlessHost::Diagnostic(const CString& text)
{
    if (!m_bQuiet) std::fputs(text.c_str(), m_Out);
}

bool CHeadlessHost::BrowseForFolder(const CString&, CString&)
{
    return false;
}

bool CHeadlessHost::PromptFileName(bool, const CString&, const CString&, CString&)
{
    return false;
}

UINT CHeadlessHost::TrackPopupMenu(const MenuResource&, CPoint, CWnd*)
{
    return 0;
}

bool CHeadlessHost::CreatePeer(CWnd&)
{
    return true;
}

int CHeadlessHost::Run(CWinApp&)
{
    return 0;
}

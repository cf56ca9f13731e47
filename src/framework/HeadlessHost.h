#pragma once
// The host without a windowing system (morvax-cli, and the default of every process until
// another host is installed): message boxes and diagnostics go to standard error, message boxes
// are answered with their first button, dialogs with Cancel unless told otherwise, folder and
// file prompts are refused, no native windows are made, settings stay in memory.

#include "framework/Host.h"

#include <cstdio>

class CHeadlessHost : public CHost {
public:
    explicit CHeadlessHost(FILE* out = stderr) : m_Out(out) {}

    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    // Presses m_DialogAnswer (OK with the values the dialog was given, or Cancel); a dialog that
    // refuses OK is cancelled.
    int RunModal(CDialog& dialog) override;
    void Diagnostic(const CString& text) override;
    bool BrowseForFolder(const CString& title, CString& path) override;
    bool PromptFileName(bool open, const CString& title, const CString& filter, CString& path) override;
    UINT TrackPopupMenu(const MenuResource& menu, CPoint screenPoint, CWnd* owner) override;
    CSettingsStore& Settings() override { return m_Settings; }
    bool CreatePeer(CWnd& wnd) override;
    // There is no event loop: returns 0 at once (headless tools drive the system themselves).
    int Run(CWinApp& app) override;

    int m_DialogAnswer = IDCANCEL;
    bool m_bQuiet = false;  // message boxes and diagnostics are not printed

private:
    FILE* m_Out;
    CMemorySettingsStore m_Settings;
};

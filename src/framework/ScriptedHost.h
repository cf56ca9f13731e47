#pragma once
// The test host: records every message box, diagnostic and dialog run, and answers from queued
// scripts. A dialog script sets control values by id, then presses a button; when the dialog
// refuses OK (a value out of range), the range message is recorded like any message box and
// the script goes on with its next steps. A dialog without a script, or whose script ran out,
// is cancelled. Installed as the process's host for its lifetime.
//
//   CScriptedHost host;
//   host.QueueDialog().Text(1030, "500").Press(IDOK).Text(1030, "5").Press(IDOK);
//   EXPECT_EQ(dlg.DoModal(), IDOK);
//   EXPECT_EQ(host.MessageTexts(), std::vector<CString>{"Please enter an integer between 1 and 100."});

#include "framework/Host.h"
#include "framework/Object.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class CScriptedHost : public CHost {
public:
    struct MessageRecord {
        CString text;
        CString caption;
        UINT type = MB_OK;
        int answer = IDOK;
    };
    struct DialogRecord {
        UINT templateId = 0;
        CString caption;
        int result = IDCANCEL;
        bool scripted = false;
    };

    // The steps for one dialog run.
    class DialogScript {
    public:
        DialogScript& Text(int id, const CString& text);
        DialogScript& Value(int id, int value);  // check box, radio button, slider
        DialogScript& Press(int buttonId);       // IDOK, IDCANCEL or any other button
        // Runs f on the dialog at that point (checks of what the dialog shows).
        DialogScript& Then(std::function<void(CDialog&)> f);

    private:
        friend class CScriptedHost;
        std::vector<std::function<void(CDialog&)>> m_Steps;
    };

    CScriptedHost();
    ~CScriptedHost() override;
    CScriptedHost(const CScriptedHost&) = delete;
    CScriptedHost& operator=(const CScriptedHost&) = delete;

    // Answers of the next message boxes, in order; without one a box gets its first button.
    void QueueMessageBoxAnswer(int answer) { m_MessageAnswers.push_back(answer); }
    // The script of the next dialog run.
    DialogScript& QueueDialog();
    // Folder browser and file prompt answers (nullopt: cancelled); without one: cancelled.
    void QueueFolder(std::optional<CString> path) { m_Folders.push_back(std::move(path)); }
    void QueueFileName(std::optional<CString> path) { m_FileNames.push_back(std::move(path)); }
    void QueuePopupCommand(UINT command) { m_PopupCommands.push_back(command); }
    // The user cancels the progress shown next once it reaches step (as if Cancel were pressed then).
    void CancelProgressAt(int step) { m_CancelProgressAt = step; }
    // Creation of windows of this class (or derived from it) fails.
    void FailCreation(const CRuntimeClass* cls) { m_FailingClasses.insert(cls); }
    // Whether a person answers the boxes (they are recorded either way); true unless told.
    void SetUserPresent(bool present) { m_UserPresent = present; }
    bool CanAskUser() const override { return m_UserPresent; }

    const std::vector<MessageRecord>& Messages() const { return m_Messages; }
    std::vector<CString> MessageTexts() const;
    const std::vector<CString>& Diagnostics() const { return m_Diagnostics; }
    // All diagnostic output as one text.
    CString DiagnosticText() const;
    const std::vector<DialogRecord>& Dialogs() const { return m_Dialogs; }
    const std::vector<CString>& FolderTitles() const { return m_FolderTitles; }
    // The paths the file prompts started with, in order.
    const std::vector<CString>& OfferedFileNames() const { return m_OfferedFileNames; }
    int WaitCursorDepth() const { return m_WaitCursor; }
    // The progress shown: title, total and the steps reported; open while shown.
    struct ProgressRecord {
        CString title;
        int total = 0;
        std::vector<int> steps;
        bool open = false;
    };
    const std::vector<ProgressRecord>& Progresses() const { return m_Progresses; }
    void Clear();

    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    int RunModal(CDialog& dialog) override;
    void Diagnostic(const CString& text) override;
    void BeginWaitCursor() override { ++m_WaitCursor; }
    void EndWaitCursor() override { --m_WaitCursor; }
    void BeginProgress(const CString& title, int total) override;
    bool StepProgress(int done) override;
    void EndProgress() override;
    bool BrowseForFolder(const CString& title, CString& path) override;
    bool PromptFileName(bool open, const CString& title, const CString& filter, CString& path) override;
    UINT TrackPopupMenu(const MenuResource& menu, CPoint screenPoint, CWnd* owner) override;
    CSettingsStore& Settings() override { return m_Settings; }
    bool CreatePeer(CWnd& wnd) override;
    int Run(CWinApp& app) override;

    CMemorySettingsStore m_Settings;

private:
    CHost* m_pPrevious;
    std::deque<int> m_MessageAnswers;
    std::deque<DialogScript> m_DialogScripts;
    std::deque<std::optional<CString>> m_Folders;
    std::deque<std::optional<CString>> m_FileNames;
    std::deque<UINT> m_PopupCommands;
    std::set<const CRuntimeClass*> m_FailingClasses;
    std::vector<MessageRecord> m_Messages;
    std::vector<CString> m_Diagnostics;
    std::vector<DialogRecord> m_Dialogs;
    std::vector<CString> m_FolderTitles;
    std::vector<CString> m_OfferedFileNames;
    int m_WaitCursor = 0;
    bool m_UserPresent = true;
    std::vector<ProgressRecord> m_Progresses;
    std::optional<int> m_CancelProgressAt;
};

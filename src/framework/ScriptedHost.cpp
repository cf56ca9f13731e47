/*
 * A host for tests that answers prompts from queues the test fills in advance and records what it
 * was asked. Construction installs it as the process-wide host and destruction reinstates the one
 * it replaced, so nested instances must end in reverse order. Message boxes, folder and file
 * prompts and pop-up menus each take the next queued answer, or fall back to a default when the
 * queue is empty. Modal dialogs replay the next queued DialogScript.
 */
#include "framework/ScriptedHost.h"

#include "framework/Dialog.h"
#include "framework/WinApp.h"

CScriptedHost::DialogScript& CScriptedHost::DialogScript::Text(int id, const CString& text)
{
    // Steps are only stored here; RunModal runs them later against the dialog, and returning *this
    // lets a test chain Text, Value, Press and Then.
    m_Steps.push_back([id, text](CDialog& dlg) { dlg.ControlEdited(id, text); });
    return *this;
}

CScriptedHost::DialogScript& CScriptedHost::DialogScript::Value(int id, int value)
{
    m_Steps.push_back([id, value](CDialog& dlg) { dlg.ControlEdited(id, value); });
    return *this;
}

CScriptedHost::DialogScript& CScriptedHost::DialogScript::Press(int buttonId)
{
    m_Steps.push_back([buttonId](CDialog& dlg) { dlg.ClickButton(buttonId); });
    return *this;
}

CScriptedHost::DialogScript& CScriptedHost::DialogScript::Then(std::function<void(CDialog&)> f)
{
    m_Steps.push_back(std::move(f));
    return *this;
}

// m_pPrevious is set before the body installs this host, so it holds the one that was there
// before.
CScriptedHost::CScriptedHost() : m_pPrevious(&AfxGetHost())
{
    AfxSetHost(this);
}

CScriptedHost::~CScriptedHost()
{
    AfxSetHost(m_pPrevious);
}

CScriptedHost::DialogScript& CScriptedHost::QueueDialog()
{
    m_DialogScripts.emplace_back();
    return m_DialogScripts.back();
}

std::vector<CString> CScriptedHost::MessageTexts() const
{
    std::vector<CString> texts;
    for (const MessageRecord& m : m_Messages) texts.push_back(m.text);
    return texts;
}

CString CScriptedHost::DiagnosticText() const
{
    CString text;
    for (const CString& d : m_Diagnostics) text += d;
    return text;
}

// Clears only the records: queued answers, scripts, progress records and the cancel point all
// remain.
void CScriptedHost::Clear()
{
    m_Messages.clear();
    m_Diagnostics.clear();
    m_Dialogs.clear();
    m_FolderTitles.clear();
    m_OfferedFileNames.clear();
}

void CScriptedHost::BeginProgress(const CString& title, int total)
{
    m_Progresses.push_back({title, total, {}, true});
}

bool CScriptedHost::StepProgress(int done)
{
    // A step without a BeginProgress is accepted and not recorded.
    if (m_Progresses.empty()) return true;
    m_Progresses.back().steps.push_back(done);
    // With a cancel point of 5, steps 0 to 4 continue; the first step at 5 or later answers false
    // and clears the point, so later steps continue again.
    if (!m_CancelProgressAt || done < *m_CancelProgressAt) return true;
    m_CancelProgressAt.reset();
    return false;
}

void CScriptedHost::EndProgress()
{
    // Only the most recent progress is closed, so nested progresses end innermost first.
    if (!m_Progresses.empty()) m_Progresses.back().open = false;
}

int CScriptedHost::MessageBox(const CString& text, const CString& caption, UINT type)
{
    // With no answer queued, the box takes its type's default answer: IDOK for MB_OK.
    int answer = DefaultMessageBoxAnswer(type);
    if (!m_MessageAnswers.empty()) {
        answer = m_MessageAnswers.front();
        m_MessageAnswers.pop_front();
    }
    m_Messages.push_back({text, caption, type, answer});
    return answer;
}

int CScriptedHost::RunModal(CDialog& dialog)
{
    DialogRecord record;
    record.templateId = dialog.GetTemplateId();
    record.caption = dialog.GetWindowText();
    if (!m_DialogScripts.empty()) {
        record.scripted = true;
        // The script leaves the queue before its steps run, so a step that opens another dialog
        // takes the next script.
        const DialogScript script = std::move(m_DialogScripts.front());
        m_DialogScripts.pop_front();
        for (const auto& step : script.m_Steps) {
            // Once the dialog ends, the remaining steps are dropped; for example, any steps after
            // a Press(IDOK) that closes it.
            if (dialog.IsEnded()) break;
            step(dialog);
        }
    }
    // An unfinished dialog is cancelled through its Cancel button, so its own cancel handling
    // runs; if it is still open after that, EndDialog forces IDCANCEL.
    if (!dialog.IsEnded()) dialog.ClickButton(IDCANCEL);
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    record.result = dialog.GetResult();
    m_Dialogs.push_back(record);
    return record.result;
}

void CScriptedHost::Diagnostic(const CString& text)
{
    m_Diagnostics.push_back(text);
}

bool CScriptedHost::BrowseForFolder(const CString& title, CString& path)
{
    // The title is logged even when no answer is queued; a queued empty optional stands for a
    // cancelled browser and leaves path unchanged.
    m_FolderTitles.push_back(title);
    if (m_Folders.empty()) return false;
    const std::optional<CString> answer = m_Folders.front();
    m_Folders.pop_front();
    if (answer) path = *answer;
    return answer.has_value();
}

bool CScriptedHost::PromptFileName(bool, const CString&, const CString&, CString& path)
{
    // The path on entry is the name offered to the user; it is logged before the queued answer
    // replaces it.
    m_OfferedFileNames.push_back(path);
    if (m_FileNames.empty()) return false;
    const std::optional<CString> answer = m_FileNames.front();
    m_FileNames.pop_front();
    if (answer) path = *answer;
    return answer.has_value();
}

UINT CScriptedHost::TrackPopupMenu(const MenuResource&, CPoint, CWnd*)
{
    if (m_PopupCommands.empty()) return 0;
    const UINT command = m_PopupCommands.front();
    m_PopupCommands.pop_front();
    return command;
}

bool CScriptedHost::CreatePeer(CWnd& wnd)
{
    // Creation fails for a window of any listed class, including subclasses, since IsKindOf
    // follows the base chain.
    for (const CRuntimeClass* cls : m_FailingClasses)
        if (wnd.IsKindOf(cls)) return false;
    return true;
}

int CScriptedHost::Run(CWinApp&)
{
    // There is no event loop: Run returns exit code 0 at once.
    return 0;
}

#pragma once
// The host: the one way the system reaches the user and the windowing system. Message boxes,
// modal dialogs, the diagnostic output, the wait cursor, the folder browser, file name prompts,
// pop-up menus, the per-user settings store and the creation of window peers all go through the
// process-wide host. Three hosts exist: the Qt one (src/qt), the headless one and the scripted
// test host.

#include "framework/Geometry.h"
#include "framework/String.h"
#include "framework/Types.h"

#include <map>
#include <memory>
#include <vector>

class CBitmap;
class CDialog;
class CView;
class CWinApp;
struct CPrintInfo;
class CWnd;
struct MenuResource;

// Message box buttons and icons.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;

// Answers of message boxes and results of modal dialogs (also the ids of the OK and Cancel buttons).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer a message box of this type gives when nobody is asked: its first button.
int DefaultMessageBoxAnswer(UINT type);

// Per-user settings: strings and integers by section and entry.
class CSettingsStore {
public:
    virtual ~CSettingsStore() = default;
    // Where the settings live: organisation (the registry key) and application.
    virtual void SetLocation(const CString& organisation, const CString& application) = 0;
    virtual CString GetString(const CString& section, const CString& entry, const CString& fallback) = 0;
    virtual bool WriteString(const CString& section, const CString& entry, const CString& value) = 0;
    virtual int GetInt(const CString& section, const CString& entry, int fallback);
    virtual bool WriteInt(const CString& section, const CString& entry, int value);
};

// Settings kept in memory only (headless runs and tests never touch the user's settings).
class CMemorySettingsStore : public CSettingsStore {
public:
    void SetLocation(const CString& organisation, const CString& application) override;
    CString GetString(const CString& section, const CString& entry, const CString& fallback) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;

    CString m_Organisation;
    CString m_Application;
    std::map<CString, CString> m_Values;  // "section/entry" -> value
};

class CHost {
public:
    virtual ~CHost() = default;

    // Shows a modal message box; returns the button chosen (IDOK, IDYES, ...).
    virtual int MessageBox(const CString& text, const CString& caption, UINT type) = 0;
    // Runs a dialog that DoModal has initialised: lets the user work until the dialog ends
    // (CDialog::IsEnded) and returns its result.
    virtual int RunModal(CDialog& dialog) = 0;
    // Diagnostic output that the user need not see (standard error).
    virtual void Diagnostic(const CString& text) = 0;

    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Folder browser; true with the chosen folder (no trailing slash needed).
    virtual bool BrowseForFolder(const CString& title, CString& path) = 0;
    // File name prompt for opening (open true) or saving; filter as in the document templates
    // ("Run Files (*.run)|*.run|..."). True with the chosen path.
    virtual bool PromptFileName(bool open, const CString& title, const CString& filter, CString& path) = 0;
    // Progress of long work that the user may stop: shown from BeginProgress (steps 0..total) to
    // EndProgress; StepProgress moves it and answers false once the user asked to cancel. Without a
    // window nothing is shown and nothing is cancelled.
    virtual void BeginProgress(const CString& /*title*/, int /*total*/) {}
    virtual bool StepProgress(int /*done*/) { return true; }
    virtual void EndProgress() {}
    // Pop-up menu at a screen point; the command chosen, 0 for none.
    virtual UINT TrackPopupMenu(const MenuResource& menu, CPoint screenPoint, CWnd* owner) = 0;

    virtual CSettingsStore& Settings() = 0;

    // The clipboard's text (kept by the host itself unless the windowing system has one).
    virtual void SetClipboardText(const CString& text) { m_Clipboard = text; }
    virtual CString GetClipboardText() { return m_Clipboard; }
    // A picture on the clipboard (a host without a windowing system keeps nothing).
    virtual void SetClipboardImage(const CBitmap& /*picture*/) {}

    // Prints view (CView::PrintPages) as info says: after the print dialog, without it, or in the
    // print preview. Without a printer the user is told that nothing can be printed.
    virtual void Print(CView& view, CPrintInfo& info);
    // The printer and page set-up that the next print job takes.
    virtual void PrintSetup();
    // Hands the files to the desktop's mail program as attachments of a new message; false with
    // the reason for the user when there is none or it failed.
    virtual bool SendMail(const std::vector<CString>& attachments, CString& failure);
    // The user guide in a help window; "What's This?" help for the next click.
    virtual void ShowHelp();
    virtual void EnterContextHelp() {}

    // Gives wnd its native window (CWnd::SetPeer) when it is created; false when that fails.
    // Hosts without a windowing system create nothing and succeed.
    virtual bool CreatePeer(CWnd& wnd) = 0;

    // Runs the event loop of app until the main window closes; returns the exit code.
    virtual int Run(CWinApp& app) = 0;

    // A person is there to answer a message box, and the program is not ending on a signal.
    virtual bool CanAskUser() const { return false; }
    // A failure at shutdown that must end the process with exit code 1 (the application object is
    // gone by then; the host outlives it).
    void NoteShutdownFailure() { m_bShutdownFailed = true; }
    bool ShutdownFailed() const { return m_bShutdownFailed; }

private:
    CString m_Clipboard;
    bool m_bShutdownFailed = false;
};

// The process-wide host; the headless host until one is installed.
CHost& AfxGetHost();
// Installs host (not owned); nullptr restores the headless host.
void AfxSetHost(CHost* host);

// A message box through the host, captioned with the application's name.
int AfxMessageBox(const CString& text, UINT type = MB_OK);
// The same with a string resource.
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
// Diagnostic output, printf-style (the debug trace).
void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define TRACE AfxTrace

// A failed file operation, reported the one way the system reports them:
// "<className>::<operation>: <file>: <reason>" in a message box.
void AfxReportFileError(const char* className, const char* operation, const CString& file, const CString& reason);
// The text of that report, for a caller that reports it its own way.
CString FileErrorText(const char* className, const char* operation, const CString& file, const CString& reason);

// Shows the host's progress for the lifetime of the object.
class CProgress {
public:
    CProgress(const CString& title, int total) { AfxGetHost().BeginProgress(title, total); }
    ~CProgress() { AfxGetHost().EndProgress(); }
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    // False once the user cancelled.
    bool Step(int done) { return AfxGetHost().StepProgress(done); }
};

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor() { AfxGetHost().BeginWaitCursor(); }
    ~CWaitCursor() { AfxGetHost().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

#pragma once
// The host of the GUI program: message boxes, modal dialogs, file and folder prompts, pop-up
// menus and the wait cursor on Qt; diagnostics on standard error; per-user settings in QSettings;
// the peers of frames, bars and views; and the event loop with the idle handler. The idle handler
// runs back to back while it asks for more (the program is busy), after input, and when the
// application's next timed work is due: from a little before it at a millisecond's cadence,
// otherwise the processor rests. Also behind a dialog or a message box (the recording goes on),
// but never while a long operation shows its progress, and never into itself.
// A termination signal ends the program from any state without a question, writing the modified
// documents first.

#include "framework/Host.h"
#include "qt/QtHelpWindow.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QEventLoop;
class QPrinter;
class QProgressDialog;
class QSettings;

// Settings in QSettings under the organisation and application given (memory until then).
class CQtSettingsStore : public CSettingsStore {
public:
    CQtSettingsStore();
    ~CQtSettingsStore() override;

    void SetLocation(const CString& organisation, const CString& application) override;
    CString GetString(const CString& section, const CString& entry, const CString& fallback) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;

private:
    std::unique_ptr<QSettings> m_pSettings;
    CMemorySettingsStore m_Memory;
};

class CQtHost : public CHost, private QObject {
public:
    // Installs itself as the process's host; QApplication must exist.
    CQtHost();
    ~CQtHost() override;
    CQtHost(const CQtHost&) = delete;
    CQtHost& operator=(const CQtHost&) = delete;

    int MessageBox(const CString& text, const CString& caption, UINT type) override;
    int RunModal(CDialog& dialog) override;
    void Diagnostic(const CString& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // A window-modal progress dialog with Cancel; the idle handler waits while it is shown.
    void BeginProgress(const CString& title, int total) override;
    bool StepProgress(int done) override;
    void EndProgress() override;
    bool BrowseForFolder(const CString& title, CString& path) override;
    bool PromptFileName(bool open, const CString& title, const CString& filter, CString& path) override;
    UINT TrackPopupMenu(const MenuResource& menu, CPoint screenPoint, CWnd* owner) override;
    CSettingsStore& Settings() override { return m_Settings; }
    void SetClipboardText(const CString& text) override;
    CString GetClipboardText() override;
    void SetClipboardImage(const CBitmap& picture) override;
    // The print dialog (or the preview, or nothing for a direct job) on the printer that Print
    // Setup chose; a printer that cannot be opened is reported.
    void Print(CView& view, CPrintInfo& info) override;
    void PrintSetup() override;
    // The printer of the print jobs (kept for the program's run).
    QPrinter& Printer();
    // Runs xdg-email with the files attached.
    bool SendMail(const std::vector<CString>& attachments, CString& failure) override;
    void ShowHelp() override;
    // The help window while it is open.
    QtHelpWindow* HelpWindow() const { return m_pHelpWindow; }
    // "What's This?": the next click on a tool button, menu command or dialog control shows its
    // status-bar text.
    void EnterContextHelp() override;
    bool CreatePeer(CWnd& wnd) override;
    // The event loop until the main window is gone; then the application's ExitInstance.
    int Run(CWinApp& app) override;

    // Qt's filter of a framework filter ("Run Files (*.run)|*.run|All Files (*.*)|*").
    static QString FileDialogFilter(const CString& filter);

    // TERM, INT and HUP request the end of the program (RequestEnd) while this host lives.
    void EndOnTerminationSignals();
    // Ends the program from any state: the open dialogs, message boxes and menus are cancelled,
    // then the main window closes as the user would close it, modified documents asking to be
    // saved. A second request, or one that nobody can answer (no display), closes without
    // asking: nothing is saved that the user did not ask for; the shutdown runs as always.
    void RequestEnd();
    // Whether somebody can answer questions; false on the offscreen and minimal platforms.
    void SetUserPresent(bool present) { m_bUserPresent = present; }
    bool CanAskUser() const override { return m_bUserPresent && m_nEndRequests == 0; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void IdlePass();
    // The next idle pass: at once (more work), or by the application's next timed work.
    void ScheduleIdle(bool more);
    void MainWindowGone();
    // One step of an end request: cancels the innermost modal window, or closes the main window
    // once none is left; repeats until the program has ended.
    void ContinueEnd();
    // The window that owns a new modal window: the active one, else the main window.
    static QWidget* ModalParent();

    CQtSettingsStore m_Settings;
    std::unique_ptr<QPrinter> m_pPrinter;
    QPointer<QtHelpWindow> m_pHelpWindow;
    CHost* m_pPrevious;
    CWinApp* m_pApp = nullptr;
    QEventLoop* m_pRunLoop = nullptr;
    QTimer m_IdleTimer;
    QElapsedTimer m_SinceCommandUpdate;
    long m_nIdleCount = 0;
    std::unique_ptr<QProgressDialog> m_pProgress;
    bool m_bInIdle = false;
    bool m_bUserPresent = true;
    int m_nEndRequests = 0;
    QTimer m_EndTimer;
    bool m_bCatchesSignals = false;
};

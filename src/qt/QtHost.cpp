/*
 * Implements the framework's host services on Qt: settings, message boxes, modal dialogs,
 * progress, file and folder choosers, pop-up menus, clipboard, printing, mail, help and the
 * creation of window peers. Run drives the application with a QEventLoop in which an idle timer
 * calls OnIdle in passes. ScheduleIdle sets the next pass from the remaining work and the due time
 * of timed work, and an application-wide event filter brings passes forward after user input.
 * g_ModalDepth, raised by ModalScope around nested loops and by an open progress dialog, makes the
 * end sequence wait. Termination signals write a byte to a socket pair that the event loop reads;
 * ContinueEnd then closes pop-ups and modal windows one per step, saves without asking, closes
 * documents and destroys the main window.
 */
#include "qt/QtHost.h"

#include "framework/ControlBars.h"
#include "framework/Dialog.h"
#include "framework/Frame.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "platform/Clock.h"
#include "qt/QtChildFrame.h"
#include "qt/QtCommands.h"
#include "qt/QtDC.h"
#include "qt/QtDialog.h"
#include "qt/QtHelpWindow.h"
#include "qt/QtMainWindow.h"
#include "qt/QtPrint.h"
#include "qt/QtText.h"
#include "qt/QtViews.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QWhatsThis>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kCommandUpdateMs = 250;  // the idle loop refreshes the command states this often
constexpr int kIdleLeadMs = 20;        // before timed idle work the idle passes come every millisecond
constexpr int kLongestIdleRestMs = 1000;  // the command states follow at least this often
// This interval is also used when a pass finds itself inside OnIdle or behind a progress dialog.
constexpr int kModalIdlePollMs = 50;   // while a modal loop runs, the idle handler waits
constexpr int kEndStepMs = 10;         // an end request looks again this often while modal loops unwind

// Counts a nested event loop of the host (the idle handler waits for it to end).
class ModalScope {
public:
    // The depth is raised for the lifetime of the scope, so an early return or exception still
    // lowers it. Copying is deleted so that one scope cannot lower it twice.
    explicit ModalScope(int& depth) : m_Depth(depth) { ++m_Depth; }
    ~ModalScope() { --m_Depth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int& m_Depth;
};

// Counts the nested host loops open now; ContinueEnd defers its final steps while this is above
// zero.
int g_ModalDepth = 0;

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signal handler's only safe act: a byte into a socket that the event loop watches.
int g_SignalSocket[2] = {-1, -1};

// Only a write happens here, to the write end [0]; all other work waits until the notifier reads
// the byte in the event loop. A failed write is ignored.
void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_SignalSocket[0], &byte, 1);
}

std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(UINT type)
{
    // Buttons are added in list order. The first one is the default, and it is the answer for a
    // box closed when neither Cancel nor No is offered.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    // Only the icon bits choose the icon; unknown values show none.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

bool IsUserInput(QEvent::Type type)
{
    // Only these event types count as user input; paint, timer and focus events do not bring an
    // idle pass forward.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut: return true;
    default: return false;
    }
}

QtMainWindow* MainWindowOf(const CWnd* wnd)
{
    // Returns null for a window without a peer, or whose peer is not a main frame, such as a
    // dialog.
    auto* peer = dynamic_cast<QtMainFramePeer*>(QtWndPeer::Of(wnd));
    return peer ? peer->Window() : nullptr;
}

}  // namespace

// ---- CQtSettingsStore ----

CQtSettingsStore::CQtSettingsStore() = default;
CQtSettingsStore::~CQtSettingsStore() = default;

void CQtSettingsStore::SetLocation(const CString& organisation, const CString& application)
{
    // Until this is called, values go to m_Memory. Calling it again switches location without
    // copying what was stored before.
    m_pSettings = std::make_unique<QSettings>(ToQString(organisation), ToQString(application));
}

CString CQtSettingsStore::GetString(const CString& section, const CString& entry, const CString& fallback)
{
    if (!m_pSettings) return m_Memory.GetString(section, entry, fallback);
    // Section and entry are joined with a slash, which QSettings treats as a group: section Recent
    // and entry File1 give the key Recent/File1.
    const QVariant value = m_pSettings->value(ToQString(section + "/" + entry));
    // A key that was never written yields the fallback; a stored empty string is returned as
    // empty.
    return value.isValid() ? FromQString(value.toString()) : fallback;
}

bool CQtSettingsStore::WriteString(const CString& section, const CString& entry, const CString& value)
{
    if (!m_pSettings) return m_Memory.WriteString(section, entry, value);
    m_pSettings->setValue(ToQString(section + "/" + entry), ToQString(value));
    m_pSettings->sync();  // the recent file list survives a crash
    // Reports failure when sync could not write the file or found it malformed.
    return m_pSettings->status() == QSettings::NoError;
}

// ---- CQtHost ----

CQtHost::CQtHost() : m_pPrevious(&AfxGetHost())
{
    // The host installs itself and remembers the previous host so that the destructor can restore
    // it.
    AfxSetHost(this);
    QApplication::setQuitOnLastWindowClosed(false);  // the main frame's end ends the loop
    // A precise timer keeps the 1 ms passes before timed idle work from being coarsened.
    m_IdleTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_IdleTimer, &QTimer::timeout, this, [this] { IdlePass(); });
    m_EndTimer.setSingleShot(true);
    QObject::connect(&m_EndTimer, &QTimer::timeout, this, [this] { ContinueEnd(); });
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no screen or user, so m_bUserPresent is false for
    // them.
    m_bUserPresent = platform != "offscreen" && platform != "minimal";
    // The application-wide filter lets eventFilter see input for every widget.
    qApp->installEventFilter(this);
}

CQtHost::~CQtHost()
{
    // The signal handlers go back to their defaults before the host they would notify is
    // destroyed.
    if (m_bCatchesSignals) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        for (int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
    }
    if (qApp) qApp->removeEventFilter(this);
    delete m_pHelpWindow;
    // The previous host is restored only while this host is still the current one.
    if (&AfxGetHost() == this) AfxSetHost(m_pPrevious == this ? nullptr : m_pPrevious);
}

QWidget* CQtHost::ModalParent()
{
    // Prefers the active modal window, then the active window, then the main frame's window, so
    // new boxes appear above what the user is looking at.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return QtWndPeer::WindowOf(AfxGetMainWnd());
}

int CQtHost::MessageBox(const CString& text, const CString& caption, UINT type)
{
    QMessageBox box(ModalParent());
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    box.setIcon(IconOf(type));
    const auto buttons = ButtonsOf(type);
    std::vector<std::pair<QAbstractButton*, int>> answers;
    // The Qt button created for each answer is kept, because clickedButton is later matched by
    // pointer.
    for (const auto& [button, answer] : buttons) answers.emplace_back(box.addButton(button), answer);
    // The first answer of the type becomes the default: OK in OK/Cancel, Yes in Yes/No/Cancel.
    box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
    {
        // The box counts as a nested loop, so ContinueEnd waits until it closes.
        const ModalScope modal(g_ModalDepth);
        box.exec();
    }
    for (const auto& [button, answer] : answers)
        if (box.clickedButton() == button) return answer;
    // Closed without a button: the escape answer (Cancel or No when there is one).
    for (int answer : {IDCANCEL, IDNO})
        for (const auto& [button, given] : buttons)
            if (given == answer) return answer;
    // With neither Cancel nor No, as in Abort/Retry/Ignore, the first button's answer is returned.
    return buttons.front().second;
}

int CQtHost::RunModal(CDialog& dialog)
{
    // The dialog's owner window is the parent when there is one; otherwise ModalParent chooses.
    QWidget* parent = QtWndPeer::WindowOf(dialog.GetOwner());
    if (!parent) parent = ModalParent();
    auto peer = std::make_unique<QtDialogPeer>(dialog, parent);
    QtDialogWindow* window = peer->Window();
    // The dialog takes ownership of the peer; the window pointer kept here stays valid only while
    // that peer exists.
    dialog.SetPeer(std::move(peer));
    {
        const ModalScope modal(g_ModalDepth);
        window->RunUntilEnded();
    }
    // A loop that returned with the dialog still open counts as Cancel.
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
}

void CQtHost::BeginProgress(const CString& title, int total)
{
    // Only one progress dialog exists at a time; ending the previous one first keeps g_ModalDepth
    // balanced.
    EndProgress();
    m_pProgress =
        std::make_unique<QProgressDialog>(ToQString(title), QStringLiteral("Cancel"), 0, total, ModalParent());
    m_pProgress->setWindowTitle(ToQString(title));
    m_pProgress->setWindowModality(Qt::WindowModal);
    // The dialog appears only when the work lasts longer than 300 ms. Auto-reset is off, so
    // reaching the total neither hides it nor clears wasCanceled before EndProgress.
    m_pProgress->setMinimumDuration(300);
    m_pProgress->setAutoReset(false);
    m_pProgress->setValue(0);
    // The depth is raised here and lowered in EndProgress, not by a scope, because the progress
    // spans many calls.
    ++g_ModalDepth;
}

bool CQtHost::StepProgress(int done)
{
    // Without an open progress dialog, the work just continues.
    if (!m_pProgress) return true;
    // A window-modal progress dialog lets the events through here, so Cancel can be pressed.
    m_pProgress->setValue(done);
    QCoreApplication::processEvents();
    return !m_pProgress->wasCanceled();
}

void CQtHost::EndProgress()
{
    if (!m_pProgress) return;
    m_pProgress.reset();
    --g_ModalDepth;
}

void CQtHost::Diagnostic(const CString& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void CQtHost::BeginWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CQtHost::EndWaitCursor()
{
    // Override cursors stack, so this removes one level, and only when a level is set.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

bool CQtHost::BrowseForFolder(const CString& title, CString& path)
{
    QString chosen;
    {
        const ModalScope modal(g_ModalDepth);
        chosen = QFileDialog::getExistingDirectory(ModalParent(), ToQString(title), PathToQString(path));
    }
    // An empty result means the chooser was cancelled; path keeps its old value.
    if (chosen.isEmpty()) return false;
    path = PathFromQString(chosen);
    return true;
}

QString CQtHost::FileDialogFilter(const CString& filter)
{
    // Turns "Text files (*.txt)|*.txt;*.log|All files (*.*)|*.*|" into "Text files (*.txt
    // *.log);;All files (*)". Names and patterns alternate between the bars, and an unpaired
    // trailing part is dropped. The pattern list in brackets after a name is replaced by the real
    // patterns.
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.endsWith(')') && name.contains('(')) name = name.left(name.lastIndexOf('(')).trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == "*.*") pattern = "*";  // every file, also those without an extension
        filters << QString("%1 (%2)").arg(name, patterns.join(' '));
    }
    return filters.join(";;");
}

bool CQtHost::PromptFileName(bool open, const CString& title, const CString& filter, CString& path)
{
    QFileDialog dialog(ModalParent(), ToQString(title));
    dialog.setNameFilter(FileDialogFilter(filter));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A path ending with a slash is a folder to start in; otherwise a file offered in its folder.
    if (!path.empty() && path.back() == '/') {
        dialog.setDirectory(PathToQString(path));
    } else if (!path.empty()) {
        const QFileInfo info(PathToQString(path));
        dialog.setDirectory(info.absolutePath());
        if (!open) dialog.selectFile(info.fileName());
    }
    // A name typed without extension takes the one of the chosen type.
    auto suffixOf = [](const QString& nameFilter) {
        const int star = nameFilter.indexOf("*.");
        // Takes the text after the first "*." up to a space or ")": "Images (*.png *.bmp)" gives
        // png, while "All files (*)" has no "*." and gives none.
        const QString suffix = star < 0 ? QString() : nameFilter.mid(star + 2).section(QRegularExpression("[ )]"), 0, 0);
        return suffix == "*" ? QString() : suffix;
    };
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    // Choosing another file type in the dialog switches the default suffix to match.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& nameFilter) { dialog.setDefaultSuffix(suffixOf(nameFilter)); });
    int result = QDialog::Rejected;
    {
        const ModalScope modal(g_ModalDepth);
        result = dialog.exec();
    }
    // Cancelling, or accepting with nothing selected, leaves path unchanged.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = PathFromQString(dialog.selectedFiles().first());
    return true;
}

UINT CQtHost::TrackPopupMenu(const MenuResource& menu, CPoint screenPoint, CWnd*)
{
    // A context menu resource is one pop-up; its items are the menu.
    const std::vector<MenuItem>& items =
        menu.items.size() == 1 && menu.items.front().IsPopup() ? menu.items.front().items : menu.items;
    QMenu popup(ModalParent());
    QtCommands::FillPopup(&popup, items, DynamicDowncast<CFrameWnd>(AfxGetMainWnd()));
    QAction* chosen = nullptr;
    {
        const ModalScope modal(g_ModalDepth);
        chosen = popup.exec(QPoint(screenPoint.x, screenPoint.y));
    }
    // The chosen action's data holds the value returned; 0 means the menu was dismissed.
    return chosen ? chosen->data().toUInt() : 0;
}

void CQtHost::SetClipboardText(const CString& text)
{
    QApplication::clipboard()->setText(ToQString(text));
}

CString CQtHost::GetClipboardText()
{
    return FromQString(QApplication::clipboard()->text());
}

void CQtHost::SetClipboardImage(const CBitmap& picture)
{
    // The whole bitmap is copied with opaque alpha, because the clipboard keeps the alpha channel.
    QApplication::clipboard()->setImage(OpaqueImage(picture, CRect(CPoint(0, 0), picture.GetSize())));
}

QPrinter& CQtHost::Printer()
{
    // The printer is created on first use and then kept, so page set-up and printer choices carry
    // over between jobs.
    if (!m_pPrinter) m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

void CQtHost::Print(CView& view, CPrintInfo& info)
{
    QPrinter& printer = Printer();
    // One scope covers the preview, the print dialog and the printing itself.
    const ModalScope modal(g_ModalDepth);
    if (info.m_bPreview) {
        QPrintPreviewDialog preview(&printer, ModalParent());
        preview.setWindowTitle(QStringLiteral("Print Preview - %1").arg(ToQString(info.m_strTitle)));
        // The preview draws the job anew whenever its page set-up changes.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&view, &info](QPrinter* target) {
            // Each repaint prints from a fresh copy of the info, so changes made by one pass do
            // not carry into the next pass or back to the caller.
            CPrintInfo job = info;
            QtPrintView(view, job, *target);
        });
        preview.exec();
        return;
    }
    if (!info.m_bDirect) {
        QPrintDialog dialog(&printer, ModalParent());
        dialog.setWindowTitle(QStringLiteral("Print - %1").arg(ToQString(info.m_strTitle)));
        // The page range limit is set only when the page count is known.
        if (info.GetMaxPage() != CPrintInfo::kUnknownPageCount) dialog.setMinMax(1, static_cast<int>(info.GetMaxPage()));
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // A false result is reported as an output that could not be opened. The message names the
    // output file when printing to a file, and the printer otherwise.
    if (!QtPrintView(view, info, printer))
        MessageBox(Format("The printer \"%s\" could not be opened: nothing was printed.",
                          FromQString(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName())
                              .c_str()),
                   "Print", MB_OK | MB_ICONEXCLAMATION);
}

void CQtHost::PrintSetup()
{
    const ModalScope modal(g_ModalDepth);
    QPageSetupDialog dialog(&Printer(), ModalParent());
    dialog.exec();
}

bool CQtHost::SendMail(const std::vector<CString>& attachments, CString& failure)
{
    QStringList arguments;
    // Each attachment becomes its own --attach argument pair.
    for (const CString& file : attachments) arguments << QStringLiteral("--attach") << PathToQString(file);
    // The mail program may stay in the foreground: a launcher still running after a moment has
    // handed the message over and is left to run (no parent: ending the program does not kill it);
    // only a launcher that ends at once can report a failure.
    auto* process = new QProcess;
    // Error output is merged into standard output so that readAll below holds everything the
    // launcher printed.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The process object deletes itself when the launcher finishes, even after this function has
    // returned.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(QStringLiteral("xdg-email"), arguments);
    // A launcher that cannot start is deleted here, because its finished signal will never come.
    if (!process->waitForStarted()) {
        delete process;
        failure = "No mail program can be started: xdg-email (Debian package xdg-utils) is not installed.";
        return false;
    }
    constexpr int kLaunchMs = 3000;
    // A launcher still running after 3 s counts as having handed the message over, and the call
    // returns success.
    if (!process->waitForFinished(kLaunchMs)) return true;
    // A crash counts as exit code -1, which gives the generic failure message.
    const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    const CString output = FromQString(QString::fromLocal8Bit(process->readAll()).trimmed());
    if (code == 0) return true;
    // xdg-email's exit codes: 3 no mail program found, 2 a file is missing, others a failure.
    if (code == 3)
        failure = "No mail program is configured on this desktop: choose one in the desktop's settings "
                  "(xdg-email found none).";
    else if (code == 2)
        failure = "The mail program could not take the files: " + output;
    else
        failure = Format("The mail program failed (xdg-email ended with %d): %s", code, output.c_str());
    return false;
}

void CQtHost::ShowHelp()
{
    // The help window is created on the first request and afterwards just brought to the front.
    if (!m_pHelpWindow) m_pHelpWindow = new QtHelpWindow(QtWndPeer::WindowOf(AfxGetMainWnd()));
    m_pHelpWindow->show();
    m_pHelpWindow->raise();
    m_pHelpWindow->activateWindow();
}

void CQtHost::EnterContextHelp()
{
    QWhatsThis::enterWhatsThisMode();
}

bool CQtHost::CreatePeer(CWnd& wnd)
{
    // Chooses a peer by class and parent. MDI children, tool bars and status bars need a main
    // window from their parent; a frame without a parent becomes the main frame; a view needs its
    // parent's client widget. The call returns true even when no peer was made.
    CWnd* parent = wnd.GetParent();
    QtWndPeer* parentPeer = QtWndPeer::Of(parent);
    std::unique_ptr<CWndPeer> peer;
    if (auto* child = DynamicDowncast<CMDIChildWnd>(&wnd)) {
        QtMainWindow* main = MainWindowOf(parent);
        if (main && main->MdiArea()) peer = std::make_unique<QtChildFramePeer>(*child, *main->MdiArea());
    } else if (auto* frame = DynamicDowncast<CFrameWnd>(&wnd); frame && !parent) {
        // The main frame peer reports its loss through MainWindowGone, which can end the run loop.
        peer = std::make_unique<QtMainFramePeer>(*frame, [this] { MainWindowGone(); });
    } else if (auto* toolBar = DynamicDowncast<CToolBar>(&wnd)) {
        if (QtMainWindow* main = MainWindowOf(parent)) peer = std::make_unique<QtToolBarPeer>(*toolBar, *main);
    } else if (auto* statusBar = DynamicDowncast<CStatusBar>(&wnd)) {
        if (QtMainWindow* main = MainWindowOf(parent)) peer = std::make_unique<QtStatusBarPeer>(*statusBar, *main);
    } else if (auto* view = DynamicDowncast<CView>(&wnd)) {
        if (parentPeer && parentPeer->ClientWidget())
            peer = std::make_unique<QtViewPeer>(*view, parentPeer->ClientWidget());
    }
    // Windows without a Qt counterpart keep their state only.
    if (peer) wnd.SetPeer(std::move(peer));
    return true;
}

void CQtHost::EndOnTerminationSignals()
{
    // Handlers are installed only once; later calls do nothing.
    if (m_bCatchesSignals) return;
    if (g_SignalSocket[0] < 0) {
        // When the pair cannot be created, no handlers are installed and the signals keep their
        // default action.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_SignalSocket) != 0) return;
        // A flood of signals must never block the handler.
        ::fcntl(g_SignalSocket[0], F_SETFL, ::fcntl(g_SignalSocket[0], F_GETFL) | O_NONBLOCK);
    }
    // The notifier reads one byte per wake-up and asks for an end each time, so repeated signals
    // add to m_nEndRequests.
    auto* notifier = new QSocketNotifier(g_SignalSocket[1], QSocketNotifier::Read, this);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] {
        char byte = 0;
        if (::read(g_SignalSocket[1], &byte, 1) == 1) RequestEnd();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
    m_bCatchesSignals = true;
}

void CQtHost::RequestEnd()
{
    // Counting requests lets a request made before Run is running be picked up when its loop
    // starts.
    ++m_nEndRequests;
    ContinueEnd();
}

void CQtHost::ContinueEnd()
{
    // Modal windows first, the innermost one each time; their loops unwind before the next step.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        // The next step waits kEndStepMs so that the closed window's own loop can return first.
        m_EndTimer.start(kEndStepMs);
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The host's own dialogs are forced to Cancel even when their handler would refuse it.
        // Other dialogs get their escape answer, and other modal windows are closed.
        if (auto* ours = dynamic_cast<QtDialogWindow*>(modal)) ours->ForceCancel();
        else if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();  // the escape answer
        else modal->close();
        m_EndTimer.start(kEndStepMs);
        return;
    }
    if (!m_pApp) return;  // start-up: Run ends the program as soon as it begins
    // The main window is already gone, so only the run loop remains to be stopped.
    if (!m_pApp->m_pMainWnd) {
        if (m_pRunLoop) m_pRunLoop->quit();
        return;
    }
    // While a nested loop or OnIdle is running, the host tries again shortly instead of destroying
    // windows under them.
    if (g_ModalDepth > 0 || m_bInIdle) {
        m_EndTimer.start(kEndStepMs);
        return;
    }
    // Nobody is asked: a question would keep the process until a second signal.
    m_pApp->SaveAllUnasked();
    m_pApp->CloseAllDocuments(true);
    // This is checked again because closing the documents can leave the application without a main
    // window.
    if (m_pApp->m_pMainWnd) m_pApp->m_pMainWnd->DestroyWindow();
}

int CQtHost::Run(CWinApp& app)
{
    // Without a main window no loop runs, and the exit code comes straight from ExitInstance.
    if (app.m_pMainWnd) {
        m_pApp = &app;
        // Resetting the count makes the first pass refresh the command states.
        m_nIdleCount = 0;
        m_SinceCommandUpdate.start();
        m_IdleTimer.start(0);
        // An end requested before Run started, such as a signal during start-up, resumes as soon
        // as the loop runs.
        if (m_nEndRequests > 0) m_EndTimer.start(0);
        QEventLoop loop;
        m_pRunLoop = &loop;
        loop.exec();
        m_pRunLoop = nullptr;
        // Both timers stop after the loop, so no idle pass or end step runs against an application
        // that is exiting.
        m_IdleTimer.stop();
        m_EndTimer.stop();
        m_pApp = nullptr;
    }
    return app.ExitInstance();
}

void CQtHost::MainWindowGone()
{
    // Quits only once the application has no main window; the main frame peer calls this when its
    // window goes.
    if (m_pRunLoop && m_pApp && !m_pApp->m_pMainWnd) m_pRunLoop->quit();
}

void CQtHost::IdlePass()
{
    // Passes do work only while Run has an application.
    if (!m_pApp) return;
    if (!m_pApp->m_pMainWnd) {
        if (m_pRunLoop) m_pRunLoop->quit();
        return;
    }
    // Not inside the idle handler itself, nor while a long operation shows its progress. Behind a
    // dialog or a message box the recording goes on (the application pauses it behind the dialogs
    // that edit what its cycle uses).
    if (m_bInIdle || m_pProgress) {
        // Retries after 50 ms instead of entering OnIdle again.
        m_IdleTimer.start(kModalIdlePollMs);
        return;
    }
    m_bInIdle = true;
    // The count passed to OnIdle grows by one each pass and goes back to 0 on user input. A true
    // result asks for another pass at once.
    const bool more = m_pApp->OnIdle(m_nIdleCount++);
    m_bInIdle = false;
    // Command states follow the first idle pass after input, and what the idle work changed.
    if (m_nIdleCount == 1 || m_SinceCommandUpdate.elapsed() >= kCommandUpdateMs) {
        m_SinceCommandUpdate.restart();
        if (QtMainWindow* main = MainWindowOf(m_pApp->m_pMainWnd)) main->Commands().UpdateStates();
    }
    ScheduleIdle(more);
}

void CQtHost::ScheduleIdle(bool more)
{
    // Without an application, the pass that follows returns at once.
    if (more || !m_pApp) {
        m_IdleTimer.start(0);
        return;
    }
    int64_t rest = kLongestIdleRestMs;
    const uint64_t next = m_pApp->GetNextIdleTime();
    if (next != CWinApp::kNoIdleWork) {
        const uint64_t now = CurrentClock().Milliseconds();
        const int64_t until = next > now ? static_cast<int64_t>(std::min<uint64_t>(next - now, kLongestIdleRestMs)) : 0;
        // The next pass comes 20 ms before the timed work is due, capped at 1 s. Work due in 500
        // ms gives a 480 ms rest; work due in 10 ms, or overdue, gives 1 ms, so passes then run
        // every millisecond until the work starts.
        rest = std::min(rest, until - kIdleLeadMs);
    }
    m_IdleTimer.start(static_cast<int>(std::max<int64_t>(1, rest)));
}

bool CQtHost::eventFilter(QObject*, QEvent* event)
{
    // Input is followed by an idle pass (command states, work the input started).
    if (IsUserInput(event->type())) {
        m_nIdleCount = 0;
        // A timer that is due (0) or stopped (-1) is left alone; only a waiting timer is brought
        // forward. The event is never consumed.
        if (m_pApp && m_IdleTimer.remainingTime() > 0) m_IdleTimer.start(0);
    }
    return false;
}

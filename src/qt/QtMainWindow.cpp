/*
 * Hosts a frame window on Qt. QtMainFramePeer owns a QtMainWindow built from the frame's resource,
 * and QtToolBarPeer and QtStatusBarPeer put the frame's control bars into that window's tool bar
 * areas and status bar. User actions pass from Qt to the frame: closing, client resizes, child
 * activation, dropped files and tool bar moves. The frame's own changes come back through the peer
 * methods, which adjust the widgets. Window and bars are held through QPointer, so the peer
 * methods check that their widget still exists before using it.
 */
#include "qt/QtMainWindow.h"

#include "framework/WinApp.h"
#include "qt/QtChildFrame.h"
#include "qt/QtText.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace {

// Combines every side bit of a docking style into Qt's areas, e.g. CBRS_ALIGN_TOP |
// CBRS_ALIGN_LEFT gives the top and left areas; a style without side bits gives no areas.
Qt::ToolBarAreas ToolBarAreasOf(DWORD alignment)
{
    Qt::ToolBarAreas areas;
    if (alignment & CBRS_ALIGN_TOP) areas |= Qt::TopToolBarArea;
    if (alignment & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomToolBarArea;
    if (alignment & CBRS_ALIGN_LEFT) areas |= Qt::LeftToolBarArea;
    if (alignment & CBRS_ALIGN_RIGHT) areas |= Qt::RightToolBarArea;
    return areas;
}

// Maps one docked side to its area; zero, a combination of sides and the top side all give the top
// area.
Qt::ToolBarArea ToolBarAreaOf(DWORD side)
{
    switch (side) {
    case CBRS_ALIGN_BOTTOM: return Qt::BottomToolBarArea;
    case CBRS_ALIGN_LEFT: return Qt::LeftToolBarArea;
    case CBRS_ALIGN_RIGHT: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

// The reverse of ToolBarAreaOf; an area that is not a single side gives 0.
DWORD SideOf(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::TopToolBarArea: return CBRS_ALIGN_TOP;
    case Qt::BottomToolBarArea: return CBRS_ALIGN_BOTTOM;
    case Qt::LeftToolBarArea: return CBRS_ALIGN_LEFT;
    case Qt::RightToolBarArea: return CBRS_ALIGN_RIGHT;
    default: return 0;
    }
}

// Yields nullptr when the window's peer is not a main frame peer.
QtMainFramePeer* MainFramePeerOf(const CWnd* wnd)
{
    return dynamic_cast<QtMainFramePeer*>(QtWndPeer::Of(wnd));
}

}  // namespace

// ---- QtMainWindow ----

QtMainWindow::QtMainWindow(CFrameWnd& frame, bool mdi) : m_pFrame(&frame), m_Commands(this, frame.GetResourceId())
{
    // Only the starting title; later changes arrive through QtMainFramePeer::TextChanged.
    setWindowTitle(ToQString(frame.GetWindowText()));
    // Bars are shown and hidden through the frame's commands, not Qt's own pop-up menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // An MDI frame gets a QMdiArea as its client, whose activation signal drives
    // OnSubWindowActivated; any other frame gets a plain widget.
    if (mdi) {
        m_pMdiArea = new QMdiArea(this);
        m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
        m_pClient = m_pMdiArea;
    } else {
        m_pClient = new QWidget(this);
    }
    // The filter lets eventFilter report each resize of the client to the frame.
    m_pClient->installEventFilter(this);
    setCentralWidget(m_pClient);
    m_Commands.SetFrame(&frame);
    m_Commands.BuildMenuBar(menuBar());
    // The window list is filled in just before the window menu opens, and only for MDI frames that
    // have a window menu.
    if (QMenu* windows = m_Commands.WindowMenu(); windows && m_pMdiArea)
        connect(windows, &QMenu::aboutToShow, this, [this] { ListWindows(); });
    setAcceptDrops(true);
    CRect rect;
    frame.GetWindowRect(&rect);
    // An empty frame rectangle leaves Qt's default size.
    if (!rect.IsRectEmpty()) resize(rect.Width(), rect.Height());
}

void QtMainWindow::Detach()
{
    // From here on closeEvent, eventFilter and OnSubWindowActivated no longer reach the frame.
    m_pFrame = nullptr;
    m_Commands.SetFrame(nullptr);
}

void QtMainWindow::UpdateCommandsSoon()
{
    // Requests made before the timer fires collapse into one refresh, since the flag stays set
    // until the queued call runs; e.g. ten calls in one event handler give a single UpdateStates.
    if (m_bUpdatePending) return;
    m_bUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_bUpdatePending = false;
        m_Commands.UpdateStates();
    });
}

void QtMainWindow::closeEvent(QCloseEvent* event)
{
    // The frame decides (documents may refuse); if it closes, its peer takes the window away.
    event->ignore();
    // Once detached, the window ignores every close request.
    if (m_pFrame) m_pFrame->OnClose();
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the client's resize is reported, in the client's size, so the frame lays out its
    // children in the central area below the menu and tool bars.
    if (watched == m_pClient && event->type() == QEvent::Resize && m_pFrame)
        m_pFrame->PeerResized(m_pClient->width(), m_pClient->height());
    return QMainWindow::eventFilter(watched, event);
}

void QtMainWindow::ListWindows()
{
    QMenu* menu = m_Commands.WindowMenu();
    // The entries added at the last opening are removed first, so each opening lists the current
    // windows once; deleteLater leaves the actual deletion to the event loop.
    for (QAction* action : m_WindowActions) {
        menu->removeAction(action);
        action->deleteLater();
    }
    m_WindowActions.clear();
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
    // With no child windows neither the separator nor any entry is added.
    if (windows.isEmpty()) return;
    m_WindowActions.push_back(menu->addSeparator());
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        // Entries are numbered from 1 with a mnemonic, e.g. the third window titled "Cell" shows
        // as "&3 Cell".
        QAction* action = menu->addAction(QString("&%1 %2").arg(i + 1).arg(window->windowTitle()));
        action->setCheckable(true);
        action->setChecked(window == m_pMdiArea->activeSubWindow());
        // Through the QPointer, choosing the entry of a window closed in the meantime does
        // nothing.
        connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (window && m_pMdiArea) m_pMdiArea->setActiveSubWindow(window);
        });
        m_WindowActions.push_back(action);
    }
}

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts as soon as one URL is a local file; otherwise the event stays unaccepted and the
    // drop is refused.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
}

void QtMainWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Only local files are collected; other URLs are skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Opened once the drop has finished: opening may ask the user something.
    QTimer::singleShot(0, this, [paths] {
        // Each path opens in turn through the application object; without one nothing opens.
        for (const QString& path : paths)
            if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(PathFromQString(path).c_str());
    });
}

void QtMainWindow::OnSubWindowActivated(QMdiSubWindow* window)
{
    // Deactivation of the whole area (a dialog took the focus) leaves the active child as it is.
    auto* mdiFrame = DynamicDowncast<CMDIFrameWnd>(m_pFrame);
    CMDIChildWnd* child = QtMdiSubWindow::FrameOf(window);
    // Activation reaches the frame only when both it is an MDI frame and the sub-window belongs to
    // a child frame; the command states are refreshed either way.
    if (mdiFrame && child) mdiFrame->OnChildActivated(child);
    UpdateCommandsSoon();
}

// ---- QtMainFramePeer ----

QtMainFramePeer::QtMainFramePeer(CFrameWnd& frame, std::function<void()> onGone)
    : m_Frame(frame), m_pWindow(new QtMainWindow(frame, DynamicDowncast<CMDIFrameWnd>(&frame) != nullptr)),
      m_OnGone(std::move(onGone))
{
}

// Detaching first stops the window from calling into the frame while that is being destroyed;
// m_OnGone runs last, after the window has been handed to RetireWidget.
QtMainFramePeer::~QtMainFramePeer()
{
    if (m_pWindow) {
        m_pWindow->Detach();
        RetireWidget(m_pWindow);
    }
    if (m_OnGone) m_OnGone();
}

void QtMainFramePeer::Invalidate(const CRect&)
{
    // The whole window is updated, whatever rectangle the frame passes.
    if (m_pWindow) m_pWindow->update();
}

void QtMainFramePeer::UpdateWindow()
{
    // repaint paints at once instead of waiting for the event loop.
    if (m_pWindow) m_pWindow->repaint();
}

void QtMainFramePeer::TextChanged()
{
    if (m_pWindow) m_pWindow->setWindowTitle(ToQString(m_Frame.GetWindowText()));
}

void QtMainFramePeer::GeometryChanged()
{
    // A maximized or minimized window keeps Qt's state; the frame's rectangle is applied only to a
    // window in its normal state.
    if (!m_pWindow || m_pWindow->isMaximized() || m_pWindow->isMinimized()) return;
    CRect rect;
    m_Frame.GetWindowRect(&rect);
    m_pWindow->resize(rect.Width(), rect.Height());
}

void QtMainFramePeer::Show(int nCmdShow)
{
    ShowWidget(m_pWindow, nCmdShow);
    // Showing refreshes the command states at once, so menus and tool bars start with current
    // states; hiding skips the refresh.
    if (m_pWindow && nCmdShow != SW_HIDE) m_pWindow->Commands().UpdateStates();
}

void QtMainFramePeer::Activate()
{
    if (!m_pWindow) return;
    // Raising and then activating puts the window on top and gives it the keyboard focus.
    m_pWindow->raise();
    m_pWindow->activateWindow();
}

void QtMainFramePeer::StyleChanged()
{
    // The frame's docking sides limit those of its tool bars.
    for (CWnd* child : m_Frame.GetChildren())
        if (DynamicDowncast<CToolBar>(child) && child->GetPeer()) child->GetPeer()->StyleChanged();
}

void QtMainFramePeer::ArrangeChildren(UINT command)
{
    QMdiArea* area = m_pWindow ? m_pWindow->MdiArea() : nullptr;
    if (!area) return;
    // Both tile commands arrange alike through tileSubWindows; other commands, and frames without
    // an MDI area, leave the children as they are.
    if (command == ID_WINDOW_CASCADE) QtMdiSubWindow::Cascade(*area);
    else if (command == ID_WINDOW_TILE_HORZ || command == ID_WINDOW_TILE_VERT) area->tileSubWindows();
}

bool QtMainFramePeer::ClientToScreen(CPoint& point)
{
    if (!m_pWindow) return false;
    // The point is relative to the client widget, not to the whole window with its menu bar; e.g.
    // (0, 0) becomes the screen position of the client's top left corner.
    point = FromQPoint(m_pWindow->Client()->mapToGlobal(QPoint(point.x, point.y)));
    return true;
}

// ---- QtToolBarPeer ----

QtToolBarPeer::QtToolBarPeer(CToolBar& bar, QtMainWindow& window) : m_Bar(bar), m_pWindow(&window)
{
    // The tool bar starts hidden in the top area; Rebuild then fills its buttons and StyleChanged
    // applies the allowed sides and moves it to its docked side.
    m_pToolBar = new QToolBar(&window);
    // Named after the control id, e.g. id 5 gives "ToolBar5".
    m_pToolBar->setObjectName(QString("ToolBar%1").arg(bar.GetDlgCtrlID()));
    m_pToolBar->setIconSize(QSize(24, 24));
    m_pToolBar->setVisible(false);
    window.addToolBar(Qt::TopToolBarArea, m_pToolBar);
    // With the tool bar as context, both connections end with it; the user floating, moving or
    // turning the bar reports its new side back to the bar.
    QObject::connect(m_pToolBar, &QToolBar::topLevelChanged, m_pToolBar, [this] { UserMoved(); });
    QObject::connect(m_pToolBar, &QToolBar::orientationChanged, m_pToolBar, [this] { UserMoved(); });
    Rebuild();
    StyleChanged();
}

QtToolBarPeer::~QtToolBarPeer()
{
    // Removal is skipped once the window or the tool bar is gone.
    if (m_pWindow && m_pToolBar) m_pWindow->removeToolBar(m_pToolBar);
    RetireWidget(m_pToolBar);
}

void QtToolBarPeer::Invalidate(const CRect&)
{
    Rebuild();
}

void QtToolBarPeer::Rebuild()
{
    if (!m_pWindow || !m_pToolBar) return;
    // Each rebuild starts from an empty bar, so loading the buttons again does not duplicate them.
    m_pToolBar->clear();
    for (UINT id : m_Bar.GetButtons()) {
        if (id == ID_SEPARATOR) m_pToolBar->addSeparator();
        else {
            // Buttons share the menu command's action, so an enabled or checked state set once
            // shows in both.
            QAction* action = m_pWindow->Commands().Action(id);
            m_pToolBar->addAction(action);
            // Context help asks the button itself, not its action.
            if (QWidget* button = m_pToolBar->widgetForAction(action)) button->setWhatsThis(action->whatsThis());
        }
    }
    // New buttons get the current states right away.
    m_pWindow->Commands().UpdateStates();
}

void QtToolBarPeer::Show(int nCmdShow)
{
    if (m_pToolBar) m_pToolBar->setVisible(nCmdShow != SW_HIDE);
}

void QtToolBarPeer::StyleChanged()
{
    // m_bApplying is shared with UserMoved: while one runs the other returns, so a move made here
    // is not written back as a user move, and a user move is not reapplied here.
    if (!m_pWindow || !m_pToolBar || m_bApplying) return;
    m_bApplying = true;
    const CFrameWnd* frame = m_Bar.GetParentFrame();
    // The allowed sides are those both bar and frame allow, e.g. a bar allowing top and bottom in
    // a frame allowing top and left keeps the top only; with none left, the bar is pinned to the
    // top area and can be neither moved nor floated.
    const DWORD sides = m_Bar.GetDockingStyle() & (frame ? frame->GetDockingStyle() : 0);
    m_pToolBar->setAllowedAreas(sides ? ToolBarAreasOf(sides) : Qt::TopToolBarArea);
    m_pToolBar->setMovable(sides != 0);
    m_pToolBar->setFloatable(sides != 0);
    const DWORD docked = m_Bar.GetDockedSide();
    // Moved only when docked, not floating and in another area; its visibility is read before the
    // re-add and restored after it.
    if (docked && !m_pToolBar->isFloating() && m_pWindow->toolBarArea(m_pToolBar) != ToolBarAreaOf(docked)) {
        const bool visible = m_pToolBar->isVisibleTo(m_pWindow);
        m_pWindow->addToolBar(ToolBarAreaOf(docked), m_pToolBar);
        m_pToolBar->setVisible(visible);
    }
    m_bApplying = false;
}

void QtToolBarPeer::UserMoved()
{
    if (!m_pWindow || !m_pToolBar || m_bApplying) return;
    m_bApplying = true;
    // A floating bar is recorded as side 0, a docked one as the side of its area.
    m_Bar.SetDockedSide(m_pToolBar->isFloating() ? 0 : SideOf(m_pWindow->toolBarArea(m_pToolBar)));
    m_bApplying = false;
}

// ---- QtStatusBarPeer ----

QtStatusBarPeer::QtStatusBarPeer(CStatusBar& bar, QtMainWindow& window) : m_Bar(bar), m_pWindow(&window)
{
    // The status bar stays hidden until Show.
    window.statusBar()->setVisible(false);
    Rebuild();
}

QtStatusBarPeer::~QtStatusBarPeer()
{
    // Only the labels are retired; the status bar belongs to the window and is just hidden.
    for (QLabel* label : m_Labels) RetireWidget(label);
    if (m_pWindow) m_pWindow->statusBar()->hide();
}

QWidget* QtStatusBarPeer::Widget() const
{
    return m_pWindow ? m_pWindow->statusBar() : nullptr;
}

QLabel* QtStatusBarPeer::PaneLabel(int index) const
{
    // Null for an index out of range, and also for a label already destroyed, since its QPointer
    // then holds null.
    return index >= 0 && index < static_cast<int>(m_Labels.size()) ? m_Labels[static_cast<size_t>(index)].data()
                                                                     : nullptr;
}

void QtStatusBarPeer::Rebuild()
{
    if (!m_pWindow) return;
    QStatusBar* statusBar = m_pWindow->statusBar();
    // The previous labels are taken out first; ones already destroyed are skipped.
    for (QLabel* label : m_Labels) {
        if (!label) continue;
        statusBar->removeWidget(label);
        RetireWidget(label);
    }
    m_Labels.clear();
    for (const CStatusBar::Pane& pane : m_Bar.GetPanes()) {
        auto* label = new QLabel(ToQString(pane.text), statusBar);
        label->setObjectName(QString("Pane%1").arg(pane.id));
        // Every pane is framed unless its style has SBPS_NOBORDERS.
        if (!(pane.style & SBPS_NOBORDERS)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The message pane stretches and gives way to menu help; the others keep their width.
        if (pane.style & SBPS_STRETCH) {
            statusBar->addWidget(label, 1);
        } else {
            // A fixed pane is as wide as its width text plus both frame edges and 4 pixels, e.g. a
            // text advance of 60 with frame width 1 gives 60 + 2 + 4 = 66.
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQString(pane.widthText)) +
                                   2 * label->frameWidth() + 4);
            statusBar->addPermanentWidget(label);
        }
        m_Labels.emplace_back(label);
    }
}

void QtStatusBarPeer::Invalidate(const CRect&)
{
    // A changed number of panes rebuilds every label; the same number only replaces texts, so
    // widths and borders stay.
    if (m_Labels.size() != m_Bar.GetPanes().size()) {
        Rebuild();
        return;
    }
    for (size_t i = 0; i < m_Labels.size(); ++i)
        if (m_Labels[i]) m_Labels[i]->setText(ToQString(m_Bar.GetPanes()[i].text));
}

void QtStatusBarPeer::UpdateWindow()
{
    // Texts set during a long operation appear at once.
    for (QLabel* label : m_Labels)
        if (label && label->isVisible()) label->repaint();
}

void QtStatusBarPeer::ControlChanged(int paneId)
{
    // The pane id becomes a position; an index outside the labels finds no label and nothing
    // changes.
    const int index = m_Bar.CommandToIndex(static_cast<UINT>(paneId));
    if (QLabel* label = PaneLabel(index)) label->setText(ToQString(m_Bar.GetPaneText(index)));
}

void QtStatusBarPeer::Show(int nCmdShow)
{
    // Only the visibility changes; the panes stay.
    if (m_pWindow) m_pWindow->statusBar()->setVisible(nCmdShow != SW_HIDE);
}

void QtUpdateCommandsSoon()
{
    // Nothing happens when there is no main window, its peer is not a main frame peer, or its
    // window is gone.
    if (QtMainFramePeer* peer = MainFramePeerOf(AfxGetMainWnd()))
        if (QtMainWindow* window = peer->Window()) window->UpdateCommandsSoon();
}

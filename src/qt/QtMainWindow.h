#pragma once
// The main frame on Qt: a QMainWindow whose client area is a QMdiArea (the child frames are its
// sub-windows), with the menu bar and the commands of the frame's resource, the tool bars and the
// status bar of the frame's control bars.

#include "framework/ControlBars.h"
#include "framework/Frame.h"
#include "qt/QtCommands.h"
#include "qt/QtWndPeer.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

class QtMainWindow : public QMainWindow {
public:
    QtMainWindow(CFrameWnd& frame, bool mdi);

    CFrameWnd* Frame() const { return m_pFrame; }
    QtCommands& Commands() { return m_Commands; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QWidget* Client() const { return m_pClient; }
    // The frame is gone: the window forwards nothing any more.
    void Detach();
    // The command states are refreshed once control returns to the event loop.
    void UpdateCommandsSoon();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dropped on the window open as documents.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnSubWindowActivated(QMdiSubWindow* window);
    // The open child windows at the end of the window menu, the active one checked.
    void ListWindows();

    CFrameWnd* m_pFrame;
    QtCommands m_Commands;
    QMdiArea* m_pMdiArea = nullptr;
    QWidget* m_pClient = nullptr;
    bool m_bUpdatePending = false;
    std::vector<QAction*> m_WindowActions;
};

class QtMainFramePeer : public QtWndPeer {
public:
    // onGone: told when the peer goes (the frame was destroyed).
    QtMainFramePeer(CFrameWnd& frame, std::function<void()> onGone);
    ~QtMainFramePeer() override;

    QWidget* Widget() const override { return m_pWindow; }
    QWidget* ClientWidget() const override { return m_pWindow ? m_pWindow->Client() : nullptr; }
    QtMainWindow* Window() const { return m_pWindow; }

    void Invalidate(const CRect& clientRect) override;
    void UpdateWindow() override;
    void TextChanged() override;
    void GeometryChanged() override;
    void Show(int nCmdShow) override;
    void Activate() override;
    void StyleChanged() override;
    void ArrangeChildren(UINT command) override;
    bool ClientToScreen(CPoint& point) override;

private:
    CFrameWnd& m_Frame;
    QPointer<QtMainWindow> m_pWindow;
    std::function<void()> m_OnGone;
};

// A tool bar of the main window: its buttons are the shared command actions.
class QtToolBarPeer : public QtWndPeer {
public:
    QtToolBarPeer(CToolBar& bar, QtMainWindow& window);
    ~QtToolBarPeer() override;

    QWidget* Widget() const override { return m_pToolBar; }
    void Invalidate(const CRect& clientRect) override;  // the buttons were loaded
    void Show(int nCmdShow) override;
    void StyleChanged() override;                      // docking

private:
    void Rebuild();
    void UserMoved();

    CToolBar& m_Bar;
    QPointer<QtMainWindow> m_pWindow;
    QPointer<QToolBar> m_pToolBar;
    bool m_bApplying = false;
};

// The status bar of the main window: one label per pane, the message pane stretching.
class QtStatusBarPeer : public QtWndPeer {
public:
    QtStatusBarPeer(CStatusBar& bar, QtMainWindow& window);
    ~QtStatusBarPeer() override;

    QWidget* Widget() const override;
    void Invalidate(const CRect& clientRect) override;  // the panes were set
    void UpdateWindow() override;
    void ControlChanged(int paneId) override;
    void Show(int nCmdShow) override;

    // The label of a pane (tests and tools); nullptr when there is none.
    QLabel* PaneLabel(int index) const;

private:
    void Rebuild();

    CStatusBar& m_Bar;
    QPointer<QtMainWindow> m_pWindow;
    std::vector<QPointer<QLabel>> m_Labels;
};

// Refreshes the command states of the application's main window soon (after a control of a
// dialog or form changed something).
void QtUpdateCommandsSoon();

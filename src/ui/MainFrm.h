#pragma once
// The main window: a multiple-document frame with the tool bar and the status bar whose panes
// carry the messages (32788), the region and measuring values (32787) and the mouse position
// (32783). Other parts write into a pane through GetStatusBar().SetPaneTextById.

#include "framework/ControlBars.h"
#include "framework/Frame.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame() = default;

    bool PreCreateWindow(CREATESTRUCT& cs) override;
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
};

/*
 * Sets up the main frame window: PreCreateWindow fixes its style, and OnCreate, once the base
 * frame exists, adds the tool bar and the status bar, writes zeroed texts into the status panes
 * and docks the tool bar.
 */
#include "ui/MainFrm.h"

#include "framework/Host.h"
#include "framework/WinApp.h"
#include "ui/Resources.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

bool CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return false;
    // The style is assigned, not added to, so whatever the base put into cs.style is dropped;
    // WS_MAXIMIZE opens the frame maximised.
    cs.style = WS_OVERLAPPED | WS_CAPTION | FWS_ADDTOTITLE | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
               WS_MAXIMIZEBOX | WS_MAXIMIZE;
    return true;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;

    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kStatusIndicators.data(), static_cast<int>(kStatusIndicators.size()))) {
        TRACE("Failed to create status bar\n");
        return -1;
    }

    // Each pane starts with its format text filled with zeros, e.g. the position pane shows "X:
    // 0.0 Y: 0.0" followed by its trailing blanks.
    m_wndStatusBar.SetPaneTextById(ID_INDICATOR_POSITION, Format(AfxLoadString(ID_INDICATOR_POSITION).c_str(), 0.0, 0.0));
    m_wndStatusBar.SetPaneTextById(ID_INDICATOR_REGION,
                                   Format(AfxLoadString(ID_INDICATOR_REGION).c_str(), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0));
    m_wndStatusBar.SetPaneTextById(ID_INDICATOR_MESSAGE, Format(AfxLoadString(ID_INDICATOR_MESSAGE).c_str(), ""));

    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

#pragma once
// Frames: windows that hold views and bars. CMDIFrameWnd is the main window of the
// multiple-document program (tool bar, status bar, the active child frame); CMDIChildWnd is
// the frame around the views of one document. Commands sent to the main frame travel: active
// view, its document, the document's template, the active child frame, the main frame, the
// application.

#include "framework/StdIds.h"
#include "framework/Wnd.h"

class CControlBar;
class CDocTemplate;
class CDocument;
class CMDIChildWnd;
class CStatusBar;
class CView;

// What a new frame needs to make its view.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd();

    // Creates the frame: title from the first part of string resource resourceId, menu and
    // accelerators of that id; with a context, the view. False when creation failed (the
    // creator then deletes the frame).
    virtual bool LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    UINT GetResourceId() const { return m_nIDResource; }
    // Makes a view of context's class for context's document, as a child of this frame.
    CView* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view, bool notify = true);
    virtual CDocument* GetActiveDocument();
    // The frame whose views get the commands: this one, or the active child of a main frame.
    virtual CFrameWnd* GetActiveFrame() { return this; }

    // Initial update of all views, then (makeVisible) the frame is shown and activated.
    void InitialUpdateFrame(CDocument* doc, bool makeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    // Title from the base title and the active document (with FWS_ADDTOTITLE).
    virtual void OnUpdateFrameTitle(bool addToTitle);
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& title) { m_strTitle = title; }

    // Docking of control bars (CBRS_ALIGN_... sides).
    void EnableDocking(DWORD dockStyle);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    void DockControlBar(CControlBar* bar, UINT side = 0);
    CControlBar* GetControlBar(UINT id) const;
    // Text of the status bar's message pane (the first one).
    void SetMessageText(const CString& text);

    // The user asks to close the frame (the peer's close button): documents are asked to save.
    virtual void OnClose();

    void GetRoute(std::vector<CCmdTarget*>& route) override;
    using CCmdTarget::GetRoute;

    // Deleted when its window is destroyed.
    bool m_bAutoDelete = true;
    // Number of this frame among the frames of its document (0 when it is the only one).
    int m_nWindow = 0;

protected:
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    virtual bool OnCreateClient(LPCREATESTRUCT lpCreateStruct, CCreateContext* context);
    void OnSize(UINT nType, int cx, int cy) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnChildDetached(CWnd* child) override;
    // Lays out the views over the client area.
    virtual void RecalcLayout();
    // The default size of a frame created without one.
    virtual CSize DefaultSize() const { return CSize(1024, 768); }

    // Shows or hides the control bar id (ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR); checked while shown.
    void OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

    // The active document's title with the window number (" (2)"); empty when the title shows none.
    CString DocumentTitle(bool addToTitle);

    CString m_strTitle;

private:

    UINT m_nIDResource = 0;
    CCreateContext* m_pCreateContext = nullptr;
    CView* m_pActiveView = nullptr;
    DWORD m_dwDockStyle = 0;
};

// Text of the pane id in the status bar of the application's main window; nothing without one.
void AfxSetStatusPaneText(UINT paneId, const CString& text);

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd();

    CMDIChildWnd* MDIGetActive() const { return m_pActiveChild; }
    // Activates a child frame (the system's call: the peer is told).
    void MDIActivate(CWnd* child);
    // The peer reports that the user activated child (the peer is not told back).
    void OnChildActivated(CMDIChildWnd* child);
    // The child frames, oldest first.
    std::vector<CMDIChildWnd*> GetChildFrames() const;

    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void GetRoute(std::vector<CCmdTarget*>& route) override;
    using CCmdTarget::GetRoute;

protected:
    void OnChildDetached(CWnd* child) override;
    void OnWindowNew();
    void OnWindowArrange(UINT command);

private:
    CMDIChildWnd* m_pActiveChild = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    // Without a parent the frame goes into the application's main frame.
    bool LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy() { DestroyWindow(); }
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(bool addToTitle) override;

protected:
    CSize DefaultSize() const override { return CSize(640, 480); }
};

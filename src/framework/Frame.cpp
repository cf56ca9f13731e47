/*
 * Implements frame windows: creation from a string resource, an optional create context that makes
 * the view, tracking of the active view, title building, lookup and docking of control bars,
 * closing, and command routing. The context pointer is kept only while CreateEx runs, so that the
 * OnCreate, OnCreateClient and CreateView chain can reach it. The MDI main frame tracks its active
 * child frame, and activation, titles, active document and routing all pass through that child.
 * Child frames go into the application's main frame when they are given no parent. Views get
 * OnInitialUpdate either here in LoadFrame, when there is no context, or later from
 * InitialUpdateFrame.
 */
#include "framework/Frame.h"

#include "framework/ControlBars.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/Host.h"
#include "framework/View.h"
#include "framework/WinApp.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

// ---- CFrameWnd ----

CFrameWnd::CFrameWnd() = default;

bool CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDResource = resourceId;
    CString title = AfxLoadString(resourceId);
    // Only the text before the first newline becomes the title: "Morvax\nDoc" gives "Morvax". With
    // no newline, find returns npos and substr keeps the whole string.
    title = title.substr(0, title.find('\n'));
    m_strTitle = title;

    CREATESTRUCT cs;
    cs.style = style;
    cs.lpszName = title;
    cs.pParent = parent;
    // OnCreate reads m_pCreateContext during CreateEx. The pointer belongs to the caller, so it is
    // cleared again straight after the call.
    m_pCreateContext = context;
    const bool created = CreateEx(cs);
    m_pCreateContext = nullptr;
    if (!created) return false;
    // With a context, the views are not initialised here. Without one, each view among the
    // descendants gets OnInitialUpdate, and only once creation has succeeded.
    if (!context)
        ForEachDescendant([](CWnd& wnd) {
            if (auto* view = DynamicDowncast<CView>(&wnd)) view->OnInitialUpdate();
        });
    return true;
}

bool CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The default size is used only when both cx and cy are zero or negative. A request of 800 by
    // 0 is kept as it is, not replaced by 1024 by 768 (or 640 by 480 for a child frame).
    if (cs.cx <= 0 && cs.cy <= 0) {
        const CSize size = DefaultSize();
        cs.cx = size.cx;
        cs.cy = size.cy;
    }
    return true;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 fails the window creation. A view that cannot be made therefore makes LoadFrame
    // return false.
    return OnCreateClient(lpCreateStruct, m_pCreateContext) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // With no context or no view class, the frame is made without a view, and that still counts as
    // success.
    if (!context || !context->m_pNewViewClass) return true;
    return CreateView(context) != nullptr;
}

CView* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* object = context->m_pNewViewClass->CreateObject();
    // The runtime class is instantiated before its type is checked. An object that is not a CView
    // is deleted again, and no view is added to the document.
    CView* view = DynamicDowncast<CView>(object);
    if (!view) {
        TRACE("Warning: %s cannot be created as a view\n", context->m_pNewViewClass->m_lpszClassName);
        delete object;
        return nullptr;
    }
    if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
    CRect client;
    GetClientRect(&client);
    // The view starts out covering the whole client area. RecalcLayout keeps it that way on each
    // resize.
    if (!view->Create(CString(), WS_CHILD | WS_VISIBLE, client, this, id)) {
        TRACE("Warning: could not create view for frame\n");
        delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::SetActiveView(CView* view, bool notify)
{
    CView* previous = m_pActiveView;
    // Setting the view that is already active does nothing. With notify, the old view hears of its
    // deactivation before the new view hears of its activation, and both are given the pair.
    if (previous == view) return;
    m_pActiveView = view;
    if (!notify) return;
    if (previous) previous->OnActivateView(false, view, previous);
    if (view) view->OnActivateView(true, view, previous);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, bool makeVisible)
{
    CView* view = m_pActiveView;
    // Without an active view, the first child view becomes active. No notification is sent here,
    // because the makeVisible branch sends OnActivateView itself after the frame is shown.
    if (!view) {
        for (CWnd* child : GetChildren())
            if ((view = DynamicDowncast<CView>(child))) break;
        if (view) SetActiveView(view, false);
    }
    ForEachDescendant([](CWnd& wnd) {
        if (auto* v = DynamicDowncast<CView>(&wnd)) v->OnInitialUpdate();
    });
    if (makeVisible) {
        ActivateFrame();
        if (m_pActiveView) m_pActiveView->OnActivateView(true, m_pActiveView, m_pActiveView);
    }
    // The document's frame titles are updated before this frame's own title is built.
    // DocumentTitle uses m_nWindow for the " (n)" suffix.
    if (doc) doc->UpdateFrameCounts();
    OnUpdateFrameTitle(true);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // With -1, a visible frame keeps its current show state and a hidden one is shown.
    if (nCmdShow == -1) nCmdShow = IsWindowVisible() ? GetShowState() : SW_SHOW;
    ShowWindow(nCmdShow);
    if (GetPeer()) GetPeer()->Activate();
}

CString CFrameWnd::DocumentTitle(bool addToTitle)
{
    CDocument* doc = GetActiveDocument();
    // The result is empty when not asked for, when the frame lacks FWS_ADDTOTITLE, or when there
    // is no active document. A view's own frame title takes precedence. Otherwise, for a document
    // titled "Report" with m_nWindow 2, the result is "Report (2)"; m_nWindow 0 adds nothing.
    if (!addToTitle || !(GetStyle() & FWS_ADDTOTITLE) || !doc) return CString();
    if (CString own = m_pActiveView->GetFrameTitle(); !own.empty()) return own;
    CString text = doc->GetTitle();
    if (m_nWindow > 0) text += Format(" (%d)", m_nWindow);
    return text;
}

void CFrameWnd::OnUpdateFrameTitle(bool addToTitle)
{
    const CString text = DocumentTitle(addToTitle);
    // With base title "Morvax", the window reads "Report (2) - Morvax". An empty base title leaves
    // just "Report (2)".
    if (text.empty()) SetWindowText(m_strTitle);
    else SetWindowText(m_strTitle.empty() ? text : text + " - " + m_strTitle);
}

void CFrameWnd::EnableDocking(DWORD dockStyle)
{
    // Only the alignment bits are kept, and the peer is told so that it can lay out the frame
    // again.
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
    if (GetPeer()) GetPeer()->StyleChanged();
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT side)
{
    if (!bar) return;
    // A side of 0 takes the first alignment bit found in the bar's own style, checked in the order
    // top, bottom, left, right. A bar allowing left and bottom therefore docks at the bottom. With
    // no bit set, the bar docks at the top.
    if (side == 0) {
        const DWORD align = bar->GetStyle() & CBRS_ALIGN_ANY;
        for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
            if (align & candidate) {
                side = candidate;
                break;
            }
    }
    bar->SetDockedSide(side ? side : CBRS_ALIGN_TOP);
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    // Only direct children are searched, and the first bar with the id wins.
    for (CWnd* child : GetChildren())
        if (auto* bar = DynamicDowncast<CControlBar>(child); bar && bar->GetDlgCtrlID() == id) return bar;
    return nullptr;
}

void CFrameWnd::SetMessageText(const CString& text)
{
    // The search walks up through the parent frames until one of them has a status bar. Only that
    // bar gets the text; with none found, the text is dropped.
    for (const CFrameWnd* frame = this; frame; frame = frame->GetParentFrame())
        if (auto* bar = DynamicDowncast<CStatusBar>(frame->GetControlBar(AFX_IDW_STATUS_BAR))) {
            bar->SetPaneText(0, text);
            return;
        }
}

void AfxSetStatusPaneText(UINT paneId, const CString& text)
{
    auto* frame = DynamicDowncast<CFrameWnd>(AfxGetMainWnd());
    if (auto* bar = frame ? DynamicDowncast<CStatusBar>(frame->GetControlBar(AFX_IDW_STATUS_BAR)) : nullptr)
        bar->SetPaneTextById(paneId, text);
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    // For the main frame, every modified document is first offered for saving, and a cancel stops
    // the close. The documents are then closed without a second question. Any other frame lets its
    // active document decide through CanCloseFrame; a frame without a document closes at once.
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(false);
        DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    DestroyWindow();
}

void CFrameWnd::GetRoute(std::vector<CCmdTarget*>& route)
{
    // The route starts with the active view's own route, then this frame. The application is added
    // only for the main frame.
    if (m_pActiveView) m_pActiveView->GetRoute(route);
    route.push_back(this);
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) app->GetRoute(route);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CFrameWnd::RecalcLayout()
{
    CRect client;
    GetClientRect(&client);
    // Only views are moved to fill the client area; control bars stay where they are.
    for (CWnd* child : GetChildren())
        if (DynamicDowncast<CView>(child)) child->MoveWindow(client);
}

void CFrameWnd::OnDestroy()
{
    CWinApp* app = AfxGetApp();
    // The application's main window pointer is cleared before the base class destroys the window,
    // so it never refers to the destroyed frame.
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    // The delete comes last: nothing may touch the frame after this line.
    if (m_bAutoDelete) delete this;
}

void CFrameWnd::OnChildDetached(CWnd* child)
{
    // The active view is forgotten when it leaves, so no pointer to a detached view is kept.
    if (child == m_pActiveView) m_pActiveView = nullptr;
}

void CFrameWnd::OnBarCheck(UINT id)
{
    if (CControlBar* bar = GetControlBar(id)) bar->ShowWindow(bar->IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && bar->IsWindowVisible() ? 1 : 0);
}

// ---- CMDIFrameWnd ----

CMDIFrameWnd::CMDIFrameWnd()
{
    // The command id is also used as the control bar's child id. Each bar must therefore carry the
    // id of the command that toggles it.
    for (UINT bar : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
        MapCommand(bar, [this, bar] { OnBarCheck(bar); }, [this](CCmdUI* ui) { OnUpdateControlBarMenu(ui); });
    MapCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); },
               [this](CCmdUI* ui) { ui->Enable(GetActiveDocument() != nullptr); });
    for (UINT command : {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT})
        MapCommand(command, [this, command] { OnWindowArrange(command); },
                   [this](CCmdUI* ui) { ui->Enable(m_pActiveChild != nullptr); });
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const
{
    std::vector<CMDIChildWnd*> frames;
    for (CWnd* child : GetChildren())
        if (auto* frame = DynamicDowncast<CMDIChildWnd>(child)) frames.push_back(frame);
    return frames;
}

void CMDIFrameWnd::MDIActivate(CWnd* child)
{
    auto* frame = DynamicDowncast<CMDIChildWnd>(child);
    // Windows that are not MDI child frames, and children of another frame, are ignored.
    if (!frame || frame->GetParent() != this) return;
    OnChildActivated(frame);
    // The frame's own state is updated first, and only then is the peer asked to activate the
    // child.
    if (frame->GetPeer()) frame->GetPeer()->Activate();
}

void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* child)
{
    CMDIChildWnd* previous = m_pActiveChild;
    // Activating the same child again does nothing. Otherwise the old child's view is deactivated
    // before the new child's view is activated, and the main title is rebuilt.
    if (previous == child) return;
    m_pActiveChild = child;
    CView* oldView = previous ? previous->GetActiveView() : nullptr;
    CView* newView = child ? child->GetActiveView() : nullptr;
    if (oldView) oldView->OnActivateView(false, newView, oldView);
    if (newView) newView->OnActivateView(true, newView, oldView);
    OnUpdateFrameTitle(true);
}

void CMDIFrameWnd::OnChildDetached(CWnd* child)
{
    CFrameWnd::OnChildDetached(child);
    if (child != m_pActiveChild) return;
    m_pActiveChild = nullptr;  // half destroyed: not told of its deactivation
    // The newest remaining child frame becomes active. With none left, the title falls back to the
    // base title.
    const std::vector<CMDIChildWnd*> frames = GetChildFrames();
    if (!frames.empty()) MDIActivate(frames.back());
    else OnUpdateFrameTitle(true);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    // Without an active child, commands go to the main frame itself.
    return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    // Without an active child there is no active document, even if the main frame has a view of
    // its own.
    return m_pActiveChild ? m_pActiveChild->GetActiveDocument() : nullptr;
}

void CMDIFrameWnd::OnUpdateFrameTitle(bool addToTitle)
{
    CDocument* doc = GetActiveDocument();
    // The main frame puts its base title first and adds no window number, as in "Morvax - Report".
    if (!addToTitle || !(GetStyle() & FWS_ADDTOTITLE) || !doc) SetWindowText(m_strTitle);
    else if (m_strTitle.empty()) SetWindowText(doc->GetTitle());
    else SetWindowText(m_strTitle + " - " + doc->GetTitle());
}

void CMDIFrameWnd::GetRoute(std::vector<CCmdTarget*>& route)
{
    // The route runs through the active child (its view, then the child), then the main frame's
    // own route, which ends with the application.
    if (m_pActiveChild) m_pActiveChild->GetRoute(route);
    CFrameWnd::GetRoute(route);
}

void CMDIFrameWnd::OnWindowNew()
{
    // The new window shares the active document and its template and is modelled on the active
    // child. With no document or no template, nothing happens.
    CMDIChildWnd* active = m_pActiveChild;
    CDocument* doc = GetActiveDocument();
    CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    if (!tmpl) return;
    if (CFrameWnd* frame = tmpl->CreateNewFrame(doc, active)) tmpl->InitialUpdateFrame(frame, doc);
}

void CMDIFrameWnd::OnWindowArrange(UINT command)
{
    // Arranging is left to the peer; without a peer the command does nothing.
    if (GetPeer()) GetPeer()->ArrangeChildren(command);
}

// ---- CMDIChildWnd ----

bool CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // A missing parent is replaced by the application's main window, but only when that window is
    // an MDI frame. WS_CHILD is added only when a parent was found.
    if (!parent)
        if (CWinApp* app = AfxGetApp()) parent = DynamicDowncast<CMDIFrameWnd>(app->m_pMainWnd);
    if (parent) style |= WS_CHILD;
    return CFrameWnd::LoadFrame(resourceId, style, parent, context);
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return DynamicDowncast<CMDIFrameWnd>(GetParent());
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->MDIActivate(this);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CFrameWnd::ActivateFrame(nCmdShow);
    // After being shown, the child is activated inside its MDI frame, so the main frame's active
    // child and title follow it.
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(bool addToTitle)
{
    const CString text = DocumentTitle(addToTitle);
    // A child frame shows only the document part, such as "Report (2)". Its base title is used
    // only when that part is empty.
    SetWindowText(text.empty() ? m_strTitle : text);
}

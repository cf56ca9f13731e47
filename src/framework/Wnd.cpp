/*
 * Keeps each window's state in the object itself and passes every change on to an optional host
 * peer, so every method works without one. Windows form a tree through SetParent, which the
 * create, destroy and destructor paths use to keep parent and child links in step. Creation runs
 * PreCreateWindow, the host's CreatePeer and OnCreate in that order; destruction handles the
 * children first, then OnDestroy and PostNcDestroy. Mouse capture is a single file-scope pointer
 * shared by all windows. Dialog and form controls are ControlState records loaded from a template;
 * code changes them and notifies the peer, while the peer's edit calls change them without being
 * told back.
 */
#include "framework/Wnd.h"

#include "framework/DataExchange.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/WinApp.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
// Only the addresses of wndTopMost and wndNoTopMost change anything in SetWindowPos; wndTop and
// wndBottom leave the topmost flag as it is.
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {
// The window holding mouse capture, shared by all windows. It is cleared when that window is
// destroyed or deleted, so it never points at a dead object.
CWnd* g_Capture = nullptr;
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Children still here were not destroyed through DestroyWindow (the parent is a member or a
    // local object): destroy them now so none points back to this window.
    while (!m_Children.empty()) m_Children.back()->DestroyWindow();  // detaches it, may delete it
    if (g_Capture == this) g_Capture = nullptr;
    // Detaching last means the parent's OnChildDetached runs while this object is being destroyed,
    // which is why that hook may only compare the pointer.
    SetParent(nullptr);
}

bool CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return true;
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    return 0;
}

bool CWnd::Create(const CString& text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    CREATESTRUCT cs;
    cs.style = style;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.lpszName = text;
    cs.pParent = parent;
    cs.id = id;
    return CreateEx(cs);
}

bool CWnd::CreateEx(CREATESTRUCT& cs)
{
    // A window can be created only once; a second CreateEx, or a refusing PreCreateWindow, fails
    // before any state changes. The visible bit is stripped here and applied after OnCreate
    // through ShowWindow, so the show state and the peer both see it as a show command.
    if (m_bCreated || !PreCreateWindow(cs)) return false;
    m_strText = cs.lpszName;
    m_dwStyle = cs.style & ~WS_VISIBLE;
    m_Rect = CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    m_nID = cs.id;
    // Linked to the parent before the host makes the peer; if the peer cannot be made, the link is
    // undone.
    SetParent(cs.pParent);
    if (!AfxGetHost().CreatePeer(*this)) {
        SetParent(nullptr);
        return false;
    }
    m_bCreated = true;
    // m_bCreated is set before OnCreate, so code running there sees IsWindow as true.
    if (OnCreate(&cs) == -1) {
        // Undo without PostNcDestroy: the creator still owns (and deletes) the object.
        auto children = m_Children;
        // Children made during OnCreate are destroyed newest first from a copy, because each
        // DestroyWindow removes itself from m_Children.
        for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->DestroyWindow();
        m_pPeer.reset();
        m_bCreated = false;
        SetParent(nullptr);
        return false;
    }
    // WS_MAXIMIZE selects a maximized show; otherwise a plain SW_SHOW.
    if (cs.style & WS_VISIBLE) ShowWindow((cs.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return true;
}

bool CWnd::DestroyWindow()
{
    // Iterates a copy because each child's DestroyWindow detaches it from m_Children; reverse
    // order destroys the newest child first.
    auto children = m_Children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->DestroyWindow();
    const bool wasCreated = m_bCreated;
    // OnDestroy runs only for a created window. Destroying a window that was never created, or was
    // already destroyed, still clears capture, peer and parent link but skips OnDestroy.
    if (wasCreated) OnDestroy();
    if (g_Capture == this) g_Capture = nullptr;
    m_pPeer.reset();
    m_bCreated = false;
    SetParent(nullptr);
    PostNcDestroy();  // may delete this
    // Returns the local copy, because members may be gone once PostNcDestroy has run.
    return wasCreated;
}

void CWnd::OnChildDetached(CWnd*)
{
}

void CWnd::OnDestroy()
{
}

void CWnd::PostNcDestroy()
{
}

void CWnd::SetPeer(std::unique_ptr<CWndPeer> peer)
{
    m_pPeer = std::move(peer);
}

void CWnd::SetParent(CWnd* parent)
{
    // Setting the same parent again does nothing, so a window is never listed twice. m_pParent is
    // cleared before OnChildDetached runs, so the old parent sees the child already gone.
    if (m_pParent == parent) return;
    if (CWnd* previous = m_pParent) {
        auto& siblings = previous->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParent = nullptr;
        previous->OnChildDetached(this);
    }
    m_pParent = parent;
    if (parent) parent->m_Children.push_back(this);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* wnd = m_pParent; wnd; wnd = wnd->m_pParent)
        if (auto* frame = DynamicDowncast<CFrameWnd>(wnd)) return frame;
    return nullptr;
}

void CWnd::ForEachDescendant(const std::function<void(CWnd&)>& f)
{
    // Iterates a copy so f may add or remove children; each child is visited before its own
    // descendants.
    auto children = m_Children;
    for (CWnd* child : children) {
        f(*child);
        child->ForEachDescendant(f);
    }
}

void CWnd::SetWindowText(const CString& text)
{
    // Unchanged text does not notify the peer.
    if (m_strText == text) return;
    m_strText = text;
    if (m_pPeer) m_pPeer->TextChanged();
}

void CWnd::ModifyStyle(DWORD remove, DWORD add)
{
    m_dwStyle = (m_dwStyle & ~remove) | add;
    if (m_pPeer) m_pPeer->StyleChanged();
}

void CWnd::MoveWindow(const CRect& rect, bool repaint)
{
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    const CSize oldSize = m_Rect.Size();
    CRect rect = m_Rect;
    // Each part keeps its old value when its SWP flag says so, and sizes are clamped at zero. For
    // example, SWP_NOMOVE with cx -5 and cy 30 keeps the position and sets a size of 0 by 30.
    if (!(flags & SWP_NOMOVE)) rect = CRect(CPoint(x, y), rect.Size());
    if (!(flags & SWP_NOSIZE)) rect = CRect(rect.TopLeft(), CSize(std::max(cx, 0), std::max(cy, 0)));
    const bool geometry = rect != m_Rect;
    m_Rect = rect;
    bool zorder = false;
    // Only wndTopMost and wndNoTopMost change the Z-order state, and the peer hears of it only
    // when the topmost flag actually flips.
    if (!(flags & SWP_NOZORDER) && (insertAfter == &wndTopMost || insertAfter == &wndNoTopMost)) {
        zorder = m_bTopMost != (insertAfter == &wndTopMost);
        m_bTopMost = insertAfter == &wndTopMost;
    }
    if (m_pPeer) {
        if (geometry) m_pPeer->GeometryChanged();
        if (zorder) m_pPeer->ZOrderChanged();
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    // OnSize runs after the peer is told, and only when the size differs from the starting size,
    // so a pure move never calls it.
    if (m_Rect.Size() != oldSize) OnSize(SIZE_RESTORED, m_Rect.Width(), m_Rect.Height());
    return true;
}

bool CWnd::ShowWindow(int nCmdShow)
{
    const bool wasVisible = IsWindowVisible();
    ApplyShow(nCmdShow);
    if (m_pPeer) m_pPeer->Show(nCmdShow);
    return wasVisible;
}

void CWnd::ApplyShow(int nCmdShow)
{
    if (nCmdShow == SW_HIDE) {
        m_dwStyle &= ~WS_VISIBLE;
        return;
    }
    m_dwStyle |= WS_VISIBLE;
    // m_nShowState keeps the last placement. Plain SW_SHOW or SW_SHOWNOACTIVATE keep it, except on
    // a window whose state is still SW_HIDE, where they become the state, and SW_RESTORE is stored
    // as SW_SHOWNORMAL. SW_HIDE returns above without touching it, so maximize, hide, then SW_SHOW
    // leaves the state at SW_SHOWMAXIMIZED.
    if (nCmdShow == SW_SHOWMAXIMIZED || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_MINIMIZE ||
        nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE || m_nShowState == SW_HIDE)
        m_nShowState = nCmdShow == SW_RESTORE ? SW_SHOWNORMAL : nCmdShow;
}

void CWnd::PeerResized(int cx, int cy)
{
    // An unchanged size does nothing. The top-left is kept, and the size type follows the stored
    // show state.
    if (cx == m_Rect.Width() && cy == m_Rect.Height()) return;
    m_Rect = CRect(m_Rect.TopLeft(), CSize(cx, cy));
    OnSize(IsZoomed() ? SIZE_MAXIMIZED : SIZE_RESTORED, cx, cy);
}

void CWnd::Invalidate(bool erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const CRect* rect, bool)
{
    CRect client;
    GetClientRect(&client);
    // Null means the whole client area. The area is normalized so reversed corners work, then
    // merged into the pending area as their bounding rectangle.
    CRect area = rect ? *rect : client;
    area.NormalizeRect();
    if (m_bInvalid) m_InvalidRect.UnionRect(m_InvalidRect, area);
    else m_InvalidRect = area;
    m_bInvalid = true;
    if (m_pPeer) m_pPeer->Invalidate(area);
}

void CWnd::ValidateRect(const CRect* rect)
{
    // The pending area is cleared only when rect is null or covers all of it; a smaller rectangle
    // leaves it unchanged rather than shrinking it.
    if (!rect || (rect->left <= m_InvalidRect.left && rect->top <= m_InvalidRect.top &&
                  rect->right >= m_InvalidRect.right && rect->bottom >= m_InvalidRect.bottom)) {
        m_bInvalid = false;
        m_InvalidRect.SetRectEmpty();
    }
}

void CWnd::UpdateWindow()
{
    if (m_pPeer) m_pPeer->UpdateWindow();
}

bool CWnd::GetUpdateRect(CRect* rect) const
{
    if (rect) *rect = m_bInvalid ? m_InvalidRect : CRect();
    return m_bInvalid;
}

void CWnd::Paint(CDC& dc)
{
    OnPaint(&dc);
    // Everything counts as painted after OnPaint, including areas invalidated during OnPaint
    // itself.
    ValidateRect();
}

void CWnd::OnPaint(CDC*)
{
}

CWnd* CWnd::SetCapture()
{
    CWnd* previous = g_Capture;
    g_Capture = this;
    // The previous holder's peer is told first that it lost capture, then this window's peer.
    // Taking capture again on the current holder notifies only once.
    if (previous && previous != this && previous->m_pPeer) previous->m_pPeer->CaptureChanged();
    if (m_pPeer) m_pPeer->CaptureChanged();
    return previous;
}

void CWnd::ReleaseCapture()
{
    CWnd* previous = g_Capture;
    g_Capture = nullptr;
    if (previous && previous->m_pPeer) previous->m_pPeer->CaptureChanged();
}

CWnd* CWnd::GetCapture()
{
    return g_Capture;
}

void CWnd::SetCursor(UINT cursorId)
{
    if (m_nCursor == cursorId) return;
    m_nCursor = cursorId;
    if (m_pPeer) m_pPeer->CursorChanged();
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (m_pPeer && m_pPeer->ClientToScreen(*point)) return;
    // When the peer does not answer, the top-left corners of this window and every ancestor are
    // added, since each rectangle is in its parent's client coordinates. A child at (10,20) in a
    // frame at (100,50) maps client (5,5) to (115,75).
    for (const CWnd* wnd = this; wnd; wnd = wnd->m_pParent) *point += wnd->m_Rect.TopLeft();
}

void CWnd::ScreenToClient(CPoint* point) const
{
    CPoint origin;
    // The screen position of client (0,0) is the offset to subtract.
    ClientToScreen(&origin);
    *point -= origin;
}

UINT CWnd::TrackPopupMenu(UINT menuId, CPoint screenPoint)
{
    const MenuResource* menu = AfxFindMenu(menuId);
    if (!menu) {
        TRACE("No menu resource %u\n", menuId);
        return 0;
    }
    const UINT command = AfxGetHost().TrackPopupMenu(*menu, screenPoint, this);
    if (command == 0) return 0;
    CWnd* main = AfxGetMainWnd();
    // The chosen command goes to the main window when there is one, so it follows that window's
    // route; otherwise this window receives it.
    CCmdTarget* target = main ? static_cast<CCmdTarget*>(main) : this;
    target->OnCmdMsg(command);
    return command;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = m_MessageHandlers.find(msg);
    if (it == m_MessageHandlers.end()) return 0;
    // The handler is copied before the call, so a handler that remaps msg does not destroy the
    // function that is running.
    const auto handler = it->second;
    return handler(wParam, lParam);
}

// ---- controls ----

void CWnd::LoadTemplate(const DialogTemplate& tmpl)
{
    m_pTemplate = &tmpl;
    m_Controls.clear();
    for (const DialogControl& c : tmpl.controls) {
        ControlState state;
        state.id = c.id;
        state.kind = c.kind;
        state.style = c.style;
        // Edit controls start empty; their template text is not copied.
        if (c.kind != ControlKind::Edit) state.text = c.text;
        state.enabled = !(c.style & CS_DISABLED);
        m_Controls.push_back(state);
    }
}

const ControlState* CWnd::FindControl(int id) const
{
    // IDC_STATIC labels share one id and can never be looked up.
    if (id == IDC_STATIC) return nullptr;
    for (const ControlState& c : m_Controls)
        if (c.id == id) return &c;
    return nullptr;
}

ControlState* CWnd::FindControlState(int id)
{
    return const_cast<ControlState*>(FindControl(id));
}

void CWnd::NotifyControl(int id)
{
    if (m_pPeer) m_pPeer->ControlChanged(id);
}

void CWnd::SetDlgItemText(int id, const CString& text)
{
    ControlState* c = FindControlState(id);
    if (!c) {
        TRACE("%s: no control %d\n", GetRuntimeClass()->m_lpszClassName, id);
        return;
    }
    c->text = text;
    NotifyControl(id);
}

CString CWnd::GetDlgItemText(int id) const
{
    const ControlState* c = FindControl(id);
    return c ? c->text : CString();
}

void CWnd::SetDlgItemInt(int id, int value, bool isSigned)
{
    SetDlgItemText(id, isSigned ? Format("%d", value) : Format("%u", static_cast<unsigned>(value)));
}

int CWnd::GetDlgItemInt(int id, bool* translated, bool isSigned) const
{
    const CString text = GetDlgItemText(id);
    char* end = nullptr;
    const long long v = isSigned ? std::strtoll(text.c_str(), &end, 10)
                                 : static_cast<long long>(std::strtoull(text.c_str(), &end, 10));
    // Accepted only when at least one digit was read and nothing follows: "12" gives 12, while
    // "12a" or an empty text gives 0 with translated false.
    const bool ok = end && end != text.c_str() && *end == '\0';
    if (translated) *translated = ok;
    return ok ? static_cast<int>(v) : 0;
}

void CWnd::CheckDlgButton(int id, int check)
{
    SetControlValue(id, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return static_cast<UINT>(GetControlValue(id));
}

void CWnd::CheckRadioButton(int first, int last, int id)
{
    for (ControlState& c : m_Controls) {
        // Only radio buttons with ids in first..last are touched, and the peer is told only about
        // values that actually change.
        if (c.id < first || c.id > last || c.kind != ControlKind::RadioButton) continue;
        const int value = c.id == id ? 1 : 0;
        if (c.value != value) {
            c.value = value;
            NotifyControl(c.id);
        }
    }
}

void CWnd::SetControlValue(int id, int value)
{
    ControlState* c = FindControlState(id);
    if (!c) {
        TRACE("%s: no control %d\n", GetRuntimeClass()->m_lpszClassName, id);
        return;
    }
    if (c->kind == ControlKind::Slider || c->kind == ControlKind::Progress)
        value = std::clamp(value, std::min(c->rangeMin, c->rangeMax), std::max(c->rangeMin, c->rangeMax));
    c->value = value;
    NotifyControl(id);
}

int CWnd::GetControlValue(int id) const
{
    const ControlState* c = FindControl(id);
    return c ? c->value : 0;
}

void CWnd::SetControlRange(int id, int min, int max)
{
    ControlState* c = FindControlState(id);
    if (!c) return;
    c->rangeMin = min;
    c->rangeMax = max;
    // The current value is pulled into the new range, and the peer is told even when it does not
    // move.
    c->value = std::clamp(c->value, std::min(min, max), std::max(min, max));
    NotifyControl(id);
}

void CWnd::EnableControl(int id, bool enable)
{
    ControlState* c = FindControlState(id);
    if (!c || c->enabled == enable) return;
    c->enabled = enable;
    NotifyControl(id);
}

bool CWnd::IsControlEnabled(int id) const
{
    const ControlState* c = FindControl(id);
    return c && c->enabled;
}

bool CWnd::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // A refused value takes back what the exchange had already changed.
    if (dx.HasFailed()) dx.RestoreMembers();
    return !dx.HasFailed();
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

void CWnd::ControlEdited(int id, const CString& text)
{
    ControlState* c = FindControlState(id);
    if (!c) return;
    c->text = text;
    // Only edit controls raise EN_CHANGE. The peer is not notified back, since it produced the
    // text.
    if (c->kind == ControlKind::Edit) ControlNotify(id, EN_CHANGE);
}

void CWnd::ControlEdited(int id, int value)
{
    ControlState* c = FindControlState(id);
    if (!c) return;
    if (c->kind == ControlKind::Slider || c->kind == ControlKind::Progress)
        value = std::clamp(value, std::min(c->rangeMin, c->rangeMax), std::max(c->rangeMin, c->rangeMax));
    c->value = value;
    // Unchecking a radio button, or editing any other kind of control, changes only its own value.
    if (c->kind != ControlKind::RadioButton || value == 0) return;
    // Automatic radio buttons: the others of the group go off.
    const size_t index = static_cast<size_t>(c - m_Controls.data());
    size_t begin = index;
    while (begin > 0 && !(m_Controls[begin].style & CS_GROUP)) --begin;
    size_t end = index + 1;
    while (end < m_Controls.size() && !(m_Controls[end].style & CS_GROUP)) ++end;
    for (size_t i = begin; i < end; ++i) {
        ControlState& other = m_Controls[i];
        if (i != index && other.kind == ControlKind::RadioButton && other.value != 0) {
            other.value = 0;
            NotifyControl(other.id);
        }
    }
}

void CWnd::ControlNotify(int id, int code)
{
    OnNotify(id, code);
}

void CWnd::FocusControl(int id)
{
    if (m_pPeer) m_pPeer->FocusControl(id);
}

// The default input handlers do nothing; subclasses override the ones they handle.
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnContextMenu(CWnd*, CPoint) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnSetFocus(CWnd*) {}

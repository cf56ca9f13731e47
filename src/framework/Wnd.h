#pragma once
// Windows as state the system reads and writes: text, position and size, visibility, style,
// parent and children, mouse capture, cursor, Z-order, the area to repaint, and for dialogs and
// form views the values of their controls. A window may have a peer, the native window the host
// made for it (CWndPeer); without one (headless, tests) every call only changes state, so views,
// frames and dialogs are fully testable without a windowing system.

#include "framework/CmdTarget.h"
#include "framework/Geometry.h"
#include "framework/Resources.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDC;
class CDataExchange;
class CFrameWnd;
class CWnd;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Frame style: the document's name is added to the frame's title.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Mouse key flags.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Standard cursors (other ids are cursor resources).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_SIZEALL = 32646;

// OnSize types.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// First application-defined window message.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

struct CREATESTRUCT {
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    CString lpszName;
    CWnd* pParent = nullptr;
    UINT id = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// The native side of a window, made by the host. The window keeps the state; the peer is told
// what changed and reads the new state from the window.
class CWndPeer {
public:
    virtual ~CWndPeer() = default;
    virtual void Invalidate(const CRect& clientRect) { (void)clientRect; }
    virtual void UpdateWindow() {}               // repaint the invalid area now
    virtual void TextChanged() {}                // GetWindowText
    virtual void GeometryChanged() {}            // GetWindowRect
    virtual void Show(int nCmdShow) { (void)nCmdShow; }
    virtual void Activate() {}                   // bring to the front and activate
    virtual void ZOrderChanged() {}              // IsTopMost
    virtual void CaptureChanged() {}             // GetCapture
    virtual void CursorChanged() {}              // GetCursor
    virtual void ScrollChanged() {}              // scroll sizes or position (scroll views)
    virtual void ControlChanged(int id) { (void)id; }  // a control's value, range or enabled state;
                                                        // a status bar pane's text (pane id)
    virtual void FocusControl(int id) { (void)id; }
    virtual void StyleChanged() {}               // GetStyle, docking
    virtual void ArrangeChildren(UINT command) { (void)command; }  // ID_WINDOW_CASCADE, _TILE_HORZ, ...
    // Client to screen coordinates as the windowing system places the window; false to let the
    // window compute them from its rectangles.
    virtual bool ClientToScreen(CPoint& point) { (void)point; return false; }
};

// The value of one control of a dialog or form view.
struct ControlState {
    int id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    DWORD style = 0;
    CString text;         // labels, buttons, edits
    int value = 0;        // check box and radio (0/1), slider and progress position
    int rangeMin = 0;     // slider and progress range
    int rangeMax = 100;
    bool enabled = true;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Z-order positions for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Creation: PreCreateWindow may change cs; the host makes the peer; OnCreate returning -1
    // fails the creation. A window whose creation failed stays an object its creator deletes.
    bool CreateEx(CREATESTRUCT& cs);
    bool Create(const CString& text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0);
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Destroys the children, then this window; PostNcDestroy runs last (frames and views delete
    // themselves there).
    virtual bool DestroyWindow();
    bool IsWindow() const { return m_bCreated; }

    void SetPeer(std::unique_ptr<CWndPeer> peer);
    CWndPeer* GetPeer() const { return m_pPeer.get(); }

    CWnd* GetParent() const { return m_pParent; }
    // The nearest enclosing frame (not this window itself).
    CFrameWnd* GetParentFrame() const;
    const std::vector<CWnd*>& GetChildren() const { return m_Children; }
    // Sends WM_INITIALUPDATE-like notifications: calls f on every descendant, depth first.
    void ForEachDescendant(const std::function<void(CWnd&)>& f);
    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT id) { m_nID = id; }

    void SetWindowText(const CString& text);
    CString GetWindowText() const { return m_strText; }
    void GetWindowText(CString& text) const { text = m_strText; }

    DWORD GetStyle() const { return m_dwStyle; }
    void ModifyStyle(DWORD remove, DWORD add);

    // Geometry: the window's rectangle in its parent's client coordinates (screen for top-level
    // windows); the client area is the whole window (peers account for their decorations).
    void GetWindowRect(CRect* rect) const { *rect = m_Rect; }
    void GetClientRect(CRect* rect) const { *rect = CRect(0, 0, m_Rect.Width(), m_Rect.Height()); }
    void ClientToScreen(CPoint* point) const;
    void ScreenToClient(CPoint* point) const;
    void MoveWindow(const CRect& rect, bool repaint = true);
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true) { MoveWindow(CRect(x, y, x + cx, y + cy), repaint); }
    bool SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    bool ShowWindow(int nCmdShow);
    bool IsWindowVisible() const { return (m_dwStyle & WS_VISIBLE) != 0; }
    bool IsZoomed() const { return m_nShowState == SW_SHOWMAXIMIZED; }
    bool IsIconic() const { return m_nShowState == SW_SHOWMINIMIZED || m_nShowState == SW_MINIMIZE; }
    bool IsTopMost() const { return m_bTopMost; }
    int GetShowState() const { return m_nShowState; }
    // The peer reports a new client size (the user resized the window).
    void PeerResized(int cx, int cy);

    // Repainting: the invalid area collects until the peer paints (or ValidateRect).
    void Invalidate(bool erase = true);
    void InvalidateRect(const CRect* rect, bool erase = true);
    void ValidateRect(const CRect* rect = nullptr);
    void UpdateWindow();
    bool GetUpdateRect(CRect* rect) const;
    // Paints into dc (the peer's paint event): OnPaint, then the invalid area is valid again.
    void Paint(CDC& dc);

    CWnd* SetCapture();
    static void ReleaseCapture();
    static CWnd* GetCapture();
    // The cursor shown over this window (IDC_ARROW or a cursor resource id).
    void SetCursor(UINT cursorId);
    UINT GetCursor() const { return m_nCursor; }

    // Shows the pop-up menu resource at a screen point and sends the chosen command to the main
    // window (commands of context menus travel the main window's route); the command, 0 for none.
    UINT TrackPopupMenu(UINT menuId, CPoint screenPoint);

    // Window messages: handlers registered with MapMessage; 0 when none handles msg.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Controls of the dialog or form template this window shows.
    const DialogTemplate* GetTemplate() const { return m_pTemplate; }
    const std::vector<ControlState>& GetControls() const { return m_Controls; }
    const ControlState* FindControl(int id) const;
    void SetDlgItemText(int id, const CString& text);
    CString GetDlgItemText(int id) const;
    void GetDlgItemText(int id, CString& text) const { text = GetDlgItemText(id); }
    void SetDlgItemInt(int id, int value, bool isSigned = true);
    int GetDlgItemInt(int id, bool* translated = nullptr, bool isSigned = true) const;
    void CheckDlgButton(int id, int check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks id and unchecks the other radio buttons with ids first..last.
    void CheckRadioButton(int first, int last, int id);
    void SetControlValue(int id, int value);
    int GetControlValue(int id) const;
    void SetControlRange(int id, int min, int max);
    void EnableControl(int id, bool enable);
    bool IsControlEnabled(int id) const;
    // Moves values between the controls and the member variables: DoDataExchange with
    // validation when saveAndValidate; false when a value was refused (the user was told).
    virtual bool UpdateData(bool saveAndValidate = true);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Input from the peer. The edit functions change a control's value as the user did (the peer
    // is not told back); a click of a radio button unchecks the others of its group.
    void ControlEdited(int id, const CString& text);
    void ControlEdited(int id, int value);
    virtual void ControlNotify(int id, int code);
    void FocusControl(int id);

    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    // point in screen coordinates.
    virtual void OnContextMenu(CWnd* pWnd, CPoint point);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnSetFocus(CWnd* pOldWnd);

protected:
    virtual void OnPaint(CDC* pDC);
    // A child left this window (destroyed, deleted or moved); it may be half destroyed already:
    // compare the pointer, call nothing on it.
    virtual void OnChildDetached(CWnd* child);
    virtual void OnDestroy();
    virtual void PostNcDestroy();

    // Loads a dialog or form template: one control state per control, with its text.
    void LoadTemplate(const DialogTemplate& tmpl);
    ControlState* FindControlState(int id);
    void NotifyControl(int id);

    template <typename T>
    void MapMessage(UINT msg, LRESULT (T::*handler)(WPARAM, LPARAM))
    {
        T* self = static_cast<T*>(this);
        m_MessageHandlers[msg] = [self, handler](WPARAM w, LPARAM l) { return (self->*handler)(w, l); };
    }

    CString m_strText;
    DWORD m_dwStyle = 0;
    CRect m_Rect;

private:
    void SetParent(CWnd* parent);
    void ApplyShow(int nCmdShow);

    bool m_bCreated = false;
    std::unique_ptr<CWndPeer> m_pPeer;
    CWnd* m_pParent = nullptr;
    std::vector<CWnd*> m_Children;
    UINT m_nID = 0;
    int m_nShowState = SW_HIDE;
    bool m_bTopMost = false;
    UINT m_nCursor = IDC_ARROW;
    CRect m_InvalidRect;
    bool m_bInvalid = false;
    const DialogTemplate* m_pTemplate = nullptr;
    std::vector<ControlState> m_Controls;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_MessageHandlers;
};

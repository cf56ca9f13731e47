#pragma once
// The bars of a frame: the tool bar (command buttons and separators from a tool bar resource)
// and the status bar (panes by id; each pane's width comes from the text of its string resource).

#include "framework/StdIds.h"
#include "framework/Wnd.h"

#include <vector>

// Control bar styles.
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
// Tool bar control style: flat buttons.
constexpr DWORD TBSTYLE_FLAT = 0x0800;
// Status bar pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_STRETCH = 0x0800;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    // The sides of the frame the bar may dock at (CBRS_ALIGN_...); 0 = fixed.
    void EnableDocking(DWORD dockStyle);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }
    // The side the bar is docked at (CBRS_ALIGN_...), 0 while floating or not docked.
    DWORD GetDockedSide() const { return m_dwDockedSide; }
    void SetDockedSide(DWORD side);
    DWORD GetBarStyle() const { return GetStyle() & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER); }

private:
    DWORD m_dwDockStyle = 0;
    DWORD m_dwDockedSide = 0;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    bool CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, const CRect& borders = CRect(),
                  UINT id = AFX_IDW_TOOLBAR);
    // The buttons of a tool bar resource; false when there is none of that id.
    bool LoadToolBar(UINT resourceId);

    DWORD GetControlStyle() const { return m_dwCtrlStyle; }
    UINT GetResourceId() const { return m_nResourceId; }
    const std::vector<UINT>& GetButtons() const { return m_Buttons; }
    int GetCount() const { return static_cast<int>(m_Buttons.size()); }
    UINT GetItemID(int index) const { return m_Buttons.at(static_cast<size_t>(index)); }
    // Index of the first button with the command, -1 when none.
    int CommandToIndex(UINT id) const;

private:
    DWORD m_dwCtrlStyle = 0;
    UINT m_nResourceId = 0;
    std::vector<UINT> m_Buttons;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        CString text;
        CString widthText;  // the pane is as wide as this text (its string resource)
    };

    bool Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id (ID_SEPARATOR: the stretching message pane); every other id needs a string
    // resource, which gives the pane its width and first text. False when one is missing.
    bool SetIndicators(const UINT* ids, int count);

    int GetCount() const { return static_cast<int>(m_Panes.size()); }
    const std::vector<Pane>& GetPanes() const { return m_Panes; }
    UINT GetItemID(int index) const { return m_Panes.at(static_cast<size_t>(index)).id; }
    // Index of the pane with that id, -1 when none.
    int CommandToIndex(UINT id) const;
    bool SetPaneText(int index, const CString& text, bool update = true);
    CString GetPaneText(int index) const;
    // The pane with that id (the way other parts write into the status bar); false when none.
    bool SetPaneTextById(UINT id, const CString& text);

private:
    std::vector<Pane> m_Panes;
};

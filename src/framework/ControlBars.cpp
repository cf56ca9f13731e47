/*
 * Holds the state of a frame's bars: the sides they dock at, the tool bar buttons loaded from a
 * resource, and the status bar panes. Changes to a pane's text are pushed to the window's peer
 * when it has one.
 */
#include "framework/ControlBars.h"

#include "framework/Host.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

void CControlBar::EnableDocking(DWORD dockStyle)
{
    // Only the alignment bits are kept, so border, tooltip or gripper bits passed in are dropped.
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
    if (GetPeer()) GetPeer()->StyleChanged();
}

void CControlBar::SetDockedSide(DWORD side)
{
    m_dwDockedSide = side & CBRS_ALIGN_ANY;
    if (GetPeer()) GetPeer()->StyleChanged();
}

bool CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, const CRect&, UINT id)
{
    m_dwCtrlStyle = ctrlStyle;
    // The borders argument is not used, and the bar is created with an empty rectangle.
    return Create(CString(), style, CRect(), parent, id);
}

bool CToolBar::LoadToolBar(UINT resourceId)
{
    const ToolBarResource* resource = AfxFindToolBar(resourceId);
    // When the resource is missing, the buttons loaded before stay as they were.
    if (!resource) return false;
    m_nResourceId = resourceId;
    m_Buttons = resource->buttons;
    Invalidate();
    return true;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i] == id) return static_cast<int>(i);
    return -1;
}

bool CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CWnd::Create(CString(), style, CRect(), parent, id);
}

bool CStatusBar::SetIndicators(const UINT* ids, int count)
{
    // Panes are built in a separate list, so a missing string leaves the current panes unchanged.
    std::vector<Pane> panes;
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id == ID_SEPARATOR) {
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        } else if (!AfxLoadString(pane.id, pane.widthText)) {
            TRACE("Warning: no string resource for status bar indicator %u\n", pane.id);
            return false;
        }
        // A separator loads no string, so its text starts empty; every other pane starts by
        // showing its width text.
        pane.text = pane.widthText;
        panes.push_back(pane);
    }
    m_Panes = std::move(panes);
    Invalidate();
    return true;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_Panes.size(); ++i)
        if (m_Panes[i].id == id) return static_cast<int>(i);
    return -1;
}

bool CStatusBar::SetPaneText(int index, const CString& text, bool update)
{
    if (index < 0 || index >= GetCount()) return false;
    Pane& pane = m_Panes[static_cast<size_t>(index)];
    // Equal text returns true without notifying the peer or redrawing.
    if (pane.text == text) return true;
    pane.text = text;
    if (GetPeer()) {
        GetPeer()->ControlChanged(static_cast<int>(pane.id));
        if (update) GetPeer()->UpdateWindow();
    }
    return true;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_Panes[static_cast<size_t>(index)].text : CString();
}

bool CStatusBar::SetPaneTextById(UINT id, const CString& text)
{
    // An unknown id gives index -1, which SetPaneText rejects with false.
    return SetPaneText(CommandToIndex(id), text);
}

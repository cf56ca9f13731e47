#pragma once
// The main window's commands: one QAction per command id, made in one place from the resource
// tables (menu text, prompt and tool tip, accelerator, icon) and run along the frame's command
// route. Their enabled and checked states come from one update function over the command update
// handlers, called when a menu opens, after every command and from the idle loop.

#include "framework/Frame.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <vector>

class QtCommands {
public:
    // owner: the window whose shortcuts these are; resourceId: its menu and accelerator tables.
    QtCommands(QWidget* owner, UINT resourceId);

    // The frame whose route runs the commands; nullptr once it is gone.
    void SetFrame(CFrameWnd* frame) { m_pFrame = frame; }

    // The action of a command (made on first use).
    QAction* Action(UINT id);
    // The menu bar from the menu resource; the recent file entry becomes the recent file list.
    void BuildMenuBar(QMenuBar* bar);
    // The menu with the window arrangement commands (where the open windows are listed), if any.
    QMenu* WindowMenu() const { return m_pWindowMenu; }
    // The one update function: every action's state from the command update handlers.
    void UpdateStates();
    // Runs a command if its update handler allows it, then refreshes the states.
    void Execute(UINT id);

    // The state of one command along frame's route, applied to an action.
    static void ApplyState(QAction* action, const CCmdUI& state);
    // A menu item's text without its shortcut part ("&Play\tF3" -> "&Play").
    static QString MenuText(const CString& text);
    // Builds a pop-up menu of temporary actions (each carrying its command id as data) with the
    // states of frame's route; for context menus, whose choice the caller executes.
    static void FillPopup(QMenu* menu, const std::vector<MenuItem>& items, CFrameWnd* frame);

private:
    void AddItems(QMenu* menu, const std::vector<MenuItem>& items);
    void RefreshRecentFiles();

    QWidget* m_pOwner;
    UINT m_nResourceId;
    CFrameWnd* m_pFrame = nullptr;
    std::map<UINT, QAction*> m_Actions;
    QMenu* m_pWindowMenu = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QAction* m_pRecentAnchor = nullptr;
    std::vector<QAction*> m_RecentActions;
    CString m_strRecentText;
};

#pragma once
// Resources as plain data: the string table, menus, accelerator tables, tool bars and dialog
// templates. The system fills the tables once at start (src/ui/Resources.cpp registers them);
// the framework looks them up by id, and the Qt layer renders menus, tool bars and dialogs
// from them.

#include "framework/Geometry.h"
#include "framework/String.h"
#include "framework/Types.h"

#include <utility>
#include <vector>

// The id of a control that no code addresses (labels, group boxes).
constexpr int IDC_STATIC = -1;
// Separator in tool bars and status bar indicators.
constexpr UINT ID_SEPARATOR = 0;

// A menu entry: a command (id and text, "&Play\tF3": the part after the tab shows the shortcut,
// which the accelerator table defines), a separator (id 0, no text, no items) or a pop-up
// (text and items).
struct MenuItem {
    UINT id = 0;
    CString text;
    std::vector<MenuItem> items;

    bool IsSeparator() const { return id == 0 && text.empty() && items.empty(); }
    bool IsPopup() const { return !items.empty(); }
};

struct MenuResource {
    UINT id = 0;
    std::vector<MenuItem> items;  // the menu bar's pop-ups, or a context menu's single pop-up
};

// One shortcut: the command and its key in portable text ("F3", "Ctrl+B", "Ctrl+Shift+N", "Del").
struct Accelerator {
    UINT command = 0;
    CString key;
};

struct AcceleratorTable {
    UINT id = 0;
    std::vector<Accelerator> entries;
};

// Tool bar buttons by command id, in order; ID_SEPARATOR is a separator.
struct ToolBarResource {
    UINT id = 0;
    std::vector<UINT> buttons;
};

enum class ControlKind {
    Static,         // label
    Edit,           // single-line text field (multi-line with CS_MULTILINE)
    CheckBox,
    RadioButton,    // radios between two CS_GROUP marks form one group
    GroupBox,
    Slider,
    Progress,
    PushButton,
    DefPushButton,  // the default button (usually OK)
};

// Control styles.
constexpr DWORD CS_GROUP = 0x0001;     // starts a group (radio buttons)
constexpr DWORD CS_READONLY = 0x0002;  // edit the user cannot change
constexpr DWORD CS_MULTILINE = 0x0004; // edit with several lines
constexpr DWORD CS_DISABLED = 0x0008;  // starts disabled
constexpr DWORD CS_NUMBER = 0x0010;    // edit that takes digits only

struct DialogControl {
    DialogControl(ControlKind k, int controlId, CString label, DWORD controlStyle = 0, CRect where = CRect())
        : kind(k), id(controlId), text(std::move(label)), style(controlStyle), rect(where) {}

    ControlKind kind;
    int id;
    CString text;
    DWORD style;
    CRect rect;  // dialog units; all empty: the renderer lays the controls out in table order
};

// A dialog or form: resource id, caption, size in dialog units and the controls in tab order.
struct DialogTemplate {
    UINT id = 0;
    CString caption;
    CSize size;
    std::vector<DialogControl> controls;

    const DialogControl* FindControl(int id) const;
};

// The process's resource tables.
void AfxAddStrings(const std::vector<std::pair<UINT, CString>>& strings);
// The string of id; false (and text empty) when there is none.
bool AfxLoadString(UINT id, CString& text);
CString AfxLoadString(UINT id);

void AfxAddMenu(MenuResource menu);
const MenuResource* AfxFindMenu(UINT id);
void AfxAddAccelerators(AcceleratorTable table);
const AcceleratorTable* AfxFindAccelerators(UINT id);
void AfxAddToolBar(ToolBarResource toolBar);
const ToolBarResource* AfxFindToolBar(UINT id);

// Runs fill once when the program starts (from a static object in the file that defines the
// tables), so every program and test linking the system sees the same resources.
struct CResourceRegistration {
    explicit CResourceRegistration(void (*fill)()) { fill(); }
};

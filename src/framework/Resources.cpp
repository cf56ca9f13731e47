/*
 * Keeps the string, menu, accelerator and tool bar tables in one function-local static, keyed by
 * resource id. Each Add stores or replaces an entry by id, and each Find returns a pointer into
 * its table, or null.
 */
#include "framework/Resources.h"

#include <map>

namespace {
struct ResourceTables {
    std::map<UINT, CString> strings;
    std::map<UINT, MenuResource> menus;
    std::map<UINT, AcceleratorTable> accelerators;
    std::map<UINT, ToolBarResource> toolBars;
};

ResourceTables& Tables()
{
    // Function-local, so fill functions run from static objects in other files find the tables
    // built.
    static ResourceTables tables;
    return tables;
}

template <typename Map>
const typename Map::mapped_type* Find(const Map& map, UINT id)
{
    auto it = map.find(id);
    // std::map never moves its elements, so the pointer survives later inserts; re-adding the same
    // id overwrites the value in place.
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

const DialogControl* DialogTemplate::FindControl(int controlId) const
{
    // Many controls share IDC_STATIC, so it identifies none; for any other id, the first control
    // with that id is returned.
    if (controlId == IDC_STATIC) return nullptr;
    for (const DialogControl& c : controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

void AfxAddStrings(const std::vector<std::pair<UINT, CString>>& strings)
{
    for (const auto& [id, text] : strings) Tables().strings[id] = text;
}

bool AfxLoadString(UINT id, CString& text)
{
    const CString* found = Find(Tables().strings, id);
    text = found ? *found : CString();
    return found != nullptr;
}

CString AfxLoadString(UINT id)
{
    CString text;
    AfxLoadString(id, text);
    return text;
}

void AfxAddMenu(MenuResource menu)
{
    const UINT id = menu.id;
    Tables().menus[id] = std::move(menu);
}

const MenuResource* AfxFindMenu(UINT id)
{
    return Find(Tables().menus, id);
}

void AfxAddAccelerators(AcceleratorTable table)
{
    const UINT id = table.id;
    Tables().accelerators[id] = std::move(table);
}

const AcceleratorTable* AfxFindAccelerators(UINT id)
{
    return Find(Tables().accelerators, id);
}

void AfxAddToolBar(ToolBarResource toolBar)
{
    const UINT id = toolBar.id;
    Tables().toolBars[id] = std::move(toolBar);
}

const ToolBarResource* AfxFindToolBar(UINT id)
{
    return Find(Tables().toolBars, id);
}

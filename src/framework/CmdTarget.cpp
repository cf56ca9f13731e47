/*
 * Runs commands and computes their menu state along a route of targets, each keeping its own
 * handler tables keyed by command id or by control id and notification code. OnCmdMsg and
 * QueryCommand walk the route that GetRoute builds. OnNotify sends clicks along that route and
 * every other notification only to this target. The Map functions fill the tables.
 */
#include "framework/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

void CCmdTarget::GetRoute(std::vector<CCmdTarget*>& route)
{
    route.push_back(this);
}

std::vector<CCmdTarget*> CCmdTarget::GetRoute()
{
    std::vector<CCmdTarget*> route;
    GetRoute(route);
    return route;
}

bool CCmdTarget::OnCmdMsg(UINT id, CCmdUI* pCmdUI)
{
    const std::vector<CCmdTarget*> route = GetRoute();
    if (!pCmdUI) {
        for (CCmdTarget* target : route)
            if (target->RunOwnHandler(id, BN_CLICKED)) return true;
        return false;
    }
    // Update handlers are searched on the whole route before any command handler is considered.
    // With the route view, document, application, an update handler in the application decides
    // even when the view handles the command.
    for (CCmdTarget* target : route) {
        auto it = target->m_UpdateHandlers.find(id);
        if (it != target->m_UpdateHandlers.end()) {
            it->second(pCmdUI);
            return true;
        }
    }
    for (CCmdTarget* target : route) {
        if (target->HasCommandHandler(id)) {
            pCmdUI->Enable(true);
            return true;
        }
    }
    return false;
}

CCmdUI CCmdTarget::QueryCommand(UINT id)
{
    CCmdUI ui(id);
    // A CCmdUI starts enabled, so a command nothing decided has to be disabled explicitly here.
    if (!OnCmdMsg(id, &ui)) ui.Enable(false);
    return ui;
}

bool CCmdTarget::OnNotify(int controlId, int code)
{
    if (code == BN_CLICKED) return OnCmdMsg(static_cast<UINT>(controlId));
    return RunOwnHandler(static_cast<UINT>(controlId), code);
}

bool CCmdTarget::HasCommandHandler(UINT id) const
{
    return m_Handlers.count({id, BN_CLICKED}) != 0;
}

bool CCmdTarget::HasUpdateHandler(UINT id) const
{
    return m_UpdateHandlers.count(id) != 0;
}

bool CCmdTarget::RunOwnHandler(UINT id, int code) const
{
    auto it = m_Handlers.find({id, code});
    if (it == m_Handlers.end()) return false;
    // A copy: the handler may change this target's tables or destroy the target.
    const std::function<void()> handler = it->second;
    handler();
    return true;
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler, std::function<void(CCmdUI*)> update)
{
    // This is the same key that MapNotify uses with BN_CLICKED, so the later of the two calls
    // replaces the other. An empty update leaves an earlier update handler in place.
    m_Handlers[{id, BN_CLICKED}] = std::move(handler);
    if (update) m_UpdateHandlers[id] = std::move(update);
}

void CCmdTarget::MapUpdate(UINT id, std::function<void(CCmdUI*)> update)
{
    m_UpdateHandlers[id] = std::move(update);
}

void CCmdTarget::MapNotify(int controlId, int code, std::function<void()> handler)
{
    m_Handlers[{static_cast<UINT>(controlId), code}] = std::move(handler);
}

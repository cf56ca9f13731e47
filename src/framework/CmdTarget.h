#pragma once
// Command routing. Every command target keeps its own table of handlers (command id -> handler,
// command id -> update handler, control notification -> handler), filled in its constructor.
// A command travels along a route of targets: active view, its document, the document's
// template, the active child frame, the main frame, the application. The first target with a
// handler executes it. Its state (enabled, checked) comes from the first update handler on the
// route; without one, a command is enabled exactly when some target on the route handles it.

#include "framework/Object.h"
#include "framework/String.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

// Control notification codes.
constexpr int BN_CLICKED = 0;         // also: a menu or tool bar command
constexpr int BN_DOUBLECLICKED = 5;
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int NM_RELEASEDCAPTURE = -16;  // a slider released the mouse

// The state an update handler sets for one command.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true) { m_bEnabled = on; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const CString& text) { m_strText = text; m_bTextSet = true; }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = -1;       // -1: the handler said nothing about a check mark
    CString m_strText;
    bool m_bTextSet = false;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // The targets a command reaching this one visits, in order (this one included).
    virtual void GetRoute(std::vector<CCmdTarget*>& route);
    std::vector<CCmdTarget*> GetRoute();

    // Executes command id (pCmdUI null) or computes its state into pCmdUI, along the route.
    // Executing returns whether a handler ran; updating whether the state was decided by a
    // handler (an update handler, or a command handler that enables it).
    bool OnCmdMsg(UINT id, CCmdUI* pCmdUI = nullptr);
    // The command's state along the route (disabled when nothing handles it).
    CCmdUI QueryCommand(UINT id);

    // A control notification (button click, slider release, edit change) to this target's own
    // handlers; a click (BN_CLICKED) goes along the route like a command.
    bool OnNotify(int controlId, int code);

    // This target's own table.
    bool HasCommandHandler(UINT id) const;
    bool HasUpdateHandler(UINT id) const;

protected:
    template <typename T>
    void MapCommand(UINT id, void (T::*handler)(), void (T::*update)(CCmdUI*) = nullptr)
    {
        T* self = static_cast<T*>(this);
        MapCommand(id, [self, handler] { (self->*handler)(); },
                   update ? std::function<void(CCmdUI*)>([self, update](CCmdUI* ui) { (self->*update)(ui); })
                          : std::function<void(CCmdUI*)>());
    }
    template <typename T>
    void MapUpdate(UINT id, void (T::*update)(CCmdUI*))
    {
        T* self = static_cast<T*>(this);
        MapUpdate(id, [self, update](CCmdUI* ui) { (self->*update)(ui); });
    }
    template <typename T>
    void MapNotify(int controlId, int code, void (T::*handler)())
    {
        T* self = static_cast<T*>(this);
        MapNotify(controlId, code, [self, handler] { (self->*handler)(); });
    }
    void MapCommand(UINT id, std::function<void()> handler, std::function<void(CCmdUI*)> update = {});
    void MapUpdate(UINT id, std::function<void(CCmdUI*)> update);
    void MapNotify(int controlId, int code, std::function<void()> handler);

private:
    bool RunOwnHandler(UINT id, int code) const;

    std::map<std::pair<UINT, int>, std::function<void()>> m_Handlers;  // (id, notification code)
    std::map<UINT, std::function<void(CCmdUI*)>> m_UpdateHandlers;
};

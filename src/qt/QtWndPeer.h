#pragma once
// The Qt side of a framework window: the widget the host made for it. Widgets keep a pointer to
// their window only while the peer lives; a peer going away detaches its widget and lets Qt
// delete it later, so a window may be destroyed from inside one of its own event handlers.

#include "framework/Wnd.h"

#include <QPointer>
#include <QWidget>

class QtWndPeer : public CWndPeer {
public:
    // The widget of the window.
    virtual QWidget* Widget() const = 0;
    // Where the widgets of child windows go (a frame's client area).
    virtual QWidget* ClientWidget() const { return Widget(); }

    // The Qt peer of wnd, nullptr when it has none.
    static QtWndPeer* Of(const CWnd* wnd);
    // The top-level widget of wnd, or of its nearest ancestor that has one.
    static QWidget* WindowOf(const CWnd* wnd);
};

// Input flags of the framework (MK_...) from a Qt mouse or key event's buttons and modifiers.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The framework's virtual key code of a Qt key, 0 when it has none.
UINT VirtualKeyOf(int qtKey);
// Qt's cursor for a framework cursor id (standard or resource).
Qt::CursorShape CursorShapeOf(UINT cursorId);

// Deletes a widget once control returns to the event loop, after hiding it.
void RetireWidget(QWidget* widget);

// Shows, hides, maximises, minimises or restores a widget as ShowWindow's command says.
void ShowWidget(QWidget* widget, int nCmdShow);

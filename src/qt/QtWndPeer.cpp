/*
 * Links framework windows to their Qt widgets and converts between the two sides' codes. Of and
 * WindowOf find a window's Qt peer and its top-level widget, climbing the parent chain past
 * windows that have none. The free functions turn Qt buttons, modifiers and keys into framework
 * flags and virtual key codes, framework cursor ids into Qt shapes, and ShowWindow commands into
 * widget calls. RetireWidget hides a widget now and defers its deletion to the event loop.
 */
#include "qt/QtWndPeer.h"

#include "resource/Resource.h"

QtWndPeer* QtWndPeer::Of(const CWnd* wnd)
{
    // dynamic_cast gives nullptr both when the window has no peer and when its peer is not a Qt
    // one.
    return wnd ? dynamic_cast<QtWndPeer*>(wnd->GetPeer()) : nullptr;
}

QWidget* QtWndPeer::WindowOf(const CWnd* wnd)
{
    // A window without a Qt peer, or whose peer has no widget yet, passes the search on to its
    // parent.
    for (; wnd; wnd = wnd->GetParent())
        if (QtWndPeer* peer = Of(wnd))
            if (QWidget* widget = peer->Widget()) return widget->window();
    return nullptr;
}

UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

UINT VirtualKeyOf(int qtKey)
{
    // Letters and digits have the same codes on both sides.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<UINT>(qtKey);
    // Qt numbers F1 to F24 in a row, so F5 gives 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + static_cast<UINT>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    default: return 0;
    }
}

Qt::CursorShape CursorShapeOf(UINT cursorId)
{
    switch (cursorId) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS:
    case IDC_CURSOR_FOCUS_POSITION: return Qt::CrossCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_CURSOR_FOCUS_DIRECTION: return Qt::PointingHandCursor;
    // Every id not listed here, the standard arrow included, gets the arrow.
    default: return Qt::ArrowCursor;
    }
}

void RetireWidget(QWidget* widget)
{
    if (!widget) return;
    // Hiding first makes the widget vanish at once, though the deletion waits for the event loop.
    widget->hide();
    widget->deleteLater();
}

void ShowWidget(QWidget* widget, int nCmdShow)
{
    if (!widget) return;
    switch (nCmdShow) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: widget->showMinimized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: widget->showNormal(); break;
    // Every other command only shows the widget.
    default: widget->show(); break;
    }
}

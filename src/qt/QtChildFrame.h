#pragma once
// A child frame on Qt: a sub-window of the main window's MDI area whose widget is the frame's
// client area, where the frame places its views. The frame's rectangle is that client area.

#include "framework/Frame.h"
#include "qt/QtWndPeer.h"

#include <QMdiArea>
#include <QMdiSubWindow>

class QtMdiSubWindow : public QMdiSubWindow {
public:
    explicit QtMdiSubWindow(CMDIChildWnd& frame);

    CMDIChildWnd* Frame() const { return m_pFrame; }
    void Detach() { m_pFrame = nullptr; }
    // The child frame shown by a sub-window, nullptr for none.
    static CMDIChildWnd* FrameOf(QMdiSubWindow* window);
    // The frame chose where the window goes; otherwise it takes a free place when first shown.
    void KeepPosition() { m_bPlaced = true; }

    // Where a window of size goes among the other visible sub-windows of area: the place nearest
    // the top left that covers them least, beside them while the area has room.
    static QPoint FreePlace(const QMdiArea& area, const QMdiSubWindow* window, QSize size);
    // Cascades the visible sub-windows of area, each keeping its size as far as the area allows.
    static void Cascade(QMdiArea& area);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMDIChildWnd* m_pFrame;
    bool m_bPlaced = false;
};

class QtChildFramePeer : public QtWndPeer {
public:
    QtChildFramePeer(CMDIChildWnd& frame, QMdiArea& area);
    ~QtChildFramePeer() override;

    QWidget* Widget() const override { return m_pWindow; }
    QWidget* ClientWidget() const override { return m_pClient; }

    void Invalidate(const CRect& clientRect) override;
    void UpdateWindow() override;
    void TextChanged() override;
    void GeometryChanged() override;
    void Show(int nCmdShow) override;
    void Activate() override;
    void ZOrderChanged() override;
    bool ClientToScreen(CPoint& point) override;

    // Keeps the frame above the other sub-windows (or not).
    void SetStayOnTop(bool onTop);

private:
    CMDIChildWnd& m_Frame;
    QPointer<QMdiArea> m_pArea;
    QPointer<QtMdiSubWindow> m_pWindow;
    QPointer<QWidget> m_pClient;
    CPoint m_AppliedOrigin;
};

#pragma once
// Views on Qt. A drawn view (CView, CScrollView) is a scroll area whose viewport paints through
// CQtDC and passes mouse, wheel, key and scroll bar input to the view; an edit view is a plain
// text edit kept in step with the view's text; a form view shows its control table through the
// control panel. Each widget sits in its frame's client area at the view's rectangle.

#include "framework/View.h"
#include "qt/QtWndPeer.h"

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <memory>

class QtControlPanel;

class QtViewWidget : public QAbstractScrollArea {
public:
    QtViewWidget(CView& view, QWidget* parent);

    void Detach() { m_pView = nullptr; m_pScrollView = nullptr; }
    // Scroll bar ranges, steps and positions from the scroll view.
    void SyncScrollBars();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    CView* m_pView;
    CScrollView* m_pScrollView;
    bool m_bSyncing = false;
};

class QtEditViewWidget : public QPlainTextEdit {
public:
    QtEditViewWidget(CEditView& view, QWidget* parent);

    void Detach() { m_pView = nullptr; }
    // Text and read-only flag from the view.
    void SyncFromView();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UserEdited();
    void UserSelected();

    CEditView* m_pView;
    bool m_bSyncing = false;
    bool m_bCrLf = false;  // the view's lines end with CR LF (shown as plain line feeds)
};

class QtFormViewWidget : public QScrollArea {
public:
    QtFormViewWidget(CFormView& view, QWidget* parent);

    void Detach();
    QtControlPanel* Panel() const { return m_pPanel; }
    // A form laid out in table order is as large as its layout: the view's scroll sizes say so,
    // so that resizing the frame to fit shows the whole form.
    void FitScrollSizes();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CFormView* m_pView;
    QtControlPanel* m_pPanel;
    bool m_bFitting = false;
};

// The peer of every kind of view: what differs is the widget.
class QtViewPeer : public QtWndPeer {
public:
    // Makes the widget for view inside parent (its frame's client area).
    QtViewPeer(CView& view, QWidget* parent);
    ~QtViewPeer() override;

    QWidget* Widget() const override { return m_pWidget; }

    void Invalidate(const CRect& clientRect) override;
    void UpdateWindow() override;
    void TextChanged() override;
    void GeometryChanged() override;
    void Show(int nCmdShow) override;
    void Activate() override;
    void ZOrderChanged() override;
    void CursorChanged() override;
    void ScrollChanged() override;
    void ControlChanged(int id) override;
    void FocusControl(int id) override;
    void StyleChanged() override;
    bool ClientToScreen(CPoint& point) override;

private:
    // The widget that receives paint and mouse input (a scroll area's viewport).
    QWidget* Surface() const;

    CView& m_View;
    QPointer<QWidget> m_pWidget;
    QtViewWidget* m_pDrawn = nullptr;
    QtEditViewWidget* m_pEdit = nullptr;
    QtFormViewWidget* m_pForm = nullptr;
};

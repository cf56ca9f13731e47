#include "QtProgram.h"

#include "framework/DC.h"
#include "framework/Frame.h"
#include "framework/View.h"
#include "resource/Resource.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

// A scrolled view that records the input it is given and paints itself green.
class CProbeView : public CScrollView {
    DECLARE_DYNCREATE(CProbeView)
public:
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(2000, 1500)); }
    void OnDraw(CDC* pDC) override
    {
        ++m_Paints;
        pDC->FillSolidRect(0, 0, 2000, 1500, RGB(0, 128, 0));
    }
    void OnLButtonDown(UINT flags, CPoint point) override { Record("down", flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override { Record("up", flags, point); }
    void OnLButtonDblClk(UINT flags, CPoint point) override { Record("double", flags, point); }
    void OnKeyDown(UINT key, UINT, UINT) override { m_Events.push_back(Format("key %u", key)); }

    std::vector<CString> m_Events;
    int m_Paints = 0;

private:
    void Record(const char* what, UINT flags, CPoint point)
    {
        m_Events.push_back(Format("%s %ld,%ld flags %u", what, static_cast<long>(point.x), static_cast<long>(point.y), flags));
    }
};
IMPLEMENT_DYNCREATE(CProbeView, CScrollView)

namespace {

TEST_F(QtProgram, ViewWidgetsPassInputToTheirViewsAndFollowTheirScrollSizes)
{
    ASSERT_TRUE(app.InitInstance());
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CProbeView);
    auto* frame = new CMDIChildWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_CHILD | WS_OVERLAPPEDWINDOW, nullptr, &context));
    frame->InitialUpdateFrame(nullptr, true);
    auto* view = static_cast<CProbeView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    auto* widget = dynamic_cast<QAbstractScrollArea*>(QtWndPeer::Of(view)->Widget());
    ASSERT_NE(widget, nullptr);
    QCoreApplication::processEvents();
    QWidget* surface = widget->viewport();

    // Frame size requests reach the screen; the view's client area is the viewport.
    frame->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget->size(), QSize(300, 200));
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), surface->width());
    EXPECT_EQ(client.Height(), surface->height());
    EXPECT_EQ(widget->verticalScrollBar()->maximum(), 1500 - surface->height());
    EXPECT_EQ(widget->horizontalScrollBar()->maximum(), 2000 - surface->width());

    // Mouse and keys, in client coordinates with the framework's key flags.
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::keyClick(widget, Qt::Key_Delete);
    const std::vector<CString> expected = {"down 10,20 flags 5", "up 10,20 flags 4", "double 30,40 flags 1",
                                           "key 46"};
    EXPECT_EQ(view->m_Events, expected);

    // The wheel scrolls three lines (a tenth of a tenth of the area each), the bars follow.
    QWheelEvent wheel(QPointF(5, 5), surface->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &wheel);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 45));
    EXPECT_EQ(widget->verticalScrollBar()->value(), 45);
    // Moving a bar scrolls the view.
    widget->horizontalScrollBar()->setValue(120);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(120, 45));

    // Painting goes through the view.
    const int paints = view->m_Paints;
    surface->repaint();
    EXPECT_GT(view->m_Paints, paints);
    EXPECT_EQ(surface->grab().toImage().pixel(50, 50), qRgb(0, 128, 0));

    frame->DestroyWindow();
}

}  // namespace

// A form in table order: a label with its field and a row of buttons.
const DialogTemplate kFormTemplate{
    103,
    "",
    {60, 20},
    {
        {ControlKind::Static, IDC_STATIC, "Nr"},
        {ControlKind::Edit, 1000, ""},
        {ControlKind::PushButton, 1038, "<"},
        {ControlKind::PushButton, 1037, ">"},
    }};

class CProbeForm : public CFormView {
    DECLARE_DYNCREATE(CProbeForm)
public:
    CProbeForm() : CFormView(kFormTemplate) { MapCommand(1037, &CProbeForm::OnNext); }
    void OnInitialUpdate() override
    {
        CFormView::OnInitialUpdate();
        ResizeParentToFit(false);
    }
    void OnNext() { SetDlgItemInt(1000, ++m_Number); }
    int m_Number = 0;
};
IMPLEMENT_DYNCREATE(CProbeForm, CFormView)

namespace {

TEST_F(QtProgram, FormViewsShowTheirControlsAndTheFrameFitsTheForm)
{
    ASSERT_TRUE(app.InitInstance());
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CProbeForm);
    auto* frame = new CMDIChildWnd;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_CHILD | WS_OVERLAPPEDWINDOW, nullptr, &context));
    frame->InitialUpdateFrame(nullptr, true);
    auto* form = static_cast<CProbeForm*>(frame->GetActiveView());
    QWidget* widget = QtWndPeer::Of(form)->Widget();
    QCoreApplication::processEvents();

    // The frame was resized to the form as laid out, so all of it shows.
    auto* panel = widget->findChild<QWidget*>("control1037")->parentWidget();
    CRect rect;
    frame->GetWindowRect(&rect);
    EXPECT_EQ(QSize(rect.Width(), rect.Height()), panel->sizeHint().expandedTo(panel->minimumSizeHint()));

    // Buttons reach the form's handlers; what the form sets shows.
    QTest::mouseClick(widget->findChild<QPushButton*>("control1037"), Qt::LeftButton);
    QTest::mouseClick(widget->findChild<QPushButton*>("control1037"), Qt::LeftButton);
    EXPECT_EQ(widget->findChild<QLineEdit*>("control1000")->text(), "2");

    frame->DestroyWindow();
}

}  // namespace

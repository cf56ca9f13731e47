#include "qt/QtChildFrame.h"

#include "qt/QtText.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTitleBar>

QtMdiSubWindow::QtMdiSubWindow(CMDIChildWnd& frame) : m_pFrame(&frame)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMDIChildWnd* QtMdiSubWindow::FrameOf(QMdiSubWindow* window)
{
    auto* ours = dynamic_cast<QtMdiSubWindow*>(window);
    return ours ? ours->Frame() : nullptr;
}

void QtMdiSubWindow::closeEvent(QCloseEvent* event)
{
    // The frame decides (its document may refuse); if it closes, its peer takes the window away.
    event->ignore();
    if (m_pFrame) m_pFrame->OnClose();
}

bool QtMdiSubWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::Resize && m_pFrame)
        m_pFrame->PeerResized(widget()->width(), widget()->height());
    return QMdiSubWindow::eventFilter(watched, event);
}

QtChildFramePeer::QtChildFramePeer(CMDIChildWnd& frame, QMdiArea& area) : m_Frame(frame), m_pArea(&area)
{
    m_pWindow = new QtMdiSubWindow(frame);
    m_pClient = new QWidget;
    m_pWindow->setWidget(m_pClient);
    m_pClient->installEventFilter(m_pWindow);
    m_pWindow->setWindowTitle(ToQString(frame.GetWindowText()));
    area.addSubWindow(m_pWindow);
    m_pWindow->hide();
    CRect rect;
    frame.GetWindowRect(&rect);
    // The first position is the MDI area's choice unless the frame asks for one.
    m_AppliedOrigin = rect.TopLeft();
    GeometryChanged();
    if (rect.TopLeft() != CPoint(0, 0)) m_pWindow->move(rect.left, rect.top);
}

QtChildFramePeer::~QtChildFramePeer()
{
    if (!m_pWindow) return;
    m_pWindow->Detach();
    // The framework chooses the next active child itself.
    const QSignalBlocker blocker(m_pArea.data());
    m_pWindow->hide();
    if (m_pArea) m_pArea->removeSubWindow(m_pWindow);
    RetireWidget(m_pWindow);
}

void QtChildFramePeer::Invalidate(const CRect&)
{
    if (m_pClient) m_pClient->update();
}

void QtChildFramePeer::UpdateWindow()
{
    if (m_pClient) m_pClient->repaint();
}

void QtChildFramePeer::TextChanged()
{
    if (m_pWindow) m_pWindow->setWindowTitle(ToQString(m_Frame.GetWindowText()));
}

void QtChildFramePeer::GeometryChanged()
{
    if (!m_pWindow || !m_pClient || m_pWindow->isMaximized() || m_pWindow->isMinimized()) return;
    CRect rect;
    m_Frame.GetWindowRect(&rect);
    // The sub-window is the client area plus its title bar and borders.
    QStyleOptionTitleBar option;
    option.initFrom(m_pWindow);
    const int title = m_pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, m_pWindow);
    const int border = m_pWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, m_pWindow);
    m_pWindow->resize(rect.Width() + 2 * border, rect.Height() + title + border);
    if (rect.TopLeft() != m_AppliedOrigin) {
        m_AppliedOrigin = rect.TopLeft();
        m_pWindow->move(rect.left, rect.top);
    }
}

void QtChildFramePeer::Show(int nCmdShow)
{
    ShowWidget(m_pWindow, nCmdShow);
}

void QtChildFramePeer::Activate()
{
    if (m_pArea && m_pWindow && m_pWindow->isVisible()) m_pArea->setActiveSubWindow(m_pWindow);
}

void QtChildFramePeer::ZOrderChanged()
{
    SetStayOnTop(m_Frame.IsTopMost());
}

void QtChildFramePeer::SetStayOnTop(bool onTop)
{
    if (!m_pWindow || m_pWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool visible = m_pWindow->isVisible();
    m_pWindow->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) m_pWindow->show();
}

bool QtChildFramePeer::ClientToScreen(CPoint& point)
{
    if (!m_pClient) return false;
    point = FromQPoint(m_pClient->mapToGlobal(QPoint(point.x, point.y)));
    return true;
}

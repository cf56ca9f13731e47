/*
 * Hosts a child frame in a Qt MDI area. The peer builds a sub-window whose widget is the frame's
 * client area, and passes the frame's title, geometry, showing, activation and stacking on to it.
 * The sub-window passes close requests and client resizes back to the frame. The frame's rectangle
 * sizes the client area, and the peer adds the title bar and borders around it. A sub-window whose
 * place the frame did not choose takes a free place when first shown.
 */
#include "qt/QtChildFrame.h"

#include "qt/QtText.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <vector>

QtMdiSubWindow::QtMdiSubWindow(CMDIChildWnd& frame) : m_pFrame(&frame)
{
    // Closing never deletes the window: closeEvent ignores the close, and only the peer's
    // destructor takes the window away.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMDIChildWnd* QtMdiSubWindow::FrameOf(QMdiSubWindow* window)
{
    auto* ours = dynamic_cast<QtMdiSubWindow*>(window);
    return ours ? ours->Frame() : nullptr;
}

// Candidates are the top left corner and, for each visible other window, the places just right of
// it and just below it, both at its own edge and at the area's edge. Example: one other at (0,0)
// sized 300x200, a 200x150 window and a 600x400 viewport. (0,0) fits but covers 30000 pixels,
// while (300,0) and (0,200) fit and cover none. The tie goes to the higher one, (300,0).
QPoint QtMdiSubWindow::FreePlace(const QMdiArea& area, const QMdiSubWindow* window, QSize size)
{
    std::vector<QRect> others;
    for (QMdiSubWindow* other : area.subWindowList())
        if (other != window && other->isVisible() && !other->isMinimized()) others.push_back(other->geometry());
    std::vector<QPoint> candidates{QPoint(0, 0)};
    for (const QRect& other : others) {
        candidates.emplace_back(other.right() + 1, other.top());
        candidates.emplace_back(other.left(), other.bottom() + 1);
        candidates.emplace_back(other.right() + 1, 0);
        candidates.emplace_back(0, other.bottom() + 1);
    }
    const QRect room(QPoint(0, 0), area.viewport()->size());
    auto covered = [&](QPoint at) {
        long long sum = 0;
        for (const QRect& other : others) {
            const QRect overlap = other.intersected(QRect(at, size));
            // Disjoint rectangles overlap in an empty rectangle, which adds nothing. The sum is
            // wide so that large overlaps cannot overflow.
            sum += static_cast<long long>(overlap.width()) * overlap.height();
        }
        return sum;
    };
    // Places inside the area first; the least covered; then the highest, then the leftmost.
    auto better = [&](QPoint a, QPoint b) {
        const bool aFits = room.contains(QRect(a, size)), bFits = room.contains(QRect(b, size));
        if (aFits != bFits) return aFits;
        const long long ca = covered(a), cb = covered(b);
        if (ca != cb) return ca < cb;
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    };
    // The list always holds (0,0), so min_element has a result; of equal candidates the first is
    // kept.
    return *std::min_element(candidates.begin(), candidates.end(), better);
}

void QtMdiSubWindow::Cascade(QMdiArea& area)
{
    // Each window one title bar further down and right, the active one ending on top.
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::StackingOrder);
    QStyleOptionTitleBar option;
    // The step is one title bar plus 4 pixels.
    const int step = area.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &area) + 4;
    const QSize room = area.viewport()->size();
    QPoint at(0, 0);
    for (QMdiSubWindow* window : windows) {
        if (!window->isVisible() || window->isMinimized()) continue;
        // A maximized window is restored first, because its size would otherwise be the whole
        // area.
        if (window->isMaximized()) window->showNormal();
        QSize size = window->size();
        // Back to the top left when the next place would leave too little of the area.
        if (at.x() + size.width() / 2 > room.width() || at.y() + size.height() / 2 > room.height()) at = QPoint(0, 0);
        // The size is cut to what is left right of and below the place, but never below the
        // minimum size hint, so a window can still overrun the area.
        size = size.boundedTo(QSize(room.width() - at.x(), room.height() - at.y())).expandedTo(window->minimumSizeHint());
        window->setGeometry(QRect(at, size));
        window->raise();
        at += QPoint(step, step);
    }
    if (QMdiSubWindow* active = area.activeSubWindow()) active->raise();
}

void QtMdiSubWindow::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    // This runs only once per window; a position set by the frame (KeepPosition) or a maximized
    // window skips it.
    if (m_bPlaced || isMaximized()) return;
    m_bPlaced = true;
    if (auto* area = mdiArea()) move(FreePlace(*area, this, size()));
}

void QtMdiSubWindow::closeEvent(QCloseEvent* event)
{
    // The frame decides (its document may refuse); if it closes, its peer takes the window away.
    event->ignore();
    // OnClose may destroy this peer, whose destructor hides and removes the window.
    if (m_pFrame) m_pFrame->OnClose();
}

bool QtMdiSubWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Client resizes reach the frame so it can lay out its views; the event still goes on to the
    // base class.
    if (watched == widget() && event->type() == QEvent::Resize && m_pFrame)
        m_pFrame->PeerResized(widget()->width(), widget()->height());
    return QMdiSubWindow::eventFilter(watched, event);
}

QtChildFramePeer::QtChildFramePeer(CMDIChildWnd& frame, QMdiArea& area) : m_Frame(frame), m_pArea(&area)
{
    m_pWindow = new QtMdiSubWindow(frame);
    m_pClient = new QWidget;
    m_pWindow->setWidget(m_pClient);
    // This lets eventFilter above see the client's resizes.
    m_pClient->installEventFilter(m_pWindow);
    m_pWindow->setWindowTitle(ToQString(frame.GetWindowText()));
    area.addSubWindow(m_pWindow);
    // The window stays hidden until the frame calls Show.
    m_pWindow->hide();
    CRect rect;
    frame.GetWindowRect(&rect);
    // The first position is the MDI area's choice unless the frame asks for one.
    m_AppliedOrigin = rect.TopLeft();
    GeometryChanged();
    if (rect.TopLeft() != CPoint(0, 0)) {
        m_pWindow->move(rect.left, rect.top);
        m_pWindow->KeepPosition();
    }
}

QtChildFramePeer::~QtChildFramePeer()
{
    if (!m_pWindow) return;
    // Detaching first keeps events raised while hiding and removing from reaching the frame being
    // destroyed.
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
    // Unlike Invalidate, which schedules a paint, this paints at once.
    if (m_pClient) m_pClient->repaint();
}

void QtChildFramePeer::TextChanged()
{
    if (m_pWindow) m_pWindow->setWindowTitle(ToQString(m_Frame.GetWindowText()));
}

void QtChildFramePeer::GeometryChanged()
{
    // While maximized or minimized, Qt's geometry stands and the frame's rectangle is ignored.
    if (!m_pWindow || !m_pClient || m_pWindow->isMaximized() || m_pWindow->isMinimized()) return;
    CRect rect;
    m_Frame.GetWindowRect(&rect);
    // The sub-window is the client area plus its title bar and borders.
    QStyleOptionTitleBar option;
    option.initFrom(m_pWindow);
    const int title = m_pWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, m_pWindow);
    const int border = m_pWindow->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, m_pWindow);
    // Example: a 400x300 client, title 22 and border 4 give 408x326, with borders at the sides and
    // bottom and the title bar on top.
    m_pWindow->resize(rect.Width() + 2 * border, rect.Height() + title + border);
    // The window moves only when the frame's origin changed, so a resize alone leaves a window the
    // user dragged where it is.
    if (rect.TopLeft() != m_AppliedOrigin) {
        m_AppliedOrigin = rect.TopLeft();
        m_pWindow->move(rect.left, rect.top);
        m_pWindow->KeepPosition();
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
    // Changing window flags hides a widget, so a visible window is shown again.
    if (visible) m_pWindow->show();
}

bool QtChildFramePeer::ClientToScreen(CPoint& point)
{
    // With no client widget left the point stays unchanged and the result is false.
    if (!m_pClient) return false;
    point = FromQPoint(m_pClient->mapToGlobal(QPoint(point.x, point.y)));
    return true;
}

/*
 * Wraps each CView in a Qt widget chosen by its type: a plain text editor for edit views, a scroll
 * area around a control panel for form views, and a drawn scroll area for every other view.
 * QtViewPeer owns that widget and passes the framework's changes on to it. Input, focus, resizes
 * and painting pass from the widgets to the view's handlers. Scroll positions, text and selection
 * are copied both ways, each widget raising its own flag while copying so the Qt signals this
 * causes are not sent back.
 */
#include "qt/QtViews.h"

#include "framework/Frame.h"
#include "qt/QtChildFrame.h"
#include "qt/QtControlPanel.h"
#include "qt/QtDC.h"
#include "qt/QtText.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <cstdlib>

namespace {

constexpr int kWheelLines = 3;  // lines scrolled per wheel notch

CPoint PointOf(const QMouseEvent* event)
{
    return FromQPoint(event->position().toPoint());
}

UINT FlagsOf(const QMouseEvent* event)
{
    return MouseKeyFlags(event->buttons(), event->modifiers());
}

// Offsets between the framework's text (CR LF line ends) and the widget's (line feeds).
int DisplayToTextOffset(const CString& text, int display)
{
    int offset = 0;
    // A CR directly before an LF is not counted, so the pair is one display character; e.g. in
    // "ab\r\ncd" display offset 3 gives text offset 4, the 'c'. The result never passes the text's
    // size.
    for (int seen = 0; offset < static_cast<int>(text.size()) && seen < display; ++offset)
        if (!(text[static_cast<size_t>(offset)] == '\r' && offset + 1 < static_cast<int>(text.size()) &&
              text[static_cast<size_t>(offset) + 1] == '\n'))
            ++seen;
    return offset;
}

int TextToDisplayOffset(const CString& text, int offset)
{
    int display = 0;
    // The reverse count: text offset 4 in "ab\r\ncd" counts 'a', 'b' and the LF, giving 3; offset
    // 3, between CR and LF, gives 2 like offset 2.
    for (int i = 0; i < offset && i < static_cast<int>(text.size()); ++i)
        if (!(text[static_cast<size_t>(i)] == '\r' && i + 1 < static_cast<int>(text.size()) &&
              text[static_cast<size_t>(i) + 1] == '\n'))
            ++display;
    return display;
}

}  // namespace

// ---- QtViewWidget ----

QtViewWidget::QtViewWidget(CView& view, QWidget* parent)
    : QAbstractScrollArea(parent), m_pView(&view), m_pScrollView(DynamicDowncast<CScrollView>(&view))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button also reach OnMouseMove.
    viewport()->setMouseTracking(true);
    // The view paints the whole area itself.
    viewport()->setAutoFillBackground(false);
    // Only scroll views get scroll bars, shown when needed.
    const Qt::ScrollBarPolicy policy = m_pScrollView ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void QtViewWidget::SyncScrollBars()
{
    if (!m_pScrollView) return;
    // Setting range and value makes Qt call scrollContentsBy; the flag makes that return, so the
    // view's position is not sent back to it.
    m_bSyncing = true;
    const CPoint max = m_pScrollView->GetMaxScrollPosition();
    const CPoint position = m_pScrollView->GetScrollPosition();
    const CSize page = m_pScrollView->GetPageSize();
    const CSize line = m_pScrollView->GetLineSize();
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, max.x);
    // Steps stay at least 1, e.g. a page size of 0 gives a page step of 1.
    h->setPageStep(std::max<int>(page.cx, 1));
    h->setSingleStep(std::max<int>(line.cx, 1));
    h->setValue(position.x);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, max.y);
    v->setPageStep(std::max<int>(page.cy, 1));
    v->setSingleStep(std::max<int>(line.cy, 1));
    v->setValue(position.y);
    m_bSyncing = false;
}

void QtViewWidget::paintEvent(QPaintEvent* event)
{
    if (!m_pView) return;
    QPainter painter(viewport());
    // QAbstractScrollArea paints on its viewport; the DC covers just the rectangle being painted.
    CQtDC dc(painter, event->rect());
    m_pView->Paint(dc);
}

void QtViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_pView) return;
    if (event->button() == Qt::LeftButton) m_pView->OnLButtonDown(FlagsOf(event), PointOf(event));
    else if (event->button() == Qt::RightButton) m_pView->OnRButtonDown(FlagsOf(event), PointOf(event));
}

void QtViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pView) return;
    if (event->button() == Qt::LeftButton) m_pView->OnLButtonUp(FlagsOf(event), PointOf(event));
    else if (event->button() == Qt::RightButton) m_pView->OnRButtonUp(FlagsOf(event), PointOf(event));
}

void QtViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_pView) return;
    // A right double click reaches the view as another right button down.
    if (event->button() == Qt::LeftButton) m_pView->OnLButtonDblClk(FlagsOf(event), PointOf(event));
    else if (event->button() == Qt::RightButton) m_pView->OnRButtonDown(FlagsOf(event), PointOf(event));
}

void QtViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pView) m_pView->OnMouseMove(FlagsOf(event), PointOf(event));
}

void QtViewWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_pScrollView) {
        // An ignored wheel event goes on to the parent widget.
        event->ignore();
        return;
    }
    // Each notch scrolls three lines, through the scroll bar handlers as the bars would.
    const QPoint delta = event->angleDelta();
    const bool horizontal = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    // One notch of 120 gives three steps, e.g. a delta of 240 scrolls six lines up and -120 three
    // down; a delta below 120 gives 0 and scrolls nothing. With Shift and no x delta, the y delta
    // scrolls horizontally.
    const int steps = (horizontal ? (delta.x() ? delta.x() : delta.y()) : delta.y()) / 120 * kWheelLines;
    for (int i = 0; i < std::abs(steps) && m_pScrollView; ++i) {
        const UINT code = steps < 0 ? SB_LINEDOWN : SB_LINEUP;
        if (horizontal) m_pScrollView->OnHScroll(code, 0);
        else m_pScrollView->OnVScroll(code, 0);
    }
    event->accept();
}

void QtViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_pView) m_pView->OnContextMenu(m_pView, FromQPoint(event->globalPos()));
}

void QtViewWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_pView) {
        const UINT key = VirtualKeyOf(event->key());
        // Keys without a virtual key do not reach the view; an auto-repeated press carries 0x4000
        // in the flags, a first press 0, and the repeat count is always 1.
        if (key) m_pView->OnKeyDown(key, 1, event->isAutoRepeat() ? 0x4000 : 0);
    }
    QAbstractScrollArea::keyPressEvent(event);  // arrows and page keys move the scroll bars
}

void QtViewWidget::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The base handler runs first; the view is told of its focus after it.
    if (m_pView) m_pView->OnSetFocus(nullptr);
}

void QtViewWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The view's client area is what it can draw on: the viewport, without the scroll bars.
    if (m_pView) m_pView->PeerResized(viewport()->width(), viewport()->height());
}

void QtViewWidget::scrollContentsBy(int, int)
{
    // dx and dy are not used: the bars' values are compared with the view's position, and each
    // axis that differs goes to the view as SB_THUMBTRACK with its new value.
    if (m_bSyncing || !m_pScrollView) return;
    const CPoint position = m_pScrollView->GetScrollPosition();
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    if (x != position.x) m_pScrollView->OnHScroll(SB_THUMBTRACK, static_cast<UINT>(x));
    if (m_pScrollView && y != position.y) m_pScrollView->OnVScroll(SB_THUMBTRACK, static_cast<UINT>(y));
}

// ---- QtEditViewWidget ----

QtEditViewWidget::QtEditViewWidget(CEditView& view, QWidget* parent) : QPlainTextEdit(parent), m_pView(&view)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tables (the laser path) line up in columns.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // These signals send user edits to the view; m_bSyncing stops them while SyncFromView runs.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { UserEdited(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { UserSelected(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { UserSelected(); });
    SyncFromView();
}

void QtEditViewWidget::SyncFromView()
{
    if (!m_pView) return;
    m_bSyncing = true;
    // Read-only follows the view on each sync, so StyleChanged can pass on a change of it.
    setReadOnly(m_pView->IsReadOnly());
    const CString text = m_pView->GetWindowText();
    // Remembers the line ends, so edited text is turned back into the same kind.
    m_bCrLf = QtControlPanel::UsesCrLf(text);
    const QString display = QtControlPanel::ToDisplayText(text);
    // The text is replaced only when it differs, since replacing resets the cursor and undo
    // history and emits textChanged.
    if (toPlainText() != display) setPlainText(display);
    // The view's selection shows (the caret after replaced text, Select All), and the caret with it.
    int start = 0, end = 0;
    m_pView->GetSel(start, end);
    const int from = TextToDisplayOffset(text, start), to = TextToDisplayOffset(text, end);
    QTextCursor cursor = textCursor();
    // The cursor is moved only when the selection differs, so syncing after the user's own edit
    // leaves the caret and scroll position alone.
    if (cursor.selectionStart() != from || cursor.selectionEnd() != to) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    m_bSyncing = false;
}

void QtEditViewWidget::UserEdited()
{
    if (m_bSyncing || !m_pView) return;
    m_bSyncing = true;
    // The flag stays raised while the view takes the text, so signals raised meanwhile are not
    // reported back; the selection is reported after it.
    m_pView->PeerTextEdited(QtControlPanel::FromDisplayText(toPlainText(), m_bCrLf));
    m_bSyncing = false;
    UserSelected();
}

void QtEditViewWidget::UserSelected()
{
    if (m_bSyncing || !m_pView) return;
    const QTextCursor cursor = textCursor();
    const CString text = m_pView->GetWindowText();
    // Display offsets are converted against the view's current text, where CR LF counts as two
    // characters.
    m_pView->PeerSelectionChanged(DisplayToTextOffset(text, cursor.selectionStart()),
                                  DisplayToTextOffset(text, cursor.selectionEnd()));
}

void QtEditViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_pView) m_pView->OnContextMenu(m_pView, FromQPoint(event->globalPos()));
}

void QtEditViewWidget::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (m_pView) m_pView->OnSetFocus(nullptr);
}

void QtEditViewWidget::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Unlike the drawn widget, an edit view reports the size of the whole widget.
    if (m_pView) m_pView->PeerResized(width(), height());
}

// ---- QtFormViewWidget ----

QtFormViewWidget::QtFormViewWidget(CFormView& view, QWidget* parent)
    : QScrollArea(parent), m_pView(&view), m_pPanel(new QtControlPanel(view, nullptr))
{
    setFrameShape(QFrame::NoFrame);
    setWidget(m_pPanel);
    // A panel without placed controls resizes with the area; with placed controls the panel keeps
    // its own size and the area scrolls it.
    setWidgetResizable(!m_pPanel->IsPlaced());
}

void QtFormViewWidget::Detach()
{
    m_pView = nullptr;
    m_pPanel->Detach();
}

void QtFormViewWidget::FitScrollSizes()
{
    // Only layout-managed panels are fitted; the size is sizeHint widened to minimumSizeHint where
    // that is larger, and an unchanged total size returns early.
    if (!m_pView || m_pPanel->IsPlaced() || m_bFitting) return;
    const QSize size = m_pPanel->sizeHint().expandedTo(m_pPanel->minimumSizeHint());
    if (m_pView->GetTotalSize() == CSize(size.width(), size.height())) return;
    // m_bFitting makes a call re-entered while SetScrollSizes runs return at once, e.g. one
    // arriving through QtViewPeer::ScrollChanged.
    m_bFitting = true;
    m_pView->SetScrollSizes(MM_TEXT, CSize(size.width(), size.height()), m_pView->GetPageSize(), m_pView->GetLineSize());
    m_bFitting = false;
}

void QtFormViewWidget::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_pView) m_pView->PeerResized(viewport()->width(), viewport()->height());
}

// ---- QtViewPeer ----

QtViewPeer::QtViewPeer(CView& view, QWidget* parent) : m_View(view)
{
    // Edit views are checked first, then form views; any other view is drawn. Only the pointer of
    // the matching kind is set, the other two stay null.
    if (auto* edit = DynamicDowncast<CEditView>(&view)) m_pWidget = m_pEdit = new QtEditViewWidget(*edit, parent);
    else if (auto* form = DynamicDowncast<CFormView>(&view)) m_pWidget = m_pForm = new QtFormViewWidget(*form, parent);
    else m_pWidget = m_pDrawn = new QtViewWidget(view, parent);
    // Hidden until Show; the first geometry comes from the view's rectangle.
    m_pWidget->hide();
    GeometryChanged();
}

QtViewPeer::~QtViewPeer()
{
    if (!m_pWidget) return;
    // Detaching stops the widget from calling into the view being destroyed.
    if (m_pDrawn) m_pDrawn->Detach();
    if (m_pEdit) m_pEdit->Detach();
    if (m_pForm) m_pForm->Detach();
    RetireWidget(m_pWidget);
}

QWidget* QtViewPeer::Surface() const
{
    if (!m_pWidget) return nullptr;
    // Drawn views paint on the viewport, so invalidation, repaint, cursor and coordinate mapping
    // use it; other views use the whole widget.
    if (m_pDrawn) return m_pDrawn->viewport();
    return m_pWidget;
}

void QtViewPeer::Invalidate(const CRect& clientRect)
{
    // The view's client coordinates are the surface's own coordinates.
    if (QWidget* surface = Surface()) surface->update(ToQRect(clientRect));
}

void QtViewPeer::UpdateWindow()
{
    // A hidden surface is not repainted.
    if (QWidget* surface = Surface(); surface && surface->isVisible()) surface->repaint();
}

void QtViewPeer::TextChanged()
{
    if (m_pEdit) m_pEdit->SyncFromView();
}

void QtViewPeer::StyleChanged()
{
    // A style change reaches an edit view as its read-only state, through a full sync.
    if (m_pEdit) m_pEdit->SyncFromView();
}

void QtViewPeer::GeometryChanged()
{
    if (!m_pWidget) return;
    CRect rect;
    m_View.GetWindowRect(&rect);
    // The widget fills the rectangle the frame gave the view; its scroll bars are inside.
    m_pWidget->setGeometry(ToQRect(rect));
}

void QtViewPeer::Show(int nCmdShow)
{
    if (m_pWidget) m_pWidget->setVisible(nCmdShow != SW_HIDE);
}

void QtViewPeer::Activate()
{
    if (m_pWidget) m_pWidget->setFocus(Qt::OtherFocusReason);
}

void QtViewPeer::ZOrderChanged()
{
    // A view kept on top keeps its frame above the other frames.
    if (CFrameWnd* frame = m_View.GetParentFrame())
        if (auto* peer = dynamic_cast<QtChildFramePeer*>(QtWndPeer::Of(frame))) peer->SetStayOnTop(m_View.IsTopMost());
}

void QtViewPeer::CursorChanged()
{
    if (QWidget* surface = Surface()) surface->setCursor(CursorShapeOf(m_View.GetCursor()));
}

void QtViewPeer::ScrollChanged()
{
    // For drawn views the bars follow the view; for form views the view's scroll sizes follow the
    // panel.
    if (m_pDrawn) m_pDrawn->SyncScrollBars();
    if (m_pForm) m_pForm->FitScrollSizes();
}

void QtViewPeer::ControlChanged(int id)
{
    // Only form views have controls; other views ignore this.
    if (m_pForm) m_pForm->Panel()->Refresh(id);
}

void QtViewPeer::FocusControl(int id)
{
    if (m_pForm) m_pForm->Panel()->Focus(id);
}

bool QtViewPeer::ClientToScreen(CPoint& point)
{
    QWidget* surface = Surface();
    if (!surface) return false;
    // Mapped from the surface, so for drawn views the point is relative to the viewport, inside
    // the scroll bars.
    point = FromQPoint(surface->mapToGlobal(QPoint(point.x, point.y)));
    return true;
}

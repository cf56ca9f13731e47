/*
 * Implements document views: CView routes commands to itself and then its document and prints page
 * by page through overridable steps; CScrollView keeps a scroll position clamped to its area minus
 * the client size and shifts the drawing origin by it; CFormView sizes its area from a dialog
 * template; CEditView keeps text, a selection and print-time line breaks. Changes the peer must
 * show are reported to it only when a peer exists.
 */
#include "framework/View.h"

#include "framework/Archive.h"
#include "framework/DC.h"
#include "framework/Document.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/StdIds.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)
IMPLEMENT_DYNAMIC(CEditView, CView)

// ---- CView ----

CView::CView()
{
    // The three print commands share one enabling rule, so overriding CanPrint turns all of them
    // on or off together.
    const auto whenPrintable = [this](CCmdUI* ui) { ui->Enable(CanPrint()); };
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(false, false); }, whenPrintable);
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(false, true); }, whenPrintable);
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrint(true, false); }, whenPrintable);
}

CView::~CView()
{
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(true);
}

void CView::OnPrepareDC(CDC*)
{
}

void CView::OnActivateView(bool, CView*, CView*)
{
}

bool CView::OnPreparePrinting(CPrintInfo*)
{
    return CanPrint();
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*)
{
}

UINT CView::PrintPages(CDC& dc, CPrintInfo& info, const std::function<bool()>& newPage)
{
    dc.SetDeviceClip(info.m_rectDraw);
    OnBeginPrinting(&dc, &info);
    // A view that does not count its pages has one.
    const UINT pages = info.GetMaxPage() == CPrintInfo::kUnknownPageCount ? 1 : info.GetMaxPage();
    // The requested range is cut to the pages the view has: pages 0 to 5 of a 3-page view prints 1
    // through 3.
    const UINT first = std::max(info.m_nFromPage, 1u);
    const UINT last = std::min(info.m_nToPage, pages);
    UINT printed = 0;
    // m_bContinuePrinting is checked before each page, so OnPrint can end the job by clearing it.
    for (UINT page = first; page <= last && info.m_bContinuePrinting; ++page) {
        // newPage runs only between pages, never before the first; false ends the job, but
        // OnEndPrinting still runs.
        if (page != first && !newPage()) break;
        info.m_nCurPage = page;
        OnPrint(&dc, &info);
        ++printed;
    }
    OnEndPrinting(&dc, &info);
    return printed;
}

void CView::OnFilePrint(bool preview, bool direct)
{
    CPrintInfo info;
    info.m_bPreview = preview;
    info.m_bDirect = direct;
    // The frame's title names the job; the document's title is used only when there is no frame or
    // its title is empty.
    if (CFrameWnd* frame = GetParentFrame()) info.m_strTitle = frame->GetWindowText();
    if (info.m_strTitle.empty() && m_pDocument) info.m_strTitle = m_pDocument->GetTitle();
    if (OnPreparePrinting(&info)) AfxGetHost().Print(*this, info);
}

void CView::GetRoute(std::vector<CCmdTarget*>& route)
{
    // The view comes before its document, so the view's handler wins for a command both map.
    route.push_back(this);
    if (m_pDocument) m_pDocument->GetRoute(route);
}

void CView::OnPaint(CDC* pDC)
{
    OnPrepareDC(pDC);
    OnDraw(pDC);
}

void CView::PostNcDestroy()
{
    if (m_bAutoDelete) delete this;
}

// ---- CScrollView ----

const CSize CScrollView::sizeDefault(0, 0);

void CScrollView::SetScrollSizes(int mapMode, CSize sizeTotal, const CSize& sizePage, const CSize& sizeLine)
{
    m_nMapMode = mapMode;
    m_TotalSize = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
    m_PageSize = sizePage == sizeDefault ? CSize(m_TotalSize.cx / 10, m_TotalSize.cy / 10) : sizePage;
    m_LineSize = sizeLine == sizeDefault ? CSize(m_PageSize.cx / 10, m_PageSize.cy / 10) : sizeLine;
    // A smaller area can leave the current position past its end, so it is pulled back within it.
    const CPoint max = GetMaxScrollPosition();
    m_ScrollPos = CPoint(std::min(m_ScrollPos.x, max.x), std::min(m_ScrollPos.y, max.y));
    if (GetPeer()) GetPeer()->ScrollChanged();
}

CPoint CScrollView::GetMaxScrollPosition() const
{
    CRect client;
    GetClientRect(&client);
    // An area 1000 wide in a client 300 wide gives a largest x of 700; an area narrower than the
    // client gives 0.
    return CPoint(std::max<LONG>(m_TotalSize.cx - client.Width(), 0), std::max<LONG>(m_TotalSize.cy - client.Height(), 0));
}

void CScrollView::ScrollToPosition(CPoint pt)
{
    const CPoint max = GetMaxScrollPosition();
    const CPoint pos(std::clamp<LONG>(pt.x, 0, max.x), std::clamp<LONG>(pt.y, 0, max.y));
    // An unchanged position returns early, so neither the peer nor a repaint is triggered.
    if (pos == m_ScrollPos) return;
    m_ScrollPos = pos;
    if (GetPeer()) GetPeer()->ScrollChanged();
    Invalidate();
}

void CScrollView::ResizeParentToFit(bool shrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    CRect client;
    frame->GetClientRect(&client);
    CSize size = m_TotalSize;
    if (shrinkOnly) size = CSize(std::min(size.cx, client.Width()), std::min(size.cy, client.Height()));
    frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CRect CScrollView::ClientToLogical(const CRect& rect) const
{
    return CRect(ClientToLogical(rect.TopLeft()), ClientToLogical(rect.BottomRight()));
}

CRect CScrollView::LogicalToClient(const CRect& rect) const
{
    return CRect(LogicalToClient(rect.TopLeft()), LogicalToClient(rect.BottomRight()));
}

void CScrollView::OnPrepareDC(CDC* pDC)
{
    // The origin moves by minus the scroll position, so logical x 700 at scroll x 700 is drawn at
    // client x 0.
    pDC->SetViewportOrg(-m_ScrollPos.x, -m_ScrollPos.y);
    CView::OnPrepareDC(pDC);
}

bool CScrollView::OnScrollBy(CSize sizeScroll, bool doScroll)
{
    const CPoint before = m_ScrollPos;
    const CPoint max = GetMaxScrollPosition();
    // Clamped like ScrollToPosition; false means nothing would move, and doScroll false only asks.
    const CPoint target(std::clamp<LONG>(before.x + sizeScroll.cx, 0, max.x),
                        std::clamp<LONG>(before.y + sizeScroll.cy, 0, max.y));
    if (target == before) return false;
    if (doScroll) ScrollToPosition(target);
    return true;
}

int CScrollView::ScrollDelta(UINT code, UINT pos, int current, LONG page, LONG line) const
{
    switch (code) {
    case SB_LINEUP: return -line;
    case SB_LINEDOWN: return line;
    case SB_PAGEUP: return -page;
    case SB_PAGEDOWN: return page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<int>(pos) - current;
    case SB_TOP: return -current;
    // A very large distance that OnScrollBy clamps to the largest position.
    case SB_BOTTOM: return 1 << 30;
    default: return 0;
    }
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos)
{
    OnScrollBy(CSize(ScrollDelta(nSBCode, nPos, m_ScrollPos.x, m_PageSize.cx, m_LineSize.cx), 0));
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos)
{
    OnScrollBy(CSize(0, ScrollDelta(nSBCode, nPos, m_ScrollPos.y, m_PageSize.cy, m_LineSize.cy)));
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    const CPoint max = GetMaxScrollPosition();
    // Only a resize that lowers the largest position scrolls the view; otherwise the peer still
    // hears ScrollChanged since the client size changed.
    const CPoint pos(std::min(m_ScrollPos.x, max.x), std::min(m_ScrollPos.y, max.y));
    if (pos != m_ScrollPos) ScrollToPosition(pos);
    else if (GetPeer()) GetPeer()->ScrollChanged();
}

// ---- CFormView ----

CFormView::CFormView(const DialogTemplate& tmpl) : m_Template(tmpl)
{
    LoadTemplate(tmpl);
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    LoadTemplate(m_Template);
    return CScrollView::OnCreate(lpCreateStruct);
}

void CFormView::OnInitialUpdate()
{
    // Dialog units to pixels for the usual dialog font (6 x 13 pixel base units).
    SetScrollSizes(MM_TEXT, CSize(m_Template.size.cx * 3 / 2, m_Template.size.cy * 13 / 8));
    UpdateData(false);
}

void CFormView::OnDraw(CDC*)
{
}

// ---- CEditView ----

CEditView::CEditView()
{
    // Cut and Paste are disabled on a read-only view, Copy needs a non-empty selection, and Select
    // All has no update handler.
    MapCommand(ID_EDIT_COPY, &CEditView::OnEditCopy, &CEditView::OnUpdateNeedSel);
    MapCommand(ID_EDIT_CUT, &CEditView::OnEditCut, &CEditView::OnUpdateNeedWritableSel);
    MapCommand(ID_EDIT_PASTE, &CEditView::OnEditPaste, &CEditView::OnUpdateNeedWritable);
    MapCommand(ID_EDIT_SELECT_ALL, &CEditView::OnEditSelectAll);
}

void CEditView::SetReadOnly(bool readOnly)
{
    if (m_bReadOnly == readOnly) return;
    m_bReadOnly = readOnly;
    if (GetPeer()) GetPeer()->StyleChanged();
}

size_t CEditView::SelStart() const
{
    // A negative start counts as 0, and one past the text as its end.
    return std::min(static_cast<size_t>(std::max(m_nSelStart, 0)), m_strText.size());
}

size_t CEditView::SelEnd() const
{
    // A negative end means the end of the text, and the end never comes before the start: on
    // "hello", (3, 1) gives the empty range 3..3.
    const size_t end = m_nSelEnd < 0 ? m_strText.size() : static_cast<size_t>(m_nSelEnd);
    return std::max(SelStart(), std::min(end, m_strText.size()));
}

void CEditView::SetSel(int start, int end)
{
    m_nSelStart = start;
    m_nSelEnd = end;
    if (GetPeer()) GetPeer()->TextChanged();  // the peer shows the selection with the text
}

void CEditView::GetSel(int& start, int& end) const
{
    start = static_cast<int>(SelStart());
    end = static_cast<int>(SelEnd());
}

void CEditView::ReplaceSel(const CString& text)
{
    const size_t start = SelStart();
    CString updated = m_strText;
    updated.replace(start, SelEnd() - start, text);
    // The caret goes after the inserted text: replacing "ll" in "hello" with "LLL" leaves the
    // selection at 5..5.
    m_nSelStart = m_nSelEnd = static_cast<int>(start + text.size());
    SetWindowText(updated);
}

void CEditView::OnDraw(CDC*)
{
}

void CEditView::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(m_strText.data(), m_strText.size());
    } else {
        // Loading takes every byte left in the archive as the text.
        CString text(ar.BytesLeft(), '\0');
        ar.Read(text.data(), text.size());
        SetWindowText(text);
    }
}

void CEditView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CFont font(pInfo->PointsToPixels(kPrintPoints), true);
    CFont* old = pDC->SelectObject(&font);
    const CSize cell = pDC->GetTextExtent("M");
    pDC->SelectObject(old);
    // Columns and lines per page come from the size of "M" in the print font, at least 1 each: an
    // 800-pixel-wide page with a 10-pixel cell holds 80 columns.
    const size_t columns = static_cast<size_t>(std::max<LONG>(pInfo->m_rectDraw.Width() / std::max<LONG>(cell.cx, 1), 1));
    m_nLinesPerPage = static_cast<size_t>(std::max<LONG>(pInfo->m_rectDraw.Height() / std::max<LONG>(cell.cy, 1), 1));

    // Lines end with LF or CR LF; a line longer than the page is wide goes on in the next line.
    m_PrintLines.clear();
    size_t start = 0;
    while (start <= m_strText.size()) {
        size_t end = m_strText.find('\n', start);
        if (end == CString::npos) end = m_strText.size();
        CString line = m_strText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // At 80 columns a line of 170 characters prints as 80, 80 and 10; i == 0 keeps an empty
        // line as one empty printed line.
        for (size_t i = 0; i == 0 || i < line.size(); i += columns) m_PrintLines.push_back(line.substr(i, columns));
        start = end + 1;
    }
    // A trailing newline makes the loop add one empty last line, which is dropped; empty text
    // still prints one empty line.
    if (!m_strText.empty() && m_strText.back() == '\n') m_PrintLines.pop_back();
    // Rounded up: 130 lines at 60 per page make 3 pages.
    pInfo->SetMaxPage(static_cast<UINT>(std::max<size_t>((m_PrintLines.size() + m_nLinesPerPage - 1) / m_nLinesPerPage, 1)));
}

void CEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CFont font(pInfo->PointsToPixels(kPrintPoints), true);
    CFont* old = pDC->SelectObject(&font);
    const LONG lineHeight = pDC->GetTextExtent("M").cy;
    const size_t first = (pInfo->m_nCurPage - 1) * m_nLinesPerPage;
    for (size_t i = first; i < m_PrintLines.size() && i < first + m_nLinesPerPage; ++i)
        pDC->TextOut(pInfo->m_rectDraw.left, pInfo->m_rectDraw.top + static_cast<LONG>(i - first) * lineHeight,
                     m_PrintLines[i]);
    pDC->SelectObject(old);
}

void CEditView::PeerTextEdited(const CString& text)
{
    m_strText = text;
    // The user's edit marks the document changed; the peer already shows the text, so it is not
    // told back.
    if (m_pDocument) m_pDocument->SetModifiedFlag();
}

void CEditView::PeerSelectionChanged(int start, int end)
{
    // The peer shows it already.
    m_nSelStart = start;
    m_nSelEnd = end;
}

void CEditView::OnEditCopy()
{
    AfxGetHost().SetClipboardText(m_strText.substr(SelStart(), SelEnd() - SelStart()));
}

void CEditView::OnEditCut()
{
    if (m_bReadOnly) return;
    OnEditCopy();
    ReplaceSel(CString());
}

void CEditView::OnEditPaste()
{
    if (!m_bReadOnly) ReplaceSel(AfxGetHost().GetClipboardText());
}

void CEditView::OnEditSelectAll()
{
    SetSel(0, -1);
}

void CEditView::OnUpdateNeedSel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SelEnd() > SelStart());
}

void CEditView::OnUpdateNeedWritableSel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bReadOnly && SelEnd() > SelStart());
}

void CEditView::OnUpdateNeedWritable(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bReadOnly);
}

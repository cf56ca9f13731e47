#pragma once
// Views: windows that show a document. CView draws through OnDraw and hears of changes through
// OnUpdate; CScrollView adds a scrolled logical area with the conversion between client and
// logical coordinates; CFormView shows a dialog template as a view; CEditView shows text.

#include "framework/PrintInfo.h"
#include "framework/Wnd.h"

#include <functional>

class CDC;
class CDocument;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    // Leaves its document.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnDraw(CDC* pDC) = 0;
    // Called once after the view joined its frame and document: OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // The document changed (UpdateAllViews): by default the whole view is repainted.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // Prepares dc for drawing this view (scroll views set the viewport origin).
    virtual void OnPrepareDC(CDC* pDC);
    virtual void OnActivateView(bool activate, CView* activateView, CView* deactiveView);
    // The title of the view's frame when it is not the document's title (a view showing a part or
    // another aspect of its document); empty by default.
    virtual CString GetFrameTitle() const { return CString(); }

    // Printing. Print, Print Preview and printing without the dialog are enabled exactly when the
    // view can print; the host shows the dialogs and gives the printer's device context, and
    // PrintPages draws the job through the view's printing steps.
    virtual bool CanPrint() const { return false; }
    // Before the print dialog: the page count when it is already known; false cancels the job.
    virtual bool OnPreparePrinting(CPrintInfo* pInfo);
    // The printer's device context and page are known: the view paginates (SetMaxPage; a view
    // that does not has one page).
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Draws page pInfo->m_nCurPage into pInfo->m_rectDraw; by default the view's OnDraw.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The job onto dc: OnBeginPrinting, OnPrint for every page of the chosen range that the
    // view has (newPage starts each page after the first and answers false to stop), then
    // OnEndPrinting. Returns the number of pages drawn.
    UINT PrintPages(CDC& dc, CPrintInfo& info, const std::function<bool()>& newPage);

    void GetRoute(std::vector<CCmdTarget*>& route) override;
    using CCmdTarget::GetRoute;

    // Deleted when its window is destroyed.
    bool m_bAutoDelete = true;

protected:
    void OnPaint(CDC* pDC) override;
    void PostNcDestroy() override;
    // The print commands: a job after the print dialog, without it (direct), or in the preview;
    // named after the window's title.
    void OnFilePrint(bool preview, bool direct);

    CDocument* m_pDocument = nullptr;

private:
    friend class CDocument;
};

// Scroll bar codes of OnHScroll / OnVScroll.
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

// Mapping mode: one logical unit is one pixel.
constexpr int MM_TEXT = 1;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const CSize sizeDefault;

    // The logical area and the scroll steps; page defaults to a tenth of the area, line to a
    // tenth of the page.
    void SetScrollSizes(int mapMode, CSize sizeTotal, const CSize& sizePage = sizeDefault,
                        const CSize& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_TotalSize; }
    CSize GetPageSize() const { return m_PageSize; }
    CSize GetLineSize() const { return m_LineSize; }
    CPoint GetScrollPosition() const { return m_ScrollPos; }
    CPoint GetDeviceScrollPosition() const { return m_ScrollPos; }
    // The largest scroll position: the area minus the client size, not below 0.
    CPoint GetMaxScrollPosition() const;
    // Scrolls to pt (kept within 0..the largest position) and repaints.
    void ScrollToPosition(CPoint pt);
    // Sizes the parent frame to the view's area; with shrinkOnly the frame only gets smaller.
    void ResizeParentToFit(bool shrinkOnly = true);

    // Client coordinates (pixels in the window) and logical ones (the scrolled area).
    CPoint ClientToLogical(CPoint point) const { return point + m_ScrollPos; }
    CPoint LogicalToClient(CPoint point) const { return point - m_ScrollPos; }
    CRect ClientToLogical(const CRect& rect) const;
    CRect LogicalToClient(const CRect& rect) const;

    void OnPrepareDC(CDC* pDC) override;

    // Scrolling from the scroll bars (the peer): by a distance, or by a scroll bar code.
    virtual bool OnScrollBy(CSize sizeScroll, bool doScroll = true);
    virtual void OnHScroll(UINT nSBCode, UINT nPos);
    virtual void OnVScroll(UINT nSBCode, UINT nPos);

    void OnSize(UINT nType, int cx, int cy) override;

protected:
    CScrollView() = default;

private:
    int ScrollDelta(UINT code, UINT pos, int current, LONG page, LONG line) const;

    int m_nMapMode = MM_TEXT;
    CSize m_TotalSize;
    CSize m_PageSize;
    CSize m_LineSize;
    CPoint m_ScrollPos;
};

// A dialog template shown as a view: controls, data exchange and control notifications as in a
// dialog (buttons reach the view's handlers, then its document's).
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    // Controls and scroll sizes from the template; then UpdateData(false).
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    UINT GetTemplateId() const { return m_Template.id; }

protected:
    explicit CFormView(const DialogTemplate& tmpl);
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

private:
    const DialogTemplate& m_Template;
};

// A view of plain text (multi-line, optionally read-only) with a selection.
class CEditView : public CView {
    DECLARE_DYNAMIC(CEditView)
public:
    CEditView();

    // The edit control is the view itself; its text is the window text.
    CEditView& GetEditCtrl() { return *this; }
    void SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const { return m_bReadOnly; }
    // Selection as character offsets [start, end); end -1 means the end of the text.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    // Replaces the selection with text; the caret goes after it.
    void ReplaceSel(const CString& text);

    void OnDraw(CDC* pDC) override;
    // Stores or loads the text as plain bytes.
    void Serialize(CArchive& ar) override;

    // Prints the text in a fixed-pitch font of kPrintPoints points, long lines wrapped at the
    // page width, as many lines on a page as fit.
    static constexpr int kPrintPoints = 10;
    bool CanPrint() const override { return true; }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // The peer reports the user's text and selection.
    void PeerTextEdited(const CString& text);
    void PeerSelectionChanged(int start, int end);

protected:
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditSelectAll();
    void OnUpdateNeedSel(CCmdUI* pCmdUI);
    void OnUpdateNeedWritableSel(CCmdUI* pCmdUI);
    void OnUpdateNeedWritable(CCmdUI* pCmdUI);

private:
    size_t SelStart() const;
    size_t SelEnd() const;

    bool m_bReadOnly = false;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    // The printed lines of the job being printed, and how many go on a page.
    std::vector<CString> m_PrintLines;
    size_t m_nLinesPerPage = 1;
};

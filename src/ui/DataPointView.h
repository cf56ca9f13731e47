#pragma once
// The data point view: the pictures of one data point blended into one colour picture (cell,
// laser, compare and detection layers), with the laser path, the paths realised in the other
// data points, the areas the other views show, the detection region, the selection and the
// measuring line on top; zoom steps 2^-7 .. 2^7; the mouse tools that place and edit laser foci,
// select a region and measure. The same class is the small preview view of a run.
//
// For the windows that hold it:
// - The run moves a view to another data point with CDocument::AddView, then calls
//   DiscardDisplay (the next paint composes the new pictures) and, while it exports pictures,
//   WriteSnapshot (ViewRoles.h).
// - Updates (CDocument::UpdateAllViews) understand the CHint codes of Hint.h: kVisibleAreaChanged
//   (sent by a view that scrolled or zoomed) repaints only views with "Views marked",
//   kNewPreview only preview views, kPicturesChanged rebuilds the composed picture.
//   Every update of a data point view also asks its run to update the run's views (no hint).
// - A preview view is made with SetPreview(true) before its initial update (OpenWindow); the
//   run's MoveViews leaves preview views where they are.
// - SaveAsBitmap and the headless tool paint the view into memory (PictureExport.h), so a snapshot
//   never waits for the screen.

#include "beam/DataPointObject.h"
#include "datapoint/UnifiedBitmap.h"
#include "framework/View.h"
#include "run/ViewRoles.h"

#include <memory>

class CBeamStop;
class CDataPointDoc;
class CFrameWnd;

class CDataPointView : public CScrollView, public COverlayMapping, public CRunDataPointView {
    DECLARE_DYNCREATE(CDataPointView)
public:
    static constexpr int kMinZoomLevel = -7;
    static constexpr int kMaxZoomLevel = 7;
    static constexpr BYTE kMaxBrightShift = 15;
    // Tools armed by the commands; the next left click carries them out.
    enum class Tool {
        kNone,
        kNewFocusPosition,
        kNewFocusDirection,
        kFocusProperties,
        kDeleteFocus,
        kMoveFocus,
        kAddSplinePoint,
        kDeleteSplinePoint,
        kSelectRegion,
        kMeasureDistance,
        kRubberBand,
    };
    // What a pressed left button drags.
    enum class DragKind { kNone, kHandle, kRegion, kRubberBand };
    // What mouse moves update.
    enum class RubberBand { kNone, kSelectionBand, kMeasuringLine };

    CDataPointView();
    ~CDataPointView() override;

    CDataPointDoc* GetDocument() const;

    // Opens a new frame with a data point view on doc (a preview view with preview); null when the
    // data point template is missing or the frame cannot be made.
    static CDataPointView* OpenWindow(CDataPointDoc* doc, bool preview, CFrameWnd* other = nullptr);

    // Preview mode is fixed before the initial update. A preview shows its picture unzoomed.
    void SetPreview(bool preview)
    {
        m_Preview = preview;
        if (preview) m_ZoomLevel = 0;
    }
    bool IsPreview() const { return m_Preview; }
    bool IsPreviewMode() const override { return m_Preview; }
    // A preview's window says it is the run's preview and of which data point.
    CString GetFrameTitle() const override;
    // Forgets the composed picture (the view now shows another data point); a handle drag, whose
    // focus belongs to the data point left, ends.
    void DiscardDisplay() override;
    // Writes the client area as it is shown into a BMP file; false when it cannot be written.
    bool SaveAsBitmap(const CString& fileName);
    // The extent of the data point now shown, then SaveAsBitmap.
    bool WriteSnapshot(const CString& fileName) override;

    // Zoom: factor 2^-level.
    double GetZoom() const;
    int GetZoomLevel() const { return m_ZoomLevel; }
    void SetZoomLevel(int level);
    // Logical (scrolled) coordinates <-> cell picture pixels.
    CPoint PictureToScreen(CPoint point) const;
    CPoint ScreenToPicture(CPoint point) const;
    CRect PictureToScreen(const CRect& rect) const;
    CRect ScreenToPicture(const CRect& rect) const;
    // Client coordinates to picture pixels.
    CPoint ClientToPicture(CPoint point) const { return ScreenToPicture(ClientToLogical(point)); }
    CPoint NmToView(CPoint nm) const override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    // Prints the whole picture with its overlays as the view draws it unzoomed (a preview view:
    // its preview), fitted to the page keeping its aspect, under the window's title.
    bool CanPrint() const override { return true; }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    bool OnScrollBy(CSize sizeScroll, bool doScroll = true) override;

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnContextMenu(CWnd* pWnd, CPoint point) override;
    // Escape disarms the armed tool.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // The status texts of the position and of a region or distance (micrometres).
    static CString FormatPosition(double xUm, double yUm);
    static CString FormatRegion(double xUm, double yUm, double widthUm, double heightUm);

    // Display settings.
    bool m_ShowCell = true;
    bool m_ShowLaser = true;
    bool m_ShowCompare = false;
    bool m_ShowDetection = true;
    bool m_ShowLaserPath = true;
    bool m_ShowRealizedPath = false;
    bool m_ViewsMarked = true;
    BYTE m_BrightShift = 0;
    bool m_StayOnTop = false;

    // The armed tool and what the pressed left button drags.
    Tool ArmedTool() const { return m_Tool; }
    DragKind Dragging() const { return m_DragKind; }
    // The selected region: logical coordinates while dragged, picture pixels after release.
    const CRect& GetSelection() const { return m_Selection; }

    const CUnifiedBitmap* GetDisplay() const { return m_pDisplay.get(); }

private:
    // The layers to show: active when switched on and the data point has the picture.
    DisplayLayers ActiveLayers();
    void DrawNormal(CDC& dc);
    void DrawPreview(CDC& dc);
    void DrawComposedPicture(CDC& dc, const CRect& clip);
    void DrawOverlays(CDC& dc);
    void DrawViewsMarked(CDC& dc);
    // The scroll extent of the zoom and the data point.
    CSize ScrollExtent();
    void SendVisibleAreaChanged();
    // Refuses with the message when the data point is not the last recorded one.
    bool IsLastRecorded(bool tell);
    bool HasRun() const;
    void EditLaserFocusAt(CPoint pixel);
    void ShowPositionStatus(CPoint client);
    void ShowRegionStatus(CPoint start, CPoint end);

    void OnZoomIn();
    void OnZoomOut();
    void ZoomKeepingCentre(int level);
    void ToggleFlag(bool& flag);
    // A new view takes the display settings the user last chose in a view; each choice is kept.
    void RememberDisplaySettings() const;
    void TakeRememberedDisplaySettings();
    void OnElementsVisible();
    void ApplyStayOnTop();
    void OnNewWindow();
    void OnAddComment();
    void OnLaserOn();
    void OnUpdateLaserOn(CCmdUI* pCmdUI);
    void OnCalcDetectionImage();
    void OnOptimizeContrast();
    void OnSaveAsBmp();
    // Copy: what the view shows, as the picture export draws it, onto the clipboard.
    void OnEditCopy();
    void RenderPicture(CBitmap& picture);
        void ArmTool(Tool tool);

    // Editing state.
    Tool m_Tool = Tool::kNone;
    DragKind m_DragKind = DragKind::kNone;
    RubberBand m_RubberBand = RubberBand::kNone;
    CBeamStop* m_pDragObject = nullptr;
    int m_DragHandle = -1;
    CPoint m_DragPoint;          // client coordinates
    CPoint m_FirstClick;         // client coordinates
    CRect m_Selection;           // logical while dragged, picture pixels after release
    CPoint m_MeasureStart;       // picture pixels
    CPoint m_MeasureEnd;
    UINT m_hToolCursor;

    bool m_Preview = false;
    int m_ZoomLevel = 0;
    bool m_Rebuild = false;
    std::unique_ptr<CUnifiedBitmap> m_pDisplay;
};

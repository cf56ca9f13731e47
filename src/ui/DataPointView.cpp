/*
 * Shows one data point's pictures, composed into layers at a power-of-two zoom, or as a preview
 * built from the document's shrunken preview image, with the laser paths, selection, detection
 * region, measuring line and other views' areas drawn on top. Mouse input goes through an armed
 * tool: a click takes the tool, resets it and acts once, except a new focus position, which arms
 * the direction step; otherwise clicks drag focus handles, stretch a selection or draw a measuring
 * line. Layer toggles, bright shift and zoom are written to the per-user settings when a
 * non-preview view changes them, and each new view reads them back in its constructor. The run
 * reaches the view through OnUpdate hints and WriteSnapshot.
 */
#include "ui/DataPointView.h"

#include "beam/BeamGuiding.h"
#include "datapoint/DataPointDoc.h"
#include "datapoint/DataPointViewDlg.h"
#include "datapoint/Hint.h"
#include "datapoint/PictureExport.h"
#include "datapoint/SystemServices.h"
#include "framework/BitmapDC.h"
#include "framework/DC.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "framework/Host.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"
#include "ui/MainFrm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CDataPointView, CScrollView)

namespace {

constexpr COLORREF kBorderColor = 0x808080;
constexpr COLORREF kViewsMarkedColor = 0x00FF00;
constexpr COLORREF kSelectionColor = 0xFF0000;
constexpr COLORREF kDetectionRegionColor = 0x0000FF;
constexpr COLORREF kMeasuringLineColor = 0xFFFF00;
constexpr COLORREF kNoPictureColor = 0x808080;
constexpr COLORREF kNoLayerColor = 0xFFFFFF;
constexpr COLORREF kOutsideColor = 0x000000;
constexpr int kMeasuringLineWidth = 3;
// Scroll extent of a preview whose document has no preview image yet.
constexpr LONG kPreviewExtent = 100;
constexpr UINT kEscapeKey = 0x1B;
// Point size of the title printed above the picture.
constexpr int kPrintTitlePoints = 12;

// Shown by IsLastRecorded when an editing tool is used on a data point that is not the active one.
const char* const kNotLastRecorded = "Datapoint is no longer the last recorded";

// Does nothing when the main window is not a CMainFrame.
void ShowPane(UINT id, const CString& text)
{
    if (auto* frame = DynamicDowncast<CMainFrame>(AfxGetMainWnd())) frame->GetStatusBar().SetPaneTextById(id, text);
}

// A copy is normalized, so that rectangles dragged up or to the left still frame correctly.
CRect Normalized(CRect rect)
{
    rect.NormalizeRect();
    return rect;
}

// Black beyond the picture's extent, within clip.
void FillOutside(CDC& dc, const CRect& clip, CSize extent)
{
    // Two strips: the right one takes the full clip height, and the bottom one stops at the
    // extent's right edge, so the corner is filled once. For example, clip 0..200 × 0..150 and
    // extent 120 × 100 fill 120..200 × 0..150 and 0..120 × 100..150.
    if (clip.right > extent.cx)
        dc.FillSolidRect(CRect(std::max(clip.left, extent.cx), clip.top, clip.right, clip.bottom), kOutsideColor);
    if (clip.bottom > extent.cy)
        dc.FillSolidRect(CRect(clip.left, std::max(clip.top, extent.cy), std::min(clip.right, extent.cx), clip.bottom),
                         kOutsideColor);
}

// The display settings of the view the user last changed them in, which every new view takes (kept
// in the per-user settings, so they survive a restart).
const char kDisplaySection[] = "Data point view";
// The layer toggles: their command, their entry in the settings, the flag.
struct DisplayFlag {
    UINT command;
    const char* entry;
    // A pointer to member, so this one table drives command mapping, saving and loading of every
    // toggle.
    bool CDataPointView::*flag;
};
// Each row ties a command, its settings entry and its flag; the constructor,
// RememberDisplaySettings and TakeRememberedDisplaySettings all walk this table.
const DisplayFlag kDisplayFlags[] = {
    {ID_CELL_IMAGE_VISIBLE, "Cell", &CDataPointView::m_ShowCell},
    {ID_LASER_IMAGE_VISIBLE, "Laser", &CDataPointView::m_ShowLaser},
    {ID_COMPARE_VISIBLE, "Compare", &CDataPointView::m_ShowCompare},
    {ID_GUIDING_VISIBLE, "Detection", &CDataPointView::m_ShowDetection},
    {ID_LASER_PATH_VISIBLE, "Laser path", &CDataPointView::m_ShowLaserPath},
    {ID_REALIZED_LASER_PATH, "Realized laser path", &CDataPointView::m_ShowRealizedPath},
    {ID_VIEWS_MARKED, "Views marked", &CDataPointView::m_ViewsMarked},
};
const char kBrightShiftEntry[] = "Bright shift";
const char kZoomEntry[] = "Zoom";

}  // namespace

CDataPointView::CDataPointView() : m_hToolCursor(IDC_CURSOR_FOCUS_POSITION)
{
    // Settings are taken before anything else, so the view starts with the last display the user
    // chose.
    TakeRememberedDisplaySettings();
    MapCommand(ID_ZOOM_IN, &CDataPointView::OnZoomIn);
    MapCommand(ID_ZOOM_OUT, &CDataPointView::OnZoomOut);
    // Each toggle command flips its flag through the member pointer, and its update handler checks
    // the menu item from the flag's current value.
    for (const auto& [id, entry, flag] : kDisplayFlags)
        MapCommand(id, [this, flag = flag] { ToggleFlag(this->*flag); },
                   [this, flag = flag](CCmdUI* ui) {
                       ui->Enable(true);
                       ui->SetCheck(this->*flag ? 1 : 0);
                   });
    // Each tool command arms its tool and is always enabled.
    const std::pair<UINT, Tool> tools[] = {
        {ID_NEW_LASER_FOCUS, Tool::kNewFocusPosition}, {ID_LASER_PROPERTIES, Tool::kFocusProperties},
        {ID_DELETE_LASER_FOCUS, Tool::kDeleteFocus},   {ID_MOVE_LASER_FOCUS, Tool::kMoveFocus},
        {ID_ADD_SPLINE, Tool::kAddSplinePoint},        {ID_DELETE_SPLINE, Tool::kDeleteSplinePoint},
        {ID_SELECT_REGION, Tool::kSelectRegion},       {ID_MEASURE_DISTANCE, Tool::kMeasureDistance},
        {ID_RUBBER_BAND, Tool::kRubberBand},
    };
    for (const auto& [id, tool] : tools)
        MapCommand(id, [this, tool = tool] { ArmTool(tool); }, [](CCmdUI* ui) { ui->Enable(true); });
    MapCommand(ID_ELEMENTS_VISIBLE, &CDataPointView::OnElementsVisible);
    MapCommand(ID_NEW_WINDOW, &CDataPointView::OnNewWindow);
    MapCommand(ID_ADD_COMMENT, &CDataPointView::OnAddComment);
    // The laser command has its own update handler, which checks it from the beam state.
    MapCommand(ID_LASER_ON, &CDataPointView::OnLaserOn, &CDataPointView::OnUpdateLaserOn);
    MapCommand(ID_CALC_DETECTION_IMAGE, &CDataPointView::OnCalcDetectionImage);
    MapCommand(ID_OPTIMIZE_CONTRAST, &CDataPointView::OnOptimizeContrast);
    MapCommand(ID_SAVE_AS_BMP, &CDataPointView::OnSaveAsBmp);
    MapCommand(ID_EDIT_COPY, &CDataPointView::OnEditCopy);
}

CDataPointView::~CDataPointView() = default;

// Null when the view's document is not a data point document.
CDataPointDoc* CDataPointView::GetDocument() const
{
    return DynamicDowncast<CDataPointDoc>(m_pDocument);
}

// Creates a frame for the document from the data point template and takes the first child that is
// a data point view. The result is null when there is no template, document or frame, and also
// when no such child exists.
CDataPointView* CDataPointView::OpenWindow(CDataPointDoc* doc, bool preview, CFrameWnd* other)
{
    CDocTemplate* tmpl = AfxFindDocTemplate(IDR_DATAPOINTTYPE);
    if (!tmpl || !doc) return nullptr;
    CFrameWnd* frame = tmpl->CreateNewFrame(doc, other);
    if (!frame) return nullptr;
    CDataPointView* view = nullptr;
    for (CWnd* child : frame->GetChildren())
        if ((view = DynamicDowncast<CDataPointView>(child))) break;
    // Set before InitialUpdateFrame, because the scroll extent and the frame fitting in
    // OnInitialUpdate depend on m_Preview.
    if (view) view->SetPreview(preview);
    tmpl->InitialUpdateFrame(frame, doc, true);
    return view;
}

// Drops the composed picture, so that the next paint composes anew. The run calls this after
// moving the view to another data point, so a running handle drag is ended and its object pointer
// cleared as well.
void CDataPointView::DiscardDisplay()
{
    if (m_pDisplay) m_pDisplay->Discard();
    if (m_DragKind == DragKind::kHandle) {
        if (GetCapture() == this) ReleaseCapture();
        m_DragKind = DragKind::kNone;
        m_pDragObject = nullptr;
        m_DragHandle = -1;
    }
}

// ---- Zoom and coordinates ----

double CDataPointView::GetZoom() const
{
    // The zoom is 2 to the power of minus the level: level 0 is 1:1, level 2 is 0.25 and level −1
    // is 2.
    return std::ldexp(1.0, -m_ZoomLevel);
}

void CDataPointView::SetZoomLevel(int level)
{
    m_ZoomLevel = std::clamp(level, kMinZoomLevel, kMaxZoomLevel);
}

CPoint CDataPointView::PictureToScreen(CPoint point) const
{
    const double zoom = GetZoom();
    // Truncates toward zero: at zoom 0.25, picture x 7 becomes screen x 1.
    return CPoint(static_cast<LONG>(point.x * zoom), static_cast<LONG>(point.y * zoom));
}

CPoint CDataPointView::ScreenToPicture(CPoint point) const
{
    const double zoom = GetZoom();
    // Round trips lose precision below 1:1: at zoom 0.5, picture 7 becomes screen 3, which becomes
    // picture 6.
    return CPoint(static_cast<LONG>(point.x / zoom), static_cast<LONG>(point.y / zoom));
}

CRect CDataPointView::PictureToScreen(const CRect& rect) const
{
    return CRect(PictureToScreen(rect.TopLeft()), PictureToScreen(rect.BottomRight()));
}

CRect CDataPointView::ScreenToPicture(const CRect& rect) const
{
    return CRect(ScreenToPicture(rect.TopLeft()), ScreenToPicture(rect.BottomRight()));
}

// Converts nm to picture pixels through the document, then applies the zoom; gives the origin
// without a document.
CPoint CDataPointView::NmToView(CPoint nm) const
{
    const CDataPointDoc* doc = GetDocument();
    return doc ? PictureToScreen(doc->NmToPixel(nm)) : CPoint();
}

// A preview is scaled by an integer factor n of at least 1, so zooming out never shrinks it: a 64
// × 48 preview is 256 × 192 at level −2 and stays 64 × 48 at level 1. A normal view takes the
// image size times the zoom.
CSize CDataPointView::ScrollExtent()
{
    CDataPointDoc* doc = GetDocument();
    if (!doc) return CSize();
    if (m_Preview) {
        const LONG n = std::max<LONG>(static_cast<LONG>(GetZoom()), 1);
        if (!doc->m_pPreview) return CSize(kPreviewExtent, kPreviewExtent);
        return CSize(static_cast<LONG>(doc->m_pPreview->Width()) * n, static_cast<LONG>(doc->m_pPreview->Height()) * n);
    }
    const CSize size = doc->GetImageSize();
    const double zoom = GetZoom();
    return CSize(static_cast<LONG>(size.cx * zoom), static_cast<LONG>(size.cy * zoom));
}

// ---- Updates ----

void CDataPointView::OnInitialUpdate()
{
    // A preview's window fits its picture whichever way its size changes.
    SetScrollSizes(MM_TEXT, ScrollExtent());
    ResizeParentToFit(!m_Preview);
    // The title is refreshed after the window has its size.
    if (CDataPointDoc* doc = GetDocument()) doc->UpdateTitle();
}

// Empty for non-preview views and when there is no document.
CString CDataPointView::GetFrameTitle() const
{
    const CDataPointDoc* doc = GetDocument();
    if (!m_Preview || !doc) return CString();
    return Format("Preview of picture %i", doc->m_Number);
}

// Every update first has the run update its views, then resets the scroll sizes. A visible-area
// hint repaints only when other views are marked, and a new-preview hint repaints only previews. A
// pictures-changed hint also forces the composition to be rebuilt, and any other hint, or none,
// repaints.
void CDataPointView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    CDataPointDoc* doc = GetDocument();
    if (CRunDoc* run = doc ? CRunDoc::Of(*doc) : nullptr) run->UpdateAllViews(nullptr);
    SetScrollSizes(MM_TEXT, ScrollExtent());
    ResizeParentToFit(!m_Preview);
    if (const auto* hint = DynamicDowncast<CHint>(pHint)) {
        switch (hint->m_Code) {
        case CHint::kVisibleAreaChanged:
            if (m_ViewsMarked) Invalidate();
            return;
        case CHint::kNewPreview:
            if (m_Preview) Invalidate();
            return;
        case CHint::kPicturesChanged:
            // DrawComposedPicture passes this to ComposeDisplay once and then clears it.
            m_Rebuild = true;
            break;
        default: break;
        }
    }
    Invalidate();
}

// This view is the sender, so only the document's other views get the hint and redraw its marked
// area.
void CDataPointView::SendVisibleAreaChanged()
{
    CHint hint(CHint::kVisibleAreaChanged, 0, 0, 0, 0);
    if (CDataPointDoc* doc = GetDocument()) doc->UpdateAllViews(this, 0, &hint);
}

bool CDataPointView::OnScrollBy(CSize sizeScroll, bool doScroll)
{
    const bool scrolled = CScrollView::OnScrollBy(sizeScroll, doScroll);
    // Notifies only when the view actually scrolled.
    if (scrolled && doScroll) SendVisibleAreaChanged();
    return scrolled;
}

// ---- Painting ----

DisplayLayers CDataPointView::ActiveLayers()
{
    // A layer counts only when its toggle is on and the document has that picture; compare goes
    // through as the toggle alone. Expects a document.
    CDataPointDoc* doc = GetDocument();
    const bool cell = m_ShowCell && doc->GetCellImage();
    const bool laser = m_ShowLaser && doc->GetLaserImage();
    const bool detection = m_ShowDetection && doc->GetConeImage();
    return ChooseDisplayLayers(cell, laser, m_ShowCompare, detection, m_BrightShift);
}

void CDataPointView::OnDraw(CDC* pDC)
{
    if (!pDC || !GetDocument()) return;
    if (m_Preview) DrawPreview(*pDC);
    else DrawNormal(*pDC);
}

void CDataPointView::DrawNormal(CDC& dc)
{
    CRect clip;
    dc.GetClipBox(&clip);
    // Widened by two pixels on each side, so that the picture and the black fill reach a little
    // past the box asked for.
    clip.InflateRect(2, 2);
    DrawComposedPicture(dc, clip);
    // GetTotalSize is the scroll extent set by the last OnUpdate or OnInitialUpdate.
    FillOutside(dc, clip, GetTotalSize());
    // Overlays come last so that they lie on the picture.
    DrawOverlays(dc);
}

void CDataPointView::DrawComposedPicture(CDC& dc, const CRect& clip)
{
    CDataPointDoc* doc = GetDocument();
    const DisplayLayers layers = ActiveLayers();
    // White when no layer is active, grey when composing gave no picture.
    if (layers.IsEmpty()) {
        dc.FillSolidRect(clip, kNoLayerColor);
        return;
    }
    // Creates or reuses m_pDisplay; m_Rebuild forces a fresh composition once.
    doc->ComposeDisplay(m_pDisplay, layers, m_Rebuild);
    m_Rebuild = false;
    const CBitmap* picture = m_pDisplay ? m_pDisplay->GetPicture() : nullptr;
    if (!picture || picture->IsEmpty()) {
        dc.FillSolidRect(clip, kNoPictureColor);
        return;
    }
    // The picture pixels under the clip box, whole pixels only, so that every repaint of a part
    // puts each picture pixel at the same place.
    const double zoom = GetZoom();
    // At zoom 2, clip 3..11 gives source floor(1.5) = 1 to ceil(5.5) = 6, drawn at 2..12, so the
    // pixels cut by the clip edges are drawn whole.
    CRect source(static_cast<LONG>(std::floor(clip.left / zoom)), static_cast<LONG>(std::floor(clip.top / zoom)),
                 static_cast<LONG>(std::ceil(clip.right / zoom)), static_cast<LONG>(std::ceil(clip.bottom / zoom)));
    CRect inside;
    // When the clip lies wholly outside the picture, nothing is drawn here and FillOutside covers
    // it.
    if (!inside.IntersectRect(source, CRect(0, 0, picture->GetWidth(), picture->GetHeight()))) return;
    const CPoint topLeft = PictureToScreen(inside.TopLeft()), bottomRight = PictureToScreen(inside.BottomRight());
    dc.StretchBlt(topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y, *picture, inside.left,
                  inside.top, inside.Width(), inside.Height(), SRCCOPY);
}

void CDataPointView::DrawOverlays(CDC& dc)
{
    CDataPointDoc* doc = GetDocument();
    // Draws the paths of every other data point of the run whose laser path had the beam on,
    // before this data point's own path.
    if (CRunDoc* run = CRunDoc::Of(*doc); m_ShowRealizedPath && run) {
        for (const auto& [number, other] : run->m_DataPoints.Items()) {
            (void)number;
            if (other.get() != doc && other->m_pLaserPath && other->m_pLaserPath->m_BeamOn)
                other->m_pLaserPath->DrawAll(&dc, doc, this, true);
        }
    }
    if (m_ShowLaserPath && doc->m_pLaserPath) doc->m_pLaserPath->DrawAll(&dc, doc, this, false);

    if (doc->HasCellImage()) {
        const CSize size(static_cast<LONG>(doc->m_pCell->Width()), static_cast<LONG>(doc->m_pCell->Height()));
        const double zoom = GetZoom();
        // The border runs one pixel past the zoomed picture: a 640 × 480 cell picture at zoom 0.5
        // gets lines at x = 321 and y = 241.
        const LONG right = static_cast<LONG>(size.cx * zoom + 1), bottom = static_cast<LONG>(size.cy * zoom + 1);
        CPen pen(PS_SOLID, 1, kBorderColor);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(right, 0);
        dc.LineTo(right, bottom);
        dc.LineTo(0, bottom);
        dc.SelectObject(old);
    }
    if (m_ViewsMarked) DrawViewsMarked(dc);

    if (!m_Selection.IsRectNull()) {
        const bool dragged = m_DragKind == DragKind::kRegion || m_DragKind == DragKind::kRubberBand;
        // During a region or rubber-band drag the selection holds logical coordinates; after a
        // region drag it holds picture pixels, so only that case is converted.
        const CRect shown = dragged ? m_Selection : PictureToScreen(m_Selection);
        CBrush brush(kSelectionColor);
        dc.FrameRect(Normalized(shown), &brush);
    }
    if (!doc->m_DetectionRegion.IsRectNull()) {
        CBrush brush(kDetectionRegionColor);
        dc.FrameRect(Normalized(PictureToScreen(doc->m_DetectionRegion)), &brush);
    }
    // A plain click sets the end to the start, which hides the line.
    if (m_MeasureStart != m_MeasureEnd) {
        CPen pen(PS_SOLID, kMeasuringLineWidth, kMeasuringLineColor);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(PictureToScreen(m_MeasureStart));
        dc.LineTo(PictureToScreen(m_MeasureEnd));
        dc.SelectObject(old);
    }
}

// For every other non-preview view of the same document, its client area is taken in its own
// logical coordinates, converted with its zoom to picture pixels, then with this view's zoom to
// screen. For example, another view at zoom 0.5, scrolled to 100,50 with a 200 × 100 client,
// covers picture 200..600 × 100..300, and that is the rectangle drawn at zoom 1.
void CDataPointView::DrawViewsMarked(CDC& dc)
{
    CPen pen(PS_SOLID, 1, kViewsMarkedColor);
    CPen* old = dc.SelectObject(&pen);
    for (CView* view : GetDocument()->GetViews()) {
        auto* other = DynamicDowncast<CDataPointView>(view);
        if (!other || other == this || other->m_Preview) continue;
        CRect client;
        other->GetClientRect(&client);
        const CRect shown = other->ClientToLogical(client);
        const CPoint a = PictureToScreen(other->ScreenToPicture(shown.TopLeft()));
        const CPoint b = PictureToScreen(other->ScreenToPicture(shown.BottomRight()));
        dc.MoveTo(a);
        dc.LineTo(b.x, a.y);
        dc.LineTo(b);
        dc.LineTo(a.x, b.y);
        dc.LineTo(a);
    }
    dc.SelectObject(old);
}

void CDataPointView::DrawPreview(CDC& dc)
{
    CDataPointDoc* doc = GetDocument();
    CRect clip;
    dc.GetClipBox(&clip);
    // White when there is no stored cell picture, no preview and no cell image.
    if (!doc->m_CellStored && !doc->m_pPreview && !doc->HasCellImage()) {
        dc.FillSolidRect(clip, kNoLayerColor);
        return;
    }
    if (!doc->m_pPreview) {
        const CSystemServices* services = GetSystemServices();
        // The preview is made on demand from the cell image, with the services' shrink or 10 when
        // there are no services.
        if (doc->GetCellImage()) doc->CreatePreview(services ? services->m_PreviewShrink : 10);
    }
    const CImage* preview = doc->m_pPreview.get();
    if (!preview || preview->Width() == 0 || preview->Height() == 0) {
        dc.FillSolidRect(clip, kNoLayerColor);
        return;
    }
    // Each preview value fills an n × n block. Only the blocks the clip box shows are drawn: the
    // whole zoomed preview can take gigabytes.
    const LONG n = std::max<LONG>(static_cast<LONG>(GetZoom()), 1);
    const CSize extent(static_cast<LONG>(preview->Width()) * n, static_cast<LONG>(preview->Height()) * n);
    CRect shown;
    if (shown.IntersectRect(clip, CRect(CPoint(0, 0), extent))) {
        // The bitmap covers only the shown part.
        CBitmap picture(shown.Width(), shown.Height());
        for (LONG y = shown.top; y < shown.bottom; ++y) {
            uint32_t* row = picture.GetBits() + static_cast<size_t>(y - shown.top) * picture.GetWidth();
            for (LONG x = shown.left; x < shown.right; ++x) {
                // Integer division picks the preview value: with n = 4, x = 13 reads column 3.
                const BYTE value = preview->Get8(static_cast<WORD>(x / n), static_cast<WORD>(y / n));
                // The value is brightened by the shift and the cast keeps eight bits: 50 shifted
                // by 2 gives 200.
                const uint32_t grey = static_cast<uint8_t>(value << m_BrightShift);
                // The same grey goes into all three colour bytes.
                row[x - shown.left] = grey << 16 | grey << 8 | grey;
            }
        }
        dc.BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), picture, 0, 0, SRCCOPY);
    }
    FillOutside(dc, clip, extent);
}

// ---- Status texts ----

CString CDataPointView::FormatPosition(double xUm, double yUm)
{
    // Both values are in µm and are formatted by the resource string.
    return Format(AfxLoadString(ID_INDICATOR_POSITION).c_str(), xUm, yUm);
}

CString CDataPointView::FormatRegion(double xUm, double yUm, double widthUm, double heightUm)
{
    const double squared = widthUm * widthUm + heightUm * heightUm;
    // The distance is the diagonal: width 3 and height 4 give 5, and the area passed is 12.
    const double distance = squared <= 1e-6 ? squared : std::sqrt(squared);
    return Format(AfxLoadString(ID_INDICATOR_REGION).c_str(), xUm, yUm, widthUm, heightUm, distance,
                  widthUm * heightUm);
}

void CDataPointView::ShowPositionStatus(CPoint client)
{
    // Turns the client point into a picture pixel, then nm, shown in µm.
    const CPoint nm = GetDocument()->PixelToNm(ClientToPicture(client));
    ShowPane(ID_INDICATOR_POSITION, FormatPosition(nm.x / 1000.0, nm.y / 1000.0));
}

void CDataPointView::ShowRegionStatus(CPoint start, CPoint end)
{
    const CDataPointDoc* doc = GetDocument();
    const CPoint a = doc->PixelToNm(start), b = doc->PixelToNm(end);
    // The differences are taken in 64 bits, so far-apart nm coordinates cannot overflow int.
    ShowPane(ID_INDICATOR_REGION, FormatRegion(a.x / 1000.0, a.y / 1000.0, std::abs(int64_t(a.x) - b.x) / 1000.0,
                                               std::abs(int64_t(a.y) - b.y) / 1000.0));
}

// ---- Mouse ----

bool CDataPointView::HasRun() const
{
    const CDataPointDoc* doc = GetDocument();
    return doc && doc->m_pRunDoc;
}

bool CDataPointView::IsLastRecorded(bool tell)
{
    // Only the active data point may be edited; tell shows the message when it is not.
    if (GetDocument()->m_Active) return true;
    if (tell) AfxMessageBox(kNotLastRecorded, MB_OK);
    return false;
}

void CDataPointView::ArmTool(Tool tool)
{
    m_Tool = tool;
    // Only the new-focus tool has its own cursor; every other tool shows the arrow.
    SetCursor(tool == Tool::kNewFocusPosition ? m_hToolCursor : IDC_ARROW);
}

void CDataPointView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CDataPointDoc* doc = GetDocument();
    // A preview takes no tools; the click only reaches the base class.
    if (!doc || m_Preview) {
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    const CPoint pixel = ClientToPicture(point);
    const Tool tool = m_Tool;
    // The tool is taken and reset before dispatch, so an armed tool acts on one click only.
    m_Tool = Tool::kNone;
    switch (tool) {
    case Tool::kNewFocusPosition:
        if (IsLastRecorded(true)) {
            m_Tool = Tool::kNewFocusDirection;
            SetCursor(IDC_CURSOR_FOCUS_DIRECTION);
            // Kept in client coordinates and converted at the second click, with the scroll
            // position then current.
            m_FirstClick = point;
        } else {
            SetCursor(IDC_ARROW);
        }
        break;
    case Tool::kNewFocusDirection:
        SetCursor(IDC_ARROW);
        if (IsLastRecorded(true)) {
            const CPoint first = doc->PixelToNm(ClientToPicture(m_FirstClick));
            const CPoint second = doc->PixelToNm(pixel);
            // The focus sits at the first click, and its direction is the nm vector from the first
            // click to the second.
            doc->AddLaserFocus(first.x, first.y, second.x - first.x, second.y - first.y);
        }
        break;
    case Tool::kFocusProperties: EditLaserFocusAt(pixel); break;
    case Tool::kDeleteFocus:
        // The delete tools check quietly: on an inactive data point they just do nothing.
        if (IsLastRecorded(false)) {
            int handle = -1;
            if (CBeamStop* focus = doc->HitTest(pixel.x, pixel.y, handle)) doc->DeleteLaserFocus(focus);
        }
        break;
    case Tool::kAddSplinePoint:
        if (IsLastRecorded(true)) doc->AddSplinePoint(pixel.x, pixel.y);
        break;
    case Tool::kDeleteSplinePoint:
        if (IsLastRecorded(false)) doc->DeleteSplinePoint(pixel.x, pixel.y);
        break;
    case Tool::kSelectRegion:
    // Both start an empty selection at the logical point; they differ only when the button comes
    // up.
    case Tool::kRubberBand:
        if (HasRun()) {
            const CPoint logical = ClientToLogical(point);
            m_Selection = CRect(logical, logical);
            m_RubberBand = RubberBand::kSelectionBand;
            m_DragKind = tool == Tool::kSelectRegion ? DragKind::kRegion : DragKind::kRubberBand;
        }
        break;
    case Tool::kMeasureDistance:
        if (HasRun()) {
            m_MeasureStart = m_MeasureEnd = pixel;
            m_RubberBand = RubberBand::kMeasuringLine;
        }
        break;
    // Without a tool, a hit on a focus starts a handle drag with mouse capture. Every plain click
    // clears the selection, the measuring line and the run's export region.
    default: {
        int handle = -1;
        if (CBeamStop* focus = doc->HitTest(pixel.x, pixel.y, handle)) {
            SetCapture();
            m_DragKind = DragKind::kHandle;
            m_DragPoint = point;
            m_pDragObject = focus;
            m_DragHandle = handle;
        }
        m_Selection.SetRectEmpty();
        m_MeasureEnd = m_MeasureStart;
        if (CRunDoc* run = CRunDoc::Of(*doc)) run->m_ExportRegion.SetRectEmpty();
        // No hint, so every view repaints and OnUpdate has the run update its views too.
        doc->UpdateAllViews(nullptr);
        break;
    }
    }
    CScrollView::OnLButtonDown(nFlags, point);
}

void CDataPointView::OnMouseMove(UINT nFlags, CPoint point)
{
    CDataPointDoc* doc = GetDocument();
    if (!doc) return;
    // The position is shown on every move, whatever the drag.
    ShowPositionStatus(point);
    if (m_DragKind == DragKind::kHandle) {
        // Moves are applied step by step: each call drags from the last point to this one, then
        // the last point advances.
        doc->DragHandle(ClientToPicture(m_DragPoint), ClientToPicture(point), m_pDragObject, m_DragHandle);
        m_DragPoint = point;
    } else if (m_RubberBand == RubberBand::kSelectionBand && HasRun()) {
        const CPoint corner = ClientToLogical(point);
        // Only the far corner follows the mouse; the anchor stays where the button went down.
        m_Selection.right = corner.x;
        m_Selection.bottom = corner.y;
        ShowRegionStatus(ScreenToPicture(m_Selection.TopLeft()), ScreenToPicture(m_Selection.BottomRight()));
        Invalidate();
    } else if (m_RubberBand == RubberBand::kMeasuringLine && HasRun()) {
        m_MeasureEnd = ClientToPicture(point);
        ShowRegionStatus(m_MeasureStart, m_MeasureEnd);
        Invalidate();
    }
    CScrollView::OnMouseMove(nFlags, point);
}

void CDataPointView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CDataPointDoc* doc = GetDocument();
    if (doc && m_DragKind == DragKind::kHandle) {
        // The last step of the drag ends it; the drag kind is reset below.
        ReleaseCapture();
        doc->DragHandle(ClientToPicture(m_DragPoint), ClientToPicture(point), m_pDragObject, m_DragHandle);
        m_pDragObject = nullptr;
        m_DragHandle = -1;
    } else if (doc && m_DragKind == DragKind::kRegion) {
        // The region turns from logical coordinates into normalized picture pixels, becomes the
        // run's export region and stays shown.
        const CRect region = Normalized(ScreenToPicture(m_Selection));
        if (CRunDoc* run = CRunDoc::Of(*doc)) run->m_ExportRegion = region;
        m_Selection = region;
        Invalidate();
    } else if (m_DragKind == DragKind::kRubberBand) {
        // A rubber band leaves nothing behind.
        m_Selection.SetRectEmpty();
        Invalidate();
    }
    m_DragKind = DragKind::kNone;
    m_RubberBand = RubberBand::kNone;
    CScrollView::OnLButtonUp(nFlags, point);
}

void CDataPointView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CDataPointDoc* doc = GetDocument();
    // A normal view edits the focus under the point; a preview has the run show its data point.
    if (doc && !m_Preview) EditLaserFocusAt(ClientToPicture(point));
    else if (CRunDoc* run = doc ? CRunDoc::Of(*doc) : nullptr) run->ShowDataPoint(doc->m_Number);
    CScrollView::OnLButtonDblClk(nFlags, point);
}

void CDataPointView::OnContextMenu(CWnd*, CPoint point)
{
    // The menu's commands travel the main window's route: this view's window is the active one.
    if (auto* frame = DynamicDowncast<CMDIChildWnd>(GetParentFrame())) frame->MDIActivate();
    TrackPopupMenu(IDR_DATAPOINT_CONTEXT, point);
}

void CDataPointView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Escape disarms any armed tool.
    if (nChar == kEscapeKey && m_Tool != Tool::kNone) ArmTool(Tool::kNone);
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CDataPointView::EditLaserFocusAt(CPoint pixel)
{
    CDataPointDoc* doc = GetDocument();
    int handle = -1;
    CBeamStop* focus = doc->HitTest(pixel.x, pixel.y, handle);
    // Nothing happens when no focus is under the pixel.
    if (!focus) return;
    int updateAll = -1;
    {
        // The pause lives only within these braces, so the cycle resumes as soon as the dialog
        // closes.
        const CCyclePause pause(GetSystemServices());
        updateAll = focus->EditProperties(doc->m_Active);
    }
    // −1 means nothing is applied. Bit 1 copies size, range and degree to all stops, and bit 2
    // copies dwell, so 3 copies both; any other value still marks the record changed and sends the
    // path on.
    if (updateAll == -1) return;
    for (CBeamStop* other : doc->m_pLaserPath->Stops()) {
        if (updateAll & 1) {
            other->m_Size = focus->m_Size;
            other->m_Range = focus->m_Range;
            other->m_Degree = focus->m_Degree;
        }
        if (updateAll & 2) other->m_Dwell = focus->m_Dwell;
    }
    doc->NoteRecordChanged();
    doc->UpdateAllViews(nullptr, 0, focus);
    doc->PassLaserPathToBeamControl();
}

// ---- Commands ----

void CDataPointView::OnZoomIn()
{
    // Zooming in lowers the level, since the zoom is 2 to the power of minus the level.
    if (m_ZoomLevel > kMinZoomLevel) ZoomKeepingCentre(m_ZoomLevel - 1);
}

void CDataPointView::OnZoomOut()
{
    if (m_ZoomLevel < kMaxZoomLevel) ZoomKeepingCentre(m_ZoomLevel + 1);
}

void CDataPointView::ZoomKeepingCentre(int level)
{
    // The picture point at the middle of the view stays there, so the cell the user looks at stays in view.
    CRect client;
    GetClientRect(&client);
    const double before = GetZoom();
    const CPoint scroll = GetScrollPosition();
    // At zoom 1, scrolled to x 100 with a 400-wide client, the middle is picture x 300; at zoom 2
    // the scroll becomes 600 − 200 = 400.
    const double pictureX = (scroll.x + client.Width() / 2.0) / before;
    const double pictureY = (scroll.y + client.Height() / 2.0) / before;
    SetZoomLevel(level);
    // Remembered, so that the next new view opens at this zoom.
    RememberDisplaySettings();
    // Resets the scroll sizes and the frame fit for the new extent; the client is read again
    // afterwards, since fitting the frame can change it.
    OnInitialUpdate();
    GetClientRect(&client);
    const double after = GetZoom();
    ScrollToPosition(CPoint(static_cast<LONG>(std::lround(pictureX * after - client.Width() / 2.0)),
                            static_cast<LONG>(std::lround(pictureY * after - client.Height() / 2.0))));
    SendVisibleAreaChanged();
    Invalidate();
    UpdateWindow();
}

void CDataPointView::ToggleFlag(bool& flag)
{
    flag = !flag;
    RememberDisplaySettings();
    Invalidate();
}

// Previews write nothing, so their settings never become those that new views take.
void CDataPointView::RememberDisplaySettings() const
{
    CWinApp* app = AfxGetApp();
    if (!app || m_Preview) return;
    for (const auto& [command, entry, flag] : kDisplayFlags)
        app->WriteProfileInt(kDisplaySection, entry, this->*flag ? 1 : 0);
    app->WriteProfileInt(kDisplaySection, kBrightShiftEntry, m_BrightShift);
    app->WriteProfileInt(kDisplaySection, kZoomEntry, m_ZoomLevel);
}

void CDataPointView::TakeRememberedDisplaySettings()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (const auto& [command, entry, flag] : kDisplayFlags)
        this->*flag = app->GetProfileInt(kDisplaySection, entry, this->*flag ? 1 : 0) != 0;
    m_BrightShift = static_cast<BYTE>(
        std::clamp<int>(app->GetProfileInt(kDisplaySection, kBrightShiftEntry, m_BrightShift), 0, kMaxBrightShift));
    SetZoomLevel(app->GetProfileInt(kDisplaySection, kZoomEntry, m_ZoomLevel));
}

void CDataPointView::OnElementsVisible()
{
    CDataPointViewDlg dlg;
    dlg.m_ShowCell = m_ShowCell;
    dlg.m_ShowLaser = m_ShowLaser;
    dlg.m_ShowCompare = m_ShowCompare;
    dlg.m_ShowDetection = m_ShowDetection;
    dlg.m_ShowLaserPath = m_ShowLaserPath;
    dlg.m_ShowRealizedPath = m_ShowRealizedPath;
    dlg.m_ViewsMarked = m_ViewsMarked;
    dlg.m_StayOnTop = m_StayOnTop;
    dlg.m_BrightShift = m_BrightShift;
    // The dialog edits copies, so a cancel leaves everything as it was.
    if (dlg.DoModal() != IDOK) return;
    m_ShowCell = dlg.m_ShowCell;
    m_ShowLaser = dlg.m_ShowLaser;
    m_ShowCompare = dlg.m_ShowCompare;
    m_ShowDetection = dlg.m_ShowDetection;
    m_ShowLaserPath = dlg.m_ShowLaserPath;
    m_ShowRealizedPath = dlg.m_ShowRealizedPath;
    m_ViewsMarked = dlg.m_ViewsMarked;
    m_StayOnTop = dlg.m_StayOnTop;
    // The shift is capped at kMaxBrightShift.
    m_BrightShift = static_cast<BYTE>(std::min<int>(dlg.m_BrightShift, kMaxBrightShift));
    if (m_Preview) {
        // A preview shows the cell picture only.
        m_ShowCell = true;
        m_ShowCompare = m_ShowDetection = m_ShowLaser = false;
    }
    RememberDisplaySettings();
    ApplyStayOnTop();
    Invalidate();
}

void CDataPointView::ApplyStayOnTop()
{
    // The view's window is its frame.
    CWnd* window = GetParentFrame() ? static_cast<CWnd*>(GetParentFrame()) : this;
    if (m_StayOnTop) window->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    else window->SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CDataPointView::OnNewWindow()
{
    // Opens another normal view of the same document, next to this frame.
    OpenWindow(GetDocument(), false, GetParentFrame());
}

void CDataPointView::OnAddComment()
{
    if (CDataPointDoc* doc = GetDocument()) doc->EditComment();
}

void CDataPointView::OnLaserOn()
{
    CSystemServices* services = GetSystemServices();
    if (services && services->GetBeamGuiding()) services->GetBeamGuiding()->ToggleBeam();
}

void CDataPointView::OnUpdateLaserOn(CCmdUI* pCmdUI)
{
    const CSystemServices* services = GetSystemServices();
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(services && services->GetBeamGuiding() && services->GetBeamGuiding()->IsBeamOn() ? 1 : 0);
}

void CDataPointView::OnCalcDetectionImage()
{
    CDataPointDoc* doc = GetDocument();
    if (!doc) return;
    // A selection in picture pixels becomes the detection region of both the document and the run;
    // with no selection the region is emptied.
    const CRect region = m_Selection.IsRectNull() ? CRect() : Normalized(m_Selection);
    doc->m_DetectionRegion = region;
    if (CRunDoc* run = CRunDoc::Of(*doc)) run->m_DetectionRegion = region;
    m_Selection.SetRectEmpty();
    doc->RunDetection();
}

void CDataPointView::OnOptimizeContrast()
{
    CDataPointDoc* doc = GetDocument();
    if (!doc) return;
    // The region is touched only when there is a selection or an old region: a selection replaces
    // it, and no selection clears the old one.
    if (!m_Selection.IsRectNull() || !doc->m_ContrastRegion.IsRectNull()) {
        const CRect region = m_Selection.IsRectNull() ? CRect() : Normalized(m_Selection);
        doc->m_ContrastRegion = region;
        if (CRunDoc* run = CRunDoc::Of(*doc)) run->m_ContrastRegion = region;
        m_Selection.SetRectEmpty();
    }
    doc->OptimizeContrast();
    // The hint makes every view rebuild its composition.
    CHint hint(CHint::kPicturesChanged, 0, 0, 0, 0);
    doc->UpdateAllViews(nullptr, 0, &hint);
}

void CDataPointView::OnSaveAsBmp()
{
    CDataPointDoc* doc = GetDocument();
    // The run exports the pictures of this data point by its number.
    if (CRunDoc* run = doc ? CRunDoc::Of(*doc) : nullptr) run->ExportPictures(doc->m_Number);
}

void CDataPointView::OnEditCopy()
{
    CBitmap shown;
    // The window as shown goes to the clipboard; nothing happens when it cannot be rendered.
    if (RenderWindow(*this, shown)) AfxGetHost().SetClipboardImage(shown);
}

void CDataPointView::RenderPicture(CBitmap& picture)
{
    const int zoomLevel = m_ZoomLevel;
    // A normal view renders at 1:1 and gets its level back afterwards; a preview keeps its zoom.
    if (!m_Preview) m_ZoomLevel = 0;
    const CSize size = ScrollExtent();
    // Sized to the scroll extent at that zoom, and drawn without the black fill.
    picture.CreateBitmap(size.cx, size.cy);
    CBitmapDC dc(picture);
    if (m_Preview) {
        DrawPreview(dc);
    } else {
        DrawComposedPicture(dc, CRect(CPoint(0, 0), size));
        DrawOverlays(dc);
    }
    m_ZoomLevel = zoomLevel;
}

void CDataPointView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!GetDocument()) return;
    const CRect page = pInfo->m_rectDraw;
    CFont font(pInfo->PointsToPixels(kPrintTitlePoints), false, true);
    CFont* old = pDC->SelectObject(&font);
    // The header is 1.5 title heights.
    const LONG header = pDC->GetTextExtent(pInfo->m_strTitle).cy * 3 / 2;
    pDC->TextOut(page.left, page.top, pInfo->m_strTitle);
    pDC->SelectObject(old);

    CBitmap picture;
    RenderPicture(picture);
    if (picture.IsEmpty()) return;
    const CRect area(page.left, page.top + header, page.right, page.bottom);
    // One scale keeps the aspect ratio: a 2000 × 1000 picture in a 1000 × 1400 area gives min(0.5,
    // 1.4) = 0.5, or 1000 × 500.
    const double scale = std::min(static_cast<double>(area.Width()) / picture.GetWidth(),
                                  static_cast<double>(area.Height()) / picture.GetHeight());
    // Not positive when the header leaves no room.
    if (scale <= 0) return;
    pDC->StretchBlt(area.left, area.top, static_cast<int>(picture.GetWidth() * scale),
                    static_cast<int>(picture.GetHeight() * scale), picture, 0, 0, picture.GetWidth(),
                    picture.GetHeight(), SRCCOPY);
}

bool CDataPointView::SaveAsBitmap(const CString& fileName)
{
    return SaveWindowAsBitmap(fileName, *this);
}

bool CDataPointView::WriteSnapshot(const CString& fileName)
{
    // An update without a hint resets the scroll extent to the data point now shown and
    // invalidates the view before the window is saved.
    OnUpdate(nullptr, 0, nullptr);
    return SaveAsBitmap(fileName);
}

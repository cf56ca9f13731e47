// The data point view in the program: painting and overlays, zoom, status texts, the reference
// picture of the compare layer, the tools on the last recorded and on older data points, the
// detection and contrast commands, and the picture export of the run's data point windows.

#include "RunFixture.h"

#include "beam/BeamGuiding.h"
#include "beam/BeamStop.h"
#include "datapoint/Hint.h"
#include "datapoint/PictureExport.h"
#include "framework/Dialog.h"
#include "framework/Frame.h"
#include "framework/RecordingDC.h"
#include "platform/FileSystem.h"
#include "resource/Resource.h"
#include "ui/DataPointView.h"
#include "ui/MainFrm.h"

#include <fstream>
#include <iterator>

namespace {

// Checks CDataPointView inside a started program: Record adds data points to the active run, whose
// windows and preview then show them. Tests drive the view through OnCmdMsg and its mouse, key and
// context-menu handlers. They render through RenderWindow or a CRecordingDC, and read results from
// the data point, the run, status bar panes, the beam guiding's path and the scripted host's
// messages and dialogs. Settings such as the reference mode and preview shrink live on m_App and
// are set before the data points or windows that read them. The export tests compare written BMP
// files byte for byte with a header built here.
class DataPointViewTest : public RunFixture {
protected:
    // 6 × 4 cell pictures (binning 2 of 12 × 8), 400 nm per picture pixel, no laser picture.
    static CAcquisitionParams ViewParams()
    {
        CAcquisitionParams p = SmallParams();
        p.m_NmPerPixel = CSize(200, 200);
        return p;
    }

    // A data point of the active run whose cell picture is value everywhere but row 0 (top).
    CDataPointDoc* Record(WORD value, WORD top = 0xFF00, bool withCell = true)
    {
        // Values chosen through Set16 let the tests predict screen grey levels: a 16-bit value v
        // shows as (v >> 8) × 255 / 256.
        auto dp = std::make_unique<CDataPointDoc>(ViewParams());
        if (withCell) {
            for (WORD y = 0; y < 4; ++y)
                for (WORD x = 0; x < 6; ++x) dp->m_pCell->Set16(x, y, y == 0 ? top : value);
        } else {
            // A data point without a cell picture, for the reference search and the moved-view
            // tests.
            dp->m_pCell.reset();
        }
        CDataPointDoc* added = dp.get();
        // The run takes ownership; the returned pointer stays usable while the run holds the data
        // point, and its views exist once this returns.
        Run()->AddDataPoint(std::move(dp));
        return added;
    }

    CRunDoc* Run() { return m_App.GetActiveRunDoc(); }

    static CDataPointView* ViewOf(const CDataPointDoc* dp)
    {
        // First data point view among the document's views, or null when it has none.
        for (CView* view : dp->GetViews())
            if (auto* dataPointView = DynamicDowncast<CDataPointView>(view)) return dataPointView;
        return nullptr;
    }

    // Sizes the view's window (windows of the headless host have no size of their own).
    static void Size(CDataPointView* view, int cx, int cy) { view->GetParentFrame()->MoveWindow(0, 0, cx, cy); }

    static CBitmap Render(CDataPointView* view)
    {
        CBitmap bitmap;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(RenderWindow(*view, bitmap));
        return bitmap;
    }

    CString Pane(UINT id)
    {
        auto* frame = DynamicDowncast<CMainFrame>(m_App.m_pMainWnd);
        const CStatusBar& bar = frame->GetStatusBar();
        // CommandToIndex maps the indicator id to the pane that shows it.
        return bar.GetPaneText(bar.CommandToIndex(id));
    }

    static CBeamStop* FocusAtPixel(CDataPointDoc* dp, CPoint pixel, const CBeamStopDlg& templ)
    {
        // Position converted from picture pixels to nm. Direction (0, 4000) nm puts the arrow tip
        // 10 picture pixels below at 400 nm each, and the size is 400 × 400 nm.
        auto* focus = new CBeamStop(dp->PixelToNm(pixel), CPoint(0, 4000), CPoint(400, 400), templ);
        // The laser path is created on the first focus only.
        if (!dp->m_pLaserPath) dp->m_pLaserPath = std::make_unique<CBeamPath>();
        dp->m_pLaserPath->AddStop(focus);
        return focus;
    }

    static size_t FocusCount(const CDataPointDoc* dp)
    {
        // A data point without a path counts as having no foci.
        return dp->m_pLaserPath ? static_cast<size_t>(dp->m_pLaserPath->GetCount()) : 0;
    }
};

TEST_F(DataPointViewTest, DataPointWindowsShowTheDataPointView)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsPreview());
    // At zoom level 0 one screen pixel shows one picture pixel.
    EXPECT_EQ(view->GetTotalSize(), CSize(6, 4));
}

TEST_F(DataPointViewTest, PaintingShowsThePictureTheBorderBlackBeyondAndTheDetectionRegion)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    // The window is 2 pixels wider and higher than the 6 × 4 picture, to show the border and the
    // black area beyond it.
    Size(view, 8, 6);
    // In picture pixels; the red frame covers (1, 1) and its inner corner (2, 2).
    dp->m_DetectionRegion = CRect(1, 1, 3, 3);
    const CBitmap picture = Render(view);
    struct Case {
        int x, y;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, 0, 0xFEFEFE}, {5, 3, 0x7F7F7F},  // the composed picture (white row: 255 × 0x80 / 256)
        {6, 0, 0x000000}, {0, 4, 0x000000},  // black beyond the picture
        {7, 0, 0x808080}, {7, 4, 0x808080},  // right edge one pixel outside, grey
        {1, 5, 0x808080}, {0, 5, 0x000000},  // bottom edge, drawn to the left without its last pixel
        {1, 1, 0xFF0000}, {2, 2, 0xFF0000},  // the detection region framed in red
    };
    for (const Case& c : cases) EXPECT_EQ(picture.GetPixel(c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

TEST_F(DataPointViewTest, ZoomStopsAtItsLimitsAndTellsViewsThatMarkTheOthers)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    CDataPointView* marking = CDataPointView::OpenWindow(dp, false);
    CDataPointView* notMarking = CDataPointView::OpenWindow(dp, false);
    ASSERT_TRUE(marking && notMarking);
    // Of the two extra windows, only one marks other views.
    notMarking->m_ViewsMarked = false;
    marking->ValidateRect();
    // Clearing pending repaints means any update area found below comes from the zoom command
    // alone.
    notMarking->ValidateRect();

    view->OnCmdMsg(ID_ZOOM_IN);
    CRect area;
    EXPECT_TRUE(marking->GetUpdateRect(&area));
    EXPECT_FALSE(notMarking->GetUpdateRect(&area));

    // The zoom factor is 2 raised to minus the level: level −1 doubles and level −3 gives 8×.
    // Zooming stops at the level giving 128×, where the 6 × 4 picture spans 768 × 512.
    for (int i = 0; i < 10; ++i) view->OnCmdMsg(ID_ZOOM_IN);
    EXPECT_EQ(view->GetZoomLevel(), CDataPointView::kMinZoomLevel);
    EXPECT_EQ(view->GetTotalSize(), CSize(6 * 128, 4 * 128));
    for (int i = 0; i < 20; ++i) view->OnCmdMsg(ID_ZOOM_OUT);
    EXPECT_EQ(view->GetZoomLevel(), CDataPointView::kMaxZoomLevel);
    // The other limit gives 1/128, and further zoom-out commands leave it there.
    EXPECT_EQ(view->GetZoom(), 1.0 / 128);
}

TEST_F(DataPointViewTest, ZoomKeepsThePictureAtTheMiddleOfTheViewInPlace)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    view->SetZoomLevel(-3);  // 48 × 32 on the screen
    view->OnInitialUpdate();
    Size(view, 16, 16);
    // At 8× the middle of a 16 × 16 window lies at scroll 8 + 8 = 16 screen pixels, i.e. picture
    // pixel 2.
    view->ScrollToPosition(CPoint(8, 8));  // picture pixel (2, 2) at the middle
    struct Step {
        UINT command;
        CPoint scroll;
    };
    // Keeping picture pixel 2 at the middle: at 16× it sits at 32, minus half the window gives 24;
    // at 8× it sits at 16 − 8 = 8; at 4× it gives 8 − 8 = 0.
    const Step steps[] = {{ID_ZOOM_IN, CPoint(24, 24)}, {ID_ZOOM_OUT, CPoint(8, 8)}, {ID_ZOOM_OUT, CPoint(0, 0)}};
    for (const Step& step : steps) {
        view->OnCmdMsg(step.command);
        EXPECT_EQ(view->GetScrollPosition(), step.scroll) << "zoom level " << view->GetZoomLevel();
    }
}

TEST_F(DataPointViewTest, WindowsOpenedEarlierShowTheRunsNewCount)
{
    CDataPointDoc* first = Record(0x8000);
    ASSERT_NE(CDataPointView::OpenWindow(first, false), nullptr);
    Record(0x8000);
    Record(0x8000);
    // The window opened for the first data point is retitled as the run grows to three.
    EXPECT_EQ(first->GetTitle().substr(0, 12), "Picture 1/3 ");
}

TEST_F(DataPointViewTest, StatusTextsShowMicrometres)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    // Pixel (10, 20) at 200 nm per sensor pixel and binning 2.
    view->OnMouseMove(0, CPoint(10, 20));
    // 10 and 20 picture pixels at 200 nm × binning 2 = 400 nm give 4.0 and 8.0 µm.
    EXPECT_EQ(Pane(ID_INDICATOR_POSITION), "X: 4.0 Y: 8.0                ");

    // Measuring 3 × 4 pixels: 1.2 µm × 1.6 µm, distance 2.0 µm, area 1.92 µm².
    view->OnCmdMsg(ID_MEASURE_DISTANCE);
    view->OnLButtonDown(MK_LBUTTON, CPoint(1, 0));
    view->OnMouseMove(MK_LBUTTON, CPoint(4, 4));
    // The start (1, 0) gives X 0.4 and Y 0.0. The distance is √(1.2² + 1.6²) = 2.0, and the area
    // 1.92 µm² is shown with one decimal.
    EXPECT_EQ(Pane(ID_INDICATOR_REGION), "X: 0.4 Y: 0.0   W: 1.2 H: 1.6    D: 2.0   A: 1.9                      ");
    // A distance too short for its root shows the squared value.
    EXPECT_EQ(CDataPointView::FormatRegion(0, 0, 0.001, 0),
              "X: 0.0 Y: 0.0   W: 0.0 H: 0.0    D: 0.0   A: 0.0                      ");
}

TEST_F(DataPointViewTest, ReferencePictureIsSearchedDownwardAndNeverBeforeTheFirst)
{
    CDataPointDoc* first = Record(0x1000);
    CDataPointDoc* second = Record(0x2000);
    Record(0, 0, false);  // 3: no cell picture
    CDataPointDoc* fourth = Record(0x4000);
    struct Case {
        LONG mode, number, offset;
        CDataPointDoc* reference;
    };
    const Case cases[] = {
        {0, 3, 0, second},     // fixed 3 has no cell picture: 2
        {0, 1, 0, first},
        {0, 9, 0, fourth},     // beyond the run: its last one
        {0, 0, 0, nullptr},
        {1, 0, 1, second},     // 4 - 1 = 3 has none: 2
        {1, 0, 3, first},
        {1, 0, 4, nullptr},    // 0: before the first data point
        {1, 0, 5, nullptr},
    };
    // The reference settings live on the application, so each case sets all three before asking
    // the fourth data point.
    for (const Case& c : cases) {
        m_App.m_ReferenceMode = c.mode;
        m_App.m_ReferenceNumber = c.number;
        m_App.m_ReferenceOffset = c.offset;
        EXPECT_EQ(fourth->FindReferenceDataPoint(), c.reference) << c.mode << " " << c.number << " " << c.offset;
    }
}

TEST_F(DataPointViewTest, CompareLayerTurnsTheLaserLayerOffAndShowsTheReference)
{
    CAcquisitionParams params = ViewParams();
    params.m_SeparateLaserImage = 1;
    // The laser binning is 2, but the laser picture is replaced below by a 6 × 4 white one anyway.
    params.m_LaserBinning = 2;
    auto withLaser = std::make_unique<CDataPointDoc>(params);
    withLaser->m_pCell->FillWhite();
    CDataPointDoc* dp = withLaser.get();
    Record(0x8000, 0x8000);  // the reference: 1
    // Added after the reference, so this data point is number 2 and reference number 1 is the
    // earlier one.
    Run()->AddDataPoint(std::move(withLaser));
    dp->m_pLaser = std::make_unique<CImage>(6, 4, true, 8);
    dp->m_pLaser->FillWhite();
    m_App.m_ReferenceMode = 0;
    m_App.m_ReferenceNumber = 1;
    CDataPointView* view = ViewOf(dp);
    Size(view, 6, 4);
    // Cell and laser: grey 192 × 255 / 256 = 191 plus red 128 × 255 / 256 = 127.
    EXPECT_EQ(Render(view).GetPixel(3, 2), 0xFFBFBFu);
    // Compare: cell 160 × 255 / 256 = 159 grey, no laser, reference green 95 × 128 / 256 = 47.
    view->OnCmdMsg(ID_COMPARE_VISIBLE);
    EXPECT_EQ(Render(view).GetPixel(3, 2), 0x9FCE9Fu);
}

TEST_F(DataPointViewTest, ToolsOnAnOlderDataPointChangeNothingThatDrivesTheLaser)
{
    CDataPointDoc* old = Record(0x8000);
    // The older data point gets one focus at (1, 1), and the next line gives it two spline points.
    FocusAtPixel(old, CPoint(1, 1), m_App.GetBeamStopTemplate());
    auto* focus = static_cast<CBeamStop*>(old->m_pLaserPath->GetHead());
    focus->m_Points = {old->PixelToNm(CPoint(5, 3)), old->PixelToNm(CPoint(4, 3))};
    // Recording another data point makes the first one no longer the last recorded.
    Record(0x8000);
    ASSERT_FALSE(old->m_Active);
    CDataPointView* view = CDataPointView::OpenWindow(old, false);
    ASSERT_NE(view, nullptr);
    m_Host.Clear();

    struct Case {
        UINT command;
        CPoint click;
        bool message;
    };
    // Placing a new focus or a spline is refused with a message, while the delete tools do nothing
    // and report nothing. In every case the one focus and its two spline points remain.
    const Case cases[] = {
        {ID_NEW_LASER_FOCUS, CPoint(3, 3), true},
        {ID_ADD_SPLINE, CPoint(1, 1), true},
        {ID_DELETE_LASER_FOCUS, CPoint(1, 1), false},
        {ID_DELETE_SPLINE, CPoint(5, 3), false},
    };
    for (const Case& c : cases) {
        m_Host.Clear();
        view->OnCmdMsg(c.command);
        view->OnLButtonDown(MK_LBUTTON, c.click);
        view->OnLButtonUp(0, c.click);
        // Every tool is disarmed after its click, whether or not the click was acted on.
        EXPECT_EQ(view->ArmedTool(), CDataPointView::Tool::kNone) << c.command;
        EXPECT_EQ(m_Host.MessageTexts(),
                  c.message ? std::vector<CString>{"Datapoint is no longer the last recorded"} : std::vector<CString>{})
            << c.command;
        EXPECT_EQ(FocusCount(old), 1u) << c.command;
        EXPECT_EQ(focus->m_Points.size(), 2u) << c.command;
    }

    // The property dialog opens but its values are not taken.
    m_Host.QueueDialog().Text(IDC_FOCUS_DWELL_TIME, "77").Press(IDOK);
    const LONG dwell = focus->m_Dwell;
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(1, 1));
    EXPECT_EQ(m_Host.Dialogs().size(), 1u);
    EXPECT_EQ(focus->m_Dwell, dwell);

    // A dragged handle moves in this data point only; the beam control is not told.
    focus->m_Points.clear();
    const CPoint before = focus->m_Position;
    view->OnLButtonDown(MK_LBUTTON, CPoint(1, 1));
    view->OnMouseMove(MK_LBUTTON, CPoint(2, 1));
    view->OnLButtonUp(0, CPoint(3, 1));
    // The focus moves from pixel 1 to the release pixel 3, not to the last mouse move at 2: 2 ×
    // 400 nm = 800 nm.
    EXPECT_EQ(focus->m_Position, before + CPoint(800, 0));
    // Moves on an older data point never reach the beam guiding, which still has no path.
    EXPECT_EQ(m_App.GetBeamGuiding()->GetBeamPath(), nullptr);
}

TEST_F(DataPointViewTest, NewFocusOnTheLastRecordedDataPointGoesToTheBeamControl)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    view->OnCmdMsg(ID_NEW_LASER_FOCUS);
    // Arming the tool switches the cursor to the position cursor.
    EXPECT_EQ(view->GetCursor(), UINT(IDC_CURSOR_FOCUS_POSITION));
    view->OnKeyDown(0x1B, 1, 0);  // Escape disarms
    EXPECT_EQ(view->ArmedTool(), CDataPointView::Tool::kNone);
    EXPECT_EQ(view->GetCursor(), UINT(IDC_ARROW));
    view->OnCmdMsg(ID_NEW_LASER_FOCUS);
    view->OnLButtonDown(MK_LBUTTON, CPoint(1, 2));
    // After the first click the tool waits for the direction and shows the direction cursor.
    EXPECT_EQ(view->GetCursor(), UINT(IDC_CURSOR_FOCUS_DIRECTION));
    view->OnLButtonDown(MK_LBUTTON, CPoint(4, 2));
    ASSERT_EQ(FocusCount(dp), 1u);
    const auto* focus = static_cast<const CBeamStop*>(dp->m_pLaserPath->GetHead());
    EXPECT_EQ(focus->m_Position, CPoint(400, 800));
    // The first click at (1, 2) sets the position (400, 800) nm; the second at (4, 2) is 3 pixels
    // right, giving a direction of 1200 nm.
    EXPECT_EQ(focus->m_Direction, CPoint(1200, 0));
    const CBeamPath* played = m_App.GetBeamGuiding()->GetBeamPath();
    ASSERT_NE(played, nullptr);
    // The path played by the beam guiding holds the one new focus.
    EXPECT_EQ(played->GetCount(), 1);
    EXPECT_TRUE(m_Host.MessageTexts().empty());
}

// Position, arrow and control points of every focus, to compare what the beam control plays with
// what the data point shows.
std::vector<std::vector<CPoint>> FocusHandles(const CBeamPath* path)
{
    // A null path gives no foci, so an empty beam path compares equal to a data point whose foci
    // were all deleted.
    std::vector<std::vector<CPoint>> foci;
    if (!path) return foci;
    for (const CBeamStop* focus : path->Stops()) {
        std::vector<CPoint> handles{focus->m_Position, focus->ArrowTip()};
        handles.insert(handles.end(), focus->m_Points.begin(), focus->m_Points.end());
        foci.push_back(handles);
    }
    return foci;
}

TEST_F(DataPointViewTest, EveryPathEditOnTheLastRecordedDataPointGoesToTheBeamControl)
{
    CDataPointDoc* dp = Record(0x8000);
    FocusAtPixel(dp, CPoint(1, 1), m_App.GetBeamStopTemplate());
    CDataPointView* view = ViewOf(dp);
    struct Step {
        const char* edit;
        UINT command;  // 0: drag from click to release
        CPoint click, release;
    };
    const Step steps[] = {
        {"handle drag", 0, CPoint(1, 1), CPoint(2, 1)},
        {"start a spline", ID_ADD_SPLINE, CPoint(4, 3), CPoint(4, 3)},  // from the position to the arrow tip
        {"add spline point", ID_ADD_SPLINE, CPoint(4, 3), CPoint(4, 3)},
        {"delete spline point", ID_DELETE_SPLINE, CPoint(4, 3), CPoint(4, 3)},
        {"delete focus", ID_DELETE_LASER_FOCUS, CPoint(2, 1), CPoint(2, 1)},
    };
    // The steps build on each other: the focus dragged to (2, 1) in the first step is the one the
    // last step deletes, leaving no foci.
    for (const Step& step : steps) {
        const auto before = FocusHandles(dp->m_pLaserPath.get());
        if (step.command) view->OnCmdMsg(step.command);
        view->OnLButtonDown(MK_LBUTTON, step.click);
        view->OnMouseMove(MK_LBUTTON, step.release);
        view->OnLButtonUp(0, step.release);
        const auto after = FocusHandles(dp->m_pLaserPath.get());
        EXPECT_NE(after, before) << step.edit;
        // The beam guiding's path must match the data point's after every step, including the
        // empty one after the deletion.
        EXPECT_EQ(FocusHandles(m_App.GetBeamGuiding()->GetBeamPath()), after) << step.edit;
    }
    EXPECT_EQ(FocusCount(dp), 0u);
}

TEST_F(DataPointViewTest, UpdateAllBoxesCopyTheEditedFocusToTheOtherFoci)
{
    struct Case {
        int box;
        bool copiesDwell, copiesShape;
    };
    // Each box copies only its own part of the edited focus: the dwell box the dwell time, the
    // shape box the size.
    const Case cases[] = {
        {IDC_FOCUS_UPDATE_ALL_DWELL, true, false},
        {IDC_FOCUS_UPDATE_ALL_SHAPE, false, true},
    };
    for (const Case& c : cases) {
        CDataPointDoc* dp = Record(0x8000);
        FocusAtPixel(dp, CPoint(1, 1), m_App.GetBeamStopTemplate());
        CBeamStop* other = FocusAtPixel(dp, CPoint(5, 3), m_App.GetBeamStopTemplate());
        // Dwell 200 differs from both the template and the dialog's 77, so an unwanted copy would
        // show.
        other->m_Dwell = 200;
        const CPoint otherSize = other->m_Size;
        m_Host.QueueDialog()
            .Text(IDC_FOCUS_DWELL_TIME, "77")
            .Text(IDC_FOCUS_SIZE_X, "900")
            .Text(IDC_FOCUS_SIZE_Y, "900")
            .Value(c.box, 1)
            .Press(IDOK);
        // A double click on the first focus opens its property dialog, which the queued script
        // fills and confirms.
        ViewOf(dp)->OnLButtonDblClk(MK_LBUTTON, CPoint(1, 1));
        const LONG otherDwell = c.copiesDwell ? 77 : 200;
        EXPECT_EQ(other->m_Dwell, otherDwell) << c.box;
        EXPECT_EQ(other->m_Size, c.copiesShape ? CPoint(900, 900) : otherSize) << c.box;
        // The beam control plays the edited foci.
        const CBeamPath* played = m_App.GetBeamGuiding()->GetBeamPath();
        ASSERT_NE(played, nullptr);
        std::vector<LONG> dwells;
        for (const CBeamStop* focus : played->Stops()) dwells.push_back(focus->m_Dwell);
        // Played dwells in path order: the edited focus first, then the other one.
        EXPECT_EQ(dwells, (std::vector<LONG>{77, otherDwell})) << c.box;
    }
}

TEST_F(DataPointViewTest, HandleDragEndsWhenTheViewMovesToANewDataPoint)
{
    CDataPointDoc* first = Record(0x8000);
    CBeamStop* focus = FocusAtPixel(first, CPoint(1, 1), m_App.GetBeamStopTemplate());
    CDataPointView* view = ViewOf(first);
    // A press on the focus position starts a handle drag.
    view->OnLButtonDown(MK_LBUTTON, CPoint(1, 1));
    ASSERT_EQ(view->Dragging(), CDataPointView::DragKind::kHandle);
    CDataPointDoc* second = Record(0x8000);
    // Recording a new data point moves this view to it.
    ASSERT_EQ(view->GetDocument(), second);
    const CPoint before = focus->m_Position;
    view->OnMouseMove(MK_LBUTTON, CPoint(3, 2));
    view->OnLButtonUp(0, CPoint(3, 2));
    // The drag that began on the first data point ends without moving its focus, and mouse capture
    // is released.
    EXPECT_EQ(focus->m_Position, before);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The handle search once capped squared distances in nm² at 32 bits: at 277 nm per pixel the
// radius shrank to 228 pixels, at binning 4 to 57.
TEST_F(DataPointViewTest, HitRadiusIsAHundredThousandSquarePixelsAtEveryScale)
{
    struct Scale {
        LONG nmPerPixel, binning;
    };
    struct Case {
        LONG x, y;
        bool hit;
    };
    const Scale scales[] = {{1, 1}, {277, 1}, {277, 4}};
    // The hit test is strict against a squared radius of 100000 pixels². 316² = 99856 hits and
    // 317² = 100489 misses; 2 × 223² = 99458 hits and 2 × 224² = 100352 misses. 300² + 100² =
    // 100000 exactly misses, and 299² + 99² = 99202 hits.
    const Case cases[] = {{300, 0, true},    {316, 0, true},    {317, 0, false}, {223, 223, true},
                          {224, 224, false}, {300, 100, false}, {0, -316, true}, {-299, -99, true}};
    for (const Scale& scale : scales) {
        CAcquisitionParams params;
        params.m_NmPerPixel = CSize(scale.nmPerPixel, scale.nmPerPixel);
        params.m_CellBinning = scale.binning;
        CDataPointDoc dp(params);
        CBeamStop* focus = FocusAtPixel(&dp, CPoint(0, 0), m_App.GetBeamStopTemplate());
        // With the arrow tip far away, only the position handle can be within reach, so each hit
        // must name it.
        focus->m_Direction = dp.PixelToNm(CPoint(0, 5000));  // the arrow tip far below every click
        for (const Case& c : cases) {
            int handle = -1;
            EXPECT_EQ(dp.HitTest(c.x, c.y, handle) != nullptr, c.hit)
                << scale.nmPerPixel << " nm/pixel, binning " << scale.binning << ": " << c.x << ", " << c.y;
            if (c.hit) {
                EXPECT_EQ(handle, int(CBeamStop::kPositionHandle));
            }
        }
    }
}

TEST_F(DataPointViewTest, DetectionAndContrastTakeTheSelectionOrTheWholePicture)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    CRunDoc* run = Run();

    // Calc Detection Image with a null selection after an earlier region: the whole picture.
    dp->m_DetectionRegion = run->m_DetectionRegion = CRect(1, 1, 3, 3);
    view->OnCmdMsg(ID_CALC_DETECTION_IMAGE);
    EXPECT_TRUE(dp->m_DetectionRegion.IsRectNull());
    EXPECT_TRUE(run->m_DetectionRegion.IsRectNull());

    // A region dragged with "Select Region" is kept in picture pixels and restricts the detection.
    view->OnCmdMsg(ID_SELECT_REGION);
    view->OnLButtonDown(MK_LBUTTON, CPoint(4, 3));
    view->OnMouseMove(MK_LBUTTON, CPoint(1, 1));
    view->OnLButtonUp(0, CPoint(1, 1));
    // Dragged from (4, 3) back to (1, 1), the selection is normalised. It is also copied to the
    // run's export region.
    EXPECT_EQ(view->GetSelection(), CRect(1, 1, 4, 3));
    EXPECT_EQ(run->m_ExportRegion, CRect(1, 1, 4, 3));
    view->OnCmdMsg(ID_CALC_DETECTION_IMAGE);
    EXPECT_EQ(dp->m_DetectionRegion, CRect(1, 1, 4, 3));
    EXPECT_EQ(run->m_DetectionRegion, CRect(1, 1, 4, 3));
    // The detection command takes the selection as its region and clears the selection.
    EXPECT_TRUE(view->GetSelection().IsRectNull());

    // The rubber band of command 32852 has no effect at release.
    view->OnCmdMsg(ID_RUBBER_BAND);
    view->OnLButtonDown(MK_LBUTTON, CPoint(0, 0));
    view->OnMouseMove(MK_LBUTTON, CPoint(5, 3));
    EXPECT_EQ(view->GetSelection(), CRect(0, 0, 5, 3));
    view->OnLButtonUp(0, CPoint(5, 3));
    EXPECT_TRUE(view->GetSelection().IsRectNull());
    // The release clears the rubber band's selection, and the export region keeps the earlier one.
    EXPECT_EQ(run->m_ExportRegion, CRect(1, 1, 4, 3));

    view->OnCmdMsg(ID_SELECT_REGION);
    view->OnLButtonDown(MK_LBUTTON, CPoint(0, 0));
    view->OnMouseMove(MK_LBUTTON, CPoint(2, 2));
    view->OnLButtonUp(0, CPoint(2, 2));
    view->OnCmdMsg(ID_OPTIMIZE_CONTRAST);
    EXPECT_EQ(dp->m_ContrastRegion, CRect(0, 0, 2, 2));
    EXPECT_EQ(run->m_ContrastRegion, CRect(0, 0, 2, 2));
    view->OnCmdMsg(ID_OPTIMIZE_CONTRAST);
    EXPECT_TRUE(dp->m_ContrastRegion.IsRectNull());
    // The second command, with no new region dragged, resets both contrast regions to the whole
    // picture.
    EXPECT_TRUE(run->m_ContrastRegion.IsRectNull());
}

TEST_F(DataPointViewTest, ThePreviewShowsEachNewDataPointInAWindowThatFitsItAndSaysWhatItShows)
{
    CDataPointDoc* first = Record(0x8000);
    // Recording made a preview picture for the data point.
    ASSERT_NE(first->m_pPreview, nullptr);
    CDataPointView* preview = nullptr;
    for (CView* view : first->GetViews())
        if (auto* candidate = DynamicDowncast<CDataPointView>(view); candidate && candidate->IsPreview()) preview = candidate;
    ASSERT_NE(preview, nullptr);  // shown as the run records, Preview being checked
    EXPECT_EQ(preview->GetTotalSize(), CSize(LONG(first->m_pPreview->Width()), LONG(first->m_pPreview->Height())));
    EXPECT_EQ(preview->GetParentFrame()->GetWindowText(), "Preview of picture 1");
    CDataPointDoc* second = Record(0x4000);
    // The same preview window moves on to each new data point, and it stays separate from that
    // data point's own view.
    EXPECT_EQ(preview->GetDocument(), second);
    EXPECT_EQ(preview->GetParentFrame()->GetWindowText(), "Preview of picture 2");
    EXPECT_NE(ViewOf(second), preview);
}

// A zoomed preview used to be drawn whole in every paint: at shrink 1 and the largest zoom the bitmap
// asked for about 110 GB of the default window's picture, and the failed allocation ended the program.
TEST_F(DataPointViewTest, ZoomedPreviewDrawsOnlyWhatTheWindowShowsAtTheLargestZoomAndShrinkOne)
{
    m_App.m_PreviewShrink = 1;
    auto made = std::make_unique<CDataPointDoc>(CAcquisitionParams());  // 1590 x 1060
    CImage& cell = *made->m_pCell;
    for (WORD y = 0; y < cell.Height(); ++y)
        for (WORD x = 0; x < cell.Width(); ++x) cell.Set16(x, y, static_cast<WORD>((x + 3 * y) << 8));
    CDataPointDoc* dp = made.get();
    Run()->AddDataPoint(std::move(made));
    CDataPointView* preview = CDataPointView::OpenWindow(dp, true);
    ASSERT_NE(preview, nullptr);
    preview->SetZoomLevel(CDataPointView::kMinZoomLevel);
    preview->OnUpdate(nullptr, 0, nullptr);
    // At the largest zoom each of the 1590 × 1060 preview values spans 128 × 128 screen pixels.
    ASSERT_EQ(preview->GetTotalSize(), CSize(1590 * 128, 1060 * 128));

    CRecordingDC dc(CRect(0, 0, 300, 200));
    preview->Paint(dc);
    const std::vector<DrawCall> blits = dc.CallsOf(DrawCall::Bitmap);
    ASSERT_EQ(blits.size(), 1u);
    // The single blit is only as large as the 300 × 200 clip, not the 203520 × 135680 zoomed
    // picture.
    EXPECT_EQ(blits[0].bitmapSize, CSize(300, 200));

    // Each preview value fills 128 x 128 screen pixels, as before.
    Size(preview, 300, 200);
    const CBitmap shown = Render(preview);
    for (CPoint p : {CPoint(0, 0), CPoint(127, 127), CPoint(128, 0), CPoint(0, 128), CPoint(299, 199)}) {
        // Screen pixel p shows preview value (p.x / 128, p.y / 128). For example (128, 0) gives 1,
        // (0, 128) gives 3 and (299, 199) gives 2 + 3 = 5.
        const uint32_t grey = static_cast<uint8_t>(p.x / 128 + 3 * (p.y / 128));
        EXPECT_EQ(shown.GetPixel(p.x, p.y), grey << 16 | grey << 8 | grey) << p.x << ", " << p.y;
    }
}

// The preview window's area outside its picture was left in the widget's grey.
TEST_F(DataPointViewTest, PreviewIsBlackBeyondItsPicture)
{
    m_App.m_PreviewShrink = 2;
    // Shrink 2 makes the 6 × 4 cell a 3 × 2 preview.
    CDataPointView* preview = CDataPointView::OpenWindow(Record(0x8000), true);  // a 3 x 2 preview
    ASSERT_NE(preview, nullptr);
    CRecordingDC dc(CRect(0, 0, 10, 8));
    preview->Paint(dc);
    std::vector<CRect> black;
    for (const DrawCall& fill : dc.CallsOf(DrawCall::Fill))
        if (fill.color == 0x000000) black.push_back(fill.rect);
    // The two black fills are the area right of the picture at full height and the area below it,
    // under the picture's width.
    EXPECT_EQ(black, (std::vector<CRect>{CRect(3, 0, 10, 8), CRect(0, 2, 3, 8)}));
}

TEST_F(DataPointViewTest, ComposedPictureIsKeptUntilThePicturesChangedHint)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    Size(view, 6, 4);
    // 0x8000 has a high byte of 128, and 128 × 255 / 256 = 127.
    EXPECT_EQ(Render(view).GetPixel(2, 2), 0x7F7F7Fu);
    dp->m_pCell->Set16(2, 2, 0x4000);
    // Changing the cell alone leaves the composed bitmap as it was.
    EXPECT_EQ(Render(view).GetPixel(2, 2), 0x7F7F7Fu);
    CHint hint(CHint::kPicturesChanged, 0, 0, 0, 0);
    dp->UpdateAllViews(nullptr, 0, &hint);
    // After the hint the view recomposes: 0x4000 gives 64 × 255 / 256 = 63.
    EXPECT_EQ(Render(view).GetPixel(2, 2), 0x3F3F3Fu);
}

TEST_F(DataPointViewTest, MovedViewNeverShowsThePictureOfTheDataPointItLeft)
{
    // The view keeps its composed bitmap's memory from one data point to the next, never its pixels.
    // The compare layer is on, so the data point without a cell picture still has a layer to show.
    CDataPointView* view = ViewOf(Record(0x8000));
    // With the compare layer on, the data point without a cell picture below still has a layer to
    // draw.
    view->m_ShowCompare = true;
    Size(view, 6, 4);
    const uint32_t first = Render(view).GetPixel(2, 2);
    Run()->ShowDataPoint(Record(0, 0, false)->m_Number);
    ASSERT_EQ(view->GetDocument(), Run()->m_DataPoints.Lookup(2));
    // Mid grey, not the first picture's grey, where no picture exists.
    EXPECT_EQ(Render(view).GetPixel(2, 2), 0x808080u);  // no picture
    view->m_ShowCompare = false;
    Run()->ShowDataPoint(Record(0x4000)->m_Number);
    ASSERT_EQ(view->GetDocument(), Run()->m_DataPoints.Lookup(3));
    // Back to a picture: 0x4000 shows as 0x3F.
    EXPECT_EQ(Render(view).GetPixel(2, 2), 0x3F3F3Fu);
    EXPECT_NE(first, 0x808080u);
}

TEST_F(DataPointViewTest, OtherViewsAreMarkedWhereTheyLook)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    Size(view, 8, 6);
    CDataPointView* zoomed = CDataPointView::OpenWindow(dp, false);
    ASSERT_NE(zoomed, nullptr);
    Size(zoomed, 6, 4);
    zoomed->OnCmdMsg(ID_ZOOM_IN);
    // At 2× in a 6 × 4 window the zoomed view covers picture pixels 0 to 3 across and 0 to 2 down.
    // The other view frames that area in green.
    zoomed->ScrollToPosition(CPoint(0, 0));  // shows picture pixels (0, 0) to (3, 2)
    const CBitmap picture = Render(view);
    for (CPoint p : {CPoint(0, 0), CPoint(3, 0), CPoint(3, 2), CPoint(1, 2)})
        EXPECT_EQ(picture.GetPixel(p.x, p.y), 0x00FF00u) << p.x << ", " << p.y;
    // (4, 1) lies outside the frame and keeps the picture's grey.
    EXPECT_EQ(picture.GetPixel(4, 1), 0x7F7F7Fu);
    view->OnCmdMsg(ID_VIEWS_MARKED);
    // With marking turned off, (3, 0) shows the white top row again.
    EXPECT_EQ(Render(view).GetPixel(3, 0), 0xFEFEFEu);
}

TEST_F(DataPointViewTest, RealizedPathsOfOtherDataPointsAreDrawnWhenAsked)
{
    CDataPointDoc* first = Record(0x8000);
    FocusAtPixel(first, CPoint(2, 2), m_App.GetBeamStopTemplate());
    // Beam on marks the first data point's path as realised.
    first->m_pLaserPath->m_BeamOn = true;
    CDataPointDoc* second = Record(0x8000);
    CDataPointView* view = ViewOf(second);
    Size(view, 6, 4);
    auto spots = [&] {
        CRecordingDC dc(CRect(0, 0, 6, 4));
        view->Paint(dc);
        return dc.CallsOf(DrawCall::Ellipse).size();
    };
    // Realised paths of other data points are not drawn until the command turns them on.
    EXPECT_EQ(spots(), 0u);
    view->OnCmdMsg(ID_REALIZED_LASER_PATH);
    EXPECT_EQ(spots(), 1u);
    first->m_pLaserPath->m_BeamOn = false;
    // A path whose beam is off is no longer drawn as realised.
    EXPECT_EQ(spots(), 0u);
}

TEST_F(DataPointViewTest, ANewViewTakesTheDisplaySettingsTheUserLastChoseAndKeepsThemForTheNextStart)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    // The dialog answers the elements command below.
    m_Host.QueueDialog().Text(IDC_BRIGHT_SHIFT, "3").Press(IDOK);
    view->OnCmdMsg(ID_ELEMENTS_VISIBLE);
    view->OnCmdMsg(ID_COMPARE_VISIBLE);
    view->OnCmdMsg(ID_ZOOM_IN);

    CDataPointView* opened = CDataPointView::OpenWindow(Record(0x4000), false);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_BrightShift, 3);
    EXPECT_TRUE(opened->m_ShowCompare);
    // One zoom-in is level −1, and the new window takes it as the last chosen level.
    EXPECT_EQ(opened->GetZoomLevel(), -1);
    // The per-user settings hold them for the next start.
    EXPECT_EQ(m_App.GetProfileInt("Data point view", "Bright shift", 0), 3);
    EXPECT_EQ(m_App.GetProfileInt("Data point view", "Compare", 0), 1);
    EXPECT_EQ(m_App.GetProfileInt("Data point view", "Zoom", 0), -1);

    // Each view keeps its own: a change in the new one leaves the first alone.
    opened->OnCmdMsg(ID_COMPARE_VISIBLE);
    // Turning compare off in the new window leaves the first one's setting as it was.
    EXPECT_TRUE(view->m_ShowCompare);
    // A preview shows its picture unzoomed.
    EXPECT_EQ(CDataPointView::OpenWindow(dp, true)->GetZoomLevel(), 0);
}

TEST_F(DataPointViewTest, ElementsDialogSetsLayersShiftAndStayOnTop)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    m_Host.QueueDialog()
        .Value(IDC_SHOW_DETECTION_IMAGE, 0)
        .Value(IDC_STAY_ON_TOP, 1)
        .Text(IDC_BRIGHT_SHIFT, "3")
        .Press(IDOK);
    view->OnCmdMsg(ID_ELEMENTS_VISIBLE);
    EXPECT_FALSE(view->m_ShowDetection);
    EXPECT_TRUE(view->m_StayOnTop);
    EXPECT_EQ(view->m_BrightShift, 3);
    EXPECT_TRUE(view->GetParentFrame()->IsTopMost());

    // A preview keeps showing the cell picture alone.
    CDataPointView* preview = CDataPointView::OpenWindow(dp, true);
    m_Host.QueueDialog()
        .Value(IDC_SHOW_CELL_IMAGE, 0)
        .Value(IDC_SHOW_COMPARE_IMAGE, 1)
        .Text(IDC_BRIGHT_SHIFT, "1")
        .Press(IDOK);
    preview->OnCmdMsg(ID_ELEMENTS_VISIBLE);
    EXPECT_TRUE(preview->m_ShowCell);
    // The preview ignores the dialog's layer choices: the cell stays on, and compare, laser and
    // detection stay off.
    EXPECT_FALSE(preview->m_ShowCompare || preview->m_ShowLaser || preview->m_ShowDetection);
    // The preview (every second pixel of every second row) in grey, shifted left by 1 within 8 bits.
    Size(preview, 3, 2);
    const CBitmap picture = Render(preview);
    // Preview row 1 is cell row 2, which holds 0x8000, so its shifted byte 0x100 keeps only 0.
    EXPECT_EQ(picture.GetPixel(0, 0), 0xFEFEFEu);  // 0xFF << 1
    EXPECT_EQ(picture.GetPixel(0, 1), 0x000000u);  // 0x80 << 1
}

TEST_F(DataPointViewTest, ContextMenuCommandsReachTheViewAndItsDataPoint)
{
    CDataPointDoc* dp = Record(0x8000);
    CDataPointView* view = ViewOf(dp);
    // The queued command stands in for the user's choice in the popup menu.
    m_Host.QueuePopupCommand(ID_ZOOM_IN);
    view->OnContextMenu(view, CPoint(5, 5));
    EXPECT_EQ(view->GetZoomLevel(), -1);

    m_Host.QueuePopupCommand(ID_ADD_COMMENT);
    m_Host.QueueDialog().Text(IDC_COMMENT_TEXT, "axon turns").Press(IDOK);
    view->OnContextMenu(view, CPoint(5, 5));
    EXPECT_EQ(dp->m_Comment, "axon turns");

    const size_t views = dp->GetViewCount();
    m_Host.QueuePopupCommand(ID_NEW_WINDOW);
    view->OnContextMenu(view, CPoint(5, 5));
    EXPECT_EQ(dp->GetViewCount(), views + 1);

    const bool beamOn = m_App.GetBeamGuiding()->IsBeamOn();
    view->OnCmdMsg(ID_LASER_ON);
    EXPECT_NE(m_App.GetBeamGuiding()->IsBeamOn(), beamOn);
    // The check mark follows the new beam state.
    EXPECT_EQ(view->QueryCommand(ID_LASER_ON).m_nCheck, beamOn ? 0 : 1);
}

// ---- Picture export ----

std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, so a missing file fails the comparison
    // instead of throwing.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The BMP of a 6 × 4 client area: rows 1..3 grey level body, row 0 (the last in the file) top.
std::vector<BYTE> ExpectedSnapshot(BYTE body, BYTE top)
{
    // 96 image bytes are 6 × 4 pixels × 4 bytes, and 14 + 40 + 96 = 150. The pixel bits start
    // right after the two headers at 54.
    std::vector<BYTE> bytes = {
        'B', 'M', 150, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 14 + 40 + 96, bits at 54
        40, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0,              // information header: size, width, height
        1, 0, 32, 0, 0, 0, 0, 0, 96, 0, 0, 0,             // planes, bits, no compression, image size
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    // BMP rows run bottom-up, so picture row 3 is written first and row 0 last. 32-bit pixels need
    // no row padding.
    for (int row = 3; row >= 0; --row)
        for (int x = 0; x < 6; ++x) {
            const BYTE level = row == 0 ? top : body;
            bytes.insert(bytes.end(), {level, level, level, 0});  // blue, green, red, 0
        }
    return bytes;
}

TEST_F(DataPointViewTest, ExportWritesEachDataPointWindowAsItShowsThatDataPoint)
{
    Record(0x4000);
    CDataPointDoc* second = Record(0x8000);
    CRunDoc* run = Run();
    Size(ViewOf(second), 6, 4);
    // Data point 2 is the one the window shows when the export begins.
    run->m_CurrentDataPoint = 2;

    // The return value counts the pictures written.
    EXPECT_EQ(run->ExportPictureRange(1, 2), 2);
    const CString directory = run->GetRunDirectory(false);
    // 255 × 0x40 / 256 = 0x3F, 255 × 0x80 / 256 = 0x7F; the top row 255 × 0xFF / 256 = 0xFE.
    EXPECT_EQ(FileBytes(directory + "Morvax0001.BMP"), ExpectedSnapshot(0x3F, 0xFE));
    EXPECT_EQ(FileBytes(directory + "Morvax0002.BMP"), ExpectedSnapshot(0x7F, 0xFE));
    EXPECT_TRUE(m_Host.MessageTexts().empty());
    // The export flag is cleared once the range is done.
    EXPECT_EQ(run->m_PictureExport, 0);
}

TEST_F(DataPointViewTest, ExportDialogRunsTheExportFromItsOkButton)
{
    Record(0x4000);
    CDataPointDoc* second = Record(0x8000);
    CRunDoc* run = Run();
    Size(ViewOf(second), 6, 4);
    run->m_CurrentDataPoint = 2;
    m_Host.QueueDialog()
        .Then([](CDialog& dlg) {
            // The dialog opens with the current data point as both start and stop.
            EXPECT_EQ(dlg.GetDlgItemInt(IDC_EXPORT_START_PICTURE), 2);
            EXPECT_EQ(dlg.GetDlgItemInt(IDC_EXPORT_STOP_PICTURE), 2);
        })
        .Text(IDC_EXPORT_START_PICTURE, "1")
        .Press(IDC_EXPORT_OK);
    ViewOf(second)->OnCmdMsg(ID_SAVE_AS_BMP);
    EXPECT_TRUE(FileExists(run->GetRunDirectory(false) + "Morvax0001.BMP"));
    EXPECT_TRUE(FileExists(run->GetRunDirectory(false) + "Morvax0002.BMP"));
    EXPECT_EQ(run->m_ExportStart, 1);
    // The range taken from the dialog is kept on the run.
    EXPECT_EQ(run->m_ExportStop, 2);
}

TEST_F(DataPointViewTest, FilesThatCannotBeWrittenAreReportedOnceAndTheExportGoesOn)
{
    Record(0x4000);
    CDataPointDoc* second = Record(0x8000);
    CRunDoc* run = Run();
    Size(ViewOf(second), 6, 4);
    run->m_CurrentDataPoint = 2;
    // The export writes into the given directory without creating it, so both files fail.
    run->m_ExportDirectory = m_Dir.Directory() + "missing/folder/";
    m_Host.Clear();

    EXPECT_EQ(run->ExportPictureRange(1, 2), 0);
    EXPECT_EQ(run->GetExportFailureCount(), 2);
    ASSERT_EQ(m_Host.Messages().size(), 1u);
    // One message names the first file that failed and how many of the range are missing.
    EXPECT_NE(m_Host.Messages()[0].text.find("Morvax0001.BMP: cannot be written; 2 of 2 pictures are missing"),
              CString::npos);
}

}  // namespace

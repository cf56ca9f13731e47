/*
 * Checks what CBeamStop::Draw and CBeamPath::DrawAll send to a recording device context, and how
 * EditProperties runs the focus parameters dialog. Draw maps nanometres to view pixels through the
 * view's COverlayMapping, so the test view implements it, and a view without it gets no drawing at
 * all. Each test first creates a CScriptedHost; the dialog tests queue scripted steps (control
 * texts, check values, button presses) that EditProperties plays through, then check its return
 * value and the focus fields. Recorded calls are compared in order by kind, points, pen and brush.
 */
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "beam/BeamStopDlg.h"
#include "framework/RecordingDC.h"
#include "framework/ScriptedHost.h"
#include "framework/View.h"
#include "imaging/Numerics.h"
#include "imaging/SmoothCurve.h"
#include "resource/Resource.h"

#include <gtest/gtest.h>

namespace {

// A view at 100 nm per picture pixel and zoom 1 (the data point view maps through its document).
class CTestOverlayView : public CView, public COverlayMapping {
public:
    // At the default 100 nm per pixel and zoom 1, 2000 nm becomes 20 pixels; at zoom 4 it becomes
    // 80.
    CPoint NmToView(CPoint nm) const override
    {
        return {TruncateToLong(nm.x / m_NmPerPixel * m_Zoom), TruncateToLong(nm.y / m_NmPerPixel * m_Zoom)};
    }
    void OnDraw(CDC*) override {}
    LONG m_NmPerPixel = 100;
    double m_Zoom = 1;
};

// Has no COverlayMapping base, for the case where nothing may be drawn.
class CPlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

PenInfo Pen(int width, COLORREF color)
{
    return PenInfo{PS_SOLID, width, color};
}

// A line call carries exactly its two end points; streaming the call prints it when an expectation
// fails.
void ExpectLine(const DrawCall& call, CPoint from, CPoint to, PenInfo pen)
{
    EXPECT_EQ(call.kind, DrawCall::Line) << call;
    EXPECT_EQ(call.points, (std::vector<CPoint>{from, to})) << call;
    EXPECT_EQ(call.pen, pen) << call;
}

// In view pixels: chord (0, 0) to (40, 0), focus at (20, 5), arrow tip at (30, 5).
CBeamStop PointFocusWithPath()
{
    CBeamStop stop;
    stop.m_Points = {{0, 0}, {4000, 0}};
    stop.m_Position = {2000, 500};
    stop.m_Direction = {1000, 0};
    stop.m_Size = {1, 1};
    stop.m_SpotSize = {600, 400};
    return stop;
}

TEST(BeamStopDraw, PointFocusWithDrawnPath)
{
    CScriptedHost host;
    CTestOverlayView view;
    CRecordingDC dc;
    CBeamStop stop = PointFocusWithPath();
    stop.Draw(&dc, nullptr, &view, false);

    const std::vector<DrawCall>& calls = dc.Calls();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].kind, DrawCall::Polyline);
    EXPECT_EQ(calls[0].points.size(), 11u);  // the 40-pixel chord in 10 steps
    EXPECT_EQ(calls[0].points.back(), CPoint(40, 0));
    EXPECT_EQ(calls[0].pen, Pen(2, RGB(64, 192, 0)));
    // Crosses at the chord ends: green and smaller red at the first control point, red at the
    // last, then the spot ellipse and the orange arrow.
    ExpectLine(calls[1], {-8, 0}, {8, 0}, Pen(2, RGB(0, 255, 0)));
    ExpectLine(calls[2], {0, -8}, {0, 8}, Pen(2, RGB(0, 255, 0)));
    ExpectLine(calls[3], {-6, 0}, {6, 0}, Pen(2, RGB(255, 0, 0)));
    ExpectLine(calls[4], {0, -6}, {0, 6}, Pen(2, RGB(255, 0, 0)));
    ExpectLine(calls[5], {32, 0}, {48, 0}, Pen(2, RGB(255, 0, 0)));
    ExpectLine(calls[6], {40, -8}, {40, 8}, Pen(2, RGB(255, 0, 0)));
    // Spot of 601 x 401 nm is 6 x 4 pixels: drawn at the least size of 10 x 10 around (20, 5).
    EXPECT_EQ(calls[7].kind, DrawCall::Ellipse);
    EXPECT_EQ(calls[7].rect, CRect(15, 0, 25, 10));
    EXPECT_EQ(calls[7].pen, Pen(1, RGB(255, 0, 0)));
    EXPECT_EQ(calls[7].brush, (BrushInfo{false, RGB(255, 0, 0)}));
    ExpectLine(calls[8], {20, 5}, {30, 5}, Pen(2, RGB(255, 192, 0)));
}

TEST(BeamStopDraw, RealizedFocusShowsOnlyItsDarkerSpot)
{
    CScriptedHost host;
    CTestOverlayView view;
    view.m_Zoom = 4;
    CRecordingDC dc;
    CBeamStop stop = PointFocusWithPath();
    stop.m_Size = {2000, 3000};
    // With the last argument true only the spot is drawn, in dark red; its size is m_Size plus the
    // spot size, (2000 + 600, 3000 + 400) nm, centred on (80, 20) at zoom 4.
    stop.Draw(&dc, nullptr, &view, true);
    ASSERT_EQ(dc.Calls().size(), 1u);
    const DrawCall& spot = dc.Calls()[0];
    EXPECT_EQ(spot.kind, DrawCall::Ellipse);
    EXPECT_EQ(spot.rect, CRect(80 - 52, 20 - 68, 80 + 52, 20 + 68));  // (2600, 3400) nm: 26 x 34 pixels at zoom 4
    EXPECT_EQ(spot.brush, (BrushInfo{false, RGB(128, 0, 0)}));
    EXPECT_EQ(spot.pen, Pen(1, RGB(128, 0, 0)));
}

TEST(BeamStopDraw, ScanningFocusOutlineCurveMarkersAndStepLine)
{
    CScriptedHost host;
    CTestOverlayView view;
    CRecordingDC dc;
    CBeamStop stop;
    stop.m_UnitSize = {100, 100};  // one unit is one picture pixel of the view
    stop.m_Position = {1000, 2000};
    stop.m_Direction = {0, -500};
    stop.m_Range = 5000;
    stop.m_Outline = {CPoint{1, 2}, CPoint{3, 2}, CPoint{3, 8}, CPoint{1, 8}};
    stop.m_pCurve = std::make_unique<CSmoothCurve>();
    stop.m_pCurve->m_Extent = 30;
    stop.m_pCurve->m_Degree = 1;
    stop.m_pCurve->m_Coefficients = {1, 10, 0, 20};  // (s + 10, 20)
    stop.m_pMarkers = std::make_unique<std::vector<CPoint>>(std::vector<CPoint>{{5, 6}});
    stop.m_StepStart = {1, 1};
    stop.m_StepEnd = {2, 3};
    stop.Draw(&dc, nullptr, &view, false);

    // Expected order: outline polygon, arrow from (10, 20) to (10, 15) for direction (0, -500) nm,
    // the curve, markers as blue pixels, and the blue line from step start to step end.
    const std::vector<DrawCall>& calls = dc.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, DrawCall::Polygon);
    EXPECT_EQ(calls[0].points, (std::vector<CPoint>{{1, 2}, {3, 2}, {3, 8}, {1, 8}}));
    EXPECT_EQ(calls[0].brush, (BrushInfo{false, RGB(255, 0, 0)}));
    ExpectLine(calls[1], {10, 20}, {10, 15}, Pen(2, RGB(255, 192, 0)));
    // Half the range is 25 units: 51 curve points at s = -25 .. 25.
    EXPECT_EQ(calls[2].kind, DrawCall::Polyline);
    ASSERT_EQ(calls[2].points.size(), 51u);
    // x = s + 10: s = -25 gives -15, s = 25 gives 35, and point 26 is s = 1, giving 11; y stays
    // 20.
    EXPECT_EQ(calls[2].points.front(), CPoint(-15, 20));
    EXPECT_EQ(calls[2].points[26], CPoint(11, 20));
    EXPECT_EQ(calls[2].points.back(), CPoint(35, 20));
    EXPECT_EQ(calls[2].pen, Pen(2, RGB(255, 255, 0)));
    EXPECT_EQ(calls[3].kind, DrawCall::Pixel);
    EXPECT_EQ(calls[3].points, (std::vector<CPoint>{{5, 6}}));
    EXPECT_EQ(calls[3].color, RGB(0, 0, 255));
    ExpectLine(calls[4], {1, 1}, {2, 3}, Pen(2, RGB(0, 0, 255)));
    // The curve's extent 30 covers half the range, 25 units, so the range is kept.
    EXPECT_EQ(stop.m_Range, 5000);
}

TEST(BeamStopDraw, CurveShorterThanTheRangeCutsTheRange)
{
    CScriptedHost host;
    CTestOverlayView view;
    CRecordingDC dc;
    CBeamStop stop;
    stop.m_UnitSize = {100, 100};
    stop.m_Range = 5000;
    stop.m_pCurve = std::make_unique<CSmoothCurve>();
    stop.m_pCurve->m_Extent = 12.5;
    stop.m_pCurve->m_Degree = 1;
    stop.m_pCurve->m_Coefficients = {1, 0, 0, 0};
    stop.Draw(&dc, nullptr, &view, false);
    // Half the range is 25 units but the curve reaches only 12.5, so Draw cuts the range to 2 x
    // 12.5 x 100 nm = 2500 and draws s from -12.5 to 12.5, ending at -12 and 12.
    EXPECT_EQ(stop.m_Range, 2500);
    const std::vector<DrawCall> curve = dc.CallsOf(DrawCall::Polyline);
    ASSERT_EQ(curve.size(), 1u);
    ASSERT_EQ(curve[0].points.size(), 51u);
    EXPECT_EQ(curve[0].points.front(), CPoint(-12, 0));
    EXPECT_EQ(curve[0].points.back(), CPoint(12, 0));
}

TEST(BeamStopDraw, CurveOfNoExtentDrawsNothingAndEnds)
{
    CScriptedHost host;
    CTestOverlayView view;
    CRecordingDC dc;
    CBeamStop stop;
    stop.m_Range = 5000;
    stop.m_pCurve = std::make_unique<CSmoothCurve>();
    stop.m_pCurve->m_Extent = 0;
    stop.Draw(&dc, nullptr, &view, false);
    EXPECT_TRUE(dc.CallsOf(DrawCall::Polyline).empty());
    // With extent 0 there is no curve to draw, and the range is cut to 0 the same way.
    EXPECT_EQ(stop.m_Range, 0);
}

TEST(BeamStopDraw, ViewWithoutOverlayMappingShowsNothing)
{
    CScriptedHost host;
    CPlainView view;
    CRecordingDC dc;
    CBeamStop stop = PointFocusWithPath();
    stop.Draw(&dc, nullptr, &view, false);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(DataPointObjectListDraw, EmptyPathDrawsNothingAndFociDrawInOrder)
{
    CScriptedHost host;
    CTestOverlayView view;
    CRecordingDC dc;
    CBeamPath path;
    // No stops, no calls. Once filled, each realized stop draws only its spot, in list order; the
    // second, at (9000, 9000) nm, is (90, 90) with the least size 10 x 10.
    path.DrawAll(&dc, nullptr, &view, true);
    EXPECT_TRUE(dc.Calls().empty());
    auto* first = new CBeamStop(PointFocusWithPath());
    auto* second = new CBeamStop(PointFocusWithPath());
    second->m_Position = {9000, 9000};
    path.AddStop(first);
    path.AddStop(second);
    path.DrawAll(&dc, nullptr, &view, true);
    ASSERT_EQ(dc.Calls().size(), 2u);
    EXPECT_EQ(dc.Calls()[1].rect, CRect(85, 85, 95, 95));
}

// Direction (60, 80) has length 100 and speed 600 is six times that, the relation the edit cases
// rely on.
CBeamStop FocusToEdit()
{
    CBeamStop stop;
    stop.m_Position = {1000, 2000};
    stop.m_Direction = {60, 80};
    stop.m_Speed = 600;
    stop.m_Size = {5, 6};
    stop.m_Dwell = 200;
    stop.m_Range = 0;
    stop.m_Degree = 5;
    return stop;
}

TEST(BeamStopEdit, DialogShowsTheFocus)
{
    CScriptedHost host;
    CBeamStop stop = FocusToEdit();
    stop.m_Offset = {-7, 8};
    CString position, speed, offset;
    host.QueueDialog()
        .Then([&](CDialog& dlg) {
            position = dlg.GetDlgItemText(IDC_FOCUS_POSITION_X);
            speed = dlg.GetDlgItemText(IDC_FOCUS_SPEED);
            offset = dlg.GetDlgItemText(IDC_FOCUS_OFFSET_X);
        })
        .Press(IDCANCEL);
    // Cancel returns -1 and leaves the focus as it was; the dialog showed the fields as decimal
    // text.
    EXPECT_EQ(stop.EditProperties(true), -1);
    ASSERT_EQ(host.Dialogs().size(), 1u);
    EXPECT_EQ(host.Dialogs()[0].templateId, 138u);
    EXPECT_EQ(host.Dialogs()[0].caption, "Beamstop Parameters");
    EXPECT_EQ(position, "1000");
    EXPECT_EQ(speed, "600");
    EXPECT_EQ(offset, "-7");
    EXPECT_EQ(stop.m_Direction, CPoint(60, 80));
}

TEST(BeamStopEdit, NewSpeedRescalesTheDirection)
{
    CScriptedHost host;
    CBeamStop stop = FocusToEdit();
    // Doubling the speed from 600 to 1200 scales the direction by the same factor, (60, 80) to
    // (120, 160).
    host.QueueDialog().Text(IDC_FOCUS_SPEED, "1200").Press(IDOK);
    EXPECT_EQ(stop.EditProperties(true), 0);
    EXPECT_EQ(stop.m_Direction, CPoint(120, 160));
    EXPECT_EQ(stop.m_Speed, 1200);
}

TEST(BeamStopEdit, NewDirectionGivesItsSpeed)
{
    CScriptedHost host;
    CBeamStop stop = FocusToEdit();
    // A direction of length 500 gives speed 6 x 500 = 3000.
    host.QueueDialog().Text(IDC_FOCUS_DIRECTION_X, "300").Text(IDC_FOCUS_DIRECTION_Y, "400").Press(IDOK);
    EXPECT_EQ(stop.EditProperties(true), 0);
    EXPECT_EQ(stop.m_Direction, CPoint(300, 400));
    EXPECT_EQ(stop.m_Speed, 3000);
}

TEST(BeamStopEdit, TakesEveryValueAndReturnsTheUpdateAllMask)
{
    CScriptedHost host;
    CBeamStop stop = FocusToEdit();
    host.QueueDialog()
        .Text(IDC_FOCUS_POSITION_X, "-1000000")
        .Text(IDC_FOCUS_POSITION_Y, "5")
        .Text(IDC_FOCUS_SIZE_X, "100000")
        .Text(IDC_FOCUS_SIZE_Y, "0")
        .Text(IDC_FOCUS_DWELL_TIME, "10000")
        .Text(IDC_FOCUS_RANGE, "4000")
        .Text(IDC_FOCUS_DEGREE, "100")
        .Text(IDC_FOCUS_OFFSET_X, "-100000")
        .Text(IDC_FOCUS_OFFSET_Y, "100000")
        .Value(IDC_FOCUS_UPDATE_ALL_SHAPE, 1)
        .Value(IDC_FOCUS_UPDATE_ALL_DWELL, 1)
        .Press(IDOK);
    // Mask 3 is the shape box (1) plus the dwell box (2); speed stays 600 since neither speed nor
    // direction changed.
    EXPECT_EQ(stop.EditProperties(true), 3);
    EXPECT_EQ(stop.m_Position, CPoint(-1000000, 5));
    EXPECT_EQ(stop.m_Size, CPoint(100000, 0));
    EXPECT_EQ(stop.m_Dwell, 10000);
    EXPECT_EQ(stop.m_Range, 4000);
    EXPECT_EQ(stop.m_Degree, 100);
    EXPECT_EQ(stop.m_Offset, CPoint(-100000, 100000));
    EXPECT_EQ(stop.m_Speed, 600);
    // m_Rect bounds the position and the arrow tip (position + direction), widened by 1000 nm on
    // each side: x from -1000000 - 1000 to -999940 + 1000, y from 5 - 1000 to 85 + 1000; the size
    // does not enter.
    EXPECT_EQ(stop.m_Rect, CRect(-1001000, -995, -998940, 1085));
}

TEST(BeamStopEdit, OnlyTheDwellBoxGivesMaskTwo)
{
    CScriptedHost host;
    CBeamStop stop = FocusToEdit();
    host.QueueDialog().Value(IDC_FOCUS_UPDATE_ALL_DWELL, 1).Press(IDOK);
    EXPECT_EQ(stop.EditProperties(true), 2);
}

TEST(BeamStopEdit, OkWithoutApplyChangesNothing)
{
    CScriptedHost host;
    CBeamStop stop = FocusToEdit();
    host.QueueDialog().Text(IDC_FOCUS_SPEED, "1200").Press(IDOK);
    // With false, even OK returns -1 and the entered speed is not taken.
    EXPECT_EQ(stop.EditProperties(false), -1);
    EXPECT_EQ(stop.m_Speed, 600);
    EXPECT_EQ(stop.m_Direction, CPoint(60, 80));
}

TEST(BeamStopEdit, ValuesOutOfRangeAreRefused)
{
    const struct {
        int control;
        const char* text;
        const char* message;
    } cases[] = {
        {IDC_FOCUS_DEGREE, "0", "Please enter an integer between 1 and 100."},
        {IDC_FOCUS_POSITION_Y, "1000001", "Please enter an integer between -1000000 and 1000000."},
        {IDC_FOCUS_SIZE_X, "-1", "Please enter an integer between 0 and 100000."},
        {IDC_FOCUS_DWELL_TIME, "10001", "Please enter an integer between 0 and 10000."},
        {IDC_FOCUS_SPEED, "1000001", "Please enter an integer between 0 and 1000000."},
        {IDC_FOCUS_OFFSET_Y, "-100001", "Please enter an integer between -100000 and 100000."},
    };
    for (const auto& c : cases) {
        CScriptedHost host;
        CBeamStop stop = FocusToEdit();
        // The first OK is refused with one range message; the queued Cancel then closes the
        // dialog, returning -1 with the focus unchanged.
        host.QueueDialog().Text(c.control, c.text).Press(IDOK).Press(IDCANCEL);
        EXPECT_EQ(stop.EditProperties(true), -1) << c.text;
        EXPECT_EQ(host.MessageTexts(), std::vector<CString>{c.message});
        EXPECT_EQ(stop.m_Position, CPoint(1000, 2000));
    }
}

}  // namespace

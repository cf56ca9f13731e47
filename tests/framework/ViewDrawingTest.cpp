/*
 * Tests a scroll view inside an MDI child frame: scroll limits and coordinate conversion, painting
 * recorded with its pens, brushes and scroll origin, and fitting the frame to the scroll size; it
 * also checks the pixel layout of a bitmap. The fixture builds the frame from a creation context
 * that names the picture view, sizes it to 300 x 200 and gives the view a 1000 x 800 scroll area.
 */
#include "framework/Frame.h"
#include "framework/RecordingDC.h"
#include "framework/ScriptedHost.h"
#include "framework/View.h"

#include <gtest/gtest.h>

namespace {

// Draws a line and a filled ellipse at fixed logical places, as overlays do.
class CPictureView : public CScrollView {
    DECLARE_DYNCREATE(CPictureView)
public:
    // Keeps the clip box for the paint test, then puts back the previous pen and brush before the
    // last fill, so that fill must carry the default pen.
    void OnDraw(CDC* pDC) override
    {
        CRect clip;
        pDC->GetClipBox(&clip);
        m_Clip = clip;
        CPen pen(PS_SOLID, 2, RGB(255, 192, 0));
        CBrush brush(RGB(255, 0, 0));
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->MoveTo(10, 20);
        pDC->LineTo(110, 20);
        pDC->Ellipse(CRect(50, 50, 60, 60));
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
        pDC->FillSolidRect(CRect(0, 0, 5, 5), RGB(128, 128, 128));
    }
    CRect m_Clip;
};
IMPLEMENT_DYNCREATE(CPictureView, CScrollView)

struct ScrolledView : ::testing::Test {
    void SetUp() override
    {
        frame = new CMDIChildWnd;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CPictureView);
        ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &context));
        frame->MoveWindow(CRect(0, 0, 300, 200));
        view = static_cast<CPictureView*>(frame->GetChildren().front());
        // Against the 300 x 200 client, this scroll area allows positions up to 700 across and 600
        // down.
        view->SetScrollSizes(MM_TEXT, CSize(1000, 800));
    }
    void TearDown() override { frame->DestroyWindow(); }

    CScriptedHost host;
    CMDIChildWnd* frame = nullptr;
    CPictureView* view = nullptr;
};

TEST_F(ScrolledView, ScrollPositionIsKeptWithinTheAreaAndConvertsCoordinates)
{
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 300, 200));
    EXPECT_EQ(view->GetPageSize(), CSize(100, 80));
    EXPECT_EQ(view->GetLineSize(), CSize(10, 8));

    // 5000 is held to 1000 - 300 = 700 and -3 to 0; a page down then adds 80.
    view->ScrollToPosition(CPoint(5000, -3));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(700, 0));
    view->OnVScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(700, 80));
    // Conversion adds or removes the scroll position: 10 + 700 and 10 + 80.
    EXPECT_EQ(view->ClientToLogical(CPoint(10, 10)), CPoint(710, 90));
    EXPECT_EQ(view->LogicalToClient(CPoint(710, 90)), CPoint(10, 10));

    // A larger window lowers the largest position.
    frame->MoveWindow(CRect(0, 0, 900, 200));
    // At 900 wide the largest x position is 1000 - 900 = 100, so 700 drops to 100.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(100, 80));
}

TEST_F(ScrolledView, PaintingRecordsEveryCallWithPenBrushAndScrollOrigin)
{
    view->ScrollToPosition(CPoint(40, 30));
    CRecordingDC dc(CRect(0, 0, 300, 200));
    view->Paint(dc);
    // The clip box is the 300 x 200 device area moved by the scroll position 40, 30, and the
    // viewport origin is the negative of that position.
    EXPECT_EQ(view->m_Clip, CRect(40, 30, 340, 230));
    ASSERT_EQ(dc.Calls().size(), 3u);

    const DrawCall& line = dc.Calls()[0];
    EXPECT_EQ(line.kind, DrawCall::Line);
    EXPECT_EQ(line.points, (std::vector<CPoint>{{10, 20}, {110, 20}}));
    EXPECT_EQ(line.pen, (PenInfo{PS_SOLID, 2, RGB(255, 192, 0)}));
    EXPECT_EQ(line.viewportOrg, CPoint(-40, -30));

    const DrawCall& ellipse = dc.Calls()[1];
    EXPECT_EQ(ellipse.kind, DrawCall::Ellipse);
    EXPECT_EQ(ellipse.brush, (BrushInfo{false, RGB(255, 0, 0)}));

    // The selections were undone: the fill sees the default pen.
    const DrawCall& fill = dc.Calls()[2];
    EXPECT_EQ(fill.pen, PenInfo());
    EXPECT_EQ(fill.color, RGB(128, 128, 128));
    EXPECT_FALSE(view->GetUpdateRect(nullptr));
}

TEST_F(ScrolledView, ResizeParentToFitShrinksTheFrameOnlyWhenAsked)
{
    view->SetScrollSizes(MM_TEXT, CSize(250, 500));
    // With true the frame only shrinks: the width falls from 300 to 250 and the height stays 200
    // instead of growing to 500. With false the frame takes the full 250 x 500.
    view->ResizeParentToFit(true);
    CRect rect;
    frame->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(250, 200));
    view->ResizeParentToFit(false);
    frame->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(250, 500));
}

TEST(Bitmap, PixelsAreRedGreenBlueFromTheHighByteDown)
{
    CBitmap bitmap(2, 1);
    bitmap.SetPixel(1, 0, CBitmap::PixelOf(RGB(0x11, 0x22, 0x33)));
    EXPECT_EQ(bitmap.GetPixel(1, 0), 0x00112233u);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(bitmap.GetBits());
    // Byte 4 starts the second pixel, and its blue byte comes first.
    EXPECT_EQ(bytes[4], 0x33);  // blue first in memory
    EXPECT_EQ(CBitmap::ColorOf(bitmap.GetPixel(1, 0)), RGB(0x11, 0x22, 0x33));
}

}  // namespace

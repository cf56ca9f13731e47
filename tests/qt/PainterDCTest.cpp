/*
 * Checks that CQtDC paints a scrolled view onto a QImage at the right device pixels. CShapesView
 * draws a solid background, a pen-and-brush rectangle, a frame, a single pixel and a 2×2 bitmap
 * stretched to 4×4, all at fixed logical places. The view is scrolled by (10, 20), so every
 * expected pixel sits at its logical place minus that offset. The clip box that OnDraw records
 * shows the offset from the logical side.
 */
#include "framework/View.h"
#include "qt/QtDC.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A scrolled view drawing each kind of shape at known logical places.
class CShapesView : public CScrollView {
public:
    CShapesView()
    {
        // The test expects 0x00102030 to appear as red 0x10, green 0x20 and blue 0x30, fully
        // opaque, even though the top byte is zero.
        m_Bitmap.SetPixel(0, 0, 0x00102030);
        m_Bitmap.SetPixel(1, 0, 0x00405060);
        m_Bitmap.SetPixel(0, 1, 0x00708090);
        m_Bitmap.SetPixel(1, 1, 0x00A0B0C0);
    }

    void OnDraw(CDC* pDC) override
    {
        // Recording the logical clip box lets the test see the scroll offset: the device area
        // (0,0)–(100,100) plus (10,20) gives (10,20,110,120).
        pDC->GetClipBox(&m_ClipBox);
        pDC->FillSolidRect(0, 0, 200, 200, kBlue);
        CPen pen(PS_SOLID, 1, kGreen);
        CBrush brush(kRed);
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        // With a 1-pixel green pen, the outline covers logical x 20..29 and y 30..39, which is
        // device 10..19 and 10..19; the inside is red.
        pDC->Rectangle(20, 30, 30, 40);
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
        CBrush frame(kWhite);
        // The frame covers logical 60..65 × 30..35, which is device 50..55 × 10..15, with only its
        // edge painted white.
        pDC->FrameRect(CRect(60, 30, 66, 36), &frame);
        pDC->SetPixel(15, 25, kWhite);
        // The 2×2 source is stretched to 4×4 at logical (50,50), which is device 40..43 × 30..33,
        // so each source pixel fills a 2×2 block.
        pDC->StretchBlt(50, 50, 4, 4, m_Bitmap, 0, 0, 2, 2);
    }

    CBitmap m_Bitmap{2, 2};
    CRect m_ClipBox;
};

QRgb Rgb(COLORREF color)
{
    // qRgb sets alpha to 255, so the expected values are opaque, as the painted image's pixels
    // must be.
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

TEST(PainterDC, PaintsAScrolledViewOntoAnImageAtItsDevicePositions)
{
    CShapesView view;
    view.MoveWindow(0, 0, 100, 100);
    view.SetScrollSizes(MM_TEXT, CSize(200, 200));
    view.ScrollToPosition(CPoint(10, 20));  // device = logical - (10, 20)

    // The format of window surfaces: a bitmap's pixels must arrive opaque.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // The black fill makes any pixel the view leaves unpainted differ from the blue the test
    // expects there.
    image.fill(Qt::black);
    {
        // The painter lives only in this block, so painting ends before the image is read.
        QPainter painter(&image);
        CQtDC dc(painter, QRect(0, 0, 100, 100));
        view.Paint(dc);
    }
    EXPECT_EQ(view.m_ClipBox, CRect(10, 20, 110, 120));

    struct Case {
        int x, y;
        QRgb expected;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, Rgb(kBlue), "background"},
        {10, 10, Rgb(kGreen), "rectangle's top left corner"},
        {19, 19, Rgb(kGreen), "rectangle's bottom right corner, one inside right and bottom"},
        {20, 15, Rgb(kBlue), "right of the rectangle"},
        {15, 20, Rgb(kBlue), "below the rectangle"},
        {15, 15, Rgb(kRed), "rectangle's inside, brush colour"},
        {50, 10, Rgb(kWhite), "frame's top left"},
        {55, 15, Rgb(kWhite), "frame's bottom right"},
        {52, 12, Rgb(kBlue), "inside the frame"},
        {5, 5, Rgb(kWhite), "pixel"},
        {40, 30, qRgb(0x10, 0x20, 0x30), "bitmap (0,0), doubled"},
        {41, 31, qRgb(0x10, 0x20, 0x30), "bitmap (0,0), doubled"},
        {42, 30, qRgb(0x40, 0x50, 0x60), "bitmap (1,0)"},
        {41, 32, qRgb(0x70, 0x80, 0x90), "bitmap (0,1)"},
        {43, 33, qRgb(0xA0, 0xB0, 0xC0), "bitmap (1,1)"},
        {44, 30, Rgb(kBlue), "right of the bitmap"},
    };
    // Each failure names its case and its device coordinates.
    for (const Case& c : cases)
        EXPECT_EQ(image.pixel(c.x, c.y), c.expected) << c.what << " at " << c.x << "," << c.y;
}

}  // namespace

// The off-screen device context: fills and frames within the clip, lines without their end point,
// wide pens, filled shapes inside their outlines, and blits that pick the nearest source pixel.

#include "framework/BitmapDC.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The bitmap as rows of characters: '.' black, '#' white, '?' anything else.
std::string Rows(const CBitmap& bitmap)
{
    std::string rows;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const uint32_t p = bitmap.GetPixel(x, y);
            rows += p == 0 ? '.' : p == kWhite ? '#' : '?';
        }
        rows += '\n';
    }
    return rows;
}

TEST(BitmapDCTest, FillsAndFramesLandAtTheViewportWithinTheClip)
{
    CBitmap bitmap(6, 4);
    CBitmapDC dc(bitmap);
    dc.SetViewportOrg(-1, 0);  // scrolled one pixel to the right
    dc.SetDeviceClip(CRect(0, 0, 5, 4));
    dc.FillSolidRect(CRect(2, 1, 9, 3), RGB(255, 255, 255));
    CBrush white(RGB(255, 255, 255));
    dc.FrameRect(CRect(0, 0, 3, 4), &white);
    EXPECT_EQ(Rows(bitmap),
              "##....\n"
              ".####.\n"
              ".####.\n"
              "##....\n");
}

TEST(BitmapDCTest, LinesLeaveOutTheirEndPointAndWidePensAreCentred)
{
    CBitmap bitmap(7, 5);
    CBitmapDC dc(bitmap);
    CPen thin(PS_SOLID, 1, RGB(255, 255, 255));
    dc.SelectObject(&thin);
    dc.MoveTo(0, 0);
    dc.LineTo(4, 0);
    dc.LineTo(4, 2);
    CPen wide(PS_SOLID, 3, RGB(255, 255, 255));
    dc.SelectObject(&wide);
    dc.MoveTo(1, 3);
    dc.LineTo(2, 3);
    EXPECT_EQ(Rows(bitmap),
              "#####..\n"
              "....#..\n"
              "###....\n"
              "###....\n"
              "###....\n");
}

TEST(BitmapDCTest, FilledShapesStayInsideTheirRectangles)
{
    CBitmap bitmap(6, 6);
    CBitmapDC dc(bitmap);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CBrush brush(RGB(255, 255, 255));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.Ellipse(CRect(1, 1, 5, 5));
    EXPECT_EQ(Rows(bitmap),
              "......\n"
              "..##..\n"
              ".####.\n"
              ".####.\n"
              "..##..\n"
              "......\n");
    CBitmap triangle(4, 4);
    CBitmapDC triangleDC(triangle);
    triangleDC.SelectObject(&brush);
    triangleDC.SelectStockObject(NULL_PEN);
    const CPoint corners[] = {CPoint(0, 0), CPoint(4, 0), CPoint(0, 4)};
    triangleDC.Polygon(corners, 3);
    // Pixels whose centres lie on the slanted edge are outside.
    EXPECT_EQ(Rows(triangle),
              "###.\n"
              "##..\n"
              "#...\n"
              "....\n");
}

TEST(BitmapDCTest, StretchedBlitsRepeatTheNearestSourcePixel)
{
    CBitmap source(2, 1);
    source.SetPixel(1, 0, kWhite);
    CBitmap bitmap(5, 2);
    CBitmapDC dc(bitmap);
    dc.StretchBlt(0, 0, 4, 2, source, 0, 0, 2, 1);
    EXPECT_EQ(Rows(bitmap),
              "..##.\n"
              "..##.\n");
}

}  // namespace

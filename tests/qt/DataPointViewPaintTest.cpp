// The data point view painted through the painter device context shows the composed picture exactly
// as the off-screen device context of the picture export draws it, zoomed and scrolled.

#include "datapoint/DataPointDoc.h"
#include "framework/BitmapDC.h"
#include "qt/QtDC.h"
#include "ui/DataPointView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(DataPointViewPaint, PainterAndOffscreenDrawingShowTheSamePicture)
{
    CAcquisitionParams params;
    params.m_Width = 40;
    params.m_Height = 30;
    params.m_SeparateLaserImage = 0;
    CDataPointDoc dp(params);
    dp.m_bAutoDelete = false;
    for (WORD y = 0; y < 30; ++y)
        for (WORD x = 0; x < 40; ++x) dp.m_pCell->Set16(x, y, static_cast<WORD>(x * 1500 + y * 700));

    CDataPointView view;
    view.m_bAutoDelete = false;
    dp.AddView(&view);
    view.SetZoomLevel(-2);  // 4 screen pixels per picture pixel
    view.OnInitialUpdate();
    view.MoveWindow(0, 0, 50, 40);
    view.ScrollToPosition(CPoint(13, 21));

    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        CQtDC dc(painter, QRect(0, 0, 50, 40));
        view.Paint(dc);
    }
    CBitmap bitmap(50, 40);
    CBitmapDC offscreen(bitmap);
    view.Paint(offscreen);

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, bitmap.GetPixel(x, y)) << x << ", " << y;
    // Client (0, 0) is logical (13, 21): picture pixel (3, 5), value 3 × 1500 + 5 × 700 = 0x1F40.
    EXPECT_EQ(bitmap.GetPixel(0, 0), 0x1E1E1Eu);  // 255 × 0x1F / 256
    dp.RemoveView(&view);
}

}  // namespace

// The data point window on Qt: the composed picture and the overlays as they reach the screen,
// checked at key pixels on the offscreen platform.

#include "QtProgram.h"

#include "datapoint/DataPointDoc.h"
#include "framework/Frame.h"
#include "run/RunDoc.h"
#include "ui/DataPointView.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST_F(QtProgram, DataPointWindowShowsTheComposedPictureAndItsOverlays)
{
    ASSERT_TRUE(app.InitInstance());
    app.m_StoreDataPoints = false;
    CRunDoc* run = app.GetActiveRunDoc();
    CAcquisitionParams params;
    params.m_Width = 12;
    params.m_Height = 8;
    params.m_CellBinning = 1;
    params.m_SeparateLaserImage = 0;
    auto dp = std::make_unique<CDataPointDoc>(params);
    dp->m_pCell->Set16(1, 1, 0x8000);
    dp->m_pCell->Set16(11, 7, 0xFFFF);
    dp->m_DetectionRegion = CRect(4, 2, 8, 6);
    CDataPointDoc* added = dp.get();
    run->AddDataPoint(std::move(dp));

    auto* view = DynamicDowncast<CDataPointView>(added->GetFirstView());
    ASSERT_NE(view, nullptr);
    view->SetZoomLevel(-3);  // each picture pixel 8 × 8 screen pixels
    view->OnInitialUpdate();
    // The window had shrunk to the unzoomed picture: room for the zoomed one.
    view->GetParentFrame()->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto* widget = qobject_cast<QAbstractScrollArea*>(QtWndPeer::Of(view)->Widget());
    ASSERT_NE(widget, nullptr);
    QCoreApplication::processEvents();
    const QImage shown = widget->viewport()->grab().toImage();
    ASSERT_GE(shown.width(), 98);
    ASSERT_GE(shown.height(), 66);

    // Only the cell layer: grey scale, 0x8000 shows as 0xFF × 0x80 / 256 = 127.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(8, 8), qRgb(127, 127, 127));
    EXPECT_EQ(shown.pixel(15, 15), qRgb(127, 127, 127));
    EXPECT_EQ(shown.pixel(16, 15), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(95, 63), qRgb(254, 254, 254));
    // The detection region framed in red on the picture pixels (4, 2) .. (8, 6).
    EXPECT_EQ(shown.pixel(32, 30), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(63, 47), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(40, 30), qRgb(0, 0, 0));
    // The picture's right and bottom edge one pixel outside it in grey; black beyond the picture.
    EXPECT_EQ(shown.pixel(97, 20), qRgb(128, 128, 128));
    EXPECT_EQ(shown.pixel(20, 65), qRgb(128, 128, 128));
    EXPECT_EQ(shown.pixel(96, 20), qRgb(0, 0, 0));
}

}  // namespace

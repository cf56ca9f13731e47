// The acquisition cycle on Aravis's fake camera: frames arrive pixel-exact in the data point's cell
// picture, and a camera that goes away under the cycle is handled as any camera library error.

#include "AcquisitionFixture.h"

#include "platform/AravisCamera.h"

#include <algorithm>

namespace {

// The fake camera's Mono16 diagonal ramp at its unit exposure (10 ms): pixel (x, y) of frame n is
// 256 (x + y + n) mod 65535.
uint16_t RampValue(uint16_t first, WORD x, WORD y)
{
    return static_cast<uint16_t>((first + 256u * unsigned(x + y)) % 65535u);
}

class AravisAcquisitionTest : public AcquisitionFixture {
protected:
    // The program closes its camera before the library goes.
    ~AravisAcquisitionTest() override { m_pApp.reset(); }

    void StartWithFakeCamera()
    {
        Start(CMorvaxApp::Devices::Aravis);
        ASSERT_EQ(Acquisition().m_CameraKind, CAcquisition::kFliCamera);
        Acquisition().m_Params.m_CellExposure = 10;
    }

    AravisCamera m_Aravis{AravisCamera::kFakeCameraId};
    ScopedCameraLibrary m_UseAravis{&m_Aravis};
};

TEST_F(AravisAcquisitionTest, FakeCameraFramesArrivePixelExactInTheCellPicture)
{
    StartWithFakeCamera();
    Acquisition().m_Params.m_CellBinning = 2;
    m_pApp->TogglePlay();
    RecordUntil(2);
    for (int n : {1, 2}) {
        const CImage& cell = *DataPoint(n).GetCellImage();
        ASSERT_EQ(cell.Width(), 16u);
        ASSERT_EQ(cell.Height(), 8u);
        EXPECT_TRUE(DataPoint(n).m_Messages.empty());
        const uint16_t first = cell.Get16(0, 0);
        for (WORD y = 0; y < 8; ++y)
            for (WORD x = 0; x < 16; ++x)
                ASSERT_EQ(cell.Get16(x, y), RampValue(first, x, y)) << "data point " << n << " at " << x << ", " << y;
    }
    EXPECT_NE(DataPoint(1).GetCellImage()->Get16(0, 0), DataPoint(2).GetCellImage()->Get16(0, 0));  // two frames
}

TEST_F(AravisAcquisitionTest, ACameraClosedUnderTheCycleSwitchesToTestSources)
{
    StartWithFakeCamera();
    m_pApp->TogglePlay();
    RecordUntil(1);
    ASSERT_TRUE(DataPoint(1).m_Messages.empty());

    // The acquisition holds the first handle of this library.
    ASSERT_EQ(m_Aravis.Close(1), CameraStatus::kOk);
    RecordUntil(3);
    EXPECT_EQ(Acquisition().m_CameraKind, CAcquisition::kCameraFailed);
    EXPECT_EQ(DataPoint(2).m_Messages, "CAcquisition : OnIdle CellImage : FLILib Error");
    const CImage& failed = *DataPoint(2).GetCellImage();
    EXPECT_TRUE(std::all_of(failed.Buffer16(), failed.Buffer16() + failed.PixelCount(), [](WORD v) { return v == 0; }));
    EXPECT_TRUE(DataPoint(3).m_Messages.empty());  // the test sources go on without a message
}

}  // namespace

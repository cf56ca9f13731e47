/*
 * Checks the simulated camera library and the simulated camera server against a scene that paints
 * each pixel with its sensor position, so a picture shows which window and binning produced it. A
 * fixture puts in place a virtual clock and the scene for each test, which lets exposure times be
 * checked as clock ticks. The tests cover device listing, frame geometry, planned failures, short
 * frames, the server's state changes from exposing to image ready, its read-out order, checked
 * against unchecked calls, and the server factory.
 */
#include "platform/Clock.h"
#include "platform/SimulatedCamera.h"
#include "platform/SimulatedCameraServer.h"
#include "platform/SimulatedScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Paints every pixel with its sensor position and the exposure, so that a picture tells which
// window, binning and exposure it was taken with.
class PositionScene : public SimulatedScene {
public:
    // Binned output pixel (x, y) comes from sensor column originX + x * binning and row originY +
    // y * binning.
    void Render(const SceneExposure& e, uint16_t* out) const override
    {
        ++renders;
        last = e;
        const int32_t w = e.width / e.binning, h = e.height / e.binning;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                out[y * w + x] = static_cast<uint16_t>((e.originX + x * e.binning) % 256 * 256 +
                                                       (e.originY + y * e.binning) % 256);
    }
    // The value Render writes for a sensor position; for example (100, 40) gives 100 * 256 + 40 =
    // 25640.
    static uint16_t At(int32_t sensorX, int32_t sensorY)
    {
        return static_cast<uint16_t>(sensorX % 256 * 256 + sensorY % 256);
    }
    // Mutable so that the const Render can count calls and keep the last exposure.
    mutable int renders = 0;
    mutable SceneExposure last;
};

class SimulatedCameraTest : public ::testing::Test {
protected:
    // The scene is taken away again in the destructor, so that no later test is left with this
    // fixture's destroyed scene.
    SimulatedCameraTest() { SetCurrentScene(&m_Scene); }
    ~SimulatedCameraTest() override { SetCurrentScene(nullptr); }

    VirtualClock m_Clock;
    // Declared after m_Clock, so it is built once the clock exists and is undone before the clock
    // is destroyed.
    ScopedClock m_UseClock{m_Clock};
    PositionScene m_Scene;
};

TEST_F(SimulatedCameraTest, ReportsOneCameraWithTheSceneSensor)
{
    SimulatedCamera camera;
    std::vector<std::string> devices;
    ASSERT_EQ(camera.ListDevices(CameraLibrary::kUsbCameraDomain, devices), CameraStatus::kOk);
    ASSERT_EQ(devices, std::vector<std::string>{"sim0;Simulated camera"});
    CameraLibrary::Handle handle = 0;
    ASSERT_EQ(camera.Open(handle, "sim0", CameraLibrary::kUsbCameraDomain), CameraStatus::kOk);
    int32_t area[4];
    ASSERT_EQ(camera.GetVisibleArea(handle, area[0], area[1], area[2], area[3]), CameraStatus::kOk);
    EXPECT_EQ(area[0], 0);
    EXPECT_GE(area[2], 2590);
    EXPECT_GE(area[3], 1360);
    EXPECT_EQ(camera.Open(handle, "usb7", CameraLibrary::kUsbCameraDomain), CameraStatus::kNoDevice);

    camera.SetAttached(false);
    EXPECT_EQ(camera.ListDevices(CameraLibrary::kUsbCameraDomain, devices), CameraStatus::kOk);
    EXPECT_TRUE(devices.empty());
}

TEST_F(SimulatedCameraTest, FrameHonoursWindowBinningAndExposureAndTakesTheExposureTime)
{
    SimulatedCamera camera;
    CameraLibrary::Handle handle = 0;
    ASSERT_EQ(camera.Open(handle, "sim0", CameraLibrary::kUsbCameraDomain), CameraStatus::kOk);
    // An 8 x 6 window, binned 2 x 2 into 4 x 3 = 12 pixels, which is 24 bytes.
    ASSERT_EQ(camera.SetImageArea(handle, 100, 40, 108, 46), CameraStatus::kOk);
    ASSERT_EQ(camera.SetHBin(handle, 2), CameraStatus::kOk);
    ASSERT_EQ(camera.SetVBin(handle, 2), CameraStatus::kOk);
    ASSERT_EQ(camera.SetExposureTime(handle, 250), CameraStatus::kOk);
    std::vector<uint16_t> frame(4 * 3);
    size_t bytes = 0;
    const uint32_t before = m_Clock.TickCount();
    ASSERT_EQ(camera.GrabFrame(handle, frame.data(), frame.size(), bytes), CameraStatus::kOk);
    // The grab moves the virtual clock forward by exactly the 250 ms exposure.
    EXPECT_EQ(m_Clock.TickCount() - before, 250u);
    EXPECT_EQ(bytes, 2u * 12);
    EXPECT_EQ(m_Scene.last.exposureMs, 250);
    EXPECT_EQ(frame[0], PositionScene::At(100, 40));
    // Row 2, column 3 of the binned frame is sensor (100 + 3 * 2, 40 + 2 * 2) = (106, 44).
    EXPECT_EQ(frame[4 * 2 + 3], PositionScene::At(106, 44));

    // A window beyond the sensor and a binning beyond 16 are refused and change nothing.
    EXPECT_EQ(camera.SetImageArea(handle, 0, 0, SimulatedScene::kSensorColumns + 1, 10), CameraStatus::kBadArgument);
    EXPECT_EQ(camera.SetHBin(handle, 17), CameraStatus::kBadArgument);
    ASSERT_EQ(camera.GrabFrame(handle, frame.data(), frame.size(), bytes), CameraStatus::kOk);
    // The refused settings left the 4 x 3 window as it was.
    EXPECT_EQ(bytes, 2u * 12);
}

TEST_F(SimulatedCameraTest, PlannedFailuresAndShortFrames)
{
    SimulatedCamera camera;
    CameraLibrary::Handle handle = 0;
    ASSERT_EQ(camera.Open(handle, "sim0", CameraLibrary::kUsbCameraDomain), CameraStatus::kOk);
    ASSERT_EQ(camera.SetImageArea(handle, 0, 0, 4, 4), CameraStatus::kOk);
    // Only the second GrabFrame fails; the calls before and after it succeed.
    camera.FailCallAt("GrabFrame", 2);
    std::vector<uint16_t> frame(16);
    size_t bytes = 0;
    EXPECT_EQ(camera.GrabFrame(handle, frame.data(), frame.size(), bytes), CameraStatus::kOk);
    EXPECT_EQ(camera.GrabFrame(handle, frame.data(), frame.size(), bytes), CameraStatus::kIoError);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(camera.GrabFrame(handle, frame.data(), frame.size(), bytes), CameraStatus::kOk);
    camera.SetShortFrames(true);
    EXPECT_EQ(camera.GrabFrame(handle, frame.data(), frame.size(), bytes), CameraStatus::kOk);
    // A short frame gives 15 of the window's 16 pixels.
    EXPECT_EQ(bytes, 2u * 15);
    EXPECT_EQ(camera.Calls().front(), "Open(sim0, 258)");
}

class SimulatedCameraServerTest : public SimulatedCameraTest {
protected:
    void Initialize()
    {
        // Binned 2 x 2 from (10, 20), 3 x 2 binned pixels cover sensor columns 10, 12 and 14 and
        // rows 20 and 22.
        ASSERT_EQ(m_Server.RawInitialize("ap9e_pci.ini", -1, -1), CameraServerStatus::kOk);
        m_Server.RawPutBinX(2);
        m_Server.RawPutBinY(2);
        m_Server.RawPutStartX(10);
        m_Server.RawPutStartY(20);
        m_Server.RawPutNumX(3);
        m_Server.RawPutNumY(2);
    }
    SimulatedCameraServer m_Server;
};

TEST_F(SimulatedCameraServerTest, StatusGoesFromIdleToImageReadyAfterTheExposureTime)
{
    Initialize();
    EXPECT_EQ(m_Server.Status(), CameraServerState::kIdle);
    m_Server.Prepare();
    m_Server.Arm(-1);
    // 0.1 s becomes a 100 ms exposure on the virtual clock, and the image is ready exactly at its
    // end.
    m_Server.Expose(0.1, 1);
    EXPECT_EQ(m_Server.Status(), CameraServerState::kExposing);
    m_Clock.Advance(99);
    EXPECT_EQ(m_Server.Status(), CameraServerState::kExposing);
    m_Clock.Advance(1);
    EXPECT_EQ(m_Server.Status(), CameraServerState::kImageReady);
    EXPECT_EQ(m_Scene.last.exposureMs, 100);
}

TEST_F(SimulatedCameraServerTest, ImageComesLastRowFirstWithFifteenBitPixels)
{
    Initialize();
    m_Server.Expose(0.01, 1);
    std::vector<uint16_t> image(6);
    m_Server.ReadImage(image.data(), image.size());
    // Rows of the window: sensor rows 20 and 22; columns 10, 12, 14.
    EXPECT_EQ(image[0], PositionScene::At(10, 22) >> 1);
    // The last row comes first, and each pixel is shifted right by one bit.
    EXPECT_EQ(image[5], PositionScene::At(14, 20) >> 1);
    // A buffer smaller than the read-out is refused, not overrun.
    EXPECT_THROW(m_Server.ReadImage(image.data(), 5), CameraServerError);
}

TEST_F(SimulatedCameraServerTest, CheckedCallsThrowAndUncheckedOnesReturnTheStatus)
{
    // Checked calls throw while the server is not initialised.
    EXPECT_THROW(m_Server.Prepare(), CameraServerError);  // not initialised
    Initialize();
    m_Server.FailCallAt("Expose", 1);
    try {
        m_Server.Expose(0.01, 1);
        FAIL();
    } catch (const CameraServerError& error) {
        EXPECT_EQ(error.Call(), "Expose");
        EXPECT_EQ(error.Status(), CameraServerStatus::kFail);
    }
    // Without a status, FailCallAt fails with kFail; here the planned status is given.
    m_Server.FailCallAt("PutBinX", 1, CameraServerStatus::kInvalidArgument);
    EXPECT_EQ(m_Server.RawPutBinX(4), CameraServerStatus::kInvalidArgument);
    int16_t bin = 0;
    m_Server.RawGetBinX(bin);
    // The failed PutBinX left the binning at the 2 set by Initialize.
    EXPECT_EQ(bin, 2);
}

TEST_F(SimulatedCameraServerTest, StuckStatusIsNeverIdleNorReady)
{
    Initialize();
    m_Server.SetStatusStuck(true);
    // A stuck status reads as exposing even before any exposure starts.
    EXPECT_EQ(m_Server.Status(), CameraServerState::kExposing);
    m_Server.Expose(0.01, 1);
    m_Clock.Advance(1000);
    EXPECT_EQ(m_Server.Status(), CameraServerState::kExposing);
}

TEST(CameraServerFactory, WithoutFactoryThereIsNoServer)
{
    EXPECT_EQ(CreateCameraServer(), nullptr);
    auto server = std::make_shared<SimulatedCameraServer>();
    // The factory stays in place only for the scope of this object.
    ScopedCameraServerFactory factory([server] { return server; });
    EXPECT_EQ(CreateCameraServer(), server);
}

}  // namespace

// The Aravis camera library on Aravis's own fake camera, in this process (no network).

#include "platform/AravisCamera.h"
#include "platform/AravisPixels.h"

#include <arv.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

namespace {

// The fake camera's own Mono16 pattern, a diagonal ramp: at a 10 ms exposure (its unit brightness)
// pixel (x, y) of frame n is 256 (x + y + n) mod 65535. Aravis 0.8 gives a fill callback of our own no
// way to set the byte count of the frame it writes, so the tests read the built-in pattern.
constexpr int32_t kRampExposureMs = 10;

uint16_t RampValue(uint16_t first, int x, int y)
{
    return static_cast<uint16_t>((first + 256u * unsigned(x + y)) % 65535u);
}

// A fake camera that stops answering: each frame comes this late.
std::atomic<int> g_FrameDelayMs{0};

void LateFrame(ArvBuffer*, void*, guint32, guint32, ArvPixelFormat)
{
    g_usleep(g_FrameDelayMs * 1000);
}

class AravisFakeCamera : public testing::Test {
protected:
    // The fake camera frames within 40 ms on an idle machine; a loaded one (or a sanitizer build)
    // may take far longer, so the frames that must arrive are given the program's own allowance.
    // Only the time-out test waits a short one.
    static constexpr int32_t kShortAllowanceMs = 300;

    void SetUp() override
    {
        ASSERT_EQ(library.Open(handle, "Fake_1", CameraLibrary::kUsbCameraDomain), CameraStatus::kOk)
            << library.LastError();
    }

    ArvCamera* Camera() const { return library.NativeCamera(handle); }
    ArvFakeCamera* FakeCamera() const
    {
        return arv_fake_device_get_fake_camera(ARV_FAKE_DEVICE(arv_camera_get_device(Camera())));
    }

    AravisCamera library{AravisCamera::kFakeCameraId};
    CameraLibrary::Handle handle = 0;
};

TEST_F(AravisFakeCamera, OpensWithTheSensorAsVisibleAreaAndSixteenBitPixels)
{
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    EXPECT_EQ(library.GetVisibleArea(handle, x0, y0, x1, y1), CameraStatus::kOk);
    EXPECT_EQ(std::vector<int32_t>({x0, y0, x1, y1}), std::vector<int32_t>({0, 0, 2048, 2048}));
    EXPECT_EQ(library.PixelFormat(handle), GenicamPixelFormat::kMono16);
    // The settings with no GenICam meaning succeed and change nothing.
    EXPECT_EQ(library.SetFlushes(handle, 10), CameraStatus::kOk);
    EXPECT_EQ(library.SetTemperature(handle, 15.0), CameraStatus::kOk);
    EXPECT_EQ(library.SetFrameType(handle, 0), CameraStatus::kOk);
    EXPECT_EQ(library.SetBitDepth(handle, 1), CameraStatus::kOk);

    CameraLibrary::Handle other = 0;
    EXPECT_EQ(library.Open(other, "Fake_9", CameraLibrary::kUsbCameraDomain), CameraStatus::kNoDevice);
    EXPECT_NE(library.LastError(), "");
}

TEST(AravisCameraListing, ListsTheChosenCameraOnly)
{
    AravisCamera library(AravisCamera::kFakeCameraId);
    std::vector<std::string> devices{"left over"};
    EXPECT_EQ(library.ListDevices(CameraLibrary::kUsbCameraDomain, devices), CameraStatus::kOk);
    EXPECT_EQ(devices, std::vector<std::string>{"Fake_1;Fake"});

    AravisCamera absent("Fake_1-not-here");
    EXPECT_EQ(absent.ListDevices(CameraLibrary::kUsbCameraDomain, devices), CameraStatus::kOk);
    EXPECT_TRUE(devices.empty());
}

struct AreaCase {
    int32_t x0, y0, x1, y1, hbin, vbin;
    int32_t width, height;  // of the picture
};

TEST_F(AravisFakeCamera, FramesHaveTheAreaAndBinningAskedForPixelExact)
{
    const AreaCase cases[] = {
        {0, 0, 1590, 1060, 1, 1, 1590, 1060},
        {100, 40, 740, 520, 2, 2, 320, 240},
        {3, 5, 403, 305, 4, 1, 100, 300},
        {0, 0, 2048, 2048, 16, 8, 128, 256},
    };
    ASSERT_EQ(library.SetExposureTime(handle, kRampExposureMs), CameraStatus::kOk);
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "," << c.x1 << "," << c.y1 << " bin " << c.hbin
                                        << "x" << c.vbin);
        ASSERT_EQ(library.SetImageArea(handle, c.x0, c.y0, c.x1, c.y1), CameraStatus::kOk);
        ASSERT_EQ(library.SetHBin(handle, c.hbin), CameraStatus::kOk);
        ASSERT_EQ(library.SetVBin(handle, c.vbin), CameraStatus::kOk);
        const size_t pixels = size_t(c.width) * c.height;
        std::vector<uint16_t> picture(pixels, 0xDEAD);
        size_t bytes = 0;
        ASSERT_EQ(library.GrabFrame(handle, picture.data(), pixels, bytes), CameraStatus::kOk) << library.LastError();
        EXPECT_EQ(bytes, 2 * pixels);

        gint x, y, width, height, dx, dy;
        arv_camera_get_region(Camera(), &x, &y, &width, &height, nullptr);
        arv_camera_get_binning(Camera(), &dx, &dy, nullptr);
        EXPECT_EQ(std::vector<int>({x, y, width, height, dx, dy}),
                  std::vector<int>({c.x0 / c.hbin, c.y0 / c.vbin, c.width, c.height, c.hbin, c.vbin}));
        for (int row = 0; row < c.height; ++row)
            for (int column = 0; column < c.width; ++column)
                ASSERT_EQ(picture[size_t(row) * c.width + column], RampValue(picture[0], column, row))
                    << column << ", " << row;
    }
}

TEST_F(AravisFakeCamera, ExposureReachesTheCamera)
{
    EXPECT_EQ(library.SetExposureTime(handle, 250), CameraStatus::kOk);
    EXPECT_DOUBLE_EQ(arv_camera_get_exposure_time(Camera(), nullptr), 250000.0);
    // Beyond the camera's range: its nearest exposure (the fake's shortest is 10 µs).
    EXPECT_EQ(library.SetExposureTime(handle, 0), CameraStatus::kOk);
    EXPECT_DOUBLE_EQ(arv_camera_get_exposure_time(Camera(), nullptr), 10.0);
    EXPECT_EQ(library.SetExposureTime(handle, -1), CameraStatus::kBadArgument);
}

TEST_F(AravisFakeCamera, RefusesAreasBinningsAndBuffersThatDoNotFit)
{
    EXPECT_EQ(library.SetImageArea(handle, 0, 0, 2049, 100), CameraStatus::kBadArgument);
    EXPECT_EQ(library.SetImageArea(handle, 10, 10, 10, 100), CameraStatus::kBadArgument);
    EXPECT_EQ(library.SetImageArea(handle, -1, 0, 100, 100), CameraStatus::kBadArgument);
    EXPECT_EQ(library.SetHBin(handle, 0), CameraStatus::kBadArgument);
    EXPECT_EQ(library.SetVBin(handle, 17), CameraStatus::kBadArgument);

    ASSERT_EQ(library.SetImageArea(handle, 0, 0, 100, 100), CameraStatus::kOk);
    std::vector<uint16_t> picture(100 * 100);
    size_t bytes = 1;
    EXPECT_EQ(library.GrabFrame(handle, picture.data(), 100 * 99, bytes), CameraStatus::kBadArgument);
    EXPECT_EQ(bytes, 0u);
    // A bigger buffer takes the frame; the byte count tells what arrived.
    picture.resize(200 * 100);
    EXPECT_EQ(library.GrabFrame(handle, picture.data(), picture.size(), bytes), CameraStatus::kOk);
    EXPECT_EQ(bytes, 2u * 100 * 100);
}

TEST_F(AravisFakeCamera, ReadsAfterCloseOrUnplugFailWithoutHanging)
{
    ASSERT_EQ(library.SetImageArea(handle, 0, 0, 64, 64), CameraStatus::kOk);
    std::vector<uint16_t> picture(64 * 64);
    size_t bytes = 0;
    ASSERT_EQ(library.GrabFrame(handle, picture.data(), picture.size(), bytes), CameraStatus::kOk);

    // Unplugged: the device reports the lost control; every read fails at once.
    g_signal_emit_by_name(arv_camera_get_device(Camera()), "control-lost");
    EXPECT_EQ(library.GrabFrame(handle, picture.data(), picture.size(), bytes), CameraStatus::kIoError);
    EXPECT_EQ(bytes, 0u);
    EXPECT_NE(library.LastError().find("gone"), std::string::npos);

    EXPECT_EQ(library.Close(handle), CameraStatus::kOk);
    EXPECT_EQ(library.GrabFrame(handle, picture.data(), picture.size(), bytes), CameraStatus::kNoDevice);
    EXPECT_EQ(library.SetExposureTime(handle, 10), CameraStatus::kNoDevice);
    EXPECT_EQ(library.Close(handle), CameraStatus::kNoDevice);
}

TEST_F(AravisFakeCamera, ALateFrameTimesOutAndIsNotTakenForTheNextOne)
{
    ASSERT_EQ(library.SetImageArea(handle, 0, 0, 64, 64), CameraStatus::kOk);
    ASSERT_EQ(library.SetExposureTime(handle, kRampExposureMs), CameraStatus::kOk);
    std::vector<uint16_t> picture(64 * 64);
    size_t bytes = 0;
    g_FrameDelayMs = kShortAllowanceMs + 200;
    arv_fake_camera_set_fill_pattern(FakeCamera(), &LateFrame, nullptr);
    library.SetReadOutAllowance(kShortAllowanceMs);
    EXPECT_EQ(library.GrabFrame(handle, picture.data(), picture.size(), bytes), CameraStatus::kTimeout);
    EXPECT_EQ(bytes, 0u);
    library.SetReadOutAllowance(AravisCamera::kDefaultReadOutAllowanceMs);

    // The late frame (empty: our pattern writes nothing) must not pass for the next one.
    arv_fake_camera_set_fill_pattern(FakeCamera(), nullptr, nullptr);
    ASSERT_EQ(library.GrabFrame(handle, picture.data(), picture.size(), bytes), CameraStatus::kOk)
        << library.LastError();
    EXPECT_EQ(bytes, 2u * 64 * 64);
    EXPECT_EQ(picture[64 * 64 - 1], RampValue(picture[0], 63, 63));
}

struct CoverCase {
    CameraSpan wanted;
    CameraAxisRule rule;
    bool fits;
    CameraSpan covering;
};

TEST(AravisCameraRegion, CoversThePictureWithARegionTheCameraAccepts)
{
    const CoverCase cases[] = {
        {{10, 100}, {1, 1, 1, 2048}, true, {10, 100}},
        // Widths in steps of 8 from 16, offsets in steps of 4.
        {{3, 1590}, {4, 16, 8, 2048}, true, {0, 1600}},
        // Rounded up past the edge: moves back in offset steps.
        {{2040, 8}, {16, 64, 16, 2048}, true, {1984, 64}},
        // No offset at all: the region starts at 0.
        {{100, 50}, {INT_MAX, 1, 1, 2048}, true, {0, 150}},
        {{2000, 100}, {1, 1, 1, 2048}, false, {}},
        {{0, 10}, {1, 4096, 1, 2048}, false, {}},
        {{0, 0}, {1, 1, 1, 2048}, false, {}},
    };
    for (const CoverCase& c : cases) {
        CameraSpan covering{-1, -1};
        EXPECT_EQ(CoverSpan(c.wanted, c.rule, covering), c.fits) << c.wanted.start << " + " << c.wanted.size;
        if (c.fits) {
            EXPECT_TRUE(covering == c.covering) << covering.start << " + " << covering.size;
        }
    }
}

}  // namespace

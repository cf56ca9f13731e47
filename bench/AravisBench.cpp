// A camera-sized Mono16 frame from Aravis's fake camera into a picture: the whole read through the camera
// library beside the fake camera's own frame time (the same exposures read straight from Aravis), and
// the conversions alone.

#include "platform/AravisCamera.h"
#include "platform/AravisPixels.h"

#include <arv.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 1590;
constexpr int32_t kHeight = 1060;
constexpr int32_t kExposureMs = 10;
// The fake camera looks for a software trigger once per period of this rate: high, so its wait
// does not hide the cost of the read.
constexpr double kFakeTriggerHz = 2000;

struct FakeCamera {
    AravisCamera library{AravisCamera::kFakeCameraId};
    CameraLibrary::Handle handle = 0;

    FakeCamera()
    {
        library.Open(handle, AravisCamera::kFakeCameraId, CameraLibrary::kUsbCameraDomain);
        library.SetImageArea(handle, 0, 0, kWidth, kHeight);
        library.SetExposureTime(handle, kExposureMs);
        ArvCamera* camera = library.NativeCamera(handle);
        arv_fake_camera_set_trigger_frequency(
            arv_fake_device_get_fake_camera(ARV_FAKE_DEVICE(arv_camera_get_device(camera))), kFakeTriggerHz);
    }
};

// One frame through the camera library into a picture buffer (the frame's one copy).
void BM_AravisGrabFrameMono16(benchmark::State& state)
{
    FakeCamera fake;
    std::vector<uint16_t> picture(size_t(kWidth) * kHeight);
    size_t bytes = 0;
    for (auto _ : state) {
        if (fake.library.GrabFrame(fake.handle, picture.data(), picture.size(), bytes) != CameraStatus::kOk) {
            state.SkipWithError(fake.library.LastError().c_str());
            break;
        }
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_AravisGrabFrameMono16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fake camera's own frame time: the same triggered exposure straight from Aravis, the frame left
// in the stream's buffer.
void BM_FakeCameraFrameMono16(benchmark::State& state)
{
    FakeCamera fake;
    std::vector<uint16_t> picture(size_t(kWidth) * kHeight);
    size_t bytes = 0;
    fake.library.GrabFrame(fake.handle, picture.data(), picture.size(), bytes);  // the region is set
    ArvCamera* camera = fake.library.NativeCamera(fake.handle);
    ArvStream* stream = arv_camera_create_stream(camera, nullptr, nullptr, nullptr);
    for (int i = 0; i < 2; ++i)
        arv_stream_push_buffer(stream, arv_buffer_new_allocate(arv_camera_get_payload(camera, nullptr)));
    for (auto _ : state) {
        arv_camera_start_acquisition(camera, nullptr);
        arv_camera_software_trigger(camera, nullptr);
        ArvBuffer* frame = arv_stream_timeout_pop_buffer(stream, 2000000);
        arv_camera_stop_acquisition(camera, nullptr);
        if (!frame) {
            state.SkipWithError("no frame");
            break;
        }
        arv_stream_push_buffer(stream, frame);
    }
    g_object_unref(stream);
}
BENCHMARK(BM_FakeCameraFrameMono16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversions alone, frame to picture, for each kind of format.
void BM_ConvertToMono16(benchmark::State& state, uint32_t format)
{
    const size_t pixels = size_t(kWidth) * kHeight;
    std::vector<uint8_t> frame(MonoFrameBytes(format, pixels), 0x5A);
    std::vector<uint16_t> picture(pixels);
    for (auto _ : state) {
        ConvertToMono16(format, frame.data(), frame.size(), 0, picture.data(), pixels);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
}
BENCHMARK_CAPTURE(BM_ConvertToMono16, Mono16, GenicamPixelFormat::kMono16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertToMono16, Mono12, GenicamPixelFormat::kMono12)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertToMono16, Mono12Packed, GenicamPixelFormat::kMono12Packed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ConvertToMono16, Mono8, GenicamPixelFormat::kMono8)->Unit(benchmark::kMicrosecond);

}  // namespace

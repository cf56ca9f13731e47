/*
 * A camera interface built on the Aravis GenICam library. Open creates an OpenCamera, keeps it in
 * m_Cameras under a new handle and selects a mono format, single-frame acquisition and triggering.
 * Setters such as SetImageArea and SetHBin only record the wanted geometry and exposure. GrabFrame
 * brings these to the camera: ApplyGeometry changes binning and region only when they differ from
 * what was last applied, PrepareStream sizes the buffers and drains stale ones, ReadPicture
 * exposes up to twice, and CopyPicture cuts the wanted window out as 16-bit pixels. Each public
 * call reports its status through Succeed or Fail, which also set m_LastError.
 */
#include "platform/AravisCamera.h"

#include "platform/AravisPixels.h"

#include <arv.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>

// Finds a region on one axis that the camera accepts and that holds the wanted span. Example:
// offset step 4, size step 8, minimum size 16, extent 100, wanted {90, 10}. The start rounds down
// to 88, the needed size is 12, so the size stays 16. The end, 104, is past 100, so the start
// moves back to 84, and {84, 16} is the result.
bool CoverSpan(const CameraSpan& wanted, const CameraAxisRule& rule, CameraSpan& covering)
{
    const int32_t offsetStep = std::max(rule.offsetStep, 1);
    const int32_t sizeStep = std::max(rule.sizeStep, 1);
    if (wanted.start < 0 || wanted.size < 1 || wanted.start + wanted.size > rule.extent)
        return false;
    int32_t start = wanted.start - wanted.start % offsetStep;
    const int32_t needed = wanted.start + wanted.size - start;
    // Sizes grow from sizeMin in whole steps, not from zero. A needed size of 21 with a minimum of
    // 16 and a step of 8 gives 16 + 8 = 24.
    int32_t size = rule.sizeMin;
    if (needed > size)
        size += (needed - size + sizeStep - 1) / sizeStep * sizeStep;
    // A region rounded up past the sensor's edge moves back in offset steps, as long as it still
    // holds the wanted span.
    while (start + size > rule.extent && start >= offsetStep)
        start -= offsetStep;
    // Fails when even the smallest start the loop allows cannot fit the region inside the sensor,
    // or when the region no longer reaches the end of the wanted span.
    if (start + size > rule.extent || start + size < wanted.start + wanted.size)
        return false;
    covering = {start, size};
    return true;
}

namespace {

// Frames the stream holds: the one being read and one for a late frame of a timed-out exposure.
constexpr int kStreamBuffers = 2;
// Exposures for one picture when frames arrive incomplete (lost packets).
constexpr int kFrameAttempts = 2;
// How often a wait for a frame looks whether the camera was unplugged.
constexpr guint64 kLostCheckUs = 50000;

// A GError to hand to an Aravis call, freed when it goes.
class ArvError {
public:
    ~ArvError() { g_clear_error(&m_Error); }
    GError** Out()
    {
        // Clears any earlier error before handing out the pointer, because GLib calls expect an
        // empty GError* and one ArvError serves several calls in turn.
        g_clear_error(&m_Error);
        return &m_Error;
    }
    explicit operator bool() const { return m_Error != nullptr; }
    std::string Text() const { return m_Error ? m_Error->message : ""; }

private:
    GError* m_Error = nullptr;
};

// True when the id starts with "Fake_"; such ids need Aravis's Fake interface switched on before
// they can be found or opened.
bool IsFakeId(const std::string& id)
{
    return id.rfind("Fake_", 0) == 0;
}

// The picture area in unbinned sensor pixels (lower right exclusive), together with the binning
// factors.
struct Geometry {
    int32_t hbin = 1;
    int32_t vbin = 1;
    int32_t upperLeftX = 0, upperLeftY = 0, lowerRightX = 0, lowerRightY = 0;
    bool operator==(const Geometry& o) const
    {
        return hbin == o.hbin && vbin == o.vbin && upperLeftX == o.upperLeftX && upperLeftY == o.upperLeftY &&
               lowerRightX == o.lowerRightX && lowerRightY == o.lowerRightY;
    }
    // The picture in binned pixels.
    CameraSpan PictureX() const { return {upperLeftX / hbin, (lowerRightX - upperLeftX) / hbin}; }
    // Integer division truncates: an upperLeftY of 10, a lowerRightY of 110 and a vbin of 4 give
    // start 2 and size 25.
    CameraSpan PictureY() const { return {upperLeftY / vbin, (lowerRightY - upperLeftY) / vbin}; }
};

std::string SpanText(const CameraSpan& x, const CameraSpan& y)
{
    return std::to_string(x.size) + " x " + std::to_string(y.size) + " at " + std::to_string(x.start) + ", " +
           std::to_string(y.start);
}

// A frame that arrived before this exposure was started: the late answer to an earlier one that
// timed out. (A stream that keeps no arrival time cannot tell; its frames are taken.)
bool IsStale(ArvBuffer* frame, guint64 startNs)
{
    // Compared with the start time that Expose takes from g_get_real_time, scaled to nanoseconds.
    const guint64 arrivedNs = arv_buffer_get_system_timestamp(frame);
    return arrivedNs != 0 && arrivedNs < startNs;
}

// What a step of a frame read came to: a status and, on a failure, the library's words.
struct Outcome {
    int32_t status = CameraStatus::kOk;
    std::string text;
    bool Failed() const { return status != CameraStatus::kOk; }
};

std::string HexText(uint32_t value)
{
    // Room for "0x", eight hex digits and the terminating NUL.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

// One open camera: its features, the picture the calls asked for, and the stream that reads it.
struct AravisCamera::OpenCamera {
    ArvCamera* camera = nullptr;
    gulong lostHandler = 0;
    std::atomic<bool> lost{false};  // set from Aravis's own threads

    uint32_t pixelFormat = 0;
    bool softwareTrigger = false;
    bool binning = false;
    bool regionOffset = false;
    int32_t sensorWidth = 0;
    int32_t sensorHeight = 0;

    // Setters change only wanted. ApplyGeometry copies it into applied once the camera has taken
    // it, and geometryApplied stays false after any failure, so the next grab tries again.
    Geometry wanted;                  // what the calls asked for
    Geometry applied;                 // what the camera was last set to
    bool geometryApplied = false;
    // CopyPicture subtracts these starts to find the picture inside the frame.
    CameraSpan regionX, regionY;      // the camera's region (binned pixels) holding the picture
    int32_t exposureMs = 0;

    ArvStream* stream = nullptr;
    size_t bufferSize = 0;            // every buffer of the stream holds this many bytes

    // Runs on an Aravis thread and only stores the atomic flag, which the waits and GrabFrame
    // read.
    static void OnControlLost(ArvDevice*, gpointer self) { static_cast<OpenCamera*>(self)->lost = true; }

    ~OpenCamera()
    {
        if (stream) {
            arv_camera_stop_acquisition(camera, nullptr);
            g_object_unref(stream);  // joins the stream's thread
        }
        // The handler's user data is this object, so it is disconnected before the object goes. On
        // a failed Open, the camera can be null here and is skipped.
        if (lostHandler)
            g_signal_handler_disconnect(arv_camera_get_device(camera), lostHandler);
        if (camera)
            g_object_unref(camera);
    }

    static Outcome Gone() { return {CameraStatus::kIoError, "the camera is gone (unplugged or not answering)"}; }

    // Binning and region for the wanted picture, when they changed: the smallest region the camera
    // accepts that holds the picture.
    Outcome ApplyGeometry()
    {
        if (geometryApplied && applied == wanted)
            return {};
        geometryApplied = false;
        ArvError error;
        if (binning)
            arv_camera_set_binning(camera, wanted.hbin, wanted.vbin, error.Out());
        // The width and height bounds read next are thus those of a region at offset 0 under the
        // new binning.
        if (!error && regionOffset)
            arv_camera_set_region(camera, 0, 0, -1, -1, error.Out());  // the full extent is open at offset 0
        CameraAxisRule x, y;
        if (!error)
            arv_camera_get_width_bounds(camera, &x.sizeMin, &x.extent, error.Out());
        if (!error)
            arv_camera_get_height_bounds(camera, &y.sizeMin, &y.extent, error.Out());
        if (error)
            return {CameraStatus::kIoError, error.Text()};
        x.sizeStep = arv_camera_get_width_increment(camera, nullptr);
        y.sizeStep = arv_camera_get_height_increment(camera, nullptr);
        // Without region offsets, a step of INT_MAX makes CoverSpan start the region at 0 and move
        // it no further, so the region must reach from 0 to the end of the picture.
        x.offsetStep = regionOffset ? arv_camera_get_x_offset_increment(camera, nullptr) : INT_MAX;
        y.offsetStep = regionOffset ? arv_camera_get_y_offset_increment(camera, nullptr) : INT_MAX;

        const CameraSpan pictureX = wanted.PictureX(), pictureY = wanted.PictureY();
        if (!CoverSpan(pictureX, x, regionX) || !CoverSpan(pictureY, y, regionY))
            return {CameraStatus::kBadArgument, "no region of the camera (" + std::to_string(x.extent) + " x " +
                                                    std::to_string(y.extent) + ") holds the picture " +
                                                    SpanText(pictureX, pictureY)};
        arv_camera_set_region(camera, regionOffset ? regionX.start : -1, regionOffset ? regionY.start : -1,
                              regionX.size, regionY.size, error.Out());
        CameraSpan takenX, takenY;
        if (!error)
            arv_camera_get_region(camera, &takenX.start, &takenY.start, &takenX.size, &takenY.size, error.Out());
        if (error)
            return {CameraStatus::kBadArgument, error.Text()};
        // The region is read back because a camera may adjust the values it was given. A region
        // that differs would make CopyPicture cut the wrong window.
        if (!(takenX == regionX) || !(takenY == regionY))
            return {CameraStatus::kBadArgument,
                    "the camera took the region " + SpanText(takenX, takenY) + " for " + SpanText(regionX, regionY)};
        applied = wanted;
        geometryApplied = true;
        return {};
    }

    // The stream, with buffers for the current frame size. They grow to the largest frame asked for,
    // so alternating picture sizes (cell and laser) reuse them.
    Outcome PrepareStream()
    {
        ArvError error;
        const size_t payload = arv_camera_get_payload(camera, error.Out());
        if (error)
            return {CameraStatus::kIoError, error.Text()};
        // The stream is recreated only for a larger payload, so every buffer holds at least the
        // current frame.
        if (!stream || bufferSize < payload) {
            if (stream)
                g_object_unref(stream);
            bufferSize = 0;
            stream = arv_camera_create_stream(camera, nullptr, nullptr, error.Out());
            if (!stream)
                return {CameraStatus::kIoError, error.Text()};
            for (int i = 0; i < kStreamBuffers; ++i)
                arv_stream_push_buffer(stream, arv_buffer_new_allocate(payload));
            bufferSize = payload;
        }
        // A frame of an earlier, timed-out exposure must not pass for this one.
        for (int i = 0; i < kStreamBuffers; ++i) {
            ArvBuffer* stale = arv_stream_try_pop_buffer(stream);
            if (!stale)
                break;
            arv_stream_push_buffer(stream, stale);
        }
        return {};
    }

    // One exposure: acquisition started, triggered, the frame awaited until timeout, acquisition
    // stopped. The frame goes back to the stream with ReturnFrame.
    Outcome Expose(std::chrono::milliseconds timeout, ArvBuffer*& frame)
    {
        frame = nullptr;
        ArvError error;
        // Taken before acquisition starts, so any frame stamped earlier belongs to an earlier
        // exposure.
        const guint64 startNs = static_cast<guint64>(g_get_real_time()) * 1000;
        arv_camera_start_acquisition(camera, error.Out());
        if (!error && softwareTrigger)
            arv_camera_software_trigger(camera, error.Out());
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Waits in slices of kLostCheckUs, so an unplugged camera ends the wait within about 50 ms
        // instead of at the deadline.
        while (!error && !frame && !lost && std::chrono::steady_clock::now() < deadline) {
            frame = arv_stream_timeout_pop_buffer(stream, kLostCheckUs);
            if (frame && IsStale(frame, startNs)) {
                ReturnFrame(frame);
                frame = nullptr;
            }
        }
        // Acquisition stops on every path, and its error is ignored so that an earlier error is
        // the one reported.
        arv_camera_stop_acquisition(camera, nullptr);
        if (error)
            return {CameraStatus::kIoError, error.Text()};
        if (lost)
            return Gone();
        if (!frame)
            return {CameraStatus::kTimeout, "no frame within " + std::to_string(timeout.count()) + " ms"};
        // The frame stays in frame even on this failure, as it does when lost is seen after a
        // frame was popped. Any frame handed out belongs to the caller to return.
        if (arv_buffer_get_status(frame) != ARV_BUFFER_STATUS_SUCCESS)
            return {CameraStatus::kIoError,
                    "incomplete frame (buffer status " + std::to_string(arv_buffer_get_status(frame)) + ")"};
        return {};
    }

    void ReturnFrame(ArvBuffer* frame) { arv_stream_push_buffer(stream, frame); }

    // One exposure into the picture; an incomplete frame (lost packets) is exposed once more.
    Outcome ReadPicture(std::chrono::milliseconds timeout, uint16_t* picture)
    {
        Outcome outcome;
        for (int attempt = 0; attempt < kFrameAttempts; ++attempt) {
            ArvBuffer* frame = nullptr;
            outcome = Expose(timeout, frame);
            // Read before ReturnFrame, because the buffer must not be touched after it goes back
            // to the stream.
            const bool incomplete = frame && arv_buffer_get_status(frame) != ARV_BUFFER_STATUS_SUCCESS;
            if (!outcome.Failed())
                outcome = CopyPicture(frame, picture);
            if (frame)
                ReturnFrame(frame);
            // Only an incomplete frame causes a second exposure; a timeout, an error or a failed
            // copy ends at once. The outcome of the last attempt is returned.
            if (!incomplete)
                break;
        }
        return outcome;
    }

    // The wanted picture cut from the frame of the camera's region, as 16-bit pixels (the one copy).
    Outcome CopyPicture(ArvBuffer* frame, uint16_t* picture)
    {
        const int32_t width = arv_buffer_get_image_width(frame);
        const int32_t height = arv_buffer_get_image_height(frame);
        const uint32_t format = arv_buffer_get_image_pixel_format(frame);
        size_t frameBytes = 0;
        const auto* data = static_cast<const uint8_t*>(arv_buffer_get_image_data(frame, &frameBytes));
        const CameraSpan pictureX = wanted.PictureX(), pictureY = wanted.PictureY();
        // The picture's offset inside the region, in binned pixels. A picture starting at 2 in a
        // region starting at 0 gives a window x of 2.
        const PixelWindow window{pictureX.start - regionX.start, pictureY.start - regionY.start, pictureX.size,
                                 pictureY.size};
        // The frame must have exactly the region's size, or the window offsets would not apply.
        const bool copied = width == regionX.size && height == regionY.size && data &&
                            ConvertWindowToMono16(format, data, frameBytes, width, height, window, picture);
        if (!copied)
            return {CameraStatus::kIoError, "unexpected frame " + std::to_string(width) + " x " +
                                                std::to_string(height) + ", format " + HexText(format) + ", " +
                                                std::to_string(frameBytes) + " bytes"};
        return {};
    }
};

AravisCamera::AravisCamera(std::string chosenId, int32_t readOutAllowanceMs)
    : m_ChosenId(std::move(chosenId)), m_ReadOutAllowanceMs(readOutAllowanceMs)
{
    if (IsFakeId(m_ChosenId))
        arv_enable_interface("Fake");
}

AravisCamera::~AravisCamera() = default;

// Null for an unknown handle; every call made with a handle turns that into NoCamera.
AravisCamera::OpenCamera* AravisCamera::Find(Handle handle) const
{
    auto it = m_Cameras.find(handle);
    return it == m_Cameras.end() ? nullptr : it->second.get();
}

ArvCamera* AravisCamera::NativeCamera(Handle handle) const
{
    OpenCamera* open = Find(handle);
    return open ? open->camera : nullptr;
}

uint32_t AravisCamera::PixelFormat(Handle handle) const
{
    OpenCamera* open = Find(handle);
    return open ? open->pixelFormat : 0;
}

int32_t AravisCamera::Succeed()
{
    m_LastError.clear();
    return CameraStatus::kOk;
}

int32_t AravisCamera::Fail(int32_t status, const char* operation, const std::string& text)
{
    // An empty text falls back to the generic text for the status. Each failure is also printed to
    // stderr.
    m_LastError = text.empty() ? CameraStatusText(status) : text;
    std::fprintf(stderr, "AravisCamera::%s: %s\n", operation, m_LastError.c_str());
    return status;
}

int32_t AravisCamera::NoCamera(const char* operation, Handle handle)
{
    return Fail(CameraStatus::kNoDevice, operation, "no camera open with handle " + std::to_string(handle));
}

// Rescans the buses. Lists every device as "id;model", or only the chosen id when one was given.
// found collects every id seen, for the not-found message, which is printed while the call still
// succeeds.
int32_t AravisCamera::ListDevices(int32_t /*domain: every GenICam camera, whatever its interface*/,
                                  std::vector<std::string>& devices)
{
    devices.clear();
    arv_update_device_list();
    std::string found;
    for (unsigned i = 0, n = arv_get_n_devices(); i < n; ++i) {
        const char* id = arv_get_device_id(i);
        const char* model = arv_get_device_model(i);
        if (!id)
            continue;
        found += (found.empty() ? "" : ", ") + std::string(id);
        if (m_ChosenId.empty() || m_ChosenId == id)
            devices.push_back(std::string(id) + ";" + (model ? model : ""));
    }
    if (!m_ChosenId.empty() && devices.empty())
        std::fprintf(stderr, "AravisCamera::ListDevices: camera %s not found (found: %s)\n", m_ChosenId.c_str(),
                     found.empty() ? "none" : found.c_str());
    return Succeed();
}

int32_t AravisCamera::FreeList(std::vector<std::string>& devices)
{
    devices.clear();
    return Succeed();
}

int32_t AravisCamera::Open(Handle& handle, const std::string& deviceName, int32_t /*domain*/)
{
    if (IsFakeId(deviceName))
        arv_enable_interface("Fake");
    ArvError error;
    auto open = std::make_unique<OpenCamera>();
    // On every early return below, open is destroyed, so its destructor releases the camera and
    // disconnects the handler.
    open->camera = arv_camera_new(deviceName.c_str(), error.Out());
    if (!open->camera)
        return Fail(CameraStatus::kNoDevice, "Open", deviceName + ": " + error.Text());
    ArvCamera* camera = open->camera;
    // open.get() stays valid after the move into m_Cameras, because the map holds the same heap
    // object.
    open->lostHandler = g_signal_connect(arv_camera_get_device(camera), "control-lost",
                                         G_CALLBACK(&OpenCamera::OnControlLost), open.get());

    // The best monochrome format the camera offers.
    guint formatCount = 0;
    gint64* formats = arv_camera_dup_available_pixel_formats(camera, &formatCount, error.Out());
    // The first format in kMonoFormatsByPreference that the camera lists wins. When the list could
    // not be read, the search covers an empty range and Open fails below.
    for (uint32_t preferred : kMonoFormatsByPreference) {
        if (std::find(formats, formats + formatCount, preferred) != formats + formatCount) {
            open->pixelFormat = preferred;
            break;
        }
    }
    g_free(formats);
    if (open->pixelFormat == 0)
        return Fail(CameraStatus::kIoError, "Open", deviceName + ": no monochrome pixel format");
    arv_camera_set_pixel_format(camera, open->pixelFormat, error.Out());

    // One frame per exposure: single frame mode, started by a software trigger where there is one.
    if (!error) {
        // Without single-frame mode, the camera runs continuously, and Expose still stops
        // acquisition after each frame.
        const bool singleFrame =
            arv_camera_is_enumeration_entry_available(camera, "AcquisitionMode", "SingleFrame", nullptr);
        arv_camera_set_acquisition_mode(
            camera, singleFrame ? ARV_ACQUISITION_MODE_SINGLE_FRAME : ARV_ACQUISITION_MODE_CONTINUOUS, error.Out());
    }
    if (!error) {
        // Without a software trigger, triggers are cleared so the camera exposes as soon as
        // acquisition starts.
        open->softwareTrigger = arv_camera_is_software_trigger_supported(camera, nullptr);
        if (open->softwareTrigger)
            arv_camera_set_trigger(camera, "Software", error.Out());
        else
            arv_camera_clear_triggers(camera, error.Out());
    }
    if (!error) {
        open->binning = arv_camera_is_binning_available(camera, nullptr);
        open->regionOffset = arv_camera_is_region_offset_available(camera, nullptr);
        // Binning goes back to 1 so that the sensor size, or the fallback region below, is
        // measured in unbinned pixels.
        if (open->binning)
            arv_camera_set_binning(camera, 1, 1, error.Out());
    }
    if (!error) {
        gint width = 0, height = 0;
        arv_camera_get_sensor_size(camera, &width, &height, error.Out());
        if (error) {  // no sensor size: the largest region at binning 1
            gint min = 0;
            arv_camera_set_region(camera, 0, 0, -1, -1, nullptr);
            arv_camera_get_width_bounds(camera, &min, &width, error.Out());
            if (!error)
                arv_camera_get_height_bounds(camera, &min, &height, error.Out());
        }
        open->sensorWidth = width;
        open->sensorHeight = height;
    }
    if (!error)
        open->exposureMs = static_cast<int32_t>(arv_camera_get_exposure_time(camera, error.Out()) / 1000);
    if (error)
        return Fail(CameraStatus::kIoError, "Open", deviceName + ": " + error.Text());
    if (open->sensorWidth < 1 || open->sensorHeight < 1)
        return Fail(CameraStatus::kIoError, "Open", deviceName + ": the camera reports no sensor size");

    // A new camera starts with the whole sensor at binning 1 as its wanted picture.
    open->wanted.lowerRightX = open->sensorWidth;
    open->wanted.lowerRightY = open->sensorHeight;
    // Handles only count up, so a closed handle is never handed out again by this object.
    handle = m_NextHandle++;
    m_Cameras[handle] = std::move(open);
    return Succeed();
}

int32_t AravisCamera::Close(Handle handle)
{
    // Erasing destroys the OpenCamera, which stops the stream and releases the camera.
    if (m_Cameras.erase(handle) == 0)
        return NoCamera("Close", handle);
    return Succeed();
}

int32_t AravisCamera::GetVisibleArea(Handle handle, int32_t& upperLeftX, int32_t& upperLeftY, int32_t& lowerRightX,
                                     int32_t& lowerRightY)
{
    OpenCamera* open = Find(handle);
    if (!open)
        return NoCamera("GetVisibleArea", handle);
    upperLeftX = 0;
    upperLeftY = 0;
    lowerRightX = open->sensorWidth;
    lowerRightY = open->sensorHeight;
    return Succeed();
}

int32_t AravisCamera::SetImageArea(Handle handle, int32_t upperLeftX, int32_t upperLeftY, int32_t lowerRightX,
                                   int32_t lowerRightY)
{
    OpenCamera* open = Find(handle);
    if (!open)
        return NoCamera("SetImageArea", handle);
    // Coordinates are unbinned sensor pixels with an exclusive lower right. The area is only
    // recorded; the camera changes on the next GrabFrame.
    if (upperLeftX < 0 || upperLeftY < 0 || lowerRightX <= upperLeftX || lowerRightY <= upperLeftY ||
        lowerRightX > open->sensorWidth || lowerRightY > open->sensorHeight)
        return Fail(CameraStatus::kBadArgument, "SetImageArea",
                    "area (" + std::to_string(upperLeftX) + ", " + std::to_string(upperLeftY) + ", " +
                        std::to_string(lowerRightX) + ", " + std::to_string(lowerRightY) + ") outside the sensor " +
                        std::to_string(open->sensorWidth) + " x " + std::to_string(open->sensorHeight));
    open->wanted.upperLeftX = upperLeftX;
    open->wanted.upperLeftY = upperLeftY;
    open->wanted.lowerRightX = lowerRightX;
    open->wanted.lowerRightY = lowerRightY;
    return Succeed();
}

int32_t AravisCamera::SetExposureTime(Handle handle, int32_t milliseconds)
{
    OpenCamera* open = Find(handle);
    if (!open)
        return NoCamera("SetExposureTime", handle);
    if (milliseconds < 0)
        return Fail(CameraStatus::kBadArgument, "SetExposureTime", "negative exposure " + std::to_string(milliseconds));
    // The camera's shortest or longest exposure stands for one beyond it.
    ArvError error;
    double minUs = 0, maxUs = 0;
    arv_camera_get_exposure_time_bounds(open->camera, &minUs, &maxUs, error.Out());
    if (!error)
        arv_camera_set_exposure_time(open->camera, std::clamp(milliseconds * 1000.0, minUs, maxUs), error.Out());
    if (error)
        return Fail(CameraStatus::kIoError, "SetExposureTime", error.Text());
    // The requested value is kept, not the clamped one, and it sets GrabFrame's timeout. A request
    // of 5000 ms on a camera limited to 1000 ms still waits 5000 ms plus the allowance.
    open->exposureMs = milliseconds;
    return Succeed();
}

int32_t AravisCamera::SetHBin(Handle handle, int32_t factor)
{
    return SetBinning("SetHBin", handle, factor, true);
}

int32_t AravisCamera::SetVBin(Handle handle, int32_t factor)
{
    return SetBinning("SetVBin", handle, factor, false);
}

int32_t AravisCamera::SetBinning(const char* operation, Handle handle, int32_t factor, bool horizontal)
{
    OpenCamera* open = Find(handle);
    if (!open)
        return NoCamera(operation, handle);
    // Without binning support, the bounds stay 1 .. 1, so only a factor of 1 is accepted.
    gint min = 1, max = 1;
    if (open->binning && horizontal)
        arv_camera_get_x_binning_bounds(open->camera, &min, &max, nullptr);
    else if (open->binning)
        arv_camera_get_y_binning_bounds(open->camera, &min, &max, nullptr);
    if (factor < std::max(min, 1) || factor > std::max(max, 1))
        return Fail(CameraStatus::kBadArgument, operation,
                    "binning " + std::to_string(factor) + " outside " + std::to_string(min) + " .. " +
                        std::to_string(max));
    (horizontal ? open->wanted.hbin : open->wanted.vbin) = factor;
    return Succeed();
}

int32_t AravisCamera::GrabFrame(Handle handle, uint16_t* buffer, size_t pixelCount, size_t& bytesRead)
{
    bytesRead = 0;
    OpenCamera* open = Find(handle);
    if (!open)
        return NoCamera("GrabFrame", handle);
    // Once the camera is lost, every grab fails at once without touching it.
    if (open->lost)
        return Fail(OpenCamera::Gone().status, "GrabFrame", OpenCamera::Gone().text);
    const CameraSpan pictureX = open->wanted.PictureX(), pictureY = open->wanted.PictureY();
    // The buffer must hold the whole binned picture. A zero size is rejected, and so is a null
    // buffer.
    const size_t picturePixels = static_cast<size_t>(pictureX.size) * static_cast<size_t>(pictureY.size);
    if (picturePixels == 0 || picturePixels > pixelCount || !buffer)
        return Fail(CameraStatus::kBadArgument, "GrabFrame",
                    "the frame " + SpanText(pictureX, pictureY) + " does not fit a buffer of " +
                        std::to_string(pixelCount) + " pixels");

    Outcome outcome = open->ApplyGeometry();
    if (!outcome.Failed())
        outcome = open->PrepareStream();
    if (!outcome.Failed())
        outcome = open->ReadPicture(std::chrono::milliseconds(open->exposureMs + m_ReadOutAllowanceMs), buffer);
    if (outcome.Failed())
        return Fail(outcome.status, "GrabFrame", outcome.text);
    // Two bytes per 16-bit pixel.
    bytesRead = 2 * picturePixels;
    return Succeed();
}

// Accepted and ignored here; only the handle is checked. The same holds for the three setters
// below.
int32_t AravisCamera::SetFlushes(Handle handle, int32_t)
{
    return Find(handle) ? Succeed() : NoCamera("SetFlushes", handle);
}

int32_t AravisCamera::SetTemperature(Handle handle, double)
{
    return Find(handle) ? Succeed() : NoCamera("SetTemperature", handle);
}

int32_t AravisCamera::SetFrameType(Handle handle, int32_t)
{
    return Find(handle) ? Succeed() : NoCamera("SetFrameType", handle);
}

int32_t AravisCamera::SetBitDepth(Handle handle, int32_t)
{
    return Find(handle) ? Succeed() : NoCamera("SetBitDepth", handle);
}

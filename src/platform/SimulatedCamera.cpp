/*
 * Simulates a USB camera driver on top of the shared scene. Every call is handed to m_Calls.Record
 * first, and any status other than kOk that it returns ends the call unchanged. Calls other than
 * listing and Open then go through Use, which also demands the handle from the latest Open. Open
 * succeeds only for the attached device's name in the USB domain, and it resets the area to the
 * full sensor and binning to 1. The area, exposure and binning setters then shape what GrabFrame
 * asks the current scene to render. The temperature, flush, frame type and bit depth setters only
 * log and check the handle.
 */
#include "platform/SimulatedCamera.h"

#include "platform/Clock.h"
#include "platform/SimulatedScene.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int32_t kMaxBinning = 16;

std::string Arguments(std::initializer_list<double> values)
{
    return SimulatedDeviceCalls::Arguments(values);
}
}  // namespace

int32_t SimulatedCamera::Use(const std::string& function, const std::string& arguments, Handle handle)
{
    const int32_t status = m_Calls.Record(function, arguments);
    if (status != CameraStatus::kOk) return status;
    // Even after a logged success, a closed camera or a handle from an earlier Open gives
    // kNoDevice.
    return m_Open && handle == m_Handle ? CameraStatus::kOk : CameraStatus::kNoDevice;
}

int32_t SimulatedCamera::ListDevices(int32_t domain, std::vector<std::string>& devices)
{
    devices.clear();
    const int32_t status = m_Calls.Record("ListDevices", Arguments({static_cast<double>(domain)}));
    if (status != CameraStatus::kOk) return status;
    // Other domains, or no attached camera, give an empty list with kOk.
    if (m_Attached && domain == kUsbCameraDomain) devices.push_back(kDeviceEntry);
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::FreeList(std::vector<std::string>& devices)
{
    devices.clear();
    return m_Calls.Record("FreeList");
}

int32_t SimulatedCamera::Open(Handle& handle, const std::string& deviceName, int32_t domain)
{
    const int32_t status = m_Calls.Record("Open", deviceName + ", " + Arguments({static_cast<double>(domain)}));
    if (status != CameraStatus::kOk) return status;
    const std::string entry = kDeviceEntry;
    // Only the part of kDeviceEntry before the first ';' is the name to open by; if there is no
    // ';', the whole entry is.
    if (!m_Attached || domain != kUsbCameraDomain || deviceName != entry.substr(0, entry.find(';')))
        return CameraStatus::kNoDevice;
    m_Open = true;
    // Each Open hands out one more than the previous handle, so handles from earlier opens stop
    // matching in Use.
    m_Handle = handle = m_Handle + 1;
    m_OpenedName = deviceName;
    // Area and binning return to the full sensor and 1, while the exposure time keeps its last
    // value.
    m_Area[0] = m_Area[1] = 0;
    m_Area[2] = SimulatedScene::kSensorColumns;
    m_Area[3] = SimulatedScene::kSensorRows;
    m_HBin = m_VBin = 1;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::Close(Handle handle)
{
    const int32_t status = Use("Close", Arguments({static_cast<double>(handle)}), handle);
    // A failed Close leaves the camera open.
    if (status == CameraStatus::kOk) m_Open = false;
    return status;
}

int32_t SimulatedCamera::GetVisibleArea(Handle handle, int32_t& upperLeftX, int32_t& upperLeftY,
                                        int32_t& lowerRightX, int32_t& lowerRightY)
{
    const int32_t status = Use("GetVisibleArea", Arguments({static_cast<double>(handle)}), handle);
    if (status != CameraStatus::kOk) return status;
    // The full sensor is reported whatever area was set.
    upperLeftX = 0;
    upperLeftY = 0;
    lowerRightX = SimulatedScene::kSensorColumns;
    lowerRightY = SimulatedScene::kSensorRows;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::SetImageArea(Handle handle, int32_t upperLeftX, int32_t upperLeftY, int32_t lowerRightX,
                                      int32_t lowerRightY)
{
    const int32_t status =
        Use("SetImageArea",
            Arguments({static_cast<double>(handle), static_cast<double>(upperLeftX), static_cast<double>(upperLeftY),
                       static_cast<double>(lowerRightX), static_cast<double>(lowerRightY)}),
            handle);
    if (status != CameraStatus::kOk) return status;
    // Right and bottom are exclusive: (0, 0, kSensorColumns, kSensorRows) is the whole sensor, and
    // empty or inverted areas are refused.
    if (upperLeftX < 0 || upperLeftY < 0 || lowerRightX <= upperLeftX || lowerRightY <= upperLeftY ||
        lowerRightX > SimulatedScene::kSensorColumns || lowerRightY > SimulatedScene::kSensorRows)
        return CameraStatus::kBadArgument;
    m_Area[0] = upperLeftX;
    m_Area[1] = upperLeftY;
    m_Area[2] = lowerRightX;
    m_Area[3] = lowerRightY;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::SetExposureTime(Handle handle, int32_t milliseconds)
{
    const int32_t status =
        Use("SetExposureTime", Arguments({static_cast<double>(handle), static_cast<double>(milliseconds)}), handle);
    if (status != CameraStatus::kOk) return status;
    if (milliseconds < 0) return CameraStatus::kBadArgument;
    m_ExposureMs = milliseconds;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::SetHBin(Handle handle, int32_t factor)
{
    const int32_t status =
        Use("SetHBin", Arguments({static_cast<double>(handle), static_cast<double>(factor)}), handle);
    if (status != CameraStatus::kOk) return status;
    // The factor runs from 1 to 16; the two directions are stored apart, but GrabFrame requires
    // them to be equal.
    if (factor < 1 || factor > kMaxBinning) return CameraStatus::kBadArgument;
    m_HBin = factor;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::SetVBin(Handle handle, int32_t factor)
{
    const int32_t status =
        Use("SetVBin", Arguments({static_cast<double>(handle), static_cast<double>(factor)}), handle);
    if (status != CameraStatus::kOk) return status;
    if (factor < 1 || factor > kMaxBinning) return CameraStatus::kBadArgument;
    m_VBin = factor;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::GrabFrame(Handle handle, uint16_t* buffer, size_t pixelCount, size_t& bytesRead)
{
    bytesRead = 0;
    const int32_t status =
        Use("GrabFrame", Arguments({static_cast<double>(handle), static_cast<double>(pixelCount)}), handle);
    if (status != CameraStatus::kOk) return status;
    // The scene bins both directions alike.
    if (m_HBin != m_VBin || !buffer) return CameraStatus::kBadArgument;
    SceneExposure exposure;
    exposure.originX = m_Area[0];
    exposure.originY = m_Area[1];
    exposure.width = m_Area[2] - m_Area[0];
    exposure.height = m_Area[3] - m_Area[1];
    exposure.binning = m_HBin;
    exposure.exposureMs = m_ExposureMs;
    // Integer division drops partial bins: a 100-pixel-wide area binned by 3 gives 33 columns.
    const size_t framePixels =
        static_cast<size_t>(exposure.width / m_HBin) * static_cast<size_t>(exposure.height / m_VBin);

    // The frame call returns after the exposure.
    WaitMs(static_cast<uint32_t>(m_ExposureMs));
    // A buffer that is too small gets the first pixelCount pixels of a frame rendered whole into a
    // temporary, so the scene always renders the full frame.
    if (pixelCount >= framePixels) {
        CurrentScene().Render(exposure, buffer);
    } else {
        std::vector<uint16_t> frame(framePixels);
        CurrentScene().Render(exposure, frame.data());
        std::copy_n(frame.begin(), pixelCount, buffer);
    }
    size_t delivered = std::min(pixelCount, framePixels);
    // Short-frame mode reports one pixel fewer than was delivered; at two bytes a pixel, a full
    // 512 x 512 frame reads 524288 bytes, or 524286 when short.
    if (m_ShortFrames && delivered > 0) --delivered;
    bytesRead = 2 * delivered;
    return CameraStatus::kOk;
}

int32_t SimulatedCamera::SetFlushes(Handle handle, int32_t count)
{
    return Use("SetFlushes", Arguments({static_cast<double>(handle), static_cast<double>(count)}), handle);
}

int32_t SimulatedCamera::SetTemperature(Handle handle, double celsius)
{
    return Use("SetTemperature", Arguments({static_cast<double>(handle), celsius}), handle);
}

int32_t SimulatedCamera::SetFrameType(Handle handle, int32_t type)
{
    return Use("SetFrameType", Arguments({static_cast<double>(handle), static_cast<double>(type)}), handle);
}

int32_t SimulatedCamera::SetBitDepth(Handle handle, int32_t mode)
{
    return Use("SetBitDepth", Arguments({static_cast<double>(handle), static_cast<double>(mode)}), handle);
}

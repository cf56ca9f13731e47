#pragma once
// The camera library: the calls the acquisition makes on a directly attached camera, each returning
// a status (0 success, anything else an error). The ordinal of each call in the library's export
// table is given beside it. A back end implements every call; the acquisition relies only on the
// arguments and results documented here.
//
// Call order the acquisition uses:
//   at start-up  ListDevices, (Open, GetVisibleArea, SetImageArea, SetFlushes, SetTemperature,
//                SetExposureTime, SetFrameType, SetBitDepth, SetHBin, SetVBin), FreeList
//   per picture  SetImageArea, SetExposureTime, SetHBin, SetVBin, GrabFrame
//   at shutdown  Close

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CameraStatus {
constexpr int32_t kOk = 0;
constexpr int32_t kNoDevice = -19;     // no camera behind the name or handle
constexpr int32_t kBadArgument = -22;  // an argument out of range (area, binning, exposure, buffer)
constexpr int32_t kIoError = -5;       // the camera did not answer or the transfer broke off
constexpr int32_t kTimeout = -110;     // the frame did not arrive in time
}  // namespace CameraStatus

// What a status means, in words (for diagnostics).
const char* CameraStatusText(int32_t status);

class CameraLibrary {
public:
    using Handle = int32_t;

    // The domain the acquisition lists and opens: USB interface, camera device.
    static constexpr int32_t kUsbCameraDomain = 0x102;

    virtual ~CameraLibrary() = default;

    // 29: lists the attached cameras of domain into devices, one entry per camera, each a device
    // name, a ";" and a model name ("usb0;Model 1"). No camera: an empty list and status 0.
    virtual int32_t ListDevices(int32_t domain, std::vector<std::string>& devices) = 0;
    // 30: releases a list of ListDevices (empties it).
    virtual int32_t FreeList(std::vector<std::string>& devices) = 0;

    // 1: opens the camera with the device name (the list entry up to its ";") in domain.
    virtual int32_t Open(Handle& handle, const std::string& deviceName, int32_t domain) = 0;
    // 2: closes the camera; the handle is invalid afterwards.
    virtual int32_t Close(Handle handle) = 0;

    // 7: the light-sensitive area of the sensor, upper-left corner inclusive, lower-right exclusive,
    // in unbinned sensor pixels.
    virtual int32_t GetVisibleArea(Handle handle, int32_t& upperLeftX, int32_t& upperLeftY,
                                   int32_t& lowerRightX, int32_t& lowerRightY) = 0;
    // 18: the window that the next frames read, in unbinned sensor pixels (upper-left inclusive,
    // lower-right exclusive); a frame is (lowerRightX - upperLeftX) / hbin pixels wide and
    // (lowerRightY - upperLeftY) / vbin pixels high.
    virtual int32_t SetImageArea(Handle handle, int32_t upperLeftX, int32_t upperLeftY, int32_t lowerRightX,
                                 int32_t lowerRightY) = 0;
    // 16: exposure time of the next frames in milliseconds.
    virtual int32_t SetExposureTime(Handle handle, int32_t milliseconds) = 0;
    // 19, 20: horizontal and vertical binning factors (1 = no binning).
    virtual int32_t SetHBin(Handle handle, int32_t factor) = 0;
    virtual int32_t SetVBin(Handle handle, int32_t factor) = 0;

    // 14: exposes one frame and reads it into buffer, at most pixelCount 16-bit pixels in rows,
    // row 0 at the top. bytesRead is what arrived (2 bytes a pixel); the acquisition takes a frame
    // only when it equals 2 x width x height of its picture. Returns after exposure and read-out.
    virtual int32_t GrabFrame(Handle handle, uint16_t* buffer, size_t pixelCount, size_t& bytesRead) = 0;

    // Settings written once at opening with fixed values; a back end applies what its camera has.
    // 21: sensor flushes before each exposure (10).
    virtual int32_t SetFlushes(Handle handle, int32_t count) = 0;
    // 11: cooler set point in degrees Celsius (15.0).
    virtual int32_t SetTemperature(Handle handle, double celsius) = 0;
    // 17: frame type, 0 a normal (light) frame with the shutter open, 1 a dark frame.
    virtual int32_t SetFrameType(Handle handle, int32_t type) = 0;
    // 22: bit depth mode, 1 for 16-bit pixels.
    virtual int32_t SetBitDepth(Handle handle, int32_t mode) = 0;
};

// The camera library of this process; nullptr when none is installed, which the acquisition
// treats as "no camera found".
CameraLibrary* CurrentCameraLibrary();
// Installs library (not owned) as the process camera library; nullptr removes it.
void SetCurrentCameraLibrary(CameraLibrary* library);

// Installs a camera library for the lifetime of the object (tests, headless runs).
class ScopedCameraLibrary {
public:
    explicit ScopedCameraLibrary(CameraLibrary* library) : m_Previous(CurrentCameraLibrary())
    {
        SetCurrentCameraLibrary(library);
    }
    ~ScopedCameraLibrary() { SetCurrentCameraLibrary(m_Previous); }
    ScopedCameraLibrary(const ScopedCameraLibrary&) = delete;
    ScopedCameraLibrary& operator=(const ScopedCameraLibrary&) = delete;

private:
    CameraLibrary* m_Previous;
};

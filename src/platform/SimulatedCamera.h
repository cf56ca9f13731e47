#pragma once
// A camera of the camera library in memory: one attached camera with the simulated scene's sensor,
// keeping the image area, binning and exposure the calls set; a frame is the scene rendered into
// that window after the exposure time has passed on the process clock. Records every call and can
// be told to fail a call at a given use or to deliver short frames.

#include "platform/CameraLibrary.h"
#include "platform/SimulatedDeviceCalls.h"

class SimulatedCamera final : public CameraLibrary {
public:
    static constexpr const char* kDeviceEntry = "sim0;Simulated camera";

    int32_t ListDevices(int32_t domain, std::vector<std::string>& devices) override;
    int32_t FreeList(std::vector<std::string>& devices) override;
    int32_t Open(Handle& handle, const std::string& deviceName, int32_t domain) override;
    int32_t Close(Handle handle) override;
    int32_t GetVisibleArea(Handle handle, int32_t& upperLeftX, int32_t& upperLeftY, int32_t& lowerRightX,
                           int32_t& lowerRightY) override;
    int32_t SetImageArea(Handle handle, int32_t upperLeftX, int32_t upperLeftY, int32_t lowerRightX,
                         int32_t lowerRightY) override;
    int32_t SetExposureTime(Handle handle, int32_t milliseconds) override;
    int32_t SetHBin(Handle handle, int32_t factor) override;
    int32_t SetVBin(Handle handle, int32_t factor) override;
    int32_t GrabFrame(Handle handle, uint16_t* buffer, size_t pixelCount, size_t& bytesRead) override;
    int32_t SetFlushes(Handle handle, int32_t count) override;
    int32_t SetTemperature(Handle handle, double celsius) override;
    int32_t SetFrameType(Handle handle, int32_t type) override;
    int32_t SetBitDepth(Handle handle, int32_t mode) override;

    // Failure injection and the call record ("SetHBin(1, 2)"), see SimulatedDeviceCalls.
    void FailCallAt(const std::string& function, int use, int32_t status = CameraStatus::kIoError)
    {
        m_Calls.FailCallAt(function, use, status);
    }
    const std::vector<std::string>& Calls() const { return m_Calls.Calls(); }
    void ClearCalls() { m_Calls.ClearCalls(); }

    // Without a camera the device list is empty.
    void SetAttached(bool attached) { m_Attached = attached; }
    // Frames arrive one pixel short (the byte count says so).
    void SetShortFrames(bool shortFrames) { m_ShortFrames = shortFrames; }
    // The device name of the last Open ("" before).
    const std::string& OpenedName() const { return m_OpenedName; }
    bool IsOpen() const { return m_Open; }
    int32_t ExposureMs() const { return m_ExposureMs; }

private:
    int32_t Use(const std::string& function, const std::string& arguments, Handle handle);

    SimulatedDeviceCalls m_Calls;
    bool m_Attached = true;
    bool m_ShortFrames = false;
    bool m_Open = false;
    Handle m_Handle = 0;
    std::string m_OpenedName;
    int32_t m_Area[4] = {0, 0, 0, 0};
    int32_t m_HBin = 1;
    int32_t m_VBin = 1;
    int32_t m_ExposureMs = 0;
};

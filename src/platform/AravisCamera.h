#pragma once
// The camera library over Aravis: GenICam cameras (GigE Vision, USB3 Vision) on Linux behind the
// calls the acquisition makes on its directly attached camera. Each frame is one software-triggered
// exposure (or one frame of a free-running stream where the camera has no software trigger),
// delivered as 16-bit pixels whatever monochrome format the camera sends.

#include "platform/CameraLibrary.h"

#include <map>
#include <memory>
#include <string>

typedef struct _ArvCamera ArvCamera;

// One axis of a camera region: the first pixel and the pixel count.
struct CameraSpan {
    int32_t start = 0;
    int32_t size = 0;
    bool operator==(const CameraSpan& other) const { return start == other.start && size == other.size; }
};

// What one axis of a camera's region allows: offsets in steps of offsetStep, sizes of sizeMin plus
// whole sizeSteps, the region inside 0 .. extent.
struct CameraAxisRule {
    int32_t offsetStep = 1;
    int32_t sizeMin = 1;
    int32_t sizeStep = 1;
    int32_t extent = 0;
};

// The smallest span the camera accepts that holds wanted; false when none fits in the extent.
// Cameras take regions only in steps (a width of a multiple of 8, say); the picture is cut from it.
bool CoverSpan(const CameraSpan& wanted, const CameraAxisRule& rule, CameraSpan& covering);

class AravisCamera final : public CameraLibrary {
public:
    // The time a frame may take beyond its exposure (trigger latency, read-out, transfer).
    static constexpr int32_t kDefaultReadOutAllowanceMs = 2000;
    // The id of Aravis's built-in fake camera; choosing it (or any "Fake_" id) switches the fake on.
    static constexpr const char* kFakeCameraId = "Fake_1";

    // chosenId: the only camera listed ("" lists every camera found).
    explicit AravisCamera(std::string chosenId = {}, int32_t readOutAllowanceMs = kDefaultReadOutAllowanceMs);
    ~AravisCamera() override;
    AravisCamera(const AravisCamera&) = delete;
    AravisCamera& operator=(const AravisCamera&) = delete;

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
    // No GenICam counterpart: flushes, cooling, frame type and bit depth are the camera's own business.
    int32_t SetFlushes(Handle handle, int32_t count) override;
    int32_t SetTemperature(Handle handle, double celsius) override;
    int32_t SetFrameType(Handle handle, int32_t type) override;
    int32_t SetBitDepth(Handle handle, int32_t mode) override;

    // The library's words for the last failure ("" after a success); also written to standard error.
    const std::string& LastError() const { return m_LastError; }
    // The Aravis camera behind handle, for what the calls above do not reach (null when not open).
    ArvCamera* NativeCamera(Handle handle) const;
    // The pixel format the camera sends (GenicamPixelFormat code).
    uint32_t PixelFormat(Handle handle) const;
    // The time a frame may take beyond its exposure from the next grab on.
    void SetReadOutAllowance(int32_t milliseconds) { m_ReadOutAllowanceMs = milliseconds; }

private:
    struct OpenCamera;

    OpenCamera* Find(Handle handle) const;
    int32_t Succeed();
    int32_t Fail(int32_t status, const char* operation, const std::string& text);
    int32_t NoCamera(const char* operation, Handle handle);
    int32_t SetBinning(const char* operation, Handle handle, int32_t factor, bool horizontal);

    std::string m_ChosenId;
    int32_t m_ReadOutAllowanceMs;
    std::map<Handle, std::unique_ptr<OpenCamera>> m_Cameras;
    Handle m_NextHandle = 1;
    std::string m_LastError;
};

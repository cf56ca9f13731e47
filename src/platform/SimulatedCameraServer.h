#pragma once
// A camera behind the automation camera server, in memory: the simulated scene's sensor with the
// binning, origin and read-out counts the slots set. An exposure captures the scene as the light and
// the beam are when it starts; the status turns from exposing to image ready once the exposure time
// has passed on the process clock. The image is delivered as the server's camera does: 15-bit
// pixels, last row first (the acquisition shifts and flips them). Records every call and can be told
// to fail a call at a given use or to never report the idle or ready status.

#include "platform/CameraServer.h"
#include "platform/SimulatedDeviceCalls.h"

#include <vector>

class SimulatedCameraServer final : public CameraServer {
public:
    int32_t RawInitialize(const std::string& iniPath, int16_t a, int16_t b) override;
    int32_t RawPrepare() override;
    int32_t RawArm(int16_t mode) override;
    int32_t RawExpose(double seconds, int16_t lightFrame) override;
    int32_t RawReadImage(uint16_t* buffer, size_t pixelCount) override;
    int32_t RawGetCameraCheck(int16_t& value) override;
    int32_t RawGetStatus(int32_t& status) override;
    int32_t RawPutBinX(int16_t factor) override;
    int32_t RawPutBinY(int16_t factor) override;
    int32_t RawPutStartX(int16_t column) override;
    int32_t RawPutStartY(int16_t row) override;
    int32_t RawPutNumX(int16_t columns) override;
    int32_t RawPutNumY(int16_t rows) override;
    int32_t RawGetNumX(int16_t& columns) override;
    int32_t RawGetNumY(int16_t& rows) override;
    int32_t RawGetBinX(int16_t& factor) override;
    int32_t RawGetColumns(int16_t& columns) override;
    int32_t RawGetRows(int16_t& rows) override;
    int32_t RawPutGain(int16_t value) override;
    int32_t RawPutOffset(int16_t value) override;
    int32_t RawPutAntiBlooming(int16_t value) override;
    int32_t RawPutShutterMode(int16_t value) override;
    int32_t RawPutCoolerOn(int16_t value) override;
    int32_t RawPutTriggerMode(int16_t value) override;
    int32_t RawPutFastReadout(int16_t value) override;
    int32_t RawPutDebugLevel(int16_t value) override;
    int32_t RawPutCoolerSetPoint(double celsius) override;
    int32_t RawPutShutterDelay(double milliseconds) override;

    // Failure injection and the call record ("PutBinX(2)", slot names without "Raw").
    void FailCallAt(const std::string& function, int use, int32_t status = CameraServerStatus::kFail)
    {
        m_Calls.FailCallAt(function, use, status);
    }
    const std::vector<std::string>& Calls() const { return m_Calls.Calls(); }
    void ClearCalls() { m_Calls.ClearCalls(); }

    // What the camera check (slot 26) reads; negative: no usable camera.
    void SetCameraCheck(int16_t value) { m_CameraCheck = value; }
    // The status stays "exposing": never idle, never image ready.
    void SetStatusStuck(bool stuck) { m_StatusStuck = stuck; }
    int Exposures() const { return m_Calls.Uses("Expose"); }

private:
    int32_t Put(const char* function, int16_t value, int16_t minimum, int16_t maximum, int16_t* field);
    int32_t Get(const char* function, int16_t value, int16_t& out);

    SimulatedDeviceCalls m_Calls;
    bool m_Initialized = false;
    bool m_StatusStuck = false;
    int16_t m_CameraCheck = 1;
    int16_t m_BinX = 1, m_BinY = 1;
    int16_t m_StartX = 0, m_StartY = 0;
    int16_t m_NumX = 0, m_NumY = 0;
    bool m_Exposing = false;
    uint32_t m_ExposureStart = 0;     // tick count
    uint32_t m_ExposureMs = 0;
    bool m_HasImage = false;
    std::vector<uint16_t> m_Image;    // captured at the start of the exposure, as the scene renders it
    int16_t m_ImageColumns = 0, m_ImageRows = 0;
};

/*
 * Simulates the automation camera server's slots on top of the simulated scene. Each Raw slot
 * first records itself through m_Calls, so a planned failure returns before any check or change of
 * state. Put and Get are the shared paths for the range-checked setters and the plain getters.
 * Expose renders the scene into m_Image at once and notes the start tick. GetStatus compares the
 * elapsed ticks with the exposure time, and ReadImage hands out the stored image flipped and
 * halved, which ends the exposure.
 */
#include "platform/SimulatedCameraServer.h"

#include "platform/Clock.h"
#include "platform/SimulatedScene.h"

#include <cmath>

namespace {
constexpr int16_t kMaxBinning = 16;

std::string Arguments(std::initializer_list<double> values)
{
    return SimulatedDeviceCalls::Arguments(values);
}
}  // namespace

// Only the read-out counts change here: binning and origin keep their values, so NumX and NumY
// return to the full sensor on a repeated Initialize while the origin stays. The path and the two
// numbers are only recorded.
int32_t SimulatedCameraServer::RawInitialize(const std::string& iniPath, int16_t a, int16_t b)
{
    const int32_t status = m_Calls.Record("Initialize", iniPath + ", " + Arguments({double(a), double(b)}));
    if (status != CameraServerStatus::kOk) return status;
    m_Initialized = true;
    m_NumX = SimulatedScene::kSensorColumns;
    m_NumY = SimulatedScene::kSensorRows;
    return CameraServerStatus::kOk;
}

// Abandons an exposure in progress so that the next Expose is accepted; an image already captured
// stays readable.
int32_t SimulatedCameraServer::RawPrepare()
{
    const int32_t status = m_Calls.Record("Prepare");
    if (status != CameraServerStatus::kOk) return status;
    if (!m_Initialized) return CameraServerStatus::kNotReady;
    m_Exposing = false;
    return CameraServerStatus::kOk;
}

int32_t SimulatedCameraServer::RawArm(int16_t mode)
{
    const int32_t status = m_Calls.Record("Arm", Arguments({double(mode)}));
    if (status != CameraServerStatus::kOk) return status;
    return m_Initialized ? CameraServerStatus::kOk : CameraServerStatus::kNotReady;
}

int32_t SimulatedCameraServer::RawExpose(double seconds, int16_t lightFrame)
{
    const int32_t status = m_Calls.Record("Expose", Arguments({seconds, double(lightFrame)}));
    if (status != CameraServerStatus::kOk) return status;
    // A second Expose before ReadImage or Prepare is refused.
    if (!m_Initialized || m_Exposing) return CameraServerStatus::kNotReady;
    // The window in sensor pixels: NumX 100, BinX 2 and StartX 10 span columns 10 to 209, so 210
    // must not exceed the sensor's column count.
    SceneExposure exposure;
    exposure.originX = m_StartX;
    exposure.originY = m_StartY;
    exposure.width = m_NumX * m_BinX;
    exposure.height = m_NumY * m_BinY;
    exposure.binning = m_BinX;
    exposure.exposureMs = seconds * 1000.0;
    // The scene takes one binning for both axes, so unequal factors are refused. The test is
    // written as !(seconds >= 0) so that NaN fails too. A refused exposure changes no state.
    if (!(seconds >= 0) || m_BinX != m_BinY || m_NumX < 1 || m_NumY < 1 ||
        exposure.originX + exposure.width > SimulatedScene::kSensorColumns ||
        exposure.originY + exposure.height > SimulatedScene::kSensorRows)
        return CameraServerStatus::kInvalidArgument;
    m_Image.resize(static_cast<size_t>(m_NumX) * static_cast<size_t>(m_NumY));
    // The frame is rendered now, at the start, so later changes of the light or the beam do not
    // reach it.
    CurrentScene().Render(exposure, m_Image.data());
    m_ImageColumns = m_NumX;
    m_ImageRows = m_NumY;
    m_Exposing = true;
    m_HasImage = true;
    m_ExposureStart = CurrentClock().TickCount();
    // Rounded to whole milliseconds for the tick comparison in GetStatus: 0.0125 s gives 12.5,
    // which rounds to 13.
    m_ExposureMs = static_cast<uint32_t>(std::lround(exposure.exposureMs));
    return CameraServerStatus::kOk;
}

int32_t SimulatedCameraServer::RawReadImage(uint16_t* buffer, size_t pixelCount)
{
    const int32_t status = m_Calls.Record("ReadImage", Arguments({double(pixelCount)}));
    if (status != CameraServerStatus::kOk) return status;
    // m_HasImage stays set after a read, so later reads return the same image until the next
    // Expose replaces it.
    if (!m_HasImage) return CameraServerStatus::kNotReady;
    if (!buffer || pixelCount < m_Image.size()) return CameraServerStatus::kInvalidArgument;
    const size_t columns = static_cast<size_t>(m_ImageColumns);
    for (size_t row = 0; row < static_cast<size_t>(m_ImageRows); ++row) {
        // Output row 0 is the last captured row, and each pixel loses its lowest bit: 40000
        // becomes 20000.
        const uint16_t* from = m_Image.data() + (m_ImageRows - 1 - row) * columns;
        uint16_t* to = buffer + row * columns;
        for (size_t x = 0; x < columns; ++x) to[x] = static_cast<uint16_t>(from[x] >> 1);
    }
    // Reading ends the exposure: GetStatus reports idle and Expose is accepted again.
    m_Exposing = false;
    return CameraServerStatus::kOk;
}

int32_t SimulatedCameraServer::RawGetCameraCheck(int16_t& value)
{
    return Get("GetCameraCheck", m_CameraCheck, value);
}

int32_t SimulatedCameraServer::RawGetStatus(int32_t& state)
{
    const int32_t status = m_Calls.Record("GetStatus");
    if (status != CameraServerStatus::kOk) return status;
    const bool exposed = CurrentClock().TickCount() - m_ExposureStart >= m_ExposureMs;
    // Stuck wins over everything else. Without an exposure in progress the state is idle whatever
    // the clock says, and that includes the time before Initialize.
    if (m_StatusStuck) state = CameraServerState::kExposing;
    else if (!m_Exposing) state = CameraServerState::kIdle;
    else state = exposed ? CameraServerState::kImageReady : CameraServerState::kExposing;
    return CameraServerStatus::kOk;
}

// Recording comes first, so a planned failure is returned even for an out-of-range value. An
// out-of-range value is refused and leaves the field unchanged, and a null field makes the slot
// record and check only.
int32_t SimulatedCameraServer::Put(const char* function, int16_t value, int16_t minimum, int16_t maximum,
                                   int16_t* field)
{
    const int32_t status = m_Calls.Record(function, Arguments({double(value)}));
    if (status != CameraServerStatus::kOk) return status;
    if (value < minimum || value > maximum) return CameraServerStatus::kInvalidArgument;
    if (field) *field = value;
    return CameraServerStatus::kOk;
}

// out is written only when the call succeeds.
int32_t SimulatedCameraServer::Get(const char* function, int16_t value, int16_t& out)
{
    const int32_t status = m_Calls.Record(function);
    if (status == CameraServerStatus::kOk) out = value;
    return status;
}

// Binning runs from 1 to 16, the origin from 0 upwards and the counts from 1 upwards. Whether the
// window fits on the sensor is checked only by Expose.
int32_t SimulatedCameraServer::RawPutBinX(int16_t factor) { return Put("PutBinX", factor, 1, kMaxBinning, &m_BinX); }
int32_t SimulatedCameraServer::RawPutBinY(int16_t factor) { return Put("PutBinY", factor, 1, kMaxBinning, &m_BinY); }
int32_t SimulatedCameraServer::RawPutStartX(int16_t column)
{
    return Put("PutStartX", column, 0, INT16_MAX, &m_StartX);
}
int32_t SimulatedCameraServer::RawPutStartY(int16_t row) { return Put("PutStartY", row, 0, INT16_MAX, &m_StartY); }
int32_t SimulatedCameraServer::RawPutNumX(int16_t columns) { return Put("PutNumX", columns, 1, INT16_MAX, &m_NumX); }
int32_t SimulatedCameraServer::RawPutNumY(int16_t rows) { return Put("PutNumY", rows, 1, INT16_MAX, &m_NumY); }
int32_t SimulatedCameraServer::RawGetNumX(int16_t& columns) { return Get("GetNumX", m_NumX, columns); }
int32_t SimulatedCameraServer::RawGetNumY(int16_t& rows) { return Get("GetNumY", m_NumY, rows); }
int32_t SimulatedCameraServer::RawGetBinX(int16_t& factor) { return Get("GetBinX", m_BinX, factor); }
int32_t SimulatedCameraServer::RawGetColumns(int16_t& columns)
{
    return Get("GetColumns", SimulatedScene::kSensorColumns, columns);
}
int32_t SimulatedCameraServer::RawGetRows(int16_t& rows) { return Get("GetRows", SimulatedScene::kSensorRows, rows); }

// The fixed settings have no effect on the simulated picture.
int32_t SimulatedCameraServer::RawPutGain(int16_t value)
{
    return Put("PutGain", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutOffset(int16_t value)
{
    return Put("PutOffset", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutAntiBlooming(int16_t value)
{
    return Put("PutAntiBlooming", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutShutterMode(int16_t value)
{
    return Put("PutShutterMode", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutCoolerOn(int16_t value)
{
    return Put("PutCoolerOn", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutTriggerMode(int16_t value)
{
    return Put("PutTriggerMode", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutFastReadout(int16_t value)
{
    return Put("PutFastReadout", value, INT16_MIN, INT16_MAX, nullptr);
}
int32_t SimulatedCameraServer::RawPutDebugLevel(int16_t value)
{
    return Put("PutDebugLevel", value, INT16_MIN, INT16_MAX, nullptr);
}
// There is no range check: the status is whatever the call record returns.
int32_t SimulatedCameraServer::RawPutCoolerSetPoint(double celsius)
{
    return m_Calls.Record("PutCoolerSetPoint", Arguments({celsius}));
}
int32_t SimulatedCameraServer::RawPutShutterDelay(double milliseconds)
{
    return m_Calls.Record("PutShutterDelay", Arguments({milliseconds}));
}

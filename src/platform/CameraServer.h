#pragma once
// The automation camera server: a camera driven through its driver's own server object. The
// server's slots are the pure virtual Raw... calls, each returning a status (0 success, negative a
// failure); the slot number of the server's function table stands beside each.
//
// Checked calls: the slots the acquisition must not ignore have a non-virtual wrapper without the
// Raw prefix (Initialize, Prepare, Arm, Expose, ReadImage, Status) that throws CameraServerError
// on a failing status. The acquisition cycle catches it; unchecked slots are called Raw and their
// status is ignored, as the server's clients always have.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace CameraServerStatus {
constexpr int32_t kOk = 0;
constexpr int32_t kFail = -1;           // unspecified failure
constexpr int32_t kNotReady = -2;       // the camera is not initialised or busy
constexpr int32_t kInvalidArgument = -3;
}  // namespace CameraServerStatus

// Camera status values of slot 27.
namespace CameraServerState {
constexpr int32_t kIdle = 0;         // ready for an exposure
constexpr int32_t kExposing = 2;
constexpr int32_t kReading = 3;
constexpr int32_t kImageReady = 5;   // the exposed image can be read
}  // namespace CameraServerState

// A checked call of the camera server failed.
class CameraServerError : public std::runtime_error {
public:
    CameraServerError(const std::string& call, int32_t status);
    const std::string& Call() const { return m_Call; }
    int32_t Status() const { return m_Status; }

private:
    std::string m_Call;
    int32_t m_Status;
};

class CameraServer {
public:
    virtual ~CameraServer() = default;

    // Checked calls (throw CameraServerError).
    void Initialize(const std::string& iniPath, int16_t a, int16_t b)
    {
        Check(RawInitialize(iniPath, a, b), "Initialize");
    }
    void Prepare() { Check(RawPrepare(), "Prepare"); }
    void Arm(int16_t mode) { Check(RawArm(mode), "Arm"); }
    void Expose(double seconds, int16_t lightFrame) { Check(RawExpose(seconds, lightFrame), "Expose"); }
    void ReadImage(uint16_t* buffer, size_t pixelCount) { Check(RawReadImage(buffer, pixelCount), "ReadImage"); }
    int32_t Status()
    {
        int32_t status = 0;
        Check(RawGetStatus(status), "Status");
        return status;
    }

    // 7: initialises the camera from the server's configuration file (the acquisition passes -1, -1).
    virtual int32_t RawInitialize(const std::string& iniPath, int16_t a, int16_t b) = 0;
    // 8: prepares the camera; once at initialisation and before every exposure.
    virtual int32_t RawPrepare() = 0;
    // 9: arms the next exposure, after Prepare (the acquisition passes -1).
    virtual int32_t RawArm(int16_t mode) = 0;
    // 15: starts an exposure of seconds; lightFrame 1 opens the shutter. The status goes from
    // kIdle through kExposing to kImageReady.
    virtual int32_t RawExpose(double seconds, int16_t lightFrame) = 0;
    // 17: reads the exposed image into buffer: read-out columns x rows 16-bit pixels in rows, row 0
    // at the top, at most pixelCount of them.
    virtual int32_t RawReadImage(uint16_t* buffer, size_t pixelCount) = 0;
    // 26: a negative value means there is no usable camera.
    virtual int32_t RawGetCameraCheck(int16_t& value) = 0;
    // 27: the camera status, see CameraServerState.
    virtual int32_t RawGetStatus(int32_t& status) = 0;

    // Binning (54 horizontal, 56 vertical), read-out origin (58 start column, 60 start row) in
    // unbinned sensor pixels, read-out counts (62 columns, 64 rows) in binned pixels.
    virtual int32_t RawPutBinX(int16_t factor) = 0;
    virtual int32_t RawPutBinY(int16_t factor) = 0;
    virtual int32_t RawPutStartX(int16_t column) = 0;
    virtual int32_t RawPutStartY(int16_t row) = 0;
    virtual int32_t RawPutNumX(int16_t columns) = 0;
    virtual int32_t RawPutNumY(int16_t rows) = 0;
    // Read back: 61 columns, 63 rows of the read-out, 53 the horizontal binning.
    virtual int32_t RawGetNumX(int16_t& columns) = 0;
    virtual int32_t RawGetNumY(int16_t& rows) = 0;
    virtual int32_t RawGetBinX(int16_t& factor) = 0;
    // 69, 71: the sensor's column and row counts (unbinned).
    virtual int32_t RawGetColumns(int16_t& columns) = 0;
    virtual int32_t RawGetRows(int16_t& rows) = 0;

    // Settings written once at initialisation with fixed values; a back end applies what its camera
    // has: 30 gain (0), 32 offset (0), 40 anti-blooming (0), 42 shutter mode (0), 47 cooler on (1),
    // 23 trigger mode (0), 25 fast read-out (0), 101 debug level (0), 44 cooler set point in degrees
    // Celsius (-15.0), 110 shutter close delay in ms (10.0).
    virtual int32_t RawPutGain(int16_t value) = 0;
    virtual int32_t RawPutOffset(int16_t value) = 0;
    virtual int32_t RawPutAntiBlooming(int16_t value) = 0;
    virtual int32_t RawPutShutterMode(int16_t value) = 0;
    virtual int32_t RawPutCoolerOn(int16_t value) = 0;
    virtual int32_t RawPutTriggerMode(int16_t value) = 0;
    virtual int32_t RawPutFastReadout(int16_t value) = 0;
    virtual int32_t RawPutDebugLevel(int16_t value) = 0;
    virtual int32_t RawPutCoolerSetPoint(double celsius) = 0;
    virtual int32_t RawPutShutterDelay(double milliseconds) = 0;

private:
    static void Check(int32_t status, const char* call)
    {
        if (status < 0) throw CameraServerError(call, status);
    }
};

// Creates, runs and connects to the camera server; nullptr when no server is registered or it
// does not start (the acquisition then has no camera server). The acquisition holds its reference
// only while the server is the selected camera.
std::shared_ptr<CameraServer> CreateCameraServer();

// What CreateCameraServer calls; an empty factory (the default) means no server is registered.
using CameraServerFactory = std::function<std::shared_ptr<CameraServer>()>;
void SetCameraServerFactory(CameraServerFactory factory);
CameraServerFactory CurrentCameraServerFactory();

// Registers a factory for the lifetime of the object (tests, headless runs).
class ScopedCameraServerFactory {
public:
    explicit ScopedCameraServerFactory(CameraServerFactory factory) : m_Previous(CurrentCameraServerFactory())
    {
        SetCameraServerFactory(std::move(factory));
    }
    ~ScopedCameraServerFactory() { SetCameraServerFactory(std::move(m_Previous)); }
    ScopedCameraServerFactory(const ScopedCameraServerFactory&) = delete;
    ScopedCameraServerFactory& operator=(const ScopedCameraServerFactory&) = delete;

private:
    CameraServerFactory m_Previous;
};

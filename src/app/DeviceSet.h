#pragma once
// The device libraries of the process as the device option chose them: the simulated camera of the
// camera library, the simulated camera server, real GenICam cameras through Aravis (board and light
// stay simulated), or no device library at all. This is the one place
// where devices are wired at start-up: the simulated scene watches the process board (light and
// beam), so the simulated cameras and the microscope light share that board. Devices installed by
// someone else before (tests, another back end) are left in place.

#include <memory>
#include <string>

class CameraLibrary;
class SimulatedBoard;
class SimulatedCamera;
class SimulatedCameraServer;
class ScopedCameraLibrary;
class ScopedCameraServerFactory;

class CDeviceSet {
public:
    enum class Kind { Simulated, SimulatedServer, Aravis, None };

    // True when this build has real cameras (Aravis was installed when it was built).
    static bool HasAravis();

    // cameraId: the one real camera to use (Kind::Aravis); empty: the first one found.
    explicit CDeviceSet(Kind kind, const std::string& cameraId = {});
    // Uninstalls what it installed.
    ~CDeviceSet();
    CDeviceSet(const CDeviceSet&) = delete;
    CDeviceSet& operator=(const CDeviceSet&) = delete;

    // The simulated devices installed here (null when not).
    SimulatedCamera* Camera() const { return m_pCamera.get(); }
    SimulatedCameraServer* Server() const { return m_pServer.get(); }

private:
    std::unique_ptr<SimulatedCamera> m_pCamera;
    std::unique_ptr<CameraLibrary> m_pRealCameras;
    std::shared_ptr<SimulatedCameraServer> m_pServer;
    std::unique_ptr<ScopedCameraLibrary> m_pCameraInstalled;
    std::unique_ptr<ScopedCameraServerFactory> m_pServerInstalled;
    const SimulatedBoard* m_pSceneBoard = nullptr;  // the board this set attached to the scene
};

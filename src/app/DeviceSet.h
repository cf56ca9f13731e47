#pragma once
// The device libraries of the process as the device option chose them: the simulated camera of the
// camera library, the simulated camera server, real GenICam cameras through Aravis, or no device
// library at all; and, chosen on its own, the board that steers the beam and the light: simulated,
// a real one through comedi, or none. This is the one place
// where devices are wired at start-up: the simulated scene watches the process board (light and
// beam), so the simulated cameras and the microscope light share that board. Devices installed by
// someone else before (tests, another back end) are left in place.

#include <memory>
#include <string>

class BoardLibrary;
class CameraLibrary;
class ScopedBoard;
class SimulatedBoard;
class SimulatedCamera;
class SimulatedCameraServer;
class ScopedCameraLibrary;
class ScopedCameraServerFactory;

// The board that steers the beam and the light.
struct BoardChoice {
    enum class Kind { Simulated, Comedi, None };
    Kind kind = Kind::Simulated;
    std::string device;  // the comedi device file; empty: /dev/comedi0
};

class CDeviceSet {
public:
    enum class Kind { Simulated, SimulatedServer, Aravis, None };

    using Board = BoardChoice;

    // True when this build has real cameras (Aravis was installed when it was built).
    static bool HasAravis();
    // True when this build has real boards (libcomedi-dev was installed when it was built).
    static bool HasComedi();
    // The board option's values "sim", "comedi", "comedi:/dev/comediN", "none"; false with the
    // reason in failure for any other (and for comedi in a build without it).
    static bool ParseBoard(const std::string& text, Board& board, std::string& failure);

    // cameraId: the one real camera to use (Kind::Aravis); empty: the first one found. Kind::None
    // has no board either.
    explicit CDeviceSet(Kind kind, const std::string& cameraId = {}, const Board& board = {});
    // Uninstalls what it installed.
    ~CDeviceSet();
    CDeviceSet(const CDeviceSet&) = delete;
    CDeviceSet& operator=(const CDeviceSet&) = delete;

    // The simulated devices installed here (null when not).
    SimulatedCamera* Camera() const { return m_pCamera.get(); }
    SimulatedCameraServer* Server() const { return m_pServer.get(); }
    // False without a board to steer: none was chosen, or the real one was refused (BoardFailure says why).
    bool HasBoard() const { return m_HasBoard; }
    const std::string& BoardFailure() const { return m_BoardFailure; }

private:
    std::unique_ptr<SimulatedCamera> m_pCamera;
    std::unique_ptr<CameraLibrary> m_pRealCameras;
    std::shared_ptr<SimulatedCameraServer> m_pServer;
    std::unique_ptr<ScopedCameraLibrary> m_pCameraInstalled;
    std::unique_ptr<ScopedCameraServerFactory> m_pServerInstalled;
    std::unique_ptr<BoardLibrary> m_pRealBoard;
    std::unique_ptr<ScopedBoard> m_pBoardInstalled;
    bool m_HasBoard = false;
    std::string m_BoardFailure;
    const SimulatedBoard* m_pSceneBoard = nullptr;  // the board this set attached to the scene
};

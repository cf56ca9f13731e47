/*
 * Chooses the process's devices. It parses the board option, opens a real board when one is
 * chosen, and installs the chosen camera library or camera server factory through installer
 * objects held as members. It then attaches the process board to the simulated scene. The
 * destructor detaches only that scene board.
 */
#include "app/DeviceSet.h"

#include "platform/BoardLibrary.h"
#include "platform/CameraLibrary.h"
#include "platform/CameraServer.h"
#include "platform/SimulatedBoard.h"
#include "platform/SimulatedCamera.h"
#include "platform/SimulatedCameraServer.h"
#include "platform/SimulatedScene.h"
#if MORVAX_WITH_ARAVIS
#include "platform/AravisCamera.h"
#endif
#if MORVAX_WITH_COMEDI
#include "beam/NIDAQErrorHandler.h"
#include "platform/ComediBoard.h"
#endif

bool CDeviceSet::HasAravis()
{
#if MORVAX_WITH_ARAVIS
    return true;
#else
    return false;
#endif
}

bool CDeviceSet::HasComedi()
{
#if MORVAX_WITH_COMEDI
    return true;
#else
    return false;
#endif
}

// "comedi" matches only as the whole text or when followed by ':', so "comedi0" is refused. On any
// failure, board keeps its earlier value.
bool CDeviceSet::ParseBoard(const std::string& text, Board& board, std::string& failure)
{
    const std::string comedi = "comedi";
    if (text == "sim") board = {Board::Kind::Simulated, {}};
    else if (text == "none") board = {Board::Kind::None, {}};
    else if (text.rfind(comedi, 0) == 0 && (text.size() == comedi.size() || text[comedi.size()] == ':')) {
        if (!HasComedi()) {
            failure = "this build has no real boards (libcomedi-dev was not installed when it was built)";
            return false;
        }
        // "comedi:/dev/comedi1" gives "/dev/comedi1". A plain "comedi" gives an empty device,
        // which the constructor turns into the default device file.
        const std::string device = text.size() > comedi.size() ? text.substr(comedi.size() + 1) : std::string();
        // A bare "comedi:" has nothing after the colon and is refused.
        if (text.size() > comedi.size() && device.empty()) {
            failure = "comedi: takes the device file, e.g. comedi:/dev/comedi0";
            return false;
        }
        board = {Board::Kind::Comedi, device};
    } else {
        // The message offers comedi only in builds that have it.
        failure = "the board is sim, " + std::string(HasComedi() ? "comedi[:/dev/comediN] " : "") + "or none, not " +
                  text;
        return false;
    }
    return true;
}

// The board is opened first so that m_HasBoard can account for its failure. Cameras and the server
// are installed only when none is current yet, so devices installed earlier stay in place.
CDeviceSet::CDeviceSet(Kind kind, [[maybe_unused]] const std::string& cameraId, [[maybe_unused]] const Board& board)
{
#if MORVAX_WITH_COMEDI
    if (kind != Kind::None && board.kind == Board::Kind::Comedi) {
        auto comedi = std::make_unique<ComediBoard>(board.device.empty() ? ComediBoard::kDefaultDevice : board.device);
        if (comedi->IsOpen()) {
            // An underrun found while feeding the output reaches the user as every board failure does.
            comedi->SetFailureHandler(
                [](int16_t status, const char* description) { NIDAQErrorHandler(status, description, 0); });
            m_pRealBoard = std::move(comedi);
            m_pBoardInstalled = std::make_unique<ScopedBoard>(*m_pRealBoard);
        } else {
            // A board that fails to open is dropped, and its reason makes HasBoard false.
            m_BoardFailure = comedi->OpenFailure();
        }
    }
#endif
    // Kind::None means no board even when a board was chosen. The default choice, a simulated
    // board, counts as present.
    m_HasBoard = kind != Kind::None && board.kind != Board::Kind::None && m_BoardFailure.empty();
#if MORVAX_WITH_ARAVIS
    if (kind == Kind::Aravis && !CurrentCameraLibrary()) {
        m_pRealCameras = std::make_unique<AravisCamera>(cameraId);
        m_pCameraInstalled = std::make_unique<ScopedCameraLibrary>(m_pRealCameras.get());
    }
#endif
    if (kind == Kind::Simulated && !CurrentCameraLibrary()) {
        m_pCamera = std::make_unique<SimulatedCamera>();
        m_pCameraInstalled = std::make_unique<ScopedCameraLibrary>(m_pCamera.get());
    }
    if (kind == Kind::SimulatedServer && !CurrentCameraServerFactory()) {
        m_pServer = std::make_shared<SimulatedCameraServer>();
        std::shared_ptr<SimulatedCameraServer> server = m_pServer;
        // The factory captures the shared server, so each call returns the same instance that
        // Server() exposes.
        m_pServerInstalled = std::make_unique<ScopedCameraServerFactory>([server] { return server; });
    }
    // The scene shows what the simulated board does with the light and the beam.
    if (kind != Kind::None && !CurrentScene().Board()) {
        // The cast yields null when the current board is not the simulated one, such as the real
        // board installed above, so the scene then gets no board. A board already attached by
        // someone else is left as it is.
        m_pSceneBoard = dynamic_cast<const SimulatedBoard*>(&CurrentBoard());
        CurrentScene().AttachBoard(m_pSceneBoard);
    }
}

CDeviceSet::~CDeviceSet()
{
    // Detaches only while the scene still holds the board this set attached, so a board attached
    // since then stays.
    if (m_pSceneBoard && CurrentScene().Board() == m_pSceneBoard) CurrentScene().AttachBoard(nullptr);
}

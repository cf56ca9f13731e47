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

bool CDeviceSet::HasAravis()
{
#if MORVAX_WITH_ARAVIS
    return true;
#else
    return false;
#endif
}

CDeviceSet::CDeviceSet(Kind kind, [[maybe_unused]] const std::string& cameraId)
{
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
        m_pServerInstalled = std::make_unique<ScopedCameraServerFactory>([server] { return server; });
    }
    // The scene shows what the simulated board does with the light and the beam.
    if (kind != Kind::None && !CurrentScene().Board()) {
        m_pSceneBoard = dynamic_cast<const SimulatedBoard*>(&CurrentBoard());
        CurrentScene().AttachBoard(m_pSceneBoard);
    }
}

CDeviceSet::~CDeviceSet()
{
    if (m_pSceneBoard && CurrentScene().Board() == m_pSceneBoard) CurrentScene().AttachBoard(nullptr);
}

#pragma once
// A started program with small pictures on the virtual clock, the simulated board and the camera a
// test chooses; a scene that notes what the board does with light and beam at every exposure.

#include "support/TempDir.h"

#include "acquisition/Acquisition.h"
#include "app/Morvax.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ScriptedHost.h"
#include "guiding/Guiding.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"
#include "platform/SimulatedCamera.h"
#include "platform/SimulatedCameraServer.h"
#include "platform/SimulatedScene.h"
#include "run/RunDoc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// What the camera saw at one exposure.
struct SeenExposure {
    bool light;          // microscope light line high
    bool intense;        // laser intensity line high
    bool beamPlaying;    // the board plays the scanning waveform
    size_t boardCalls;   // board calls made before the exposure
    SceneExposure exposure;
};

class WatchingScene : public SimulatedScene {
public:
    static constexpr uint16_t kLevel = 2000;

    void Render(const SceneExposure& e, uint16_t* out) const override
    {
        const SimulatedBoard& board = *Board();
        seen.push_back({board.Line(0), board.Line(1), board.IsPlaying(), board.Calls().size(), e});
        const size_t count = static_cast<size_t>(e.width / e.binning) * static_cast<size_t>(e.height / e.binning);
        std::fill(out, out + count, kLevel);
    }
    mutable std::vector<SeenExposure> seen;
};

class AcquisitionFixture : public ::testing::Test {
public:
    static constexpr uint32_t kStart = 1700000000;

protected:
    AcquisitionFixture() : m_Cwd(m_Dir) { SetCurrentScene(&m_Scene); }
    ~AcquisitionFixture() override
    {
        m_pApp.reset();
        SetCurrentScene(nullptr);
    }

    // Starts the program; with the camera library camera unless told otherwise.
    void Start(CMorvaxApp::Devices devices = CMorvaxApp::Devices::Simulated)
    {
        m_pApp = std::make_unique<CMorvaxApp>();
        m_pApp->SetDevices(devices);
        ASSERT_TRUE(m_pApp->InitInstance());
        CAcquisitionParams& p = Acquisition().m_Params;
        p.m_XOrigin = 16;
        p.m_YOrigin = 8;
        p.m_Width = 32;
        p.m_Height = 16;
        Acquisition().SetTestPictureName("");
        m_pApp->GetGuiding()->m_Method = CGuiding::kNoGuiding;
        m_Run = m_pApp->GetActiveRunDoc();
        m_Host.Clear();
        m_Board.ClearCalls();
    }
    void StartWithServer()
    {
        m_UseServer = std::make_unique<ScopedCameraServerFactory>([this] { return m_pServer; });
        Start(CMorvaxApp::Devices::SimulatedServer);
    }

    CAcquisition& Acquisition() { return *m_pApp->GetAcquisition(); }
    CBeamGuiding& Beam() { return *m_pApp->GetBeamGuiding(); }

    // One laser focus in the picture, beam on.
    void SwitchBeamOn()
    {
        CBeamPath path;
        path.AddStop(new CBeamStop(CPoint(3000, 2000), CPoint(1000, 0), CPoint(1000, 1000),
                                   m_pApp->GetBeamStopTemplate()));
        Beam().SetBeamPath(&path, true);
        Beam().SetBeamOn(true);
        ASSERT_TRUE(m_Board.IsPlaying());
        m_Board.ClearCalls();
    }

    // Idle calls every 100 ms until the run has count data points (or limit seconds have passed).
    void RecordUntil(int count, int limitSeconds = 600)
    {
        for (int step = 0; step < limitSeconds * 10 && m_Run->GetDataPointCount() < count; ++step) {
            m_pApp->OnIdle(0);
            m_Clock.Advance(100);
        }
        ASSERT_EQ(m_Run->GetDataPointCount(), count);
    }
    // Idle calls every 100 ms for seconds.
    void IdleFor(int seconds)
    {
        for (int step = 0; step < seconds * 10; ++step) {
            m_pApp->OnIdle(0);
            m_Clock.Advance(100);
        }
    }

    CDataPointDoc& DataPoint(int n)
    {
        CDataPointDoc* dp = nullptr;
        EXPECT_TRUE(m_Run->GetDataPoint(n, dp));
        return *dp;
    }

    TempDir m_Dir;
    ScopedWorkingDirectory m_Cwd;
    ScopedEnvironment m_Home{"HOME", m_Dir.path.string()};
    CScriptedHost m_Host;
    VirtualClock m_Clock{kStart};
    ScopedClock m_UseClock{m_Clock};
    SimulatedBoard m_Board;
    ScopedBoard m_UseBoard{m_Board};
    WatchingScene m_Scene;
    SimulatedCamera m_Camera;
    ScopedCameraLibrary m_UseCamera{&m_Camera};
    std::shared_ptr<SimulatedCameraServer> m_pServer = std::make_shared<SimulatedCameraServer>();
    std::unique_ptr<ScopedCameraServerFactory> m_UseServer;
    std::unique_ptr<CMorvaxApp> m_pApp;
    CRunDoc* m_Run = nullptr;
};

// The simulated scene: a camera-sized cell picture of the living sample (1590 x 1060 at binning 1,
// and the laser picture at binning 2) and the laser picture of a three-focus waveform.

#include "acquisition/SceneConnection.h"
#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "beam/Microscope.h"
#include "datapoint/AcquisitionParams.h"
#include "framework/ScriptedHost.h"
#include "platform/Clock.h"
#include "platform/SimulatedBoard.h"
#include "platform/SimulatedScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void RenderCellPicture(benchmark::State& state)
{
    // The virtual clock stands in while scopedClock lives. Advancing it 5 seconds per iteration
    // gives each render a later time.
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    SimulatedScene scene;
    scene.SetSample(LivingSample({}, 1));
    const int binning = static_cast<int>(state.range(0));
    const SceneExposure e{1000, 300, 1590, 1060, binning, 100};
    // The buffer holds one binned picture: at binning 2 it holds 795 × 530 = 421 350 values, and
    // at binning 1 the full 1 685 400.
    std::vector<uint16_t> picture(static_cast<size_t>(e.width / binning) * (e.height / binning));
    for (auto _ : state) {
        clock.AdvanceSeconds(5);
        scene.Render(e, picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(RenderCellPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void RenderLaserPicture(benchmark::State& state)
{
    SimulatedBoard board;
    ScopedBoard scopedBoard(board);
    VirtualClock clock;
    ScopedClock scopedClock(clock);
    CScriptedHost host;
    CAcquisitionParams params;
    SimulatedScene scene;
    // The scene is connected to the board and parameters before the microscope and beam guiding
    // are set up. The three foci, 100000 apart, are then given to the beam with the beam on, so
    // the last SceneExposure value, which is 100 in RenderCellPicture, here becomes the waveform's
    // total duration.
    ConnectSimulatedScene(scene, board, params);
    CMicroscope light;
    light.InitialUpdate(true);
    CBeamGuiding beam(nullptr);
    beam.InitialUpdate(true);
    CBeamPath path;
    for (LONG i = 0; i < 3; ++i) {
        auto* focus = new CBeamStop;
        focus->m_Position = CPoint(150000 + 100000 * i, 150000);
        focus->m_Dwell = 100;
        focus->m_Size = CPoint(2000, 2000);
        path.AddStop(focus);
    }
    beam.SetBeamPath(&path, true);
    beam.SetBeamOn(true);
    const SceneExposure e{1000, 300, 1590, 1060, 2, beam.GetTotalDuration()};
    std::vector<uint16_t> picture(static_cast<size_t>(e.width / 2) * (e.height / 2));
    // Unlike RenderCellPicture, this benchmark does not advance the clock between renders.
    for (auto _ : state) {
        scene.Render(e, picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(RenderLaserPicture)->Unit(benchmark::kMillisecond);

}  // namespace

// One acquisition cycle as the program runs it on the simulated camera: camera-sized cell picture
// (1590 × 1060) and laser picture (795 × 530), storing on, the beam on with three point foci and
// feedback guiding. The virtual clock makes every wait and exposure of the cycle free, so the time
// measured is the processor's work alone. Next to it, the parts of that work one by one: the two
// camera frames, storing the data point, the detection, the guiding step and the waveform build.

#include "CellPicture.h"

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
#include "platform/SimulatedScene.h"
#include "run/RunDoc.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sample as a camera-sized cell picture on the sensor, so that detection and guiding meet a
// cell: each exposure copies (and bins) the window out of it.
class CellScene : public SimulatedScene {
public:
    CellScene() : m_Sensor(CellPicture(kSensorColumns, kSensorRows)) {}
    void Render(const SceneExposure& e, uint16_t* out) const override
    {
        const int32_t b = std::max(1, e.binning), w = e.width / b, h = e.height / b;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                *out++ = m_Sensor.Get16(WORD(e.originX + x * b), WORD(e.originY + y * b));
    }

private:
    CImage m_Sensor;
};

// A started program in a temporary home on the virtual clock, playing, beam on with three foci.
class World {
public:
    World()
        : m_Home(fs::temp_directory_path() / ("morvax-cycle-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_Home);
        fs::current_path(m_Home);
        ::setenv("HOME", m_Home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_Home.c_str(), 1);
        SetCurrentScene(&m_Scene);
        m_App.InitInstance();
        m_App.m_SaveParametersAtExit = false;
        m_Run = m_App.GetActiveRunDoc();

        const CAcquisitionParams& params = m_App.GetAcquisition()->m_Params;
        CDataPointDoc frame;
        frame.m_Params = params;
        CBeamPath& path = m_Path;
        // Three point foci on the edge of the cell body (which lies at 45 % and 50 % of the picture).
        for (int dy : {-40, 0, 40}) {
            auto* focus = new CBeamStop;
            focus->m_Position = frame.PixelToNm(CPoint(LONG(1590 * 0.45) + 70, 530 + dy));
            focus->m_Direction = CPoint(600, 0);
            focus->m_Speed = 3600;
            focus->m_Dwell = 100;
            focus->m_Range = 5000;
            focus->m_Degree = 3;
            focus->m_UnitSize = CPoint(params.m_NmPerPixel.cx, params.m_NmPerPixel.cy);
            path.AddStop(focus);
        }
        path.m_HalfSize = frame.PixelToNm(CPoint(795, 530));
        Beam().SetBeamPath(&path, true);
        Beam().SetBeamOn(true);
        m_App.TogglePlay();
    }
    ~World()
    {
        SetCurrentScene(nullptr);
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(m_Home);
    }

    // Runs the next cycle: the clock jumps to its due time.
    void Cycle()
    {
        CAcquisition& acquisition = *m_App.GetAcquisition();
        const int64_t wait = (acquisition.GetNextCycleTime() - CTime::GetCurrentTime()).GetTotalSeconds();
        if (wait > 0) m_Clock.AdvanceSeconds(uint64_t(wait));
        m_App.OnIdle(0);
    }

    CBeamGuiding& Beam() { return *m_App.GetBeamGuiding(); }

    VirtualClock m_Clock;
    ScopedClock m_UseClock{m_Clock};
    SimulatedBoard m_Board;
    ScopedBoard m_UseBoard{m_Board};
    CScriptedHost m_Host;
    CellScene m_Scene;
    SimulatedCamera m_Camera;
    ScopedCameraLibrary m_UseCamera{&m_Camera};
    fs::path m_Home;
    CMorvaxApp m_App;
    CRunDoc* m_Run = nullptr;
    CBeamPath m_Path;
};

void WholeCycle(benchmark::State& state)
{
    World world;
    for (auto _ : state) world.Cycle();
    state.counters["data_points"] = world.m_Run->GetDataPointCount();
    state.counters["laser_ms"] = world.Beam().GetTotalDuration();
}
BENCHMARK(WholeCycle)->Unit(benchmark::kMillisecond)->Iterations(20);

void CameraFrames(benchmark::State& state)
{
    World world;
    const CAcquisitionParams& p = world.m_App.GetAcquisition()->m_Params;
    CImage cell(UINT(p.CellImageSize().cx), UINT(p.CellImageSize().cy));
    CImage laser(UINT(p.LaserImageSize().cx), UINT(p.LaserImageSize().cy));
    CameraLibrary::Handle handle = 1;
    size_t bytes = 0;
    world.m_Camera.SetImageArea(handle, p.m_XOrigin, p.m_YOrigin, p.m_XOrigin + p.m_Width, p.m_YOrigin + p.m_Height);
    for (auto _ : state) {
        for (auto [image, binning] : {std::pair<CImage*, LONG>{&cell, p.m_CellBinning}, {&laser, p.m_LaserBinning}}) {
            world.m_Camera.SetHBin(handle, binning);
            world.m_Camera.SetVBin(handle, binning);
            world.m_Camera.GrabFrame(handle, image->Buffer16(), image->PixelCount(), bytes);
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(CameraFrames)->Unit(benchmark::kMillisecond);

// A new data point with both pictures into the run: numbering, the .ndp, the cell TGA, the laser
// BMP, the preview, the data point window's update.
void StoreDataPoint(benchmark::State& state)
{
    World world;
    const CAcquisitionParams& p = world.m_App.GetAcquisition()->m_Params;
    const CImage cell = CellPicture();
    for (auto _ : state) {
        state.PauseTiming();
        auto dp = std::make_unique<CDataPointDoc>(p);
        *dp->m_pCell = cell;
        state.ResumeTiming();
        world.m_Run->AddDataPoint(std::move(dp));
    }
}
BENCHMARK(StoreDataPoint)->Unit(benchmark::kMillisecond)->Iterations(20);

void Detection(benchmark::State& state)
{
    World world;
    CDataPointDoc dp(world.m_App.GetAcquisition()->m_Params);
    *dp.m_pCell = CellPicture();
    for (auto _ : state) world.m_App.GetGuiding()->CalcDetectionImage(dp, &world.Beam());
}
BENCHMARK(Detection)->Unit(benchmark::kMillisecond);

// The guiding step without its detection picture: feedback of three foci on a detected picture,
// the outlines and the hand-over to the beam (which builds and loads the waveform).
void GuidingStep(benchmark::State& state)
{
    World world;
    CDataPointDoc dp(world.m_App.GetAcquisition()->m_Params);
    *dp.m_pCell = CellPicture();
    for (auto _ : state) {
        state.PauseTiming();
        world.Beam().SetBeamPath(&world.m_Path, true);
        state.ResumeTiming();
        world.m_App.GetGuiding()->GuidingStep(dp, &world.Beam(), 5);
    }
}
BENCHMARK(GuidingStep)->Unit(benchmark::kMillisecond);

void WaveformBuild(benchmark::State& state)
{
    World world;
    for (auto _ : state) world.Beam().SetBeamPath(&world.m_Path, true);
    state.counters["samples"] = world.Beam().GetSampleCount();
}
BENCHMARK(WaveformBuild)->Unit(benchmark::kMillisecond);

}  // namespace

// Repainting a run's preview window over a 1920 × 1080 screen from a camera-sized cell picture
// (1590 × 1060, binning 1), at preview shrink 1 and the default 10, unzoomed and at the largest
// zoom: the work and memory of one paint follow the window, not the zoomed preview.

#include "app/Morvax.h"
#include "datapoint/DataPointDoc.h"
#include "framework/BitmapDC.h"
#include "run/RunDoc.h"
#include "ui/DataPointView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The program in a temporary home with one recorded data point per preview shrink.
struct Program {
    Program() : dir(std::filesystem::temp_directory_path() / ("morvax-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        std::filesystem::current_path(dir);
        app = std::make_unique<CMorvaxApp>();
        app->m_SaveParametersAtExit = false;
        app->InitInstance();
    }
    ~Program()
    {
        app.reset();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }

    // A preview window on a new data point whose preview was made with shrink.
    CDataPointView* PreviewWith(LONG shrink)
    {
        app->m_PreviewShrink = shrink;
        CAcquisitionParams params;
        params.m_CellBinning = 1;
        params.m_SeparateLaserImage = 0;
        params.m_StoreCycle = 0xFFFFFFFF;  // no picture files
        auto dp = std::make_unique<CDataPointDoc>(params);
        for (size_t i = 0; i < dp->m_pCell->PixelCount(); ++i) dp->m_pCell->Buffer16()[i] = static_cast<WORD>(i * 31);
        dp->CreatePreview(shrink);
        CDataPointDoc* added = dp.get();
        app->GetActiveRunDoc()->AddDataPoint(std::move(dp));
        return CDataPointView::OpenWindow(added, true);
    }

    std::filesystem::path dir;
    std::unique_ptr<CMorvaxApp> app;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

void PaintPreview(benchmark::State& state)
{
    const LONG shrink = static_cast<LONG>(state.range(0));
    const int zoomLevel = static_cast<int>(state.range(1));
    CDataPointView* preview = TheProgram().PreviewWith(shrink);
    if (!preview) {
        state.SkipWithError("no preview window");
        return;
    }
    preview->SetZoomLevel(zoomLevel);
    preview->OnUpdate(nullptr, 0, nullptr);
    CBitmap screen(kScreenWidth, kScreenHeight);
    for (auto _ : state) {
        CBitmapDC dc(screen);
        preview->Paint(dc);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kScreenWidth) * kScreenHeight);
}
BENCHMARK(PaintPreview)
    ->Args({10, 0})
    ->Args({10, CDataPointView::kMinZoomLevel})
    ->Args({1, 0})
    ->Args({1, CDataPointView::kMinZoomLevel})
    ->ArgNames({"shrink", "zoom"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

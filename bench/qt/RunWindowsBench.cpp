// A run in the program's windows on Qt (offscreen unless QT_QPA_PLATFORM says otherwise), with a
// run of 2000 camera-sized data points of which the first 100 have picture files:
// - BrowseWithAutoLoad: the run form steps with "Auto Load" through the 100 data points; each step
//   loads the data point into its window, whose paint composes and shows the picture before the
//   next step. Items processed are data points.
// - OpenRunWithWindows: opening the run file as File Open does, to its form and the painted window
//   of its first data point; the counter raw_ratio is its time over RawReadOfTheRunFiles.
// - RawReadOfTheRunFiles: reading the run file and the first data point's picture file raw.

#include "app/Morvax.h"
#include "datapoint/DataPointDoc.h"
#include "framework/DocTemplate.h"
#include "framework/Frame.h"
#include "platform/FileSystem.h"
#include "qt/QtHost.h"
#include "qt/QtWndPeer.h"
#include "resource/Resource.h"
#include "run/RunDoc.h"
#include "ui/DataPointView.h"
#include "ui/RunForm.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kDataPoints = 2000;
constexpr int kBrowsed = 100;  // the data points with picture files

using Clock = std::chrono::steady_clock;

// The program on the Qt host in a temporary home, and the file of a run recorded as the
// acquisition records it.
struct RecordedRun {
    RecordedRun()
    {
        const char* arguments[] = {"morvax", "--devices=none"};
        app = std::make_unique<CMorvaxApp>();
        app->SetArguments(2, const_cast<char**>(arguments));
        app->InitInstance();
        CRunDoc* run = app->GetActiveRunDoc();
        CAcquisitionParams params;  // 1590 × 1060 at binning 1
        params.m_CellBinning = 1;
        params.m_SeparateLaserImage = 0;
        for (int n = 1; n <= kDataPoints; ++n) {
            params.m_StoreCycle = n <= kBrowsed ? 0 : 0xFFFFFFFF;
            auto dp = std::make_unique<CDataPointDoc>(params);
            for (size_t i = 0; i < dp->m_pCell->PixelCount(); i += 7)
                dp->m_pCell->Buffer16()[i] = static_cast<WORD>(i * 31 + n * 977);
            CDataPointDoc* added = dp.get();
            run->AddDataPoint(std::move(dp));
            // The others count as stored too, so that the run file holds every preview as a run
            // recorded with pictures does.
            if (n > kBrowsed) {
                added->m_CellStored = true;
                added->m_ImagesSaved = true;
            }
        }
        directory = run->GetRunDirectory(false);
        runFile = CRunDoc::GetRunFileName(directory);
        // Closing the recorded run saves it.
        run->OnCloseDocument();
        Settle();
    }

    // Opens the run file in its windows; its form.
    CRunForm* Open()
    {
        auto* run = DynamicDowncast<CRunDoc>(app->GetRunFormTemplate()->OpenDocumentFile(runFile.c_str()));
        return run ? DynamicDowncast<CRunForm>(run->GetFirstView()) : nullptr;
    }

    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<CMorvaxApp> app;
    CString directory;
    CString runFile;
};

RecordedRun& Run()
{
    static RecordedRun recorded;
    return recorded;
}

// Notes paints of one widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* watched) : m_pWatched(watched) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the events until the widget has painted once more (false when it never does).
    bool WaitForPaint()
    {
        painted = false;
        for (int round = 0; round < 1000 && !painted; ++round) QCoreApplication::processEvents();
        return painted;
    }

    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pWatched && event->type() == QEvent::Paint) painted = true;
        return false;
    }

private:
    QWidget* m_pWatched;
};

// The drawing surface of the data point window that the run's navigation uses (not the preview).
QWidget* DataPointSurface(const CRunDoc& run)
{
    CDataPointDoc* dp = run.m_DataPoints.Lookup(run.m_CurrentDataPoint);
    CDataPointView* view = nullptr;
    for (CView* candidate : dp ? dp->GetViews() : std::vector<CView*>())
        if (auto* dataPointView = DynamicDowncast<CDataPointView>(candidate); dataPointView && !dataPointView->IsPreview())
            view = dataPointView;
    QWidget* widget = view ? QtWndPeer::Of(view)->Widget() : nullptr;
    auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget);
    return scrolled ? scrolled->viewport() : widget;
}

void BrowseWithAutoLoad(benchmark::State& state)
{
    RecordedRun& r = Run();
    CRunForm* form = r.Open();
    if (!form) {
        state.SkipWithError("the run did not open");
        return;
    }
    form->CheckDlgButton(IDC_AUTO_LOAD, 1);
    form->ControlNotify(IDC_AUTO_LOAD, BN_CLICKED);
    CRunDoc& run = *form->GetDocument();
    QWidget* surface = DataPointSurface(run);
    if (!surface) {
        state.SkipWithError("no data point window");
        return;
    }
    PaintWatch watch(surface);
    RecordedRun::Settle();
    int unpainted = 0;
    for (auto _ : state) {
        form->m_CurrentNumber = 0;
        for (int n = 1; n <= kBrowsed; ++n) {
            form->ControlNotify(IDC_STEP_FORWARD, BN_CLICKED);
            if (!watch.WaitForPaint()) ++unpainted;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBrowsed);
    state.counters["unpainted"] = unpainted;
    run.OnCloseDocument();
    RecordedRun::Settle();
}
BENCHMARK(BrowseWithAutoLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

double RawReadSeconds()
{
    RecordedRun& r = Run();
    std::vector<uint8_t> bytes;
    const auto start = Clock::now();
    ReadWholeFile(r.runFile, bytes);
    ReadWholeFile(r.directory + "Cell0001.TGA", bytes);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void RawReadOfTheRunFiles(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RawReadSeconds());
}
BENCHMARK(RawReadOfTheRunFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenRunWithWindows(benchmark::State& state)
{
    RecordedRun& r = Run();
    double openSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        CRunForm* form = r.Open();
        QWidget* surface = form ? DataPointSurface(*form->GetDocument()) : nullptr;
        if (!surface) {
            state.SkipWithError("the run did not open with a data point window");
            break;
        }
        PaintWatch watch(surface);
        watch.WaitForPaint();
        openSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        state.PauseTiming();
        form->GetDocument()->OnCloseDocument();
        RecordedRun::Settle();
        rawSeconds += RawReadSeconds();
        state.ResumeTiming();
    }
    if (rawSeconds > 0) state.counters["raw_ratio"] = openSeconds / rawSeconds;
}
BENCHMARK(OpenRunWithWindows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("morvax-runwindows-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::filesystem::current_path(dir);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    QApplication application(argc, argv);
    int result = 0;
    {
        CQtHost host;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) result = 1;
        else benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        delete Run().app.release();
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return result;
}

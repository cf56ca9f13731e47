// A run of 2000 camera-sized data points with the default preview shrink: saving it, reading it as
// the program opens it, and stepping through 100 data points with the picture cache, each against
// reading or writing the same bytes raw on the same disk. Bytes processed are the file bytes.
// SaveRun is also what keeping the run file current with every stored data point would add to each
// cycle at the end of such a run; OpenRunWithoutItsRunFile is what a recording killed before its
// first save costs when the run is opened from its data point records instead.

#include "app/Morvax.h"
#include "datapoint/DataPointDoc.h"
#include "framework/ArchiveFile.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kDataPoints = 2000;
constexpr int kStepped = 100;  // the data points with picture files

// The program in a temporary home, with one active run recorded as the acquisition records it.
struct RecordedRun {
    RecordedRun()
        : dir(std::filesystem::temp_directory_path() / ("morvax-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
        ::setenv("HOME", dir.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        std::filesystem::current_path(dir);
        app = std::make_unique<CMorvaxApp>();
        app->InitInstance();
        run = app->GetActiveRunDoc();
        CAcquisitionParams params;  // 1590 × 1060 at binning 1
        params.m_CellBinning = 1;
        params.m_SeparateLaserImage = 0;
        for (int n = 1; n <= kDataPoints; ++n) {
            // Pictures are written for the first data points only.
            params.m_StoreCycle = n <= kStepped ? 0 : 0xFFFFFFFF;
            auto dp = std::make_unique<CDataPointDoc>(params);
            for (size_t i = 0; i < dp->m_pCell->PixelCount(); i += 7) dp->m_pCell->Buffer16()[i] = static_cast<WORD>(i * 31);
            CDataPointDoc* added = dp.get();
            run->AddDataPoint(std::move(dp));
            // The others count as stored too, so that the run file holds every preview as a run
            // recorded with pictures does (their picture files are never read here).
            if (n > kStepped) {
                added->m_CellStored = true;
                added->m_ImagesSaved = true;
            }
        }
        directory = run->GetRunDirectory(false);
        runFile = CRunDoc::GetRunFileName(directory);
        run->Save();
    }
    ~RecordedRun()
    {
        app.reset();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::unique_ptr<CMorvaxApp> app;
    CRunDoc* run = nullptr;
    CString directory;
    CString runFile;
};

RecordedRun& Run()
{
    static RecordedRun recorded;
    return recorded;
}

int64_t FileSize(const CString& path)
{
    return static_cast<int64_t>(std::filesystem::file_size(path));
}

void SaveRun(benchmark::State& state)
{
    RecordedRun& r = Run();
    for (auto _ : state) {
        r.run->SetModifiedFlag();
        benchmark::DoNotOptimize(r.run->Save());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(r.runFile));
}
BENCHMARK(SaveRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void RawWriteOfTheRunFile(benchmark::State& state)
{
    RecordedRun& r = Run();
    std::vector<uint8_t> bytes;
    ReadWholeFile(r.runFile, bytes);
    const CString copy = r.directory + "copy.bin";
    for (auto _ : state) benchmark::DoNotOptimize(WriteFileAtomically(copy, bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * static_cast<int64_t>(bytes.size()));
    std::filesystem::remove(copy);
}
BENCHMARK(RawWriteOfTheRunFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadRun(benchmark::State& state)
{
    RecordedRun& r = Run();
    for (auto _ : state) {
        auto run = std::make_unique<CRunDoc>();
        benchmark::DoNotOptimize(run->OnOpenDocument(r.runFile));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(r.runFile));
}
BENCHMARK(ReadRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenRunWithoutItsRunFile(benchmark::State& state)
{
    RecordedRun& r = Run();
    const CString aside = r.directory + "aside.bin";
    RenameFile(r.runFile, aside);
    for (auto _ : state) {
        auto run = std::make_unique<CRunDoc>();
        benchmark::DoNotOptimize(run->OnOpenDocument(r.runFile));
        state.PauseTiming();
        if (run->GetDataPointCount() != kDataPoints) state.SkipWithError("data points missing");
        run.reset();
        state.ResumeTiming();
    }
    RenameFile(aside, r.runFile);
}
BENCHMARK(OpenRunWithoutItsRunFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void RawReadOfTheRunFile(benchmark::State& state)
{
    RecordedRun& r = Run();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        ReadWholeFile(r.runFile, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(RawReadOfTheRunFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each step shows the data point and fetches its cell picture as its view's paint does.
void StepThroughHundredDataPoints(benchmark::State& state)
{
    RecordedRun& r = Run();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int n = 1; n <= kStepped; ++n) {
            r.run->ShowDataPoint(n);
            CDataPointDoc* dp = nullptr;
            r.run->GetDataPoint(n, dp);
            benchmark::DoNotOptimize(dp->GetCellImage());
        }
        // The next round reads every picture again.
        state.PauseTiming();
        for (int n = 1; n <= kStepped; ++n) {
            CDataPointDoc* dp = nullptr;
            r.run->GetDataPoint(n, dp);
            dp->ReleaseImages();
        }
        state.ResumeTiming();
    }
    for (int n = 1; n <= kStepped; ++n) bytes += FileSize(r.directory + Format("Cell%04i.TGA", n));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(StepThroughHundredDataPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

void RawReadOfTheHundredPictureFiles(benchmark::State& state)
{
    RecordedRun& r = Run();
    std::vector<uint8_t> bytes;
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int n = 1; n <= kStepped; ++n) {
            ReadWholeFile(r.directory + Format("Cell%04i.TGA", n), bytes);
            total += static_cast<int64_t>(bytes.size());
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * total);
}
BENCHMARK(RawReadOfTheHundredPictureFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

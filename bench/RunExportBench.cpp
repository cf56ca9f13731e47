// Exporting a run of camera-sized 16-bit cell pictures as an OME-TIFF stack, against writing the same
// pixel bytes raw into one file on the same disk (both flushed to disk and renamed into place).
// 2000 data points by default (a 6.7 GB BigTIFF); MORVAX_BENCH_DATA_POINTS sets another count. The
// picture files of the data points are hard links of one TGA file, so the run costs no disk space.

#include "datapoint/DataPointDoc.h"
#include "platform/FileSystem.h"
#include "run/RunDoc.h"
#include "run/RunTiffExport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

int DataPointCount()
{
    const char* count = std::getenv("MORVAX_BENCH_DATA_POINTS");
    return count && std::atoi(count) > 0 ? std::atoi(count) : 2000;
}

struct PictureRun {
    PictureRun() : dir(std::filesystem::temp_directory_path() / ("morvax-export-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
        run.m_RunDirectory = dir.string() + "/";
        CAcquisitionParams params;  // 1590 × 1060 at binning 1
        params.m_CellBinning = 1;
        params.m_SeparateLaserImage = 0;
        CImage cell(1590, 1060, true, 16);
        for (size_t i = 0; i < cell.PixelCount(); ++i) cell.Buffer16()[i] = static_cast<WORD>(i * 31);
        const std::string picture = run.m_RunDirectory + "picture.tga";
        cell.WriteTGA(picture);
        pixels.assign(reinterpret_cast<const uint8_t*>(cell.Buffer16()),
                      reinterpret_cast<const uint8_t*>(cell.Buffer16()) + cell.PixelCount() * 2);

        const int count = DataPointCount();
        for (int n = 1; n <= count; ++n) {
            CDataPointDoc* dp = run.m_DataPoints.Store(n, std::make_unique<CDataPointDoc>());
            dp->m_Params = params;
            dp->m_Number = WORD(n);
            dp->m_Elapsed = CTimeSpan(5 * (n - 1));
            dp->m_CellStored = true;
            dp->m_CellBits = 16;
            std::filesystem::create_hard_link(picture, run.m_RunDirectory + Format("Cell%04i.TGA", n));
        }
        run.m_DataPointCount = WORD(count);
    }
    ~PictureRun() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    CRunDoc run;
    std::vector<uint8_t> pixels;
};

PictureRun& Run()
{
    static PictureRun run;
    return run;
}

void ExportCellStack(benchmark::State& state)
{
    PictureRun& r = Run();
    TiffExportRequest request;
    request.directory = (r.dir / "out").string();
    request.kinds = {PictureKind::Cell};
    for (auto _ : state) {
        const TiffExportResult result = ExportRunAsTiff(r.run, request);
        if (!result.Succeeded()) state.SkipWithError(result.error.c_str());
        state.PauseTiming();
        // TIFF version 43 in the header marks a BigTIFF.
        char header[4] = {};
        if (!result.files.empty()) std::ifstream(result.files.front(), std::ios::binary).read(header, sizeof header);
        state.counters["bigtiff"] = header[2] == 43 ? 1 : 0;
        std::filesystem::remove_all(r.dir / "out");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.pixels.size()) * r.run.GetDataPointCount());
}
BENCHMARK(ExportCellStack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void RawWriteOfTheSameBytes(benchmark::State& state)
{
    PictureRun& r = Run();
    const std::string path = (r.dir / "raw.bin").string();
    for (auto _ : state) {
        ReplacingFile file;
        bool written = file.Create(path);
        for (int n = 0; written && n < r.run.GetDataPointCount(); ++n)
            written = ::write(file.Descriptor(), r.pixels.data(), r.pixels.size()) == ssize_t(r.pixels.size());
        if (!written || !file.Commit()) state.SkipWithError("raw write failed");
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.pixels.size()) * r.run.GetDataPointCount());
}
BENCHMARK(RawWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

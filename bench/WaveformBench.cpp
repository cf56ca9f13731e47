// Waveform build of CBeamGuiding::SetBeamPath at 100 kHz, against the plain memory-write speed of a
// buffer of the same size. Items are samples (four per frame).

#include "beam/BeamGuiding.h"
#include "beam/BeamPath.h"
#include "beam/BeamStop.h"
#include "imaging/SmoothCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Ten point foci of 200 ms spread over the picture, with wobble.
CBeamPath TenPointFoci()
{
    CBeamPath path;
    for (int i = 0; i < 10; ++i) {
        auto* stop = new CBeamStop;
        stop->m_Position = CPoint(100000 + 70000 * i, 100000 + 40000 * (i % 5));
        stop->m_Dwell = 200;
        stop->m_Size = CPoint(2000, 2000);
        stop->m_InitialDirection = CPoint(1000, 0);
        path.AddStop(stop);
    }
    return path;
}

// Two scanning foci sweeping 10 um along a tip curve of degree 5.
CBeamPath TwoScanningFoci()
{
    CBeamPath path;
    for (int i = 0; i < 2; ++i) {
        auto* stop = new CBeamStop;
        stop->m_Position = CPoint(300000 + 200000 * i, 300000);
        stop->m_Dwell = 200;
        stop->m_Range = 10000;
        stop->m_InitialDirection = CPoint(0, 1000);
        stop->m_pCurve = std::make_unique<CSmoothCurve>();
        stop->m_pCurve->m_Degree = 5;
        stop->m_pCurve->m_Coefficients = {1e-20, -2e-16, 3e-11, 1e-6, 1.0, 300000.0 + 200000 * i,
                                          2e-20, 1e-16, -1e-11, 2e-5, 0.1, 300000.0};
        path.AddStop(stop);
    }
    return path;
}

void BuildWaveform(benchmark::State& state, const CBeamPath& path, bool wiggles)
{
    CBeamGuiding beam(nullptr);
    beam.m_ContinuousWiggle = wiggles;
    beam.m_DecayingWiggle = wiggles;
    for (auto _ : state) {
        beam.SetBeamPath(&path, true);
        benchmark::DoNotOptimize(beam.GetSamples().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * beam.GetSampleCount());
    state.counters["samples"] = beam.GetSampleCount();
}

void BM_WaveformTenPointFociBothWiggles(benchmark::State& state)
{
    BuildWaveform(state, TenPointFoci(), true);
}
BENCHMARK(BM_WaveformTenPointFociBothWiggles)->Unit(benchmark::kMillisecond);

void BM_WaveformTenPointFoci(benchmark::State& state)
{
    BuildWaveform(state, TenPointFoci(), false);
}
BENCHMARK(BM_WaveformTenPointFoci)->Unit(benchmark::kMillisecond);

void BM_WaveformTwoScanningFoci(benchmark::State& state)
{
    BuildWaveform(state, TwoScanningFoci(), false);
}
BENCHMARK(BM_WaveformTwoScanningFoci)->Unit(benchmark::kMillisecond);

// The same number of samples written as plain memory: what the build is compared with.
void BM_WaveformBufferMemoryWrite(benchmark::State& state)
{
    const size_t count = 4 * 201000;  // ten foci of 200 ms and ten hops of 1 ms at 100 kHz
    std::vector<int16_t> buffer(count);
    int16_t value = 0;
    for (auto _ : state) {
        std::fill(buffer.begin(), buffer.end(), ++value);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_WaveformBufferMemoryWrite)->Unit(benchmark::kMillisecond);

}  // namespace

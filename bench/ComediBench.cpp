// What feeding a playing waveform costs: the comedi board plays a two-focus waveform at 100 kHz on four
// outputs into the stand-in device, which takes the samples at the device's real rate. The feeding
// thread's processor time is the process's minus the device's (the benchmark's own thread sleeps).
// Goal: under 1 % of a core.

#include "FakeComedi.h"
#include "platform/ComediBoard.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace {

constexpr double kRate = 100000;
constexpr size_t kFrameBytes = 4 * 2;

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Two foci circling, each on its mirror pair, 20 ms per turn.
std::vector<int16_t> TwoFocusWaveform()
{
    const int frames = 2000;
    std::vector<int16_t> buffer;
    for (int f = 0; f < frames; ++f) {
        const double angle = 2 * M_PI * f / frames;
        buffer.push_back(static_cast<int16_t>(1000 * std::cos(angle)));
        buffer.push_back(static_cast<int16_t>(1000 * std::sin(angle)));
        buffer.push_back(static_cast<int16_t>(-500 + 300 * std::cos(2 * angle)));
        buffer.push_back(static_cast<int16_t>(300 * std::sin(2 * angle)));
    }
    return buffer;
}

void BM_FeedingThreadAt100kHzOnFourOutputs(benchmark::State& state)
{
    FakeComedi::Install({});
    ComediBoard board;
    const std::vector<int16_t> buffer = TwoFocusWaveform();
    if (FakeComedi::StartWaveform(board, buffer, kRate) != BoardStatus::kOk) {
        state.SkipWithError("the waveform did not start");
        return;
    }
    // The device: every 2 ms it takes what it played since the start.
    std::atomic<bool> stop{false};
    std::atomic<long> shortReads{0};
    std::thread device([&] {
        const auto start = std::chrono::steady_clock::now();
        size_t taken = 0;
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const size_t due = static_cast<size_t>(elapsed * kRate) * kFrameBytes;
            if (due <= taken) continue;
            const size_t got = FakeComedi::Play(due - taken, 0).size();
            if (got < due - taken) ++shortReads;
            taken += got;
        }
    });
    clockid_t deviceClock;
    pthread_getcpuclockid(device.native_handle(), &deviceClock);
    // The first buffer is filled at the start: measure from when the device takes samples.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shortReads = 0;
    const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double deviceBefore = CpuSeconds(deviceClock);
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::seconds(1));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double deviceCpu = CpuSeconds(deviceClock) - deviceBefore;
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    stop = true;
    device.join();
    board.WFM_Group_Control(1, 1, 0);
    state.counters["feeder_cpu_percent"] = 100 * (cpu - deviceCpu) / wall;
    state.counters["device_cpu_percent"] = 100 * deviceCpu / wall;
    state.counters["device_short_reads"] = static_cast<double>(shortReads);
}
BENCHMARK(BM_FeedingThreadAt100kHzOnFourOutputs)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

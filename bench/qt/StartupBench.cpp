// Start-up of the program to a shown main window: the application object's start-up on the Qt
// host until the maximised main window has been painted, then its shutdown (not timed). Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise, in a directory of its own.
// Printed once before the benchmark: the time from process start to main() (loading the
// program and its libraries) and the construction of QApplication, which a real start adds.

#include "app/Morvax.h"
#include "qt/QtHost.h"
#include "qt/QtWndPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Seconds since this process started, from the kernel's process table (10 ms resolution).
double SecondsSinceProcessStart()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;  // field 22: start time in clock ticks after boot
    unsigned long long startTicks = 0;
    fields >> startTicks;
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Notes the first paint of a window or of one of its widgets.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void StartupToShownMainWindow(benchmark::State& state)
{
    const char* arguments[] = {"morvax"};
    for (auto _ : state) {
        auto* app = new CMorvaxApp;
        app->SetArguments(1, const_cast<char**>(arguments));
        PaintWatch watch;
        qApp->installEventFilter(&watch);
        if (!app->InitInstance()) {
            state.SkipWithError("InitInstance failed");
            delete app;
            break;
        }
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        qApp->removeEventFilter(&watch);

        state.PauseTiming();
        delete app;  // shutdown: parameter file, windows
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
// The first start-up of the process (fonts, styles and the display connection warm up), then more.
BENCHMARK(StartupToShownMainWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StartupToShownMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    const double toMain = SecondsSinceProcessStart();
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("morvax-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::filesystem::current_path(dir);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    const qint64 applicationMs = clock.elapsed();
    std::printf("process start to main: %.0f ms (10 ms resolution); QApplication: %lld ms\n", toMain * 1000,
                static_cast<long long>(applicationMs));

    int result = 0;
    {
        CQtHost host;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) result = 1;
        else benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return result;
}

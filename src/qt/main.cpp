// The morvax program: the application object on the Qt host.
//   morvax [--devices=sim|sim-server|aravis|none] [--camera=ID] [FILE]
// --devices=sim (the default) runs with the simulated board, camera and light, sim-server finds the
// simulated camera server instead of the camera library's camera, --devices=aravis the real GenICam
// camera ID (default: the first found; builds with Aravis only) with board and light simulated,
// --devices=none runs without any device library; FILE is a run or data point to open at start.

#include "app/Morvax.h"
#include "qt/QtHost.h"
#include "qt/QtIcons.h"
#include "qt/QtWndPeer.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_SignalPipe[0], &byte, 1);
}

// A termination request (Ctrl+C in the terminal, logout) closes the main window as the user would,
// so the shutdown saves the active run and the parameter file instead of the process just ending.
void CloseOnTerminationSignals(QObject* owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_SignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_SignalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_SignalPipe[1], &byte, 1);
        if (QWidget* window = QtWndPeer::WindowOf(AfxGetMainWnd())) window->close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);  // takes Qt's own options out of the arguments
    QApplication::setApplicationName("Morvax");
    QApplication::setOrganizationName("VORT");
    QApplication::setWindowIcon(ApplicationIcon());
    CloseOnTerminationSignals(&application);

    int exitCode = 1;
    {
        CQtHost host;
        {
            CMorvaxApp app;
            app.SetArguments(argc, argv);
            if (app.InitInstance()) exitCode = app.Run();
            else app.ExitInstance();
        }  // shutdown: the parameter file is written, the windows go
        // Widgets of destroyed windows are deleted before the host and QApplication go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return exitCode;
}

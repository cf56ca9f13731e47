// The morvax program: the application object on the Qt host.
//   morvax [--devices=sim|sim-server|aravis|none] [--camera=ID] [--board=sim|comedi[:DEVICE]|none] [FILE]
// --devices=sim (the default) runs with the simulated board, camera and light, sim-server finds the
// simulated camera server instead of the camera library's camera, --devices=aravis the real GenICam
// camera ID (default: the first found; builds with Aravis only), --devices=none runs without any
// device library. --board chooses the board of beam and light on its own: simulated (the default),
// none, or a real DAQ board through comedi (default /dev/comedi0; builds with comedi only).
// FILE is a run or data point to open at start.

#include "app/Morvax.h"
#include "qt/QtHost.h"
#include "qt/QtIcons.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);  // takes Qt's own options out of the arguments
    QApplication::setApplicationName("Morvax");
    QApplication::setOrganizationName("VORT");
    QApplication::setWindowIcon(ApplicationIcon());

    int exitCode = 1;
    {
        CQtHost host;
        // Ctrl+C in the terminal or a logout ends the program as a close of the main window does.
        host.EndOnTerminationSignals();
        {
            CMorvaxApp app;
            app.SetArguments(argc, argv);
            if (app.InitInstance()) exitCode = app.Run();
            else app.ExitInstance();
        }  // shutdown: the parameter file is written, the windows go
        // Widgets of destroyed windows are deleted before the host and QApplication go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (host.ShutdownFailed()) exitCode = 1;
    }
    return exitCode;
}

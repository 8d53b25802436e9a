#include <QApplication>

#include "quendal_puzzle.h"
#include "session_bus.h"
#include "termination_signals.h"

int main(int argc, char* argv[]) {
    // A program cannot move its own window on a Wayland desktop, and the window is moved by
    // dragging its hole: ask for X11 (XWayland) unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    session_bus::PreventAutolaunchWhereNoBusRuns();

    Quendal_Puzzle window;
    // Every ordinary end of the program goes through the unload, which saves the game.
    OnTerminationSignals([&window] { window.Command3_Click(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        if (!window.Unloaded()) {
            window.UnloadWindow();
        }
    });
    window.Form_Load();
    return app.exec();
}

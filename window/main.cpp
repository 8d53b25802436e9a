#include <QApplication>
#include <cstdio>

#include "quendal_puzzle.h"
#include "system/display_check.h"
#include "system/home_files.h"
#include "system/leftover_save_files.h"
#include "system/save_at_exit.h"
#include "system/session_bus.h"
#include "system/single_copy.h"
#include "system/termination_signals.h"
#include "toolkit/x11_desktop.h"

int main(int argc, char* argv[]) {
    // A program cannot move its own window on a Wayland desktop, and the window is moved by
    // dragging its hole: ask for X11 (XWayland) unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    display_check::BeforeOpeningDisplay();
    QApplication app(argc, argv);
    display_check::DisplayOpened();

    // A second copy with the same home would save its game over this one's: a later start
    // shows the window that is already there instead.
    const std::string home = home_files::HomeFolder();
    SingleCopy singleCopy(home);
    switch (singleCopy.Outcome()) {
        case SingleCopy::Start::OtherCopyShown:
            return 0;
        case SingleCopy::Start::OtherCopySilent:
            std::fprintf(stderr,
                         "Quendal-Puzzle: another copy of the game runs with this home folder "
                         "and does not answer\n");
            return 1;
        case SingleCopy::Start::OnlyCopy:
            // No other copy can be in the middle of saving: what a save left is a crash's.
            RemoveLeftoverSaveFiles(home);
            break;
        case SingleCopy::Start::Unguarded:
            // Without a home folder no game is kept, so a second copy could lose none.
            if (!home.empty()) {
                std::fprintf(stderr,
                             "Quendal-Puzzle: nothing in the home folder can be locked, so a "
                             "second copy of the game could play with it too\n");
            }
            break;
    }

    session_bus::PreventAutolaunchWhereNoBusRuns([](const std::string& selection) {
        return x11_desktop::SelectionOwned(selection).value_or(true);
    });

    Quendal_Puzzle window;
    // Every ordinary end of the program goes through the unload, which saves the game.
    OnTerminationSignals([&window] { window.Command3_Click(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        if (!window.Unloaded()) {
            window.UnloadWindow();
        }
    });
    // The player may have minimised the window, which has no taskbar entry to bring it back.
    singleCopy.OnShowRequest([&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.Form_Load();
    const SaveAtExit saveWhenTheDisplayGoes([&window] {
        if (!window.Unloaded()) {
            window.SaveGame();
        }
    });
    return app.exec();
}

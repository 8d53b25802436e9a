#include "save_at_exit.h"

#include <cstdlib>
#include <utility>

namespace {

// Made before main(), so that it goes only after the exit handlers registered later have run.
std::function<void()> pendingSave;

void RunPendingSave() {
    // Taken once, so the game is saved at most once however exit() was reached.
    if (const std::function<void()> save = std::exchange(pendingSave, nullptr)) {
        save();
    }
}

}  // namespace

SaveAtExit::SaveAtExit(std::function<void()> save) {
    static const bool registered = std::atexit(RunPendingSave) == 0;
    if (registered) {
        pendingSave = std::move(save);
    }
}

SaveAtExit::~SaveAtExit() {
    pendingSave = nullptr;
}

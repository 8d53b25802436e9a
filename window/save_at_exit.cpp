#include "save_at_exit.h"

#include <atomic>
#include <cstdlib>

#include "quendal_puzzle.h"

namespace {

std::atomic<const Quendal_Puzzle*> windowToSave{nullptr};

void SaveIfNotUnloaded() {
    // Taken once, so the game is saved at most once however exit() was reached.
    const Quendal_Puzzle* window = windowToSave.exchange(nullptr);
    if (window != nullptr && !window->Unloaded()) {
        window->SaveGame();
    }
}

}  // namespace

SaveAtExit::SaveAtExit(const Quendal_Puzzle& window) {
    static const bool registered = std::atexit(SaveIfNotUnloaded) == 0;
    if (registered) {
        windowToSave = &window;
    }
}

SaveAtExit::~SaveAtExit() {
    windowToSave = nullptr;
}

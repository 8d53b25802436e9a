#pragma once

#include <functional>

// Runs `onSignal` on the UI thread when the program receives SIGTERM, SIGINT or SIGHUP, so that
// these end the program the ordinary way, saving the game; once, however many signals come. A
// signal that the program was started with ignored stays ignored.
void OnTerminationSignals(std::function<void()> onSignal);

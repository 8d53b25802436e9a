#pragma once

#include <functional>
#include <string>

// The accessibility bridge asks for the user's session bus while the first widget is made. Where
// no session bus runs, libdbus would start one of its own by running dbus-launch: a process and a
// daemon left behind on every start, and tens of milliseconds spent waiting for them before the
// window can show. Where a bus does run, nothing changes and accessibility keeps working.
namespace session_bus {

// What tells that a session bus runs, in the order libdbus looks for one.
struct Clues {
    bool addressInEnvironment = false;  // DBUS_SESSION_BUS_ADDRESS is set
    bool userBusExists = false;         // something lies at $XDG_RUNTIME_DIR/bus
    // Whether an earlier dbus-launch registered a bus on the display, or it cannot be told. Asked
    // only when the clues above find nothing, as it costs a round trip to the display.
    std::function<bool()> mayBeRegisteredOnDisplay;
};

// True when no session bus can be found, so that asking for one would start a new one.
bool OnlyAutolaunchWouldFindABus(const Clues& clues);

// Whether the display has an owner for the named selection; true where it cannot tell.
using SelectionOwnedOnDisplay = std::function<bool(const std::string& selection)>;

// Tells libdbus not to start a session bus where none runs. Call after the application object
// is made, on whose display a registered bus is looked up, and before the first widget.
void PreventAutolaunchWhereNoBusRuns(const SelectionOwnedOnDisplay& selectionOwned);

}  // namespace session_bus

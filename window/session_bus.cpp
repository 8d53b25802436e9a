#include "session_bus.h"

#include <pwd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdlib>
#include <optional>

namespace session_bus {

bool OnlyAutolaunchWouldFindABus(const Clues& clues) {
    if (clues.addressInEnvironment || clues.userBusExists) {
        return false;
    }
    return !clues.mayBeRegisteredOnDisplay || !clues.mayBeRegisteredOnDisplay();
}

namespace {

// The machine's id, where libdbus reads it.
std::optional<QByteArray> MachineId() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.read(64).trimmed();
            if (!id.isEmpty()) {
                return id;
            }
        }
    }
    return std::nullopt;
}

// dbus-launch registers the bus it starts as the owner of a selection named after the user and
// the machine; the dbus-launch that libdbus runs asks for that owner before it starts another
// bus. The atom is looked up without being made, so a display on which no dbus-launch ever ran
// answers in one round trip.
bool MayBeRegisteredOnDisplay() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const passwd* user = getpwuid(getuid());
    const std::optional<QByteArray> machine = MachineId();
    // Off X (the offscreen platform answers with no connection) libdbus would look elsewhere,
    // and without a user or a machine id it fails as it does now: leave those cases to it.
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || user == nullptr || !machine) {
        return true;
    }
    const QByteArray name =
        "_DBUS_SESSION_BUS_SELECTION_" + QByteArray(user->pw_name) + '_' + *machine;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (atom == nullptr) {
        return true;
    }
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner == nullptr || owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
    }
    std::free(atom);
    return owned;
}

}  // namespace

void PreventAutolaunchWhereNoBusRuns() {
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    Clues clues;
    clues.addressInEnvironment = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    clues.userBusExists =
        !runtimeDir.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(runtimeDir + "/bus"));
    clues.mayBeRegisteredOnDisplay = MayBeRegisteredOnDisplay;
    if (OnlyAutolaunchWouldFindABus(clues)) {
        // libdbus knows no transport of this name, so the bridge finds no bus and stays quiet.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

}  // namespace session_bus

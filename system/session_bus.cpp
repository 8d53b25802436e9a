#include "session_bus.h"

#include <pwd.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>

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
// bus.
bool MayBeRegisteredOnDisplay(const SelectionOwnedOnDisplay& selectionOwned) {
    const passwd* user = getpwuid(getuid());
    const std::optional<QByteArray> machine = MachineId();
    // Without a user or a machine id libdbus fails as it does now: leave those cases to it.
    if (user == nullptr || !machine) {
        return true;
    }
    return selectionOwned("_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + '_' +
                          machine->toStdString());
}

}  // namespace

void PreventAutolaunchWhereNoBusRuns(const SelectionOwnedOnDisplay& selectionOwned) {
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    Clues clues;
    clues.addressInEnvironment = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    clues.userBusExists =
        !runtimeDir.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(runtimeDir + "/bus"));
    clues.mayBeRegisteredOnDisplay = [&selectionOwned] {
        return MayBeRegisteredOnDisplay(selectionOwned);
    };
    if (OnlyAutolaunchWouldFindABus(clues)) {
        // libdbus knows no transport of this name, so the bridge finds no bus and stays quiet.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

}  // namespace session_bus

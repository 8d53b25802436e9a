/*
 * Installs a Qt message handler before the display is opened and puts the earlier handler back
 * afterwards. While it is installed, a fatal message ends the program at once with one line built
 * from QT_QPA_PLATFORM and DISPLAY. Every other message is copied into a list guarded by a mutex,
 * which DisplayOpened replays through the restored handler in the order the messages came.
 */
#include "display_check.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace display_check {

namespace {

// The context's strings are copied so that the message can still be replayed after the handler
// call has returned.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;
QtMessageHandler handlerBefore = nullptr;

std::string DisplayProblem() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A platform other than xcb is named as the failure; with none set, or with xcb, the DISPLAY
    // variable explains it.
    if (!platform.isEmpty() && !platform.startsWith("xcb")) {
        return "cannot start the window system \"" + platform.toStdString() + "\"";
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        return "no display: DISPLAY is not set";
    }
    return "cannot open the display \"" + display.toStdString() + "\"";
}

void HoldOrFail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt is about to abort: nothing of the game has started, so there is nothing to save
        // or clean up.
        std::fprintf(stderr, "Quendal-Puzzle: %s\n", DisplayProblem().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(heldMutex);
    heldMessages.push_back({type, context.file ? context.file : "", context.line,
                            context.function ? context.function : "",
                            context.category ? context.category : "", text});
}

}  // namespace

void BeforeOpeningDisplay() {
    handlerBefore = qInstallMessageHandler(HoldOrFail);
}

void DisplayOpened() {
    // The old handler is put back before the replay, so the held messages reach it and not
    // HoldOrFail.
    qInstallMessageHandler(handlerBefore);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        // The swap under the lock empties the list, so each message is replayed once, outside the
        // lock.
        messages.swap(heldMessages);
    }
    for (const HeldMessage& held : messages) {
        // Empty strings become null pointers again, matching a context that had none.
        const QMessageLogContext context(held.file.empty() ? nullptr : held.file.c_str(), held.line,
                                         held.function.empty() ? nullptr : held.function.c_str(),
                                         held.category.empty() ? nullptr : held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
}

}  // namespace display_check

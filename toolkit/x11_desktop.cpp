/*
 * Talks to the X11 display over Qt's own XCB connection, which Connection() gives as null on any
 * other platform, so each public function checks it first and then does nothing or answers
 * nothing. Atom() turns a name into an atom with one blocking round trip, which both public
 * functions use before their own request.
 */
#include "x11_desktop.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace x11_desktop {

namespace {

xcb_connection_t* Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The atom of the name, or nothing when the display gave no answer. With `onlyIfExists` the name
// is not made: XCB_ATOM_NONE where the display never made it.
std::optional<xcb_atom_t> Atom(xcb_connection_t* connection, const std::string& name,
                               bool onlyIfExists = false) {
    // The reply is awaited at once; errors are not collected, so any failure shows only as a null
    // reply.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, onlyIfExists, static_cast<std::uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return std::nullopt;
    }
    const xcb_atom_t atom = reply->atom;
    // XCB replies are allocated with malloc and the caller frees them.
    std::free(reply);
    return atom;
}

}  // namespace

void KeepOutOfTaskbar(QWidget& window) {
    xcb_connection_t* const connection = Connection();
    if (connection == nullptr) {
        return;
    }
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE").value_or(XCB_ATOM_NONE);
    const xcb_atom_t skipTaskbar =
        Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR").value_or(XCB_ATOM_NONE);
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) {
        return;
    }
    // winId() creates the native window if it does not exist yet.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Append mode adds one 32-bit atom to _NET_WM_STATE, keeping the states already set rather
    // than replacing them.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                        &skipTaskbar);
    xcb_flush(connection);
}

std::optional<bool> SelectionOwned(const std::string& selection) {
    xcb_connection_t* const connection = Connection();
    if (connection == nullptr) {
        return std::nullopt;
    }
    const std::optional<xcb_atom_t> atom = Atom(connection, selection, true);
    if (!atom) {
        return std::nullopt;
    }
    // A selection whose name was never made on the display cannot have been claimed, so no second
    // request is needed.
    if (*atom == XCB_ATOM_NONE) {
        return false;
    }
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, *atom), nullptr);
    if (owner == nullptr) {
        return std::nullopt;
    }
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

}  // namespace x11_desktop

/*
 * Talks to the X11 window manager over Qt's own connection, to learn the frame it puts round a
 * window and to keep a window off the taskbar and pager. Both entry points give up early without a
 * connection or window, look up their atoms by name and then work on the window's properties. xcb
 * hands out replies the caller must free, so each sits in a unique_ptr with std::free.
 */
#include "platform/windowmanager.h"

#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace zendrilo {

namespace {

// Qt's own connection to the X server; null on other platforms.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 lets the server create an unknown atom, so XCB_ATOM_NONE means that the request itself
// failed.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, quint16(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The four cardinals of _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t window,
                                     xcb_atom_t property) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    // Four 32-bit values make 16 bytes. A property that isn't set comes back with format 0 and is
    // refused here too.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, hence the changed order: 1, 2, 30, 4 becomes
    // QMargins(1, 30, 2, 4).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

} // namespace

QMargins plannedFrameMargins(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return {};
    // winId() creates the native window if there is none yet, so this works before the first show.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = rootOf(c, id);
    if (!extents || !request || !root)
        return {};
    if (const auto known = frameExtents(c, id, extents))
        return *known;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // The event goes to the root window with the substructure masks, which is where a window
    // manager listens; the message itself names the window meant.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // A manager that supports the request answers at once; one that doesn't
    // costs the start a fifth of a second, once.
    for (int tries = 0; tries < 20; ++tries) {
        if (const auto answer = frameExtents(c, id, extents))
            return *answer;
        QThread::msleep(10);
    }
    return {};
}

void keepOffTaskbar(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (!state || !skipTaskbar || !skipPager)
        return;
    // The manager clears the states when the window is hidden, and Qt keeps
    // the ones it finds on an unmapped window: they are set before each show.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    QList<xcb_atom_t> states;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four: 8 bytes give two atoms. The old states
        // are kept because the property is replaced as a whole below.
        states = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const xcb_atom_t wanted : {skipTaskbar, skipPager})
        if (!states.contains(wanted))
            states.append(wanted);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        quint32(states.size()), states.constData());
    // No reply is awaited after the change, so without the flush it could stay in xcb's buffer.
    xcb_flush(c);
}

} // namespace zendrilo

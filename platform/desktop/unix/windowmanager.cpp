#include "platform/desktop/windowmanager.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace zendrilo {

namespace {

// Qt's own connection to the X server; null on other platforms.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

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

// The 32-bit items of a window's property of the given type, at most
// maxItems of them; none when it is missing, of another type or format.
std::vector<quint32> items32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type, quint32 maxItems) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, maxItems),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return std::vector<quint32>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

// The four cardinals of _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t* c, xcb_window_t window,
                                     xcb_atom_t property) {
    const std::vector<quint32> v = items32(c, window, property, XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4)
        return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t window,
                                           xcb_atom_t property) {
    const std::vector<quint32> v = items32(c, window, property, XCB_ATOM_WINDOW, 1);
    if (v.size() != 1)
        return std::nullopt;
    return v[0];
}

// A compliant manager marks its presence with a check window that names
// itself, and lists what it supports on the root window. A check window
// left behind by a manager that has ended no longer exists, or no longer
// names itself.
bool managerAnswers(xcb_connection_t* c, xcb_window_t root, xcb_atom_t request) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    if (!check || !supported)
        return false;
    const std::optional<xcb_window_t> child = windowProperty(c, root, check);
    if (!child || windowProperty(c, *child, check) != child)
        return false;
    const std::vector<quint32> features = items32(c, root, supported, XCB_ATOM_ATOM, 4096);
    return std::find(features.begin(), features.end(), request) != features.end();
}

} // namespace

QMargins plannedFrameMargins(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return {};
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_window_t root = rootOf(c, id);
    if (!extents || !request || !root)
        return {};
    if (const auto known = frameExtents(c, id, extents))
        return *known;
    // Only a running manager that names the request among its features will
    // answer it; without one the window shows at once, centred by its own
    // size, and is moved if a frame turns up later.
    if (!managerAnswers(c, root, request))
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The manager answers within a few milliseconds. On a busy machine it
    // may take much longer, and a window shown before the answer sits off
    // centre by its frame; only a manager that is stuck costs the full
    // second, once.
    QDeadlineTimer deadline(1000);
    while (!deadline.hasExpired()) {
        if (const auto answer = frameExtents(c, id, extents))
            return *answer;
        QThread::usleep(500);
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
    std::vector<quint32> states = items32(c, id, state, XCB_ATOM_ATOM, 64);
    for (const xcb_atom_t wanted : {skipTaskbar, skipPager})
        if (std::find(states.begin(), states.end(), wanted) == states.end())
            states.push_back(wanted);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        quint32(states.size()), states.data());
    xcb_flush(c);
}

KeyboardHolder keyboardHolder() {
    xcb_connection_t* c = connection();
    if (!c)
        return KeyboardHolder::Unknown;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    if (!focus)
        return KeyboardHolder::Unknown;
    if (focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return KeyboardHolder::Nobody;
    std::vector<xcb_window_t> ours;
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle())
            ours.push_back(xcb_window_t(window->winId()));
    // The focus may sit in a child of a top-level window; a window manager's
    // frame stands between a top-level and the root.
    xcb_window_t window = focus->focus;
    for (int depth = 0; depth < 64; ++depth) {
        if (std::find(ours.begin(), ours.end(), window) != ours.end())
            return KeyboardHolder::ThisProgram;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        // A focus window that is gone has left the keyboard to no one.
        if (!tree || window == tree->root)
            return depth == 0 ? KeyboardHolder::Nobody : KeyboardHolder::OtherProgram;
        window = tree->parent;
    }
    return KeyboardHolder::OtherProgram;
}

} // namespace zendrilo

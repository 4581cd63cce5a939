// Starts a program and prints the milliseconds from the start until a window
// with the given title is viewable, then ends the program.
//   mapwait TITLE PROGRAM [ARGUMENT ...]
// Polls the X server every millisecond; the poll costs both compared
// programs the same.

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// XCB hands out replies as malloc'd memory that the caller must free; a null reply is simply not
// freed.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 makes the server create the atom if nobody has used it yet, so the one lookup in main
// stays valid for windows that set the property later.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool titled(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
            const std::string& title) {
    // The length counts 32-bit units: 256 of them read at most the first 1024 bytes of the
    // property.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr),
        &std::free);
    // A window can vanish between the tree query and this request; the failed request then gives a
    // null reply and counts as no match.
    if (!reply)
        return false;
    // The value has no terminating zero, so its byte length bounds the string. A window without
    // the property yields length 0.
    const auto length = std::size_t(xcb_get_property_value_length(reply.get()));
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length) ==
           title;
}

// The first window with that title, searched three levels deep so that a
// window manager's frames are looked through.
xcb_window_t find(xcb_connection_t* c, xcb_window_t parent, xcb_atom_t property,
                  const std::string& title, int depth) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr),
                                       &std::free);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        if (titled(c, children[i], property, title))
            return children[i];
        // With depth 3 from the root, its children, grandchildren and great-grandchildren are
        // tested; at depth 1 the descent stops.
        if (depth > 1)
            if (const xcb_window_t found = find(c, children[i], property, title, depth - 1))
                return found;
    }
    return XCB_WINDOW_NONE;
}

// Viewable means that the window and all its ancestors are mapped: one mapped inside a still
// unmapped frame doesn't count yet.
bool viewable(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
        &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mapwait TITLE PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    const std::string title = argv[1];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "mapwait: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");

    // Taken before the fork, so the time includes creating the process and loading the program,
    // but not the X setup above.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // argv ends with a null pointer, so its tail serves as the new argument list. execvp
        // returns only on failure; _exit then leaves the parent's copied stdio buffers unflushed.
        execvp(argv[2], argv + 2);
        std::perror("mapwait: exec");
        _exit(127);
    }
    int result = 1;
    xcb_window_t window = XCB_WINDOW_NONE;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        // Once found, the window is kept, and later rounds ask only for its map state.
        if (!window)
            window = find(c, root, name, title, 3);
        if (window && viewable(c, window)) {
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            std::printf("%.1f\n", took.count());
            result = 0;
            break;
        }
        // WNOHANG returns 0 while the child runs. Here it has been reaped, so this path returns
        // before the kill below, which needs a live pid.
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "mapwait: %s ended before showing \"%s\"\n", argv[2],
                         title.c_str());
            xcb_disconnect(c);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (result != 0)
        std::fprintf(stderr, "mapwait: no viewable \"%s\" within 20 s\n", title.c_str());
    // Reached after success and after the timeout alike; the wait blocks until the program has
    // ended.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(c);
    return result;
}

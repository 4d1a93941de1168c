/*
 * Looks at the desktop as a separate client of the X server, over XCB: it finds windows by process
 * and caption, reads their frames and stacking, and asks for changes as a window manager's pager
 * would. Queries wait for the server's reply and fall back to an empty, false or zero result when
 * none comes. Requests for a change are only sent and flushed, so a test has to wait for their
 * effect itself.
 */
#include "testkit/x_windows.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

namespace qm::testkit {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB hands over replies allocated with malloc, which the caller must free; a null reply is held
// without being freed.
template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

constexpr auto kStep = std::chrono::milliseconds(50);

}  // namespace

XWindows::XWindows(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // destructor disconnects in either case.
    if (xcb_connection_has_error(connection_) != 0) {
        ADD_FAILURE() << "no connection to the X server " << display;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XWindows::~XWindows() {
    xcb_disconnect(connection_);
}

uint32_t XWindows::atom(const std::string& name) {
    const auto r = reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr));
    return r != nullptr ? r->atom : uint32_t{XCB_ATOM_NONE};
}

std::vector<uint32_t> XWindows::cardinals(Id window, uint32_t property, uint32_t type) {
    // The length counts 32-bit units, so at most 4096 values are read and a longer list is cut
    // off.
    const auto r = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr));
    // A property the window does not have comes back with format 0. One of another type comes back
    // without a value, so it gives an empty list as well.
    if (r == nullptr || r->format != 32) {
        return {};
    }
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: 12 bytes make 3 values.
    return {values, values + xcb_get_property_value_length(r.get()) / 4};
}

std::string XWindows::title(Id window) {
    const auto r =
        reply(xcb_get_property_reply(connection_,
                                     xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"),
                                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                     nullptr));
    if (r == nullptr) {
        return {};
    }
    // The text has no closing NUL, so its length must come from the reply; a window without the
    // property gives an empty title.
    return {static_cast<const char*>(xcb_get_property_value(r.get())),
            static_cast<size_t>(xcb_get_property_value_length(r.get()))};
}

std::optional<XWindows::Id> XWindows::parent(Id window) {
    const auto r =
        reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (r == nullptr) {
        return std::nullopt;
    }
    return r->parent;
}

std::vector<XWindows::Id> XWindows::windowsOf(pid_t pid, const std::string& caption) {
    std::vector<Id> found;
    const uint32_t pidAtom = atom("_NET_WM_PID");
    // Clients stand under the root, or inside a frame (a few levels down) once managed.
    std::vector<std::pair<Id, int>> todo{{root_, 0}};
    while (!todo.empty()) {
        const auto [window, depth] = todo.back();
        todo.pop_back();
        const auto r =
            reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        // A window can go between being listed and being asked for its children; it is then passed
        // over.
        if (r == nullptr) {
            continue;
        }
        const xcb_window_t* children = xcb_query_tree_children(r.get());
        for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i) {
            const Id child = children[i];
            const std::vector<uint32_t> owner = cardinals(child, pidAtom, XCB_ATOM_CARDINAL);
            // The caption may be any part of the title, and an empty one matches every window of
            // the process. A match is not searched further; otherwise the search goes down to the
            // fourth level below the root.
            if (!owner.empty() && owner.front() == static_cast<uint32_t>(pid) &&
                title(child).find(caption) != std::string::npos) {
                found.push_back(child);
            } else if (depth < 3) {
                todo.emplace_back(child, depth + 1);
            }
        }
    }
    return found;
}

std::optional<XWindows::Id> XWindows::waitForWindow(pid_t pid, const std::string& caption,
                                                    std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        const std::vector<Id> found = windowsOf(pid, caption);
        if (!found.empty()) {
            return found.front();
        }
        // The deadline is checked after a look, so there is one look even with no time given and a
        // last one after the final sleep.
        if (std::chrono::steady_clock::now() >= end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kStep);
    }
}

bool XWindows::viewable(Id window) {
    const auto r = reply(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a window mapped inside a
    // hidden frame does not count.
    return r != nullptr && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XWindows::framed(Id window) {
    // A managing window manager puts the client inside a frame window; one still directly under
    // the root has none.
    const std::optional<Id> up = parent(window);
    return up && *up != root_;
}

std::optional<QRect> XWindows::frame(Id window) {
    Id outer = window;
    // Climbs to the ancestor directly under the root, which is the outermost frame; for an
    // unframed window that is the window itself.
    for (std::optional<Id> up = parent(outer); up && *up != root_; up = parent(outer)) {
        outer = *up;
    }
    const auto r =
        reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, outer), nullptr));
    if (r == nullptr) {
        return std::nullopt;
    }
    // X gives the size without the border: a width of 100 with a border of 1 takes up 102 pixels.
    return QRect(r->x, r->y, r->width + 2 * r->border_width, r->height + 2 * r->border_width);
}

bool XWindows::waitUntilFramed(Id window, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!(viewable(window) && framed(window))) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kStep);
    }
    return true;
}

XWindows::Id XWindows::active() {
    const std::vector<uint32_t> v = cardinals(root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return v.empty() ? 0 : v.front();
}

std::vector<XWindows::Id> XWindows::stacking() {
    return cardinals(root_, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

bool XWindows::inFront(Id window) {
    const std::vector<Id> stack = stacking();
    // Having the focus and being on top are separate things, so both are checked; the stacking
    // list runs from bottom to top.
    return active() == window && !stack.empty() && stack.back() == window;
}

XWindows::Id XWindows::openOther(const std::string& caption) {
    const Id window = xcb_generate_id(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // The window covers the whole screen and belongs to this connection, so the server destroys it
    // when the XWindows object disconnects. It carries no process id, so windowsOf does not find
    // it.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0,
                      static_cast<uint16_t>(screen->width_in_pixels),
                      static_cast<uint16_t>(screen->height_in_pixels), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, static_cast<uint32_t>(caption.size()),
                        caption.data());
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    return window;
}

void XWindows::tellManager(Id window, const std::string& type,
                           std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    // The message has room for five values, so data must hold no more; those not given stay 0.
    std::copy(data.begin(), data.end(), message.data.data32);
    // Such requests go to the root with these masks, which is where the manager listens; the
    // window meant is named inside the message.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void XWindows::minimise(Id window) {
    constexpr uint32_t kIconicState = 3;
    tellManager(window, "WM_CHANGE_STATE", {kIconicState});
}

void XWindows::move(Id window, int x, int y) {
    // The request of a window manager's pager: the frame's corner (north-west gravity) there.
    constexpr uint32_t kNorthWestFromUser = 1 | (1 << 8) | (1 << 9) | (2 << 12);
    // The flags mark only x and y as given, so the size stays as it is. A negative coordinate
    // keeps its bits in the cast and is read back as signed.
    tellManager(window, "_NET_MOVERESIZE_WINDOW",
                {kNorthWestFromUser, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
}

void XWindows::closeBox(Id window) {
    // What the manager sends the window for its close box (ICCCM's WM_DELETE_WINDOW).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With no event mask, the event goes to the client that created the window. That program
    // decides what to do, so the window may stay open.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

}  // namespace qm::testkit

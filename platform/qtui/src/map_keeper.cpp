#include "platform/qtui/src/map_keeper.hpp"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>

namespace qm::qtui::detail {

namespace {

// When a shown window is looked at again, in milliseconds after the previous look: a manager
// that frames it does so within the first; one that dropped its map request has started by the
// last.
constexpr std::array kLookAfterMs{100, 200, 400, 800, 1600, 3200};

// EWMH: the source of a request that comes from the program itself, and of one that comes
// from the user (a pager, a task bar).
constexpr uint32_t kSourceProgram = 1;
constexpr uint32_t kSourceUser = 2;
// EWMH's move request: the gravity its place is reckoned by (ICCCM's north-west: the frame's
// own corner), the parts of the geometry it names (x and y), and where its source goes.
constexpr uint32_t kNorthWestGravity = 1;
constexpr uint32_t kMovesX = 1U << 8;
constexpr uint32_t kMovesY = 1U << 9;
constexpr int kSourceShift = 12;

xcb_connection_t* connection() {
    const auto* x11 =
        qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

uint32_t atom(xcb_connection_t* c, std::string_view name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : uint32_t{XCB_ATOM_NONE};
}

// A window of the desktop's own kind: not a menu, tool tip or other override-redirect popup,
// which the manager never gets to map.
bool managedKind(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

bool shouldShow(const QWidget* top) {
    return top->isVisible() && !top->isMinimized();
}

}  // namespace

bool mappedOnScreen(const QWidget* top) {
    xcb_connection_t* c = connection();
    const WId id = top->internalWinId();
    if (c == nullptr || id == 0) {
        return c == nullptr;
    }
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(id)), nullptr),
        &std::free);
    return reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<ManagedFrame> managedFrame(const QWidget* top) {
    xcb_connection_t* c = connection();
    const WId id = top->internalWinId();
    if (c == nullptr || id == 0) {
        return std::nullopt;
    }
    const auto window = static_cast<xcb_window_t>(id);
    const xcb_atom_t extentsAtom = atom(c, "_NET_FRAME_EXTENTS");
    const xcb_get_property_cookie_t extentsAsked =
        xcb_get_property(c, 0, window, extentsAtom, XCB_ATOM_CARDINAL, 0, 4);
    const xcb_translate_coordinates_cookie_t cornerAsked =
        xcb_translate_coordinates(c, window, rootOf(c), 0, 0);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> extents(
        xcb_get_property_reply(c, extentsAsked, nullptr), &std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> corner(
        xcb_translate_coordinates_reply(c, cornerAsked, nullptr), &std::free);
    if (extents == nullptr || corner == nullptr || extents->format != 32 ||
        xcb_get_property_value_length(extents.get()) != 4 * 4) {
        return std::nullopt;
    }
    // left, right, top, bottom
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    const QMargins frame(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                         static_cast<int>(sides[1]), static_cast<int>(sides[3]));
    return ManagedFrame{QPoint(corner->dst_x - frame.left(), corner->dst_y - frame.top()), frame};
}

namespace {

// Sends the window manager a request about a window (EWMH's client messages to the root).
void tellManager(const QWidget* top, std::string_view request, std::array<uint32_t, 5> data) {
    xcb_connection_t* c = connection();
    const WId id = top->internalWinId();
    if (c == nullptr || id == 0) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(id);
    message.type = atom(c, request);
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

}  // namespace

void activateAsUser(const QWidget* top) {
    tellManager(top, "_NET_ACTIVE_WINDOW", {kSourceUser, XCB_CURRENT_TIME, 0, 0, 0});
}

void askFrameCorner(const QWidget* top, QPoint corner) {
    constexpr uint32_t kFlags =
        kNorthWestGravity | kMovesX | kMovesY | (kSourceProgram << kSourceShift);
    tellManager(
        top, "_NET_MOVERESIZE_WINDOW",
        {kFlags, static_cast<uint32_t>(corner.x()), static_cast<uint32_t>(corner.y()), 0, 0});
}

MapKeeper::MapKeeper(std::function<void(QWidget* top)> reframe) : reframe_(std::move(reframe)) {
    if (xcb_connection_t* c = connection()) {
        managerCheck_ = atom(c, "_NET_SUPPORTING_WM_CHECK");
        root_ = rootOf(c);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    qApp->installEventFilter(this);
}

MapKeeper::~MapKeeper() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void MapKeeper::keepMapped(QWidget* top) {
    if (connection() != nullptr && managedKind(top)) {
        lookAgain(top, 0);
    }
}

void MapKeeper::bringUp(QWidget* top) {
    if (connection() != nullptr && managedKind(top)) {
        mapAgain(top);
        lookAgain(top, 0);
    }
}

bool MapKeeper::mapAgain(QWidget* top) {
    if (top->internalWinId() == 0 || !shouldShow(top) || mappedOnScreen(top)) {
        return false;
    }
    xcb_connection_t* c = connection();
    xcb_map_window(c, static_cast<xcb_window_t>(top->internalWinId()));
    xcb_flush(c);
    reframe_(top);
    return true;
}

void MapKeeper::lookAgain(QWidget* top, int step) {
    if (static_cast<size_t>(step) >= kLookAfterMs.size()) {
        return;
    }
    // The window may go first, or the keeper (a test's backend, before a window of its own).
    QTimer::singleShot(kLookAfterMs[static_cast<size_t>(step)], top,
                       [keeper = QPointer<MapKeeper>(this), window = QPointer<QWidget>(top), step] {
                           if (keeper != nullptr && window != nullptr && keeper->mapAgain(window)) {
                               keeper->lookAgain(window, step + 1);
                           }
                       });
}

void MapKeeper::managerChanged() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (managedKind(top) && shouldShow(top)) {
            reframe_(top);
            lookAgain(top, 0);
        }
    }
}

bool MapKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow()) {
            keepMapped(w);
        }
    }
    return false;
}

bool MapKeeper::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (property->window == root_ && property->atom == managerCheck_) {
        // A manager took over the screen (or left it): what it framed it places by itself,
        // what it dropped stays unmapped. Looked at once the toolkit has taken the event.
        QTimer::singleShot(0, this, [this] { managerChanged(); });
    }
    return false;
}

}  // namespace qm::qtui::detail

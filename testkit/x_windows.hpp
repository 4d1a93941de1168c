#pragma once
// The windows of an X server as its window manager and the user see them, read with the X
// protocol itself from outside the programs that show them: whether a window is on the screen
// (viewable), whether the manager framed it and where the frame stands, which window is active
// and which is in front.
//
//   XWindows x(server.display());
//   const auto w = x.waitForWindow(program.pid(), "TariffDesk", 20s);
//   EXPECT_TRUE(w && x.viewable(*w) && x.framed(*w));

#include <sys/types.h>

#include <QRect>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace qm::testkit {

class XWindows {
  public:
    using Id = uint32_t;

    // A connection to the display (":NN"); a test failure when there is none.
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    // The program's windows (by their _NET_WM_PID) whose title holds `caption`, mapped or not,
    // framed or not.
    std::vector<Id> windowsOf(pid_t pid, const std::string& caption);
    // The first of them that exists within the time.
    std::optional<Id> waitForWindow(pid_t pid, const std::string& caption,
                                    std::chrono::milliseconds within);
    // Whether the window shows on the screen: it and every window that holds it are mapped.
    bool viewable(Id window);
    // Whether a window manager holds the window in a frame of its own (its parent is not the
    // root window).
    bool framed(Id window);
    // The window's outermost frame (the window itself when unframed) in root coordinates.
    std::optional<QRect> frame(Id window);
    // Waits until the window is viewable and framed; false after the time.
    bool waitUntilFramed(Id window, std::chrono::milliseconds within);
    // The manager's active window (_NET_ACTIVE_WINDOW), 0 for none.
    Id active();
    // The managed windows from the bottom of the stack to the top (_NET_CLIENT_LIST_STACKING).
    std::vector<Id> stacking();
    // Whether the window is the active one and the topmost of the managed windows.
    bool inFront(Id window);

    // What a user does to the windows: opens a window of his own (which the manager puts in
    // front, with the focus), minimises a window, moves one (its frame's corner to x, y),
    // clicks a window's close box.
    Id openOther(const std::string& caption);
    void minimise(Id window);
    void move(Id window, int x, int y);
    void closeBox(Id window);

  private:
    uint32_t atom(const std::string& name);
    std::vector<uint32_t> cardinals(Id window, uint32_t property, uint32_t type);
    std::string title(Id window);
    std::optional<Id> parent(Id window);
    // A client message to the window manager about the window (EWMH and ICCCM requests).
    void tellManager(Id window, const std::string& type, std::initializer_list<uint32_t> data);

    xcb_connection_t* connection_ = nullptr;
    Id root_ = 0;
};

}  // namespace qm::testkit

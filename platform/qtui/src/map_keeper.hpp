#pragma once
// What the backend asks of an X desktop's window manager itself, where Qt's own requests get
// lost or refused:
//   - a window shown while a window manager starts can have its map request dropped by the
//     manager: it is never mapped, though Qt takes it as shown. The keeper looks at every
//     top-level window shown, soon after and again a few times, and at every shown window each
//     time a window manager takes over the screen, and maps again one that should show and
//     does not;
//   - a window brought to the front at another program's request (a second start) is
//     activated as a request of the user's, which a manager's focus-stealing prevention does
//     not turn into a blinking task-bar entry behind the other windows.
// Off X11 (the offscreen tests) a shown window counts as mapped and nothing is sent.
//
//   MapKeeper keeper([](QWidget* top) { placeOnceFramed(top); });
//
// GUI thread only; one keeper per application (the backend's).

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace qm::qtui::detail {

// Whether a top-level widget's window is viewable on the screen; true off X11.
bool mappedOnScreen(const QWidget* top);
// Asks the window manager to activate the window, raised and with the focus, as the user's own
// request (EWMH's pager source); nothing off X11 or for a widget without its native window.
void activateAsUser(const QWidget* top);

// Where the window manager's frame of the window stands on the screen and what it adds round
// the client area, in the desktop's own pixels: the client area's corner less the extents the
// manager put on the window (_NET_FRAME_EXTENTS). Asked of the X server itself, it is where
// the window stands now, whatever requests are still on their way; none off X11 or before a
// manager framed it.
struct ManagedFrame {
    QPoint corner;
    QMargins extents;
};
std::optional<ManagedFrame> managedFrame(const QWidget* top);
// Asks the window manager to put the window's frame with its corner at a place of the
// desktop's own pixels (EWMH's move request with north-west gravity, as the program's own):
// exact to the desktop's pixel at any scale, where a move through the toolkit can only name a
// pixel of the window's. The window learns where it stands when the manager tells it; nothing
// off X11, for a widget without its native window, or for a window no manager frames.
void askFrameCorner(const QWidget* top, QPoint corner);

class MapKeeper final : public QObject, public QAbstractNativeEventFilter {
  public:
    // reframe: called for a window it mapped again, and for every shown window after a window
    // manager took over the screen: the window is framed anew and is to be placed again.
    explicit MapKeeper(std::function<void(QWidget* top)> reframe);
    ~MapKeeper() override;
    MapKeeper(const MapKeeper&) = delete;
    MapKeeper& operator=(const MapKeeper&) = delete;

    // Looks at the window now and a few times over the next seconds; maps it again while it
    // should show (shown, not minimised) and is not on the screen.
    void keepMapped(QWidget* top);
    // The same, its first look now: a window brought up that Qt takes as shown already.
    void bringUp(QWidget* top);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    // Maps the window again when it should show and is not on the screen; true when it did.
    bool mapAgain(QWidget* top);
    void lookAgain(QWidget* top, int step);
    void managerChanged();

    std::function<void(QWidget*)> reframe_;
    uint32_t managerCheck_ = 0;  // the atom the manager sets on the root window as it starts
    uint32_t root_ = 0;
};

}  // namespace qm::qtui::detail

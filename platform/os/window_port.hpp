#pragma once
// What the suite asks of the desktop's window manager by window handle: state and placement,
// properties, window procedures and posted messages. The window layer installs the port that
// drives real windows; until then (and in tests) a headless port keeps windows as records,
// so every call has a defined answer. Handles are 32-bit values; 0 is no window. A port's
// methods may be called from any thread (the single-instance guard raises its window from the
// thread that answers later instances); a port that drives real windows hands such calls to
// the thread of its windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::os {

using WindowHandle = int32_t;

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A window procedure as a subclassing caller installs it (index -4 of setLong).
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, intptr_t wParam,
                                intptr_t lParam);

// Show commands.
namespace show {
inline constexpr int32_t kHide = 0;
inline constexpr int32_t kNormal = 1;
inline constexpr int32_t kMinimize = 6;
inline constexpr int32_t kShow = 5;
inline constexpr int32_t kRestore = 9;
}  // namespace show

// Where setZOrder puts a window.
inline constexpr WindowHandle kZTop = 0;
inline constexpr WindowHandle kZBottom = 1;
inline constexpr WindowHandle kZTopmost = -1;

inline constexpr int32_t kWindowProcIndex = -4;

class WindowPort {
  public:
    virtual ~WindowPort() = default;

    virtual WindowHandle desktop() = 0;
    virtual bool isWindow(WindowHandle w) = 0;
    virtual bool isIconic(WindowHandle w) = 0;
    // Applies a show command; true when the window was visible before.
    virtual bool show(WindowHandle w, int32_t command) = 0;
    virtual bool setForeground(WindowHandle w) = 0;
    virtual void setFocus(WindowHandle w) = 0;
    // Moves the window behind insertAfter (or to kZTop, kZBottom, kZTopmost) and shows it.
    virtual bool setZOrder(WindowHandle w, WindowHandle insertAfter) = 0;
    virtual bool move(WindowHandle w, int32_t left, int32_t top) = 0;
    virtual std::optional<ScreenRect> rect(WindowHandle w) = 0;
    virtual int32_t screenWidth() = 0;
    virtual int32_t screenHeight() = 0;

    // The previous value; 0 for an unknown window.
    virtual intptr_t setLong(WindowHandle w, int32_t index, intptr_t value) = 0;
    virtual bool postMessage(WindowHandle w, uint32_t message, intptr_t wParam,
                             intptr_t lParam) = 0;

    virtual bool setProperty(WindowHandle w, std::string_view name, intptr_t value) = 0;
    // 0 when the window has no property of that name.
    virtual intptr_t property(WindowHandle w, std::string_view name) = 0;
    virtual void removeProperty(WindowHandle w, std::string_view name) = 0;
};

// The installed port; the headless one until another is installed.
WindowPort& windowPort();
// Installs a port (null brings back the headless one) and returns the previous.
std::shared_ptr<WindowPort> setWindowPort(std::shared_ptr<WindowPort> port);

// Windows kept as records. Its own calls make and inspect them. Handles are derived from the
// process id, so that no two live processes of the user hand out the same one (other
// processes reach a window by its handle through platform/os/window_inbox.hpp).
class HeadlessWindows : public WindowPort {
  public:
    struct Posted {
        uint32_t message;
        intptr_t wParam;
        intptr_t lParam;
    };
    // Takes the messages posted to one window instead of keeping them: how a window of the
    // window model gets them as its events. Called on the posting thread.
    using PostedReceiver = std::function<void(const Posted& posted)>;

    HeadlessWindows();
    ~HeadlessWindows() override;

    WindowHandle create(ScreenRect r, bool visible = true);
    void destroy(WindowHandle w);
    bool isVisible(WindowHandle w);
    WindowHandle foreground();
    WindowHandle focus();
    // Handles from the top of the z-order down.
    std::vector<WindowHandle> zOrder();
    bool isTopmost(WindowHandle w);
    // Takes the messages posted to a window, oldest first.
    std::vector<Posted> takePosted(WindowHandle w);
    // An empty receiver brings back keeping them. False for an unknown window.
    bool setPostedReceiver(WindowHandle w, PostedReceiver receiver);
    // A record that stands for a real window: bringing the record to the foreground also
    // asks the real window to come back in front. Called on the calling thread, without the
    // port's lock. False for an unknown window; an empty receiver ends it.
    using FrontReceiver = std::function<void()>;
    bool setFrontReceiver(WindowHandle w, FrontReceiver receiver);
    void setScreen(int32_t width, int32_t height);

    WindowHandle desktop() override;
    bool isWindow(WindowHandle w) override;
    bool isIconic(WindowHandle w) override;
    bool show(WindowHandle w, int32_t command) override;
    bool setForeground(WindowHandle w) override;
    void setFocus(WindowHandle w) override;
    bool setZOrder(WindowHandle w, WindowHandle insertAfter) override;
    bool move(WindowHandle w, int32_t left, int32_t top) override;
    std::optional<ScreenRect> rect(WindowHandle w) override;
    int32_t screenWidth() override;
    int32_t screenHeight() override;
    intptr_t setLong(WindowHandle w, int32_t index, intptr_t value) override;
    bool postMessage(WindowHandle w, uint32_t message, intptr_t wParam, intptr_t lParam) override;
    bool setProperty(WindowHandle w, std::string_view name, intptr_t value) override;
    intptr_t property(WindowHandle w, std::string_view name) override;
    void removeProperty(WindowHandle w, std::string_view name) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The number of a message registered under a name: the same for every process of the user
// that registers the same name (ignoring case), from 0xC000 up. 0 (last error set) when the
// register in the runtime folder cannot be used or is full.
uint32_t registerMessageName(std::string_view name);

}  // namespace qm::os

/*
 * Gives the process one current window port and supplies a stand-by that keeps its windows purely
 * in memory. That stand-by holds a map of windows and a separate front-to-back list under one
 * mutex; its methods lock, look the handle up, and change both together where needed. Receivers
 * are copied and called after the mutex is released, so they may call back into the port. The
 * desktop has an entry in the map but no place in the list.
 */
#include "platform/os/window_port.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <utility>

#include "platform/os/error.hpp"

namespace qm::os {

namespace {

// installed may be null; headless is made with the slot, so there is always a port to return.
struct PortSlot {
    std::mutex m;
    std::shared_ptr<WindowPort> installed;
    std::shared_ptr<WindowPort> headless = std::make_shared<HeadlessWindows>();
};

PortSlot& slot() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new PortSlot();
    return *object;
}

// The step through unsigned char matters: tolower is undefined for negative values other than EOF,
// which a plain char can give.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

// The lock covers only the choice. The reference carries no share of ownership, so whoever
// replaces a port must keep the old one alive while it may still be in use.
WindowPort& windowPort() {
    PortSlot& s = slot();
    std::lock_guard lock(s.m);
    return s.installed ? *s.installed : *s.headless;
}

// Null brings the headless port back. The earlier port goes to the caller, null if there was none,
// so it is not destroyed under the lock.
std::shared_ptr<WindowPort> setWindowPort(std::shared_ptr<WindowPort> port) {
    PortSlot& s = slot();
    std::lock_guard lock(s.m);
    auto old = std::move(s.installed);
    s.installed = std::move(port);
    return old;
}

// ---- HeadlessWindows ----

namespace {
constexpr WindowHandle kDesktop = 0x10010;
}

// m guards everything here. The member functions do not lock; their callers already hold it.
struct HeadlessWindows::State {
    struct Window {
        ScreenRect rect;
        bool visible = true;
        bool iconic = false;
        bool topmost = false;
        std::map<int32_t, intptr_t> longs;
        std::map<std::string, intptr_t> props;  // names ignore case
        // Messages that came while no receiver was set, kept until takePosted.
        std::vector<Posted> posted;
        PostedReceiver receiver;
        FrontReceiver front;
    };
    std::mutex m;
    std::map<WindowHandle, Window> windows;
    std::vector<WindowHandle> z;  // top first
    uint32_t next = 0;
    WindowHandle foreground = 0;
    WindowHandle focus = 0;
    int32_t width = 1024;
    int32_t height = 768;

    // The process id in the high bits, a counter of this process's windows in the low nine;
    // the counter wraps over handles no longer in use.
    WindowHandle newHandle() {
        // 22 bits of process id above 9 bits of counter leave the top bit clear. Process 1000 gets
        // the handles 0x7D000 to 0x7D1FF.
        const auto base = static_cast<uint32_t>(::getpid() & 0x3FFFFF) << 9;
        for (;;) {
            const auto h = static_cast<WindowHandle>(base | (next++ & 0x1FF));
            // Values up to kZBottom are skipped because setZOrder reads that one as a position.
            // The desktop's must be skipped too: process 128 would reach 0x10010 at counter 0x10.
            if (h > kZBottom && h != kDesktop && windows.count(h) == 0) {
                return h;
            }
        }
    }

    Window* find(WindowHandle w) {
        auto it = windows.find(w);
        return it == windows.end() ? nullptr : &it->second;
    }
    // Moves w to the front of its group: with T topmost, raising B in T, A, B gives T, B, A. w
    // must be a known window, since windows[w] would otherwise create one.
    void raise(WindowHandle w) {
        z.erase(std::remove(z.begin(), z.end(), w), z.end());
        // Topmost windows stay above the others.
        auto pos =
            std::find_if(z.begin(), z.end(), [&](WindowHandle h) { return !windows[h].topmost; });
        if (windows[w].topmost) {
            pos = z.begin();
        }
        z.insert(pos, w);
    }
};

// The desktop's entry lets it carry longs, properties and messages like any window. Its rectangle
// is not kept there; rect takes it from the screen size.
HeadlessWindows::HeadlessWindows() : state_(std::make_unique<State>()) {
    State::Window desk;
    state_->windows[kDesktop] = desk;
}
HeadlessWindows::~HeadlessWindows() = default;

// The new window goes to the front of the non-topmost ones even when hidden. Foreground and focus
// stay as they were.
WindowHandle HeadlessWindows::create(ScreenRect r, bool visible) {
    std::lock_guard lock(state_->m);
    const WindowHandle h = state_->newHandle();
    auto& w = state_->windows[h];
    w.rect = r;
    w.visible = visible;
    state_->raise(h);
    return h;
}

// Map and list must lose the handle together, as raise looks up every handle in the list.
// Foreground and focus fall to 0 rather than to the next window, and an unknown handle changes
// nothing.
void HeadlessWindows::destroy(WindowHandle w) {
    std::lock_guard lock(state_->m);
    if (w == kDesktop) {
        return;
    }
    state_->windows.erase(w);
    auto& z = state_->z;
    z.erase(std::remove(z.begin(), z.end(), w), z.end());
    if (state_->foreground == w) {
        state_->foreground = 0;
    }
    if (state_->focus == w) {
        state_->focus = 0;
    }
}

bool HeadlessWindows::isVisible(WindowHandle w) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    return win != nullptr && win->visible;
}

WindowHandle HeadlessWindows::foreground() {
    std::lock_guard lock(state_->m);
    return state_->foreground;
}

WindowHandle HeadlessWindows::focus() {
    std::lock_guard lock(state_->m);
    return state_->focus;
}

std::vector<WindowHandle> HeadlessWindows::zOrder() {
    std::lock_guard lock(state_->m);
    return state_->z;
}

bool HeadlessWindows::isTopmost(WindowHandle w) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    return win != nullptr && win->topmost;
}

// Empties the queue as it returns it, so each message is handed out once.
std::vector<HeadlessWindows::Posted> HeadlessWindows::takePosted(WindowHandle w) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        return {};
    }
    return std::exchange(win->posted, {});
}

void HeadlessWindows::setScreen(int32_t width, int32_t height) {
    std::lock_guard lock(state_->m);
    state_->width = width;
    state_->height = height;
}

WindowHandle HeadlessWindows::desktop() {
    return kDesktop;
}

bool HeadlessWindows::isWindow(WindowHandle w) {
    std::lock_guard lock(state_->m);
    return state_->find(w) != nullptr;
}

bool HeadlessWindows::isIconic(WindowHandle w) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    return win != nullptr && win->iconic;
}

// Returns whether the window was visible before, so false also comes back for a window that was
// hidden; only a bad handle sets the last error.
bool HeadlessWindows::show(WindowHandle w, int32_t command) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr || w == kDesktop) {
        setLastError(err::kInvalidWindowHandle);
        return false;
    }
    const bool wasVisible = win->visible;
    switch (command) {
        case show::kHide:
            win->visible = false;
            break;
        case show::kMinimize:
            // A minimised window still counts as visible; iconic alone tells the difference.
            win->visible = true;
            win->iconic = true;
            break;
        case show::kRestore:
        case show::kNormal:
            win->visible = true;
            win->iconic = false;
            break;
        // Other commands show the window but leave a minimised one minimised.
        default:
            win->visible = true;
            break;
    }
    return wasVisible;
}

// Raises the window but changes neither its focus nor its visibility. A refused handle leaves the
// last error untouched.
bool HeadlessWindows::setForeground(WindowHandle w) {
    std::unique_lock lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr || w == kDesktop) {
        return false;
    }
    state_->foreground = w;
    state_->raise(w);
    if (win->front) {
        // The copy is needed because the window may be destroyed once the lock is gone, and the
        // unlock because the mutex is not recursive.
        const FrontReceiver front = win->front;
        lock.unlock();
        front();
    }
    return true;
}

// An unknown handle is ignored and the focus stays where it was.
void HeadlessWindows::setFocus(WindowHandle w) {
    std::lock_guard lock(state_->m);
    if (state_->find(w) != nullptr) {
        state_->focus = w;
    }
}

bool HeadlessWindows::setZOrder(WindowHandle w, WindowHandle insertAfter) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr || w == kDesktop) {
        setLastError(err::kInvalidWindowHandle);
        return false;
    }
    // Any placing also makes a hidden window visible.
    win->visible = true;
    auto& z = state_->z;
    if (insertAfter == kZTopmost) {
        win->topmost = true;
        state_->raise(w);
        return true;
    }
    // The topmost flag is kept here, so an ordinary window lands below the topmost ones.
    if (insertAfter == kZTop) {
        state_->raise(w);
        return true;
    }
    // w leaves the list before insertAfter is looked up, so the iterator found below stays good:
    // in A, B, C, placing C after A gives A, C, B. Naming w itself finds nothing and puts it at
    // the bottom.
    z.erase(std::remove(z.begin(), z.end(), w), z.end());
    if (insertAfter == kZBottom) {
        win->topmost = false;
        z.push_back(w);
        return true;
    }
    auto it = std::find(z.begin(), z.end(), insertAfter);
    if (it == z.end()) {
        z.push_back(w);
        return true;
    }
    z.insert(it + 1, w);
    return true;
}

bool HeadlessWindows::move(WindowHandle w, int32_t left, int32_t top) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr || w == kDesktop) {
        setLastError(err::kInvalidWindowHandle);
        return false;
    }
    // The size is carried over: a window from 10,10 to 110,60 moved to 0,0 ends at 100,50.
    const int32_t width = win->rect.right - win->rect.left;
    const int32_t height = win->rect.bottom - win->rect.top;
    win->rect = {left, top, left + width, top + height};
    return true;
}

std::optional<ScreenRect> HeadlessWindows::rect(WindowHandle w) {
    std::lock_guard lock(state_->m);
    if (w == kDesktop) {
        return ScreenRect{0, 0, state_->width, state_->height};
    }
    auto* win = state_->find(w);
    if (win == nullptr) {
        setLastError(err::kInvalidWindowHandle);
        return std::nullopt;
    }
    return win->rect;
}

int32_t HeadlessWindows::screenWidth() {
    std::lock_guard lock(state_->m);
    return state_->width;
}

int32_t HeadlessWindows::screenHeight() {
    std::lock_guard lock(state_->m);
    return state_->height;
}

// Returns the earlier value, 0 for an index not set before. A missing window gives 0 too, but sets
// the last error.
intptr_t HeadlessWindows::setLong(WindowHandle w, int32_t index, intptr_t value) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        setLastError(err::kInvalidWindowHandle);
        return 0;
    }
    return std::exchange(win->longs[index], value);
}

// With a receiver set, the message is delivered on the posting thread before this returns;
// otherwise it waits in the queue.
bool HeadlessWindows::postMessage(WindowHandle w, uint32_t message, intptr_t wParam,
                                  intptr_t lParam) {
    std::unique_lock lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        setLastError(err::kInvalidWindowHandle);
        return false;
    }
    if (win->receiver) {
        PostedReceiver receiver = win->receiver;
        lock.unlock();
        receiver({message, wParam, lParam});
        return true;
    }
    win->posted.push_back({message, wParam, lParam});
    return true;
}

// Messages already queued are not passed to the new receiver; takePosted still returns them. An
// empty receiver turns queueing on again.
bool HeadlessWindows::setPostedReceiver(WindowHandle w, PostedReceiver receiver) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        return false;
    }
    win->receiver = std::move(receiver);
    return true;
}

bool HeadlessWindows::setFrontReceiver(WindowHandle w, FrontReceiver receiver) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        return false;
    }
    win->front = std::move(receiver);
    return true;
}

bool HeadlessWindows::setProperty(WindowHandle w, std::string_view name, intptr_t value) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        setLastError(err::kInvalidWindowHandle);
        return false;
    }
    win->props[lowerCase(name)] = value;
    return true;
}

// 0 can mean no window, no such property or a stored 0, and the last error is not set to tell them
// apart.
intptr_t HeadlessWindows::property(WindowHandle w, std::string_view name) {
    std::lock_guard lock(state_->m);
    auto* win = state_->find(w);
    if (win == nullptr) {
        return 0;
    }
    auto it = win->props.find(lowerCase(name));
    return it == win->props.end() ? 0 : it->second;
}

void HeadlessWindows::removeProperty(WindowHandle w, std::string_view name) {
    std::lock_guard lock(state_->m);
    if (auto* win = state_->find(w)) {
        win->props.erase(lowerCase(name));
    }
}

}  // namespace qm::os

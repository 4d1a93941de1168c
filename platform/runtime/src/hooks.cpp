/*
 * Carries what a program says to its user, such as fatal errors, messages, debug lines, clipboard
 * text and beeps, to hooks that the host installs. The hooks sit in one table for the process
 * behind a mutex; each call copies its hook under the lock and runs it after the lock is released.
 * Without a hook, text goes to standard error, a message is answered with its default button, the
 * clipboard is a string in the table and a beep does nothing. Setters return the hook they
 * replace, so that a caller can restore it.
 */
#include "platform/runtime/hooks.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "platform/runtime/trace.hpp"

namespace qm::rt {

namespace {

struct HookTable {
    std::mutex mutex;
    StopHook stop;
    MessageHook message;
    DebugHook debug;
    ClipboardHook clipboard;
    BeepHook beep;
    std::string localClipboard;  // the clipboard when no desktop is wired
};

HookTable& table() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new HookTable();
    return *object;
}

template <class Hook>
Hook swapHook(Hook HookTable::*slot, Hook hook) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // After the swap hook holds the former one, which goes back to the caller.
    std::swap(t.*slot, hook);
    return hook;
}

template <class Hook>
Hook currentHook(Hook HookTable::*slot) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // A copy, so that the hook runs unlocked and may itself call the functions here, which would
    // otherwise deadlock. A hook replaced meanwhile can therefore still be running after the
    // setter returns.
    return t.*slot;
}

// One line to standard error in a single write, so that lines of several threads or
// processes do not interleave.
void writeErrorLine(std::string line) {
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The line is given up, as there is nowhere left to report the failure.
        if (n <= 0) {
            return;
        }
        // write may take only a part of the line; the loop goes on with the rest.
        rest.remove_prefix(static_cast<size_t>(n));
    }
}

// The order in which a default is sought when the caller's own is not among the buttons: Ok first,
// Cancel last.
constexpr std::array<Button, 7> kFirstButtonOrder = {Button::Ok,    Button::Yes,    Button::Abort,
                                                     Button::Retry, Button::Ignore, Button::No,
                                                     Button::Cancel};

constexpr Buttons kAllButtons = Button::Ok | Button::Cancel | Button::Yes | Button::No |
                                Button::Retry | Button::Abort | Button::Ignore;

}  // namespace

void stop(std::string_view message) {
    const std::string text(message);
    const StopHook hook = currentHook(&HookTable::stop);
    // Without a hook the program goes on after the line is written; only a hook can choose to end
    // it.
    StopChoice choice = StopChoice::GoOn;
    if (hook) {
        choice = hook(text);
    } else {
        writeErrorLine("Fatal error: " + text);
    }
    if (choice == StopChoice::EndProgram) {
        // quick_exit does not flush the stdio buffers, so output still waiting would be lost
        // without this.
        std::fflush(nullptr);
        // quick_exit: other threads may still be running, so static objects are not torn down.
        std::quick_exit(EXIT_FAILURE);
    }
}

StopHook setStopHook(StopHook hook) {
    return swapHook(&HookTable::stop, std::move(hook));
}

MessageRequest makeMessageRequest(std::string_view text, std::string_view caption, Buttons buttons,
                                  Icon icon, Button defaultButton) {
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    // Unknown bits are dropped, and a request left with no button gets Ok, so there is something
    // to answer with.
    r.buttons = buttons & kAllButtons;
    if (r.buttons == 0) {
        r.buttons = static_cast<Buttons>(Button::Ok);
    }
    r.icon = icon;
    r.defaultButton = defaultButton;
    // Yes and No with a default of Cancel gives Yes, the first of the order that is offered.
    if (defaultButton == Button::None || !hasButton(r.buttons, defaultButton)) {
        for (const Button b : kFirstButtonOrder) {
            if (hasButton(r.buttons, b)) {
                r.defaultButton = b;
                break;
            }
        }
    }
    return r;
}

Button message(std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
               Button defaultButton) {
    const MessageRequest r = makeMessageRequest(text, caption, buttons, icon, defaultButton);
    const MessageHook hook = currentHook(&HookTable::message);
    if (!hook) {
        writeErrorLine(r.caption.empty() ? r.text : r.caption + ": " + r.text);
        return r.defaultButton;
    }
    const Button answer = hook(r);
    // A hook that answers None or a button not offered counts as the default, so callers need to
    // handle only the buttons they asked for.
    return answer != Button::None && hasButton(r.buttons, answer) ? answer : r.defaultButton;
}

void messageOnce(std::string_view text, std::string_view caption, Icon icon) {
    static auto* const mu = new std::mutex;  // never destroyed: libraries may say it at exit
    static auto* const said = new std::set<std::string, std::less<>>;
    {
        const std::lock_guard lock(*mu);
        // Only the text is the key: the same text under another caption or icon is not shown
        // again. It is noted before it is shown, so two threads cannot both show it, and the lock
        // ends before message() so that a hook may call back here.
        if (!said->emplace(text).second) {
            return;
        }
    }
    message(text, caption, static_cast<Buttons>(Button::Ok), icon);
}

MessageHook setMessageHook(MessageHook hook) {
    return swapHook(&HookTable::message, std::move(hook));
}

void debugOut(std::string_view line) {
    // Removes one line end, "\n" or "\r\n", since writeErrorLine adds its own; a lone "\r" stays.
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
    }
    const std::string text(line);
    const DebugHook hook = currentHook(&HookTable::debug);
    if (hook) {
        hook(text);
    } else if (tracingRequested()) {
        writeErrorLine(text);
    }
}

bool tracingRequested() {
    const char* v = std::getenv(kTraceVariable);
    // Unset, empty and "0" mean off; other values, even "00", mean on. The variable is read at
    // each call.
    return v != nullptr && v[0] != '\0' && std::string_view(v) != "0";
}

DebugHook setDebugHook(DebugHook hook) {
    return swapHook(&HookTable::debug, std::move(hook));
}

void setClipboardText(std::string_view text) {
    const ClipboardHook hook = currentHook(&HookTable::clipboard);
    // A hook with only one half counts as none. clipboardText() makes the same test, so that text
    // is read back from where it was put.
    if (hook.set && hook.get) {
        hook.set(std::string(text));
        return;
    }
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.localClipboard = text;
}

std::string clipboardText() {
    const ClipboardHook hook = currentHook(&HookTable::clipboard);
    if (hook.set && hook.get) {
        return hook.get();
    }
    auto& t = table();
    // currentHook has released the mutex by now; it is not recursive, so it must be free before it
    // is taken again.
    std::lock_guard lock(t.mutex);
    return t.localClipboard;
}

ClipboardHook setClipboardHook(ClipboardHook hook) {
    return swapHook(&HookTable::clipboard, std::move(hook));
}

void beep() {
    const BeepHook hook = currentHook(&HookTable::beep);
    if (hook) {
        hook();
    }
}

BeepHook setBeepHook(BeepHook hook) {
    return swapHook(&HookTable::beep, std::move(hook));
}

}  // namespace qm::rt

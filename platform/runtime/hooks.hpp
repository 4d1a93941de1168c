#pragma once
// The runtime services that need a person or a desktop: the stop facility, message boxes, the
// debugger output stream, the clipboard and the system beep. Each goes through a replaceable hook:
// the window layer installs real dialogs, tests install answers, and with no hook installed the
// call never blocks its host: the text goes to standard error and the call goes on with the neutral
// answer (stop goes on, a message box answers its default button, the clipboard is this
// process's own).
//
// Hooks are process-wide and may be set and called from any thread. A hook runs on the
// calling thread, without any lock held, so it may itself set hooks or call these services.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace qm::rt {

// ---- Stop facility --------------------------------------------------------------------

enum class StopChoice { GoOn, EndProgram };

// A state that should never arise: shows the message as a fatal error and lets the user end
// the program or go on. Returns only when the user goes on; on "end" the process ends at once
// with exit status 1.
void stop(std::string_view message);

using StopHook = std::function<StopChoice(const std::string& message)>;
// Installs a hook (an empty one brings back the default) and returns the one it replaces.
StopHook setStopHook(StopHook hook);

// ---- Message boxes --------------------------------------------------------------------

enum class Button : uint32_t {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Retry = 16,
    Abort = 32,
    Ignore = 64,
};

// A set of buttons: Button::Yes | Button::No.
using Buttons = uint32_t;
constexpr Buttons operator|(Button a, Button b) {
    return static_cast<Buttons>(a) | static_cast<Buttons>(b);
}
constexpr Buttons operator|(Buttons a, Button b) {
    return a | static_cast<Buttons>(b);
}
constexpr bool hasButton(Buttons set, Button b) {
    return (set & static_cast<Buttons>(b)) != 0;
}

enum class Icon { None, Information, Exclamation, Question, Stop };

struct MessageRequest {
    std::string text;
    std::string caption;
    Buttons buttons = static_cast<Buttons>(Button::Ok);  // never empty
    Icon icon = Icon::None;
    Button defaultButton = Button::Ok;  // always one of buttons
};

// Shows a message box and returns the button chosen. An empty button set means OK; a default
// button that is not in the set (or None) means the set's first button in the order OK, Yes,
// Abort, Retry, Ignore, No, Cancel.
Button message(std::string_view text, std::string_view caption = {},
               Buttons buttons = static_cast<Buttons>(Button::Ok), Icon icon = Icon::None,
               Button defaultButton = Button::None);

// The request exactly as a hook receives it (the set and the default made whole).
MessageRequest makeMessageRequest(std::string_view text, std::string_view caption, Buttons buttons,
                                  Icon icon, Button defaultButton);

// A message with an OK button that a program shows once: the same text again in the same
// process shows nothing (a file that is not what it should be is said once, however often it
// is read). Any thread.
void messageOnce(std::string_view text, std::string_view caption, Icon icon);

// A hook's answer that is not one of the request's buttons counts as the default button.
using MessageHook = std::function<Button(const MessageRequest& request)>;
MessageHook setMessageHook(MessageHook hook);

// ---- Debugger output stream -------------------------------------------------------------

// Sends one trace line. A line end at the end of the text (CR LF or LF) is taken off; the
// default writes the line and one LF to standard error in one piece.
void debugOut(std::string_view line);

using DebugHook = std::function<void(const std::string& line)>;
DebugHook setDebugHook(DebugHook hook);

// ---- Clipboard --------------------------------------------------------------------------

void setClipboardText(std::string_view text);
std::string clipboardText();

// Both functions or neither: a hook with either one empty counts as no hook.
struct ClipboardHook {
    std::function<void(const std::string& text)> set;
    std::function<std::string()> get;
};
ClipboardHook setClipboardHook(ClipboardHook hook);

// ---- System beep ------------------------------------------------------------------------

// The system's error beep, which some checks sound before their message box. Without a hook
// nothing sounds and the call goes on.
void beep();

using BeepHook = std::function<void()>;
BeepHook setBeepHook(BeepHook hook);

// ---- Tests ------------------------------------------------------------------------------

// Installs a hook for the life of the object and puts the previous one back afterwards.
//   qm::rt::ScopedStopHook guard([](const std::string&) { return qm::rt::StopChoice::GoOn; });
template <class Hook, Hook (*Set)(Hook)>
class ScopedHook {
  public:
    explicit ScopedHook(Hook hook) : previous_(Set(std::move(hook))) {}
    ~ScopedHook() { Set(std::move(previous_)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

  private:
    Hook previous_;
};

using ScopedStopHook = ScopedHook<StopHook, &setStopHook>;
using ScopedMessageHook = ScopedHook<MessageHook, &setMessageHook>;
using ScopedDebugHook = ScopedHook<DebugHook, &setDebugHook>;
using ScopedClipboardHook = ScopedHook<ClipboardHook, &setClipboardHook>;
using ScopedBeepHook = ScopedHook<BeepHook, &setBeepHook>;

}  // namespace qm::rt

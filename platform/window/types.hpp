#pragma once
// Small value types shared by the window model and its backends: colours, fonts, geometry in
// dialog units, keys, events and the return levels of the window manager's handlers.

#include <climits>
#include <cstdint>
#include <string>

namespace qm::win {

// ---- Colours ------------------------------------------------------------------------------

// A colour as the window procedures write it: 0x00BBGGRR, or one of the system colours below,
// or kNoColour for "the control's own colour".
using Colour = int32_t;
inline constexpr Colour kNoColour = -1;

constexpr Colour rgb(int red, int green, int blue) {
    return static_cast<Colour>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}
constexpr int redOf(Colour c) {
    return c & 0xFF;
}
constexpr int greenOf(Colour c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueOf(Colour c) {
    return (c >> 16) & 0xFF;
}

// System colours carry a tag in the top byte; the backend maps them to its palette.
enum class SystemColour : int32_t { ButtonFace = 1, ActiveCaption, Window, WindowText };
constexpr Colour systemColour(SystemColour s) {
    return static_cast<Colour>(0x40000000 | static_cast<int32_t>(s));
}
constexpr bool isSystemColour(Colour c) {
    return c != kNoColour && (c & 0x40000000) != 0;
}

namespace colours {
inline constexpr Colour Black = rgb(0, 0, 0);
inline constexpr Colour White = rgb(255, 255, 255);
inline constexpr Colour Red = rgb(255, 0, 0);
inline constexpr Colour Blue = rgb(0, 0, 255);
inline constexpr Colour Green = rgb(0, 128, 0);
inline constexpr Colour Lime = rgb(0, 255, 0);
inline constexpr Colour Grey = rgb(128, 128, 128);
inline constexpr Colour Silver = rgb(192, 192, 192);
inline constexpr Colour Magenta = rgb(255, 0, 255);
inline constexpr Colour ButtonFace = systemColour(SystemColour::ButtonFace);
inline constexpr Colour ActiveCaption = systemColour(SystemColour::ActiveCaption);
}  // namespace colours

// ---- Fonts --------------------------------------------------------------------------------

inline constexpr int kWeightRegular = 400;
inline constexpr int kWeightBold = 700;

// A font; an empty face or a size of 0 means "as the parent (window) has it".
struct Font {
    std::string face{};
    int points = 0;
    int weight = kWeightRegular;
    bool italic = false;
    bool underline = false;
    Colour colour = kNoColour;

    bool bold() const { return weight >= kWeightBold; }
    friend bool operator==(const Font&, const Font&) = default;
};

// ---- Geometry -----------------------------------------------------------------------------

// Dialog units: a quarter of the window font's average character width across, an eighth of
// its height down. kAuto leaves a coordinate to the backend's layout table.
inline constexpr int kAuto = INT_MIN;

struct Rect {
    int x = kAuto;
    int y = kAuto;
    int width = kAuto;
    int height = kAuto;

    bool placed() const { return x != kAuto && y != kAuto; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A size in dialog units.
struct Extent {
    int width = kAuto;
    int height = kAuto;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// A window's place in the desktop's own pixels, where the backend measured it: a window's frame
// corner where the desktop has it, a child window's corner in its frame's area. At a larger
// scale one of the window's pixels covers several of the desktop's, and a place in the
// window's pixels would bring a window back up to a pixel from where it was. A place kept by
// an earlier build is in the window's pixels (`windowPixels`); the backend reckons it over
// once, when it puts the window back.
struct PixelPlace {
    int x = 0;
    int y = 0;
    bool windowPixels = false;
    friend bool operator==(const PixelPlace&, const PixelPlace&) = default;
};

enum class Align { Left, Centre, Right };

// ---- Keys ---------------------------------------------------------------------------------

enum class KeyCode : int32_t {
    None = 0,
    Enter,
    Escape,
    Tab,
    PageUp,
    PageDown,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // Printable keys are their upper-case character code + Char.
    Char = 0x1000,
};

enum KeyModifier : int32_t { NoModifier = 0, Shift = 1, Ctrl = 2, Alt = 4 };

struct Key {
    KeyCode code = KeyCode::None;
    int32_t modifiers = NoModifier;

    static Key character(char c, int32_t modifiers = NoModifier);
    bool empty() const { return code == KeyCode::None; }
    friend bool operator==(const Key&, const Key&) = default;
};

// "Ctrl+PgUp" and the like, for tips and menus.
std::string keyName(Key key);

// ---- Events -------------------------------------------------------------------------------

// Event codes: the built-in events below, and user events from kFirstUserEvent up, numbered
// as the window procedures name them (1024, 1222, 1352 ...).
using EventCode = int32_t;

namespace events {
// Events of one control.
inline constexpr EventCode Accepted = 1;
inline constexpr EventCode NewSelection = 2;
inline constexpr EventCode Selected = 3;  // the control took the focus
inline constexpr EventCode AlertKey = 4;
inline constexpr EventCode DoubleClick = 5;
// A list's row edited in place: the user ended the edit, or dropped it.
inline constexpr EventCode EditCompleted = 6;
inline constexpr EventCode EditCancelled = 7;
// What the user typed into an entry or spin box was refused (Window::refusal says why).
inline constexpr EventCode Refused = 8;
// Events of the window.
inline constexpr EventCode OpenWindow = 101;
inline constexpr EventCode CloseWindow = 102;
inline constexpr EventCode CloseDown = 103;  // the session ends: close without asking
inline constexpr EventCode Timer = 104;
inline constexpr EventCode GainFocus = 105;
inline constexpr EventCode LoseFocus = 106;
inline constexpr EventCode Moved = 107;
inline constexpr EventCode Sized = 108;
// Another start of the program asks for this window (see bringToFront).
inline constexpr EventCode BringToFront = 109;
}  // namespace events

inline constexpr EventCode kFirstUserEvent = 1024;
constexpr bool isUserEvent(EventCode e) {
    return e >= kFirstUserEvent;
}

// A control's number in its window: its 1-based position in the window's control list.
using ControlId = int32_t;
inline constexpr ControlId kNoControl = 0;

struct Event {
    EventCode code = 0;
    ControlId control = kNoControl;
    Key key{};  // for AlertKey
};

// ---- Return levels ------------------------------------------------------------------------

// What a handler of the window manager returns.
//  Benign  - carry on: the rest of the handling runs.
//  Notify  - the event is taken care of: the handlers after this one do not run for it.
//  Fatal   - end the window: the event loop stops and the window closes.
//  User, Program, Cancel - failures an Init reports; the window does not open.
enum class Level : int32_t { Benign = 0, User = 1, Program = 2, Fatal = 3, Cancel = 4, Notify = 5 };

}  // namespace qm::win

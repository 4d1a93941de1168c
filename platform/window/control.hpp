#pragma once
// The controls of a window: their kinds, the state each one carries, and the declarative
// definition from which a window's table of controls is built.

#include <memory>
#include <string>
#include <vector>

#include "platform/window/list_source.hpp"
#include "platform/window/types.hpp"
#include "platform/window/value.hpp"

namespace qm::win {

enum class ControlKind {
    Prompt,     // a fixed text beside another control
    String,     // a display text; with a picture it shows its value
    Text,       // a multi-line display text
    Entry,      // a one-line input field; with a picture it holds a number or a date
    Spin,       // an entry that steps its value within a range
    Check,      // a check box: value 1 checked, 0 not
    Option,     // a group of radios: its choice is the 1-based number of the chosen radio
    Radio,      // one radio of an Option
    Button,     // a push button, with an icon when one is named
    List,       // rows of a caller's queue in columns
    Sheet,      // a set of tabs: its choice is the 1-based number of the shown tab
    Tab,        // one page of a Sheet
    Group,      // a frame (with caption) whose hide and disable reach its children
    Panel,      // a filled area
    Box,        // a rectangle, filled and/or outlined
    Line,       // a line from (x, y) to (x + width, y + height)
    Image,      // a picture by name
    Menu,       // a menu of the menu bar, or a submenu of another Menu
    Item,       // a menu item
    Separator,  // a line between menu items
    DropList,   // one line that drops down a list of choices; its value is the chosen text
    Toolbar,    // a strip along the top of the window holding buttons, texts and drop lists
    Progress,   // a bar filled as far as its value stands in its range (0 to 100 unless given)
};

// A command that the window manager carries out itself when the control is accepted: the
// class library's standard commands of a frame's menus.
enum class Standard {
    None,
    TileWindows,
    TileVertically,
    TileHorizontally,
    CascadeWindows,
    PrintSetup,
    // The runtime's standard edit commands: the backend carries them out on the field that
    // has the keyboard focus (its selected text and the desktop's clipboard), and the window
    // procedure hears nothing of them.
    Cut,
    Copy,
    Paste,
};

constexpr bool isEditCommand(Standard s) {
    return s == Standard::Cut || s == Standard::Copy || s == Standard::Paste;
}

// A control the keyboard can stand on; a prompt names the first of them that follows it.
constexpr bool isFocusable(ControlKind k) {
    return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::Check ||
           k == ControlKind::Option || k == ControlKind::List || k == ControlKind::Button ||
           k == ControlKind::DropList;
}

struct Range {
    double low = 0;
    double high = 0;
    double step = 1;
    bool set() const { return low != 0 || high != 0; }
};

// A place in the parent's grid, for controls without coordinates: the backend lays such
// controls out row by row, column by column, each taking its span of cells.
struct Cell {
    int row = -1;  // -1: the row after the previous child's
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// The icon name of the program's own icon, the one its windows carry: an image that names it
// shows the program's logo whatever the program is.
inline constexpr const char* kProgramIcon = "*ProgramIcon";

// One row of a window's declarative table. Only what a row sets differs from the defaults.
struct ControlDef {
    ControlKind kind = ControlKind::Prompt;
    std::string label{};   // "?SPOSTAGE"; may be empty for decorations nobody addresses
    std::string text{};    // caption, prompt text or initial display text
    Rect at{};             // dialog units; kAuto leaves the place to the layout table
    std::string parent{};  // label of the containing group, option, sheet, tab or menu
    Cell cell{};
    std::string picture{};
    Value value{};
    // Not "Font font{};": with that, GCC 12 at -O3 reports the face of copied rows as perhaps
    // uninitialised, although it is not.
    Font font = Font();
    Colour background = kNoColour;
    Colour fill = kNoColour;
    Colour lineColour = kNoColour;
    Align align = Align::Left;
    std::string icon{};
    std::string tip{};
    std::string message{};  // status text while the control has the focus
    Key key{};              // pressing it accepts the control
    Range range{};
    bool hidden = false;
    bool disabled = false;
    bool boxed = true;  // a Group or Option drawn with a frame
    // A Sheet with its tabs' captions to click; without it only the page in front shows, for
    // a sheet whose pages the program chooses itself (a wizard's steps, a tool's states).
    bool tabStrip = true;
    bool flat = false;       // a Radio drawn as a button that stays down while chosen
    bool immediate = false;  // an Entry or Spin whose every edit is a NewSelection
    bool masked = false;     // an Entry whose text is shown as bullets (a password)
    // An Entry of several lines (a text box): Enter starts a new line; leaving it accepts it.
    bool multiLine = false;
    // Hidden, it keeps its room in its container's grid: what the program shows and hides
    // while the user works (an error banner, a box of dimensions) moves nothing beside it.
    bool reserved = false;
    ListFormat format{};
    // The fixed choices of a DropList, '|' between them ("Envelope|Package"); a drop list
    // without them shows the rows of the source it is given (setSource).
    std::string from{};
    Standard standard = Standard::None;  // an Item that is a standard command
    bool windowList = false;  // a frame's Menu that lists its open child windows at its end
};

// Where one control of a window's table stands in the window's narrow form instead: in the
// grid of another container (its label; "" for the window's own grid), at another cell.
struct FormMove {
    std::string label;
    std::string parent{};
    Cell cell{};
};

// A second arrangement of a window's table for a screen too narrow for its own: the table
// gives its wide form, and this only what stands elsewhere in the narrow one. A backend takes
// it, before it lays the window out, when the screen's available width is less than `below`
// dialog units: the least width that the wide form's content needs.
struct NarrowForm {
    int below = 0;
    std::vector<FormMove> moves{};
};

// The live state of one control. Owned by its Window; read it through the Window.
struct Control {
    ControlId id = kNoControl;
    ControlKind kind = ControlKind::Prompt;
    std::string label{};
    ControlId parent = kNoControl;
    bool runtime = false;  // created after the window was built

    std::string text{};
    Value value;
    // Entries and spin boxes: a text the user typed that does not read through the picture
    // stays shown for correction, with why it was refused, while the value stays as it was.
    std::string typed{};
    std::string refusal{};
    std::string picture{};
    Rect rect;
    Cell cell;
    Font font;
    Colour background = kNoColour;
    Colour fill = kNoColour;
    Colour lineColour = kNoColour;
    Align align = Align::Left;
    std::string icon{};
    std::string tip{};
    std::string message{};
    Key key;
    Range range;
    bool hidden = false;
    bool disabled = false;
    bool boxed = true;
    bool tabStrip = true;
    bool flat = false;
    bool immediate = false;
    bool masked = false;
    Standard standard = Standard::None;
    bool windowList = false;
    bool multiLine = false;
    bool reserved = false;

    int choice = 0;                     // Option: chosen radio; Sheet: shown tab (1-based, 0 none)
    int selectedRow = 0;                // List and DropList: 1-based, 0 none
    int editRow = 0;                    // List: the row edited in place, 0 none
    std::vector<std::string> edited{};  // List: the texts of the last edit, by column
    ListFormat format{};
    std::shared_ptr<const ListSource> source;
};

}  // namespace qm::win

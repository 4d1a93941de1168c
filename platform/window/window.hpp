#pragma once
// A window: its table of controls addressed by field label ("?SPOSTAGE") or by number (the
// 1-based position in the table), their properties, the window's own properties and its queue
// of events.
//
// Every property change is passed to the backend that shows the window (Qt, or nothing when
// headless), so a procedure only ever talks to this model. Posting events is safe from any
// thread; everything else belongs to the window's own (GUI) thread.

#include <atomic>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/window/control.hpp"
#include "platform/window/types.hpp"

namespace qm::win {

class Ui;

// What changed, as the backend is told.
enum class Prop {
    Text,
    Value,
    Hide,
    Disable,
    Background,
    Fill,
    LineColour,
    Font,
    Rect,
    Choice,
    SelectedRow,
    Format,
    Rows,  // the list's rows are to be read again
    Icon,
    Tip,
    Key,
    Picture,
    Range,
    Align,
    Focus,
    Edit,  // a list's row opened for editing in place, or closed
    // Window properties (control 0):
    Caption,
    WindowRect,
    WindowHide,
    WindowFont,
    WindowBackground,
    WindowIcon,
    Timer,
    WindowFront,
};

// A control named by its label or its number.
class Ref {
  public:
    Ref(ControlId id) : id_(id) {}             // NOLINT: both forms read naturally at call sites
    Ref(const char* label) : label_(label) {}  // NOLINT
    Ref(std::string_view label) : label_(label) {}    // NOLINT
    Ref(const std::string& label) : label_(label) {}  // NOLINT

    bool byLabel() const { return id_ == kNoControl && !label_.empty(); }
    ControlId id() const { return id_; }
    std::string_view label() const { return label_; }

  private:
    ControlId id_ = kNoControl;
    std::string_view label_;
};

// One tab of the window with its sheet and the sheet's own parent (0 for a top sheet).
struct TabInfo {
    ControlId tab = kNoControl;
    ControlId sheet = kNoControl;
    ControlId sheetParent = kNoControl;
    std::string caption;
};

// A label that names no control of the window was used: without this, a mistyped label would
// do nothing (a field that never updates, a handler that never runs). The hook is told the
// window's caption and the label; without one the line goes to the debugger output. Test
// programs make it a failure of the test (testkit). Process-wide; called on the thread that
// used the label.
using UnknownLabelHook = std::function<void(const std::string& window, const std::string& label)>;
UnknownLabelHook setUnknownLabelHook(UnknownLabelHook hook);

class Window {
  public:
    explicit Window(std::string caption = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- Building ---------------------------------------------------------------------
    // Appends a control; its number is its position. A parent must come before its children.
    ControlId add(ControlDef def);
    void add(std::initializer_list<ControlDef> defs);
    void add(std::vector<ControlDef> defs);
    // Creates a control while the window runs (panels, boxes, labels); it starts hidden, as
    // the runtime creates them, and gets the next free number. A cell puts it in its parent's
    // grid there (over a control at the same cell); without one it follows the last row.
    ControlId create(ControlKind kind, Ref parent = kNoControl, Cell cell = {});

    // The window's narrow form (none unless given), and whether the window stands in it.
    // takeNarrowForm moves its controls, once, before a backend lays the window out; a move of
    // an unknown control, or into a container that comes after the control in the table (a
    // parent comes before its children), is a mistake in the table (std::logic_error).
    void setNarrowForm(NarrowForm form) { narrowForm_ = std::move(form); }
    const NarrowForm& narrowForm() const { return narrowForm_; }
    void takeNarrowForm();
    bool narrow() const { return narrow_; }

    // ---- Finding controls ---------------------------------------------------------------
    // kNoControl when there is no such control; an unknown label is reported (above).
    ControlId id(Ref ref) const;
    // Asks whether the control is there (a control that one edition of a window lacks):
    // never reported.
    bool exists(Ref ref) const { return lookup(ref) != kNoControl; }
    size_t count() const { return controls_.size(); }
    const Control& control(Ref ref) const;  // an empty control for an unknown one
    std::string label(ControlId id) const;
    ControlKind kind(Ref ref) const { return control(ref).kind; }
    ControlId parent(Ref ref) const { return control(ref).parent; }
    std::vector<ControlId> children(Ref ref) const;  // direct children, in table order
    // Radios of an option and tabs of a sheet, in order (choice n is element n - 1).
    std::vector<ControlId> members(Ref optionOrSheet) const;
    // Every tab of the window with its sheet and the sheet's parent, in table order.
    std::vector<TabInfo> tabs() const;

    // ---- Control properties -------------------------------------------------------------
    std::string text(Ref ref) const { return control(ref).text; }
    void setText(Ref ref, std::string text);
    Value value(Ref ref) const { return control(ref).value; }
    void setValue(Ref ref, Value value);
    // setValue for a routine that writes back what a field holds while the user acts on
    // another control (a tab's routine showing the stored weight again): a refused text stays,
    // with its refusal, where the value is the one the field held, so that nothing is rated
    // until the user corrects it. Any other value replaces it as setValue does.
    void refreshValue(Ref ref, Value value);
    // What the user sees: the value through the picture for entries, spin boxes and strings
    // with a picture (an entry's refused text while it holds one), else the text.
    std::string displayText(Ref ref) const;
    // Why the text typed into an entry or spin box was refused (it does not read through the
    // picture and range: readTyped), or empty. The field shows the refused text for correction
    // while its value stays the one before; setting the value drops the refused text.
    // It starts with the field's name (fieldName), so that a message names the field.
    std::string refusal(Ref ref) const { return control(ref).refusal; }
    // What the user knows a field by: the caption of the prompt before it, without its Alt
    // mark and trailing colon or dots ("&Zone" is "Zone"); empty when no prompt names it.
    std::string fieldName(Ref ref) const;
    // The first shown entry or spin box that holds a refused text, or kNoControl. A hidden one
    // keeps its text for when it is shown again, but nothing is taken from it meanwhile.
    ControlId refusedField() const;

    bool hidden(Ref ref) const { return control(ref).hidden; }
    void hide(Ref ref) { setHidden(ref, true); }
    void unhide(Ref ref) { setHidden(ref, false); }
    void setHidden(Ref ref, bool hidden);
    // Shown: neither it nor a containing control is hidden (the tab a control lies on need
    // not be the one in front), and a menu offers something to choose.
    bool shown(Ref ref) const;
    // A menu that has an item or a submenu offering one not hidden (or lists the frame's
    // child windows): a menu left without items is not shown, whatever its own flag says.
    bool offersChoice(Ref menu) const;

    bool disabled(Ref ref) const { return control(ref).disabled; }
    void disable(Ref ref) { setDisabled(ref, true); }
    void enable(Ref ref) { setDisabled(ref, false); }
    void setDisabled(Ref ref, bool disabled);
    // Enabled: neither it nor a containing control is disabled.
    bool enabled(Ref ref) const;
    // On screen: shown, and on the tab in front of every sheet that holds it.
    bool onFront(Ref ref) const;
    // Within reach of the user: on screen and enabled.
    bool reachable(Ref ref) const;

    Colour background(Ref ref) const { return control(ref).background; }
    void setBackground(Ref ref, Colour c);
    Colour fill(Ref ref) const { return control(ref).fill; }
    void setFill(Ref ref, Colour c);
    Colour lineColour(Ref ref) const { return control(ref).lineColour; }
    void setLineColour(Ref ref, Colour c);
    Colour fontColour(Ref ref) const { return control(ref).font.colour; }
    void setFontColour(Ref ref, Colour c);
    const Font& font(Ref ref) const { return control(ref).font; }
    void setFont(Ref ref, Font font);
    void setFontWeight(Ref ref, int weight);

    Rect rect(Ref ref) const { return control(ref).rect; }
    void setRect(Ref ref, Rect r);
    void setPosition(Ref ref, int x, int y);
    void setX(Ref ref, int x);
    void setWidth(Ref ref, int width);

    int choice(Ref ref) const { return control(ref).choice; }
    void setChoice(Ref ref, int choice);  // any number; one without a member chooses none
    // The control of the chosen radio or tab, or kNoControl.
    ControlId chosen(Ref ref) const;

    Align align(Ref ref) const { return control(ref).align; }
    std::string icon(Ref ref) const { return control(ref).icon; }
    void setIcon(Ref ref, std::string icon);
    std::string tip(Ref ref) const { return control(ref).tip; }
    std::string message(Ref ref) const { return control(ref).message; }
    Standard standard(Ref ref) const { return control(ref).standard; }
    Key key(Ref ref) const { return control(ref).key; }
    // The enabled, shown control that a key accepts, or kNoControl.
    ControlId controlForKey(Key key) const;
    std::string picture(Ref ref) const { return control(ref).picture; }
    void setPicture(Ref ref, std::string picture);
    Range range(Ref ref) const { return control(ref).range; }
    void setRange(Ref ref, Range r);

    // ---- Lists and drop lists -----------------------------------------------------------
    // A drop list shows column 1 of its format, or field 1 of its source when it has no
    // format; its value is the text of the chosen row, and a value set from the program
    // chooses the row that shows it (none when no row does).
    void setSource(Ref list, std::shared_ptr<const ListSource> source);
    const ListFormat& format(Ref list) const { return control(list).format; }
    void setFormat(Ref list, ListFormat format);
    size_t rows(Ref list) const;
    // The text of one cell as the list shows it now (1-based row and column).
    std::string cell(Ref list, size_t row, int column) const;
    // The style of that cell: the format's style whose number the column's style field holds,
    // or null for a cell with the list's own look (no style field, or a number without style).
    const ListStyle* cellStyle(Ref list, size_t row, int column) const;
    int selectedRow(Ref list) const { return control(list).selectedRow; }
    // The text a drop list shows for one of its rows (1-based).
    std::string choiceText(Ref drop, size_t row) const { return dropText(control(drop), row); }
    // Selects a row; 0 or a row past the end selects none.
    void setSelectedRow(Ref list, int row);
    // The list's rows are to be read again (the caller changed its queue); a drop list
    // chooses again the row that shows its value.
    void refresh(Ref list);
    // Opens a row of a list (which it selects) for the user to type its columns into, in the
    // list itself: every column with a field takes a text. The user ends the edit with an
    // EditCompleted event of the list, the typed texts then in editedTexts (one per column of
    // the format, empty for a column without a field), or with EditCancelled. Row 0 closes an
    // edit without either.
    void editRow(Ref list, int row);
    int editingRow(Ref list) const { return control(list).editRow; }
    const std::vector<std::string>& editedTexts(Ref list) const { return control(list).edited; }
    // All lists are read again (after every event the runtime does this).
    void refreshLists();

    // ---- Focus ------------------------------------------------------------------------
    ControlId focus() const { return focus_; }
    // Gives a control the focus and brings the tabs that hold it to the front.
    void select(Ref ref);
    // The first field: the control that takes the focus when the window opens.
    void setFirstField(Ref ref) { firstField_ = id(ref); }
    ControlId firstField() const { return firstField_; }

    // ---- Window properties ------------------------------------------------------------
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    Rect windowRect() const { return rect_; }
    // A place with the pixels it stands for (a kept place brought back): see pixelPlace().
    // The size is the one the window reopens at (see keptRect).
    void setWindowRect(Rect r, std::optional<PixelPlace> pixels = std::nullopt);
    // What the window is to reopen at: its place, and the size the program or the user gave
    // it. A window the backend made larger for its content (a long text set while it was
    // open) reopens at what its content asks for then, not at the size that text once took.
    Rect keptRect() const;
    // The pixels the window's place in dialog units stands for, where the backend measured
    // them: a dialog unit is more than a pixel, and the place in dialog units alone would bring
    // a window back up to a pixel from where it was. They go with that place: a place in
    // dialog units set without them drops them, a new size keeps them.
    std::optional<PixelPlace> pixelPlace() const { return pixels_; }
    void setWindowSize(int width, int height);
    const Font& windowFont() const { return font_; }
    void setWindowFont(Font f);
    Colour windowBackground() const { return background_; }
    void setWindowBackground(Colour c);
    std::string windowIcon() const { return icon_; }
    void setWindowIcon(std::string icon);
    bool windowHidden() const { return windowHidden_; }
    void hideWindow();
    // Maps a hidden window; the backend puts it in front with the focus.
    void showWindow();
    // A show request (another program's, the bridge's, a second start of the program): a
    // hidden window is mapped, a minimised one comes back from the task bar, and the window
    // stands in front with the focus. A window inside a frame brings its frame along.
    void bringToFront();
    // The timer in hundredths of a second; 0 stops it.
    int timer() const { return timer_; }
    void setTimer(int hundredths);
    // A modeless window runs beside the others (see modeless.hpp); the backend shows it as a
    // window of its own rather than a dialog over the one in front.
    bool modeless() const { return modeless_; }
    void setModeless(bool modeless) { modeless_ = modeless; }
    // An application frame holds the modeless windows opened while it is open (frame.hpp).
    bool frame() const { return frame_; }
    void setFrame(bool frame) { frame_ = frame; }
    // The frame a child window stands in, or null; set when the child starts.
    Window* host() const { return host_; }
    void setHost(Window* frame) { host_ = frame; }
    // Keys that raise AlertKey events when no control takes them.
    void alert(Key key);
    bool alerted(Key key) const;

    // ---- Events -----------------------------------------------------------------------
    // Queues an event behind those already waiting. Safe from any thread; a worker that posts
    // must be done before the window object goes.
    void post(EventCode code, Ref control = kNoControl);
    void post(Event event);
    // Queues an event ahead of all others (the window's opening).
    void postFirst(EventCode code);
    // A timer event is queued only when none is waiting, as the runtime does.
    void postTimer();
    bool hasEvents() const;
    bool takeEvent(Event& out);
    // Takes the first waiting event of that code, ahead of the others (a timer tick that runs
    // while a modal window holds this window's handler).
    bool takeEventOf(EventCode code, Event& out);
    void discardEvents();
    // Work for the window in hand on other threads (worker jobs whose result is still owed).
    // A headless run waits for it before its script's next step. Safe from any thread.
    void beginWork() { ++work_; }
    void endWork() { --work_; }
    int workInHand() const { return work_.load(); }

    // ---- Backend ----------------------------------------------------------------------
    // Set while a backend shows the window.
    void attach(Ui* ui) { ui_.store(ui); }
    Ui* ui() const { return ui_.load(); }
    // The user moved or resized the window: the model takes the place and size, and keeps the
    // size as the one he gave it, without telling the backend back.
    void userMovedTo(Rect r, std::optional<PixelPlace> pixels = std::nullopt) {
        userMovedTo(r, pixels, Extent{.width = r.width, .height = r.height});
    }
    // The same where the backend tells the size the user gave apart from the one it fitted to
    // the content: none keeps the size kept before.
    void userMovedTo(Rect r, std::optional<PixelPlace> pixels, std::optional<Extent> given) {
        rect_ = r;
        pixels_ = pixels;
        if (given) {
            kept_ = *given;
        }
    }
    // The user typed into an entry: the text read through its picture and range into the
    // value, or kept as a refused text (refusal), without telling the backend back. True when
    // it reads.
    bool userTyped(ControlId id, std::string_view text);
    // The texts the user typed into a row edited in place.
    void userEdited(ControlId list, std::vector<std::string> texts);

  private:
    ControlId lookup(Ref ref) const;
    Control* find(Ref ref);
    void notify(ControlId id, Prop prop);
    ControlId resolveParent(const std::string& label) const;
    void syncDropRow(Control& c) const;
    std::string dropText(const Control& c, size_t row) const;

    std::string caption_;
    std::vector<Control> controls_;
    NarrowForm narrowForm_;
    bool narrow_ = false;
    std::unordered_map<std::string, ControlId> byLabel_;
    ControlId focus_ = kNoControl;
    ControlId firstField_ = kNoControl;
    Rect rect_{};
    Extent kept_{};
    std::optional<PixelPlace> pixels_;
    Font font_{};
    Colour background_ = kNoColour;
    std::string icon_;
    bool windowHidden_ = false;
    bool modeless_ = false;
    bool frame_ = false;
    Window* host_ = nullptr;
    int timer_ = 0;
    std::vector<Key> alerts_;

    mutable std::mutex eventsMutex_;
    std::deque<Event> events_;

    std::atomic<Ui*> ui_{nullptr};
    std::atomic<int> work_{0};
};

}  // namespace qm::win

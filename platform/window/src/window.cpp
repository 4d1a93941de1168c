/*
 * Keeps a window's controls, properties and pending events as plain data and tells an attached Ui
 * what changed. Controls sit in one table where the id is the index plus one and a parent stands
 * before its children; labels lead to ids through a map. Setters resolve a Ref, change the table
 * and then call notify(), which does nothing while no Ui is attached. Whether a control is shown,
 * enabled or on the front tab is not stored but worked out by walking up its parents. Events pass
 * through a queue with its own mutex, and posting one wakes the Ui.
 */
#include "platform/window/window.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/mnemonics.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/ui.hpp"

namespace qm::win {

namespace {

// Used both when a label is stored and when it is looked up, so labels match whatever their case.
std::string labelKey(std::string_view label) {
    return rt::upper(label);
}

// Gives control() something to return by reference for an unknown control; being static, it
// outlives the call.
const Control& noControl() {
    static const Control none{};
    return none;
}

// The hook a test program installs for every window of the process.
struct LabelHookSlot {
    std::mutex mutex;
    UnknownLabelHook hook;
};

LabelHookSlot& labelHookSlot() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new LabelHookSlot();
    return *object;
}

// The hook is copied under the lock and called after it is released, so a hook may itself call
// setUnknownLabelHook() without deadlocking.
void reportUnknownLabel(const std::string& caption, std::string_view label) {
    UnknownLabelHook hook;
    {
        LabelHookSlot& slot = labelHookSlot();
        std::lock_guard lock(slot.mutex);
        hook = slot.hook;
    }
    if (hook) {
        hook(caption, std::string(label));
    } else {
        rt::debugOut("window '" + caption + "': no control " + std::string(label));
    }
}

}  // namespace

// The swap leaves the former hook in the parameter, so the caller gets it back and can put it in
// place again later.
UnknownLabelHook setUnknownLabelHook(UnknownLabelHook hook) {
    LabelHookSlot& slot = labelHookSlot();
    std::lock_guard lock(slot.mutex);
    std::swap(slot.hook, hook);
    return hook;
}

Window::Window(std::string caption) : caption_(std::move(caption)) {}

Window::~Window() = default;

// ---- Building -------------------------------------------------------------------------

ControlId Window::resolveParent(const std::string& label) const {
    // No parent label means top level and is not reported. A label that is not found also gives
    // kNoControl, but id() reports it first.
    return label.empty() ? kNoControl : id(Ref(label));
}

ControlId Window::add(ControlDef def) {
    Control c;
    // Ids count from 1, so the control with id n is controls_[n - 1]. The rest of the class relies
    // on this, so controls must not be removed or reordered.
    c.id = static_cast<ControlId>(controls_.size() + 1);
    c.kind = def.kind;
    c.label = std::move(def.label);
    // Looked up among the controls added so far, so a parent has to be added before its children.
    c.parent = resolveParent(def.parent);
    c.text = std::move(def.text);
    c.value = std::move(def.value);
    c.picture = std::move(def.picture);
    c.rect = def.at;
    c.cell = def.cell;
    c.font = std::move(def.font);
    c.background = def.background;
    c.fill = def.fill;
    c.lineColour = def.lineColour;
    c.align = def.align;
    c.icon = std::move(def.icon);
    c.tip = std::move(def.tip);
    c.message = std::move(def.message);
    c.key = def.key;
    c.range = def.range;
    c.hidden = def.hidden;
    c.disabled = def.disabled;
    c.boxed = def.boxed;
    c.tabStrip = def.tabStrip;
    c.flat = def.flat;
    c.immediate = def.immediate;
    c.masked = def.masked;
    c.standard = def.standard;
    c.windowList = def.windowList;
    c.multiLine = def.multiLine;
    c.reserved = def.reserved;
    c.format = std::move(def.format);
    // A check box without a given value starts as the number 0 rather than as a default Value.
    if (c.kind == ControlKind::Check && c.value == Value()) {
        c.value = Value(0);
    }
    if (c.kind == ControlKind::DropList && !def.from.empty()) {
        c.source = TextListSource::split(def.from);
        syncDropRow(c);
    }
    if (c.kind == ControlKind::Progress && !c.range.set()) {
        c.range = Range{.low = 0, .high = 100, .step = 1};
    }
    // Controls without a label stay out of the map and can be reached by id alone.
    if (!c.label.empty()) {
        byLabel_.emplace(labelKey(c.label), c.id);
    }
    // Growing the table can move the controls, so a Control pointer or reference taken before an
    // add() must not be used after it.
    controls_.push_back(std::move(c));
    // A sheet shows its first tab until told otherwise.
    const Control& added = controls_.back();
    if (added.kind == ControlKind::Tab && added.parent != kNoControl) {
        Control& sheet = controls_[static_cast<size_t>(added.parent - 1)];
        if (sheet.kind == ControlKind::Sheet && sheet.choice == 0) {
            sheet.choice = 1;
        }
    }
    return added.id;
}

// Elements of an initializer list are const, so each definition is copied here; the vector
// overload moves them instead.
void Window::add(std::initializer_list<ControlDef> defs) {
    for (const ControlDef& d : defs) {
        add(d);
    }
}

// A window's table is hundreds of controls: room for all of them at once, as much as doubling
// would have made (the controls made at run time fit in beside them), rather than a copy of
// every control at each doubling.
void Window::add(std::vector<ControlDef> defs) {
    // With an empty table and 300 definitions this reserves 512 places.
    controls_.reserve(std::bit_ceil(controls_.size() + defs.size()));
    for (ControlDef& d : defs) {
        add(std::move(d));
    }
}

// Gives the listed controls new parents and cells, once per window: later calls return at the
// narrow_ test. Labels go through lookup(), so an unknown one throws here instead of reaching the
// label hook.
void Window::takeNarrowForm() {
    if (narrow_) {
        return;
    }
    for (const FormMove& m : narrowForm_.moves) {
        const ControlId moved = lookup(Ref(m.label));
        const ControlId parent = m.parent.empty() ? kNoControl : lookup(Ref(m.parent));
        if (moved == kNoControl || (!m.parent.empty() && parent == kNoControl)) {
            throw std::logic_error("narrow form of " + caption_ + ": no control " +
                                   (moved == kNoControl ? m.label : m.parent));
        }
        // Keeps parents before their children in the table, as add() and create() do. Control 7
        // may move into 3 but not into 9. Since ids fall at each step up, the parent walks in
        // shown() and enabled() cannot run in a circle.
        if (parent >= moved) {
            throw std::logic_error("narrow form of " + caption_ + ": " + m.label +
                                   " cannot go into " + m.parent + ", which comes after it");
        }
        Control& c = controls_[static_cast<size_t>(moved - 1)];
        c.parent = parent;
        c.cell = m.cell;
    }
    narrow_ = true;
}

// Makes a control at run time. It starts hidden, so the caller can set it up before calling
// setHidden().
ControlId Window::create(ControlKind kind, Ref parent, Cell cell) {
    ControlDef def;
    def.kind = kind;
    def.hidden = true;
    def.cell = cell;
    // Resolved before add() so that the parent's id is lower than the new one. It is stored
    // afterwards because a ControlDef names its parent by label, while here it may be given by id.
    const ControlId p = id(parent);
    const ControlId made = add(def);
    Control& c = controls_.back();
    c.parent = p;
    c.runtime = true;
    // The Ui is told last, when the parent and the runtime flag are already in place for it to
    // read.
    if (Ui* u = ui_.load()) {
        u->added(*this, made);
    }
    return made;
}

// ---- Finding --------------------------------------------------------------------------

ControlId Window::id(Ref ref) const {
    const ControlId found = lookup(ref);
    if (found == kNoControl && ref.byLabel()) {
        reportUnknownLabel(caption_, ref.label());
    }
    return found;
}

// The silent search, for callers that handle a missing control themselves or have already had it
// reported.
ControlId Window::lookup(Ref ref) const {
    if (!ref.byLabel()) {
        const ControlId i = ref.id();
        return i >= 1 && static_cast<size_t>(i) <= controls_.size() ? i : kNoControl;
    }
    const auto it = byLabel_.find(labelKey(ref.label()));
    return it == byLabel_.end() ? kNoControl : it->second;
}

// Returns null for an unknown control, which the setters take as nothing to do. The pointer leads
// into controls_ and is good until the next control is added.
Control* Window::find(Ref ref) {
    const ControlId i = id(ref);
    return i == kNoControl ? nullptr : &controls_[static_cast<size_t>(i - 1)];
}

// Unlike find(), this can be read without a null test: an unknown control gives the empty one from
// noControl().
const Control& Window::control(Ref ref) const {
    const ControlId i = id(ref);
    return i == kNoControl ? noControl() : controls_[static_cast<size_t>(i - 1)];
}

std::string Window::label(ControlId i) const {
    return control(i).label;
}

// Direct children, in the order they were added; grandchildren are not included.
std::vector<ControlId> Window::children(Ref ref) const {
    std::vector<ControlId> out;
    const ControlId p = id(ref);
    if (p == kNoControl) {
        return out;
    }
    for (const Control& c : controls_) {
        if (c.parent == p) {
            out.push_back(c.id);
        }
    }
    return out;
}

// Lists the radios of an Option or the tabs of a Sheet. The order matters: a control's choice is a
// position in this list, counted from 1, as chosen() and select() use it.
std::vector<ControlId> Window::members(Ref ref) const {
    std::vector<ControlId> out;
    const Control& owner = control(ref);
    // Prompt serves here as the mark for an owner that has no members, which ends in an empty
    // list.
    const ControlKind member = owner.kind == ControlKind::Option  ? ControlKind::Radio
                               : owner.kind == ControlKind::Sheet ? ControlKind::Tab
                                                                  : ControlKind::Prompt;
    if (member == ControlKind::Prompt) {
        return out;
    }
    for (const Control& c : controls_) {
        if (c.parent == owner.id && c.kind == member) {
            out.push_back(c.id);
        }
    }
    return out;
}

std::vector<TabInfo> Window::tabs() const {
    std::vector<TabInfo> out;
    for (const Control& c : controls_) {
        if (c.kind == ControlKind::Tab) {
            // A tab is listed with its own id, its parent, that parent's parent and its text.
            out.push_back(TabInfo{c.id, c.parent, control(c.parent).parent, c.text});
        }
    }
    return out;
}

// ---- Properties -----------------------------------------------------------------------

void Window::notify(ControlId i, Prop prop) {
    // Without a Ui the change simply stays in the table. Properties of the window itself come
    // through here with kNoControl as the id.
    if (Ui* u = ui_.load()) {
        u->changed(*this, i, prop);
    }
}

void Window::setText(Ref ref, std::string text) {
    if (Control* c = find(ref)) {
        // An unchanged text is not passed on, which spares the Ui needless work. Several setters
        // below do the same; those without such a test notify on each call.
        if (c->text == text) {
            return;
        }
        c->text = std::move(text);
        notify(c->id, Prop::Text);
    }
}

// A value set by the program replaces whatever the user has typed, so refused text and its message
// go too. There is no test for an equal value, because the text on display may differ from the
// stored value.
void Window::setValue(Ref ref, Value value) {
    if (Control* c = find(ref)) {
        c->value = std::move(value);
        c->typed.clear();
        c->refusal.clear();
        syncDropRow(*c);
        notify(c->id, Prop::Value);
    }
}

// Sets the value but spares a refused entry while the program's value is the same. If the field
// holds 5 and shows refused text, refreshing with 5 leaves that text for the user to correct;
// refreshing with 6 replaces it.
void Window::refreshValue(Ref ref, Value value) {
    if (const Control* c = find(ref); c != nullptr && !c->refusal.empty() && c->value == value) {
        return;
    }
    setValue(ref, std::move(value));
}

// A drop list shows the row whose text is its value (trailing blanks do not count), or none.
void Window::syncDropRow(Control& c) const {
    if (c.kind != ControlKind::DropList) {
        return;
    }
    const std::string wanted = rt::clip(c.value.text());
    const size_t n = c.source ? c.source->rows() : 0;
    // Cleared first, so that no match leaves no row selected. If several rows have the same text,
    // the first one wins.
    c.selectedRow = 0;
    for (size_t row = 1; row <= n; ++row) {
        if (rt::clip(dropText(c, row)) == wanted) {
            c.selectedRow = static_cast<int>(row);
            return;
        }
    }
}

std::string Window::dropText(const Control& c, size_t row) const {
    // Without columns the text is the row's first field as it stands. With columns it is the first
    // column as cell() formats it, so the value is compared with formatted text.
    if (c.format.columns.empty()) {
        return c.source ? c.source->field(row, 1).text() : std::string();
    }
    return cell(c.id, row, 1);
}

// Takes what the user typed and returns whether it was accepted. No change is notified, in
// contrast to setValue().
bool Window::userTyped(ControlId i, std::string_view text) {
    Control* c = find(i);
    if (c == nullptr) {
        return false;
    }
    Typed t = readTyped(c->picture, text, c->range);
    if (t.ok()) {
        c->value = std::move(t.value);
        c->typed.clear();
        c->refusal.clear();
        return true;
    }
    // On refusal the old value stays. The typed text is kept beside it for displayText(), and a
    // non-empty refusal is what marks the field as refused for refusedField() and refreshValue().
    c->typed = std::string(text);
    const std::string name = fieldName(i);
    c->refusal = name.empty() ? std::move(t.refusal) : name + ": " + t.refusal;
    return false;
}

// Finds the prompt that names a field by going back through the table from the control before it.
// Another focusable control on the way ends the search, since a prompt further back belongs to
// that one; the name is then empty.
std::string Window::fieldName(Ref ref) const {
    const ControlId id = lookup(ref);
    for (ControlId p = id - 1; id != kNoControl && p >= 1; --p) {
        const Control& c = controls_[static_cast<size_t>(p - 1)];
        if (isFocusable(c.kind)) {
            break;
        }
        if (c.kind == ControlKind::Prompt) {
            std::string name = rt::clip(withoutMark(c.text));
            // Clipped again after each character removed, so blanks between the marks go as well:
            // "Name :." becomes "Name :" and then "Name".
            while (!name.empty() && (name.back() == ':' || name.back() == '.')) {
                name = rt::clip(name.substr(0, name.size() - 1));
            }
            return name;
        }
    }
    return {};
}

// Gives the first refused field in table order. Hidden fields are passed over, but one on a tab
// that is not in front still counts, because shown() does not look at the chosen tab.
ControlId Window::refusedField() const {
    for (const Control& c : controls_) {
        if (!c.refusal.empty() && shown(c.id)) {
            return c.id;
        }
    }
    return kNoControl;
}

std::string Window::displayText(Ref ref) const {
    const Control& c = control(ref);
    switch (c.kind) {
        case ControlKind::Entry:
        case ControlKind::Spin:
            // A refused entry shows the user's own text, not the stored value, so that it can be
            // corrected.
            if (!c.refusal.empty()) {
                return c.typed;
            }
            return editText(c.picture, c.value);
        case ControlKind::String:
        case ControlKind::Text:
            // Without a picture the control shows its fixed text; with one, it shows its value
            // formatted by that picture.
            return c.picture.empty() ? c.text : showValue(c.picture, c.value);
        default:
            return c.text;
    }
}

void Window::setHidden(Ref ref, bool hidden) {
    if (Control* c = find(ref)) {
        if (c->hidden == hidden) {
            return;
        }
        c->hidden = hidden;
        notify(c->id, Prop::Hide);
    }
}

// A control is shown if neither it nor a parent above it is hidden. Tabs that are not in front do
// not matter here; onFront() adds that test.
bool Window::shown(Ref ref) const {
    const ControlId target = id(ref);
    for (ControlId i = target; i != kNoControl; i = control(i).parent) {
        if (control(i).hidden) {
            return false;
        }
    }
    // An unknown control skips the loop and has to be refused here. A menu must also have
    // something to choose, so one whose items are all hidden is not shown.
    return target != kNoControl &&
           (control(target).kind != ControlKind::Menu || offersChoice(target));
}

// Looks for a visible item, going down into visible submenus. Disabled items count, and a menu
// with windowList set needs no items of its own.
bool Window::offersChoice(Ref menu) const {
    const Control& m = control(menu);
    if (m.windowList) {
        return true;
    }
    for (const ControlId child : children(m.id)) {
        const Control& c = control(child);
        if (!c.hidden &&
            (c.kind == ControlKind::Item || (c.kind == ControlKind::Menu && offersChoice(child)))) {
            return true;
        }
    }
    return false;
}

void Window::setDisabled(Ref ref, bool disabled) {
    if (Control* c = find(ref)) {
        if (c->disabled == disabled) {
            return;
        }
        c->disabled = disabled;
        notify(c->id, Prop::Disable);
    }
}

// A disabled parent disables what is inside it, whatever the control's own flag says.
bool Window::enabled(Ref ref) const {
    for (ControlId i = id(ref); i != kNoControl; i = control(i).parent) {
        if (control(i).disabled) {
            return false;
        }
    }
    // An unknown control gets through the loop without a step and is refused here. lookup() is
    // used because id() has already reported the label.
    return lookup(ref) != kNoControl;
}

// Adds to shown() that each tab on the way up, including the control itself if it is a tab, is the
// one chosen in its parent. With tabs inside tabs, one that is not chosen at any level is enough
// to refuse.
bool Window::onFront(Ref ref) const {
    if (!shown(ref)) {
        return false;
    }
    for (ControlId i = id(ref); i != kNoControl; i = control(i).parent) {
        const Control& c = control(i);
        if (c.kind == ControlKind::Tab && c.parent != kNoControl && chosen(c.parent) != c.id) {
            return false;
        }
    }
    return true;
}

bool Window::reachable(Ref ref) const {
    return onFront(ref) && enabled(ref);
}

void Window::setBackground(Ref ref, Colour colour) {
    if (Control* c = find(ref)) {
        if (c->background == colour) {
            return;
        }
        c->background = colour;
        notify(c->id, Prop::Background);
    }
}

void Window::setFill(Ref ref, Colour colour) {
    if (Control* c = find(ref)) {
        if (c->fill == colour) {
            return;
        }
        c->fill = colour;
        notify(c->id, Prop::Fill);
    }
}

void Window::setLineColour(Ref ref, Colour colour) {
    if (Control* c = find(ref)) {
        if (c->lineColour == colour) {
            return;
        }
        c->lineColour = colour;
        notify(c->id, Prop::LineColour);
    }
}

void Window::setFontColour(Ref ref, Colour colour) {
    if (Control* c = find(ref)) {
        if (c->font.colour == colour) {
            return;
        }
        c->font.colour = colour;
        // Colour and weight are parts of the font, so changing either is announced as a change of
        // the whole font.
        notify(c->id, Prop::Font);
    }
}

void Window::setFont(Ref ref, Font font) {
    if (Control* c = find(ref)) {
        if (c->font == font) {
            return;
        }
        c->font = std::move(font);
        notify(c->id, Prop::Font);
    }
}

void Window::setFontWeight(Ref ref, int weight) {
    if (Control* c = find(ref)) {
        if (c->font.weight == weight) {
            return;
        }
        c->font.weight = weight;
        notify(c->id, Prop::Font);
    }
}

void Window::setRect(Ref ref, Rect r) {
    if (Control* c = find(ref)) {
        c->rect = r;
        notify(c->id, Prop::Rect);
    }
}

void Window::setPosition(Ref ref, int x, int y) {
    // Starts from the current rectangle so that the size is kept. setX() and setWidth() likewise
    // carry over the parts they do not change.
    Rect r = rect(ref);
    r.x = x;
    r.y = y;
    setRect(ref, r);
}

void Window::setX(Ref ref, int x) {
    Rect r = rect(ref);
    r.x = x;
    setRect(ref, r);
}

void Window::setWidth(Ref ref, int width) {
    Rect r = rect(ref);
    r.width = width;
    setRect(ref, r);
}

// The number is stored unchecked; chosen() decides whether it stands for a member.
void Window::setChoice(Ref ref, int choice) {
    if (Control* c = find(ref)) {
        c->choice = choice;
        notify(c->id, Prop::Choice);
    }
}

// Turns the choice number into a control id. If the members are 4 and 9, choice 2 gives 9, while 0
// or 3 gives kNoControl.
ControlId Window::chosen(Ref ref) const {
    const std::vector<ControlId> m = members(ref);
    const int n = control(ref).choice;
    return n >= 1 && static_cast<size_t>(n) <= m.size() ? m[static_cast<size_t>(n - 1)]
                                                        : kNoControl;
}

void Window::setIcon(Ref ref, std::string icon) {
    if (Control* c = find(ref)) {
        c->icon = std::move(icon);
        notify(c->id, Prop::Icon);
    }
}

ControlId Window::controlForKey(Key key) const {
    // Without this test an empty key would match the first reachable control that has no key.
    if (key.empty()) {
        return kNoControl;
    }
    for (const Control& c : controls_) {
        // The same key may be used on several tabs: the reachable() test passes over those behind,
        // and the first match in table order wins.
        if (c.key == key && reachable(c.id)) {
            return c.id;
        }
    }
    return kNoControl;
}

void Window::setPicture(Ref ref, std::string picture) {
    if (Control* c = find(ref)) {
        c->picture = std::move(picture);
        notify(c->id, Prop::Picture);
    }
}

void Window::setRange(Ref ref, Range r) {
    if (Control* c = find(ref)) {
        c->range = r;
        notify(c->id, Prop::Range);
    }
}

// ---- Lists ----------------------------------------------------------------------------

void Window::setSource(Ref list, std::shared_ptr<const ListSource> source) {
    if (Control* c = find(list)) {
        c->source = std::move(source);
        // The value stays as it is, but it may stand in another row of the new source, or in none.
        syncDropRow(*c);
        notify(c->id, Prop::Rows);
    }
}

void Window::setFormat(Ref list, ListFormat format) {
    if (Control* c = find(list)) {
        c->format = std::move(format);
        notify(c->id, Prop::Format);
    }
}

size_t Window::rows(Ref list) const {
    const Control& c = control(list);
    return c.source ? c.source->rows() : 0;
}

// Rows and columns count from 1, and anything outside the list gives an empty text. A column with
// field 0 shows its constant in each row; otherwise the field is read and formatted by the
// column's picture, if it has one.
std::string Window::cell(Ref list, size_t row, int column) const {
    const Control& c = control(list);
    if (!c.source || row < 1 || row > c.source->rows() || column < 1 ||
        static_cast<size_t>(column) > c.format.columns.size()) {
        return {};
    }
    const ListColumn& col = c.format.columns[static_cast<size_t>(column - 1)];
    if (col.field == 0) {
        return col.constant;
    }
    const Value v = c.source->field(row, col.field);
    return col.picture.empty() ? v.text() : showValue(col.picture, v);
}

// The row's data chooses the style: the style field holds a number counted from 1 into the
// format's styles, so 2 gives styles[1]. A null result means no style. The pointer leads into the
// control's format and must not be kept across setFormat().
const ListStyle* Window::cellStyle(Ref list, size_t row, int column) const {
    const Control& c = control(list);
    if (!c.source || row < 1 || row > c.source->rows() || column < 1 ||
        static_cast<size_t>(column) > c.format.columns.size()) {
        return nullptr;
    }
    const ListColumn& col = c.format.columns[static_cast<size_t>(column - 1)];
    if (col.styleField == 0) {
        return nullptr;
    }
    const int32_t n = c.source->field(row, col.styleField).toLong();
    if (n < 1 || static_cast<size_t>(n) > c.format.styles.size()) {
        return nullptr;
    }
    return &c.format.styles[static_cast<size_t>(n - 1)];
}

void Window::setSelectedRow(Ref list, int row) {
    if (Control* c = find(list)) {
        const size_t n = c->source ? c->source->rows() : 0;
        // A row outside the list selects none instead of the nearest one; refresh() treats a
        // shrunken list differently.
        c->selectedRow = row >= 1 && static_cast<size_t>(row) <= n ? row : 0;
        // Choosing a row of a drop list chooses its text; choosing none leaves the value.
        if (c->kind == ControlKind::DropList && c->selectedRow != 0) {
            c->value = Value(dropText(*c, static_cast<size_t>(c->selectedRow)));
            notify(c->id, Prop::Value);
        }
        notify(c->id, Prop::SelectedRow);
    }
}

// To be called when the rows of a source have changed, as the control does not notice that by
// itself.
void Window::refresh(Ref list) {
    if (Control* c = find(list)) {
        const size_t n = c->source ? c->source->rows() : 0;
        if (c->kind == ControlKind::DropList) {
            // A drop list finds its row again by text, so the selection follows the value even if
            // the rows have moved.
            syncDropRow(*c);
        } else if (static_cast<size_t>(c->selectedRow) > n) {
            // A list keeps its row number and falls back to the last row: row 8 of a list that now
            // has 5 becomes 5, and an empty list gives 0.
            c->selectedRow = n > 0 ? static_cast<int>(n) : 0;
        }
        notify(c->id, Prop::Rows);
    }
}

// Starts editing a row of a List. A row outside the list, such as 0, ends editing and leaves the
// selection alone.
void Window::editRow(Ref list, int row) {
    Control* c = find(list);
    if (c == nullptr || c->kind != ControlKind::List) {
        return;
    }
    const size_t n = c->source ? c->source->rows() : 0;
    const int at = row >= 1 && static_cast<size_t>(row) <= n ? row : 0;
    // The selection moves first, so the Ui already has the row selected when it hears of the edit.
    if (at != 0 && c->selectedRow != at) {
        c->selectedRow = at;
        notify(c->id, Prop::SelectedRow);
    }
    if (c->editRow != at) {
        c->editRow = at;
        notify(c->id, Prop::Edit);
    }
}

void Window::userEdited(ControlId list, std::vector<std::string> texts) {
    if (Control* c = find(list)) {
        // The texts are just kept with the control: nothing is written to the source and no change
        // is notified.
        c->edited = std::move(texts);
    }
}

void Window::refreshLists() {
    // The loop runs over the table itself, so a Ui must not add controls while it handles these
    // changes.
    for (const Control& c : controls_) {
        if (c.kind == ControlKind::List || c.kind == ControlKind::DropList) {
            refresh(c.id);
        }
    }
}

// ---- Focus ----------------------------------------------------------------------------

void Window::select(Ref ref) {
    const ControlId target = id(ref);
    if (target == kNoControl) {
        return;
    }
    // Brings the control to the front before focusing it: each tab on the way up that is not
    // chosen becomes its parent's choice. The walk goes from the inside out, and the focus is
    // announced after those changes.
    for (ControlId i = target; i != kNoControl; i = control(i).parent) {
        const Control& c = control(i);
        if (c.kind == ControlKind::Tab && c.parent != kNoControl && chosen(c.parent) != c.id) {
            const std::vector<ControlId> m = members(c.parent);
            const auto at = std::find(m.begin(), m.end(), c.id);
            // The position found counts from 0 and a choice from 1, so the second tab is at 1 and
            // becomes choice 2.
            setChoice(c.parent, static_cast<int>(at - m.begin()) + 1);
        }
    }
    focus_ = target;
    notify(target, Prop::Focus);
}

// ---- Window properties ----------------------------------------------------------------

void Window::setCaption(std::string caption) {
    caption_ = std::move(caption);
    notify(kNoControl, Prop::Caption);
}

// A place in pixels belongs to one position. It is replaced when a new one is given, dropped when
// the window moves without one, and kept when the size alone changes, as in setWindowSize().
void Window::setWindowRect(Rect r, std::optional<PixelPlace> pixels) {
    if (pixels || r.x != rect_.x || r.y != rect_.y) {
        pixels_ = pixels;
    }
    rect_ = r;
    kept_ = Extent{.width = r.width, .height = r.height};
    notify(kNoControl, Prop::WindowRect);
}

Rect Window::keptRect() const {
    return Rect{.x = rect_.x, .y = rect_.y, .width = kept_.width, .height = kept_.height};
}

void Window::setWindowSize(int width, int height) {
    Rect r = rect_;
    r.width = width;
    r.height = height;
    setWindowRect(r);
}

void Window::setWindowFont(Font f) {
    font_ = std::move(f);
    notify(kNoControl, Prop::WindowFont);
}

void Window::setWindowBackground(Colour c) {
    background_ = c;
    notify(kNoControl, Prop::WindowBackground);
}

void Window::setWindowIcon(std::string icon) {
    icon_ = std::move(icon);
    notify(kNoControl, Prop::WindowIcon);
}

void Window::hideWindow() {
    windowHidden_ = true;
    notify(kNoControl, Prop::WindowHide);
}

// Showing is announced as WindowHide too, so the Ui has to read the flag to know which of the two
// happened.
void Window::showWindow() {
    windowHidden_ = false;
    notify(kNoControl, Prop::WindowHide);
}

// The host goes first, and its own host before it, so this window is raised last and ends up on
// top. The hosts are also unhidden on the way.
void Window::bringToFront() {
    if (host_ != nullptr) {
        host_->bringToFront();
    }
    windowHidden_ = false;
    notify(kNoControl, Prop::WindowFront);
}

void Window::setTimer(int hundredths) {
    // A negative time is taken as 0.
    timer_ = std::max(0, hundredths);
    notify(kNoControl, Prop::Timer);
}

void Window::alert(Key key) {
    // A key is entered once, however often it is asked for.
    if (!alerted(key)) {
        alerts_.push_back(key);
    }
}

bool Window::alerted(Key key) const {
    return std::find(alerts_.begin(), alerts_.end(), key) != alerts_.end();
}

// ---- Events ---------------------------------------------------------------------------

void Window::post(EventCode code, Ref control) {
    // The label is resolved before queueing, so the event carries an id. An unknown label is
    // reported, and the event is still posted with kNoControl.
    post(Event{code, id(control), Key{}});
}

void Window::post(Event event) {
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        events_.push_back(event);
    }
    // Woken after the lock is released, so that the Ui can take events from within wake() without
    // deadlocking on eventsMutex_.
    if (Ui* u = ui_.load()) {
        u->wake(*this);
    }
}

// Puts the event ahead of those already waiting. Two such calls therefore come out in reverse
// order.
void Window::postFirst(EventCode code) {
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        events_.push_front(Event{code, kNoControl, Key{}});
    }
    if (Ui* u = ui_.load()) {
        u->wake(*this);
    }
}

// Adds no timer event while one is still waiting, so a window that is slow to handle them does not
// collect a backlog. The waiting event's own post has already woken the Ui, hence the return
// without a wake.
void Window::postTimer() {
    {
        std::lock_guard<std::mutex> lock(eventsMutex_);
        for (const Event& e : events_) {
            if (e.code == events::Timer) {
                return;
            }
        }
        events_.push_back(Event{events::Timer, kNoControl, Key{}});
    }
    if (Ui* u = ui_.load()) {
        u->wake(*this);
    }
}

// The answer can be out of date at once if another thread posts or takes. takeEvent() tests and
// takes under one lock.
bool Window::hasEvents() const {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    return !events_.empty();
}

bool Window::takeEvent(Event& out) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    if (events_.empty()) {
        return false;
    }
    out = events_.front();
    events_.pop_front();
    return true;
}

// Takes the oldest event with this code, even from behind others, whose order stays the same. If
// there is none, out is left untouched.
bool Window::takeEventOf(EventCode code, Event& out) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    const auto it = std::find_if(events_.begin(), events_.end(),
                                 [code](const Event& e) { return e.code == code; });
    if (it == events_.end()) {
        return false;
    }
    out = *it;
    events_.erase(it);
    return true;
}

void Window::discardEvents() {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    events_.clear();
}

}  // namespace qm::win

/*
 * Keeps a list of signed weights and shows their sum. A click on a button, or its + or - key,
 * reaches toolAccepted, which changes entries_, refreshes the list and calls recompute to sum the
 * entries again and write the total. Refreshes from the scale run only buttonStep, which sets the
 * buttons and the total's colours, so a new reading by itself never changes the sum. The list
 * control shows entries_, so each change to the queue is followed by a refresh of the list.
 */
#include "calculators/massreckoner/massreckoner_window.hpp"

#include "calculators/frame/weight_field.hpp"
#include "calculators/frame/weight_text.hpp"
#include "common/program_codes.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/window/list_source.hpp"

namespace qm::calculators {

const CalculatorIdentity kMassReckoner{"MassReckoner", common::program_code::kMassReckoner,
                                       "MassReckoner202.Ini",
                                       " MassReckoner C10-2018 (Add/Subtract)"};

namespace {

using massreckoner::TTQ;
using win::ControlKind;
using namespace massreckoner;

constexpr const char* kTab = "?TAB1:NORMAL";
// Longest reading text an entry keeps, in characters.
constexpr size_t kTextWidth = 20;
constexpr win::Colour kBlack = 0x000000;
constexpr win::Colour kGrey = 0x808080;
constexpr win::Colour kWhite = 0xFFFFFF;
// Red sits in the low byte of a colour, so 0x0000FF is red and not blue.
constexpr win::Colour kRed = 0x0000FF;
constexpr win::Colour kDarkGreen = 0x008000;

// The field numbers follow the order in which initialSettings names the fields: 1 is the reading's
// text, 2 its sign.
win::ListFormat listFormat() {
    return {.columns = {{.field = 1, .width = 100, .align = win::Align::Right, .indent = 3},
                        {.field = 2, .width = 14, .indent = 2}}};
}

}  // namespace

MassReckonerWindow::MassReckonerWindow(program::Context& context,
                                       std::shared_ptr<common::ScaleBridge> scaleBridge)
    : ScaleCalculatorWindow(kMassReckoner, context, std::move(scaleBridge)) {}

ToolLayout MassReckonerWindow::layout() const {
    ToolLayout tool{.frontTabs = normalTab("Add/Subtract")};
    const std::vector<win::ControlDef> rows{
        {.kind = ControlKind::List,
         .label = kList,
         .parent = kTab,
         .cell = {0, 0, 5, 1},
         .format = listFormat()},
        {.kind = ControlKind::Button,
         .label = kAdd,
         .text = "Add (Keypad + key)",
         .parent = kTab,
         .cell = {0, 1},
         .key = win::Key::character('+')},
        {.kind = ControlKind::Button,
         .label = kSubtract,
         .text = "Subtract (Keypad - key)",
         .parent = kTab,
         .cell = {1, 1},
         .key = win::Key::character('-')},
        {.kind = ControlKind::Button,
         .label = kDeleteItem,
         .text = "Delete Selected Item",
         .parent = kTab,
         .cell = {2, 1}},
        {.kind = ControlKind::Button,
         .label = kDeleteAll,
         .text = "Delete Everything",
         .parent = kTab,
         .cell = {3, 1}},
        // The list's last row is its own, so the list takes the height to spare down to the total;
        // the panel lies behind the total's line, where a row of its own would stand empty.
        {.kind = ControlKind::Panel, .label = "?PANEL1", .parent = kTab, .cell = {5, 0, 1, 2}},
        {.kind = ControlKind::Prompt,
         .label = kTotalMsg,
         .text = "Total:",
         .parent = kTab,
         .cell = {5, 0}},
        {.kind = ControlKind::String,
         .label = kTotal,
         .parent = kTab,
         .cell = {5, 1},
         .font = {.points = 12, .weight = win::kWeightBold}},
    };
    tool.frontTabs.insert(tool.frontTabs.end(), rows.begin(), rows.end());
    // The list, the buttons and the total take up rows 0 to 5, so the display format starts at row
    // 6. A row added above means moving this number too.
    const auto format = displayFormatRows(kTab, 6);
    tool.frontTabs.insert(tool.frontTabs.end(), format.begin(), format.end());
    const auto unused = unusedTabs();
    tool.frontTabs.insert(tool.frontTabs.end(), unused.begin(), unused.end());
    return tool;
}

void MassReckonerWindow::initialSettings() {
    window().setSource(kList, win::queueSource<TTQ>(entries_, {win::field(&TTQ::DISPLAYWEIGHT),
                                                               win::field(&TTQ::SIGN)}));
    window().setChoice(kDisplayFormat, 1);
    window().setChoice(frame::kRequire, frame::kClassifierMode);
}

// The list starts empty at each open. With no entries, recompute leaves the total shown as no
// weight instead of as a zero.
void MassReckonerWindow::openStepsAfter() {
    buttonStep();
    entries_.free();
    window().refresh(kList);
    recompute();
}

bool MassReckonerWindow::refreshSteps() {
    buttonStep();
    return false;
}

// Brings the buttons and the total's colours into line with the current reading, the entries and
// total_. It reads total_ but does not compute it.
void MassReckonerWindow::buttonStep() {
    win::Window& w = window();
    // Adding and subtracting depend on the reading, deleting only on the list, so entries can
    // still be deleted while the scale gives no weight.
    w.setDisabled(kAdd, !canTake());
    w.setDisabled(kSubtract, !canTake());
    const bool any = !entries_.empty();
    w.setDisabled(kDeleteItem, !any);
    w.setDisabled(kDeleteAll, !any);
    if (any) {
        w.setFontColour(kTotalMsg, kBlack);
        w.setBackground(kTotal, kWhite);
        // Only a total below zero is red; exactly 0 is dark green.
        w.setFontColour(kTotal, total_ < 0 ? kRed : kDarkGreen);
    } else {
        w.setFontColour(kTotalMsg, kGrey);
        paintField(w, kTotal, kNothingShown, kNoWeight2);
    }
}

void MassReckonerWindow::toolAccepted(win::ControlId id) {
    win::Window& w = window();
    if (is(id, kAdd)) {
        enter("+");
    } else if (is(id, kSubtract)) {
        enter("-");
    } else if (is(id, kDeleteItem)) {
        // Rows count from 1, so a value of 0 or less means no row is selected and nothing is
        // removed.
        if (const int row = w.selectedRow(kList); row > 0) {
            entries_.remove(static_cast<size_t>(row));
            w.refresh(kList);
        }
        recompute();
    } else if (is(id, kDeleteAll)) {
        entries_.free();
        w.refresh(kList);
        recompute();
    } else if (is(id, kDisplayFormat)) {
        // The stored pounds are summed and worded again in the new format; the entries keep the
        // text they were added with.
        recompute();
    }
}

void MassReckonerWindow::enter(const char* sign) {
    // The button's state dates from an earlier buttonStep, so the reading is tested again at the
    // moment of entry.
    if (canTake()) {
        // The text is cut to 20 characters for the list only. The sum uses the weight stored
        // beside it, so cutting or rounding the text does not affect the total.
        entries_.add({rt::clip(readingText()).substr(0, kTextWidth), sign, weight()});
        window().refresh(kList);
        // The new entry is the last row, and selecting it lets "Delete Selected Item" take back
        // the latest entry at once.
        window().setSelectedRow(kList, static_cast<int>(entries_.count()));
    }
    recompute();
}

void MassReckonerWindow::recompute() {
    // The colours follow the total as it stood before; the next refresh brings them up to date.
    buttonStep();
    // With no entries buttonStep has just painted the field as no weight; going on would write a
    // zero total over it.
    if (entries_.empty()) {
        return;
    }
    // The sum is built anew from the entries each time, so deleting needs no reverse step and
    // rounding errors do not pile up. Entries of +2.5, -0.75 and -3.0 give -1.25.
    total_ = 0;
    for (size_t i = 0; i < entries_.count(); ++i) {
        // atIndex counts from 0, unlike remove and the list's rows, which count from 1.
        const TTQ& e = entries_.atIndex(i);
        total_ += e.SIGN == "+" ? e.WEIGHTINPOUNDS : -e.WEIGHTINPOUNDS;
    }
    window().setText(kTotal,
                     signedWeightText(total_, formatOfChoice(window().choice(kDisplayFormat))));
    window().unhide(kTotal);
}

}  // namespace qm::calculators

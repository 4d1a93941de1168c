/*
 * Compares two weights taken from the scale, marking the heavier one and showing the difference. A
 * capture button stores the current reading in first_ or second_, and showComparison then repaints
 * the result from those two alone. The second weight can be taken only once the first is held. A
 * change of display format repaints from the stored pounds, so nothing has to be weighed again.
 */
#include "calculators/massmatch/massmatch_window.hpp"

#include <cmath>

#include "calculators/frame/weight_field.hpp"
#include "calculators/frame/weight_text.hpp"
#include "common/program_codes.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::calculators {

const CalculatorIdentity kMassMatch{"MassMatch", common::program_code::kMassMatch, "MassMatch202.Ini", " MassMatch C10-2018"};

namespace {

using win::ControlKind;
using namespace massmatch;

constexpr const char* kTab = "?TAB1:NORMAL";
constexpr size_t kTextWidth = 20;

}  // namespace

MassMatchWindow::MassMatchWindow(program::Context& context,
                                 std::shared_ptr<common::ScaleBridge> scaleBridge)
    : ScaleCalculatorWindow(kMassMatch, context, std::move(scaleBridge)) {}

ToolLayout MassMatchWindow::layout() const {
    ToolLayout tool{.frontTabs = normalTab("Compare")};
    const auto bold = win::Font{.points = 12, .weight = win::kWeightBold};
    // A cell is row, column, then the rows and columns it spans: {2, 0, 1, 3} puts the panel on
    // row 2 across all three columns.
    const std::vector<win::ControlDef> rows{
        {.kind = ControlKind::String,
         .label = kFirst,
         .parent = kTab,
         .cell = {0, 0},
         .font = bold},
        {.kind = ControlKind::Prompt,
         .label = kFirstHeavier,
         .text = "Is Heavier",
         .parent = kTab,
         .cell = {0, 1}},
        {.kind = ControlKind::Button,
         .label = kCaptureFirst,
         .text = "Capture First Weight",
         .parent = kTab,
         .cell = {0, 2}},
        {.kind = ControlKind::String,
         .label = kSecond,
         .parent = kTab,
         .cell = {1, 0},
         .font = bold},
        {.kind = ControlKind::Prompt,
         .label = kSecondHeavier,
         .text = "Is Heavier",
         .parent = kTab,
         .cell = {1, 1}},
        {.kind = ControlKind::Button,
         .label = kCaptureSecond,
         .text = "Capture Other Weight",
         .parent = kTab,
         .cell = {1, 2}},
        {.kind = ControlKind::Panel, .label = "?PANEL1", .parent = kTab, .cell = {2, 0, 1, 3}},
        {.kind = ControlKind::Prompt,
         .label = kDifferenceMsg,
         .text = "Difference in Weight:",
         .parent = kTab,
         .cell = {3, 0}},
        {.kind = ControlKind::String,
         .label = kDifference,
         .parent = kTab,
         .cell = {3, 1, 1, 2},
         .font = bold},
    };
    tool.frontTabs.insert(tool.frontTabs.end(), rows.begin(), rows.end());
    // Row 4 is the first one free below the difference line on row 3; a row added above has to
    // move this number too.
    const auto format = displayFormatRows(kTab, 4);
    tool.frontTabs.insert(tool.frontTabs.end(), format.begin(), format.end());
    const auto unused = unusedTabs();
    tool.frontTabs.insert(tool.frontTabs.end(), unused.begin(), unused.end());
    return tool;
}

void MassMatchWindow::initialSettings() {
    window().setChoice(kDisplayFormat, 1);
    window().hide(kFirstHeavier);
    window().hide(kSecondHeavier);
    window().setChoice(frame::kRequire, frame::kClassifierMode);
}

// Empties both places on opening. difference_ needs no reset, because showComparison computes it
// before painting it.
void MassMatchWindow::openStepsBefore() {
    first_ = {};
    second_ = {};
}

bool MassMatchWindow::refreshSteps() {
    window().setDisabled(kCaptureFirst, !canCapture());
    // The second button also waits for first_, so it stays disabled after opening even when the
    // scale has a usable reading.
    window().setDisabled(kCaptureSecond, !(canCapture() && first_.captured));
    return false;
}

void MassMatchWindow::toolAccepted(win::ControlId id) {
    if (is(id, kCaptureFirst)) {
        // Taking the first weight again keeps second_, and the new first is compared with it at
        // once.
        capture(first_);
        showComparison();
    } else if (is(id, kCaptureSecond)) {
        // Repeats the condition that enables the button, so second_ is never filled while first_
        // is empty.
        if (first_.captured) {
            capture(second_);
        }
        showComparison();
    } else if (is(id, kDisplayFormat)) {
        showComparison();
    }
}

// When no capture is possible the place is left untouched, and a weight taken earlier stays in it.
void MassMatchWindow::capture(Capture& place) {
    if (!canCapture()) {
        return;
    }
    // Text and pounds are stored together: the text, cut to kTextWidth characters, is what
    // showPlace paints, while the pounds serve the comparison.
    place = {true, rt::clip(readingText()).substr(0, kTextWidth), weight()};
}

void MassMatchWindow::showPlace(const char* label, const Capture& place) {
    if (place.captured) {
        paintField(window(), label, kWeightShown, place.text);
    } else {
        paintField(window(), label, kNothingShown, kNoWeight3);
    }
    window().unhide(label);
}

// Repaints every result field from the stored captures, so it can be called after any change,
// including a capture that was refused.
void MassMatchWindow::showComparison() {
    win::Window& w = window();
    showPlace(kFirst, first_);
    showPlace(kSecond, second_);
    if (first_.captured && second_.captured) {
        // The absolute value makes the order of weighing irrelevant: 2.5 and 4.0 pounds give 1.5
        // either way.
        difference_ = std::fabs(first_.pounds - second_.pounds);
        paintField(w, kDifference, kDifferenceShown,
                   weightText(difference_, formatOfChoice(w.choice(kDisplayFormat))));
        w.setFontColour(kDifferenceMsg, 0x000000);
        // Both tests are strict, so equal weights hide both markers and leave a difference of
        // zero. With 2.5 and 4.0 only the second marker shows.
        w.setHidden(kFirstHeavier, !(first_.pounds > second_.pounds));
        w.setHidden(kSecondHeavier, !(second_.pounds > first_.pounds));
    } else {
        // With a weight still to come there is nothing to compare: both markers go, the field
        // shows the no-weight text and its label turns grey.
        w.hide(kFirstHeavier);
        w.hide(kSecondHeavier);
        paintField(w, kDifference, kNothingShown, kNoWeight3);
        w.setFontColour(kDifferenceMsg, 0x808080);
    }
    w.unhide(kDifference);
}

}  // namespace qm::calculators

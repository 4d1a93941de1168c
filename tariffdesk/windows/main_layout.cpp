#include "tariffdesk/windows/main_layout.hpp"

#include "platform/window/list_source.hpp"
#include "tariffdesk/windows/controls.hpp"
#include "tariffdesk/windows/layout_rows.hpp"

namespace qm::tariffdesk {

namespace {

using rows::area;
using rows::button;
using rows::display;
using rows::group;
using rows::option;
using rows::prompt;
using rows::sheet;
using rows::tab;
using win::ControlDef;
using win::ControlKind;

// The Simple Samples radios stand side by side in their option's first row.
ControlDef radio(std::string_view text, std::string_view option, int column) {
    return rows::radio(text, option, {0, column});
}

// The window stands in two halves side by side, so that everything one rating needs is on a
// laptop's screen at once: on the left the mailing date's choices, the class tabs and, under
// them, the lines of the rating beside the two lists, one over the other, each as wide as its
// lines; on the right a column of the mailing date and the service rated, what is weighed and
// added, what it costs and the buttons. The right half is an area of its own, so that its rows
// do not stretch the left half's, and the rating's lines wrap within a width of their own: a
// long text moves nothing beside it.
constexpr int kRight = 3;  // the right half's column
constexpr int kTabsRow = 1;
constexpr int kListRow = 2;  // and the list of extras under it
// Dialog units: some forty-five characters to a line, so that the lists beside the rating
// show the lines of their parameters and extras whole, the longest extras line ("Insurance for
// $50.00 included (See DMM503.4.2)") among them.
constexpr int kRatingWidth = 185;
// A limit line of the rating keeps room for the longest weight ("Maximum Weight 1120.0000
// Ounces"), so that the banner beside it stands still whatever the weights read.
constexpr int kWeightLineWidth = 130;
// The lines of the rating hold room for two lines each, and the box keeps the height of all of
// them at their room whatever they read, so that nothing beside or under it moves; within it
// each line takes only the lines of its text and the next follows it, as in one text, and what
// is longer than its room scrolls within it (the window has no height to spare at 1366x768). A
// failure and its advice take three lines ("Error #20: Weight exceeds maximum of 3.5000. The
// weight is above ..."); the note under them, which a failure leaves blank, takes two, for what
// the peak season added ("Peak season 10/03-12/25/2021: +5.00 added to the table price."); the
// mailed item takes the two of its longest description.
constexpr int kRatingLineHeight = 16;
constexpr int kThreeLines = 24;
// The effective weight says how it was reached ("Pounds (DimWeight)"): one line across the
// box, whose text wraps and scrolls within that line should it ever be longer.
constexpr int kOneLine = 8;
// A column of the prices is as wide as the widest caption the routines give it ("Entry
// Handling Fee" on the Simple Samples tab).
constexpr int kPriceColumnWidth = 64;

ControlDef classTabs() {
    ControlDef def = sheet(control::kSheetGeneral, "", kTabsRow);
    def.cell.columnSpan = kRight;
    return def;
}

// A line of the rating that the window rewrites at every rating: it wraps, never wider than
// its column.
ControlDef ratingLine(std::string_view label, win::Cell cell) {
    ControlDef def = display(label, "?GRP:RATING", cell);
    def.kind = ControlKind::Text;
    def.at.width = kRatingWidth;
    def.at.height = kRatingLineHeight;
    return def;
}

// A caption over a column of the prices.
ControlDef priceColumn(std::string_view label, std::string_view text, int column) {
    ControlDef def = prompt(label, text, "?GRP:RESULTS", {0, column});
    def.at.width = kPriceColumnWidth;
    return def;
}

ControlDef weightLine(std::string_view label, int row) {
    ControlDef def = display(label, "?GRP:RATING", {row, 0});
    def.at.width = kWeightLineWidth;
    return def;
}

ControlDef oneLine(ControlDef def) {
    def.at.height = kOneLine;
    return def;
}

// A banner that a failed rating shows.
ControlDef errorBanner(std::string_view label, std::string_view parent, win::Cell cell) {
    return {.kind = ControlKind::Prompt,
            .label = std::string(label),
            .text = "** ERROR **",
            .parent = std::string(parent),
            .cell = cell,
            .font = {.weight = win::kWeightBold, .colour = win::colours::Red},
            .hidden = true,
            .reserved = true};
}

// What the program shows and hides while the user works keeps its room meanwhile.
ControlDef reserved(ControlDef def) {
    def.reserved = true;
    return def;
}

// The sheets and tabs, and the areas that the option routines fill.
std::vector<ControlDef> frameRows() {
    return {
        area("?AREA:DATE", "", {0, 0, 1, kRight}),
        classTabs(),
        tab(control::kTabRetail, "Retail", control::kSheetGeneral),
        tab(control::kTabCommercial, "Commercial", control::kSheetGeneral),
        sheet(control::kSheetRetail, control::kTabRetail, 0),
        tab("?TAB_R_EX", "Priority Mail Express", control::kSheetRetail),
        tab("?TAB_R_PM", "Priority Mail", control::kSheetRetail),
        tab("?TAB_R_FC", "First-Class Mail", control::kSheetRetail),
        tab(control::kTabRetailParcel, "First-Class Parcel", control::kSheetRetail),
        tab(control::kTabRetailGround, "  Retail Ground", control::kSheetRetail),
        tab("?TAB_R_MM", "Media Mail", control::kSheetRetail),
        tab("?TAB_R_LM", "Library Mail", control::kSheetRetail),
        sheet(control::kSheetCommercial, control::kTabCommercial, 0),
        area("?AREA:RATETYPE", control::kTabCommercial, {1, 0, 1, 2}),
        tab("?TAB_C_EX", "Priority Mail Express", control::kSheetCommercial),
        tab("?TAB_C_PM", "Priority Mail", control::kSheetCommercial),
        tab("?TAB_C_FCM", "First-Class Mail", control::kSheetCommercial),
        tab("?TAB_C_FCP", "First-Class Package Service", control::kSheetCommercial),
        tab(control::kTabStandard, "  Marketing Mail", control::kSheetCommercial),
        tab("?TAB_C_PS", "Parcel Select", control::kSheetCommercial),
        tab("?TAB_C_MM", "Media Mail", control::kSheetCommercial),
        tab("?TAB_C_LM", "Library Mail", control::kSheetCommercial),
        tab("?TAB_C_BB", "Bound Printed Matter", control::kSheetCommercial),
        tab("?TAB_C_PR", "Parcel Return Service", control::kSheetCommercial),
        tab("?TAB_C_SS", "Simple Samples", control::kSheetCommercial),
        sheet(control::kSheetPm, "?TAB_C_PM", 0),
        tab("?TAB_C_PM_REG", "Regular", control::kSheetPm),
        tab("?TAB_C_PM_RG", "Regional Boxes", control::kSheetPm),
        tab(control::kTabCubic, "Cubic", control::kSheetPm),
        tab(control::kTabCritical, "Critical Mail", control::kSheetPm),
        tab(control::kTabPmod, "PMOD", control::kSheetPm),
        sheet(control::kSheetPs, "?TAB_C_PS", 0),
        tab("?TAB_C_PS_LW", "Lightweight", control::kSheetPs),
        tab("?TAB_C_PS_DST", "Destination Entry", control::kSheetPs),
        tab(control::kTabPresort, "Ground", control::kSheetPs),
        area("?AREA:RIGHT", "", {0, kRight, kListRow + 2, 1}),
        area("?AREA:MAILING", "?AREA:RIGHT", {0, 0, 1, 2}),
        area("?AREA:SERVICE", "?AREA:MAILING", {1, 0, 1, 2}),
        group("?GRP:INPUTS", "&Weight and Zone", "?AREA:RIGHT", {1, 0}),
        area("?AREA:WEIGHT", "?GRP:INPUTS", {0, 2, 2, 1}),
        area("?AREA:DIMENSIONS", "?AREA:RIGHT", {1, 1}),
        area("?AREA:EXTRAS", "?AREA:RIGHT", {2, 0, 1, 2}),
        area("?GRP:BUTTONS", "?AREA:RIGHT", {4, 0, 1, 2}),
    };
}

// The Simple Samples tab: the volume bands and the four choices of the mailing.
std::vector<ControlDef> simpleSamplesRows() {
    std::vector<ControlDef> rows = {
        {.kind = ControlKind::List,
         .label = std::string(control::kSimpleSamplesList),
         .parent = "?TAB_C_SS",
         .cell = {0, 0, 4, 1},
         .format = {.columns = {{.field = 1,
                                 .heading = "From",
                                 .width = 40,
                                 .align = win::Align::Right,
                                 .picture = "@n9"},
                                {.field = 2,
                                 .heading = "Up To",
                                 .width = 40,
                                 .align = win::Align::Right,
                                 .picture = "@n9b"}}}},
        option(control::kSamplesPreparation, "Preparation", "?TAB_C_SS", {0, 1}),
        radio("Targeted", control::kSamplesPreparation, 0),
        radio("Every Door", control::kSamplesPreparation, 1),
        rows::check("?CHCK_C_SIMPSAM:DAL", "DAL/DML", "?TAB_C_SS", {0, 2}),
        option(control::kSamplesPieceType, "Piece Type", "?TAB_C_SS", {1, 1, 1, 2}),
        radio("Small", control::kSamplesPieceType, 0),
        radio("Large", control::kSamplesPieceType, 1),
        option(control::kSamplesContainer, "Container", "?TAB_C_SS", {2, 1, 1, 2}),
        radio("Pallet (3 Dig)", control::kSamplesContainer, 0),
        radio("Carton (3 Dig)", control::kSamplesContainer, 1),
        radio("Pallet(5 Dig)", control::kSamplesContainer, 2),
        radio("Carton (5 Dig)", control::kSamplesContainer, 3),
        radio("Other", control::kSamplesContainer, 4),
        option(control::kSamplesEntry, "Entry", "?TAB_C_SS", {3, 1, 1, 2}),
        radio("DNDC", control::kSamplesEntry, 0),
        radio("DSCF", control::kSamplesEntry, 1),
        radio("Other", control::kSamplesEntry, 2),
    };
    return rows;
}

// Weight, zone and the IMpb check, in the inputs group beside the weight-unit area.
std::vector<ControlDef> inputRows() {
    return {
        prompt("?PROMPT:NWEIGHTINPUT", "Weight", "?GRP:INPUTS", {0, 0}),
        {.kind = ControlKind::Entry,
         .label = std::string(control::kWeightEntry),
         .parent = "?GRP:INPUTS",
         .cell = {0, 1},
         .picture = "@n9.4"},
        reserved(button(control::kQuickUnder, "<= 3.30", "?GRP:INPUTS", {1, 0})),
        reserved(button(control::kQuickOver, "> 3.30", "?GRP:INPUTS", {1, 1})),
        prompt("?PROMPT:NZONE", "&Zone", "?GRP:INPUTS", {2, 0}),
        {.kind = ControlKind::Spin,
         .label = std::string(control::kZone),
         .parent = "?GRP:INPUTS",
         .cell = {2, 1},
         .picture = "@n2",
         .range = {.low = 0, .high = 9, .step = 1}},
        rows::check(control::kImpbCheck, "IMpb noncompliant", "?GRP:INPUTS", {2, 2}),
    };
}

// The prices, the lines that describe the rating, the two lists and the buttons.
std::vector<ControlDef> resultRows() {
    return {
        group("?GRP:RESULTS", "Postage", "?AREA:RIGHT", {3, 0, 1, 2}),
        priceColumn("?PROMPT1:1", "Per-Piece", 1),
        priceColumn(control::kPerPoundLabel, "Per-Pound", 2),
        priceColumn(control::kExtrasLabel, "Extras", 3),
        priceColumn("?PROMPT1:4", "Postage", 4),
        prompt("?PROMPT1:RATE", "Rate", "?GRP:RESULTS", {1, 0}),
        display(control::kPerPieceRate, "?GRP:RESULTS", {1, 1}),
        display(control::kPerPoundRate, "?GRP:RESULTS", {1, 2}),
        prompt("?PROMPT1:RESULT", "Postage", "?GRP:RESULTS", {2, 0}),
        display(control::kPerPiecePostage, "?GRP:RESULTS", {2, 1}),
        display(control::kPerPoundPostage, "?GRP:RESULTS", {2, 2}),
        display(control::kExtrasPostage, "?GRP:RESULTS", {2, 3}),
        {.kind = ControlKind::String,
         .label = std::string(control::kPostage),
         .parent = "?GRP:RESULTS",
         .cell = {2, 4},
         .font = {.weight = win::kWeightBold}},
        errorBanner(control::kErrorTop, "?GRP:RESULTS", {1, 4}),
        // A fee the rating lists but leaves out of the postage: the clerk adds it.
        {.kind = ControlKind::String,
         .label = std::string(control::kFeeToAdd),
         .parent = "?GRP:RESULTS",
         .cell = {3, 0, 1, 5},
         .font = {.weight = win::kWeightBold},
         .hidden = true,
         .reserved = true},
        group("?GRP:RATING", "Rating", "", {kListRow, 2, 2, 1}),
        ratingLine(control::kRateCaseLine, {0, 0, 1, 2}),
        ratingLine(control::kItemLine, {1, 0, 1, 2}),
        ratingLine(control::kQueryStringPrompt, {2, 0, 1, 2}),
        // The weights one under another, the lower banner beside the limits.
        oneLine(ratingLine(control::kEffectiveWeightLine, {3, 0, 1, 2})),
        weightLine(control::kMinimumWeightLine, 4),
        weightLine(control::kMaximumWeightLine, 5),
        errorBanner(control::kErrorBottom, "?GRP:RATING", {4, 1}),
        {.kind = ControlKind::Text,
         .label = std::string(control::kErrorLine),
         .at = {.width = kRatingWidth, .height = kThreeLines},
         .parent = "?GRP:RATING",
         .cell = {6, 0, 1, 2},
         .font = {.colour = win::colours::Red}},
        ratingLine(control::kErrorDetail, {7, 0, 1, 2}),
        {.kind = ControlKind::List,
         .label = std::string(control::kQueryParamsList),
         .cell = {kListRow, 0, 1, 2},
         .format = {.columns = {{.field = 1, .heading = "Code", .width = 24, .picture = "@n03"},
                                {.field = 2, .heading = "Parameter Description", .width = 200}}}},
        {.kind = ControlKind::List,
         .label = std::string(control::kExtrasList),
         .cell = {kListRow + 1, 0, 1, 2},
         .format = {.columns =
                        {{.field = 1, .heading = "Amount", .width = 40, .align = win::Align::Right},
                         {.field = 2, .heading = "Description of Extras", .width = 200}}}},
        button(control::kDisplayRateTable, "&Display Rate Table", "?GRP:BUTTONS", {0, 0}),
        button(control::kPrintRateTable, "&Print Rate Table", "?GRP:BUTTONS", {0, 1}),
        {.kind = ControlKind::Button,
         .label = std::string(control::kPeriodicals),
         .text = "P&eriodicals",
         .parent = "?GRP:BUTTONS",
         .cell = {0, 2},
         .hidden = true,
         .reserved = true},
        button(control::kClose, "&Close", "?GRP:BUTTONS", {0, 3}),
    };
}

}  // namespace

std::vector<ControlDef> mainLayout(std::vector<ControlDef> optionRows) {
    LayoutRows rows;
    rows.put(frameRows())
        .put(std::move(optionRows))
        .put(simpleSamplesRows())
        .put(inputRows())
        .put(resultRows());
    // Whatever the routines show and hide while the user works keeps its room meanwhile, so
    // that no tab, choice or rating moves what stands beside or under it; a radio the table
    // itself hides is out of every state and takes no room.
    std::vector<ControlDef> out = rows.take();
    for (ControlDef& def : out) {
        def.reserved = def.reserved || !(def.kind == ControlKind::Radio && def.hidden);
    }
    return out;
}

}  // namespace qm::tariffdesk

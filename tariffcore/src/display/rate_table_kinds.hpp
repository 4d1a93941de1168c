#pragma once
// What each kind of rate table (380 to 417) says about itself, in one record: the columns the
// window lists and under which headings, the window's widths, and what the print heads and
// prints from each row. The window's list and the print read a kind's record; a builder sets
// the kind of the rows it fills, and the columns it fills are those the record shows.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/report/report.hpp"
#include "platform/window/list_source.hpp"

namespace qm::tariff::display {

// ---- the window's list ----------------------------------------------------------------------

// One list column; the layout's picture serves the price columns that name none.
struct ScreenColumn {
    int field = 0;  // queue column 1..15; 0 a constant column ("+") or a spacer
    std::string_view heading{};
    int width = 40;
    win::Align align = win::Align::Right;
    std::string_view picture{};
    bool text = false;
    std::string_view constant{};
    win::Align headingAlign = win::Align::Right;
    std::string_view group{};  // the heading over a run of columns
    bool endsLine = false;
};

struct ScreenLayout {
    std::string_view picture;  // of the price columns
    std::vector<ScreenColumn> columns;
};

struct WindowWidths {
    int window;
    int list;  // the list and the title prompt
    int closeX;
};
inline constexpr WindowWidths kNarrowWindow{459, 434, 386};
inline constexpr WindowWidths kWideWindow{559, 534, 486};
inline constexpr WindowWidths kWidestWindow{609, 584, 536};

// ---- the weight column ----------------------------------------------------------------------

// The weights that stand for a row of their own, and the last ounce step below a pound. The
// builders' label column, the window and the page all name such a row by the same text.
inline constexpr double kOversizedRow = 999;
inline constexpr double kPostcardRow = 998;
inline constexpr double kLastOunceStep = 15.999;
inline constexpr std::string_view kOversizedLabel = "Oversized";
inline constexpr std::string_view kPostcardLabel = "Postcard";

// The list field after the queue's fifteen columns: the label the page prints for the row, for
// a kind whose rows carry their label in no column of their own.
inline constexpr int kPrintedLabelField = 16;

// An ounce weight to tenths, the last step to thousandths.
constexpr std::string_view ouncePicture(double weight) {
    return weight == kLastOunceStep ? "n6.3" : "n6.1";
}

// ---- the print ------------------------------------------------------------------------------

// What a print row's label column shows.
enum class PrintLabel {
    Number,     // col13 read as a number (kind 380)
    Weight,     // col01 with the kind's picture
    Oversized,  // "Oversized" for 999, else the weight
    Postcard,   // "Postcard" for 998, else the weight
    Ounces,     // "n6.3" for 15.999, else "n6.1"
    Codes,      // "Oversized" for 999, col13 for the Critical Mail pieces, else "n4.1"
    Text,       // col13 as it is
    TextAnd14,  // col13 and col14 as they are
};

// When a price prints.
enum class PriceRule {
    Always,    // the price whatever it is
    Positive,  // blank unless above 0
    NotZero,   // blank when 0
    Dash,      // blank unless above 0, "-" then for a row with an entry name
    Plus,      // "+   " between the per-piece and the per-pound prices
    Label,     // col13 as it is (the cross-reference of kind 399)
};

// Print fields field .. field + count - 1 from queue columns column ...
struct PriceSpan {
    int field;
    int column;
    int count;
    PriceRule rule;
    std::string_view picture = "n6.3";
};

struct PrintSpec {
    report::Orientation orientation;
    std::string_view weightHeading{};
    std::vector<std::string_view> headings{};             // from ZONEHEADERFIELD1 on
    std::vector<std::pair<int, std::string_view>> top{};  // TOPHEADERn
    PrintLabel label;
    std::string_view labelPicture{};
    std::vector<PriceSpan> spans;
    std::vector<std::pair<int, std::string_view>> placedHeadings{};  // ZONEHEADERFIELDn
    // A weight label passes through the print's six-character weight field, which cuts it.
    bool labelThroughWeightField = true;
};

// ---- the record -----------------------------------------------------------------------------

struct RateTableKind {
    int32_t kind;
    ScreenLayout screen;
    PrintSpec print;
    WindowWidths widths = kNarrowWindow;
    // The queue columns its rows carry to key or order them, which neither the list nor the
    // page shows (a weight with its label in col13 is shown through either).
    std::vector<int> keyColumns{};
};

// The record of a kind from 380 to 417; null for any other kind.
const RateTableKind* rateTableKind(int32_t kind);
// Every record, in the order of their kinds.
std::span<const RateTableKind> rateTableKinds();

}  // namespace qm::tariff::display

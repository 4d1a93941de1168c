// Tariff:PrintRateTable: headings and print rows from the record of the table kind, the two page
// layouts, and the job itself.

#include "tariffcore/src/display/rate_table_print.hpp"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/date_text.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/ui.hpp"
#include "tariffcore/src/display/rate_table_kinds.hpp"

namespace qm::tariff::display {

namespace {

using report::Orientation;

// ---- print rows ----------------------------------------------------------------------------

constexpr size_t kWeightWidth = 6;  // RPQ:WEIGHT, through which a formatted weight passes

// Formats first and cuts afterwards, so a long text loses its last characters and is not rounded
// to fit: the first six stay as they are. With throughWeightField false the whole text comes back,
// whatever its length.
std::string weightText(double weight, std::string_view pic, bool throughWeightField) {
    std::string t = rt::format(weight, pic);
    if (throughWeightField && t.size() > kWeightWidth) {
        t.resize(kWeightWidth);
    }
    return t;
}

// Both printRow and printedLabel take their text from here, so the page and the window name a row
// alike. The comparisons with 999 and 998 are exact; both numbers are whole and a double holds
// them without rounding, so a row matches only if it carries the marker itself.
std::string labelOf(const PrintSpec& s, const RTTBL_QUEUE& row) {
    const double c1 = col(row, 1);
    const bool through = s.labelThroughWeightField;
    switch (s.label) {
        case PrintLabel::Number:
            return rt::format(rt::toNumber(row.RTQ_QCOL_13.view()), s.labelPicture);
        case PrintLabel::Weight:
            return weightText(c1, s.labelPicture, through);
        case PrintLabel::Oversized:
            return c1 == kOversizedRow ? std::string(kOversizedLabel)
                                       : weightText(c1, s.labelPicture, through);
        case PrintLabel::Postcard:
            return c1 == kPostcardRow ? std::string(kPostcardLabel)
                                      : weightText(c1, s.labelPicture, through);
        case PrintLabel::Ounces:
            // The picture depends on the weight: 15.999 gets three decimals, since the single
            // decimal of "n6.1" could not tell it from 16. The test is for equality, so the row
            // has to hold the constant itself and not a sum that comes close to it.
            return weightText(c1, ouncePicture(c1), through);
        case PrintLabel::Codes:
            // The oversized marker is tested before the piece codes. The range below includes both
            // its ends, and a weight outside it falls through to the one-decimal picture.
            if (c1 == kOversizedRow) {
                return std::string(kOversizedLabel);
            }
            if (c1 >= piece::kCriticalMailLetter && c1 <= piece::kCriticalMailFlatSigned) {
                return row.RTQ_QCOL_13.str();
            }
            return weightText(c1, "n4.1", through);
        // The two kinds of text label give the same first column; the second text of TextAnd14 is
        // added by printRow, as this function returns one column only.
        case PrintLabel::Text:
        case PrintLabel::TextAnd14:
            return row.RTQ_QCOL_13.str();
    }
    // Each enumerator returns inside the switch, so this serves only a value outside the enum. A
    // new PrintLabel needs a case of its own, or its rows print with an empty label.
    return {};
}

std::string priceOf(const PriceSpan& span, const RTTBL_QUEUE& row, int column) {
    // Plus and Label are settled before the column is read, because their text does not come from
    // it: the span's column number has no effect for these two rules.
    if (span.rule == PriceRule::Plus) {
        return "+   ";
    }
    if (span.rule == PriceRule::Label) {
        return row.RTQ_QCOL_13.str();
    }
    const double v = col(row, column);
    switch (span.rule) {
        case PriceRule::Always:
            return rt::format(v, span.picture);
        case PriceRule::Positive:
            // A negative price is blank here as zero is, whereas NotZero prints it: for -0.5
            // Positive gives an empty text and NotZero the formatted number.
            return v > 0 ? rt::format(v, span.picture) : std::string();
        case PriceRule::NotZero:
            return v != 0 ? rt::format(v, span.picture) : std::string();
        case PriceRule::Dash:
            if (v > 0) {
                return rt::format(v, span.picture);
            }
            // Reached for zero and below. A row with price 0 and "DDU" in col14 prints "-", and
            // the same row with a blank col14 prints nothing.
            return row.RTQ_QCOL_14.blank() ? std::string() : std::string("-");
        case PriceRule::Plus:
        case PriceRule::Label:
            break;
    }
    return {};
}

// ---- page layouts ----------------------------------------------------------------------------

constexpr int kDetailHeight = 177;
constexpr int kTextHeight = 135;
// In portrait the headings stand at 396 in a header that itself starts at 396, so 396 + 396 + 208
// = 1000, just where the body begins. A greater height here would run into the first line.
constexpr int kHeadingHeight = 208;

report::Font arial(int points, bool underline = false) {
    return {.face = "Arial", .points = points, .underline = underline};
}

// A field given no font leaves it unset, as the detail fields do; the title, heading and footer
// fields pass Arial. The default height of 135 stays within the 177 of a detail line.
report::Field named(std::string name, int x, int y, int width, report::Align align,
                    int maxChars = 0, std::optional<report::Font> font = {},
                    int height = kTextHeight) {
    return {.name = std::move(name),
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .align = align,
            .maxChars = maxChars,
            .font = std::move(font)};
}

// The layouts name their fields through this, and setHeadings and printLine fill them by names
// built the same way, so a base text has to be changed in both places. Price numbers stop at 12,
// which keeps RPQ:FIELD13 and RPQ:FIELD14 free for the labels.
std::string numbered(std::string_view base, int n) {
    return std::string(base) + std::to_string(n);
}

struct Place {
    int n;
    int x;
    int width = 0;
    report::Align align = report::Align::Left;
    int maxChars = 0;
};

void addPlaced(report::Band& band, std::string_view base, std::initializer_list<Place> places,
               int y, int height, std::optional<report::Font> font, int defaultChars = 0) {
    for (const Place& p : places) {
        band.fields.push_back(named(numbered(base, p.n), p.x, y, p.width, p.align,
                                    p.maxChars != 0 ? p.maxChars : defaultChars, font, height));
    }
}

constexpr report::Align R = report::Align::Right;
constexpr report::Align C = report::Align::Centre;

// A price column's width, and its heading's: the heading ends where its prices end, right-
// aligned as they are, so that a heading of the width of its text (the third column's and the
// last two of the landscape page) no longer stands beside the one before it.
constexpr int kPriceWidth = 656;
constexpr int kHeadingWidth = 531;

// ZONEHEADERFIELD1 .. n over the price columns that start at xs, on the header's line y.
template <size_t N>
void addColumnHeadings(report::Band& header, const int (&xs)[N], int y, int maxChars) {
    for (size_t i = 0; i < N; ++i) {
        // Places the heading by its right edge. For the first portrait column, 708 + 656 - 531 =
        // 833, and 833 + 531 = 1364, which is also where the price field ends (708 + 656).
        header.fields.push_back(named(numbered("ZONEHEADERFIELD", static_cast<int>(i + 1)),
                                      xs[i] + kPriceWidth - kHeadingWidth, y, kHeadingWidth, R,
                                      maxChars, arial(8), kHeadingHeight));
    }
}

report::Layout portrait() {
    report::Layout l{.jobTitle = "Print Rate",
                     .orientation = Orientation::Portrait,
                     .bodyX = 500,
                     .bodyY = 1000,
                     .bodyWidth = 7500,
                     .bodyHeight = 9000,
                     .font = {.face = "Courier New", .points = 8}};
    // The header's last text (the column headings) ends where the body begins.
    l.header = {.x = 500, .y = 396, .width = 7500, .height = 604};
    l.header.fields.push_back(named("LOC:RATETITLE2", 0, 73, 7500, C, 0, arial(12), 219));
    addPlaced(
        l.header, "TOPHEADER",
        {{1, 802, 562, R}, {2, 1833}, {4, 3000}, {3, 4208}, {5, 5354, 0, report::Align::Left, 10}},
        240, kDetailHeight, arial(8, true));
    l.header.boxes.push_back({.x = 10, .y = 563, .width = 7500, .height = 21});
    l.header.fields.push_back(
        named("ZONEHEADERWEIGHT", 198, 396, 500, R, 6, arial(8), kHeadingHeight));
    const int xs[kPortraitPriceColumns] = {708,  1375, 2042, 2708, 3375,
                                           4042, 4708, 5375, 6042, 6708};
    addColumnHeadings(l.header, xs, 396, 8);
    // The line height sets the lines to a page: 9000 / 177 leaves room for 50 whole lines.
    l.detail = {.width = 7500, .height = kDetailHeight};
    // Ends at 31 + 667 = 698, ten units short of the first price column at 708.
    l.detail.fields.push_back(named("RPQ:FIELD13", 31, 0, 667, R, 10));
    for (int n = 1; n <= kPortraitPriceColumns; ++n) {
        l.detail.fields.push_back(named(numbered("RPQ:FIELD", n), xs[n - 1], 0, kPriceWidth, R, 8));
    }
    l.footer = {.x = 500, .y = 10000, .width = 7500, .height = 833};
    for (const auto& [n, y] : {std::pair{1, 219}, {2, 396}, {3, 573}}) {
        l.footer.fields.push_back(
            named(numbered("LOC:FOOTER", n), 0, y, 7500, C, 0, arial(8), kDetailHeight));
    }
    return l;
}

report::Layout landscape() {
    report::Layout l{.jobTitle = "Print Rate",
                     .orientation = Orientation::Landscape,
                     .bodyX = 500,
                     .bodyY = 1000,
                     .bodyWidth = 10000,
                     .bodyHeight = 7000,
                     .font = {.face = "Courier New", .points = 8}};
    l.header = {.x = 500, .y = 0, .width = 10000, .height = 1000};
    l.header.fields.push_back(named("LOC:RATETITLE2", 21, 385, 9948, C, 0, arial(12), 219));
    // The places are listed from left to right, not by number. TOPHEADER8 and TOPHEADER6 start
    // only 11 units apart on the same line, so a kind can use one or the other but not both.
    addPlaced(l.header, "TOPHEADER",
              {{1, 958, 562, R},
               {2, 1896},
               {3, 3021},
               {8, 3812},
               {6, 3823},
               {4, 4906},
               {5, 5729},
               {7, 6885}},
              562, kDetailHeight, arial(8, true));
    l.header.boxes.push_back({.x = 10, .y = 900, .width = 9948, .height = 21});
    l.header.fields.push_back(
        named("ZONEHEADERWEIGHT", 969, 708, 500, R, 10, arial(8), kHeadingHeight));
    // The last two columns stand 761 apart instead of about 667. The last one ends at 9001 + 656 =
    // 9657, within the body's width of 10000.
    const int xs[kLandscapePriceColumns] = {1479, 2146, 2812, 3479, 4146, 4812,
                                            5479, 6146, 6812, 7479, 8240, 9001};
    addColumnHeadings(l.header, xs, 708, 10);
    l.detail = {.width = 10000, .height = kDetailHeight};
    l.detail.fields.push_back(named("RPQ:FIELD13", 146, 0, 0, report::Align::Left, 10));
    // The second label column stands left-aligned, as the first: an entry of three letters
    // ("DDU") lines up with the entries of four over it ("None", "DNDC").
    l.detail.fields.push_back(named("RPQ:FIELD14", 865, 0, 560, report::Align::Left, 10));
    for (int n = 1; n <= kLandscapePriceColumns; ++n) {
        l.detail.fields.push_back(named(numbered("RPQ:FIELD", n), xs[n - 1], 0, kPriceWidth, R, 8));
    }
    // 39 lines fill the body down to 7903: the footer starts below the last line instead of
    // at 7750, where it would print over the last lines of a full page.
    l.footer = {.x = 500, .y = 7910, .width = 10000, .height = 590};
    for (const auto& [n, y] : {std::pair{1, 31}, {2, 208}, {3, 385}}) {
        l.footer.fields.push_back(
            named(numbered("LOC:FOOTER", n), 0, y, 10000, C, 0, arial(8), kDetailHeight));
    }
    return l;
}

// Sets the texts of the larger landscape page for either layout. On a portrait page
// ZONEHEADERFIELD11 and 12 and TOPHEADER6 to 8 have no field, so this relies on set accepting such
// names.
void setHeadings(report::Report& r, const PrintHeadings& h) {
    r.set("ZONEHEADERWEIGHT", h.weight);
    for (int n = 1; n <= static_cast<int>(kPrintPriceColumns); ++n) {
        r.set(numbered("ZONEHEADERFIELD", n), h.fields[static_cast<size_t>(n - 1)]);
    }
    for (int n = 1; n <= 8; ++n) {
        r.set(numbered("TOPHEADER", n), h.top[static_cast<size_t>(n - 1)]);
    }
}

// Sets every field, the empty ones too, before the line is printed, so that nothing of the row
// before can remain in it.
void printLine(report::Report& r, const PrintRow& row) {
    r.set("RPQ:FIELD13", row.label);
    r.set("RPQ:FIELD14", row.label2);
    for (int n = 1; n <= static_cast<int>(kPrintPriceColumns); ++n) {
        r.set(numbered("RPQ:FIELD", n), row.prices[static_cast<size_t>(n - 1)]);
    }
    r.printDetail();
}

}  // namespace

std::optional<PrintHeadings> printHeadings(int32_t kind) {
    const RateTableKind* k = rateTableKind(kind);
    if (k == nullptr) {
        return std::nullopt;
    }
    const PrintSpec* s = &k->print;
    PrintHeadings h;
    h.orientation = s->orientation;
    h.weight = s->weightHeading;
    // Bounded by both sizes: a kind with fewer than 12 headings leaves the rest empty, and
    // headings past the twelfth are dropped.
    for (size_t i = 0; i < s->headings.size() && i < h.fields.size(); ++i) {
        h.fields[i] = s->headings[i];
    }
    // Runs after the headings in order, so a placed heading replaces one already in its column.
    // The number counts from 1 and indexes the array directly: it must lie in 1 to 12, and in 1 to
    // 8 for the top headings below.
    for (const auto& [n, text] : s->placedHeadings) {
        h.fields[static_cast<size_t>(n - 1)] = text;
    }
    for (const auto& [n, text] : s->top) {
        h.top[static_cast<size_t>(n - 1)] = text;
    }
    return h;
}

std::string printedLabel(int32_t kind, const RTTBL_QUEUE& row) {
    const RateTableKind* k = rateTableKind(kind);
    return k != nullptr ? labelOf(k->print, row) : std::string();
}

PrintRow printRow(int32_t kind, const RTTBL_QUEUE& row) {
    PrintRow out;
    const RateTableKind* k = rateTableKind(kind);
    if (k == nullptr) {
        return out;
    }
    const PrintSpec* s = &k->print;
    out.label = labelOf(*s, row);
    if (s->label == PrintLabel::TextAnd14) {
        out.label2 = row.RTQ_QCOL_14.str();
    }
    // A span with field 3, column 5 and count 2 fills prices[2] from queue column 5 and prices[3]
    // from column 6. Fields no span names stay empty, and where spans overlap the later one wins.
    // field + count - 1 must not exceed 12, as the index is not checked.
    for (const PriceSpan& span : s->spans) {
        for (int i = 0; i < span.count; ++i) {
            out.prices[static_cast<size_t>(span.field + i - 1)] =
                priceOf(span, row, span.column + i);
        }
    }
    return out;
}

report::Layout printLayout(Orientation o) {
    return o == Orientation::Portrait ? portrait() : landscape();
}

std::string printedOnLine() {
    const common::cDateText dates;
    return "Printed on " + rt::clip(dates.LongDateText(rt::today(), rt::clock()).view()) +
           " from TariffDesk";
}

// An unknown kind returns before a report is made. All rows are turned into texts before the
// report opens; an empty queue still opens and closes it, with no detail line between.
void PrintRateTable(const RateTableQueue& rows, int32_t kind, std::string_view title) {
    const std::optional<PrintHeadings> headings = printHeadings(kind);
    if (!headings) {
        return;
    }
    const win::BusyCursor busy;
    std::vector<PrintRow> printRows;
    printRows.reserve(rows.count());
    for (const RTTBL_QUEUE& row : rows) {
        printRows.push_back(printRow(kind, row));
    }
    report::Report r(printLayout(headings->orientation));
    // The title says which rate case and mailing date the table is for.
    const std::string origin = tableOrigin(rows);
    // Only the title is cut, to 200 characters, and the origin is added after the cut, so a long
    // title cannot push it out. The separator appears only when there is an origin.
    r.set("LOC:RATETITLE2",
          std::string(title.substr(0, 200)) + (origin.empty() ? "" : " -- " + origin));
    r.set("LOC:FOOTER1", printedOnLine());
    setHeadings(r, *headings);
    r.open();
    for (const PrintRow& row : printRows) {
        printLine(r, row);
    }
    r.close();
}

}  // namespace qm::tariff::display

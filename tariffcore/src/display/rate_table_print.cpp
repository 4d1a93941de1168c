// Tariff:PrintRateTable: headings and print rows by table kind, the two page layouts, and the
// job itself.

#include "tariffcore/src/display/rate_table_print.hpp"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/date_text.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/ui.hpp"

namespace qm::tariff::display {

namespace {

using report::Orientation;

// ---- what each kind prints ----------------------------------------------------------------

enum class Label {
    Number,     // col13 read as a number (kind 380)
    Weight,     // col01 with the kind's picture
    Oversized,  // "Oversized" for 999, else the weight
    Postcard,   // "PostCard" for 998, else the weight
    Ounces,     // "n6.3" for 15.999, else "n6.1"
    Codes,      // "Oversized" for 999, col13 for the Critical Mail pieces 318 to 321, else "n4.1"
    Text,       // col13 as it is
    TextAnd14,  // col13 and col14 as they are
};

enum class Rule {
    Always,    // the price whatever it is
    Positive,  // blank unless above 0
    NotZero,   // blank when 0
    Dash,      // blank unless above 0, "-" then for a row with an entry name
    Plus,      // "+   " between the per-piece and the per-pound prices
    Label,     // col13 as it is (the cross-reference of kind 399)
};

// Print fields first .. first + count - 1 from queue columns column ...
struct Span {
    int field;
    int column;
    int count;
    Rule rule;
    std::string_view picture = "n6.3";
};

struct PrintSpec {
    int32_t kind;
    Orientation orientation;
    std::string_view weightHeading;
    std::vector<std::string_view> headings;             // from ZONEHEADERFIELD1 on
    std::vector<std::pair<int, std::string_view>> top;  // TOPHEADERn
    Label label;
    std::string_view labelPicture;
    std::vector<Span> spans;
    std::vector<std::pair<int, std::string_view>> placedHeadings{};  // ZONEHEADERFIELDn
};

constexpr Orientation P = Orientation::Portrait;
constexpr Orientation L = Orientation::Landscape;

const std::vector<std::string_view> kZones{"Zone 1", "Zone 2", "Zone 3", "Zone 4", "Zone 5",
                                           "Zone 6", "Zone 7", "Zone 8", "Zone 9"};

std::vector<PrintSpec> makeSpecs() {
    const std::vector<Span> zonePrices{{1, 2, 5, Rule::Always, "n6.2"},
                                       {6, 7, 4, Rule::Positive, "n6.2"}};
    return {
        {380,
         P,
         "",
         {},
         {},
         Label::Number,
         "n6.2",
         {{1, 1, 1, Rule::Always, "n_2"}, {2, 2, 9, Rule::Always, "n6.2"}}},
        {381, P, "Pounds", kZones, {}, Label::Codes, "n4.1", zonePrices},
        {382, P, "Ounces", kZones, {}, Label::Codes, "n4.1", zonePrices},
        {383,
         P,
         "Ounces",
         {"Stamped", "Metered"},
         {},
         Label::Weight,
         "n3.1",
         {{1, 2, 2, Rule::Always, "n6.2"}}},
        {384, P, "Box", kZones, {}, Label::Text, "", {{1, 2, 9, Rule::Always, "n6.2"}}},
        {385,
         P,
         "Lbs",
         {"Singl PC", "5-Dig Pre.", "Basic Pre."},
         {{1, "Retail"}, {2, "Commercial"}},
         Label::Weight,
         "n4.1",
         {{1, 2, 3, Rule::Always, "n6.2"}}},
        {386,
         P,
         "Ounces",
         {"Flat", "Parcel", "Key ID"},
         {},
         Label::Weight,
         "n4.1",
         {{1, 2, 3, Rule::Always, "n6.2"}}},
        {387, P, "Cu.Ft.", kZones, {}, Label::Weight, "n6.2", {{1, 2, 9, Rule::Always, "n6.2"}}},
        {388, P, "Pounds", kZones, {}, Label::Codes, "n4.1", zonePrices},
        {389,
         P,
         "Ounces",
         {"5-Digit", "3-Digit", "ADC", "Singl PC"},
         {},
         Label::Ounces,
         "",
         {{1, 2, 4, Rule::Always}}},
        {390,
         P,
         "Ounces",
         {"5-Digit", "3-Digit", "AADC", "Mixed", "Mach.", "NonMach."},
         {},
         Label::Postcard,
         "n3.1",
         {{1, 2, 5, Rule::Always}, {6, 7, 1, Rule::Positive}}},
        {391,
         P,
         "Ounces",
         {"5-Digit", "3-Digit", "ADC", "Mixed", "Mach."},
         {},
         Label::Weight,
         "n4.1",
         {{1, 2, 5, Rule::Always}}},
        {392,
         P,
         "Lbs,",
         {"RDU", "RSCF", "RNDC 1/5", "RDU", "RSCF", "RNDC 1/5"},
         {{1, "Machinable"}, {4, "Non-Mach."}},
         Label::Oversized,
         "n4.1",
         {{1, 2, 3, Rule::Positive, "n6.2"}, {4, 5, 3, Rule::Always, "n6.2"}}},
        {393,
         P,
         "Ounces",
         {"DDU", "DSCF", "DNDC", "DNDC", "None", "Singl.Pc."},
         {{1, "5-Digit:"}, {4, "NDC:"}, {3, "Mixed NDC:"}},
         Label::Ounces,
         "",
         {{1, 2, 6, Rule::Always}}},
        {394,
         P,
         "Ounces",
         {"DDU", "DSCF", "DNDC", "DSCF", "DNDC", "DNDC", "None", "None"},
         {{1, "5-Digit:"}, {4, "SCF:"}, {3, "NDC:"}, {5, "Mixed NDC:"}},
         Label::Ounces,
         "",
         {{1, 2, 8, Rule::Always}}},
        {395,
         P,
         "Lbs.",
         {"DDU", "DSCF", "1&2", "3", "4", "5"},
         {{4, "DNDC Zone:"}},
         Label::Weight,
         "n4.1",
         {{1, 2, 6, Rule::Always}}},
        {396,
         P,
         "Lbs.",
         {"DDU", "5-Digit", "3-Digit", "1 & 2", "3", "4", "5"},
         {{2, "DCSF:"}, {4, "DNDC Zone:"}},
         Label::Oversized,
         "n4.1",
         {{1, 2, 7, Rule::Always}}},
        {397,
         L,
         "",
         {"CRRT", "FSS CRRT", "PreSorted", "FSS Prst.", "+    ", "Per Pound"},
         {{3, "Per Piece"}},
         Label::TextAnd14,
         "",
         {{1, 2, 4, Rule::Positive}, {5, 0, 1, Rule::Plus}, {6, 6, 1, Rule::Positive}}},
        {398,
         L,
         "",
         {"CRRT", "Presorted", "+", "Per Pound"},
         {{2, "Per Piece"}},
         Label::TextAnd14,
         "",
         {{1, 2, 2, Rule::Always}, {3, 0, 1, Rule::Plus}, {4, 4, 1, Rule::Always}}},
        {399,
         P,
         "Ozs.",
         {"Postage", "XRef"},
         {},
         Label::Weight,
         "n4.1",
         {{1, 2, 1, Rule::Always}, {2, 13, 1, Rule::Label}}},
        {400,
         L,
         " Entry",
         {"Satur.", "HD Plus", "Hi.Den.", "Basic", "5-Digit", "3-Digit", "AADC", "Mixed"},
         {{3, "Carrier Rt."}, {4, "Automation"}},
         Label::TextAnd14,
         "",
         {{1, 3, 8, Rule::Dash}}},
        {401,
         L,
         " Entry",
         {"Satur.", "HD Plus", "Hi.Den.", "Basic", "AADC", "Mixed", "5-Digit", "3-Digit", "ADC",
          "Mixed"},
         {{2, "Carrier Rt."}, {6, "Machinable"}, {5, "NonMach."}},
         Label::TextAnd14,
         "",
         {{1, 3, 10, Rule::Dash}}},
        {402,
         L,
         " Entry",
         {"Satur.", "EDDM", "HD Plus", "FSS Fac.", "FSS Sch.", "HD", "FSS Fac.", "FSS Sch.",
          "Basic", "FSS Fac.", "FSS Sch."},
         {{3, "HD Plus:"}, {4, "Hi.Den.:"}, {7, "Basic:"}},
         Label::TextAnd14,
         "",
         {{1, 1, 11, Rule::Dash}}},
        {403,
         L,
         " Entry",
         {"5-Digit", "FSS Fac.", "FSS Sch.", "3-Digit", "ADC", "Mix ADC", "5-Digit", "FSS Fac.",
          "FSS Sch.", "3-Digit", "ADC", "Mix ADC"},
         {{2, "Automat.:"}, {5, "Non-Auto.:"}},
         Label::TextAnd14,
         "",
         {{1, 1, 12, Rule::Dash}}},
        {404,
         L,
         " Entry",
         {"5-Digit", "SCF", "NDC", "Mix NDC"},
         {{2, "Presorted"}},
         Label::TextAnd14,
         "",
         {{1, 3, 4, Rule::Dash}}},
        {405,
         L,
         " Entry",
         {"5-Digit", "NDC", "Mix NDC", "5-Digit", "SCF", "NDC", "Mix NDC"},
         {{2, "Machinable"}, {8, "Irregular"}},
         Label::TextAnd14,
         "",
         {{1, 3, 7, Rule::Dash}}},
        {406,
         P,
         "",
         {"Zone 1:2", "Zone 3", "Zone 4", "Zone 5", "Zone 6", "Zone 7", "Zone 8", "Zone 9"},
         {},
         Label::Text,
         "",
         {{1, 1, 8, Rule::Positive, "n6.2"}}},
        {407,
         L,
         "",
         {"CRRT", "Presorted", "Scheme", "Sch.Cont.", "Fac.Cont.", "+    ", "Per Pound"},
         {{2, "Per Piece"}, {3, " FSS:"}},
         Label::TextAnd14,
         "",
         {{1, 2, 5, Rule::Positive}, {6, 0, 1, Rule::Plus}, {7, 7, 1, Rule::Positive}}},
        {408,
         L,
         " Entry",
         {"Satur.", "EDDM", "HD Plus", "HD", "Basic", "Bas.Bundle"},
         {},
         Label::TextAnd14,
         "",
         {{1, 1, 6, Rule::Dash}}},
        {409,
         L,
         " Entry",
         {"Sch.Pal.", "Other", "5-Digit", "3-Digit", "ADC", "Mix.ADC"},
         {{2, "FSS"}},
         Label::TextAnd14,
         "",
         {{1, 1, 6, Rule::Dash}}},
        {410, P, "Ounces", {"Singl PC"}, {}, Label::Ounces, "", {{1, 2, 1, Rule::Always}}},
        {411,
         P,
         "Ounces",
         {"5-Digit", "AADC", "Mixed", "Mach.", "NonMach."},
         {},
         Label::Postcard,
         "n3.1",
         {{1, 2, 1, Rule::Always}, {2, 4, 3, Rule::Always}, {5, 7, 1, Rule::Positive}}},
        {412,
         L,
         " Entry",
         {"Satur.", "HD Plus", "Hi.Den.", "Basic", "5-Digit", "AADC", "Mixed"},
         {{3, "Carrier Rt."}, {4, "Automation"}},
         Label::TextAnd14,
         "",
         {{1, 3, 5, Rule::Dash}, {6, 9, 2, Rule::Dash}}},
        {413,
         L,
         " Entry",
         {"5-Digit", "3-Digit", "ADC", "Mix.ADC"},
         {},
         Label::TextAnd14,
         "",
         {{1, 3, 4, Rule::Dash}}},
        {414,
         L,
         "",
         {},
         {{2, "Per Piece"}},
         Label::TextAnd14,
         "",
         {{1, 2, 2, Rule::Positive}, {6, 0, 1, Rule::Plus}, {7, 7, 1, Rule::Positive}},
         {{1, "CRRT"}, {2, "Presorted"}, {6, "+    "}, {7, "Per Pound"}}},
        {415, P, "Ounces", kZones, {}, Label::Oversized, "n7.3", {{1, 2, 9, Rule::Always, "n6.2"}}},
        {416,
         L,
         " Entry",
         {"Satur.", "EDDM", "HD Plus", "HD", "HD.Bundle", "Basic", "Bas.Bundle"},
         {},
         Label::TextAnd14,
         "",
         {{1, 1, 7, Rule::Dash}}},
        {417,
         P,
         "Ounces",
         {"5-Digit", "AADC", "Mixed", "NAMch.Mxd.", "NAMch.AADC", "NANM_.MADC", "NANMch.3-D",
          "NANMch.5-D"},
         {},
         Label::Postcard,
         "n3.1",
         {{1, 2, 3, Rule::Always}, {4, 5, 5, Rule::NotZero}}},
    };
}

const PrintSpec* specOf(int32_t kind) {
    static const std::vector<PrintSpec> specs = makeSpecs();
    for (const PrintSpec& s : specs) {
        if (s.kind == kind) {
            return &s;
        }
    }
    return nullptr;
}

// ---- print rows ----------------------------------------------------------------------------

constexpr double kOversizedRow = 999;
constexpr double kPostcardRow = 998;
constexpr double kLastOunceStep = 15.999;
constexpr size_t kWeightWidth = 6;  // RPQ:WEIGHT, through which a formatted weight passes

std::string weightText(double weight, std::string_view pic, bool throughWeightField) {
    std::string t = rt::format(weight, pic);
    if (throughWeightField && t.size() > kWeightWidth) {
        t.resize(kWeightWidth);
    }
    return t;
}

std::string labelOf(const PrintSpec& s, const RTTBL_QUEUE& row) {
    const double c1 = col(row, 1);
    const bool through = s.kind != 380 && s.kind != 387;
    switch (s.label) {
        case Label::Number:
            return rt::format(rt::toNumber(row.RTQ_QCOL_13.view()), s.labelPicture);
        case Label::Weight:
            return weightText(c1, s.labelPicture, through);
        case Label::Oversized:
            return c1 == kOversizedRow ? "Oversized" : weightText(c1, s.labelPicture, through);
        case Label::Postcard:
            return c1 == kPostcardRow ? "PostCard" : weightText(c1, s.labelPicture, through);
        case Label::Ounces:
            return weightText(c1, c1 == kLastOunceStep ? "n6.3" : "n6.1", through);
        case Label::Codes:
            if (c1 == kOversizedRow) {
                return "Oversized";
            }
            if (c1 >= 318 && c1 <= 321) {
                return row.RTQ_QCOL_13.str();
            }
            return weightText(c1, "n4.1", through);
        case Label::Text:
        case Label::TextAnd14:
            return row.RTQ_QCOL_13.str();
    }
    return {};
}

std::string priceOf(const Span& span, const RTTBL_QUEUE& row, int column) {
    if (span.rule == Rule::Plus) {
        return "+   ";
    }
    if (span.rule == Rule::Label) {
        return row.RTQ_QCOL_13.str();
    }
    const double v = col(row, column);
    switch (span.rule) {
        case Rule::Always:
            return rt::format(v, span.picture);
        case Rule::Positive:
            return v > 0 ? rt::format(v, span.picture) : std::string();
        case Rule::NotZero:
            return v != 0 ? rt::format(v, span.picture) : std::string();
        case Rule::Dash:
            if (v > 0) {
                return rt::format(v, span.picture);
            }
            return row.RTQ_QCOL_14.blank() ? std::string() : std::string("-");
        case Rule::Plus:
        case Rule::Label:
            break;
    }
    return {};
}

// ---- page layouts ----------------------------------------------------------------------------

constexpr int kDetailHeight = 177;
constexpr int kTextHeight = 135;
constexpr int kHeadingHeight = 208;

report::Font arial(int points, bool underline = false) {
    return {.face = "Arial", .points = points, .underline = underline};
}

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
    const int xs[] = {708, 1375, 2042, 2708, 3375, 4042, 4708, 5375, 6042, 6708};
    addColumnHeadings(l.header, xs, 396, 8);
    l.detail = {.width = 7500, .height = kDetailHeight};
    l.detail.fields.push_back(named("RPQ:FIELD13", 31, 0, 667, R, 10));
    for (int n = 1; n <= 10; ++n) {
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
    const int xs[] = {1479, 2146, 2812, 3479, 4146, 4812, 5479, 6146, 6812, 7479, 8240, 9001};
    addColumnHeadings(l.header, xs, 708, 10);
    l.detail = {.width = 10000, .height = kDetailHeight};
    l.detail.fields.push_back(named("RPQ:FIELD13", 146, 0, 0, report::Align::Left, 10));
    // The second label column stands left-aligned, as the first: an entry of three letters
    // ("DDU") lines up with the entries of four over it ("None", "DNDC").
    l.detail.fields.push_back(named("RPQ:FIELD14", 865, 0, 560, report::Align::Left, 10));
    for (int n = 1; n <= 12; ++n) {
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

void setHeadings(report::Report& r, const PrintHeadings& h) {
    r.set("ZONEHEADERWEIGHT", h.weight);
    for (int n = 1; n <= 12; ++n) {
        r.set(numbered("ZONEHEADERFIELD", n), h.fields[static_cast<size_t>(n - 1)]);
    }
    for (int n = 1; n <= 8; ++n) {
        r.set(numbered("TOPHEADER", n), h.top[static_cast<size_t>(n - 1)]);
    }
}

void printLine(report::Report& r, const PrintRow& row) {
    r.set("RPQ:FIELD13", row.label);
    r.set("RPQ:FIELD14", row.label2);
    for (int n = 1; n <= 12; ++n) {
        r.set(numbered("RPQ:FIELD", n), row.prices[static_cast<size_t>(n - 1)]);
    }
    r.printDetail();
}

}  // namespace

std::optional<PrintHeadings> printHeadings(int32_t kind) {
    const PrintSpec* s = specOf(kind);
    if (s == nullptr) {
        return std::nullopt;
    }
    PrintHeadings h;
    h.orientation = s->orientation;
    h.weight = s->weightHeading;
    for (size_t i = 0; i < s->headings.size() && i < h.fields.size(); ++i) {
        h.fields[i] = s->headings[i];
    }
    for (const auto& [n, text] : s->placedHeadings) {
        h.fields[static_cast<size_t>(n - 1)] = text;
    }
    for (const auto& [n, text] : s->top) {
        h.top[static_cast<size_t>(n - 1)] = text;
    }
    return h;
}

PrintRow printRow(int32_t kind, const RTTBL_QUEUE& row) {
    PrintRow out;
    const PrintSpec* s = specOf(kind);
    if (s == nullptr) {
        return out;
    }
    out.label = labelOf(*s, row);
    if (s->label == Label::TextAnd14) {
        out.label2 = row.RTQ_QCOL_14.str();
    }
    for (const Span& span : s->spans) {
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

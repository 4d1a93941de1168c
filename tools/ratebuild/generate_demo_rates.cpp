// generate_demo_rates OUTPUT-FOLDER: writes the demonstration price sources of the rate data
// file, one tab-separated file per table of the rate catalogue.
//
// These are NOT the postal service's prices. They are made up by the formulas below so that
// every key value the rating families look up exists in every rate case a table serves, and
// so that the prices have a plausible shape: they rise with weight, zone and rate case,
// destination entry and finer presort cost less, commercial and nonprofit prices lie below
// retail and regular ones, and tables with piece and pound prices have both. The output is
// the same on every run.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tariffcore/catalog/rate_catalog.hpp"
#include "tools/ratebuild/rate_build.hpp"

namespace {

using qm::tariff::RateTable;
using qm::tps::FieldType;

// ---- key values the families look up ----

using KeyRow = std::map<std::string, double>;  // key field (after RTTBLCODE) -> value

// Each value is computed from its index rather than by adding up, so errors do not pile up over a
// long list. The small tolerance keeps the end value in when rounding puts it a hair above `to`.
// Both ends are included: steps(1, 5, 0.5) gives the nine values 1, 1.5 and so on to 5. The step
// must be positive, or the loop does not reach its end.
std::vector<double> steps(double from, double to, double by = 1.0) {
    std::vector<double> v;
    for (int i = 0; from + i * by <= to + 1e-9; ++i) {
        v.push_back(from + i * by);
    }
    return v;
}
// Joins two lists one after the other; it does not add their elements. The first is taken by
// value, so the shared constants used as operands stay unchanged.
std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<double> tenths(int count) {  // 0.1, 0.2, ... as the cubic helpers compute them
    std::vector<double> v;
    // Dividing gives the double nearest to each tenth. Adding 0.1 three times would give
    // 0.30000000000000004, and numberText would write that out in full as the key.
    for (int k = 1; k <= count; ++k) {
        v.push_back(k / 10.0);
    }
    return v;
}

const std::vector<double> kLetterOunces{1, 2, 3, 3.5};
const std::vector<double> kOunces13 = steps(1, 13);
// The last step is 15.999 and not 16, so the list cannot be written as one call of steps.
const std::vector<double> kOunces16 = steps(1, 15) + std::vector<double>{15.999};
const std::vector<double> kPounds70 = steps(1, 70);
// A code in the weight field, not a weight: rowFactor prices it from the table's heaviest real
// weight with 12 percent on top.
const std::vector<double> kOversized{999};
// Also a code in the weight field: rowFactor takes the reference weight's price and reduces it to
// 0.66 of that.
const std::vector<double> kCard{998};
// Half steps from 1 to 5, then whole ones from 6 to 15, 19 values in all.
const std::vector<double> kBpmSteps = steps(1, 5, 0.5) + steps(6, 15);
// Entry-and-zone rows of Bound Printed Matter: origin zones, DNDC zones, DSCF, DDU.
const std::vector<double> kBpmDestinations{327, 303, 304, 305, 306, 307, 308,
                                           309, 328, 312, 313, 314, 315, 317};
const std::vector<double> kMarketingEntries{601, 602, 603, 604};

// The weights (or tiers, or codes) of a table keyed by one field after RTTBLCODE.
std::vector<double> singleKeyValues(std::string_view table, int rc) {
    const bool before_021 = rc < 21;
    // Holds the tables whose keys are the same in each rate case; those that change with the case
    // are handled by the conditions below and are not listed here. It is built once, on the first
    // call, and its keys are views of string literals, which stay valid.
    static const std::map<std::string_view, std::vector<double>> fixed{
        {"Expr$CommBase", std::vector<double>{0.5} + kPounds70},
        {"Expr$CommPlus", std::vector<double>{0.5} + kPounds70},
        {"Expr$Retail", std::vector<double>{0.5} + kPounds70},
        {"Priority$CommBase", kPounds70},
        {"Priority$CommPlus", std::vector<double>{0.5} + kPounds70},
        {"Priority$CommP$Cubic", tenths(5)},
        {"Priority$Retail", kPounds70},
        {"Priority$CommP$CritMail", {318, 319, 320, 321}},
        {"FCM$RetlLetter", kLetterOunces},
        {"FCM$RetlFlatParcel", kOunces13},
        {"FCM$CommFlats", kOunces13},
        {"FCM$CommLtr", kLetterOunces + kCard},
        {"FCM$019$CommLtr", kLetterOunces + kCard},
        {"FCM$026$CommLtr", kLetterOunces + kCard},
        {"FCPS$CommBaseParcel", kOunces13},
        {"FCPS$017$Commercial", kOunces16},
        {"FCPS$022$Retail", kOunces13},
        {"FCPS$022$Commercial", kOunces16},
        {"StdPost$Retail", kPounds70 + kOversized},
        {"StdPost$LOR", kPounds70 + kOversized},
        {"Media", kPounds70},
        {"Library", kPounds70},
        {"PrclSel$DestEntry", kPounds70 + kOversized},
        {"PrclSel$NdcPrst", kPounds70 + kOversized},
        {"PrclSel$OndcPrst", kPounds70 + kOversized},
        {"PrclSel$NonPrst", kPounds70 + kOversized},
        {"PrclSel$LiteIrreg", kOunces16},
        {"PrclSel$LiteMach", steps(4, 15) + std::vector<double>{15.999}},
        {"PSLW$017$CommPrcl", kOunces16},
        {"PrclSel$027$DestEntry", kPounds70 + kOversized},
        {"PrclSel$Grnd$Cubic", tenths(10)},
        {"BndPm$SingleParcel", kBpmSteps},
        {"BndPm$SingleFlat", kBpmSteps},
        {"BPM$Prcl$PrstCarRt", kBpmDestinations},
        {"BPM$Flat$019$PrstCarRt", kBpmDestinations},
        {"Parcel$ReturnService", kPounds70 + kOversized},
        {"Parcel$ReturnService$FullNet", kPounds70 + kOversized},
        {"PERIOD$InCountyPerPiece", {501, 502, 503, 508, 509, 510}},
        {"PERIOD$PerPiece", {501, 502, 503, 509, 510, 513, 514, 538}},
        {"PERIOD$PerBundle", {509, 513, 514, 518, 519, 520, 530}},
        {"PERIOD$PerContainer", {601, 602, 603, 604, 611, 612}},
        {"PERIOD$019$PerBundle", {509, 513, 514, 518, 519, 520}},
        {"PERIOD$019$PerContainer", {601, 602, 603, 604, 611}},
        {"SimpSamp$Fees", steps(100, 107)},
        {"SimpSamp$Prcl", steps(1, 6)},
    };
    if (table == "Priority$CommP$RegBox") {
        return rc <= 16 ? std::vector<double>{313, 314, 315} : std::vector<double>{313, 314};
    }
    if (table == "FCPS$CommPlusParcel") {  // RATE014, RATE015 keep 3.5 ounces as a step
        // The extra step is put in front, so in these cases the rows start with 3.5 and go on with
        // 1, 2 and so on.
        return rc <= 15 ? std::vector<double>{3.5} + kOunces16 : kOunces16;
    }
    if (table == "Residual$SinglePc") {  // presorted residual letters keep the 3.3 step
        return before_021 ? std::vector<double>{1, 2, 3, 3.3, 3.5} : kLetterOunces;
    }
    if (table == "BPM$Flat$PrstCarRt" || table == "BPM$Flat$016$PrstCarRt") {
        return kBpmDestinations + std::vector<double>{316};  // DFSS, flats up to RATE018
    }
    if (table == "PERIOD$PerPound") {
        std::vector<double> v{327, 303, 304, 305, 306, 307, 308, 309, 603, 604, 611};
        return rc == 18 ? v + std::vector<double>{612} : v;
    }
    // A table without an entry gets an empty list rather than an error. keyRows then yields no
    // rows and the table's file holds only its header line, so a new table keyed by one field must
    // be entered above.
    const auto it = fixed.find(table);
    return it == fixed.end() ? std::vector<double>{} : it->second;
}

// Recognised by the shape of the key, not by the table's name: the rate case, an entry and a
// weight code.
bool isMarketing(const RateTable& t) {
    return t.schema.key.size() == 3 && t.schema.key[2] == "WEIGHTCODE";
}
// The match is exact in case and includes both dollar signs, so the BPM$Flat tables do not count
// as flats here.
bool isFlatTable(std::string_view name) {
    return name.find("$Flt$") != std::string_view::npos;
}

// Gives the key values of one rate case, a map for each row, without the rate case itself. The
// kinds of table are told apart from the special to the general: tables with two further key
// fields must be caught before the last loop, which fills only key[1].
std::vector<KeyRow> keyRows(const RateTable& t, int rc) {
    const auto& key = t.schema.key;
    std::vector<KeyRow> rows;
    if (key.size() == 1) {  // PndPeriod: one row per rate case
        // One row with an empty key, not an empty list: the rate case alone identifies it, and
        // without the row the table would have no line for that case.
        rows.push_back({});
        return rows;
    }
    if (isMarketing(t)) {
        // Flats accept the DFSS entry up to RATE018; from RATE016 on a flat's piece price of a
        // pound-rated piece is read under its own entry, elsewhere under 601 alone.
        const bool flats = isFlatTable(t.schema.name);
        auto entries = kMarketingEntries;
        if (flats && rc <= 18) {
            entries.push_back(612);
        }
        for (double e : entries) {
            rows.push_back({{"ENTRY", e}, {"WEIGHTCODE", 997}});
            rows.push_back({{"ENTRY", e}, {"WEIGHTCODE", 996}});
            // For flats this makes 11 rows in RATE015 (five entries with two codes each, and 995
            // under 601), 15 in RATE016 to RATE018, and 12 from RATE019 on, when 612 is gone.
            // Other marketing tables have 9 rows in each case.
            if (e == 601 || (flats && rc >= 16)) {
                rows.push_back({{"ENTRY", e}, {"WEIGHTCODE", 995}});
            }
        }
        return rows;
    }
    if (t.schema.name == "Priority$CommP$PMOD") {  // the calculator's two entries
        for (double e : {604.0, 613.0}) {
            for (double item : {323.0, 324.0, 325.0, 326.0}) {
                rows.push_back({{"ENTRY", e}, {"ITEMCODE", item}});
            }
        }
        return rows;
    }
    // The values come from the second key field's list; key[0] is the rate case, which cellText
    // fills in by itself.
    for (double v : singleKeyValues(t.schema.name, rc)) {
        rows.push_back({{key[1], v}});
    }
    return rows;
}

// ---- prices ----

// How a table's prices are made: `base` is the price of its first price column at the
// reference row in RATE014; weight (or tier) tables add `per` for each unit above `ref`;
// each further price column costs `step` (relative) more, unless `columns` gives the factors.
struct Model {
    // The entries of kModels are filled by position, so a new field belongs at the end with a
    // default; put elsewhere, it would shift the numbers of the entries that follow the old order.
    // A base of 0 means that the table's prices are all 0.
    std::string_view table;
    double base;
    double per = 0;
    double ref = 1;
    double step = 0;
    int decimals = 2;
    std::vector<double> columns = {};
    double pound_base = 0;  // per-pound prices (Marketing Mail 996 rows, Bound Printed Matter)
};

// clang-format off
const std::vector<Model> kModels{
    {"PERIOD$InCountyPerPiece", 0.095, 0, 1, 0.35, 3},
    {"PERIOD$PerPound", 0.24, 0, 1, 0, 3, {1.0, 0.75, 0.86, 0.64}},
    {"PERIOD$PerPiece", 0.28, 0, 1, 0.12, 3},
    {"PERIOD$PerBundle", 0.10, 0, 1, 0.45, 3},
    {"PERIOD$PerContainer", 24.0, 0, 1, 0, 3,
     {1.0, 1.25, 1.6, 1.1, 1.2, 2.1, 2.6, 0.09, 0.12, 0.10, 0.11, 0.16, 0.2}},
    {"PERIOD$019$PerBundle", 0.10, 0, 1, 0.45, 3},
    {"PERIOD$019$PerContainer", 24.0, 0, 1, 0, 3,
     {1.0, 1.25, 1.6, 2.1, 2.6, 0.09, 0.12, 0.16, 0.2}},
    {"Expr$CommBase", 17.0, 1.15, 0.5, 0.12},
    {"Expr$CommPlus", 16.4, 1.1, 0.5, 0.12},
    {"Expr$Retail", 19.99, 1.35, 0.5, 0.12},
    {"Priority$CommBase", 5.05, 0.78, 1, 0.17},
    {"Priority$CommPlus", 4.9, 0.75, 1, 0.17},
    {"Priority$CommP$Cubic", 4.6, 10.0, 0.1, 0.14},
    {"Priority$Retail", 5.6, 0.88, 1, 0.18},
    {"Priority$CommP$PMOD", 38.0, 0, 1, 0.09},
    {"Priority$CommP$RegBox", 5.9, 0, 1, 0.16},
    {"Priority$CommP$CritMail", 4.9, 0, 1, 0.04},
    {"FCM$RetlLetter", 0.49, 0.21, 1, 0, 2, {1.0, 0.96}},
    {"FCM$RetlFlatParcel", 0.98, 0.21, 1, 0, 2, {1.0, 2.05, 2.15}},
    {"FCM$CommFlats", 0.71, 0.19, 1, 0.06, 3},
    {"FCM$CommLtr", 0.405, 0.195, 1, 0.05, 3},
    {"FCM$019$CommLtr", 0.405, 0.195, 1, 0.05, 3},
    {"FCM$026$CommLtr", 0.405, 0.195, 1, 0.05, 3},
    {"FCPS$CommBaseParcel", 2.15, 0.17, 1, 0.05},
    {"FCPS$CommPlusParcel", 2.05, 0.16, 1, 0.05},
    {"FCPS$017$Commercial", 2.3, 0.17},
    {"FCPS$022$Retail", 3.5, 0.22, 1, 0.06},
    {"FCPS$022$Commercial", 2.9, 0.18, 1, 0.06},
    {"StdPost$Retail", 6.0, 0.95, 1, 0.2},
    {"StdPost$LOR", 6.6, 1.05, 1, 0.2},
    {"Media", 2.72, 0.48, 1, 0, 2, {1.0, 0.78, 0.86}},
    {"Library", 2.59, 0.45, 1, 0, 2, {1.0, 0.78, 0.86}},
    {"Residual$SinglePc", 0.46, 0.2},
    {"STDM$MktP$Comm", 0.95, 0, 1, 0.22, 3, {}, 1.45},
    {"STDM$MktP$NProf", 0.62, 0, 1, 0.22, 3, {}, 0.95},
    {"STDM$Prcl$NProf", 0.7, 0, 1, 0.12, 3, {}, 1.0},
    {"STDM$Ltr$Comm$NonAutom", 0.18, 0, 1, 0.075, 3, {}, 0.95},
    {"Stdm$Ltr$NProf$NonAutom", 0.1, 0, 1, 0.075, 3, {}, 0.55},
    {"STDM$Ltr$Comm$CrAutom", 0.17, 0, 1, 0.07, 3, {}, 0.92},
    {"STDM$Ltr$019$Comm$CrAutom", 0.17, 0, 1, 0.07, 3, {}, 0.92},
    {"Stdm$Ltr$NProf$CrAutom", 0.095, 0, 1, 0.07, 3, {}, 0.53},
    {"Stdm$Ltr$019$NProf$CrAutom", 0.095, 0, 1, 0.07, 3, {}, 0.53},
    {"Stdm$Flt$NProf$Regular", 0.14, 0, 1, 0.07, 3, {}, 0.6},
    {"Stdm$Flt$016$NProf$Regular", 0.14, 0, 1, 0.07, 3, {}, 0.6},
    {"Stdm$Flt$019$NProf$Regular", 0.14, 0, 1, 0.1, 3, {}, 0.6},
    {"Stdm$Flt$Comm$Regular", 0.26, 0, 1, 0.07, 3, {}, 1.0},
    {"Stdm$Flt$016$Comm$Regular", 0.26, 0, 1, 0.07, 3, {}, 1.0},
    {"Stdm$Flt$019$Comm$Regular", 0.26, 0, 1, 0.1, 3, {}, 1.0},
    {"Stdm$Flt$Comm$CarRt", 0.16, 0, 1, 0.06, 3, {}, 0.9},
    {"Stdm$Flt$016$Comm$CarRt", 0.16, 0, 1, 0.1, 3, {}, 0.9},
    {"Stdm$Flt$026$Comm$CarRt", 0.16, 0, 1, 0.09, 3, {}, 0.9},
    {"Stdm$Flt$028$Comm$CarRt", 0.16, 0, 1, 0.12, 3, {}, 0.9},
    {"Stdm$Flt$NProf$CarRt", 0.09, 0, 1, 0.06, 3, {}, 0.52},
    {"Stdm$Flt$016$NProf$CarRt", 0.09, 0, 1, 0.1, 3, {}, 0.52},
    {"Stdm$Flt$026$NProf$CarRt", 0.09, 0, 1, 0.09, 3, {}, 0.52},
    {"Stdm$Flt$028$NProf$CarRt", 0.09, 0, 1, 0.12, 3, {}, 0.52},
    {"PrclSel$DestEntry", 2.4, 0.3, 1, 0.08},
    {"PrclSel$NdcPrst", 4.95, 0.76, 1, 0.17},
    {"PrclSel$OndcPrst", 4.65, 0.72, 1, 0.17},
    {"PrclSel$NonPrst", 5.8, 0.9, 1, 0.18},
    {"PrclSel$LiteIrreg", 1.62, 0.12, 1, 0.06},
    {"PrclSel$LiteMach", 1.55, 0.115, 1, 0.06},
    {"PSLW$017$CommPrcl", 1.62, 0.12, 1, 0.06},
    {"PrclSel$027$DestEntry", 2.4, 0.3, 1, 0.075},
    {"PrclSel$Grnd$Cubic", 4.9, 6.0, 0.1, 0.13},
    {"BndPm$SingleParcel", 2.9, 0.26, 1, 0.1},
    {"BPM$Prcl$PrstCarRt", 1.12, 0, 1, 0.2, 3, {}, 0.42},
    {"BndPm$SingleFlat", 2.8, 0.25, 1, 0.1},
    {"BPM$Flat$PrstCarRt", 0.95, 0, 1, 0.12, 3, {}, 0.4},
    {"BPM$Flat$016$PrstCarRt", 0.95, 0, 1, 0.1, 3, {}, 0.4},
    {"BPM$Flat$019$PrstCarRt", 0.95, 0, 1, 0.2, 3, {}, 0.4},
    {"Parcel$ReturnService", 2.5, 0.35, 1, 0.15},
    {"Parcel$ReturnService$FullNet", 5.0, 0.7, 1, 0.15},
    {"SimpSamp$Fees", 30.0, 0, 1, 0, 2, {1.0, 0.16, 1.35, 0.22}},
    {"SimpSamp$Prcl", 0.22, 0, 1, 0, 3, {1.0, 1.25, 0.8, 1.05, 0.65, 0.8, 0.52, 0.68}},
    {"PndPeriod", 0},
};

// Price factors of code rows: finer presort, destination entry and lower zones cost less.
const std::map<std::string, std::map<int, double>> kCodeFactors{
    {"ENTRY", {{601, 1.0}, {602, 0.92}, {603, 0.86}, {604, 0.8}, {611, 0.95}, {612, 0.84},
               {613, 1.0}, {100, 1.0}, {101, 0.92}, {102, 0.8}, {103, 0.74}, {104, 0.85},
               {105, 0.78}, {106, 0.68}, {107, 0.63}}},
    {"ENTRY:ZONE", {{604, 0.45}, {612, 0.52}, {603, 0.55}, {611, 0.62}, {327, 0.7},
                    {303, 0.76}, {304, 0.84}, {305, 0.95}, {306, 1.08}, {307, 1.22},
                    {308, 1.36}, {309, 1.52}}},
    {"DESTINATION", {{317, 0.3}, {316, 0.42}, {315, 0.45}, {328, 0.55}, {312, 0.6},
                     {313, 0.64}, {314, 0.68}, {327, 0.75}, {303, 0.82}, {304, 0.9},
                     {305, 0.98}, {306, 1.06}, {307, 1.14}, {308, 1.22}, {309, 1.3}}},
    {"PRESORT", {{501, 0.55}, {502, 0.62}, {503, 0.7}, {519, 0.5}, {520, 0.72}, {509, 0.8},
                 {538, 0.78}, {530, 0.85}, {510, 0.9}, {518, 0.9}, {508, 1.0}, {513, 1.05},
                 {514, 1.15}}},
    {"BOXES", {{313, 1.0}, {314, 1.45}, {315, 1.95}}},
    {"PIECETYPE", {{318, 1.0}, {319, 1.3}, {320, 1.85}, {321, 2.1}}},
    {"ITEMCODE", {{323, 1.0}, {324, 0.62}, {325, 1.15}, {326, 0.9}}},
};
// clang-format on

// Cells a price list leaves without a price: an FSS scheme bundle in an FSS scheme container
// costs nothing of its own.
struct NoPrice {
    // All three must match exactly. The key is compared with the first value in the row's map,
    // which is enough for a table with one key field after the rate case.
    std::string_view table;
    double key;
    std::string_view column;
};
const std::vector<NoPrice> kNoPrice{{"PERIOD$PerBundle", 530, "POSTAGE::FSS:SCHEME"}};

// Grows in a straight line, not compounded: the first rate case has factor 1.0 and the case four
// later has 1.1.
double growth(int rc) {
    return 1.0 + 0.025 * (rc - qm::tariff::kFirstRateCase);
}

// Halves go away from zero. With three decimals 0.12345 becomes 123.45, then 123, then 0.123.
double roundTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// The reference points into the constant table and stays valid for the whole run. A table that has
// a row with a price cell needs an entry in kModels: without one the program ends here with status
// 1, so that no table is filled with invented defaults.
const Model& modelOf(std::string_view table) {
    for (const auto& m : kModels) {
        if (m.table == table) {
            return m;
        }
    }
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    std::fprintf(stderr, "no price model for table %.*s\n", static_cast<int>(table.size()),
                 table.data());
    std::exit(1);
}

// The row's share of the price, from its weight or codes.
double rowFactor(const Model& m, const KeyRow& key, double heaviest) {
    // The factors of the key fields are multiplied, so the order in which the map gives the fields
    // does not matter. A field with no rule here leaves the price as it is.
    double f = 1.0;
    for (const auto& [field, value] : key) {
        if (field == "WEIGHT" || field == "TIER") {
            // Replaces the two codes with real weights before the line through base and per is
            // used; 999 taken as a weight would give absurd prices. For StdPost$Retail the
            // oversized row counts as 70: (6.0 + 0.95 * 69) / 6.0 is 11.925, times 1.12 is 13.356,
            // which gives 80.14 in the first column of the first rate case.
            const double w = value == 999 ? heaviest : value == 998 ? m.ref : value;
            f *= (m.base + m.per * (w - m.ref)) / m.base;
            f *= value == 999 ? 1.12 : value == 998 ? 0.66 : 1.0;
        } else if (field == "VOLUMECODE") {
            // Each volume band takes 4 percent of the first band's price off: band 1 has factor
            // 1.0, band 3 has 0.92.
            f *= 1.0 - 0.04 * (value - 1);
        } else if (field == "WEIGHTCODE") {
            f *= value == 995 ? 0.45 : 1.0;  // 996 rows are pound prices, made apart
        } else if (const auto kind = kCodeFactors.find(field); kind != kCodeFactors.end()) {
            // The codes are whole numbers kept as doubles, so the conversion loses nothing. A code
            // missing from the list counts as 1.0, which means that a new code gets the full price
            // without any message.
            const auto code = kind->second.find(static_cast<int>(value));
            f *= code == kind->second.end() ? 1.0 : code->second;
        }
    }
    return f;
}

// A price is per pound either because of its row (code 996) or because of its column's name. Both
// count only for models with a pound_base, so PERIOD$PerPound, which has none, is priced from its
// ordinary base.
bool isPoundCell(const Model& m, const KeyRow& key, std::string_view column) {
    const auto wc = key.find("WEIGHTCODE");
    return m.pound_base > 0 &&
           ((wc != key.end() && wc->second == 996) || column.find("POUND") != column.npos);
}

double priceOf(const Model& m, const RateTable& t, const KeyRow& key, int column_index,
               std::string_view column, double heaviest, int rc) {
    // Comes before the models, since these cells must stay 0 whatever the formula gives. The table
    // is compared first, so the key is not looked at for PndPeriod, whose row has an empty key and
    // no first element.
    for (const auto& np : kNoPrice) {
        if (np.table == t.schema.name && np.column == column && key.begin()->second == np.key) {
            return 0.0;
        }
    }
    // Also keeps a zero base out of rowFactor, which divides by it for weight and tier rows.
    if (m.base == 0) {
        return 0.0;
    }
    // With a step of 0.17 the third price column costs 1.34 times the first. A list of factors
    // starts again when there are more columns than factors: with four factors, the fifth column
    // uses the first one again.
    const double col = m.columns.empty()
                           ? 1.0 + m.step * column_index
                           : m.columns[static_cast<size_t>(column_index) % m.columns.size()];
    const double f = rowFactor(m, key, heaviest);
    double v = 0;
    if (isPoundCell(m, key, column)) {
        // In tables keyed by destination the pound price depends on the row alone, so the column's
        // factor is left out there; marketing rows use both.
        v = m.pound_base * (key.count("DESTINATION") ? f : col * f);
    } else if (key.count("DESTINATION")) {
        // For destination 317, with factor 0.3, the piece factor is 0.8 + 0.06 = 0.86, so the
        // first piece price of BPM$Prcl$PrstCarRt is 1.12 * 0.86, rounded to 0.963.
        v = m.base * col * (0.8 + 0.2 * f);  // presorted piece prices vary less by entry
    } else {
        v = m.base * col * f;
    }
    // Rounding comes last, after the growth, so that each price has the table's number of decimals
    // in later rate cases too.
    return roundTo(v * growth(rc), m.decimals);
}

// Writes the shortest text that reads back as the same double, whatever the locale: 70 as 70 and
// 15.999 as 15.999. Such a text has at most 24 characters, so the buffer is large enough for any
// value. An exponent is used where that is shorter, as in 2e+05 for 200000.
std::string numberText(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Decides by the field what a cell holds: rate case, key value, derived quantity or text, and
// otherwise a price. The order matters, since whatever is not caught earlier is taken for a price.
// Only price cells advance price_index, so the column factors count from the first price column,
// however many other fields stand before it.
std::string cellText(const RateTable& t, const qm::tps::Field& f, const KeyRow& key,
                     int& price_index, double heaviest, int rc) {
    if (f.name == qm::tariff::kRateCaseField) {
        return qm::tariff::rateCaseId(rc);
    }
    if (const auto k = key.find(f.name); k != key.end()) {
        return numberText(k->second);
    }
    if (f.name == "MINQUANTITY") {  // the first quantity of the volume band
        // The table must have VOLUMECODE in its key, or at() throws. Band 1 starts at 1, band 2 at
        // 200001 and band 3 at 400001.
        const double band = key.at("VOLUMECODE");
        return numberText(band == 1 ? 1 : (band - 1) * 200000 + 1);
    }
    if (f.type == FieldType::String) {  // the residual table's cross reference
        // Needs a WEIGHT key in the row; for 3.5 the cell reads "Residual letter 3.5 oz".
        return "Residual letter " + numberText(key.at("WEIGHT")) + " oz";
    }
    const Model& m = modelOf(t.schema.name);
    return numberText(priceOf(m, t, key, price_index++, f.name, heaviest, rc));
}

// Builds the whole file in memory: a header with the field names in schema order, then the rows of
// each rate case in the same order of fields, so the header and the cells always line up.
std::string tableText(const RateTable& t) {
    std::string text;
    for (size_t i = 0; i < t.schema.fields.size(); ++i) {
        text += (i ? "\t" : "") + t.schema.fields[i].name;
    }
    text += "\n";
    // Both ends of the range are included.
    for (int rc = t.rate_cases.first; rc <= t.rate_cases.last; ++rc) {
        const auto rows = keyRows(t, rc);
        double heaviest = 0;
        for (const auto& r : rows) {
            const auto w = r.find("WEIGHT");
            // Leaves out the codes 998 and 999, which would otherwise pass for the greatest
            // weight. The value stays 0 for tables without weights, where rowFactor has no use for
            // it.
            if (w != r.end() && w->second < 998) {
                heaviest = std::max(heaviest, w->second);
            }
        }
        for (const auto& key : rows) {
            // Starts again for each row; carried over, it would give the same column different
            // factors from one row to the next.
            int price_index = 0;
            for (size_t i = 0; i < t.schema.fields.size(); ++i) {
                text += (i ? "\t" : "") +
                        cellText(t, t.schema.fields[i], key, price_index, heaviest, rc);
            }
            text += "\n";
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_demo_rates OUTPUT-FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Makes missing parent folders as well and accepts a folder that is already there; on failure
    // it throws.
    std::filesystem::create_directories(folder);
    for (const auto& t : qm::tariff::rateTables()) {
        const auto path = folder / qm::ratebuild::sourceFileName(t.schema.name);
        // Binary mode keeps the line ends as written, and an earlier file of the same name is
        // replaced rather than added to.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << tableText(t);
        // A file that could not be opened leaves the stream in a failed state, so this one check
        // covers opening as well as writing. The run stops at the first failure, and the files of
        // earlier tables stay in the folder.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

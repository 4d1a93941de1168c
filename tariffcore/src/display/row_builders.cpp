/*
 * Copies the rate records of one table, for the working rate case, into display rows of the
 * caller's queue. A builder is found by table name, this file's own list first and the Marketing
 * Mail list second; its build() reads the records, maps each to a row that starts blank, and hands
 * it to the context, stopping when the context refuses one. Tables that differ only in names and
 * columns share a builder class and are told apart by constant descriptors, which the builders
 * refer to and do not copy. Columns that the prices leave free carry sort values for the tables
 * shown in an order of their own.
 */
#include "tariffcore/src/display/row_builders.hpp"

#include <array>
#include <span>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/src/display/rate_table_kinds.hpp"

namespace qm::tariff::display {

namespace {

using Fields = std::vector<std::string_view>;
using PriceFields = std::array<std::string_view, 11>;  // col02 .. col12; empty leaves 0

// ---- labels of the weight column ----------------------------------------------------------

enum class WeightLabel {
    // weightLabel gives an empty text for this rule, so col13 stays blank.
    None,
    Oversized,       // "Oversized" for 999, else "n4.1"
    Ounces,          // "n6.3" for 15.999, else "n6.1"
    Postcard,        // "Postcard" for 998, else "n3.1"
    Tenths,          // "n6.1" always
    Xref,            // the cross-reference text
    LastOunceCents,  // as Oversized, but a 15.99 row gets its weight to cents and no label
};

// How the row's numbers are taken.
enum class Rounding { None, Cents };

// Compared with ==, so it matches only a weight that reads as the very same double.
constexpr double kLastOunceCents = 15.99;

// Turns a weight into the text for col13. Under Oversized, 999 gives "Oversized" and 20 gives
// "20.0"; under Postcard, 998 gives "Postcard" and 3.5 gives "3.5". None and Xref end in an empty
// text, because the first wants no label and the second takes its text from the record and not
// from the weight.
std::string weightLabel(WeightLabel rule, double weight) {
    switch (rule) {
        case WeightLabel::Oversized:
        case WeightLabel::LastOunceCents:
            return weight == kOversizedRow ? std::string(kOversizedLabel) : picture(weight, "n4.1");
        case WeightLabel::Ounces:
            return picture(weight, ouncePicture(weight));
        case WeightLabel::Postcard:
            return weight == kPostcardRow ? std::string(kPostcardLabel) : picture(weight, "n3.1");
        case WeightLabel::Tenths:
            return picture(weight, "n6.1");
        case WeightLabel::None:
        case WeightLabel::Xref:
            break;
    }
    return {};
}

// ---- tables keyed by weight -----------------------------------------------------------------

struct WeightTable {
    std::string_view table;
    // Stored in the query as the queue type. Tables with the same columns share a kind, as the
    // Expr$ and Priority$ zone tables share 381.
    int32_t kind;
    // The position decides the column: entry 0 goes to col02, entry 1 to col03, and so on. An
    // empty name keeps its column free, so the names after it do not move up.
    PriceFields prices;
    // The defaults for this field and the next let a descriptor stop after its prices when it
    // needs neither a label nor rounding.
    WeightLabel label = WeightLabel::None;
    Rounding rounding = Rounding::None;
};

// Zones 1 and 2 share one price: it fills col02 and col03, zones 3 to 9 col04 to col10.
constexpr PriceFields kLongZones{"POSTAGE:ZONESL12", "POSTAGE:ZONESL12", "POSTAGE:ZONE3",
                                 "POSTAGE:ZONE4",    "POSTAGE:ZONE5",    "POSTAGE:ZONE6",
                                 "POSTAGE:ZONE7",    "POSTAGE:ZONE8",    "POSTAGE:ZONE9"};
// Nine names fill col02 to col10. The last two slots stay empty, which leaves col11 free for the
// sort place that PieceCodeBuilder puts there.
constexpr PriceFields kShortZones{"POSTAGE:Z12", "POSTAGE:Z12", "POSTAGE:Z3",
                                  "POSTAGE:Z4",  "POSTAGE:Z5",  "POSTAGE:Z6",
                                  "POSTAGE:Z7",  "POSTAGE:Z8",  "POSTAGE:Z9"};
constexpr PriceFields kLightweightMachinable{"POSTAGE:5DIG:DDU",  "POSTAGE:5DIG:DSCF",
                                             "POSTAGE:5DIG:DNDC", "POSTAGE:NDC:DNDC",
                                             "POSTAGE:NDC:NONE",  "POSTAGE:MIX:NONE"};
// Differs from the machinable list by the two 3DIG prices, which push the NDC and MIX prices two
// columns to the right; hence a kind of its own, 394 instead of 393.
constexpr PriceFields kLightweightIrregular{
    "POSTAGE:5DIG:DDU",  "POSTAGE:5DIG:DSCF", "POSTAGE:5DIG:DNDC", "POSTAGE:3DIG:DSCF",
    "POSTAGE:3DIG:DNDC", "POSTAGE:NDC:DNDC",  "POSTAGE:NDC:NONE",  "POSTAGE:MIX:NONE"};
constexpr PriceFields kMediaPrices{"SINGLEPIECE", "PRESORT:5DIGIT", "PRESORT:BASIC"};
constexpr PriceFields kPackagePresort{"POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:ADC",
                                      "POSTAGE:MIXED"};

// One builder is made for each entry. The first name is what findBuilder compares, so it must be
// unique: a second entry under the same name would never be found.
constexpr WeightTable kWeightTables[] = {
    {"Expr$Retail", 381, kLongZones},
    {"Expr$CommBase", 381, kLongZones},
    {"Expr$CommPlus", 381, kLongZones},
    {"Priority$Retail", 381, kLongZones},
    {"Priority$CommBase", 381, kLongZones},
    {"Priority$CommPlus", 381, kLongZones},
    {"BndPm$SingleFlat", 381, kShortZones},
    {"BndPm$SingleParcel", 381, kShortZones},
    {"Priority$CommP$Cubic", 387, kLongZones},
    {"StdPost$Retail", 388, kShortZones, WeightLabel::Oversized},
    {"StdPost$LOR", 388, kShortZones, WeightLabel::Oversized},
    {"Parcel$ReturnService$FullNet", 388, kShortZones, WeightLabel::Oversized},
    {"PrclSel$NdcPrst", 388, kShortZones, WeightLabel::Oversized},
    {"PrclSel$OndcPrst", 388, kShortZones, WeightLabel::Oversized},
    {"PrclSel$NonPrst", 388, kShortZones, WeightLabel::Oversized},
    {"FCPS$022$Retail", 415, kShortZones, WeightLabel::Oversized},
    {"FCPS$022$Commercial", 415, kShortZones, WeightLabel::LastOunceCents},
    {"Parcel$ReturnService",
     392,
     {"POSTAGE:MACH:RDU", "POSTAGE:MACH:RSCF", "POSTAGE:MACH:RNDC", "POSTAGE:NMACH:RDU",
      "POSTAGE:NMACH:RSCF", "POSTAGE:NMACH:RNDC"},
     WeightLabel::Oversized},
    {"PrclSel$LiteMach", 393, kLightweightMachinable, WeightLabel::Ounces},
    {"PrclSel$LiteIrreg", 394, kLightweightIrregular, WeightLabel::Ounces},
    {"PSLW$017$CommPrcl", 394, kLightweightIrregular, WeightLabel::Ounces},
    {"Media", 385, kMediaPrices},
    {"Library", 385, kMediaPrices},
    {"FCM$RetlLetter",
     383,
     {"POSTAGE:STAMPED", "POSTAGE:METERED"},
     WeightLabel::None,
     Rounding::Cents},
    {"FCM$RetlFlatParcel", 386, {"POSTAGE:FLAT", "POSTAGE:PARCEL", "POSTAGE:KEYID"}},
    {"FCM$CommLtr",
     390,
     {"POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:AADC", "POSTAGE:MIXEDAADC", "POSTAGE:PRESORTED",
      "POSTAGE:NONMACH"},
     WeightLabel::Postcard},
    {"FCM$019$CommLtr",
     411,
     {"POSTAGE:5DIG", "", "POSTAGE:AADC", "POSTAGE:MIXEDAADC", "POSTAGE:PRESORTED",
      "POSTAGE:NONMACH"},
     WeightLabel::Postcard},
    {"FCM$026$CommLtr",
     417,
     {"POSTAGE:5DIG", "POSTAGE:AADC", "POSTAGE:MIXEDAADC", "POSTAGE:NM_MIXEDAADC",
      "POSTAGE:NM_AADC", "POSTAGE:NN_MIXEDADC", "POSTAGE:NN_3DIG", "POSTAGE:NN_5DIG"},
     WeightLabel::Postcard},
    {"FCM$CommFlats",
     391,
     {"POSTAGE:5DIG", "POSTAGE:3DIG", "POSTAGE:ADC", "POSTAGE:MIXEDADC", "POSTAGE:PRESORTED"}},
    {"FCPS$CommBaseParcel", 389, kPackagePresort, WeightLabel::Tenths},
    {"FCPS$CommPlusParcel", 389, kPackagePresort, WeightLabel::Ounces},
    {"FCPS$017$Commercial", 410, {"POSTAGE:SINGLEPC"}, WeightLabel::Ounces},
    {"Residual$SinglePc", 399, {"POSTAGE"}, WeightLabel::Xref},
};

// Copies the price named at index i into column firstColumn + i. For FCM$019$CommLtr, starting at
// col02, the 5DIG price goes to col02, the empty second name leaves col03 at 0, and the AADC price
// goes to col04. The limit of 12 keeps a later starting column from running past the price
// columns; from col02 the eleven slots end exactly at col12.
void fillPrices(RTTBL_QUEUE& row, const RateRow& r, const PriceFields& prices, int firstColumn) {
    for (size_t i = 0; i < prices.size(); ++i) {
        if (!prices[i].empty() && firstColumn + static_cast<int>(i) <= 12) {
            setCol(row, firstColumn + static_cast<int>(i), r.real(prices[i]));
        }
    }
}

// The fields a builder reads: its key and label fields, then its prices.
Fields fieldsOf(const PriceFields& prices, Fields base) {
    // The key and label fields passed in as base stay in front. A price shown in two columns, such
    // as POSTAGE:Z12 in kShortZones, is listed twice.
    for (const std::string_view n : prices) {
        if (!n.empty()) {
            base.push_back(n);
        }
    }
    return base;
}

// Serves every table in kWeightTables: the weight goes to col01, the prices start at col02, and
// the label rule decides col13.
class WeightTableBuilder final : public RowBuilder {
  public:
    explicit constexpr WeightTableBuilder(const WeightTable& t) : t_(t) {}

    void build(BuildContext& ctx) const override {
        // Set before the records are read, so the kind is known even when the rate case has no
        // rows.
        ctx.query.O_RATETBLQUEUETYPE = t_.kind;
        for (const RateRow& r : rowsOfRateCase(ctx, t_.table)) {
            // A refused row ends the build; the rows added before it stay in the queue, and there
            // is no sort left to do.
            if (!ctx.add(rowOf(r))) {
                return;
            }
        }
    }
    std::string_view table() const override { return t_.table; }
    Fields fields() const override {
        return fieldsOf(
            t_.prices, t_.label == WeightLabel::Xref ? Fields{"WEIGHT", "XREF"} : Fields{"WEIGHT"});
    }

  private:
    // The steps build on each other: the rounding works on prices already in place, and the 15.99
    // case has to come before the general label, which would otherwise fill col13.
    RTTBL_QUEUE rowOf(const RateRow& r) const {
        RTTBL_QUEUE row = blankRow();
        const double weight = r.real("WEIGHT");
        setCol(row, 1, weight);
        fillPrices(row, r, t_.prices, 2);
        // Only FCM$RetlLetter asks for this. Its weight is in col01 and its two prices are in
        // col02 and col03, so the loop ends at 3; a table with more prices would need a longer
        // loop.
        if (t_.rounding == Rounding::Cents) {
            setCol(row, 1, throughPicture(weight, "n10.2"));
            for (int c = 2; c <= 3; ++c) {
                setCol(row, c, throughPicture(col(row, c), "n4.2"));
            }
        }
        // One decimal would show 15.99 as 16.0. The row therefore keeps 15.99 in col01 and returns
        // with the blank label it got from blankRow.
        if (t_.label == WeightLabel::LastOunceCents && weight == kLastOunceCents) {
            setCol(row, 1, throughPicture(weight, "n5.2"));
            return row;
        }
        if (t_.label == WeightLabel::Xref) {
            row.RTQ_QCOL_13 = r.text("XREF");
        } else {
            row.RTQ_QCOL_13 = weightLabel(t_.label, weight);
        }
        return row;
    }

    // Refers to an entry of kWeightTables, which lasts as long as the program; a descriptor with a
    // shorter life would leave the reference dangling.
    const WeightTable& t_;
};

// ---- Bound Printed Matter presort: rows by destination, under zone headings --------------

struct PresortTable {
    std::string_view table;
    int32_t kind;
    PriceFields prices;
};

// The empty names in BPM$Flat$019$PrstCarRt keep the pound price in col07, the same column as in
// BPM$Flat$016$PrstCarRt, whose three FSS prices fill col04 to col06.
constexpr PresortTable kPresortTables[] = {
    {"BPM$Flat$PrstCarRt",
     397,
     {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:CARRT:FSS", "POSTAGE::PIECE:PRESORT",
      "POSTAGE::PIECE:PRESORT:FSS", "POSTAGE::POUND"}},
    {"BPM$Flat$016$PrstCarRt",
     407,
     {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT", "POSTAGE::PIECE:FSS:SCHEME",
      "POSTAGE::PIECE:FSS:SCH:CONT", "POSTAGE::PIECE:FSS:FAC:CONT", "POSTAGE::POUND"}},
    {"BPM$Flat$019$PrstCarRt",
     414,
     {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT", "", "", "", "POSTAGE::POUND"}},
    {"BPM$Prcl$PrstCarRt",
     398,
     {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT", "POSTAGE::POUND"}},
};

struct ZoneHeading {
    // The code in the record's DESTINATION field, matched by labelZoneRow.
    int32_t destination;
    // Replaces the destination in col01. For most entries the two are equal; 327 becomes 301 to
    // come before zone 3 at 303, and 328 becomes 310 to come between 309 and 312.
    double sortValue;
    std::string_view top;
    std::string_view second;
};

// The labels in col13 head a group; the group's other rows carry a blank label.
constexpr ZoneHeading kZoneHeadings[] = {
    {327, 301, "Zone", "Local 1&2"},
    {303, 303, "", "3"},
    {304, 304, "", "4"},
    {305, 305, "", "5"},
    {306, 306, "", "6"},
    {307, 307, "", "7"},
    {308, 308, "", "8"},
    {309, 309, "", "9"},
    {328, 310, "Dest.Ent.", "1 & 2"},
    {312, 312, "   DNDC", "3"},
    {313, 313, " ", "4"},
    {314, 314, "", "5"},
    {315, 315, "   DSCF", ""},
    {316, 316, "   DFSS", ""},
    {317, 317, "    DDU", ""},
};

// The records come in order of destination code, which is not the order of display, so col01
// carries a sort value and the queue is sorted at the end.
class PresortBuilder final : public RowBuilder {
  public:
    explicit constexpr PresortBuilder(const PresortTable& t) : t_(t) {}

    // Destinations 303, 312, 327 and 328 get the sort values 303, 312, 301 and 310, so they are
    // shown as 327, 303, 328, 312.
    void build(BuildContext& ctx) const override {
        ctx.query.O_RATETBLQUEUETYPE = t_.kind;
        for (const RateRow& r : rowsOfRateCase(ctx, t_.table)) {
            RTTBL_QUEUE row = blankRow();
            labelZoneRow(row, r.longValue("DESTINATION"));
            // Starts at col02 because col01 already holds the sort value that labelZoneRow wrote.
            fillPrices(row, r, t_.prices, 2);
            // Leaves the loop but not the method, so the rows added so far are still sorted.
            if (!ctx.add(row)) {
                break;
            }
        }
        // A stable sort: sorting once here orders the rows as a sort after every add would.
        ctx.rows.queue().sort(
            {RateTableQueue::key([](const RTTBL_QUEUE& q) { return col(q, 1); })});
    }
    std::string_view table() const override { return t_.table; }
    Fields fields() const override { return fieldsOf(t_.prices, {"DESTINATION"}); }

  private:
    const PresortTable& t_;
};

// ---- piece-code tables ------------------------------------------------------------------

// A table keyed by a piece code: the code in col01, the zone prices, a label per code and,
// where the table is shown in an order of its own, the code's place in col11.
struct PieceCode {
    int32_t code;
    std::string_view label;
    // Goes to col11. It stays 0 for the regional boxes, whose table is shown in the order it is
    // read.
    double place = 0;
};

struct PieceCodeTable {
    std::string_view table;
    int32_t kind;
    // The record field that holds the piece code: BOXES for one table, PIECETYPE for the other.
    std::string_view keyField;
    // A view of one of the constant arrays below and not a copy, so the array has to outlive the
    // descriptor.
    std::span<const PieceCode> codes;
    bool sortByPlace;
};

constexpr PieceCode kRegionalBoxes[] = {
    {piece::kRegionalBoxA, "A"}, {piece::kRegionalBoxB, "B"}, {piece::kRegionalBoxC, "C"}};
// Letter, letter with signature, flat, flat with signature.
constexpr PieceCode kCriticalPieces[] = {{piece::kCriticalMailLetter, "LTR", 1},
                                         {piece::kCriticalMailFlat, "FLAT", 3},
                                         {piece::kCriticalMailLetterSigned, "  w/Sig", 2},
                                         {piece::kCriticalMailFlatSigned, "  w/Sig", 4}};

constexpr PieceCodeTable kPieceCodeTables[] = {
    {"Priority$CommP$RegBox", 384, "BOXES", kRegionalBoxes, false},
    {"Priority$CommP$CritMail", 388, "PIECETYPE", kCriticalPieces, true},
};

// Reads tables whose key is a piece code instead of a weight, always with the short zone prices in
// col02 to col10.
class PieceCodeBuilder final : public RowBuilder {
  public:
    explicit constexpr PieceCodeBuilder(const PieceCodeTable& t) : t_(t) {}

    void build(BuildContext& ctx) const override {
        ctx.query.O_RATETBLQUEUETYPE = t_.kind;
        for (const RateRow& r : rowsOfRateCase(ctx, t_.table)) {
            RTTBL_QUEUE row = blankRow();
            const int32_t code = r.longValue(t_.keyField);
            setCol(row, 1, code);
            fillPrices(row, r, kShortZones, 2);
            // A code that is not in the list keeps the blank label and a col11 of 0, which in a
            // sorted table puts it ahead of the places 1 to 4.
            for (const PieceCode& p : t_.codes) {
                if (p.code == code) {
                    row.RTQ_QCOL_13 = p.label;
                    setCol(row, 11, p.place);
                }
            }
            if (!ctx.add(row)) {
                break;
            }
        }
        // Both signed pieces carry the same label, "  w/Sig", so only their position tells them
        // apart. The sort puts each one directly under its unsigned piece: letter 1, signed 2,
        // flat 3, signed 4.
        if (t_.sortByPlace) {
            ctx.rows.queue().sort(
                {RateTableQueue::key([](const RTTBL_QUEUE& q) { return col(q, 11); })});
        }
    }
    std::string_view table() const override { return t_.table; }
    Fields fields() const override { return fieldsOf(kShortZones, {t_.keyField}); }

  private:
    const PieceCodeTable& t_;
};

struct Container {
    int32_t code;
    std::string_view name;
    // The order inside one entry, starting at 1 so that the heading rows with 0 come first. The
    // half tray stands before the full tray although it is listed after it.
    double place;
};
constexpr Container kContainers[] = {
    {piece::kPmodFullTrayBox, "Full Tray", 2},    {piece::kPmodHalfTrayBox, "Half Tray", 1},
    {piece::kPmodEmmTrayBox, "EMM Tray", 3},      {piece::kPmodFlatTubBox, "Flat Tub", 4},
    {piece::kPmodPallet, "Surface Trans.", 5},    {piece::kPmodFullGaylord, "Full Gaylord", 6},
    {piece::kPmodHalfGaylord, "Half Gaylord", 7},
};

// Gives 0 for an unknown code, the same place as the entry's heading rows.
double containerPlace(int32_t code) {
    for (const Container& c : kContainers) {
        if (c.code == code) {
            return c.place;
        }
    }
    return 0;
}

// Column 1 is the zone-1-and-2 price here: the table has no weight.
constexpr PriceFields kTrayZones{"POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4", "POSTAGE:Z5",
                                 "POSTAGE:Z6",  "POSTAGE:Z7", "POSTAGE:Z8", "POSTAGE:Z9"};

// Groups the containers under a heading for each entry. Col10 holds the entry and col11 the
// container's place, and these two columns alone decide the final order.
class TrayBoxBuilder final : public RowBuilder {
  public:
    void build(BuildContext& ctx) const override {
        ctx.query.O_RATETBLQUEUETYPE = 406;
        // No entry has the code 0, so the first record already brings its heading.
        int32_t entry = 0;
        for (const RateRow& r : rowsOfRateCase(ctx, table())) {
            const int32_t rowEntry = r.longValue("ENTRY");
            // Compares with the previous record only, so it relies on the records coming grouped
            // by ENTRY; an entry that came back later would get a second heading.
            if (rowEntry != entry) {
                addEntryHeading(ctx, rowEntry);
                entry = rowEntry;
            }
            RTTBL_QUEUE row = blankRow();
            row.RTQ_QCOL_13 = std::string_view(containerName(r.longValue("ITEMCODE")).view());
            // The eight prices fill col01 to col08 and so stay clear of the sort values in col10
            // and col11.
            fillPrices(row, r, kTrayZones, 1);
            setCol(row, 10, rowEntry);
            setCol(row, 11, containerPlace(r.longValue("ITEMCODE")));
            if (!ctx.add(row)) {
                break;
            }
        }
        RateTableQueue& q = ctx.rows.queue();
        q.remove(1);  // the spacer before the first entry
        // Spacer and heading tie on both keys, and the stable sort keeps them in the order they
        // were added. Three containers in two entries, such as 602 twice and 603 once, make seven
        // rows with the headings and six after the first spacer is gone.
        q.sort({RateTableQueue::key([](const RTTBL_QUEUE& r) { return col(r, 10); }),
                RateTableQueue::key([](const RTTBL_QUEUE& r) { return col(r, 11); })});
    }
    std::string_view table() const override { return "Priority$CommP$PMOD"; }
    Fields fields() const override { return fieldsOf(kTrayZones, {"ENTRY", "ITEMCODE"}); }

  private:
    // A blank spacer, then "--- DNDC -": both keep the entry in col10 and 0 in col11, so that
    // they sort ahead of the entry's containers.
    static void addEntryHeading(BuildContext& ctx, int32_t entry) {
        RTTBL_QUEUE row = blankRow();
        setCol(row, 10, entry);
        ctx.addUnchecked(row);
        // For entry 602 this gives "--- DNDC" and then "--- DNDC -", exactly ten characters.
        // Clipping first removes trailing blanks, which could otherwise push the closing dash past
        // the cut.
        std::string heading = "--- " + std::string(entryName(entry).raw());
        heading = rt::clip(heading.substr(0, 10)) + " -";
        row.RTQ_QCOL_13 = heading.substr(0, 10);
        ctx.addUnchecked(row);
    }
};

// ---- Parcel Select destination entry: the prices of the piece's machinability ------------

constexpr PriceFields kMachinableEntry{"POSTAGE:MACH:DDU", "POSTAGE:MACH:DSCF", "POSTAGE:MACH:Z12",
                                       "POSTAGE:MACH:Z3",  "POSTAGE:MACH:Z4",   "POSTAGE:MACH:Z5"};
constexpr PriceFields kNonMachinableEntry{
    "POSTAGE:NMACH:DDU", "POSTAGE:NMACH:5DIG", "POSTAGE:NMACH:3DIG", "POSTAGE:NMACH:Z12",
    "POSTAGE:NMACH:Z3",  "POSTAGE:NMACH:Z4",   "POSTAGE:NMACH:Z5"};
// The limit itself still belongs to the table: a weight of 35 is shown and 36 is not.
constexpr double kMachinableLimit = 35;

// One table holds two sets of prices, and the mail preparation in the query selects which set is
// copied: 404 the machinable one, 405 the other.
class DestEntryBuilder final : public RowBuilder {
  public:
    void build(BuildContext& ctx) const override {
        const std::string_view prep = ctx.query.I_MAILPREPARATION.view();
        const bool machinable = prep == "404";
        const bool nonMachinable = prep == "405";
        for (const RateRow& r : rowsOfRateCase(ctx, table())) {
            RTTBL_QUEUE row = blankRow();
            const double weight = r.real("WEIGHT");
            setCol(row, 1, weight);
            if (machinable) {
                // Ends the whole build instead of skipping one row, which depends on the records
                // coming in rising weight. With weights 34, 35, 36 and 999, two rows are added.
                if (weight > kMachinableLimit) {
                    return;
                }
                fillPrices(row, r, kMachinableEntry, 2);
            } else if (nonMachinable) {
                fillPrices(row, r, kNonMachinableEntry, 2);
                // Only this branch needs the label rule, since the machinable rows end long before
                // the 999 row.
                row.RTQ_QCOL_13 = weightLabel(WeightLabel::Oversized, weight);
            }
            if (!ctx.add(row)) {
                return;
            }
        }
    }
    std::string_view table() const override { return "PrclSel$DestEntry"; }
    // Names the prices of both sets, because the list describes the table and does not depend on a
    // query.
    Fields fields() const override {
        Fields f = fieldsOf(kMachinableEntry, {"WEIGHT"});
        for (const std::string_view n : kNonMachinableEntry) {
            if (!n.empty()) {
                f.push_back(n);
            }
        }
        return f;
    }
};

// ---- the builders by name -------------------------------------------------------------------

const std::vector<NamedBuilder>& ownBuilders() {
    // Filled once, on first use, and never changed, so the builder pointers handed out by the
    // lookups stay valid until the program ends.
    static const std::vector<NamedBuilder> all = [] {
        std::vector<NamedBuilder> v;
        // The loop variable must be a reference: the builder keeps the address of the descriptor,
        // and a copy would be gone after the pass.
        for (const WeightTable& t : kWeightTables) {
            v.push_back({t.table, std::make_unique<WeightTableBuilder>(t)});
        }
        for (const PresortTable& t : kPresortTables) {
            v.push_back({t.table, std::make_unique<PresortBuilder>(t)});
        }
        for (const PieceCodeTable& t : kPieceCodeTables) {
            v.push_back({t.table, std::make_unique<PieceCodeBuilder>(t)});
        }
        // Takes the name from the builder itself, and takes it before the move, after which b is
        // null.
        auto addOwn = [&v](std::unique_ptr<const RowBuilder> b) {
            const std::string_view table = b->table();
            v.push_back({table, std::move(b)});
        };
        addOwn(std::make_unique<TrayBoxBuilder>());
        addOwn(std::make_unique<DestEntryBuilder>());
        return v;
    }();
    return all;
}

}  // namespace

RTTBL_QUEUE blankRow() {
    RTTBL_QUEUE row{};
    row.RTQ_QCOL_13.clear();
    row.RTQ_QCOL_14.clear();
    row.RTQ_QCOL_15.clear();
    return row;
}

// Reads the whole rate case into memory before the first row is added, so a builder that stops
// early saves no reading.
std::vector<RateRow> rowsOfRateCase(const BuildContext& ctx, std::string_view table) {
    std::vector<RateRow> rows;
    ReadFailure failure;
    Engine::instance().rowsOf(table, ctx.rateCase, rows, failure);
    return rows;
}

std::string picture(double value, std::string_view pic) {
    return rt::format(value, pic);
}

// The same picture is used both ways. For example, 0.487 through "n4.2" becomes "0.49" and comes
// back as 0.49.
double throughPicture(double value, std::string_view pic) {
    return rt::deformat(rt::format(value, pic), pic);
}

rt::FixedText<5> entryName(int32_t entry) {
    static constexpr std::string_view kNames[] = {"None", "DNDC", "DSCF", "DDU", "",
                                                  "OSCF", "RNDC", "RSCF", "RDU", "DASF",
                                                  "DADC", "DFSS", "OTHR"};
    // The index counts from the code of "None": 602 gives 1, "DNDC", and 612 gives 11, "DFSS". It
    // is signed, so a code below the range turns negative and fails the first test instead of
    // wrapping round.
    const int32_t i = entry - entry::kNone;
    return i >= 0 && i < static_cast<int32_t>(std::size(kNames)) ? kNames[i] : std::string_view();
}

// Looks in the same list as containerPlace, so a new container needs a single entry for its name
// and its place.
rt::FixedText<20> containerName(int32_t itemCode) {
    for (const Container& c : kContainers) {
        if (c.code == itemCode) {
            return c.name;
        }
    }
    return {};
}

// Writes the plain destination first and replaces it only on a match. An unlisted destination
// therefore sorts by its own code and has blank labels; 327 ends with 301, "Zone" and "Local 1&2".
void labelZoneRow(RTTBL_QUEUE& row, int32_t destination) {
    setCol(row, 1, destination);
    row.RTQ_QCOL_13.clear();
    row.RTQ_QCOL_14.clear();
    for (const ZoneHeading& h : kZoneHeadings) {
        if (h.destination == destination) {
            setCol(row, 1, h.sortValue);
            row.RTQ_QCOL_13 = h.top;
            row.RTQ_QCOL_14 = h.second;
        }
    }
}

// Compares the full name, case included, and returns the first match. The list keeps ownership, so
// the pointer is good only as long as the list is.
const RowBuilder* findNamed(std::span<const NamedBuilder> builders, std::string_view name) {
    for (const NamedBuilder& n : builders) {
        if (n.name == name) {
            return n.builder.get();
        }
    }
    return nullptr;
}

const RowBuilder* findBuilder(std::string_view name) {
    const RowBuilder* own = findNamed(ownBuilders(), name);
    return own != nullptr ? own : findNamed(marketingBuilders(), name);
}

std::vector<const RowBuilder*> allBuilders() {
    std::vector<const RowBuilder*> out;
    // Goes through the addresses of the two lists, because a braced list of the vectors themselves
    // would copy them, and vectors of unique_ptr cannot be copied.
    for (const std::vector<NamedBuilder>* list : {&ownBuilders(), &marketingBuilders()}) {
        for (const NamedBuilder& n : *list) {
            out.push_back(n.builder.get());
        }
    }
    return out;
}

}  // namespace qm::tariff::display

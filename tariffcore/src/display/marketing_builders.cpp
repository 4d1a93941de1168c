// Marketing Mail rate tables, keyed by entry and weight code: the letter and parcel tables are
// read whole and kept grouped by weight code; the flat tables are fetched as a fixed grid of
// entries and weight codes, then closed with their per-piece rows.

#include <array>
#include <span>

#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/display/row_builders.hpp"

namespace qm::tariff::display {

namespace {

using Fields = std::vector<std::string_view>;

constexpr int32_t kUpToBreak = 997;    // per-piece prices up to the weight break
constexpr int32_t kAboveBreak = 996;   // per-pound prices above it
constexpr int32_t kPieceCharge = 995;  // the per-piece charge added to the pound price
constexpr int32_t kDdu = 604;
constexpr int kHeavierBreakRateCase = 19;

// ---- weight labels --------------------------------------------------------------------------

// Labels of 997/601, 997/602, 997/603, 996/601, 996/602, 996/603 and of every 995 row.
struct WeightLabels {
    // The index follows the row's place in the table: 0 to 2 for weight code 997, 3 to 5 for 996,
    // and 6 for 995. Read down three successive entries, the texts form one phrase, such as "3.3
    // oz.", "or less", "(per pc.)", so the rows have to stay in entry order for it to make sense.
    std::array<std::string_view, 7> texts;
    // 997/601 and 996/602 read "4.0 Oz." for pieces rated from RATE019 on.
    bool heavierFrom019 = false;
};

constexpr WeightLabels kSetA{
    {"3.3 oz.", "or less", "(per pc.)", "more than", "3.3 oz.", "(per Lb.)", "+ per pc."}};
constexpr WeightLabels kSetB{
    {"3.3 oz.", "or less", "(per pc.)", "More than", "3.3 oz.", "(per Lb.)", "+ per pc"}};
constexpr WeightLabels kSetC{
    {"3.3 Oz.", "or less", "(per pc.)", "More than", "3.3 Oz.", "(per Lb.)", "+ per pc"}, true};
constexpr WeightLabels kSetD{
    {"3.3 Oz.", "or less", "(per pc.)", "more than", "3.3 Oz.", "(per Lb.)", "+ per pc."}, true};
// Seven empty texts: a table with this set shows no weight label in any row, 995 rows included.
constexpr WeightLabels kSetE{};
constexpr WeightLabels kSetF{
    {"3.3 Oz.", "or less", "(per pc.)", "More than", "3.3 oz.", "(per Lb.)", "+ per pc"}};
constexpr WeightLabels kSetG{
    {"3.3 Oz.", "or less", "(per pc.)", "More than", "3.3 Oz.", "(per Lb.)", "+ per pc"}};
constexpr WeightLabels kSetH{
    {"4.0 Oz.", "or less", "(per pc.)", "More than", "4.0 oz.", "(per Lb.)", "+ per pc"}};
constexpr WeightLabels kSetJ{
    {"4.0 Oz.", "or less", "(per pc.)", "More than", "4.0 Oz.", "(per Lb.)", "+ per pc"}};

// The closing rows of the flat tables take this label directly, whatever their label set says at
// index 6.
constexpr std::string_view kClosingLabel = "+ per pc";

// Picks the text of column 13 from the weight code and entry of a row. A pair without a text of
// its own gives an empty view, which leaves the label blank.
std::string_view weightLabel(const WeightLabels& set, const BuildContext& ctx, int32_t weightCode,
                             int32_t entry) {
    if (weightCode == kPieceCharge) {
        return set.texts[6];
    }
    // Entries beyond entry::kDscf, such as DDU, carry no label. The test also guards the array:
    // slot is found by subtraction, and an entry below entry::kNone would wrap round to a huge
    // index.
    if ((weightCode != kUpToBreak && weightCode != kAboveBreak) || entry < entry::kNone ||
        entry > entry::kDscf) {
        return {};
    }
    // 996 with entry 602 gives 3 + 602 - 601 = 4, the second text of the per-pound phrase; 997
    // with entry 603 gives 0 + 603 - 601 = 2.
    const size_t slot =
        static_cast<size_t>((weightCode == kUpToBreak ? 0 : 3) + entry - entry::kNone);
    // Slots 0 and 4 are the two that state the break itself; the words around them fit either
    // weight. The test looks at the rate case of the rating, so one table can show either label.
    if (set.heavierFrom019 && (slot == 0 || slot == 4) &&
        ctx.ratedOnOrAfter(kHeavierBreakRateCase)) {
        return "4.0 Oz.";
    }
    return set.texts[slot];
}

// ---- prices ---------------------------------------------------------------------------------

using PriceFields = std::array<std::string_view, 12>;  // from a first column on; empty leaves 0

// Position i in the list goes to column firstColumn + i, so the order of the names is the column
// layout. The bound of 12 protects the end of the row: from column 3 on there is room for ten
// prices, from column 1 on for twelve.
void fillPrices(RTTBL_QUEUE& row, const RateRow& r, const PriceFields& prices, int firstColumn) {
    for (size_t i = 0; i < prices.size() && firstColumn + static_cast<int>(i) <= 12; ++i) {
        // An empty name is a gap that still uses up its column, which keeps the 0 from blankRow.
        // Names not given at the end of the array are empty too and are skipped in the same way.
        if (!prices[i].empty()) {
            setCol(row, firstColumn + static_cast<int>(i), r.real(prices[i]));
        }
    }
}

// The two key fields come first because the builders read them beside the prices: addRow takes
// both, and close filters on the weight code and names the entry. Gaps are left out, so the result
// can be shorter than the column layout.
Fields fieldsOf(const PriceFields& prices) {
    Fields out{"ENTRY", "WEIGHTCODE"};
    for (const std::string_view n : prices) {
        if (!n.empty()) {
            out.push_back(n);
        }
    }
    return out;
}

// ---- letters and parcels: every row, grouped by weight code ------------------------------

struct ReadAllTable {
    std::string_view table;
    int32_t kind;
    // Prices start at the third column because addRow puts the entry in column 1 and the weight
    // code in column 2, where the sort reads them.
    PriceFields prices;  // col03 on
    // A reference, so the set has to outlive the table; the sets are constants of this namespace
    // and do.
    const WeightLabels& labels;
};

constexpr PriceFields kMarketingParcel{"POSTAGE::5DIG", "POSTAGE::SCF", "POSTAGE::NDC",
                                       "POSTAGE::MIXEDNDC"};
constexpr PriceFields kLetterAutomation{"POSTAGE::CR:SATUR",   "POSTAGE::CR:HDPLUS",
                                        "POSTAGE::CR:HIDENS",  "POSTAGE::CR:BASIC",
                                        "POSTAGE::AUTOM:5DIG", "POSTAGE::AUTOM:3DIG",
                                        "POSTAGE::AUTOM:AADC", "POSTAGE::AUTOM:MIXEDAADC"};
// Ten prices fill columns 3 to 12 exactly. An eleventh would be dropped by fillPrices without
// notice.
constexpr PriceFields kLetterNonAutomation{"POSTAGE::CR:SATUR",     "POSTAGE::CR:HDPLUS",
                                           "POSTAGE::CR:HIDENS",    "POSTAGE::CR:BASIC",
                                           "POSTAGE::MACH:AADC",    "POSTAGE::MACH:MIXEDAADC",
                                           "POSTAGE::NONMACH:5DIG", "POSTAGE::NONMACH:3DIG",
                                           "POSTAGE::NONMACH:ADC",  "POSTAGE::NONMACH:MIXEDADC"};
// The gap stands where kLetterAutomation has its 3DIG price. It leaves column 8 at 0 and keeps
// AADC in column 9 and MIXEDAADC in column 10, the same places as in that list.
constexpr PriceFields kLetterAutomation019{"POSTAGE::CR:SATUR",   "POSTAGE::CR:HDPLUS",
                                           "POSTAGE::CR:HIDENS",  "POSTAGE::CR:BASIC",
                                           "POSTAGE::AUTOM:5DIG", "",
                                           "POSTAGE::AUTOM:AADC", "POSTAGE::AUTOM:MIXEDAADC"};

// The table name is also the name the builder is registered under, so it may appear here once.
// Tables that share a kind also share a price list, because the kind decides which columns the
// window shows; their label sets may differ.
const ReadAllTable kReadAllTables[] = {
    {"STDM$MktP$Comm", 404, kMarketingParcel, kSetA},
    {"STDM$MktP$NProf", 404, kMarketingParcel, kSetA},
    {"STDM$Prcl$NProf",
     405,
     {"POSTAGE::MACH:5DIG", "POSTAGE::MACH:NDC", "POSTAGE::MACH:MIXEDNDC", "POSTAGE::IRREG:5DIG",
      "POSTAGE::IRREG:SCF", "POSTAGE::IRREG:NDC", "POSTAGE::IRREG:MIXEDNDC"},
     kSetA},
    {"STDM$Ltr$Comm$CrAutom", 400, kLetterAutomation, kSetB},
    {"Stdm$Ltr$NProf$CrAutom", 400, kLetterAutomation, kSetB},
    {"STDM$Ltr$Comm$NonAutom", 401, kLetterNonAutomation, kSetD},
    {"Stdm$Ltr$NProf$NonAutom", 401, kLetterNonAutomation, kSetC},
    {"STDM$Ltr$019$Comm$CrAutom", 412, kLetterAutomation019, kSetE},
    {"Stdm$Ltr$019$NProf$CrAutom", 412, kLetterAutomation019, kSetE},
};

// Copies every row the rate case has in the table, in whatever order it is read, and sorts the
// queue once at the end. The object holds nothing but its table description, so one instance can
// serve any number of builds.
class ReadAllBuilder final : public RowBuilder {
  public:
    explicit ReadAllBuilder(const ReadAllTable& t) : t_(t) {}

    void build(BuildContext& ctx) const override {
        // Replaces the kind that buildQueue took from the table choice, so the kind given in the
        // table description is the one that counts.
        ctx.query.O_RATETBLQUEUETYPE = t_.kind;
        for (const RateRow& r : rowsOfRateCase(ctx, t_.table)) {
            // The failed add has already shown its box and cleared the success flag. Stopping here
            // avoids a box for each further row; the rows added so far remain and are still
            // sorted.
            if (!addRow(ctx, r)) {
                break;
            }
        }
        // Stable: the separator stays behind the DDU row it follows. Sorting once orders the
        // rows as a sort after every add would.
        ctx.rows.queue().sort(
            {RateTableQueue::key([](const RTTBL_QUEUE& q) { return col(q, 2); },
                                 rt::SortOrder::Descending),
             RateTableQueue::key([](const RTTBL_QUEUE& q) { return col(q, 1); })});
    }
    std::string_view table() const override { return t_.table; }
    Fields fields() const override { return fieldsOf(t_.prices); }

  private:
    // Returns false when the row itself was refused. The outcome of adding the separator is not
    // looked at and does not end the build.
    bool addRow(BuildContext& ctx, const RateRow& r) const {
        const int32_t entry = r.longValue("ENTRY");
        const int32_t weightCode = r.longValue("WEIGHTCODE");
        RTTBL_QUEUE row = blankRow();
        setCol(row, 1, entry);
        setCol(row, 2, weightCode);
        fillPrices(row, r, t_.prices, 3);
        // A 995 row is a charge on top of the pound price and shows its label without an entry
        // name.
        if (weightCode != kPieceCharge) {
            row.RTQ_QCOL_14 = std::string_view(entryName(entry).raw());
        }
        row.RTQ_QCOL_13 = weightLabel(t_.labels, ctx, weightCode, entry);
        if (!ctx.add(row)) {
            return false;
        }
        // The separator needs the same two keys as the DDU row to end up right behind it. With
        // both left at 0 it would sort after the 995 rows, at the very end of the table.
        if (entry == kDdu && weightCode == kUpToBreak) {
            RTTBL_QUEUE separator = blankRow();
            setCol(separator, 1, entry);
            setCol(separator, 2, weightCode);
            separator.RTQ_QCOL_13 = row.RTQ_QCOL_13;
            ctx.addUnchecked(separator);
        }
        return true;
    }

    const ReadAllTable& t_;
};

// ---- flats: a fixed grid of entries and weight codes -----------------------------------------

enum class Closing {
    OnePieceRow,    // the 995 row of entry 601, without entry name
    None,           // no closing rows
    EveryPieceRow,  // every 995 row of the rate case, with its entry name
    ZeroThenEvery,  // an all-zero row, then every 995 row
};

struct GridTable {
    // The 016 and 019 Regular tables are read by two builders each, one for automation and one for
    // non-automation prices. The name tells these apart, while table is what is read.
    std::string_view name;  // the builder's name: the table, or the table and its price set
    std::string_view table;
    int32_t kind;
    PriceFields prices;  // col01 on
    const WeightLabels& labels;
    Closing closing;
    // Tables that leave this out get the 612 rows; the 019 Regular tables turn them off.
    bool dfss = true;  // entry 612 is part of the grid
};

constexpr PriceFields kCarrierRoute{
    "POSTAGE::CR:SATUR",         "POSTAGE::CR:SATUR:EDDM",    "POSTAGE::CR:HDPLUS",
    "POSTAGE::CR:HDPLUS:DFSS:F", "POSTAGE::CR:HDPLUS:DFSS:S", "POSTAGE::CR:HIDENS",
    "POSTAGE::CR:HD:DFSS:F",     "POSTAGE::CR:HD:DFSS:S",     "POSTAGE::CR:BASIC",
    "POSTAGE::CR:BASIC:DFSS:F",  "POSTAGE::CR:BASIC:DFSS:S"};
// Twelve prices use every column of the row. This is possible because the flat tables keep no keys
// in columns 1 and 2, and so their rows cannot be sorted afterwards as the letter rows are.
constexpr PriceFields kRegular{"POSTAGE::AUTOM:5DIG",
                               "POSTAGE::AUTOM:5DIG:DFSS:F",
                               "POSTAGE::AUTOM:5DIG:DFSS:S",
                               "POSTAGE::AUTOM:3DIG",
                               "POSTAGE::AUTOM:ADC",
                               "POSTAGE::AUTOM:MIXEDADC",
                               "POSTAGE::NONAUTOM:5DIG",
                               "POSTAGE::NONAUTOM:5DIG:DFSS:F",
                               "POSTAGE::NONAUTOM:5DIG:DFSS:S",
                               "POSTAGE::NONAUTOM:3DIG",
                               "POSTAGE::NONAUTOM:ADC",
                               "POSTAGE::NONAUTOM:MIXEDADC"};
constexpr PriceFields kCarrierRoute016{"POSTAGE::CR:SATUR",  "POSTAGE::CR:SATUR:EDDM",
                                       "POSTAGE::CR:HDPLUS", "POSTAGE::CR:HIDENS",
                                       "POSTAGE::CR:BASIC",  "POSTAGE::CR:BASIC:CR:BUNDLE"};
constexpr PriceFields kRegularAutomation016{
    "POSTAGE::FSS:SCHEME:PALLET", "POSTAGE::FSS:OTHER", "POSTAGE::AUTOM:5DIG",
    "POSTAGE::AUTOM:3DIG",        "POSTAGE::AUTOM:ADC", "POSTAGE::AUTOM:MIXEDADC"};
constexpr PriceFields kRegularNonAutomation016{"POSTAGE::NONAUTOM:FSS:SCHEME:PALLET",
                                               "POSTAGE::NONAUTOM:FSS:OTHER",
                                               "POSTAGE::NONAUTOM:5DIG",
                                               "POSTAGE::NONAUTOM:3DIG",
                                               "POSTAGE::NONAUTOM:ADC",
                                               "POSTAGE::NONAUTOM:MIXEDADC"};
// The two leading gaps keep 5DIG in column 3 and the rest behind it, as in kRegularAutomation016,
// whose first two columns hold the FSS prices. Here those columns stay 0.
constexpr PriceFields kRegularAutomation019{"",
                                            "",
                                            "POSTAGE::AUTOM:5DIG",
                                            "POSTAGE::AUTOM:3DIG",
                                            "POSTAGE::AUTOM:ADC",
                                            "POSTAGE::AUTOM:MIXEDADC"};
constexpr PriceFields kRegularNonAutomation019{"",
                                               "",
                                               "POSTAGE::NONAUTOM:5DIG",
                                               "POSTAGE::NONAUTOM:3DIG",
                                               "POSTAGE::NONAUTOM:ADC",
                                               "POSTAGE::NONAUTOM:MIXEDADC"};
constexpr PriceFields kCarrierRoute026{
    "POSTAGE::CR:SATUR",          "POSTAGE::CR:SATUR:EDDM",       "POSTAGE::CR:HDPLUS",
    "POSTAGE::CR:HIDENS",         "POSTAGE::CR:HIDENS:CR:BUNDLE", "POSTAGE::CR:BASIC",
    "POSTAGE::CR:BASIC:CR:BUNDLE"};

// The closing belongs to the single table, not to its kind: of the two tables of kind 408 one has
// no closing rows and the other has them all, and of the two of kind 416 one puts a zero row
// first. An entry copied from its neighbour needs this value checked.
const GridTable kGridTables[] = {
    {"Stdm$Flt$Comm$CarRt", "Stdm$Flt$Comm$CarRt", 402, kCarrierRoute, kSetF, Closing::OnePieceRow},
    {"Stdm$Flt$NProf$CarRt", "Stdm$Flt$NProf$CarRt", 402, kCarrierRoute, kSetF,
     Closing::OnePieceRow},
    {"Stdm$Flt$Comm$Regular", "Stdm$Flt$Comm$Regular", 403, kRegular, kSetF, Closing::OnePieceRow},
    {"Stdm$Flt$NProf$Regular", "Stdm$Flt$NProf$Regular", 403, kRegular, kSetF,
     Closing::OnePieceRow},
    {"Stdm$Flt$016$Comm$CarRt", "Stdm$Flt$016$Comm$CarRt", 408, kCarrierRoute016, kSetC,
     Closing::None},
    {"Stdm$Flt$016$NProf$CarRt", "Stdm$Flt$016$NProf$CarRt", 408, kCarrierRoute016, kSetC,
     Closing::EveryPieceRow},
    {"Stdm$Flt$016$Comm$Regular automation", "Stdm$Flt$016$Comm$Regular", 409,
     kRegularAutomation016, kSetF, Closing::EveryPieceRow},
    {"Stdm$Flt$016$NProf$Regular automation", "Stdm$Flt$016$NProf$Regular", 409,
     kRegularAutomation016, kSetF, Closing::EveryPieceRow},
    {"Stdm$Flt$016$Comm$Regular non-automation", "Stdm$Flt$016$Comm$Regular", 409,
     kRegularNonAutomation016, kSetG, Closing::EveryPieceRow},
    {"Stdm$Flt$016$NProf$Regular non-automation", "Stdm$Flt$016$NProf$Regular", 409,
     kRegularNonAutomation016, kSetG, Closing::EveryPieceRow},
    {"Stdm$Flt$019$Comm$Regular automation", "Stdm$Flt$019$Comm$Regular", 413,
     kRegularAutomation019, kSetH, Closing::EveryPieceRow, false},
    {"Stdm$Flt$019$NProf$Regular automation", "Stdm$Flt$019$NProf$Regular", 413,
     kRegularAutomation019, kSetH, Closing::EveryPieceRow, false},
    {"Stdm$Flt$019$Comm$Regular non-automation", "Stdm$Flt$019$Comm$Regular", 413,
     kRegularNonAutomation019, kSetH, Closing::EveryPieceRow, false},
    {"Stdm$Flt$019$NProf$Regular non-automation", "Stdm$Flt$019$NProf$Regular", 413,
     kRegularNonAutomation019, kSetH, Closing::EveryPieceRow, false},
    {"Stdm$Flt$026$Comm$CarRt", "Stdm$Flt$026$Comm$CarRt", 416, kCarrierRoute026, kSetJ,
     Closing::ZeroThenEvery},
    {"Stdm$Flt$026$NProf$CarRt", "Stdm$Flt$026$NProf$CarRt", 416, kCarrierRoute026, kSetJ,
     Closing::EveryPieceRow},
};

// This is the order of the rows on display, as nothing sorts them later. The first three entries
// carry the label phrase, and DDU comes last so that the spacer added behind it ends the block.
constexpr int32_t kGridEntries[] = {entry::kNone, entry::kDndc, entry::kDscf, entry::kDfss,
                                    entry::kDdu};
// Has to equal entry::kDfss in the list above; otherwise a table with dfss set to false would
// still get that row.
constexpr int32_t kDfss = 612;

// Fetches one row by key for each pair of weight code and entry, so the table has the same shape
// whatever the rate data holds. With entry 612 that is 2 * 5 rows and one spacer, 11 before the
// closing rows; without it, 2 * 4 + 1 = 9.
class GridBuilder final : public RowBuilder {
  public:
    explicit GridBuilder(const GridTable& t) : t_(t) {}

    void build(BuildContext& ctx) const override {
        ctx.query.O_RATETBLQUEUETYPE = t_.kind;
        // The block of 997 comes first. Its spacer, added behind the DDU row, then parts it from
        // the 996 block.
        for (const int32_t weightCode : {kUpToBreak, kAboveBreak}) {
            addWeightCode(ctx, weightCode);
        }
        // Runs even when an add failed before. The closing rows are added unchecked, so they
        // neither show another box nor restore the success flag.
        close(ctx);
    }
    std::string_view table() const override { return t_.table; }
    Fields fields() const override { return fieldsOf(t_.prices); }

  private:
    // A failed add abandons the rest of the weight code; the next one goes on.
    void addWeightCode(BuildContext& ctx, int32_t weightCode) const {
        for (const int32_t entry : kGridEntries) {
            if (entry == kDfss && !t_.dfss) {
                continue;
            }
            RTTBL_QUEUE row = gridRow(ctx, entry, weightCode);
            row.RTQ_QCOL_14 = std::string_view(entryName(entry).raw());
            row.RTQ_QCOL_13 = weightLabel(t_.labels, ctx, weightCode, entry);
            if (!ctx.add(row)) {
                return;
            }
            if (entry == kDdu && weightCode == kUpToBreak) {
                // Unlike the separator of the letter tables, this row needs no keys or label: it
                // stays where it is added.
                ctx.addUnchecked(blankRow());
            }
        }
    }

    // The prices of one grid cell. A cell missing from the table is shown with zero prices
    // (never with the prices of the row fetched before) and traced.
    RTTBL_QUEUE gridRow(const BuildContext& ctx, int32_t entry, int32_t weightCode) const {
        RTTBL_QUEUE row = blankRow();
        const KeyPart key[] = {{"ENTRY", entry}, {"WEIGHTCODE", weightCode}};
        ReadFailure failure;
        const std::optional<RateRow> r =
            Engine::instance().fetch(t_.table, ctx.rateCase, key, failure);
        if (r) {
            fillPrices(row, *r, t_.prices, 1);
        } else {
            // A missing cell is not a failed build: the success flag and the completion code keep
            // their values, and the trace is the only sign that a 0 is not a real price.
            rt::debugOut("Rate table display: " + std::string(t_.table) + " has no row " +
                         ctx.rateCase + "/" + std::to_string(entry) + "/" +
                         std::to_string(weightCode) + "; its prices are shown as 0");
        }
        return row;
    }

    // Adds the per-piece rows below the grid. Their prices start at column 1 like those of the
    // grid, so they line up under the same headings.
    void close(BuildContext& ctx) const {
        switch (t_.closing) {
            case Closing::None:
                return;
            case Closing::OnePieceRow: {
                // Fetched like a grid cell, so the row appears with zero prices when the table has
                // no 995 row for this entry.
                RTTBL_QUEUE row = gridRow(ctx, entry::kNone, kPieceCharge);
                row.RTQ_QCOL_13 = kClosingLabel;
                ctx.addUnchecked(row);
                return;
            }
            case Closing::ZeroThenEvery:
                // A row without label or entry name, which sets the per-piece rows apart from the
                // 996 block above.
                ctx.addUnchecked(blankRow());
                [[fallthrough]];
            case Closing::EveryPieceRow:
                // Reads the whole table again and keeps the 995 rows, because the entries that
                // have one are not known beforehand. They appear in the order they are read, and a
                // rate case without such rows adds none.
                for (const RateRow& r : rowsOfRateCase(ctx, t_.table)) {
                    if (r.longValue("WEIGHTCODE") == kPieceCharge) {
                        RTTBL_QUEUE row = blankRow();
                        fillPrices(row, r, t_.prices, 1);
                        row.RTQ_QCOL_13 = kClosingLabel;
                        row.RTQ_QCOL_14 = std::string_view(entryName(r.longValue("ENTRY")).raw());
                        ctx.addUnchecked(row);
                    }
                }
                return;
        }
    }

    const GridTable& t_;
};

}  // namespace

// The list is built on the first call and kept for the rest of the program. C++ runs the
// initialiser of a local static once even when several threads arrive together, and the builders
// are const afterwards, so callers can share them.
const std::vector<NamedBuilder>& marketingBuilders() {
    static const std::vector<NamedBuilder> all = [] {
        std::vector<NamedBuilder> v;
        for (const ReadAllTable& t : kReadAllTables) {
            v.push_back({t.table, std::make_unique<ReadAllBuilder>(t)});
        }
        for (const GridTable& t : kGridTables) {
            // Registered under name, not table, or the automation and non-automation builders of
            // one table would collide. buildQueue finds its builder by name and leaves the queue
            // empty when there is none, so a renamed entry has to be renamed in the table choices
            // as well.
            v.push_back({t.name, std::make_unique<GridBuilder>(t)});
        }
        return v;
    }();
    return all;
}

}  // namespace qm::tariff::display

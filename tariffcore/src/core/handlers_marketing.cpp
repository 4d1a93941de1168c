// Table handlers of Marketing Mail (mail classes 205 to 208; the tables and tags call the
// class STDM, its older name). The shape and the rate case choose a generation of tables, the
// designator the table within it. A piece that pays the piece price only is read once, from
// its entry's piece-price row (weight code 997); any other piece twice: its entry's pound-price
// row (996), then the piece-price row of pound-rated pieces (995).

#include <array>
#include <string>
#include <vector>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/table_handlers.hpp"
#include "tariffcore/src/core/table_reading.hpp"

namespace qm::tariff {
namespace {

using P = CodeParam;

// ---- letters ----
constexpr ColumnRule kCarrierRouteLetterRules[] = {
    {.sort = {sort::kCarrierRouteSaturation, sort::kCarrierRouteEddm},
     .column = "POSTAGE::CR:SATUR"},  // letter tables have no EDDM column
    {.sort = {sort::kCarrierRouteHighDensityPlus}, .column = "POSTAGE::CR:HDPLUS"},
    {.sort = {sort::kCarrierRouteHighDensity}, .column = "POSTAGE::CR:HIDENS"},
    {.sort = {sort::kCarrierRouteBasic}, .column = "POSTAGE::CR:BASIC"},
};
// Both automation letter maps share these three columns. The 3-Digit sort is kept out because its
// source differs by generation: a column up to RATE018, a fixed price from RATE019.
constexpr ColumnRule kAutomationLetterRules[] = {
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE::AUTOM:5DIG"},
    {.sort = {sort::kAadc}, .column = "POSTAGE::AUTOM:AADC"},
    {.sort = {sort::kMixedAadc}, .column = "POSTAGE::AUTOM:MIXEDAADC"},
};
constexpr ColumnRule kAutomation3DigitRule[] = {
    {.sort = {sort::kThreeDigit}, .column = "POSTAGE::AUTOM:3DIG"}};
// Plus One letters have a fixed price. The letters also accept 3-Digit automation letters
// from RATE019 and nonautomation Plus One letters, for which the tables hold no price: they
// take 0.0, which the zero-price status bit reports, rather than a refusal.
constexpr ColumnRule kAutomation019Rules[] = {{.sort = {sort::kPlusOne}, .price = 0.10},
                                              {.sort = {sort::kThreeDigit}, .price = 0.0}};
// Both letter generations use this rule, since tables 403 and 405 keep the same column map before
// and after RATE019.
constexpr ColumnRule kNoPlusOneNonAutomationPrice[] = {{.sort = {sort::kPlusOne}, .price = 0.0}};
// Machinability follows from the sort alone here: the AADC sorts read the machinable columns, the
// other four the nonmachinable ones. The preparation code is not tested, so it cannot change the
// column.
constexpr ColumnRule kNonAutomationLetterRules[] = {
    {.sort = {sort::kAadc}, .column = "POSTAGE::MACH:AADC"},
    {.sort = {sort::kMixedAadc}, .column = "POSTAGE::MACH:MIXEDAADC"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE::NONMACH:5DIG"},
    {.sort = {sort::kThreeDigit}, .column = "POSTAGE::NONMACH:3DIG"},
    {.sort = {sort::kAdc}, .column = "POSTAGE::NONMACH:ADC"},
    {.sort = {sort::kMixedAdc}, .column = "POSTAGE::NONMACH:MIXEDADC"},
};
constexpr ColumnMap kLettersAutomation{
    .rules = {kCarrierRouteLetterRules, kAutomationLetterRules, kAutomation3DigitRule}};
// Differs from the map above in its last rule list: the 3-Digit sort takes a constant instead of
// naming a column, and Plus One is accepted as well.
constexpr ColumnMap kLetters019Automation{
    .rules = {kCarrierRouteLetterRules, kAutomationLetterRules, kAutomation019Rules}};
constexpr ColumnMap kLettersNonAutomation{
    .rules = {kCarrierRouteLetterRules, kNonAutomationLetterRules, kNoPlusOneNonAutomationPrice}};

// ---- flats ----
constexpr ColumnRule kCarrierRouteFlatRules[] = {
    {.sort = {sort::kCarrierRouteSaturation}, .column = "POSTAGE::CR:SATUR"},
    {.sort = {sort::kCarrierRouteEddm}, .column = "POSTAGE::CR:SATUR:EDDM"},
    {.sort = {sort::kCarrierRouteHighDensityPlus}, .column = "POSTAGE::CR:HDPLUS"},
    {.sort = {sort::kCarrierRouteHighDensity}, .column = "POSTAGE::CR:HIDENS"},
    {.sort = {sort::kCarrierRouteBasic}, .column = "POSTAGE::CR:BASIC"},
};
// These sorts have a price in RATE014 and RATE015 alone; the carrier-route maps of the later
// generations leave this list out.
constexpr ColumnRule kCarrierRouteFssRules[] = {
    {.sort = {sort::kCarrierRouteHighDensityPlusFssFacility},
     .column = "POSTAGE::CR:HDPLUS:DFSS:F"},
    {.sort = {sort::kCarrierRouteHighDensityPlusFssScheme}, .column = "POSTAGE::CR:HDPLUS:DFSS:S"},
    {.sort = {sort::kCarrierRouteHighDensityFssFacility}, .column = "POSTAGE::CR:HD:DFSS:F"},
    {.sort = {sort::kCarrierRouteHighDensityFssScheme}, .column = "POSTAGE::CR:HD:DFSS:S"},
    {.sort = {sort::kCarrierRouteBasicFssFacility}, .column = "POSTAGE::CR:BASIC:DFSS:F"},
    {.sort = {sort::kCarrierRouteBasicFssScheme}, .column = "POSTAGE::CR:BASIC:DFSS:S"},
};
// Priced from RATE016 to RATE027: the 016, 019 and 026 tables use this rule, while the 028 map
// drops it.
constexpr ColumnRule kBasicBundleRule[] = {
    {.sort = {sort::kCarrierRouteBasicBundles}, .column = "POSTAGE::CR:BASIC:CR:BUNDLE"}};
// Belongs to the 026 generation alone, so it applies to RATE026 and RATE027.
constexpr ColumnRule kHiDensityBundleRule[] = {
    {.sort = {sort::kCarrierRouteHighDensityBasicBundles},
     .column = "POSTAGE::CR:HIDENS:CR:BUNDLE"}};
constexpr ColumnMap kFlatsCarrierRoute{.rules = {kCarrierRouteFlatRules, kCarrierRouteFssRules}};
constexpr ColumnMap kFlats016CarrierRoute{.rules = {kCarrierRouteFlatRules, kBasicBundleRule}};
constexpr ColumnMap kFlats026CarrierRoute{
    .rules = {kCarrierRouteFlatRules, kHiDensityBundleRule, kBasicBundleRule}};
constexpr ColumnMap kFlats028CarrierRoute{.rules = {kCarrierRouteFlatRules}};

// Regular flats: automation columns for preparation 402, nonautomation for any other.
constexpr ColumnRule kRegularFlatRules[] = {
    {.preparation = {prep::kAutomation},
     .sort = {sort::kFiveDigit},
     .column = "POSTAGE::AUTOM:5DIG"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE::NONAUTOM:5DIG"},
    {.preparation = {prep::kAutomation},
     .sort = {sort::kThreeDigit},
     .column = "POSTAGE::AUTOM:3DIG"},
    {.sort = {sort::kThreeDigit}, .column = "POSTAGE::NONAUTOM:3DIG"},
    {.preparation = {prep::kAutomation}, .sort = {sort::kAdc}, .column = "POSTAGE::AUTOM:ADC"},
    {.sort = {sort::kAdc}, .column = "POSTAGE::NONAUTOM:ADC"},
    {.preparation = {prep::kAutomation},
     .sort = {sort::kMixedAdc},
     .column = "POSTAGE::AUTOM:MIXEDADC"},
    {.sort = {sort::kMixedAdc}, .column = "POSTAGE::NONAUTOM:MIXEDADC"},
};
// As in the regular rules, each sort has an automation rule followed by one without a preparation.
// The second fits automation pieces too, so the order within a pair must stay as it is.
constexpr ColumnRule kRegularFlatFssRules[] = {
    {.preparation = {prep::kAutomation},
     .sort = {sort::kFiveDigitFssFacility},
     .column = "POSTAGE::AUTOM:5DIG:DFSS:F"},
    {.sort = {sort::kFiveDigitFssFacility}, .column = "POSTAGE::NONAUTOM:5DIG:DFSS:F"},
    {.preparation = {prep::kAutomation},
     .sort = {sort::kFiveDigitFssScheme},
     .column = "POSTAGE::AUTOM:5DIG:DFSS:S"},
    {.sort = {sort::kFiveDigitFssScheme}, .column = "POSTAGE::NONAUTOM:5DIG:DFSS:S"},
};
// Replaces the facility and scheme sorts above by pallet and other for RATE016 to RATE018. The
// automation columns of these tables carry no AUTOM in their names; the nonautomation ones do say
// NONAUTOM.
constexpr ColumnRule kRegularFlat016FssRules[] = {
    {.preparation = {prep::kAutomation},
     .sort = {sort::kFiveDigitFssPallet},
     .column = "POSTAGE::FSS:SCHEME:PALLET"},
    {.sort = {sort::kFiveDigitFssPallet}, .column = "POSTAGE::NONAUTOM:FSS:SCHEME:PALLET"},
    {.preparation = {prep::kAutomation},
     .sort = {sort::kFiveDigitFssOther},
     .column = "POSTAGE::FSS:OTHER"},
    {.sort = {sort::kFiveDigitFssOther}, .column = "POSTAGE::NONAUTOM:FSS:OTHER"},
};
constexpr ColumnMap kFlatsRegular{.rules = {kRegularFlatRules, kRegularFlatFssRules}};
constexpr ColumnMap kFlats016Regular{.rules = {kRegularFlatRules, kRegularFlat016FssRules}};
// Serves every flat generation from RATE019 on, because the 026 and 028 generations keep the 019
// regular tables. None of them has an FSS price.
constexpr ColumnMap kFlats019Regular{.rules = {kRegularFlatRules}};

// ---- parcels ----
constexpr ColumnRule kMarketingParcelRules[] = {
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE::5DIG"},
    {.sort = {sort::kScf}, .column = "POSTAGE::SCF"},
    {.sort = {sort::kNdc}, .column = "POSTAGE::NDC"},
    {.sort = {sort::kMixedNdc}, .column = "POSTAGE::MIXEDNDC"},
};
// Preparation matters for nonprofit parcels: machinable ones read the MACH columns, any other
// preparation the IRREG columns. The SCF refusal has to stand before the general SCF rule, or a
// machinable SCF parcel would be priced as an irregular one.
constexpr ColumnRule kNonprofitParcelRules[] = {
    {.preparation = {prep::kMachinable},
     .sort = {sort::kFiveDigit},
     .column = "POSTAGE::MACH:5DIG"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE::IRREG:5DIG"},
    {.preparation = {prep::kMachinable},
     .sort = {sort::kScf},
     .refusal = result::kBadPreparation},  // machinable parcels have no SCF price
    {.sort = {sort::kScf}, .column = "POSTAGE::IRREG:SCF"},
    {.preparation = {prep::kMachinable}, .sort = {sort::kNdc}, .column = "POSTAGE::MACH:NDC"},
    {.sort = {sort::kNdc}, .column = "POSTAGE::IRREG:NDC"},
    {.preparation = {prep::kMachinable},
     .sort = {sort::kMixedNdc},
     .column = "POSTAGE::MACH:MIXEDNDC"},
    {.sort = {sort::kMixedNdc}, .column = "POSTAGE::IRREG:MIXEDNDC"},
};
constexpr ColumnMap kMarketingParcels{.rules = {kMarketingParcelRules}};
constexpr ColumnMap kNonprofitParcels{.rules = {kNonprofitParcelRules},
                                      .numeric_params = numericParam(P::Preparation)};

// ---- generations ----

enum class WeightCode : uint8_t {
    ByPieceOnlyBit,    // 997 when the family marked the piece as paying the piece price only
    PiecePriceOnly,    // always 997: the table has only piece-price rows
    PiecePriceFrom016  // 997 from RATE016 on, before that by the bit
};

// This bit can force the piece-price row for any table, but its absence does not rule that row
// out: the table's own weight code rule may still choose it.
inline constexpr int32_t kPiecePriceOnlyWorkBit = 16;
inline constexpr int32_t kPiecePriceRow = 997;
inline constexpr int32_t kPoundPriceRow = 996;
// Used for the second read alone; weightCodeOf never returns it.
inline constexpr int32_t kPoundRatedPieceRow = 995;

// One table of a generation. Several entries may name the same database table under different
// stems, so the tag shows which generation did the rating even where the prices come from the same
// place.
struct MarketingTable {
    int16_t designator;
    std::string_view table;
    std::string_view stem;  // of the tags " [STDM:<stem> Pass1]" and " Pass2]"
    const ColumnMap* columns;
    WeightCode weight_code = WeightCode::ByPieceOnlyBit;
};

// The tables of a set of shapes from one rate case until the next entry for that shape takes over.
// The span refers to the constant arrays below, and a table's position in it is also its position
// in the handler's resolved tables.
struct MarketingGeneration {
    CodeSet shapes;
    int first_rate_case;
    std::span<const MarketingTable> tables;
    bool second_read_own_entry;  // else the 995 row of origin entry (601)
};

// This generation covers RATE014 to RATE018, so the change at RATE016 falls inside it: tables 402
// and 404 go by the work bit in RATE014 and RATE015 and read row 997 from RATE016 on.
constexpr MarketingTable kLetterTables[] = {
    {402, "STDM$Ltr$Comm$CrAutom", "Ltr:Comm:CRandAutom", &kLettersAutomation,
     WeightCode::PiecePriceFrom016},
    {403, "STDM$Ltr$Comm$NonAutom", "Ltr:Comm:NonAutom", &kLettersNonAutomation},
    {404, "Stdm$Ltr$NProf$CrAutom", "Ltr:NProf:CRandAutom", &kLettersAutomation,
     WeightCode::PiecePriceFrom016},
    {405, "Stdm$Ltr$NProf$NonAutom", "Ltr:NProf:NonAutom", &kLettersNonAutomation},
};
// Only the automation tables are new here; 403 and 405 read the same tables as before under new
// tags. Tables 402 and 404 hold piece-price rows only, so their pieces are read once whatever the
// work bit says.
constexpr MarketingTable kLetter019Tables[] = {
    {402, "STDM$Ltr$019$Comm$CrAutom", "Ltr:Comm:CRandAutom019", &kLetters019Automation,
     WeightCode::PiecePriceOnly},
    {403, "STDM$Ltr$Comm$NonAutom", "Ltr:Comm:NonAutom019", &kLettersNonAutomation},
    {404, "Stdm$Ltr$019$NProf$CrAutom", "Ltr:NProf:CRandAutom019", &kLetters019Automation,
     WeightCode::PiecePriceOnly},
    {405, "Stdm$Ltr$NProf$NonAutom", "Ltr:NProf:NonAutom019", &kLettersNonAutomation},
};
constexpr MarketingTable kFlatTables[] = {
    {406, "Stdm$Flt$Comm$CarRt", "Flt:Comm:CarRt", &kFlatsCarrierRoute},
    {407, "Stdm$Flt$NProf$CarRt", "Flt:NProf:CarRt", &kFlatsCarrierRoute},
    {408, "Stdm$Flt$Comm$Regular", "Flt:Comm:Regular", &kFlatsRegular},
    {409, "Stdm$Flt$NProf$Regular", "Flt:NProf:Regular", &kFlatsRegular},
};
// The designators stay the same across generations, so a designator identifies a table only
// together with the shape and the rate case.
constexpr MarketingTable kFlat016Tables[] = {
    {406, "Stdm$Flt$016$Comm$CarRt", "Flt:016:Comm:CarRt", &kFlats016CarrierRoute},
    {407, "Stdm$Flt$016$NProf$CarRt", "Flt:016:NProf:CarRt", &kFlats016CarrierRoute},
    {408, "Stdm$Flt$016$Comm$Regular", "Flt:016:Comm:Regular", &kFlats016Regular},
    {409, "Stdm$Flt$016$NProf$Regular", "Flt:016:NProf:Regular", &kFlats016Regular},
};
// The 019 generation keeps the 016 carrier-route tables under tags of its own.
constexpr MarketingTable kFlat019Tables[] = {
    {406, "Stdm$Flt$016$Comm$CarRt", "Flt:019:Comm:CarRt", &kFlats016CarrierRoute},
    {407, "Stdm$Flt$016$NProf$CarRt", "Flt:019:NProf:CarRt", &kFlats016CarrierRoute},
    {408, "Stdm$Flt$019$Comm$Regular", "Flt:019:Comm:Regular", &kFlats019Regular},
    {409, "Stdm$Flt$019$NProf$Regular", "Flt:019:NProf:Regular", &kFlats019Regular},
};
constexpr MarketingTable kFlat026Tables[] = {
    {406, "Stdm$Flt$026$Comm$CarRt", "Flt:026:Comm:CarRt", &kFlats026CarrierRoute},
    {407, "Stdm$Flt$026$NProf$CarRt", "Flt:026:NProf:CarRt", &kFlats026CarrierRoute},
    {408, "Stdm$Flt$019$Comm$Regular", "Flt:019:Comm:Regular", &kFlats019Regular},
    {409, "Stdm$Flt$019$NProf$Regular", "Flt:019:NProf:Regular", &kFlats019Regular},
};
// The carrier-route tables are new and their map has no bundle columns; the regular tables are
// still those of 019.
constexpr MarketingTable kFlat028Tables[] = {
    {406, "Stdm$Flt$028$Comm$CarRt", "Flt:028:Comm:CarRt", &kFlats028CarrierRoute},
    {407, "Stdm$Flt$028$NProf$CarRt", "Flt:028:NProf:CarRt", &kFlats028CarrierRoute},
    {408, "Stdm$Flt$019$Comm$Regular", "Flt:019:Comm:Regular", &kFlats019Regular},
    {409, "Stdm$Flt$019$NProf$Regular", "Flt:019:NProf:Regular", &kFlats019Regular},
};
// The one parcel generation, used for every rate case from 14 on. Commercial and nonprofit
// Marketing parcels share a column map because their columns have the same names; table 412 needs
// its own, which looks at the preparation.
constexpr MarketingTable kParcelTables[] = {
    {410, "STDM$MktP$Comm", "MktP:Comm", &kMarketingParcels},
    {411, "STDM$MktP$NProf", "MktP:NProf", &kMarketingParcels},
    {412, "STDM$Prcl$NProf", "Prcl:NProf", &kNonprofitParcels},
};

// The number is the first rate case an entry serves: a flat in RATE020 uses the 019 entry, one in
// RATE027 the 026 entry. The flag makes flats from RATE016 on take their second price from the row
// of their own entry; letters, parcels and older flats take it from the row of entry 601.
constexpr MarketingGeneration kGenerations[] = {
    {{piece::kLetter}, 14, kLetterTables, false},
    {{piece::kLetter}, 19, kLetter019Tables, false},
    {{piece::kLargeEnvelope}, 14, kFlatTables, false},
    {{piece::kLargeEnvelope}, 16, kFlat016Tables, true},
    {{piece::kLargeEnvelope}, 19, kFlat019Tables, true},
    {{piece::kLargeEnvelope}, 26, kFlat026Tables, true},
    {{piece::kLargeEnvelope}, 28, kFlat028Tables, true},
    {{piece::kParcel, piece::kMarketingParcel}, 14, kParcelTables, false},
};

// Returns a pointer into kGenerations itself, not to a copy, because Handle computes the
// generation's index from it. The result is null when no entry fits the shape and rate case.
const MarketingGeneration* generationFor(std::string_view shape, int rate_case) {
    const int32_t code = codeOf(shape);
    return newestGeneration(kGenerations, rate_case, [&](const MarketingGeneration& g) {
        return codeMatchesOneOf(code, g.shapes);
    });
}

// Without the work bit, designator 402 gives 996 in RATE015 and 997 in RATE016, while designator
// 403 still gives 996 in both. With the bit set, every table gives 997.
int32_t weightCodeOf(const TYPRTQUERYDATA& q, WeightCode rule, int rate_case) {
    const bool piece_price_only = TestWorkBit(q, kPiecePriceOnlyWorkBit) ||
                                  rule == WeightCode::PiecePriceOnly ||
                                  (rule == WeightCode::PiecePriceFrom016 && rate_case >= 16);
    return piece_price_only ? kPiecePriceRow : kPoundPriceRow;
}

// A read of one table and the places of its columns, found once.
struct ResolvedTable {
    // Kept with its column places because these were found for this very read and are of use only
    // with rows it returns.
    TableRead read;
    ColumnPlaces columns;
};

// Expects a choice that was not refused. A fixed price ignores the row: a Plus One automation
// letter in RATE019 costs 0.10 whatever the row holds, though Handle still requires that the row
// was found.
double priceOf(const RowView& row, const ColumnChoice& choice, const ColumnPlaces& columns) {
    return choice.kind == ColumnChoice::Kind::Column ? columns.real(row, choice.column)
                                                     : choice.price;
}

// Designator 402 in RATE014 gives " [STDM:Ltr:Comm:CRandAutom Pass1]" for the first read and the
// same text with Pass2 for the second.
std::string tagOf(const MarketingTable& t, int pass) {
    return " [STDM:" + std::string(t.stem) + " Pass" + std::to_string(pass) + "]";
}

// The order must match the key built in readPass, entry first and weight code second; swapped, a
// weight code such as 997 would be looked up as an entry.
constexpr std::string_view kReadFields[] = {"ENTRY", "WEIGHTCODE"};

std::optional<RowView> readPass(TYPRTQUERYDATA& q, const MarketingTable& t, const TableRead& read,
                                int pass, int32_t entry, int32_t weight_code) {
    const std::array<KeyValue, 2> key{entry, weight_code};
    // The tag is handed over as a function, so its string is built only if readRow asks for it. An
    // empty result makes Handle return false without setting a completion code of its own.
    return readRow(
        q, read, [&] { return tagOf(t, pass); }, key);
}

class MarketingTableHandler : public TableHandler {
  public:
    // Finds every generation's tables once (see TableRead).
    MarketingTableHandler() {
        // Fills tables_ in exactly the order of kGenerations and of each generation's tables.
        // Handle finds its entry by these positions, so no table may be skipped or reordered here.
        for (const MarketingGeneration& g : kGenerations) {
            // The reference is used only until the next generation is added, which may move the
            // outer vector's elements.
            std::vector<ResolvedTable>& tables = tables_.emplace_back();
            for (const MarketingTable& t : g.tables) {
                TableRead read(t.table, kReadFields);
                // The columns are located through the read, so the read has to be made first.
                ColumnPlaces columns(*t.columns, read);
                tables.push_back({read, std::move(columns)});
            }
        }
    }

    // Everything that can refuse the piece by its codes comes before the first read: shape,
    // designator, then sort and preparation. A false result does not mean q is unchanged, as a
    // completion code or a pound rate may already be set.
    bool Handle(TYPRTQUERYDATA& q) const override {
        const ColumnCodes codes = columnCodesOf(q);
        const MarketingGeneration* g = generationFor(codes.piece, codes.rate_case);
        if (g == nullptr) {
            return false;  // a shape the families never send: nothing is touched
        }
        const MarketingTable* t = nullptr;
        // Designators are unique within each generation, so at most one candidate matches and the
        // loop needs no early exit.
        for (const MarketingTable& candidate : g->tables) {
            if (candidate.designator == q.W_TPSRATETABLEDESIGNATION) {
                t = &candidate;
            }
        }
        if (t == nullptr) {
            q.H_COMPLETIONCODE = result::kDesignatorNotServed;
            return false;
        }
        // Chosen once for both reads: the same column holds the price per pound in row 996 and the
        // price per piece in row 995.
        const ColumnChoice choice = chooseColumn(*t->columns, codes);
        if (choice.refused()) {
            q.H_COMPLETIONCODE = choice.refusal;
            return false;
        }
        const int32_t entry = codeLong(codes.entry);
        const int32_t weight_code = weightCodeOf(q, t->weight_code, codes.rate_case);
        // Turns the two pointers into positions. Designator 403 in RATE019 is the second table of
        // the second generation, hence tables_[1][1]. This holds only while g and t point into the
        // constant arrays themselves.
        const ResolvedTable& r = tables_[static_cast<size_t>(g - std::data(kGenerations))]
                                        [static_cast<size_t>(t - g->tables.data())];
        const std::optional<RowView> first = readPass(q, *t, r.read, 1, entry, weight_code);
        if (!first) {
            return false;
        }
        // A piece that pays by the piece is finished here, with no pound rate taken.
        if (weight_code == kPiecePriceRow) {
            takePieceRate(q, priceOf(*first, choice, r.columns));
            return true;
        }
        // The pound rate is taken before the second read, so it has already been passed on if that
        // read finds no row and the rating returns false.
        takePoundRate(q, priceOf(*first, choice, r.columns));
        // A flat of designator 408 with its pound price from entry E reads (E, 995) from RATE016
        // on but (601, 995) in RATE015.
        const std::optional<RowView> second = readPass(
            q, *t, r.read, 2, g->second_read_own_entry ? entry : entry::kNone, kPoundRatedPieceRow);
        if (!second) {
            return false;
        }
        takePieceRate(q, priceOf(*second, choice, r.columns));
        return true;
    }

  private:
    // Filled by the constructor and only read afterwards, so the const Handle can serve every
    // rating from the same object.
    std::vector<std::vector<ResolvedTable>> tables_;  // [generation][table], as kGenerations
};

}  // namespace

// The first call pays for finding the tables of all generations, not just those of the rate case
// being rated; later calls return the same object.
const TableHandler& marketingTableHandler() {
    // Made at the first rating that needs it, never destroyed (ratings may run at exit).
    static const auto* const handler = new MarketingTableHandler;
    return *handler;
}

}  // namespace qm::tariff

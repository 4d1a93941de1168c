/*
 * Finds the price of a periodicals query from constant tables: the mail class picks a group of
 * rate tables, and a selector and the rate case pick one table from that group. The query's codes
 * then choose a price column or a fixed price, and one key field finds the row. The column is
 * settled before the row is read, so a code without a price is refused without a read. The result
 * goes into the query itself, as a rate per piece or per pound, with a status mark when it is 0.0.
 * To change a price structure, edit the rule lists and table lists; the functions at the end stay
 * the same for all four classes.
 */
#include "tariffcore/src/core/handlers_periodicals.hpp"

#include <array>
#include <string>

#include "platform/runtime/hooks.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/core/table_reading.hpp"

namespace qm::tariff {
namespace {

using P = CodeParam;

// Without automation, the three pieces share one column, so the piece matters to the price only
// for automation mail. The row comes from the sort code, not from these rules.
constexpr ColumnRule kInCountyRules[] = {
    {.piece = {piece::kLetter},
     .preparation = {prep::kAutomation},
     .column = "POSTAGE::AUTOM:LETTER"},
    {.piece = {piece::kFlat}, .preparation = {prep::kAutomation}, .column = "POSTAGE::AUTOM:FLAT"},
    {.piece = {piece::kLetter, piece::kFlat, piece::kParcel},
     .preparation = {prep::kNonautomation},
     .column = "POSTAGE::NONAUTOM:PIECE"},
    // Automation parcels have no in-county price: 0.0, which the status bit reports.
    {.piece = {piece::kParcel}, .preparation = {prep::kAutomation}},
};
constexpr ColumnMap kInCounty{.rules = {kInCountyRules},
                              .order = {P::Preparation, P::Piece},
                              .numeric_params = numericParam(P::Preparation)};

namespace pbit = period_indicator_a;
// Both bits form the mask, so other indicator bits, such as the barcode bit, have no say in the
// pound price.
constexpr int32_t kSciAgAdvertising = pbit::kScienceOfAgriculture | pbit::kAdvertising;
// Two bits give four combinations and each has its rule, so no setting of the indicators is left
// without a column. For example, advertising set without science of agriculture takes
// REGULAR:ADVERTISING, and neither bit set takes REGULAR:EDITORIAL.
constexpr ColumnRule kPerPoundRules[] = {
    {.bits_mask = kSciAgAdvertising, .bits_want = kSciAgAdvertising, .column = "POSTAGE::SCIAG:ADVERTISING"},
    {.bits_mask = kSciAgAdvertising, .bits_want = pbit::kScienceOfAgriculture, .column = "POSTAGE::SCIAG:EDITORIAL"},
    {.bits_mask = kSciAgAdvertising, .bits_want = pbit::kAdvertising, .column = "POSTAGE::REGULAR:ADVERTISING"},
    {.bits_mask = kSciAgAdvertising, .bits_want = 0, .column = "POSTAGE::REGULAR:EDITORIAL"},
};
constexpr ColumnMap kPerPound{.rules = {kPerPoundRules}, .order = {P::Indicators}};

// The order matters, because the rules overlap: a barcoded machinable flat fits all four flat
// rules, and the narrowest stands first. Each rule without a bit mask is the fallback for the ones
// above it, so moving it up would hide them. A parcel has one price, barcoded or not.
constexpr ColumnRule kPerPieceRules[] = {
    {.piece = {piece::kLetter},
     .bits_mask = pbit::kBarcoded,
     .bits_want = pbit::kBarcoded,
     .column = "POSTAGE::LETTER:BARCODED"},
    {.piece = {piece::kLetter}, .column = "POSTAGE::LETTER:NONBARCODED"},
    {.piece = {piece::kFlat},
     .preparation = {prep::kMachinable},
     .bits_mask = pbit::kBarcoded,
     .bits_want = pbit::kBarcoded,
     .column = "POSTAGE::MACHFLT:BARCODED"},
    {.piece = {piece::kFlat},
     .preparation = {prep::kMachinable},
     .column = "POSTAGE::MACHFLT:NONBARCODED"},
    {.piece = {piece::kFlat},
     .bits_mask = pbit::kBarcoded,
     .bits_want = pbit::kBarcoded,
     .column = "POSTAGE::NONMCHFLT:BARCODED"},
    {.piece = {piece::kFlat}, .column = "POSTAGE::NONMCHFLT:NONBARCODED"},
    {.piece = {piece::kParcel}, .column = "POSTAGE::PARCEL"},
};
// The letter, flat and parcel rules each end in one that asks for the piece alone, so a listed
// piece finds a column whatever its preparation or barcode; only an unlisted piece is left without
// a rule.
constexpr ColumnMap kPerPiece{
    .rules = {kPerPieceRules}, .order = {P::Piece}, .numeric_params = numericParam(P::Preparation)};

// Bundles by bundle level (a sort code in the preparation field).
constexpr ColumnRule kBundleCommonRules[] = {
    {.preparation = {518}, .column = "POSTAGE::SCF:3DIGIT"},
    {.preparation = {513}, .column = "POSTAGE::ADC"},
    {.preparation = {514}, .column = "POSTAGE::MIXEDADC"},
};
// These levels split what the earlier table prices together: 520 and 509 have columns of their own
// here, where 505 had the one combined column.
constexpr ColumnRule kBundle019Rules[] = {
    {.preparation = {520}, .column = "POSTAGE::CARRIERROUTE"},
    {.preparation = {509}, .column = "POSTAGE::5DIGIT"},
    // From RATE019 on the combined carrier route / 5-digit container has no bundle price of
    // its own: 0.0, which the status bit reports.
    {.preparation = {505}},
};
// Used before RATE019. The two FSS levels, 529 and 530, appear in this list alone, so from RATE019
// on a bundle with either of them matches no rule.
constexpr ColumnRule kBundleRules[] = {
    {.preparation = {505}, .column = "POSTAGE::CARRT:5DIGIT"},
    {.preparation = {529}, .column = "POSTAGE::FSS:FACILITY"},
    {.preparation = {530}, .column = "POSTAGE::FSS:SCHEME"},
};
// The two lists name different levels, so their order does not affect the choice. A level added to
// the common list applies to both generations of the table.
constexpr ColumnMap kBundles019{.rules = {kBundle019Rules, kBundleCommonRules},
                                .order = {P::Preparation}};
constexpr ColumnMap kBundles{.rules = {kBundleRules, kBundleCommonRules},
                             .order = {P::Preparation}};

// Containers by sort.
constexpr ColumnRule kPalletRules[] = {
    {.sort = {sort::kCarrierRoutePeriodicals}, .column = "POSTAGE::PALLET:CARRIERROUTE"},
    {.sort = {sort::kFiveDigit}, .column = "POSTAGE::PALLET:5DIGIT"},
    {.sort = {sort::kThreeDigitScf}, .column = "POSTAGE::PALLET:SCF:3DIGIT"},
    {.sort = {sort::kAdc}, .column = "POSTAGE::PALLET:ADC"},
    {.sort = {sort::kMixedAdc}, .column = "POSTAGE::PALLET:MIXEDADC"},
};
// Kept apart from the other pallet sorts because the container table used from RATE019 on is
// mapped without them.
constexpr ColumnRule kPalletFssRules[] = {
    {.sort = {sort::kFssFacility}, .column = "POSTAGE::PALLET:FSS:FACILITY"},
    {.sort = {sort::kFssScheme}, .column = "POSTAGE::PALLET:FSS:SCHEME"},
};
// Carrier route and 5-digit share one sort code and one column here, while pallets price them
// separately.
constexpr ColumnRule kTraySackRules[] = {
    {.sort = {sort::kCarrierRouteFiveDigit}, .column = "POSTAGE::TRAYSACK:CARRT:5DIGIT"},
    {.sort = {sort::kThreeDigitScf}, .column = "POSTAGE::TRAYSACK:SCF:3DIGIT"},
    {.sort = {sort::kAdc}, .column = "POSTAGE::TRAYSACK:ADC"},
    {.sort = {sort::kMixedAdc}, .column = "POSTAGE::TRAYSACK:MIXEDADC"},
};
constexpr ColumnRule kTraySackFssRules[] = {
    {.sort = {sort::kFssFacility}, .column = "POSTAGE::TRAYSACK:FSS:FACILITY"},
    {.sort = {sort::kFssScheme}, .column = "POSTAGE::TRAYSACK:FSS:SCHEME"},
};
// Trays from RATE025 on: a fixed price per tray for some sorts and entries, set per rate case;
// otherwise the row's tray-and-sack price of the sort.
constexpr ColumnRule kTrayFixedRules[] = {
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDdu},
     .first_rate_case = 25,
     .last_rate_case = 25,
     .price = 1.427},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDdu},
     .first_rate_case = 26,
     .price = 1.434},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDscf},
     .first_rate_case = 25,
     .last_rate_case = 25,
     .price = 2.129},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDscf},
     .first_rate_case = 26,
     .last_rate_case = 27,
     .price = 2.14},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDscf},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 2.155},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDadc},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 2.952},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kDndc},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 3.19},
    {.sort = {sort::kCarrierRouteFiveDigit},
     .entry = {entry::kNone},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 4.33},
    {.sort = {sort::kThreeDigitScf},
     .entry = {entry::kDscf},
     .first_rate_case = 25,
     .last_rate_case = 25,
     .price = 1.241},
    {.sort = {sort::kThreeDigitScf},
     .entry = {entry::kDscf},
     .first_rate_case = 26,
     .last_rate_case = 27,
     .price = 1.247},
    {.sort = {sort::kThreeDigitScf},
     .entry = {entry::kDscf},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 1.278},
    {.sort = {sort::kThreeDigitScf},
     .entry = {entry::kDadc},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 2.341},
    {.sort = {sort::kThreeDigitScf},
     .entry = {entry::kDndc},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 2.444},
    {.sort = {sort::kThreeDigitScf},
     .entry = {entry::kNone},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 3.558},
    {.sort = {sort::kAdc},
     .entry = {entry::kDadc},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 1.375},
    {.sort = {sort::kAdc},
     .entry = {entry::kDndc},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 2.415},
    {.sort = {sort::kAdc},
     .entry = {entry::kNone},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 3.712},
    {.sort = {sort::kMixedAdc},
     .entry = {entry::kNone},
     .first_rate_case = 28,
     .last_rate_case = 28,
     .price = 1.318},
};
constexpr ColumnMap kPallets019{.rules = {kPalletRules}};
constexpr ColumnMap kPallets{.rules = {kPalletRules, kPalletFssRules}};
constexpr ColumnMap kTraysSacks019{.rules = {kTraySackRules}};
constexpr ColumnMap kTraysSacks{.rules = {kTraySackRules, kTraySackFssRules}};
// The fixed prices must stand ahead of the columns, since both lists match on the same sorts. An
// ADC tray entered at the DADC costs 1.375 in rate case 28, but in 27 no fixed rule fits and the
// row's TRAYSACK:ADC price is taken. The fixed rules stop at 28, except carrier route / 5-digit at
// the DDU, whose 1.434 has no last rate case; a later rate case therefore falls back to the row's
// prices for the rest.
constexpr ColumnMap kTrays{.rules = {kTrayFixedRules, kTraySackRules}};

// ---- tables ----

struct PeriodicalsTable {
    int16_t selector;  // the designator (class 217) or the container piece (220); 0 otherwise
    // An entry serves from this rate case until a later entry with the same selector takes over.
    int first_rate_case;
    std::string_view table;
    std::string_view tag;
    // One field is enough to name a row in these tables; the other codes of the query go into the
    // choice of column.
    KeySpec key;
    const ColumnMap* columns;
    // Decides which rate field of the query gets the price and which status is set when it is 0.0.
    bool per_pound = false;
};

// For bundles this is the sort of the pieces, which picks the row, while the bundle level in the
// preparation field picks the column.
constexpr KeySpec kPresort{"PRESORT", KeySource::SortCode};
// Containers work the other way round from bundles: the entry picks the row and the sort picks the
// column.
constexpr KeySpec kEntry{"ENTRY", KeySource::EntryCode};

constexpr PeriodicalsTable kInCountyTables[] = {
    {0, 14, "PERIOD$InCountyPerPiece", " [Period:InCounty]", kPresort, &kInCounty},
};
// The per-pound row is an entry code or, for origin entry, a zone row (327, 303 ... 309).
constexpr PeriodicalsTable kPiecePoundTables[] = {
    {601,
     14,
     "PERIOD$PerPound",
     " [Period:PerPound]",
     {"ENTRY:ZONE", KeySource::LookupWhole},
     &kPerPound,
     true},
    {602, 14, "PERIOD$PerPiece", " [PERIOD:PerPiece]", kPresort, &kPerPiece},
};
// Both entries have selector 0, so the rate case alone decides: 18 reads the first table and 19 or
// later the second.
constexpr PeriodicalsTable kBundleTables[] = {
    {0, 14, "PERIOD$PerBundle", " [Period:Bundle]", kPresort, &kBundles},
    {0, 19, "PERIOD$019$PerBundle", " [Period:Bundle]", kPresort, &kBundles019},
};
// Sacks (346) and trays (347) are containers of their own from RATE025 on.
constexpr PeriodicalsTable kContainerTables[] = {
    {344, 14, "PERIOD$PerContainer", " [Period:Pallet]", kEntry, &kPallets},
    {345, 14, "PERIOD$PerContainer", " [Period:TraySack]", kEntry, &kTraysSacks},
    {344, 19, "PERIOD$019$PerContainer", " [Period:Pallet 019]", kEntry, &kPallets019},
    {345, 19, "PERIOD$019$PerContainer", " [Period:TraySack]", kEntry, &kTraysSacks019},
    {346, 25, "PERIOD$019$PerContainer", " [Period:TraySack]", kEntry, &kTraysSacks019},
    {347, 25, "PERIOD$019$PerContainer", " [Period:Tray]", kEntry, &kTrays},
};

// Tells which field of the query is compared with the selector of a table; None compares 0, which
// the tables of classes 218 and 219 carry.
enum class Selector : uint8_t { None, Designator, Piece };

// What the engine says when no table serves the selector, from a rate case on.
struct StopText {
    int first_rate_case;
    std::string_view message;
};
constexpr StopText kPiecePoundStops[] = {
    {14, "Handler:Period:PiecePound: Bad table designator = "}};
constexpr StopText kContainerStops[] = {
    {14, "Handler:Period:Container: Bad Piece Code = "},
    {19, "Handler:Period:Container 019: Bad Piece Code = "},
};

// Ties a mail class to its tables and stop texts. The spans do not own their entries; they view
// the constant arrays above, which last as long as the program.
struct PeriodicalsClass {
    int16_t mail_class;
    Selector selector;
    std::span<const PeriodicalsTable> tables;
    std::span<const StopText> stops;
};

constexpr PeriodicalsClass kClasses[] = {
    {218, Selector::None, kInCountyTables, {}},
    {217, Selector::Designator, kPiecePoundTables, kPiecePoundStops},
    {219, Selector::None, kBundleTables, {}},
    {220, Selector::Piece, kContainerTables, kContainerStops},
};

std::optional<KeyPart> keyOf(const TYPPERIODQUERYDATA& q, const KeySpec& spec) {
    switch (spec.from) {
        case KeySource::SortCode:
            return KeyPart{spec.field, codeLong(q.I_MAILSORT.raw())};
        case KeySource::EntryCode:
            return KeyPart{spec.field, codeLong(q.I_MAILENTRY.raw())};
        // The limits are exclusive and one beyond the range of int32_t, so a fraction that still
        // truncates into range passes. The test is written as a negation so that NaN, which fails
        // both comparisons, is turned away too; converting such values would be undefined
        // behaviour.
        case KeySource::LookupWhole:
            // A row number is whole; a value no LONG holds names no row.
            if (!(q.W_TABLELOOKUPVALUE > -2147483649.0 && q.W_TABLELOOKUPVALUE < 2147483648.0)) {
                return std::nullopt;
            }
            // The cast drops any fraction toward zero, so 303.9 names row 303.
            return KeyPart{spec.field, static_cast<int32_t>(q.W_TABLELOOKUPVALUE)};
        default:
            return std::nullopt;
    }
}

// The engine cannot serve the selector: a state the periodicals rating never reaches.
bool stopUnserved(const PeriodicalsClass& c, const TYPPERIODQUERYDATA& q, int rate_case) {
    // Stop texts have no selector, so the condition accepts each one and the rate case alone
    // decides: a container query at rate case 20 gets the 019 wording. The result can be null, as
    // classes 218 and 219 have no texts.
    const StopText* stop =
        newestGeneration(c.stops, rate_case, [](const StopText&) { return true; });
    const std::string what = c.selector == Selector::Designator
                                 ? std::to_string(q.W_TPSRATETABLEDESIGNATION)
                                 : std::string(q.I_MAILPIECE.raw());
    // The stop facility may return to its caller, so a result is still needed after it.
    qm::rt::stop(std::string(stop != nullptr ? stop->message : "") + what);
    return false;
}

bool readPeriodicalsRate(TYPPERIODQUERYDATA& q, const PeriodicalsTable& t,
                         const ColumnCodes& codes) {
    // The choice depends on the codes alone. When it is refused, its completion code is the whole
    // answer and neither rate field is written here.
    const ColumnChoice choice = chooseColumn(*t.columns, codes);
    if (choice.refused()) {
        q.H_COMPLETIONCODE = choice.refusal;
        return false;
    }
    const std::optional<KeyPart> key = keyOf(q, t.key);
    // Among the keys used here, only the lookup value can fail to give one. The failure is
    // reported as a record not found, as for a row that does not exist.
    if (!key) {
        reportReadFailure(
            q,
            {qm::tps::kRecordNotFound, std::string(qm::tps::errorTextOf(qm::tps::kRecordNotFound))},
            t.tag);
        return false;
    }
    // The row is read even when the price is already fixed by a rule, so a tray with a fixed price
    // still fails if its entry has no row.
    const std::optional<RowView> row = readRow(q, t.table, t.tag, std::span(&*key, 1));
    if (!row) {
        return false;
    }
    // A choice that is not a column brings its own price: 1.434 for a fixed tray, or 0.0 for an
    // in-county automation parcel.
    const double price =
        choice.kind == ColumnChoice::Kind::Column ? row->real(choice.column) : choice.price;
    if (t.per_pound) {
        q.O_PERPOUNDRATE = price;
        if (price == 0.0) {
            PeriodSetStatus(q, status::kNoPoundPrice);
        }
    } else {
        q.O_PERPIECERATE = price;
        if (price == 0.0) {
            PeriodSetStatus(q, status::kNoPiecePrice);
        }
    }
    // A price of 0.0 also ends here: the rating succeeded, and the caller learns of the missing
    // price from the status.
    return true;
}

}  // namespace

bool PeriodicalsTableHandler(TYPPERIODQUERYDATA& q) {
    const int mail_class = codeOf(q.I_MAILCLASS.raw());
    for (const PeriodicalsClass& c : kClasses) {
        if (c.mail_class != mail_class) {
            continue;
        }
        const ColumnCodes codes = columnCodesOf(q);
        // Class 220 compares the container piece, so the selector comes from the same codes that
        // the column choice uses. The wording of a stop, by contrast, takes the raw piece text
        // from the query.
        const int16_t selector = c.selector == Selector::Designator ? q.W_TPSRATETABLEDESIGNATION
                                 : c.selector == Selector::Piece
                                     ? static_cast<int16_t>(codeOf(codes.piece))
                                     : int16_t{0};
        // The selector must match before age counts. Container piece 345 at rate case 27 takes the
        // entry from 19, not the one from 14; piece 346 at rate case 24 finds nothing, since its
        // first entry starts at 25.
        const PeriodicalsTable* t = newestGeneration(
            c.tables, codes.rate_case,
            [&](const PeriodicalsTable& table) { return table.selector == selector; });
        if (t == nullptr) {
            return stopUnserved(c, q, codes.rate_case);
        }
        return readPeriodicalsRate(q, *t, codes);
    }
    return false;  // not a periodicals class: the query is not touched
}

}  // namespace qm::tariff

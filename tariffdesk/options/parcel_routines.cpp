// The commercial parcel tabs: Parcel Select (lightweight, destination entry, presort/ground),
// Media Mail, Library Mail, Bound Printed Matter and Parcel Return Service.

#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"
#include "tariffdesk/rate_query.hpp"

namespace qm::tariffdesk::options {

namespace {

namespace pc = qm::tariff::piece;
namespace mc = qm::tariff::mail_class;
namespace pr = qm::tariff::prep;
namespace so = qm::tariff::sort;
namespace en = qm::tariff::entry;
using qm::tariff::price_type::kCommercial;

// Shared by the Media, Library and Bound Printed Matter tabs through kHiddenRateTypeFrame. The
// second value is true here and false in the captions of the Parcel Return frame below.
constexpr RateTypeCaptions kHiddenCaptions{rate_type::kCommercial, true};

// ---- Parcel Select ----

constexpr TabFrame kLightweightFrame{.unit = Unit::Ounces};
// Pairs a radio number with the code it stores, so radio 3 gives so::kScf. The lookup goes by the
// number in the pair and not by position; a number without a pair ends up as 0 through value_or(0)
// in the routine.
constexpr RadioCode kLightweightSorts[] = {
    {1, so::kMixedNdc}, {2, so::kNdc}, {3, so::kScf}, {4, so::kFiveDigit}};
constexpr RadioCode kLightweightEntries[] = {
    {1, en::kNone}, {2, en::kDndc}, {3, en::kDscf}, {4, en::kDdu}};

constexpr TabFrame kDestinationFrame{.dimMode = dim_mode::kPsDestination, .unit = Unit::Pounds};
// There is no pair for en::kNone, unlike the lightweight entries: each radio of this tab names a
// destination facility.
constexpr RadioCode kDestinationEntries[] = {{1, en::kDndc}, {2, en::kDscf}, {3, en::kDdu}};
// Has to stay equal to the radio paired with en::kDscf above. The routine compares the raw radio
// number with it to pick captions, to enable the SCF/3-digit check and to choose the sort, while
// the entry code itself comes from the table.
constexpr int kDestinationScfRadio = 2;

constexpr TabFrame kPresortFrame{.dimMode = dim_mode::kPsPresort, .unit = Unit::Pounds};
// Presort / Ground by its sort radio: 1 None, 2 NDC, 3 ONDC.
struct PresortRow {
    // The key that rowOf compares, so rows may stand in any order, but a repeated number would
    // hide the later row.
    int radio;
    // Holds just the codes that the radio decides. The Media and Bound Printed Matter rows name no
    // entry, because their routines set it separately.
    CodeSet codes;
};
constexpr PresortRow kPresortRows[] = {
    {1, {.prep = pr::kNonPresorted, .sort = so::kSinglePiece, .entry = en::kNone}},
    {2, {.prep = pr::kPresorted, .sort = so::kNdc, .entry = en::kNone}},
    {3, {.prep = pr::kPresorted, .sort = so::kNdc, .entry = en::kOndc}},
};

// ---- Media, Library ----

constexpr RadioCode kFlatOrParcel[] = {{1, pc::kFlat}, {2, pc::kParcel}};
// The sort radio gives preparation and sort: 1 Single Piece, 2 Basic, 3 5-Digit.
constexpr PresortRow kMediaSorts[] = {
    {1, {.prep = pr::kNone, .sort = so::kSinglePiece}},
    {2, {.prep = pr::kPresorted, .sort = so::kBasic}},
    {3, {.prep = pr::kPresorted, .sort = so::kFiveDigit}},
};
// Tells commercialMediaLibrary what differs between the two tabs: service line, mail class, piece
// option and sort option. The sort table and the rest of the flow are common to both.
constexpr MediaLibraryTab kCommercialMedia{"Commercial -- Media Mail", mc::kMedia,
                                           "?OPT_C_MM:PIECE", "?OPT_C_MM:SORT"};
constexpr MediaLibraryTab kCommercialLibrary{"Commercial -- Library Mail", mc::kLibrary,
                                             "?OPT_C_LM:PIECE", "?OPT_C_LM:SORT"};

// ---- Bound Printed Matter ----

constexpr TabFrame kHiddenRateTypeFrame{.captions = kHiddenCaptions, .unit = Unit::Pounds};
// Named once because the date rules and boundPrintedMatterOptions must address the same control.
constexpr std::string_view kBpmSort = "?OPT_C_BB:SORT";
constexpr std::string_view kBpmEntry = "?OPT_C_BB:ENTRY";
// Has to match the radio paired with en::kDfss in kBpmEntries, since the last date rule addresses
// the choice by this number.
constexpr int kDfssRadio = 4;
// The sort radio gives preparation and sort, before and from 05-31-2015.
constexpr PresortRow kBpmSorts[] = {
    {1, {.prep = pr::kNonPresorted, .sort = so::kSinglePiece}},
    {2, {.prep = pr::kCarrierRoute, .sort = so::kSinglePiece}},
    {3, {.prep = pr::kPresorted, .sort = so::kSinglePiece}},
    {4, {.prep = pr::kFssPresort, .sort = so::kFssScheme}},
    {5, {.prep = pr::kFssPresort, .sort = so::kFssSchemeContainer}},
    {6, {.prep = pr::kFssPresort, .sort = so::kFssFacilityContainer}},
};
// Used before kRate016. Radio 6 has no row, in step with the date rule that hides that choice and
// moves it to 4 on the same side of the date. Radios 4 and 5 differ here in preparation, while
// from kRate016 on they share it and differ in sort.
constexpr PresortRow kBpmSortsBefore016[] = {
    {1, {.prep = pr::kNonPresorted, .sort = so::kSinglePiece}},
    {2, {.prep = pr::kCarrierRoute, .sort = so::kSinglePiece}},
    {3, {.prep = pr::kPresorted, .sort = so::kSinglePiece}},
    {4, {.prep = pr::kFssPresort, .sort = so::kSinglePiece}},
    {5, {.prep = pr::kFssCarrierRoute, .sort = so::kSinglePiece}},
};
// The sort radio decides whether this table is consulted: with sort radio 1 the entry option is
// hidden and en::kNone is stored directly.
constexpr RadioCode kBpmEntries[] = {
    {1, en::kNone}, {2, en::kDndc}, {3, en::kDscf}, {4, en::kDfss}, {5, en::kDdu}};
// How the FSS choices of the tab change from one rate case to the next.
constexpr DateRule kBpmDateRules[] = {
    {{kBpmSort, 4},
     switch_date::kRate016,
     {.caption = " FSS Scheme"},
     {.caption = " FSS Presorted"}},
    {{kBpmSort, 5},
     switch_date::kRate016,
     {.caption = " FSS Scheme Container"},
     {.caption = " FSS Carrier Route"}},
    {{kBpmSort, 6},
     switch_date::kRate016,
     {.hidden = false, .caption = " FSS Facility Containter"},
     {.hidden = true, .moveTo = 4}},
    {{kBpmSort, 4}, switch_date::kRate019, {.disabled = true, .moveTo = 1}, {.disabled = false}},
    {{kBpmSort, 5}, switch_date::kRate019, {.disabled = true, .moveTo = 1}, {.disabled = false}},
    {{kBpmSort, 6}, switch_date::kRate019, {.disabled = true, .moveTo = 1}, {.disabled = false}},
    {{kBpmEntry, kDfssRadio},
     switch_date::kRate019,
     {.disabled = true, .moveTo = 1},
     {.disabled = false}},
};

// ---- Parcel Return ----

constexpr TabFrame kReturnFrame{.captions = RateTypeCaptions{rate_type::kReturn, false},
                                .unit = Unit::Pounds};
constexpr RadioCode kReturnEntries[] = {{1, en::kRndc}, {2, en::kRscf}, {3, en::kRdu}};

// Finds the row by its radio number with a linear scan and returns a pointer into the caller's
// table, so the table must outlive the result; the constexpr tables here do. A number without a
// row gives nullptr, which callers must test before using the codes.
const PresortRow* rowOf(std::span<const PresortRow> rows, int radio) {
    for (const PresortRow& row : rows) {
        if (row.radio == radio) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// Like the other tab routines here, it returns false, which the wrapper in plugin.cpp passes on as
// the stop flag. The rating is just requested here; the wrapper's flush follows after the return.
bool OptionRoutines::parcelSelectLightweightOptions() {
    beginTab(kLightweightFrame);
    tabCodes("Commercial -- Parcel Select Lightweight",
             {.priceType = kCommercial, .mailClass = mc::kParcelSelectLightweight});
    setCode(s_.mailPiece, pc::kParcel);
    // From kRate017 on the preparation is fixed and the irregular check is not read, so an old
    // tick on it has no effect.
    if (since(switch_date::kRate017)) {
        setCode(s_.mailPrep, pr::kNone);
    } else {
        setCode(s_.mailPrep, checked("?OPT_C_PS_LW:IRREGULAR") ? pr::kIrregular : pr::kMachinable);
    }
    // Zero is stored for a radio that matches no pair, so a code from an earlier run does not
    // survive under an unmatched selection.
    setCodes({.sort = codeOf(kLightweightSorts, choice("?OPT_C_PS_LW:SORT")).value_or(0),
              .entry = codeOf(kLightweightEntries, choice("?OPT_C_PS_LW:ENTRY")).value_or(0)});
    requestCompute();
    return false;
}

bool OptionRoutines::parcelSelectDestinationOptions() {
    constexpr std::string_view kNonMachinable = "?OPT_C_PS_DST:NONMACHINABLE";
    constexpr std::string_view kOversize = "?OPT_C_PS_DST:OVERSIZE";
    constexpr std::string_view kBalloon = "?OPT_C_PS_DST:BALLOON";
    constexpr std::string_view kEntry = "?OPT_C_PS_DST:ENTRY";
    constexpr std::string_view kScfCheck = "?OPT_C_PS_DST:SCF3DIGIT";
    beginTab(kDestinationFrame);
    setService("Commercial -- Parcel Select Destination Entry");
    // Both words are cleared first because the bits below are added with OR. Without this, a bit
    // whose check has since been unticked would stay set on the next run.
    s_.indicatorsA = 0;
    s_.indicatorsB = 0;
    w_.setText(label::kDimCaption, "Dimensional Weight");
    w_.setText(label::kDimResultPrompt, "Eff. Volume");
    const bool balloonGone = since(switch_date::kRate022);
    showIf(kBalloon, !balloonGone);
    // Hiding the check is not enough: the size step below still reads it, so a tick left from an
    // earlier mailing date would go on setting the balloon bit.
    if (balloonGone) {
        setChecked(kBalloon, false);
    }
    const bool nonMachinable = checked(kNonMachinable);
    // Three facts drive the caption, the check and the sort below: the DSCF radio, the
    // nonmachinable check and the kRate027 date. Keep the conditions in step, or the caption will
    // name a different sort from the one stored.
    const bool scfRadio = choice(kEntry) == kDestinationScfRadio;
    const bool fiveDigit = since(switch_date::kRate027);
    captionRadio(kEntry, kDestinationScfRadio, fiveDigit ? " 5-Digit" : " DSCF");
    // From kRate027 with the DSCF radio and a machinable piece the check reads SCF, and a tick
    // stores so::kScf. If the piece is nonmachinable it reads 3-Digit, and a tick stores
    // so::kThreeDigit.
    w_.setText(kScfCheck, fiveDigit && !(scfRadio && nonMachinable) ? " SCF" : " 3-Digit");
    // Before kRate027 a machinable piece has no choice to make here, so the check is disabled and
    // the sort stays at so::kSinglePiece.
    const bool scfUsable = scfRadio && (fiveDigit || nonMachinable);
    enableIf(kScfCheck, scfUsable);
    // Cleared so that an old tick does not come back into force when the check is enabled again.
    if (!scfUsable) {
        setChecked(kScfCheck, false);
    }
    // Kept aside and merged into indicatorsA further down, together with the other bits.
    int32_t sizeBit = 0;
    if (nonMachinable) {
        sizeBit = oversizeBalloon(kOversize, kBalloon);
    } else {
        // For a machinable piece the oversize check is disabled and not read, so a tick left on it
        // adds no bit; the balloon check alone decides.
        w_.disable(kOversize);
        w_.enable(kBalloon);
        sizeBit = checked(kBalloon) ? bit::kBalloon : 0;
    }
    // The sort set here is the default, which the DSCF cases below replace. They must therefore
    // come after this call.
    setCodes({.priceType = kCommercial,
              .mailClass = mc::kParcelSelect,
              .prep = nonMachinable ? pr::kNonmachinable : pr::kMachinable,
              .sort = so::kSinglePiece,
              .entry = codeOf(kDestinationEntries, choice(kEntry)).value_or(0)});
    setCode(s_.mailPiece, pc::kParcel);
    // Nonmachinable is tested first and so applies on both sides of kRate027. In either branch an
    // unticked check gives so::kFiveDigit; the branch decides just what a tick means.
    if (scfRadio && nonMachinable) {
        setCode(s_.mailSort, checked(kScfCheck) ? so::kThreeDigit : so::kFiveDigit);
    } else if (scfRadio && fiveDigit) {
        setCode(s_.mailSort, checked(kScfCheck) ? so::kScf : so::kFiveDigit);
    }
    if (checked("?OPT_C_PS_DST:SPECIALHANDLING")) {
        s_.indicatorsA |= bit::kSpecialHandling;
    }
    s_.indicatorsA |= sizeBit;
    if (since(switch_date::kRate023) && checked("?CHCK_C_PS:DIMWTNONRECT")) {
        s_.indicatorsA |= bit::kNonRectangular;
    }
    // Runs after the frame and the indicators are settled and before the rating is requested. It
    // does nothing unless the dimensions group is visible and the date has reached kRate027.
    nonstandardStep();
    requestCompute();
    return false;
}

bool OptionRoutines::parcelSelectPresortOptions() {
    constexpr std::string_view kBalloon = "?OPT_C_PS_PRS:BALLOON";
    beginTab(kPresortFrame);
    setService(since(switch_date::kRate017) ? "Commercial -- Parcel Select Ground"
                                            : "Commercial -- Parcel Select Presort");
    s_.indicatorsA = 0;
    s_.indicatorsB = 0;
    const bool balloonGone = since(switch_date::kRate022);
    showIf(kBalloon, !balloonGone);
    // Must come before the oversizeBalloon call at the end, which is handed this same check.
    if (balloonGone) {
        setChecked(kBalloon, false);
    }
    setCodes({.priceType = kCommercial, .mailClass = mc::kParcelSelect});
    setCode(s_.mailPiece, pc::kParcel);
    const int sortRadio = choice("?OPT_C_PS_PRS:SORT");
    // Radio 3, for example, gives presorted, NDC sort and ONDC entry in one step. A radio without
    // a row skips the call.
    if (const PresortRow* row = rowOf(kPresortRows, sortRadio)) {
        setCodes(row->codes);
    }
    w_.setText(label::kDimCaption, "Dimensional Weight");
    w_.setText(label::kDimResultPrompt, "Eff. Volume");
    // The nonrectangular check counts for sort radio 1 alone, from kRate023 on; under the other
    // sorts a tick on it is ignored.
    if (sortRadio == 1 && since(switch_date::kRate023) && checked("?CHCK_C_PSG:DIMWTNONRECT")) {
        s_.indicatorsA |= bit::kNonRectangular;
    }
    s_.indicatorsA |= oversizeBalloon("?OPT_C_PS_PRS:OVERSIZE", kBalloon);
    nonstandardStep();
    requestCompute();
    return false;
}

// The common body of the two routines below. The entry is en::kNone for both, and the sort radio
// gives preparation and sort together: radio 3 stores pr::kPresorted with so::kFiveDigit.
void OptionRoutines::commercialMediaLibrary(const MediaLibraryTab& tab) {
    beginTab(kHiddenRateTypeFrame);
    tabCodes(tab.service,
             {.priceType = kCommercial, .mailClass = tab.mailClass, .entry = en::kNone});
    pieceFrom(tab.pieceOption, kFlatOrParcel);
    if (const PresortRow* row = rowOf(kMediaSorts, choice(tab.sortOption))) {
        setCodes(row->codes);
    }
    requestCompute();
}

bool OptionRoutines::commercialMediaMailOptions() {
    commercialMediaLibrary(kCommercialMedia);
    return false;
}

bool OptionRoutines::commercialLibraryMailOptions() {
    commercialMediaLibrary(kCommercialLibrary);
    return false;
}

bool OptionRoutines::boundPrintedMatterOptions() {
    constexpr std::string_view kFullService = "?CHCK_C_BB:FULLSERVINTELMAIL";
    // Runs before the sort and entry radios are read, because a rule can carry a moveTo that
    // replaces a selection no longer offered. Read earlier, the radio could still name the
    // withdrawn choice.
    applyDateRules(kBpmDateRules);
    beginTab(kHiddenRateTypeFrame);
    tabCodes("Commercial -- Bound Printed Matter",
             {.priceType = kCommercial, .mailClass = mc::kBoundPrintedMatter});
    const int sortRadio = choice(kBpmSort);
    // Radio 1 is the nonpresorted row in both sort tables, so the test holds on either side of
    // kRate016.
    const bool entryHidden = sortRadio == 1;
    showIf(kBpmEntry, !entryHidden);
    pieceFrom("?OPT_C_BB:PIECE", kFlatOrParcel);
    const bool parcel = choice("?OPT_C_BB:PIECE") == 2;
    // Unticked before the check is read below, so a parcel does not carry the full-service bit
    // from an earlier flat.
    if (parcel) {
        setChecked(kFullService, false);
    }
    showIf(kFullService, !parcel);
    // A default for a radio without a row in the table in force, such as 6 before kRate016; a
    // matching row replaces it.
    setCode(s_.mailSort, so::kSinglePiece);
    // The tables have six and five rows, so they are different array types. The explicit span on
    // one side gives both arms a common type.
    const std::span<const PresortRow> sorts =
        since(switch_date::kRate016) ? std::span<const PresortRow>(kBpmSorts) : kBpmSortsBefore016;
    if (const PresortRow* row = rowOf(sorts, sortRadio)) {
        setCodes(row->codes);
    }
    // Set first so that a hidden entry option leaves en::kNone, whatever radio is still selected
    // in it.
    setCode(s_.mailEntry, en::kNone);
    if (!entryHidden) {
        setCodes({.entry = codeOf(kBpmEntries, choice(kBpmEntry)).value_or(0)});
    }
    if (checked(kFullService)) {
        s_.indicatorsA |= bit::kFullService;
    }
    requestCompute();
    return false;
}

bool OptionRoutines::parcelReturnOptions() {
    // The dimension mode, the query, its parameters and the extras are emptied and the lists
    // redrawn before the tab begins. The codes below must come after this, or the reset would work
    // against them.
    s_.dimMode = dim_mode::kNone;
    frame_.query().Reset();
    frame_.queryParams().free();
    frame_.extras().free();
    frame_.redrawLists();
    beginTab(kReturnFrame);
    // The flag that means Commercial Base on the Priority Mail tabs selects destination entry
    // here; zero means full network.
    const bool destination = s_.rateTypeFirst != 0;
    setService(destination ? "Commercial -- Parcel Return Destination Entry"
                           : "Commercial -- Parcel Return Full Network");
    s_.indicatorsA = 0;
    s_.indicatorsB = 0;
    showIf(label::kReturnEntry, destination);
    showIf("?CHCK_C_PR:NONMACHINABLE", destination);
    const int32_t sizeBit = oversizeBalloon("?CHCK_C_PR:OVERSIZE", "?CHCK_C_PR:BALLOON");
    setCodes({.priceType = kCommercial, .mailClass = mc::kParcelReturn, .sort = so::kSinglePiece});
    setCode(s_.mailPiece, pc::kParcel);
    // Full network ignores the nonmachinable check and the entry radio, both hidden above, and
    // stores fixed codes. With destination entry, radio 2 gives en::kRscf and an unmatched radio
    // gives 0.
    if (destination) {
        setCode(s_.mailPrep,
                checked("?CHCK_C_PR:NONMACHINABLE") ? pr::kNonmachinable : pr::kMachinable);
        setCodes({.entry = codeOf(kReturnEntries, choice(label::kReturnEntry)).value_or(0)});
    } else {
        setCodes({.prep = pr::kNone, .entry = en::kNone});
    }
    s_.indicatorsA |= sizeBit;
    requestCompute();
    return false;
}

}  // namespace qm::tariffdesk::options

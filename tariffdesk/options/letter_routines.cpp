// The commercial tabs of presorted letters and flats: First-Class Mail, First-Class Package
// Service and Standard / Marketing Mail.

#include <algorithm>
#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"

namespace qm::tariffdesk::options {

namespace {

namespace pc = qm::tariff::piece;
namespace mc = qm::tariff::mail_class;
namespace pr = qm::tariff::prep;
namespace so = qm::tariff::sort;
namespace en = qm::tariff::entry;
namespace pt = qm::tariff::price_type;

// ---- Commercial First-Class Mail ----

constexpr std::string_view kFcmPiece = "?OPT_C_FCM:PIECE";
constexpr std::string_view kFcmPrep = "?OPT_C_FCM:PREP";
constexpr std::string_view kFcmNonMachinable = "?CHCK_C_FCM:NONMACHINABLE";
constexpr std::string_view kFcmAutomation = "?CHCK_C_FCM:AUTOMATION";
// From kRate026 this prompt tells whether the chosen sorts are automation or not; its text is
// rewritten on each run.
constexpr std::string_view kFcmAutomationPrompt = "?PRMP_C_FCM:PREP:AUTOM";
constexpr std::string_view kFcmFullService = "?CHCK_C_FCM:FULLSERVINTELLMAIL";
constexpr TabFrame kFcmFrame{.captions = RateTypeCaptions{rate_type::kProfit, true},
                             .unit = Unit::Ounces};
namespace fcm_shape {
// Values are the radio numbers of the piece group. A choice of 0 means that no radio is chosen,
// and the routines test for it.
constexpr int kCard = 1;
constexpr int kLetter = 2;
constexpr int kFlat = 3;
constexpr int kResidual = 4;
}  // namespace fcm_shape

// ---- First-Class Package Service ----

constexpr TabFrame kPackageFrame{.captions = RateTypeCaptions{rate_type::kPackage, true},
                                 .unit = Unit::Ounces};
// One row per preparation radio: the preparation and sort codes that it sets together.
struct PrepSort {
    int radio;
    int prep;
    int sort;
};
// Radio 1 stands for mixed ADC and single pieces alike, so it is the only row without a presort
// preparation.
constexpr PrepSort kPackagePresorts[] = {
    {1, pr::kNone, so::kMixedAdc},
    {2, pr::kPresorted, so::kAdc},
    {3, pr::kPresorted, so::kThreeDigit},
    {4, pr::kPresorted, so::kFiveDigit},
};

// ---- Standard / Marketing Mail ----

constexpr std::string_view kStdPiece = "?OPT_C_STD:PIECE";
constexpr std::string_view kStdSort = "?OPT_C_STD:SORT";
constexpr std::string_view kStdAutomation = "?OPT_C_STD:AUTOM";
constexpr std::string_view kStdEntry = "?OPT_C_STD:ENTRY";
constexpr std::string_view kStdNonMachinable = "?CHCK_C_STD:NONMACHINABLE";
constexpr std::string_view kStdDetachedLabel = "?CHCK_C_STD:DETACHEDLABEL";
constexpr std::string_view kStdNonBarcoded = "?CHCK_C_STD:NONBARCODED";
constexpr std::string_view kStdFullService = "?CHCK_C_STD:FULLSERVINTELLMAIL";
constexpr std::string_view kStdDirectContainer = "?CHCK_C_STD:DIRECTCONTAINER";
constexpr std::string_view kStdDetachedMarketing = "?CHCK_C_STD:DETACHEDMKTLABEL";
constexpr std::string_view kStdContainerPrompt = "?PRMP:SORT:DFSS:CONTAINER";
constexpr TabFrame kStandardFrame{.captions = RateTypeCaptions{rate_type::kProfit, false},
                                  .unit = Unit::Ounces};
namespace std_shape {
constexpr int kLetter = 1;
constexpr int kFlat = 2;
constexpr int kMarketingParcel = 3;
constexpr int kParcel = 4;
constexpr int kCustomized = 5;
}  // namespace std_shape
constexpr int kAutomationChosen = 1;
constexpr int kDfssEntryRadio = 4;
constexpr int kSaturationRadio = 19;
// Counts every radio of the carrier-route block, including those a rule set hides. With no sort
// chosen the radio is 0 and the answer is false.
constexpr bool isCarrierRoute(int sortRadio) {
    return sortRadio >= 9 && sortRadio <= 19;
}

// Sort radios 1 to 3 mean different levels for different shapes; the family says which three codes
// they stand for.
enum class SortFamily { None, Aadc, Adc, Ndc };

// The sort code of each sort radio before 05-31-2015 and from that date; 0 gives none (the
// sort stays "?5A?"). Radios 1 to 3 take their code from the shape's family.
struct SortCode {
    int radio;
    int before016;
    int since016;
};
// A zero marks a radio that the rule set gives no code. Radio 10, for example, is the FSS facility
// sort under the earlier rules and the bundles sort under the later ones, while radio 11 has a
// code only under the earlier.
constexpr SortCode kSortCodes[] = {
    {4, so::kFiveDigit, so::kFiveDigit},
    {5, so::kFiveDigitFssFacility, so::kFiveDigitFssPallet},
    {6, so::kFiveDigitFssScheme, so::kFiveDigitFssOther},
    {7, 0, so::kFssFacilityContainer},
    {8, 0, so::kFssSchemeContainer},
    {9, so::kCarrierRouteBasic, so::kCarrierRouteBasic},
    {10, so::kCarrierRouteBasicFssFacility, so::kCarrierRouteBasicBundles},
    {11, so::kCarrierRouteBasicFssScheme, 0},
    {12, so::kCarrierRouteHighDensity, so::kCarrierRouteHighDensity},
    {13, so::kCarrierRouteHighDensityFssFacility, so::kCarrierRouteHighDensityBasicBundles},
    {14, so::kCarrierRouteHighDensityFssScheme, 0},
    {15, so::kCarrierRouteHighDensityPlus, so::kCarrierRouteHighDensityPlus},
    {16, so::kCarrierRouteHighDensityPlusFssFacility, 0},
    {17, so::kCarrierRouteHighDensityPlusFssScheme, 0},
    {18, so::kCarrierRouteEddm, so::kCarrierRouteEddm},
    {19, so::kCarrierRouteSaturation, so::kCarrierRouteSaturation},
};
constexpr RadioCode kStdEntries[] = {
    {1, en::kNone}, {2, en::kDndc}, {3, en::kDscf}, {4, en::kDfss}, {5, en::kDdu}};

// The caller must pass a radio from 1 to 3, since the number less one indexes the array unchecked.
// For Ndc, radio 2 gives codes[1], the NDC sort. SortFamily::None has no row and gives 0, which
// standardCodes takes as no code.
int familyCode(SortFamily family, int sortRadio) {
    struct FamilyCodes {
        SortFamily family;
        int codes[3];
    };
    constexpr FamilyCodes kFamilies[] = {
        {SortFamily::Aadc, {so::kMixedAadc, so::kAadc, so::kThreeDigit}},
        {SortFamily::Ndc, {so::kMixedNdc, so::kNdc, so::kScf}},
        {SortFamily::Adc, {so::kMixedAdc, so::kAdc, so::kThreeDigit}},
    };
    for (const FamilyCodes& f : kFamilies) {
        if (f.family == family) {
            return f.codes[sortRadio - 1];
        }
    }
    return 0;
}

// The sort radios that a later rate case gives other captions.
struct SortCaption {
    int radio;
    std::string_view before016;
    std::string_view since016;
};
// The captions of radios 1 to 3 change with the shape instead, and standardCheckOptions sets them.
constexpr SortCaption kSortCaptions[] = {
    {5, " Facility", " Pallet"},
    {6, " Scheme", " Other"},
    {10, " Facility", " Bndl/Pallet"},
    {13, " Facility", " Hi-Dens.- CR Bndls/Pallet"},
};

}  // namespace

// ---- Commercial First-Class Mail ----------------------------------------------------------

bool OptionRoutines::commercialFirstClassOptions() {
    // Runs in two passes. The first shows, hides and corrects the controls; the second reads them
    // and writes the codes. The order matters because the first pass may clear a check or move a
    // choice that the second one reads.
    const bool late = since(switch_date::kRate026);
    beginTab(kFcmFrame);
    // These are defaults that the steps below overwrite. With no preparation chosen, for instance,
    // the sort stays presorted.
    tabCodes("Commercial -- First-Class Mail", {.priceType = pt::kCommercial,
                                                .mailClass = mc::kFirstClassMail,
                                                .prep = pr::kMachinable,
                                                .sort = so::kPresorted,
                                                .entry = en::kNone});
    bool nonMachinableShown = false;
    bool fullServiceShown = true;
    bool automationShown = false;
    const int shape = choice(kFcmPiece);
    const bool residual = shape == fcm_shape::kResidual;
    const bool flat = shape == fcm_shape::kFlat;
    const bool lateLetter = late && shape == fcm_shape::kLetter;

    // Before kRate019 the 3-Digit radio is open to every shape, from then on to flats only. From
    // kRate026 a letter gets it as well if it is non-machinable and not automation.
    bool threeDigit = true;
    if (late) {
        threeDigit = flat || (shape == fcm_shape::kLetter && !checked(kFcmAutomation) &&
                              checked(kFcmNonMachinable));
    } else if (since(switch_date::kRate019)) {
        threeDigit = flat;
    }
    enableRadio(kFcmPrep, 4, threeDigit);
    // Enabled anew on each run, because the branch for late letters without automation may have
    // disabled it on the run before.
    enableRadio(kFcmPrep, 5, true);
    if (shape == fcm_shape::kLetter) {
        nonMachinableShown = true;
        automationShown = late;
    } else if (shape != 0) {
        // Both checks belong to letters. They are cleared, not just hidden, so that they can't
        // affect another shape's codes. With no shape chosen they keep their state.
        setChecked(kFcmAutomation, false);
        setChecked(kFcmNonMachinable, false);
    }
    if (residual) {
        choose(kFcmPrep, 1);
    }
    captionRadio(kFcmPrep, 1, residual ? "Automation" : "Presorted");
    // The choice leaves radio 1 before the radio is hidden, so a late letter never keeps an
    // invisible choice.
    if (lateLetter) {
        moveChoice(kFcmPrep, 1, 2);
    }
    showRadio(kFcmPrep, 1, !lateLetter);
    showIf(kFcmAutomationPrompt, !lateLetter);
    // Full service does not go with radio 1, so the check is cleared before its state is read for
    // the indicator bits.
    if (choice(kFcmPrep) == 1) {
        fullServiceShown = false;
        setChecked(kFcmFullService, false);
        automationShown = automationShown && !late;
    }
    if (lateLetter && checked(kFcmAutomation)) {
        nonMachinableShown = false;
    }
    showIf(kFcmNonMachinable, nonMachinableShown);
    showIf(kFcmFullService, fullServiceShown);
    showIf(kFcmAutomation, automationShown);
    if (late) {
        w_.setText(kFcmAutomationPrompt,
                   checked(kFcmAutomation) ? " Automation" : " NonAutomation");
    }
    // A late letter without automation: the machinable and non-machinable letters sort apart.
    const bool lateNonAutomation = lateLetter && automationShown && !checked(kFcmAutomation);
    const bool nonMachinable = checked(kFcmNonMachinable);
    if (residual) {
        choose(kFcmPrep, 1);
    } else if (lateNonAutomation) {
        // A machinable letter sorts to Mixed AADC or AADC; a non-machinable one to Mixed ADC,
        // 3-Digit or 5-Digit. That is why radios 3 and 5 are enabled in opposite cases here, while
        // radio 4 was settled above.
        captionRadio(kFcmPrep, 2, nonMachinable ? " Mixed ADC " : " Mixed AADC");
        captionRadio(kFcmPrep, 3, " AADC");
        enableRadio(kFcmPrep, 3, !nonMachinable);
        enableRadio(kFcmPrep, 5, nonMachinable);
    } else {
        captionRadio(kFcmPrep, 2, flat ? " Mixed ADC " : " Mixed AADC");
        captionRadio(kFcmPrep, 3, flat ? " ADC " : " AADC");
        enableRadio(kFcmPrep, 3, true);
    }
    for (int r = 2; r <= 5; ++r) {
        showRadio(kFcmPrep, r, !residual);
    }
    switch (shape) {
        case fcm_shape::kCard:
            setCode(s_.mailPiece, pc::kCard);
            break;
        case fcm_shape::kLetter:
            setCode(s_.mailPiece, pc::kLetter);
            if (nonMachinable) {
                setCode(s_.mailPrep, pr::kNonmachinable);
            }
            // Must follow the non-machinable test: choosing automation hides that check without
            // clearing it, so both can be set, and automation has to win.
            if (late && checked(kFcmAutomation)) {
                setCode(s_.mailPrep, pr::kAutomation);
            }
            break;
        case fcm_shape::kFlat:
            setCode(s_.mailPiece, pc::kLargeEnvelope);
            setCode(s_.mailPrep, pr::kNonautomation);
            break;
        case fcm_shape::kResidual:
            setCode(s_.mailPiece, pc::kResidualLetter);
            setCode(s_.mailPrep, pr::kPresorted);
            break;
        default:
            break;
    }
    const int prepRadio = choice(kFcmPrep);
    // Radios 2 to 5 imply automation for every shape except a late letter without it. Such a
    // letter keeps the machinable or non-machinable preparation set before. A flat on radio 3
    // changes here from nonautomation to automation.
    if (prepRadio >= 2 && prepRadio <= 5 && !lateNonAutomation) {
        setCode(s_.mailPrep, pr::kAutomation);
    }
    // A late non-machinable letter on radio 2 gets Mixed ADC, as a flat does, in step with the
    // caption set above.
    const int mixed = flat || (lateNonAutomation && nonMachinable) ? so::kMixedAdc : so::kMixedAadc;
    const RadioCode sorts[] = {
        {1, so::kPresorted},  {2, mixed},          {3, flat ? so::kAdc : so::kAadc},
        {4, so::kThreeDigit}, {5, so::kFiveDigit}, {6, so::kSinglePiece}};
    if (const std::optional<int> sort = codeOf(sorts, prepRadio)) {
        setCode(s_.mailSort, *sort);
    }
    // Single pieces are rated as machinable whatever the shape gave, so this comes after the shape
    // and automation steps.
    if (prepRadio == 6) {
        setCode(s_.mailPrep, pr::kMachinable);
    }
    // A residual letter was forced to radio 1, for which the table gives the presorted sort. Its
    // real codes therefore have to be written after the table is read.
    if (residual) {
        setCode(s_.mailSort, so::kResidualSinglePiece);
        setCode(s_.mailPrep, pr::kAutomation);
    }
    if (checked(kFcmFullService)) {
        s_.indicatorsA |= bit::kFullService;
    }
    requestCompute();
    return false;
}

// ---- First-Class Package Service ----------------------------------------------------------

bool OptionRoutines::firstClassPackageOptions() {
    // From kRate017 there is one commercial price and every parcel is a single piece, so the
    // preparation radios are not read. Before that the rate type sets the price and the radios set
    // preparation and sort.
    constexpr std::string_view kSurcharge = "?CHCK_C_FCP:ADDSURCHARGE";
    beginTab(kPackageFrame);
    const bool single = since(switch_date::kRate017);
    tabCodes(single ? std::string("Commercial -- First-Class Package Service")
                    : commercialPrompt("First-Class Package Service"),
             {.mailClass = mc::kFirstClassPackage, .entry = en::kNone});
    setCode(s_.mailPiece, pc::kParcel);
    if (single) {
        setCodes({.priceType = pt::kCommercial, .prep = pr::kNone, .sort = so::kSinglePiece});
        // Clears the second rate type, which the single price has no use for and which the earlier
        // rules read as Plus.
        s_.rateTypeSecond = 0;
        w_.unhide(kSurcharge);
    } else {
        setCodes({.priceType = commercialPrice()});
        const bool plus = s_.rateTypeSecond != 0;
        // The surcharge does not apply to Plus. The check is cleared as well as hidden because the
        // test at the end looks only at its state.
        if (plus) {
            setChecked(kSurcharge, false);
        }
        showIf(kSurcharge, !plus);
        const int radioChosen = choice("?OPT_C_FCP:PREP");
        // Radio 3 gives the presorted preparation with the 3-digit sort. If no radio is chosen no
        // row matches, and both codes stay as they were.
        for (const PrepSort& row : kPackagePresorts) {
            if (row.radio == radioChosen) {
                setCodes({.prep = row.prep, .sort = row.sort});
            }
        }
    }
    if (checked(kSurcharge)) {
        s_.indicatorsA |= bit::kIrregularSurcharge;
    }
    requestCompute();
    return false;
}

// ---- Standard / Marketing Mail ------------------------------------------------------------

bool OptionRoutines::standardMailOptions() {
    // The later rules have a routine of their own; everything below holds only before kRate016.
    if (since(switch_date::kRate016)) {
        return marketingMailOptions();
    }
    standardSortCaptions();
    for (int r : {11, 13, 14, 16, 17}) {
        showRadio(kStdSort, r, true);
    }
    // Radios 7 and 8 were just hidden and have no code under these rules, so a choice left on them
    // moves to the facility or scheme radio.
    moveChoice(kStdSort, 7, 5);
    moveChoice(kStdSort, 8, 6);
    beginTab(kStandardFrame);
    setService(s_.rateTypeFirst != 0 ? "Standard Mail -- Regular" : "Standard Mail -- Nonprofit");
    // Cleared before the steps below, which only add bits; a check turned off since the last run
    // would otherwise leave its bit behind.
    s_.indicatorsA = 0;
    const bool carrierRoute = isCarrierRoute(choice(kStdSort));
    // The sorts are corrected first because the full-service and label rules read the sort radio.
    // The codes come last, as they read every control.
    standardSortOptions();
    standardFullService();
    standardCheckOptions(false);
    standardCodes(carrierRoute, false);
    return false;
}

// The rules from kRate016. It follows the same steps as standardMailOptions but passes true to the
// shared ones, which selects the later sort codes and the wider label rules.
bool OptionRoutines::marketingMailOptions() {
    // If this returns true the routine ends at once and passes true on, with no codes written and
    // no computation requested here. False at the end means that it ran through.
    if (applyRateCaseOptions()) {
        return true;
    }
    standardSortCaptions();
    const bool late = since(switch_date::kRate026);
    if (since(switch_date::kRate028)) {
        showRadio(kStdSort, 10, false);
        showRadio(kStdSort, 13, false);
    } else if (!late) {
        showRadio(kStdSort, 13, false);
    }
    // These three have no sort code under the later rules, so they are hidden and a choice on them
    // moves below to the matching plain density: 14 to 12, and 16 and 17 to 15.
    for (int r : {14, 16, 17}) {
        showRadio(kStdSort, r, false);
    }
    moveChoice(kStdSort, 11, 10);
    moveChoice(kStdSort, 14, 12);
    // From kRate026 radio 13 is not moved here.
    if (!late) {
        moveChoice(kStdSort, 13, 12);
    }
    moveChoice(kStdSort, 16, 15);
    moveChoice(kStdSort, 17, 15);
    beginTab(kStandardFrame);
    const std::string name = since(switch_date::kRate019) ? "Marketing Mail" : "Standard Mail";
    setService(name + (s_.rateTypeFirst != 0 ? " -- Regular" : " -- Nonprofit"));
    s_.indicatorsA = 0;
    const bool carrierRoute = isCarrierRoute(choice(kStdSort));
    marketingSortOptions();
    standardFullService();
    standardCheckOptions(true);
    standardCodes(carrierRoute, true);
    return false;
}

// The sort captions of the rule set in force, and the radios that no rule set shows.
void OptionRoutines::standardSortCaptions() {
    const bool newer = since(switch_date::kRate016);
    for (const SortCaption& c : kSortCaptions) {
        captionRadio(kStdSort, c.radio, newer ? c.since016 : c.before016);
    }
    w_.hide(kStdContainerPrompt);
    // Radios 7 and 8 stay hidden under both rule sets, along with the prompt that heads them.
    showRadio(kStdSort, 7, false);
    showRadio(kStdSort, 8, false);
    if (newer) {
        showRadio(kStdSort, 11, false);
    }
}

// Under the earlier rules the FSS entry and sorts are for flats only. Choices on them are moved to
// a plain counterpart before the radios are disabled, so no choice is left on a disabled radio.
void OptionRoutines::standardSortOptions() {
    const int shape = choice(kStdPiece);
    const bool notFlat = shape != std_shape::kFlat;
    const bool parcelLike = shape >= std_shape::kMarketingParcel && shape <= std_shape::kCustomized;
    if (notFlat) {
        moveChoice(kStdEntry, kDfssEntryRadio, 5);
        // No target is also a source, so a choice moves once at most: for a letter, 13 becomes 12
        // and stays there.
        for (auto [from, to] :
             {std::pair{5, 4}, {6, 4}, {10, 9}, {11, 9}, {13, 12}, {14, 12}, {16, 15}, {17, 15}}) {
            moveChoice(kStdSort, from, to);
        }
    }
    enableRadio(kStdEntry, kDfssEntryRadio, !notFlat);
    for (int r : {5, 6, 10, 11, 13, 14, 16, 17}) {
        enableRadio(kStdSort, r, !notFlat);
    }
    // Parcels and customized pieces have no carrier-route sorts. Anything above 5-Digit falls back
    // to it, while 0, nothing chosen, is left alone.
    if (parcelLike && choice(kStdSort) > 4) {
        choose(kStdSort, 4);
    }
    for (int r : {9, 12, 15, 18, 19}) {
        enableRadio(kStdSort, r, !parcelLike);
    }
}

// Here the date and not the shape decides on the FSS entry and sorts 5 to 8: from kRate019 they
// are off for everyone, and choices move to the DDU entry and the 5-Digit sort.
void OptionRoutines::marketingSortOptions() {
    const int shape = choice(kStdPiece);
    const bool fssOff = since(switch_date::kRate019);
    const bool parcelLike = shape >= std_shape::kMarketingParcel && shape <= std_shape::kCustomized;
    if (fssOff) {
        moveChoice(kStdEntry, kDfssEntryRadio, 5);
        for (int r = 5; r <= 8; ++r) {
            moveChoice(kStdSort, r, 4);
        }
    }
    enableRadio(kStdEntry, kDfssEntryRadio, !fssOff);
    for (int r = 5; r <= 8; ++r) {
        enableRadio(kStdSort, r, !fssOff);
    }
    // Enabled first and disabled again below from kRate026, so the radio is usable only under the
    // rules before that date.
    enableRadio(kStdSort, 10, true);
    enableRadio(kStdSort, 11, false);
    if (since(switch_date::kRate026)) {
        for (int r : {10, 13}) {
            enableRadio(kStdSort, r, false);
            showRadio(kStdSort, r, false);
        }
    } else {
        enableRadio(kStdSort, 13, false);
    }
    for (int r : {14, 16, 17}) {
        enableRadio(kStdSort, r, false);
    }
    // Has to follow the date rules, which may have moved the choice already; it then catches the
    // carrier-route sorts, 9 and up, for parcels.
    if (parcelLike && choice(kStdSort) > 4) {
        choose(kStdSort, 4);
    }
    for (int r : {9, 12, 15, 18, 19}) {
        enableRadio(kStdSort, r, !parcelLike);
    }
}

// Full service is offered for letters and flats that are automation or carrier route, except flats
// on the saturation sort. A letter on radio 19 gets it without automation; a flat on 19 doesn't
// get it even with automation. When hidden, the check is cleared so that standardCodes can't set
// its bit.
void OptionRoutines::standardFullService() {
    const int shape = choice(kStdPiece);
    const int sort = choice(kStdSort);
    const bool automation = choice(kStdAutomation) == kAutomationChosen;
    const bool lettersOrFlats = shape == std_shape::kLetter || shape == std_shape::kFlat;
    const bool saturatedFlat = shape == std_shape::kFlat && sort == kSaturationRadio;
    const bool shown = lettersOrFlats && (isCarrierRoute(sort) || automation) && !saturatedFlat;
    showIf(kStdFullService, shown);
    if (!shown) {
        setChecked(kStdFullService, false);
    }
}

void OptionRoutines::standardCheckOptions(bool marketing) {
    const bool nonProfit = s_.rateTypeSecond != 0;
    // The plain parcel shape exists only while the second rate type is set. Otherwise a choice on
    // it moves to the marketing parcel, and so the shape is read only after this step.
    showRadio(kStdPiece, std_shape::kParcel, nonProfit);
    if (!nonProfit) {
        moveChoice(kStdPiece, std_shape::kParcel, std_shape::kMarketingParcel);
    }
    const int shape = choice(kStdPiece);
    const bool automation = choice(kStdAutomation) == kAutomationChosen;
    const bool lettersOrFlats = shape == std_shape::kLetter || shape == std_shape::kFlat;
    w_.setText(kStdNonMachinable, shape == std_shape::kParcel ? " Irregular" : " Non-machinable");
    // Flats and marketing parcels never have this check, and letters have it only without
    // automation. For a plain parcel the same box reads as irregular.
    const bool nonMachinableHidden = shape == std_shape::kFlat ||
                                     shape == std_shape::kMarketingParcel ||
                                     (lettersOrFlats && automation);
    showIf(kStdNonMachinable, !nonMachinableHidden);
    if (nonMachinableHidden) {
        setChecked(kStdNonMachinable, false);
    }
    const bool parcels = shape >= std_shape::kMarketingParcel && shape <= std_shape::kCustomized;
    // The automation choice and the non-barcoded check take turns: parcels and customized pieces
    // get the check, letters and flats the choice. With no shape chosen both stay as they are.
    if (parcels || lettersOrFlats) {
        showIf(kStdNonBarcoded, parcels);
        showIf(kStdAutomation, !parcels);
        if (!parcels) {
            setChecked(kStdNonBarcoded, false);
        }
    }
    if (!w_.hidden(kStdNonBarcoded) && checked(kStdNonBarcoded)) {
        s_.indicatorsA |= bit::kNonBarcoded;
    }
    const int sort = choice(kStdSort);
    // The earlier rules allow detached labels only for flats on the saturation sort; the later
    // ones have a longer list of sorts and two more checks.
    if (!marketing) {
        const bool shown = shape == std_shape::kFlat && sort == kSaturationRadio;
        showIf(kStdDetachedLabel, shown);
        if (!shown) {
            setChecked(kStdDetachedLabel, false);
        } else if (checked(kStdDetachedLabel)) {
            s_.indicatorsA |= bit::kDetachedLabel;
        }
    } else {
        marketingLabelChecks(shape, sort);
    }
    // These captions have to agree with the family that standardCodes picks, since the same radio
    // is turned into a code there. Letters that are automation or machinable read AADC,
    // non-machinable letters and flats ADC, and parcels NDC and SCF.
    const bool ndc = shape == std_shape::kMarketingParcel || shape == std_shape::kParcel;
    captionRadio(kStdSort, 1, ndc ? " Mixed NDC" : " Mixed ADC");
    captionRadio(kStdSort, 2, ndc ? " NDC" : " ADC");
    captionRadio(kStdSort, 3, ndc ? " SCF" : " 3-Digit");
    if (shape == std_shape::kLetter && (automation || !checked(kStdNonMachinable))) {
        captionRadio(kStdSort, 1, " Mixed AADC");
        captionRadio(kStdSort, 2, " AADC");
    }
}

// Detached labels and the direct container: flats on carrier-route sorts only.
void OptionRoutines::marketingLabelChecks(int shape, int sort) {
    const bool late = since(switch_date::kRate026);
    const bool newest = since(switch_date::kRate028);
    // The two lists differ only in radio 13, which counts from kRate026. Radios 11, 14, 16 and 17
    // are in neither, as the later rules give them no code.
    constexpr int kLateSorts[] = {9, 10, 12, 13, 15, 18, 19};
    constexpr int kEarlySorts[] = {9, 10, 12, 15, 18, 19};
    const bool listed = late ? std::ranges::find(kLateSorts, sort) != std::end(kLateSorts)
                             : std::ranges::find(kEarlySorts, sort) != std::end(kEarlySorts);
    const bool labels = shape == std_shape::kFlat && listed;
    // The direct container needs what the labels need and the kRate028 rules as well.
    const bool container = labels && late && newest;
    showIf(kStdDetachedLabel, labels);
    showIf(kStdDetachedMarketing, labels);
    showIf(kStdDirectContainer, container);
    if (!labels) {
        setChecked(kStdDetachedLabel, false);
        setChecked(kStdDetachedMarketing, false);
    }
    if (newest && !container) {
        setChecked(kStdDirectContainer, false);
    }
    // A piece carries one kind of detached label. If both checks are set the first wins and the
    // other is cleared, so at most one of the two bits is added.
    if (labels && checked(kStdDetachedLabel)) {
        setChecked(kStdDetachedMarketing, false);
        s_.indicatorsA |= bit::kDetachedLabel;
    } else if (labels && checked(kStdDetachedMarketing)) {
        setChecked(kStdDetachedLabel, false);
        s_.indicatorsA |= bit::kDetachedMarketingLabel;
    }
    if (newest) {
        // The bit is taken out first and set again only if the check is shown and on.
        s_.indicatorsA &= ~bit::kDirectContainer;
        if (container && checked(kStdDirectContainer)) {
            s_.indicatorsA |= bit::kDirectContainer;
        }
    }
}

// Class, piece, preparation, sort and entry of both rule sets.
void OptionRoutines::standardCodes(bool carrierRoute, bool marketing) {
    // Each field starts as a marker with its position, "?1?" for the price type to "?6?" for the
    // entry, so one that gets no code below can be recognised. The order of the array sets these
    // numbers.
    rt::FixedText<5>* fields[] = {&s_.priceType, &s_.mailClass, &s_.mailPiece,
                                  &s_.mailPrep,  &s_.mailSort,  &s_.mailEntry};
    for (size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = "?" + std::to_string(i + 1) + "?";
    }
    setCode(s_.priceType, pt::kCommercial);
    const int shape = choice(kStdPiece);
    const bool regular = s_.rateTypeFirst != 0;
    // Only the marketing parcel has class codes of its own; the other shapes share the Standard
    // ones.
    if (shape == std_shape::kMarketingParcel) {
        setCode(s_.mailClass, regular ? mc::kMarketingRegular : mc::kMarketingNonprofit);
    } else {
        setCode(s_.mailClass, regular ? mc::kStandardRegular : mc::kStandardNonprofit);
    }
    const bool automation = choice(kStdAutomation) == kAutomationChosen;
    const bool nonMachinable = checked(kStdNonMachinable);
    SortFamily family = SortFamily::None;
    switch (shape) {
        case std_shape::kLetter:
            setCode(s_.mailPiece, pc::kLetter);
            if (automation) {
                setCode(s_.mailPrep, pr::kAutomation);
                // Carrier route is asked before machinability: a non-machinable letter on a
                // carrier-route sort is coded nonautomation, not nonmachinable.
                family = SortFamily::Aadc;
            } else if (carrierRoute || nonMachinable) {
                setCode(s_.mailPrep, carrierRoute ? pr::kNonautomation : pr::kNonmachinable);
                family = SortFamily::Adc;
            } else {
                setCode(s_.mailPrep, pr::kMachinable);
                family = SortFamily::Aadc;
            }
            break;
        case std_shape::kFlat:
            setCode(s_.mailPiece, pc::kLargeEnvelope);
            // The engine rates flats, carrier-route ones too, only as automation or
            // nonautomation (it tells carrier route by the sort): a carrier-route preparation
            // would be refused.
            setCode(s_.mailPrep, automation ? pr::kAutomation : pr::kNonautomation);
            family = SortFamily::Adc;
            break;
        case std_shape::kMarketingParcel:
            setCode(s_.mailPiece, pc::kMarketingParcel);
            setCode(s_.mailPrep, carrierRoute ? pr::kCarrierRoute : pr::kPresorted);
            family = SortFamily::Ndc;
            break;
        case std_shape::kParcel:
            setCode(s_.mailPiece, pc::kParcel);
            setCode(s_.mailPrep, nonMachinable ? pr::kIrregular : pr::kMachinable);
            family = SortFamily::Ndc;
            break;
        case std_shape::kCustomized:
            setCode(s_.mailPiece, pc::kCustomMarketMail);
            setCode(s_.mailPrep, pr::kNone);
            break;
        default:
            break;
    }
    // This marker differs from "?5?" above and remains when the chosen sort has no code under the
    // rules in force.
    s_.mailSort = "?5A?";
    const int sort = choice(kStdSort);
    int code = 0;
    // The range check guards familyCode's array index.
    if (sort >= 1 && sort <= 3) {
        code = familyCode(family, sort);
    }
    // The table starts at radio 4, so it never replaces a family code. Radio 5 gives the FSS
    // pallet sort if marketing is true and the FSS facility sort otherwise.
    for (const SortCode& row : kSortCodes) {
        if (row.radio == sort) {
            code = marketing ? row.since016 : row.before016;
        }
    }
    if (code != 0) {
        setCode(s_.mailSort, code);
    }
    s_.mailEntry = "?6A?";
    if (const std::optional<int> e = codeOf(kStdEntries, choice(kStdEntry))) {
        setCode(s_.mailEntry, *e);
    }
    // A customized piece has fixed codes. They are written last so that they replace whatever the
    // sort and entry radios gave.
    if (shape == std_shape::kCustomized) {
        setCodes({.prep = pr::kNone, .sort = so::kSinglePiece, .entry = en::kNone});
    }
    // standardFullService has already cleared the check where the option isn't offered, so its
    // state can be used directly.
    if (checked(kStdFullService)) {
        s_.indicatorsA |= bit::kFullService;
    }
    requestCompute();
}

}  // namespace qm::tariffdesk::options

// Priority Mail Express and Priority Mail, retail and commercial, with the commercial
// Priority Mail sub-tabs: regional boxes, cubic, Critical Mail and Open and Distribute.

#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"

namespace qm::tariffdesk::options {

namespace {

namespace pc = qm::tariff::piece;
namespace en = qm::tariff::entry;
using qm::tariff::mail_class::kPriority;
using qm::tariff::mail_class::kPriorityExpress;
using qm::tariff::price_type::kCommercialBase;
using qm::tariff::price_type::kCommercialPlus;
using qm::tariff::price_type::kRetail;
using qm::tariff::sort::kSinglePiece;
constexpr int kNoPrep = qm::tariff::prep::kNone;

// Valid for both the Express and the Priority tables, which each pair radio 3 with pc::kParcel.
// Renumbering one table alone would break the parcel tests in the shared routines.
constexpr int kParcelRadio = 3;
// Has to match the large flat rate box in kPriorityPieces; it governs the military check and the
// piece that the check substitutes.
constexpr int kLargeBoxRadio = 9;

// The numbering differs from the Priority table after radio 4: here 5 is the legal envelope and 7
// the padded one, there 5 is padded and 6 legal. The tables cannot stand in for each other.
constexpr RadioCode kExpressPieces[] = {
    {1, pc::kLetter},
    {2, pc::kLargeEnvelope},
    {3, pc::kParcel},
    {4, pc::kFlatRateEnvelope},
    {5, pc::kFlatRateLegalEnvelope},
    {6, pc::kMediumFlatRateBox},
    {7, pc::kFlatRatePaddedEnvelope},
};
constexpr RadioCode kPriorityPieces[] = {
    {1, pc::kLetter},           {2, pc::kLargeEnvelope},          {3, pc::kParcel},
    {4, pc::kFlatRateEnvelope}, {5, pc::kFlatRatePaddedEnvelope}, {6, pc::kFlatRateLegalEnvelope},
    {7, pc::kSmallFlatRateBox}, {8, pc::kMediumFlatRateBox},      {9, pc::kLargeFlatRateBox},
    {10, pc::kKeysAndIds},  // only the retail tab offers it
};
constexpr RadioCode kRegionalPieces[] = {
    {1, pc::kRegionalBoxA}, {2, pc::kRegionalBoxB}, {3, pc::kRegionalBoxC}};
constexpr RadioCode kCubicPieces[] = {{1, pc::kCubicEnvelope}, {2, pc::kCubicParcel}};
// Critical Mail: the plain piece and the one with signature confirmation.
constexpr RadioCode kCriticalPieces[] = {{1, pc::kCriticalMailLetter}, {2, pc::kCriticalMailFlat}};
// Uses the same radio numbers as the unsigned table, so the signature check can switch tables
// without touching the selected radio.
constexpr RadioCode kCriticalSignedPieces[] = {{1, pc::kCriticalMailLetterSigned},
                                               {2, pc::kCriticalMailFlatSigned}};
constexpr RadioCode kPmodPieces[] = {
    {1, pc::kPmodHalfTrayBox}, {2, pc::kPmodFullTrayBox}, {3, pc::kPmodEmmTrayBox},
    {4, pc::kPmodFlatTubBox},  {5, pc::kPmodPallet},      {6, pc::kPmodHalfGaylord},
    {7, pc::kPmodFullGaylord},
};
// pmodOptions stores en::kOtherThanDdu beforehand, so in effect radio 2 is the choice that changes
// the entry.
constexpr RadioCode kPmodEntries[] = {{1, en::kOtherThanDdu}, {2, en::kDdu}};

// The codes of every Priority Mail and Express tab but the piece.
constexpr CodeSet priorityCodes(int priceType, int mailClass, int entry = en::kNone) {
    // Preparation and sort are fixed here; callers supply the price type and the class, and the
    // entry is en::kNone unless they name one.
    return {.priceType = priceType,
            .mailClass = mailClass,
            .prep = kNoPrep,
            .sort = kSinglePiece,
            .entry = entry};
}

constexpr RateTypeCaptions kCommercialCaptions{rate_type::kCommercial, false};

// The record carries all that distinguishes the retail tab, so expressOptions needs no second copy
// of the flow. No rate type captions are given, because the price type is fixed to retail.
constexpr ExpressTab kRetailExpress{
    .frame = {.dimMode = dim_mode::kRetailExpress, .unit = Unit::Pounds},
    .retail = true,
    .pieceOption = "?OPT_R_EX:PIECE",
    .sundayCheck = "?CHCK_R_EX:SUNDAYDELIVERY",
    .check1030 = "?CHCK_R_EX:1030DELIVERY",
    .nonRectCheck = "?CHCK_R_PME:DIMWTNONRECT",
};
// Leaves out the retail flag, so the service line and the price type follow the rate type through
// commercialPrompt and commercialPrice.
constexpr ExpressTab kCommercialExpress{
    .frame = {.dimMode = dim_mode::kCommercialExpress,
              .captions = kCommercialCaptions,
              .unit = Unit::Pounds},
    .pieceOption = "?OPT_C_EX:PIECE",
    .sundayCheck = "?CHCK_C_EX:SUNDAYDELIVERY",
    .check1030 = "?CHCK_C_EX:1030DELIVERY",
    .nonRectCheck = "?CHCK_C_PME:DIMWTNONRECT",
};

// Has its own dimension mode and PM family. The check names must belong to the same tab, since the
// routine hides, unticks and reads them by these names.
constexpr PriorityTab kRetailPriority{
    .frame = {.dimMode = dim_mode::kRetailPriority, .pm = PmFamily::Retail, .unit = Unit::Pounds},
    .retail = true,
    .service = "Priority Mail",
    .pieceOption = "?OPT_R_PM:PIECE",
    .militaryCheck = "?CHCK_R_PM:MILITARY",
    .balloonCheck = "?CHCK_R_PM:BALLOON",
    .dimWeightCheck = "?CHCK_R_PM:DIMWEIGHT",
    .nonRectCheck = "?CHCK_R_PM:DIMWTNONRECT",
};
constexpr PriorityTab kCommercialPriority{
    .frame = {.dimMode = dim_mode::kCommercialPriority,
              .pm = PmFamily::Commercial,
              .captions = kCommercialCaptions,
              .unit = Unit::Pounds},
    .service = "Priority Mail Regular",
    .pieceOption = "?OPT_C_PM:PIECE",
    .militaryCheck = "?CHCK_C_PM:MILITARY",
    .balloonCheck = "?CHCK_C_PM:BALLOON",
    .dimWeightCheck = "?CHCK_C_PM:DIMWEIGHT",
    .nonRectCheck = "?CHCK_C_PM:DIMWTNONRECT",
};

// Names no dimension mode and does not ask for the second rate type alone, so regional boxes can
// be priced at either Commercial Base or Commercial Plus.
constexpr TabFrame kRegionalFrame{
    .pm = PmFamily::Commercial, .captions = kCommercialCaptions, .unit = Unit::Pounds};
// The secondRateTypeOnly flag goes with a routine that tests the result of beginTab and then
// stores kCommercialPlus without looking at the rate type. Critical Mail and Open and Distribute
// follow the same pattern.
constexpr TabFrame kCubicFrame{.dimMode = dim_mode::kCubic,
                               .pm = PmFamily::Commercial,
                               .captions = kCommercialCaptions,
                               .unit = Unit::Pounds,
                               .secondRateTypeOnly = true};
constexpr TabFrame kCriticalFrame{.pm = PmFamily::Commercial,
                                  .captions = kCommercialCaptions,
                                  .unit = Unit::Ounces,
                                  .secondRateTypeOnly = true};
constexpr TabFrame kPmodFrame{.pm = PmFamily::Commercial,
                              .captions = kCommercialCaptions,
                              .unit = Unit::Pounds,
                              .secondRateTypeOnly = true};

}  // namespace

// ---- Shared by the size-priced tabs -------------------------------------------------------

void OptionRoutines::nonstandardStep() {
    // Reads the visibility of the dimensions group as its condition, so a caller must show or hide
    // that group first. When the condition fails it leaves the prompt and fee as they are; it does
    // not hide them.
    if (!w_.hidden(label::kDimensions) && since(switch_date::kRate027)) {
        w_.unhide(label::kNonstandardPrompt);
        w_.unhide(label::kNonstandardFee);
        classifyNonstandardSize();
    }
}

// The service line and price type of a commercial tab by the rate type.
std::string OptionRoutines::commercialPrompt(std::string_view service) const {
    // A nonzero flag means the first rate type, Commercial Base. The test must stay the same as in
    // commercialPrice, or the service line would announce a different price from the one stored.
    return std::string(s_.rateTypeFirst != 0 ? "Commercial Base -- " : "Commercial Plus -- ") +
           std::string(service);
}

int OptionRoutines::commercialPrice() const {
    return s_.rateTypeFirst != 0 ? kCommercialBase : kCommercialPlus;
}

// ---- Express ------------------------------------------------------------------------------

void OptionRoutines::expressOptions(const ExpressTab& tab) {
    // Frame first, then codes, then the controls of the chosen piece. Both Express tabs run
    // through here and differ just in the record they pass.
    beginTab(tab.frame);
    constexpr std::string_view kService = "Priority Mail Express";
    tabCodes(tab.retail ? "Retail -- " + std::string(kService) : commercialPrompt(kService),
             priorityCodes(tab.retail ? kRetail : commercialPrice(), kPriorityExpress));
    // Hidden for a start on each run, then shown again for a parcel from kRate023 on. Changing
    // from parcel to letter therefore takes the dimensions away without a branch of its own.
    w_.hide(label::kDimensions);
    w_.hide(tab.nonRectCheck);
    pieceFrom(tab.pieceOption, kExpressPieces);
    w_.setText(label::kDimCaption, "Dimensional Weight");
    w_.setText(label::kDimResultPrompt, "Eff. Volume");
    if (choice(tab.pieceOption) == kParcelRadio && since(switch_date::kRate023)) {
        w_.unhide(label::kDimensions);
        w_.unhide(tab.nonRectCheck);
        // Read inside the parcel branch, so a tick left on the hidden check adds no bit for other
        // pieces or earlier dates.
        if (checked(tab.nonRectCheck)) {
            s_.indicatorsA |= bit::kNonRectangular;
        }
    }
    if (checked(tab.sundayCheck)) {
        s_.indicatorsA |= bit::kSundayDelivery;
    }
    if (checked(tab.check1030)) {
        s_.indicatorsA |= bit::kDelivery1030;
    }
    // Must follow the show and hide steps above. For a letter the dimensions group is hidden at
    // this point, and the step does nothing.
    nonstandardStep();
    requestCompute();
}

bool OptionRoutines::retailExpressOptions() {
    expressOptions(kRetailExpress);
    return false;
}

bool OptionRoutines::commercialExpressOptions() {
    expressOptions(kCommercialExpress);
    return false;
}

// ---- Priority Mail ------------------------------------------------------------------------

void OptionRoutines::priorityParcelOptions(const PriorityTab& tab) {
    // Works in three stages: the codes and the piece, then a decision on which checks to show,
    // then the indicators read from those checks. The checks are corrected in the second stage, so
    // the third must not be moved ahead of it.
    beginTab(tab.frame);
    tabCodes(tab.retail ? "Retail -- " + std::string(tab.service) : commercialPrompt(tab.service),
             {.priceType = tab.retail ? kRetail : commercialPrice(),
              .mailClass = kPriority,
              .prep = kNoPrep,
              .sort = kSinglePiece,
              .entry = en::kNone});
    const int shape = choice(tab.pieceOption);
    // Radio 10 is offered by the retail tab alone. On the commercial tab the number is skipped, so
    // kKeysAndIds is not taken from the table there.
    if (tab.retail || shape != 10) {
        pieceFrom(tab.pieceOption, kPriorityPieces);
    }
    // Has to follow pieceFrom, which has just stored the ordinary large box for radio 9; the
    // military check replaces that code with the APO/FPO one.
    if (shape == kLargeBoxRadio && checked(tab.militaryCheck)) {
        setCode(s_.mailPiece, pc::kLargeFlatRateBoxApoFpo);
    }
    w_.setText(label::kDimCaption, "Dimensional Weight");
    w_.setText(label::kDimResultPrompt, "Eff. Volume");

    // The branches below set these flags and showIf applies them once at the end. Since they begin
    // as false, a shape other than parcel hides the balloon, dimensional weight and nonrectangular
    // checks.
    bool balloonShown = false;
    bool checkVolumeShown = false;
    bool nonRectShown = false;  // with the dimensions group
    bool dimensionalPricing = false;
    const int zone = w_.value(label::kZone).toLong();
    if (shape == kParcelRadio) {
        // Before kRate023 the zone decides: a parcel to zone 4 is not priced by dimensional
        // weight, one to zone 5 is, and 9 is the last zone included. From kRate023 on the zone no
        // longer matters.
        const bool byDimWeight = since(switch_date::kRate023) || (zone >= 5 && zone <= 9);
        // True just for the earlier, zone-based case; the later dates are covered by a separate
        // date test where the indicators are set.
        dimensionalPricing = !since(switch_date::kRate023) && byDimWeight;
        if (byDimWeight) {
            setChecked(tab.balloonCheck, false);
            checkVolumeShown = true;
            // Ticked and locked, because the user has no choice about dimensional weight here. The
            // other branch unticks the check, and it is hidden there.
            setChecked(tab.dimWeightCheck, true);
            w_.disable(tab.dimWeightCheck);
            nonRectShown = true;
        } else {
            // Reached for a parcel outside zones 5 to 9 before kRate023. The balloon check is
            // offered in that case until kRate022 takes it away.
            balloonShown = !since(switch_date::kRate022);
            setChecked(tab.dimWeightCheck, false);
            setChecked(tab.nonRectCheck, false);
        }
    }
    // Stands outside the parcel branch so that an old balloon tick is cleared for the other shapes
    // too.
    if (since(switch_date::kRate022)) {
        setChecked(tab.balloonCheck, false);
        balloonShown = false;
    }
    showIf(tab.balloonCheck, balloonShown);
    showIf(tab.dimWeightCheck, checkVolumeShown);
    showIf(tab.nonRectCheck, nonRectShown);
    // The dimensions group follows the same flag as the nonrectangular check. Its visibility is
    // then the condition that nonstandardStep tests below, so this has to run first.
    showIf(label::kDimensions, nonRectShown);
    showIf(tab.militaryCheck, shape == kLargeBoxRadio);
    if (shape == kParcelRadio) {
        // Together the two terms amount to byDimWeight from above. A parcel thus gets either the
        // nonrectangular bit or the balloon bit, but not both.
        if (dimensionalPricing || since(switch_date::kRate023)) {
            if (checked(tab.nonRectCheck)) {
                s_.indicatorsA |= bit::kNonRectangular;
            }
        } else if (checked(tab.balloonCheck)) {
            s_.indicatorsA |= bit::kBalloon;
        }
    }
    nonstandardStep();
    requestCompute();
}

bool OptionRoutines::retailPriorityMailOptions() {
    priorityParcelOptions(kRetailPriority);
    return false;
}

bool OptionRoutines::commercialPriorityMailOptions() {
    priorityParcelOptions(kCommercialPriority);
    return false;
}

bool OptionRoutines::regionalBoxOptions() {
    beginTab(kRegionalFrame);
    tabCodes(commercialPrompt("Priority Mail Regional Boxes"), {.priceType = commercialPrice(),
                                                                .mailClass = kPriority,
                                                                .prep = kNoPrep,
                                                                .sort = kSinglePiece,
                                                                .entry = en::kNone});
    // The box size is the piece code itself, so no dimensions are needed from this tab: radio 2
    // stores pc::kRegionalBoxB.
    pieceFrom("?OPT_C_PM_RG:PIECE", kRegionalPieces);
    if (checked("?CHCK_C_PM_RG:RETAIL")) {
        s_.indicatorsA |= bit::kPaidAtRetail;
    }
    requestCompute();
    return false;
}

bool OptionRoutines::cubicOptions() {
    // If beginTab declines, the routine leaves at once, with no codes set and no rating requested
    // by it. False is still returned, so the stop flag is the same as after a full run.
    if (!beginTab(kCubicFrame)) {
        return false;
    }
    tabCodes("Commercial Plus -- Priority Mail Cubic", priorityCodes(kCommercialPlus, kPriority));
    // This tab replaces the dimensional weight captions that the Express and Priority routines
    // write. Those routines set their own texts on each run, so these do not linger there.
    w_.setText(label::kDimCaption, "Cubic Pricing");
    w_.setText(label::kDimResultPrompt, "Cubic range");
    pieceFrom("?OPT_C_PM_CU:PIECE", kCubicPieces);
    requestCompute();
    return false;
}

bool OptionRoutines::criticalMailOptions() {
    if (!beginTab(kCriticalFrame)) {
        return false;
    }
    tabCodes("Commercial Plus -- Critical Mail", {.priceType = kCommercialPlus,
                                                  .mailClass = kPriority,
                                                  .prep = kNoPrep,
                                                  .sort = kSinglePiece,
                                                  .entry = en::kNone});
    const bool signature = checked("?CHCK_C_PM_CRITMAIL:SIGNATURE");
    // The signature is expressed through the piece code and not through an indicator bit: radio 2
    // gives kCriticalMailFlat, or kCriticalMailFlatSigned when the check is ticked.
    pieceFrom("?OPT_C_PM_CM:PIECE",
              signature ? RadioCodes(kCriticalSignedPieces) : RadioCodes(kCriticalPieces));
    requestCompute();
    return false;
}

bool OptionRoutines::pmodOptions() {
    if (!beginTab(kPmodFrame)) {
        return false;
    }
    tabCodes("Commercial Plus -- Priority Mail Open Distribute", {.priceType = kCommercialPlus,
                                                                  .mailClass = kPriority,
                                                                  .prep = kNoPrep,
                                                                  .sort = kSinglePiece,
                                                                  .entry = en::kOtherThanDdu});
    pieceFrom("?OPT_C_OD:PIECE", kPmodPieces);
    // Replaces the default entry set above when the radio has a pair, as radio 2 does with
    // en::kDdu. Without a match the default stays, whereas the parcel tabs fall back to 0.
    if (const std::optional<int> e = codeOf(kPmodEntries, choice("?OPT_C_OD:ENTRY"))) {
        setCode(s_.mailEntry, *e);
    }
    requestCompute();
    return false;
}

}  // namespace qm::tariffdesk::options

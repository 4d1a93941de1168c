// The retail tabs besides Priority Mail and Priority Mail Express: First-Class Mail, the
// First-Class parcel, Standard Post / Retail Ground, Media Mail and Library Mail.

#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"

namespace qm::tariffdesk::options {

namespace {

namespace pc = qm::tariff::piece;
namespace mc = qm::tariff::mail_class;
namespace pr = qm::tariff::prep;
using qm::tariff::price_type::kRetail;
constexpr int kSinglePiece = qm::tariff::sort::kSinglePiece;
constexpr int kOrigin = qm::tariff::entry::kNone;

// Must match the number beside pc::kLetter in kFirstClassPieces. The letter-only controls and
// codes hang on the radio number, so renumbering the radios means changing both places.
constexpr int kLetterRadio = 2;

constexpr TabFrame kPounds{.unit = Unit::Pounds};
constexpr TabFrame kOunces{.unit = Unit::Ounces};

// Codes every retail tab stores unless it says otherwise.
constexpr CodeSet retailCodes(int mailClass) {
    // No piece is given here: each tab sets its own after tabCodes, from a radio table or as a
    // fixed code.
    return {.priceType = kRetail,
            .mailClass = mailClass,
            .prep = pr::kNone,
            .sort = kSinglePiece,
            .entry = kOrigin};
}

constexpr RadioCode kFirstClassPieces[] = {{1, pc::kCard},
                                           {2, pc::kLetter},
                                           {3, pc::kLargeEnvelope},
                                           {4, pc::kParcel},
                                           {5, pc::kKeysAndIds}};
// A choice without a row here gives no code, and retailFirstClassOptions relies on that to notice
// that neither radio is set.
constexpr RadioCode kStampMeterBits[] = {{1, bit::kMetered}, {2, bit::kStamped}};
constexpr RadioCode kGroundPieces[] = {{1, pc::kParcel}};
constexpr RadioCode kMediaPieces[] = {{1, pc::kFlat}, {2, pc::kParcel}};

constexpr RetailMediaTab kRetailMedia{"Retail -- Media Mail", mc::kMedia, "?OPT_R_MM:PIECE"};
constexpr RetailMediaTab kRetailLibrary{"Retail -- Library Mail", mc::kLibrary, "?OPT_R_LM:PIECE"};

}  // namespace

bool OptionRoutines::retailFirstClassOptions() {
    beginTab(kOunces);
    tabCodes("Retail -- First-Class Mail", retailCodes(mc::kFirstClassMail));
    const bool letter = choice("?OPT_R_FC:PIECE") == kLetterRadio;
    showIf("?CHCK_R_FC:NONMACHINABLE", letter);
    showIf("?OPT_R_FC:STAMPMETER", letter);
    pieceFrom("?OPT_R_FC:PIECE", kFirstClassPieces);
    if (letter) {
        // Replaces the pr::kNone that retailCodes gave, so it has to come after tabCodes. Other
        // pieces keep pr::kNone.
        setCode(s_.mailPrep,
                checked("?CHCK_R_FC:NONMACHINABLE") ? pr::kNonmachinable : pr::kMachinable);
        // With choice 0 no row matches, so radio 1 is chosen and the lookup below finds kMetered.
        // Without this step that lookup would dereference an empty result.
        if (!codeOf(kStampMeterBits, choice("?OPT_R_FC:STAMPMETER"))) {
            choose("?OPT_R_FC:STAMPMETER", 1);
        }
        s_.indicatorsA |= *codeOf(kStampMeterBits, choice("?OPT_R_FC:STAMPMETER"));
    }
    requestCompute();
    return false;
}

bool OptionRoutines::retailFirstClassParcelOptions() {
    beginTab(kOunces);
    tabCodes("Retail -- First Class Mail: Parcel", retailCodes(mc::kFirstClassMail));
    setCode(s_.mailPiece, pc::kParcel);
    requestCompute();
    return false;
}

bool OptionRoutines::retailGroundOptions() {
    beginTab(kPounds);
    // The date changes the service name alone; the mail class depends on the LOR checkbox,
    // whatever the date.
    tabCodes(since(switch_date::kRate017) ? "Retail -- Retail Ground" : "Retail -- Standard Post",
             retailCodes(checked("?CHCK_R_PP:LOR") ? mc::kRetailGroundLor : mc::kRetailGround));
    pieceFrom("?OPT_R_PP:PIECE", kGroundPieces);
    s_.indicatorsA |= oversizeBalloon("?CHCK_R_PP:OVERSIZE", "?CHCK_R_PP:BALLOON");
    requestCompute();
    return false;
}

// Both tabs share the piece table, so radio 1 is a flat and radio 2 a parcel on each. The name,
// mail class and piece option come from the tab's constant.
void OptionRoutines::retailMediaLibrary(const RetailMediaTab& tab) {
    beginTab(kPounds);
    tabCodes(tab.service, retailCodes(tab.mailClass));
    pieceFrom(tab.pieceOption, kMediaPieces);
    requestCompute();
}

bool OptionRoutines::retailMediaMailOptions() {
    retailMediaLibrary(kRetailMedia);
    return false;
}

bool OptionRoutines::retailLibraryMailOptions() {
    retailMediaLibrary(kRetailLibrary);
    return false;
}

// Oversize and balloon exclude each other: the checked one disables the other. The bit of the
// one that holds.
int32_t OptionRoutines::oversizeBalloon(std::string_view oversize, std::string_view balloon) {
    // Oversize is tested first and so wins when both are checked: balloon is cleared and disabled,
    // and just kOversize is returned.
    if (checked(oversize)) {
        setChecked(balloon, false);
        w_.disable(balloon);
        w_.enable(oversize);
        return bit::kOversize;
    }
    // An earlier pass may have disabled balloon while oversize was checked, so it is enabled again
    // before its own state is read.
    w_.enable(balloon);
    if (checked(balloon)) {
        setChecked(oversize, false);
        w_.disable(oversize);
        return bit::kBalloon;
    }
    // Neither is checked: both boxes end up enabled, whichever was disabled before, and no bit is
    // added.
    w_.enable(oversize);
    return 0;
}

}  // namespace qm::tariffdesk::options

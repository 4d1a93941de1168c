/*
 * Answers questions about a rate query and changes it in place, with the rate case's rules as the
 * only other input. The predicates compare raw code fields, and the mask methods test or set bits
 * in the query's working fields. The weight methods read and overwrite the single field
 * O_EFFECTIVEWEIGHT, so their order shows in the result: CheckWeightRange judges whatever the
 * balloon rule and the roundings left there. Methods that refuse a query write H_COMPLETIONCODE
 * and leave it alone otherwise, while the validators return their code and never see the query.
 * rateCase() hands out the shared objects.
 */
#include "tariffcore/src/core/rate_case.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/table_dispatch.hpp"

namespace qm::tariff {
namespace {

constexpr int32_t kBulkInsuranceBit = 1024;  // W_BINARYWORKINDICATORS
constexpr double kBalloonWeight = 20.0;      // pounds
constexpr size_t kDescriptionPiece = 256;

// True when the joined parts, cut at kDescriptionPiece, hold a byte other than a blank or a NUL
// from byte `from` on.
bool holdsTextFrom(std::span<const std::string_view> parts, size_t from) {
    size_t n = 0;
    for (const std::string_view part : parts) {
        // n grows only by the clipped size, so it stops at kDescriptionPiece and this subtraction
        // cannot wrap below zero.
        const std::string_view p = part.substr(0, kDescriptionPiece - n);
        // A part that straddles `from` is searched only from there on: with from = 10 and a 6-byte
        // part starting at n = 8, the first 2 bytes are skipped.
        if (n + p.size() > from && !qm::rt::clipView(p.substr(from > n ? from - n : 0)).empty()) {
            return true;
        }
        n += p.size();
    }
    return false;
}

// Appends the parts, joined, to the field's text, straight into the field: the text so far
// (without its trailing blanks and NULs), then the joined parts cut at kDescriptionPiece and
// without their own trailing blanks and NULs, cut at the field's width, blanks after. A blank
// or NUL inside the piece stays as it is; only its tail goes.
template <size_t W>
void appendPiece(qm::rt::FixedText<W>& field, std::span<const std::string_view> parts) {
    const size_t at = field.view().size();
    char* const to = field.data() + at;
    const size_t room = W - at;
    size_t n = 0;  // bytes of the parts so far (the cut at kDescriptionPiece lies beyond the field)
    for (const std::string_view part : parts) {
        // n keeps counting past the field's width, so the test against room must come before room
        // - n, which would otherwise wrap to a huge size.
        const size_t k = n < room ? std::min(part.size(), room - n) : 0;
        if (k == 1) {
            to[n] = part[0];  // the separators: no call for a single byte
        } else if (k > 1) {
            std::memcpy(to + n, part.data(), k);
        }
        n += part.size();
    }
    const size_t written = std::min(n, room);
    // The written bytes lose their blank tail unless the piece goes on with text beyond them.
    const bool goesOn = n > room && holdsTextFrom(parts, room);
    // Blanks in the tail end up as blanks either way; the choice matters for NULs. A NUL at the
    // end of the written bytes is overwritten with a blank when the piece ends there, but stays
    // when more text would have followed it beyond the field.
    const size_t kept = goesOn ? written : qm::rt::clipView({to, written}).size();
    std::memset(to + kept, ' ', room - kept);
}

// The next whole number above a weight with any fraction; a whole weight stays.
double nextWhole(double w) {
    return std::ceil(w);
}

}  // namespace

// ---- predicates -------------------------------------------------------------------------

bool cRateCase::IsStdmMarketing(const TYPRTQUERYDATA& q) const {
    return codeIsOneOf(q.I_MAILCLASS.raw(),
                       {mail_class::kMarketingRegular, mail_class::kMarketingNonprofit});
}
// Narrower than IsStdmNonprofit combined with a parcel test: a kMarketingNonprofit parcel does not
// pass, nor do the box pieces that IsParcelPiece accepts.
bool cRateCase::IsStdmNonprofitParcel(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kStandardNonprofit) &&
           codeIs(q.I_MAILPIECE.raw(), piece::kParcel);
}
bool cRateCase::IsStdmNonprofit(const TYPRTQUERYDATA& q) const {
    return codeIsOneOf(q.I_MAILCLASS.raw(),
                       {mail_class::kStandardNonprofit, mail_class::kMarketingNonprofit});
}
bool cRateCase::IsStdmRegular(const TYPRTQUERYDATA& q) const {
    return codeIsOneOf(q.I_MAILCLASS.raw(),
                       {mail_class::kStandardRegular, mail_class::kMarketingRegular});
}
bool cRateCase::IsParcelSelectLightweight(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kParcelSelectLightweight);
}
bool cRateCase::IsParcelSelect(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kParcelSelect);
}
bool cRateCase::IsMediaMail(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kMedia);
}
bool cRateCase::IsLibraryMail(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kLibrary);
}
bool cRateCase::IsBoundPrintedMatter(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kBoundPrintedMatter);
}
bool cRateCase::IsRetailGround(const TYPRTQUERYDATA& q) const {
    return codeIsOneOf(q.I_MAILCLASS.raw(),
                       {mail_class::kRetailGround, mail_class::kRetailGroundLor});
}
bool cRateCase::IsFirstClassParcel(const TYPRTQUERYDATA& q) const {
    return (IsFirstClassMail(q) || IsFirstClassPackageService(q)) && IsParcelPiece(q);
}
bool cRateCase::IsFirstClassPackageService(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kFirstClassPackage);
}
bool cRateCase::IsFirstClassMail(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kFirstClassMail);
}
// Class, price type and piece must all fit. The same piece at another price type is not critical
// mail, and IsPriorityMail then claims it.
bool cRateCase::IsCriticalMail(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kPriority) && IsCommercialPlus(q) &&
           codeIsOneOf(q.I_MAILPIECE.raw(),
                       {piece::kCriticalMailLetter, piece::kCriticalMailFlat,
                        piece::kCriticalMailLetterSigned, piece::kCriticalMailFlatSigned});
}
// Defined as the rest of the priority class, so a query of that class is either critical mail or
// priority mail, never both. A change to IsCriticalMail therefore moves queries between the two.
bool cRateCase::IsPriorityMail(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kPriority) && !IsCriticalMail(q);
}
bool cRateCase::IsPriorityMailExpress(const TYPRTQUERYDATA& q) const {
    return codeIs(q.I_MAILCLASS.raw(), mail_class::kPriorityExpress);
}
bool cRateCase::IsParcelPiece(const TYPRTQUERYDATA& q) const {
    return codeIsOneOf(
        q.I_MAILPIECE.raw(),
        {piece::kParcel, piece::kSmallFlatRateBox, piece::kMediumFlatRateBox,
         piece::kLargeFlatRateBox, piece::kLargeFlatRateBoxApoFpo, piece::kFlatRatePaddedEnvelope,
         piece::kRegionalBoxA, piece::kRegionalBoxB, piece::kRegionalBoxC, piece::kCubicParcel});
}
bool cRateCase::IsCommercialPlus(const TYPRTQUERYDATA& q) const {
    return codeIs(q.H_PRICETYPE.raw(), price_type::kCommercialPlus);
}
bool cRateCase::IsCommercialBase(const TYPRTQUERYDATA& q) const {
    return codeIs(q.H_PRICETYPE.raw(), price_type::kCommercialBase);
}
bool cRateCase::IsRetail(const TYPRTQUERYDATA& q) const {
    return codeIs(q.H_PRICETYPE.raw(), price_type::kRetail);
}

// ---- extra-service masks ----------------------------------------------------------------

int32_t cRateCase::GetAllowedRequestedServices(const TYPRTQUERYDATA& q) const {
    return q.W_EXSVC_ALLOWEDSERVICES & q.W_EXSVC_REQUESTEDSERVICES;
}
// Kept in the work indicators and not in the service masks, so AllowService, RequestService and
// WithdrawService do not affect it.
bool cRateCase::IsBulkInsurance(const TYPRTQUERYDATA& q) const {
    return TestWorkIndicator(q, kBulkInsuranceBit);
}
// One shared bit is enough: requested 6 and allowed 4 give true although bit 2 is not allowed.
// With nothing requested the answer is false. GetAllowedRequestedServices gives the exact overlap.
bool cRateCase::AnyRequestedServiceAllowed(const TYPRTQUERYDATA& q) const {
    return IsServiceAllowed(q, q.W_EXSVC_REQUESTEDSERVICES);
}
// As with the other tests built on TestBits, a mask of several bits asks whether at least one is
// set, not all of them, and a mask of 0 gives false.
bool cRateCase::IsServiceAllowed(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.W_EXSVC_ALLOWEDSERVICES, mask);
}
void cRateCase::AllowService(TYPRTQUERYDATA& q, int32_t mask) const {
    q.W_EXSVC_ALLOWEDSERVICES |= mask;
}
bool cRateCase::IsServiceRequested(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.W_EXSVC_REQUESTEDSERVICES, mask);
}
// Clears the request only; the allowed mask keeps the bit. Given several bits, it clears all of
// them as soon as one is set.
void cRateCase::WithdrawService(TYPRTQUERYDATA& q, int32_t bit) const {
    if (IsServiceRequested(q, bit)) {
        q.W_EXSVC_REQUESTEDSERVICES &= ~bit;
    }
}
void cRateCase::RequestService(TYPRTQUERYDATA& q, int32_t mask) const {
    q.W_EXSVC_REQUESTEDSERVICES |= mask;
}
// Reads the input field, which RequestService and WithdrawService do not touch, so it still tells
// what came in after the working request mask has changed.
bool cRateCase::IsServiceInput(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.I_EXSVC_INPUTINDICATORS, mask);
}

// ---- lookup and bits --------------------------------------------------------------------

bool cRateCase::LookupRate(TYPRTQUERYDATA& q) const {
    return RateTableHandler(q);
}

bool cRateCase::TestStatus(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.O_STATUSINDICATORSA, mask);
}
void cRateCase::SetStatus(TYPRTQUERYDATA& q, int32_t mask) const {
    q.O_STATUSINDICATORSA |= mask;
}
void cRateCase::SetWorkIndicator(TYPRTQUERYDATA& q, int32_t mask) const {
    q.W_BINARYWORKINDICATORS |= mask;
}
bool cRateCase::TestWorkIndicator(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.W_BINARYWORKINDICATORS, mask);
}
bool cRateCase::TestIndicatorB(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.I_BINARYINDICATORSB, mask);
}
bool cRateCase::TestIndicatorA(const TYPRTQUERYDATA& q, int32_t mask) const {
    return TestBits(q.I_BINARYINDICATORSA, mask);
}

// ---- rules on the piece -----------------------------------------------------------------

bool cRateCase::ApplyBalloonRule(TYPRTQUERYDATA& q, bool refuse) const {
    if (codeValue(q.I_MAILPIECE.raw()) != piece::kParcel || !TestIndicatorA(q, indicator_a::kBalloon)) {
        return false;
    }
    // The rate case either refuses balloon parcels everywhere or only in zones 5 to 9. Refusal is
    // tried before the weight is raised, so a refused piece keeps its weight and gets no balloon
    // status.
    const bool refusedHere = rules_->balloonRefusedInAnyZone || (q.I_ZONE >= 5 && q.I_ZONE <= 9);
    if (refuse && refusedHere) {
        q.H_COMPLETIONCODE = rules_->balloonRefusalCode;
        return true;
    }
    // A 12-pound parcel goes to 20 and is marked; one of 20 pounds or more stays unmarked and
    // gives false. As true also stands for a refusal, the caller must tell the two apart by the
    // completion code or the status bit.
    if (q.O_EFFECTIVEWEIGHT < kBalloonWeight) {
        q.O_EFFECTIVEWEIGHT = kBalloonWeight;
        SetStatus(q, status::kBalloonWeight);
        return true;
    }
    return false;
}

std::string_view cRateCase::ZoneText(TYPRTQUERYDATA& q) const {
    static constexpr std::string_view kZoneTexts[] = {"Local zone", "Zone 1", "Zone 2", "Zone 3",
                                                      "Zone 4",     "Zone 5", "Zone 6", "Zone 7",
                                                      "Zone 8",     "Zone 9"};
    switch (q.I_ZONECODE) {
        case 0:
        case 1:
            return {};
        case 2:
            // The range test protects the table index. A zone outside 0 to 9 yields an empty text
            // without setting a completion code, unlike an unknown zone code below.
            if (q.I_ZONE >= 0 && q.I_ZONE <= 9) {
                return kZoneTexts[q.I_ZONE];
            }
            return {};
        default:
            q.H_COMPLETIONCODE = result::kBadZone;
            return {};
    }
}

void cRateCase::AddExtra(TYPRTQUERYDATA& q, int16_t code, double fee) const {
    if (code == 0) {
        return;
    }
    const int16_t count = q.O_EXTRACOUNT;
    // The count doubles as the index of the next free element, so both bounds are checked before
    // anything is written: at 19 the last element is filled and the count becomes 20, after which
    // items are dropped. A drop sets no completion code, so the rating goes on without the item.
    if (count < 0 || count >= kMaxExtras) {
        qm::rt::debugOut("Attempt to overflow Extras: item " + std::to_string(code) + " dropped");
        return;
    }
    q.O_EXTRACODE[count] = code;
    q.O_EXTRARATE[count] = fee;
    q.O_EXTRACOUNT = static_cast<int16_t>(count + 1);
}

void cRateCase::AppendDescription(TYPRTQUERYDATA& q, std::string_view separator,
                                  std::string_view text, std::string_view suffix) const {
    // "$" joins the text on as it is; no separator puts a blank before it; any other separator
    // is followed by one.
    const std::string_view parts[] = {separator, " ", text, suffix};
    std::span<const std::string_view> piece(parts);
    // Only the test uses the clipped separator; the piece takes it as given. For the text "A", "$"
    // adds "A", a blank separator adds " A", "+" adds "+ A", and "+ " adds "+  A" with two blanks.
    if (const std::string_view given = qm::rt::clipView(separator); given == "$") {
        piece = piece.subspan(2);
    } else if (given.empty()) {
        piece = piece.subspan(1);
    }
    appendPiece(q.O_DESCRIPTION, piece);
}

// ---- weights ----------------------------------------------------------------------------

void cRateCase::RoundUpOunces(TYPRTQUERYDATA& q, bool letter) const {
    const double w = q.O_EFFECTIVEWEIGHT;
    if (w < 0.0) {
        return;
    }
    // Zero is lifted to 1 as well, so CheckWeightRange can refuse a zero weight only if it runs
    // before this rounding. A NaN fails these comparisons and stays NaN, which the range check
    // refuses.
    if (w <= 1.0) {
        q.O_EFFECTIVEWEIGHT = 1.0;
        return;
    }
    // Letters above 3 ounces go to a last step instead of the next whole ounce: 3.1 becomes 3.3
    // for presorted letters where the rate case has that step, otherwise 3.5. Above the step the
    // weight stays as it is, such as 3.4 for a presorted letter, and the range check compares it
    // unrounded. A letter of 2.2 still becomes 3.
    if (letter && w > 3.0) {
        const bool presorted =
            rules_->presortedLetterStep33 && codeValue(q.I_MAILSORT.raw()) == sort::kPresorted;
        const double step = presorted ? 3.3 : 3.5;
        if (w <= step) {
            q.O_EFFECTIVEWEIGHT = step;
        }
        return;
    }
    q.O_EFFECTIVEWEIGHT = nextWhole(w);
}

void cRateCase::RoundUpPounds(TYPRTQUERYDATA& q, bool halfPound) const {
    const double w = q.O_EFFECTIVEWEIGHT;
    if (w < 0.0) {
        return;
    }
    // With halfPound, 0.3 becomes 0.5 and 0.7 becomes 1; without it both become 1. Above one pound
    // the flag makes no difference, and 2.1 becomes 3.
    if (halfPound && w <= 0.5) {
        q.O_EFFECTIVEWEIGHT = 0.5;
    } else if (w <= 1.0) {
        q.O_EFFECTIVEWEIGHT = 1.0;
    } else {
        q.O_EFFECTIVEWEIGHT = nextWhole(w);
    }
}

bool cRateCase::CheckWeightRange(TYPRTQUERYDATA& q) const {
    const double w = q.O_EFFECTIVEWEIGHT;
    if (!(w > 0.0)) {  // NaN is no weight either
        q.H_COMPLETIONCODE = result::kBadWeight;
        return false;
    }
    // Both limits are inclusive and are read from the query, so they must be filled in before this
    // check runs.
    if (w < q.O_MINIMUMWEIGHT) {
        q.H_COMPLETIONCODE = result::kBelowMinimumWeight;
        return false;
    }
    if (w > q.O_MAXIMUMWEIGHT) {
        q.H_COMPLETIONCODE = result::kAboveMaximumWeight;
        return false;
    }
    return true;
}

// ---- validators -------------------------------------------------------------------------

int32_t cRateCase::ValidatePriceType(std::string_view code) const {
    const int c = codeOf(code);
    if (c >= price_type::kRetail && c <= price_type::kCommercialPlus) {
        return result::kSuccess;
    }
    return c >= price_type::kUnnamed105 && c <= price_type::kGlobal ? result::kPriceTypeNotRated
                                                                    : result::kBadPriceType;
}

int32_t cRateCase::ValidateMailClass(std::string_view code) const {
    const int c = codeOf(code);
    if (c >= mail_class::kFirstClassMail && c <= mail_class::kPeriodicalsPiecePound) {
        return result::kSuccess;
    }
    return c >= mail_class::kGlobalExpressGuaranteed &&
                   c <= mail_class::kFirstClassParcelInternational
               ? result::kMailClassNotRated
               : result::kBadMailClass;
}

int32_t cRateCase::ValidateMailPiece(std::string_view code) const {
    const int c = codeOf(code);
    // Four piece codes are accepted singly besides the continuous band, so a new code outside that
    // band needs its own test here.
    if ((c >= piece::kLetter && c <= piece::kPmodHalfGaylord) || c == piece::kKeysAndIds ||
        c == piece::kMarketingParcel || c == piece::kCustomMarketMail ||
        c == piece::kResidualLetter) {
        return result::kSuccess;
    }
    return c >= piece::kSampleShowcase && c <= piece::kSampleShowcaseBox6 ? result::kPieceNotRated
                                                                          : result::kBadPiece;
}

int32_t cRateCase::ValidateMailPreparation(std::string_view code) const {
    const int c = codeOf(code);
    return c >= prep::kNone && c <= prep::kFssCarrierRoute ? result::kSuccess
                                                           : result::kBadPreparation;
}

// The only validator whose answer depends on the rate case: the accepted sorts come from its
// rules, so the same code may pass in one rate case and fail in another.
int32_t cRateCase::ValidateMailSort(std::string_view code) const {
    return rules_->sorts.contains(codeOf(code)) ? result::kSuccess : result::kBadSort;
}

int32_t cRateCase::ValidateMailEntry(std::string_view code) const {
    const int c = codeOf(code);
    return c >= entry::kNone && c <= entry::kOtherThanDdu ? result::kSuccess : result::kBadEntry;
}

// ---- the fifteen objects ----------------------------------------------------------------

namespace {

template <size_t... I>
std::array<cRateCase, kRateCaseCount> makeRateCases(std::index_sequence<I...>) {
    return {cRateCase(rateCaseRules()[I])...};
}

}  // namespace

const cRateCase* rateCase(int number) {
    // Built on the first call; C++ makes the initialization of a local static safe when several
    // threads arrive at once.
    static const std::array<cRateCase, kRateCaseCount> all =
        makeRateCases(std::make_index_sequence<kRateCaseCount>{});
    const RateCaseRules* rules = rateCaseRulesOf(number);
    // The distance of the found row from the start of the rules is the object's index, so the
    // third row gives element 2. This holds only while rateCaseRulesOf returns pointers into that
    // same array.
    return rules == nullptr ? nullptr : &all[static_cast<size_t>(rules - rateCaseRules().data())];
}

}  // namespace qm::tariff

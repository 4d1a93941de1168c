/*
 * Keeps one engine query group, M_PQD, and wraps it in setters, a rating call and display texts.
 * Inputs are written straight into the group and stay there until they are overwritten or Reset
 * wipes them, so several price lines can build on each other. Compute clears the line's outputs,
 * calls the engine entry and, when that returns zero, has a failure text made from the completion
 * code and the inputs still in the group. The formatting and advice methods read whatever the last
 * call left, so they belong after Compute and before the next Reset.
 */
#include "calculators/gazettedesk/periodicals_query.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::calculators {

namespace {

using tariff::status::kNoPiecePrice;
using tariff::status::kNoPoundPrice;
// A zone travels as two fields, the number and this code, so that zone 0 given differs from no
// zone given.
constexpr int16_t kZoneGiven = 2;
constexpr int16_t kNoZoneGiven = 1;
constexpr const char* kPrice = "N10.3";
// Failure texts are cut to this many characters before they go into the diagnostic field.
constexpr size_t kDiagnosticWidth = 255;

// The picture pads a short price to its full width; left and clip take the blanks off again, so
// 0.123 shows as "0.123".
std::string priceText(double value) {
    return rt::clip(rt::left(rt::format(value, kPrice)));
}

// N is deduced, so one helper reads the group's text fields whatever their width.
template <size_t N>
std::string clipped(const rt::FixedText<N>& field) {
    return field.str();
}

// The failure texts by completion code. Some name the field the code is about.
enum class Names { Nothing, PriceType, MailClass, Piece, Preparation, Sort, Entry };
struct ErrorText {
    int32_t code;
    const char* text;
    Names names;
};
// Searched from the top by code. Codes 0, -1, -2 and -16 are absent because errorText answers them
// first, three of them with numbers from the group.
constexpr ErrorText kErrorTexts[] = {
    {-4, "Bad price type: ", Names::PriceType},
    {-5, "Price type | is presently unsupported", Names::PriceType},
    {-6, "Bad mail class: ", Names::MailClass},
    {-7, "Mail class | is presently unsupported", Names::MailClass},
    {-8, "Bad mailpiece: ", Names::Piece},
    {-9, "Mailpiece | is presently unsupported", Names::Piece},
    {-10, "Bad preparation: ", Names::Preparation},
    {-11, "Preparation | is presently unsupported", Names::Preparation},
    {-12, "Bad sort: ", Names::Sort},
    {-13, "Sort | is presently unsupported", Names::Sort},
    {-14, "Bad entry: ", Names::Entry},
    {-15, "Entry | is presently unsupported", Names::Entry},
    {-18, "I/O failure", Names::Nothing},
    {-21, "Rates cannot be calculated in this version of the software", Names::Nothing},
    {-30, "VEDO Error Setting File Name Call", Names::Nothing},
    {-31, "VEDO Error Reading CSM", Names::Nothing},
    {-32, "VEDO Error Reading SEG", Names::Nothing},
    {-33, "VEDO Error Reading MPU", Names::Nothing},
    {-34, "VEDO Bad Mail Piece RateType", Names::Nothing},
    {-35, "VEDO Bad Mrkt Mail Mail Piece Unit Class", Names::Nothing},
    {-36, "VEDO Bad Mail Piece Unit Class", Names::Nothing},
    {-37, "VEDO Bad Processing Category", Names::Nothing},
    {-38, "VEDO Bad Rate Category", Names::Nothing},
    {-39, "VEDO Unsupported Rate Case", Names::Nothing},
    {-40, "VEDO Error in Alt. Date", Names::Nothing},
};

// Reads the input as it stands in the group, so a failure text must be made before a setter
// changes that field.
std::string named(const TYPPERIODQUERYDATA& q, Names n) {
    switch (n) {
        case Names::PriceType:
            return clipped(q.H_PRICETYPE);
        case Names::MailClass:
            return clipped(q.I_MAILCLASS);
        case Names::Piece:
            return clipped(q.I_MAILPIECE);
        case Names::Preparation:
            return clipped(q.I_MAILPREPARATION);
        case Names::Sort:
            return clipped(q.I_MAILSORT);
        case Names::Entry:
            return clipped(q.I_MAILENTRY);
        case Names::Nothing:
            break;
    }
    return {};
}

// A text with '|' where the field goes in; without one the field follows the text.
std::string fill(std::string_view text, const std::string& value, Names n) {
    // The value is dropped here, so a text that names no field is returned unchanged.
    if (n == Names::Nothing) {
        return std::string(text);
    }
    // Mailpiece code 301 turns "Mailpiece | is presently unsupported" into "Mailpiece 301 is
    // presently unsupported", while "Bad mailpiece: " has no bar and becomes "Bad mailpiece: 301".
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
        return std::string(text) + value;
    }
    return std::string(text.substr(0, bar)) + value + std::string(text.substr(bar + 1));
}

// Codes whose text needs a number or a date are built in the switch; the others come from the
// table. A code in neither, such as -3, gets the closing text.
std::string errorText(const TYPPERIODQUERYDATA& q) {
    switch (q.H_COMPLETIONCODE) {
        case 0:
            return "\"Undefined error code\"";
        case -1:
            return "Bad parameter group v-" + std::to_string(q.H_GROUPVERSIONCODE) + " s-" +
                   std::to_string(q.H_GROUPSIZE);
        case -2:
            return "Bad effective date: " +
                   rt::clip(rt::left(rt::format(q.H_EFFECTIVEDATE, "@D2")));
        case -16:
            return "Bad zone: " + std::to_string(q.I_ZONE);
        default:
            break;
    }
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == q.H_COMPLETIONCODE) {
            return fill(e.text, named(q, e.names), e.names);
        }
    }
    return "Unrecognized status code";
}

// What the clerk can do, by completion code.
struct Advice {
    int32_t code;
    const char* text;
};
constexpr const char* kOtherChoice =
    "This combination is not priced for periodicals on the mailing date: choose another "
    "level, entry or piece.";
constexpr const char* kReinstall =
    "The rate data cannot be used: close GazetteDesk and install the rate data file again.";
// Codes -30 to -40 are left out because GetAdvice answers that whole range with kReinstall.
constexpr Advice kAdvice[] = {
    {0, "The rate engine gave no reason: check the choices and try again."},
    {-1, "GazetteDesk and its rate engine do not belong together: install the suite again."},
    {-2, "No periodicals rate case serves this mailing date: choose another date."},
    {-4, kOtherChoice},
    {-5, kOtherChoice},
    {-6, kOtherChoice},
    {-7, kOtherChoice},
    {-8, kOtherChoice},
    {-9, kOtherChoice},
    {-10, kOtherChoice},
    {-11, kOtherChoice},
    {-12, kOtherChoice},
    {-13, kOtherChoice},
    {-14, kOtherChoice},
    {-15, kOtherChoice},
    {-16, "Choose an entry or a zone from 1 to 9."},
    {-18, kReinstall},
    {-21, "This mailing cannot be priced by this version of GazetteDesk."},
};

void setCode(rt::FixedText<5>& field, int32_t code) {
    field = std::to_string(code);
}

}  // namespace

// The engine library's export serves as the default; a caller can pass the constructor another
// function of the same signature.
PeriodicalsEntry PeriodicalsQuery::defaultEntry() {
    return &TARIFF_COMPUTEPERIODICALS;
}

// The entry must not be null, since Compute calls it unchecked. Reset runs here because zeroed
// members alone would lack the version and size stamp.
PeriodicalsQuery::PeriodicalsQuery(PeriodicalsEntry entry) : entry_(entry) {
    Reset();
}

void PeriodicalsQuery::Reset() {
    // Zeroes numbers, codes and indicators in one go, the completion code among them; the text
    // fields are then put into their own empty state one by one.
    std::memset(static_cast<void*>(&M_PQD), 0, sizeof M_PQD);
    TYPPERIODQUERYDATA& q = M_PQD;
    for (auto* text : {&q.H_PRICETYPE, &q.I_MAILCLASS, &q.I_MAILPIECE, &q.I_MAILPREPARATION,
                       &q.I_MAILSORT, &q.I_MAILENTRY}) {
        text->clear();
    }
    q.H_ERRORDIAGNOSTIC.clear();
    q.H_DEBUGMSG.clear();
    q.O_QUERYSTRINGFORM.clear();
    q.O_RATECASEUSED.clear();
    q.O_DESCRIPTION.clear();
    q.O_ERR50MESSAGE.clear();
    // The stamp has to follow the memset, which would otherwise wipe it.
    q.H_GROUPVERSIONCODE = TYPPERIODQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPPERIODQUERYDATA::kSize;
}

void PeriodicalsQuery::SetEffectiveDate(int32_t date) {
    M_PQD.H_EFFECTIVEDATE = date;
}
void PeriodicalsQuery::SetPriceType(int32_t code) {
    setCode(M_PQD.H_PRICETYPE, code);
}
void PeriodicalsQuery::SetMailClass(int32_t code) {
    setCode(M_PQD.I_MAILCLASS, code);
}
void PeriodicalsQuery::SetMailPiece(int32_t code) {
    setCode(M_PQD.I_MAILPIECE, code);
}
void PeriodicalsQuery::SetMailPreparation(int32_t code) {
    setCode(M_PQD.I_MAILPREPARATION, code);
}
void PeriodicalsQuery::SetMailSort(int32_t code) {
    setCode(M_PQD.I_MAILSORT, code);
}
void PeriodicalsQuery::SetMailEntry(int32_t code) {
    setCode(M_PQD.I_MAILENTRY, code);
}

// Zero counts as a given zone. A value out of range, such as 10, leaves both the earlier zone and
// its code in force.
void PeriodicalsQuery::SetZone(int16_t zone) {
    if (zone >= 0 && zone <= 9) {
        M_PQD.I_ZONE = zone;
        M_PQD.I_ZONECODE = kZoneGiven;
    }
}

void PeriodicalsQuery::SetNoZone() {
    M_PQD.I_ZONE = 0;
    M_PQD.I_ZONECODE = kNoZoneGiven;
}

// Masks add up: 1 and then 4 leaves 5. A bit set for one price line therefore stays for the next
// until ClearIndicatorA or Reset.
void PeriodicalsQuery::SetIndicatorA(int32_t mask) {
    M_PQD.I_BINARYINDICATORSA |= mask;
}

void PeriodicalsQuery::ClearIndicatorA() {
    M_PQD.I_BINARYINDICATORSA = 0;
}

// Clears the outputs of a single price line and keeps all inputs. The ride-along prices, the
// discounts and the non-advertising factor are not touched, so values from an earlier line last
// until the engine overwrites them or Reset runs.
void PeriodicalsQuery::ResetOutputs() {
    TYPPERIODQUERYDATA& q = M_PQD;
    q.O_QUERYSTRINGFORM.clear();
    q.O_RATECASEUSED.clear();
    q.O_RATECASEEFFECTIVEDATE = 0;
    q.O_DESCRIPTION.clear();
    q.O_PERPIECERATE = 0;
    q.O_PERPOUNDRATE = 0;
    q.O_STATUSINDICATORSA = 0;
    q.W_TPSRATETABLEDESIGNATION = 0;
    q.W_BINARYWORKINDICATORS = 0;
    q.W_TABLELOOKUPVALUE = 0;
}

bool PeriodicalsQuery::Compute() {
    // Without this, a "no piece price" flag from the previous line could survive and hide a price
    // rated now.
    ResetOutputs();
    // The entry reports success by a nonzero return, not by the completion code.
    if (entry_(&M_PQD, TYPPERIODQUERYDATA::kSize) != 0) {
        M_PQD.H_ERRORDIAGNOSTIC.clear();
        // Only when neither price is flagged as missing does the code become the all-priced one;
        // otherwise the engine's own code stays.
        if ((M_PQD.O_STATUSINDICATORSA & (kNoPiecePrice | kNoPoundPrice)) == 0) {
            M_PQD.H_COMPLETIONCODE = tariff::result::kSuccessAllPriced;
        }
        return true;
    }
    MakeErrorText();
    return false;
}

void PeriodicalsQuery::MakeErrorText() {
    // A text already in the field wins over a generated one. Compute blanks the field on success
    // and Reset does so too, but a failed call leaves it filled.
    if (!M_PQD.H_ERRORDIAGNOSTIC.blank() || M_PQD.H_COMPLETIONCODE == tariff::result::kSuccess) {
        return;
    }
    // The sign is dropped for display: code -18 reads "Error #18: I/O failure".
    const std::string text =
        "Error #" + std::to_string(std::abs(M_PQD.H_COMPLETIONCODE)) + ": " + errorText(M_PQD);
    M_PQD.H_ERRORDIAGNOSTIC = text.substr(0, kDiagnosticWidth);
}

std::string PeriodicalsQuery::GetErrorDiagnostic() const {
    return clipped(M_PQD.H_ERRORDIAGNOSTIC);
}
// Looks up the table first, then the range -30 to -40. A code found in neither, such as -17, gets
// the general advice at the end.
std::string PeriodicalsQuery::GetAdvice() const {
    const int32_t code = M_PQD.H_COMPLETIONCODE;
    if (code > 0) {
        return {};
    }
    for (const Advice& a : kAdvice) {
        if (a.code == code) {
            return a.text;
        }
    }
    if (code <= -30 && code >= -40) {
        return kReinstall;
    }
    return "Check the choices and try again; if the message stays, tell your support contact.";
}

std::string PeriodicalsQuery::GetDebugMsg() const {
    return clipped(M_PQD.H_DEBUGMSG);
}
std::string PeriodicalsQuery::GetQueryString() const {
    return clipped(M_PQD.O_QUERYSTRINGFORM);
}
std::string PeriodicalsQuery::GetRateCaseUsed() const {
    return clipped(M_PQD.O_RATECASEUSED);
}

// The status flag decides, not the amount, so a rate of zero without the flag is still shown as a
// price.
std::string PeriodicalsQuery::FormatPerPieceRate() const {
    return (M_PQD.O_STATUSINDICATORSA & kNoPiecePrice) != 0 ? "-.--"
                                                            : priceText(M_PQD.O_PERPIECERATE);
}
std::string PeriodicalsQuery::FormatPerPoundRate() const {
    return (M_PQD.O_STATUSINDICATORSA & kNoPoundPrice) != 0 ? "-.--"
                                                            : priceText(M_PQD.O_PERPOUNDRATE);
}
std::string PeriodicalsQuery::FormatRideAlongPiece() const {
    return priceText(M_PQD.O_RIDEALONG_PERPIECE);
}
std::string PeriodicalsQuery::FormatRideAlongFirm() const {
    return priceText(M_PQD.O_RIDEALONG_PERFIRMBUNDLE);
}
std::string PeriodicalsQuery::FormatDduDiscount() const {
    return priceText(M_PQD.O_DDUDISCOUNT_IC_PPIECE);
}
// Uses no price picture, so the factor is not forced to three decimals.
std::string PeriodicalsQuery::NonAdvertFactorText() const {
    return rt::numberText(M_PQD.O_NONADVERTADJUSTMENTFACTOR);
}

}  // namespace qm::calculators

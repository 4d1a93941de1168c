/*
 * Turns the numbers of a rate query into the English texts that a clerk reads: names of parameter
 * codes, lines for extra services, the error of a failed rating and advice on what to change. Most
 * texts are table rows that findCode looks up by code. A row holds either a fixed text or a
 * function that builds the text from the query, for messages that quote an amount, a weight or a
 * refused code. completionText says what went wrong and adviceText what to do about it; both read
 * the query's completion code, so the rating must have run first.
 */
#include "tariffdesk/query_texts.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariffdesk {

namespace {

// A row for a text that needs nothing from the query. The view copies no characters: it points at
// a string literal, which lasts as long as the program, and the lookups copy it into a std::string
// for the caller.
struct CodeText {
    int code;
    std::string_view text;
};

// Price types, classes, pieces, preparations, sorts and entries share this one list and are told
// apart by number alone. The search stops at the first match, so a new code must differ from every
// code here, whatever its group, or its row is not reached. These are the names used when no
// mailing date is given; the classes that changed their name have the later one in kLaterNames.
constexpr CodeText kParameterTexts[] = {
    {tariff::price_type::kRetail, "Price Type: Retail price"},
    {tariff::price_type::kCommercial, "Price Type: Commercial (as opposed to Retail)"},
    {tariff::price_type::kCommercialBase, "Price Type: Commercial Base"},
    {tariff::price_type::kCommercialPlus, "Price Type: Commercial Plus"},
    {tariff::price_type::kIncentive, "Price Type: Incentive"},
    {tariff::price_type::kGlobal, "Price Type: Global"},
    {tariff::mail_class::kFirstClassMail, "Mail Class: First-class Mail"},
    {tariff::mail_class::kFirstClassPackage, "Mail Class: First-class Package Service"},
    {tariff::mail_class::kPriorityExpress, "Mail Class: Priority Mail Express"},
    {tariff::mail_class::kPriority, "Mail Class: Priority Mail"},
    {tariff::mail_class::kStandardRegular, "Mail Class: Standard Mail Regular"},
    {tariff::mail_class::kStandardNonprofit, "Mail Class: Standard Mail Nonprofit"},
    {tariff::mail_class::kMarketingRegular, "Mail Class: Standard Mail Marketing Regular"},
    {tariff::mail_class::kMarketingNonprofit, "Mail Class: Standard Mail Marketing Nonprofit"},
    {tariff::mail_class::kMedia, "Mail Class: Media Mail"},
    {tariff::mail_class::kLibrary, "Mail Class: Library Mail"},
    {tariff::mail_class::kRetailGround, "Mail Class: Standard Post"},
    {tariff::mail_class::kRetailGroundLor, "Mail Class: Standard Post LOR"},
    {tariff::mail_class::kParcelSelect, "Mail Class: Parcel Select"},
    {tariff::mail_class::kParcelSelectLightweight, "Mail Class: Parcel Select Lightweight"},
    {tariff::mail_class::kBoundPrintedMatter, "Mail Class: Bound Printed Matter"},
    {tariff::mail_class::kParcelReturn, "Mail Class: Parcel Return Service"},
    {tariff::mail_class::kGlobalExpressGuaranteed, "Mail Class: Global Express Guaranteed"},
    {tariff::mail_class::kExpressMailInternational, "Mail Class: Express Mail International"},
    {tariff::mail_class::kPriorityInternational, "Mail Class: Priority Mail International"},
    {tariff::mail_class::kFirstClassInternational, "Mail Class: First Class Mail International"},
    {tariff::mail_class::kFirstClassParcelInternational,
     "Mail Class: First Class Parcel International Service"},
    {tariff::piece::kLetter, "Piece/Shape: Letter"},
    {tariff::piece::kCard, "Piece/Shape: Card"},
    {tariff::piece::kFlat, "Piece/Shape: Flat"},
    {tariff::piece::kParcel, "Piece/Shape: Parcel"},
    {tariff::piece::kLargeEnvelope, "Piece/Shape: Large Envelope"},
    {tariff::piece::kFlatRateEnvelope, "Piece/Shape: Flat Rate Envelope"},
    {tariff::piece::kSmallFlatRateBox, "Piece/Shape: Small Flat Rate Box"},
    {tariff::piece::kMediumFlatRateBox, "Piece/Shape: Medium Flat Rate Box"},
    {tariff::piece::kLargeFlatRateBox, "Piece/Shape: Large Flat Rate Box"},
    {tariff::piece::kLargeFlatRateBoxApoFpo, "Piece/Shape: Large Flat Rate Box APO/FPO"},
    {tariff::piece::kFlatRatePaddedEnvelope, "Piece/Shape: Flat Rate Padded Envelope"},
    {tariff::piece::kFlatRateLegalEnvelope, "Piece/Shape: Flat Rate Legal Envelope"},
    {tariff::piece::kRegionalBoxA, "Piece/Shape: Regional Box A"},
    {tariff::piece::kRegionalBoxB, "Piece/Shape: Regional Box B"},
    {tariff::piece::kRegionalBoxC, "Piece/Shape: Regional Box C"},
    {tariff::piece::kCubicEnvelope, "Piece/Shape: Cubic Envelope"},
    {tariff::piece::kCubicParcel, "Piece/Shape: Cubic Parcel"},
    {tariff::piece::kCriticalMailLetter, "Piece/Shape: Critical Mail Letter"},
    {tariff::piece::kCriticalMailFlat, "Piece/Shape: Critical Mail Flat"},
    {tariff::piece::kCriticalMailLetterSigned, "Piece/Shape: Critical Mail Letter w/Signature"},
    {tariff::piece::kCriticalMailFlatSigned, "Piece/Shape: Critical Mail Flat w/Signature"},
    {tariff::piece::kElectionMailLetter, "Piece/Shape: Election Mail Letter"},
    {tariff::piece::kPmodFullTrayBox, "Piece/Shape: PMOD Full Tray Box"},
    {tariff::piece::kPmodHalfTrayBox, "Piece/Shape: PMOD Half Tray Box"},
    {tariff::piece::kPmodEmmTrayBox, "Piece/Shape: PMOD EMM Tray Box"},
    {tariff::piece::kPmodFlatTubBox, "Piece/Shape: PMOD Flat Tub Box"},
    {tariff::piece::kPmodPallet, "Piece/Shape: PMOD Surface Transport Pallet"},
    {tariff::piece::kPmodFullGaylord, "Piece/Shape: PMOD Full Gaylord"},
    {tariff::piece::kPmodHalfGaylord, "Piece/Shape: PMOD Half Gaylord"},
    {tariff::piece::kSampleShowcase, "Piece/Shape: Sample Showcase"},
    {tariff::piece::kSampleShowcaseBox1, "Piece/Shape: Sample Showcase Box 1"},
    {tariff::piece::kSampleShowcaseBox2, "Piece/Shape: Sample Showcase Box 2"},
    {tariff::piece::kSampleShowcaseBox3, "Piece/Shape: Sample Showcase Box 3"},
    {tariff::piece::kSampleShowcaseBox4, "Piece/Shape: Sample Showcase Box 4"},
    {tariff::piece::kSampleShowcaseBox5, "Piece/Shape: Sample Showcase Box 5"},
    {tariff::piece::kSampleShowcaseBox6, "Piece/Shape: Sample Showcase Box 6"},
    {tariff::piece::kKeysAndIds, "Piece/Shape: Keys & IDs"},
    {tariff::piece::kMarketingParcel, "Piece/Shape: Marketing Parcel"},
    {tariff::piece::kCustomMarketMail, "Piece/Shape: CMM - Custom Markt Mail"},
    {tariff::piece::kResidualLetter, "Residual Ltrs. (from Standard Mail)"},
    {tariff::prep::kNone, "Prep/Machinability: None"},
    {tariff::prep::kAutomation, "Prep/Machinability: Automation"},
    {tariff::prep::kNonautomation, "Prep/Machinability: Nonautomation"},
    {tariff::prep::kMachinable, "Prep/Machinability: Machinable"},
    {tariff::prep::kNonmachinable, "Prep/Machinability: Nonmachinable"},
    {tariff::prep::kIrregular, "Prep/Machinability: Irregular"},
    {tariff::prep::kPresorted, "Prep/Machinability: Presorted"},
    {tariff::prep::kNonPresorted, "Prep/Machinability: Non Presorted"},
    {tariff::prep::kCarrierRoute, "Prep/Machinability: Carrier Route"},
    {tariff::prep::kFssPresort, "Prep/Machinability: FSS Presort"},
    {tariff::prep::kFssCarrierRoute, "Prep/Machinability: FSS Carrier Route"},
    {tariff::sort::kCarrierRouteSaturation, "Sort: Carrier Route Saturation"},
    {tariff::sort::kCarrierRouteHighDensity, "Sort: Carrier Route High Density"},
    {tariff::sort::kCarrierRouteBasic, "Sort: Carrier Route Basic"},
    {tariff::sort::kCarrierRouteHighDensityPlus, "Sort: Carrier Route High Density Plus"},
    {tariff::sort::kCarrierRouteFiveDigit, "Sort: Carrier Route / 5-Digit"},
    {tariff::sort::kSinglePiece, "Sort: Single Piece"},
    {tariff::sort::kPresorted, "Sort: Presorted"},
    {tariff::sort::kBasic, "Sort: Basic"},
    {tariff::sort::kFiveDigit, "Sort: 5-Digit"},
    {tariff::sort::kThreeDigit, "Sort: 3-Digit"},
    {tariff::sort::kAadc, "Sort: AADC"},
    {tariff::sort::kMixedAadc, "Sort: Mixed AADC"},
    {tariff::sort::kAdc, "Sort: ADC"},
    {tariff::sort::kMixedAdc, "Sort: Mixed ADC"},
    {tariff::sort::kNdc, "Sort: NDC"},
    {tariff::sort::kMixedNdc, "Sort: Mixed NDC"},
    {tariff::sort::kScf, "Sort: SCF"},
    {tariff::sort::kThreeDigitScf, "Sort: 3-Digit SCF"},
    {tariff::sort::kFirm, "Sort: FIRM"},
    {tariff::sort::kCarrierRoutePeriodicals, "Sort: Carrier Route (Periodicals only)"},
    {tariff::sort::kResidualSinglePiece, "Sort: Residual Single Piece"},
    {tariff::sort::kCarrierRouteEddm, "Sort: Carrier Route Every Door Direct Mail"},
    {tariff::sort::kCarrierRouteHighDensityPlusFssFacility,
     "Sort: Carrier Route High Density Plus FSS Facility"},
    {tariff::sort::kCarrierRouteHighDensityPlusFssScheme,
     "Sort: Carrier Route High Density Plus FSS Scheme"},
    {tariff::sort::kCarrierRouteHighDensityFssFacility,
     "Sort: Carrier Route High Density FSS Facility"},
    {tariff::sort::kCarrierRouteHighDensityFssScheme,
     "Sort: Carrier Route High Density FSS Scheme"},
    {tariff::sort::kCarrierRouteBasicFssFacility, "Sort: Carrier Route Basic FSS Facilty"},
    {tariff::sort::kCarrierRouteBasicFssScheme, "Sort: Carrier Route Basic FSS Scheme"},
    {tariff::sort::kFssFacility, "Sort: FSS Facility"},
    {tariff::sort::kFssScheme, "Sort: FSS Scheme"},
    {tariff::sort::kFiveDigitFssPallet, "Sort: 5-Digit FSS Pallet"},
    {tariff::sort::kFiveDigitFssOther, "Sort: 5-Digit FSS Other"},
    {tariff::sort::kFiveDigitFssFacility, "Sort: 5-Digit FSS Facilty"},
    {tariff::sort::kFiveDigitFssScheme, "Sort: 5-Digit FSS Scheme"},
    {tariff::sort::kFssFacilityContainer, "Sort: FSS Facilty Container"},
    {tariff::sort::kFssSchemeContainer, "Sort: FSS Scheme Container"},
    {tariff::sort::kCarrierRouteBasicBundles, "Sort: Carrier Route Basic Bundles/Pallets"},
    {tariff::sort::kFss, "Sort: FSS"},
    {tariff::sort::kCarrierRouteHighDensityBasicBundles,
     "Sort: Carrier Route High Density Basic Bundles/Pallets"},
    {tariff::sort::kPlusOne, "Sort: Plus One"},
    {tariff::entry::kNone, "Entry: None (origin entry)"},
    {tariff::entry::kDndc, "Entry: DNDC"},
    {tariff::entry::kDscf, "Entry: DSCF"},
    {tariff::entry::kDdu, "Entry: DDU"},
    {tariff::entry::kOndc, "Entry: ONDC"},
    {tariff::entry::kOscf, "Entry: OSCF"},
    {tariff::entry::kRndc, "Entry: RNDC"},
    {tariff::entry::kRscf, "Entry: RSCF"},
    {tariff::entry::kRdu, "Entry: RDU"},
    {tariff::entry::kDasf, "Entry: DASF"},
    {tariff::entry::kDadc, "Entry: DADC"},
    {tariff::entry::kDfss, "Entry: DFSS"},
    {tariff::entry::kOtherThanDdu, "Entry: Other than DDU"},
};

// An amount through a picture, left-justified and clipped.
std::string amount(double value, std::string_view picture) {
    // Justify first, clip second: blanks in front of the amount move to the end, where the clip
    // can take them off.
    return rt::clip(rt::left(rt::format(value, picture)));
}

// The extras items whose text is fixed; the items that name an amount follow below.
constexpr CodeText kExtraTexts[] = {
    {0, "None"},
    {1, "Sunday delivery"},
    {2, "10:30 delivery"},
    {3, "Paid at retail surcharge"},
    {4, "IMpb non-compliant surcharge"},
    {5, "Complies with Full-Service Intelligent Mail"},
    {6, "Non-machinable surcharge"},
    {7, "Irregular shape surcharge"},
    {8, "Detached address label surcharge"},
    {9, "Nonbarcoded Parcel Surcharge"},
    {10, "Special Handling; rebate Nonmach Surcharge"},
    {12, "Direct Container Discount"},
    {30, "Registered"},
    {34, "Restricted Delivery"},
    {36, "Insurance for $100.00 included"},
    {37, "Return Receipt - Paper (Form 3811)"},
    {38, "Return Receipt - Electronic"},
    {39, "Signature Confirmation Receipt - Retail"},
    {40, "Signature Confirmation Receipt - Electronic"},
    {41, "Certified Mail"},
    {42, "Adult Signature Required"},
    {43, "Adult Signature Restricted Delivery"},
    {45, "Bulk Insurance Discount"},
    {46, "Return Receipt Merchandise"},
    {47, "Special Handling - Fragile"},
    {49, "USPS Tracking - Retail"},
    {50, "USPS Tracking - Electronic"},
    {51, "Nonstandard Fee - L1"},
    {52, "Nonstandard Fee - L1 - None/Origin"},
    {53, "Nonstandard Fee - L1 - DNDC/DSCF"},
    {54, "Nonstandard Fee - L1 - DDU/DHub"},
    {55, "Nonstandard Fee - L2"},
    {56, "Nonstandard Fee - L2 - None/Origin"},
    {57, "Nonstandard Fee - L2 - DNDC/DSCF"},
    {58, "Nonstandard Fee - L2 - DDU/DHub"},
    {59, "Nonstandard Fee - L4"},
    {60, "Nonstandard Fee - L4 - None/Origin"},
    {61, "Nonstandard Fee - L4 - DNDC/DSCF"},
    {62, "Nonstandard Fee - L4 - DDU/DHub"},
};

// Codes 63 to 72, both ends included, share one text, so extraServiceText tests the range instead
// of looking for a row.
constexpr int kFirstTrackingPlus = 63;
constexpr int kLastTrackingPlus = 72;
// The amount at which items 31 and 32 divide a declared value. For 40000.00, item 31 names
// 25000.00 and item 32 the remaining 15000.00; for 10000.00, item 31 names the whole 10000.00.
constexpr double kRegisteredInsuredCap = 25000.00;

using AmountText = std::function<std::string(const TYPRTQUERYDATA&)>;

// A row whose text is built when it is asked for, because it quotes the query. A std::function
// cannot be a compile-time constant, so kAmountItems, like kCompletions, is filled during
// start-up: code that runs while the globals of other files are being built must not rely on these
// tables.
struct AmountItem {
    int code;
    AmountText text;
};

// Both fields hold code texts, so they are read as numbers before they are compared. The answer
// decides whether item 35 ends with its note in brackets.
bool priorityRetail(const TYPRTQUERYDATA& q) {
    return rt::toLong(q.I_MAILCLASS.view()) == tariff::mail_class::kPriority &&
           rt::toLong(q.H_PRICETYPE.view()) == tariff::price_type::kRetail;
}

const AmountItem kAmountItems[] = {
    {31,
     [](const TYPRTQUERYDATA& q) {
         // std::min takes both arguments by reference to one common type; the unary plus hands it
         // a plain value in place of the field itself.
         return "Registered and Insured for " +
                amount(std::min(+q.I_EXSVC_DECLAREDVALUE, kRegisteredInsuredCap), "N$10.2");
     }},
    {32,
     [](const TYPRTQUERYDATA& q) {
         return "Additional Handling Fee for " +
                amount(q.I_EXSVC_DECLAREDVALUE - kRegisteredInsuredCap, "N$15.2");
     }},
    {33,
     [](const TYPRTQUERYDATA& q) {
         return "Registered COD - Collect " + amount(q.I_EXSVC_CODAMOUNT, "N$8.2");
     }},
    {35,
     [](const TYPRTQUERYDATA& q) {
         // The sum must start from a std::string, because two string literals cannot be joined
         // with +.
         return std::string("Insurance for $50.00 included") +
                (priorityRetail(q) ? " (See DMM503.4.2)" : "");
     }},
    {44,
     [](const TYPRTQUERYDATA& q) {
         return "Insured for " + amount(q.I_EXSVC_DECLAREDVALUE, "N$8.2");
     }},
    {48,
     [](const TYPRTQUERYDATA& q) {
         return "COD - Collect " + amount(q.I_EXSVC_CODAMOUNT, "N$8.2");
     }},
};

// Serves any table whose rows have a member named code. The table is taken as a reference to an
// array, so its length is known from its type and a new row needs no count changed anywhere. The
// search is linear and the first row with the code wins, so a second row with the same code would
// stay hidden.
template <class Row, size_t N>
const Row* findCode(const Row (&rows)[N], int code) {
    const auto it = std::find_if(std::begin(rows), std::end(rows),
                                 [code](const Row& r) { return r.code == code; });
    // The pointer leads into the table itself, which outlives the call, or is null when no row has
    // the code; callers must test it before they use it.
    return it == std::end(rows) ? nullptr : &*it;
}

// ---- completion codes ----------------------------------------------------------------------

std::string weightText(const TYPRTQUERYDATA& q) {
    // The end of the bad-weight message. Code 2 with a weight of 3.5 reads "Ounces 3.50" and code
    // 3 reads "Pounds 3.5000"; code 1 reads just "None", since a number without a unit says
    // nothing.
    struct Unit {
        uint8_t code;
        std::string_view name;
        int decimals;  // -1: the weight is not written
    };
    static constexpr Unit kUnits[] = {
        {0, "Undefined", -1}, {1, "None", -1}, {2, "Ounces", 2}, {3, "Pounds", 4}};
    for (const Unit& u : kUnits) {
        if (u.code == q.I_WEIGHTCODE) {
            return std::string(u.name) +
                   (u.decimals < 0 ? "" : " " + rt::fixedText(q.I_WEIGHT, u.decimals));
        }
    }
    // A unit code outside the table adds nothing, and the message then ends after its dashes.
    return "";
}

// Completes the messages of -53, -54 and -55. The head must bring its own last blank, because the
// amount follows it at once; the blank before "upper limit" is added here.
std::string limitText(std::string_view head, double limit, std::string_view picture) {
    return std::string(head) + amount(limit, picture) + " upper limit";
}

using CompletionText = std::function<std::string(const TYPRTQUERYDATA&)>;

// The text is a function in every row, even where it is constant, so completionText can call it
// without asking which kind of row it found.
struct Completion {
    int code;
    CompletionText text;
};

// Lets a constant text sit in kCompletions beside the texts that read the query. The lambda keeps
// the view and not the characters, so the argument must outlive the table: a string literal does,
// while a temporary std::string would leave the view dangling.
CompletionText fixed(std::string_view text) {
    return [text](const TYPRTQUERYDATA&) { return std::string(text); };
}

// The pointer to member says which field to quote, and the field is read when the message is
// built, from the query handed in then. Field is deduced, so fields of different types can use
// this as long as they have raw(). The head must end with its own blank.
template <class Field>
CompletionText bad(std::string_view head, Field TYPRTQUERYDATA::*field) {
    return [head, field](const TYPRTQUERYDATA& q) {
        return std::string(head) + std::string((q.*field).raw());
    };
}

// Works as bad does, but sets the blank after the head itself and reads the field through str():
// "Mail class" with a field of 209 gives "Mail class 209 is presently unsupported".
template <class Field>
CompletionText unsupported(std::string_view head, Field TYPRTQUERYDATA::*field) {
    return [head, field](const TYPRTQUERYDATA& q) {
        return std::string(head) + " " + (q.*field).str() + " is presently unsupported";
    };
}

// The texts that completionText puts after the error number. Success, code 1, has no row because
// completionText returns before the search. From -4 to -15 the rows come in pairs, the even code
// for a bad value and the next odd one for an unsupported value, so both rows of a pair must point
// at the same field.
const Completion kCompletions[] = {
    {0, fixed("\"Undefined error code\"")},
    {-1,
     [](const TYPRTQUERYDATA& q) {
         return "Bad parameter group v" + std::to_string(q.H_GROUPVERSIONCODE) + " s" +
                std::to_string(q.H_GROUPSIZE);
     }},
    {-2,
     [](const TYPRTQUERYDATA& q) {
         return "Bad effective date: " + rt::left(rt::format(q.H_EFFECTIVEDATE, "D2"));
     }},
    {-3, [](const TYPRTQUERYDATA& q) { return "Bad weight -- " + weightText(q); }},
    {-4, bad("Bad price type: ", &TYPRTQUERYDATA::H_PRICETYPE)},
    {-5, unsupported("Price type", &TYPRTQUERYDATA::H_PRICETYPE)},
    {-6, bad("Bad mail class: ", &TYPRTQUERYDATA::I_MAILCLASS)},
    {-7, unsupported("Mail class", &TYPRTQUERYDATA::I_MAILCLASS)},
    {-8, bad("Bad mailpiece: ", &TYPRTQUERYDATA::I_MAILPIECE)},
    {-9, unsupported("Mailpiece", &TYPRTQUERYDATA::I_MAILPIECE)},
    {-10, bad("Bad preparation: ", &TYPRTQUERYDATA::I_MAILPREPARATION)},
    {-11, unsupported("Preparation", &TYPRTQUERYDATA::I_MAILPREPARATION)},
    {-12, bad("Bad sort: ", &TYPRTQUERYDATA::I_MAILSORT)},
    {-13, unsupported("Sort", &TYPRTQUERYDATA::I_MAILSORT)},
    {-14, bad("Bad entry: ", &TYPRTQUERYDATA::I_MAILENTRY)},
    {-15, unsupported("Entry", &TYPRTQUERYDATA::I_MAILENTRY)},
    {-16, [](const TYPRTQUERYDATA& q) { return "Bad zone: " + std::to_string(q.I_ZONE); }},
    {-17,
     [](const TYPRTQUERYDATA& q) {
         return "Bad table designator: " + std::to_string(q.W_TPSRATETABLEDESIGNATION);
     }},
    {-18, fixed("I/O failure")},
    {-19,
     [](const TYPRTQUERYDATA& q) {
         return "Weight is below minimum of " + rt::left(rt::format(q.O_MINIMUMWEIGHT, "N7.4"));
     }},
    {-20,
     [](const TYPRTQUERYDATA& q) {
         return "Weight exceeds maximum of " + rt::left(rt::format(q.O_MAXIMUMWEIGHT, "N7.4"));
     }},
    {-21, fixed("Postage cannot be calculated in this version of the software")},
    {-22, fixed("Priority Mail balloon parcel specified for zones 5-9")},
    {-23, fixed("Priority Mail cubic parcel exceeds max volume")},
    {-24, fixed("FC Retail Letter must be stamped or metered")},
    {-25, fixed("Balloon rate not vaild for this mail type")},
    {-30, fixed("VEDO Error Setting File Name Call")},
    {-31, fixed("VEDO Error Reading CSM")},
    {-32, fixed("VEDO Error Reading SEG")},
    {-33, fixed("VEDO Error Reading MPU")},
    {-34, fixed("VEDO Bad Mail Piece RateType")},
    {-35, fixed("VEDO Bad Mrkt Mail Mail Piece Unit Class")},
    {-36, fixed("VEDO Bad Mail Piece Unit Class")},
    {-37, fixed("VEDO Bad Processing Category")},
    {-38, fixed("VEDO Bad Rate Category")},
    {-39, fixed("VEDO Unsupported Rate Case")},
    {-40, fixed("VEDO Error in Alt. Date")},
    {-50, [](const TYPRTQUERYDATA& q) { return q.O_ERR50MESSAGE.str(); }},
    {-51, fixed("Insurance: Please specify a declared value")},
    {-52, fixed("COD: Please specify an amount to collect")},
    {-53,
     [](const TYPRTQUERYDATA&) {
         // The limits of -53 to -55 are written out here and not read from the query, so a limit
         // that changes in the rate engine has to be changed here too.
         return limitText("Insurance: Declared value exceeds ", 5000.00, "N$10.2");
     }},
    {-54,
     [](const TYPRTQUERYDATA&) {
         // One place wider than its amounts need, so the limit keeps its grouping comma.
         return limitText("COD: Amount to collect exceeds ", 1000.00, "N$9.2");
     }},
    {-55,
     [](const TYPRTQUERYDATA&) {
         // Fifteen million with its separators and the dollar sign takes 14 places, more than the
         // picture of -53 has.
         return limitText("Registered+Insured: Declared value exceeds ", 15000000.00, "N$15.2");
     }},
};

// ---- what the clerk can do -------------------------------------------------------------------

constexpr std::string_view kReinstall =
    "The rate data cannot be used: close TariffDesk and install the rate data file again.";
// Shared by the rows from -30 to -40: their error texts name different causes, but the clerk can
// do the same things about each of them.
constexpr std::string_view kMarketingData =
    "The Marketing Mail prices could not be worked out for these choices: choose another "
    "sort or entry; if it stays, install the rate data file again.";

// A bad and an unsupported value of one field get the same sentence, since the clerk's way out is
// the same: -8 and -9 both ask for another shape. A refused weight and a refused zone have no row,
// because adviceText answers them before it searches here. A code without a row gets the general
// sentence that ends adviceText, so a new completion code works without a row but gives the clerk
// less help.
constexpr CodeText kAdvice[] = {
    {0, "The rate engine gave no reason: check the choices and rate again."},
    {-1, "TariffDesk and its rate engine do not belong together: install the suite again."},
    {-2, "No rate case serves this mailing date: choose another date under Set Mailing Date."},
    {-4, "This price type is not offered for the piece: choose the other rate type or tab."},
    {-5, "This price type is not offered for the piece: choose the other rate type or tab."},
    {-6, "This class is not offered on the mailing date: choose another class or date."},
    {-7, "This class is not offered on the mailing date: choose another class or date."},
    {-8, "This shape is not offered for the class on the mailing date: choose another shape."},
    {-9, "This shape is not offered for the class on the mailing date: choose another shape."},
    {-10, "This preparation is not priced for the piece: choose another preparation."},
    {-11, "This preparation is not priced for the piece: choose another preparation."},
    {-12, "This sort level is not priced for the piece: choose another sort."},
    {-13, "This sort level is not priced for the piece: choose another sort."},
    {-14, "This entry is not priced for the piece: choose another entry."},
    {-15, "This entry is not priced for the piece: choose another entry."},
    {-17, kReinstall},
    {-18, kReinstall},
    {-19, "The weight is below the piece's minimum: type at least the minimum weight."},
    {-20,
     "The weight is above the piece's maximum: type a lower weight or choose another "
     "class."},
    {-21, "This piece cannot be priced by this version of TariffDesk."},
    {-22,
     "A balloon parcel is priced only in zones 1 to 4: uncheck the balloon box or give "
     "a nearer zone."},
    {-23,
     "The cubic parcel is too big for cubic pricing: check the sizes or price it on the "
     "Regular tab."},
    {-24, "Choose Metered or Stamped for the letter."},
    {-25, "Uncheck the balloon box: this piece has no balloon price."},
    {-30, kMarketingData},
    {-31, kMarketingData},
    {-32, kMarketingData},
    {-33, kMarketingData},
    {-34, kMarketingData},
    {-35, kMarketingData},
    {-36, kMarketingData},
    {-37, kMarketingData},
    {-38, kMarketingData},
    {-39, kMarketingData},
    {-40, kMarketingData},
    {-50, "Change the extra services as the message says."},
    {-51, "Type the declared value under Extra Services."},
    {-52, "Type the amount to collect under Extra Services."},
    {-53, "Type a smaller declared value."},
    {-54, "Type a smaller amount to collect."},
    {-55, "Type a smaller declared value."},
    {-56, "Choose the insurance that fits the class, or uncheck it."},
};

// A weight refused: none given, or one that does not read.
std::string weightAdvice(const TYPRTQUERYDATA& q) {
    // Without a unit, asking for a better number would not help: the clerk has to choose Lbs or Oz
    // first. Both codes leave the weight without a unit and so share one answer.
    if (q.I_WEIGHTCODE == tariff::weight_code::kNone ||
        q.I_WEIGHTCODE == tariff::weight_code::kUndefined) {
        return "The piece is priced by weight: choose Lbs or Oz and type its weight.";
    }
    // Here a unit was chosen, so the number itself is what was refused.
    return "Type the weight as a number of 0 or more.";
}

// A zone the table has no column for. Within 1 to 9 it is the piece's class or entry that is not
// priced there (a destination entry is priced in its nearer zones only): asking for a zone
// from 1 to 9 would ask for the one given.
std::string zoneAdvice(const TYPRTQUERYDATA& q) {
    constexpr int kNearest = 1;
    constexpr int kFarthest = 9;
    // Both ends count: zone 9 gets the answer that names the zone, while 0 and 10 get the request
    // for a zone from 1 to 9.
    if (q.I_ZONE >= kNearest && q.I_ZONE <= kFarthest) {
        return "The piece is not priced in zone " + std::to_string(q.I_ZONE) +
               ": give another zone, or choose another entry or class.";
    }
    return "The piece is priced by zone: give a zone from 1 to 9.";
}

// A rating that succeeded without a price: the rate data has none for the choices.
std::string missingPriceAdvice(const TYPRTQUERYDATA& q) {
    // The two bits are independent: a rating can lack one price or both, and the wording follows
    // from the pair. With kNoPoundPrice alone the message says "per-pound price"; with both bits
    // it says "per-piece or per-pound price".
    const bool piece = (q.O_STATUSINDICATORSA & tariff::status::kNoPiecePrice) != 0;
    const bool pound = (q.O_STATUSINDICATORSA & tariff::status::kNoPoundPrice) != 0;
    // With neither bit set no price is missing, and the empty text tells the caller that there is
    // nothing to advise.
    if (!piece && !pound) {
        return "";
    }
    const std::string which = piece && pound ? "per-piece or per-pound price"
                              : piece        ? "per-piece price"
                                             : "per-pound price";
    return "Not priced: the rate case has no " + which +
           " for this piece with these choices. Choose another sort, entry or piece, or "
           "another mailing date.";
}

}  // namespace

// True for 51 to 62, both ends included, which are the codes of the Nonstandard Fee rows in
// kExtraTexts; 50 and 63 give false. The bounds must move with the table if fee rows are added
// beyond them.
bool listedOnly(int code) {
    constexpr int kFirstNonstandardFee = 51;
    constexpr int kLastNonstandardFee = 62;
    return code >= kFirstNonstandardFee && code <= kLastNonstandardFee;
}

// Positive codes are successes, where a missing price is the one thing to advise on, so the result
// may be empty. Zero and the negative codes always get a sentence. A caller that wants to know
// whether the rating failed must look at the completion code and not at this text, since a success
// without a price has advice too.
std::string adviceText(const TYPRTQUERYDATA& query) {
    const int code = query.H_COMPLETIONCODE;
    if (code > 0) {
        return missingPriceAdvice(query);
    }
    // Weight and zone are handled ahead of the table because their advice depends on what the
    // query holds: the unit for a weight, the range for a zone.
    if (code == tariff::result::kBadWeight) {
        return weightAdvice(query);
    }
    if (code == tariff::result::kBadZone) {
        return zoneAdvice(query);
    }
    if (const CodeText* row = findCode(kAdvice, code)) {
        return std::string(row->text);
    }
    // Reached by codes that have no row, such as -26.
    return "Check the choices and rate again; if the message stays, tell your support contact.";
}

namespace {

// The classes that took a new name with a rate case: the name on and after its date.
struct LaterName {
    int code;
    // A C string, unlike the text below it, because it is passed as it stands to
    // TARIFF_EFFECTIVEDATEOFRATECASE; a string_view does not promise a closing zero.
    const char* rateCase;
    std::string_view text;
};
// The earlier names stay in kParameterTexts: kRetailGround reads "Standard Post" for dates before
// RATE017 takes effect and "Retail Ground" from that day on. Were a class renamed twice, its
// latest name would have to stand first, because parameterText takes the first row whose date has
// come.
constexpr LaterName kLaterNames[] = {
    {tariff::mail_class::kStandardRegular, "RATE019", "Mail Class: Marketing Mail Regular"},
    {tariff::mail_class::kStandardNonprofit, "RATE019", "Mail Class: Marketing Mail Nonprofit"},
    {tariff::mail_class::kRetailGround, "RATE017", "Mail Class: Retail Ground"},
    {tariff::mail_class::kRetailGroundLor, "RATE017", "Mail Class: Retail Ground LOR"},
};

}  // namespace

// Gives a class the name that fits the mailing date; a code without a row in kLaterNames gets the
// same text as from the overload without a date.
std::string parameterText(int code, int32_t mailingDate) {
    for (const LaterName& n : kLaterNames) {
        // The order of the tests matters: the engine is asked for an effective date only once the
        // code has matched and a date is set. A mailing date of 0 counts as no date and leads to
        // the earlier name; without that test it would be compared like a real day.
        if (n.code == code && mailingDate != 0 &&
            mailingDate >= TARIFF_EFFECTIVEDATEOFRATECASE(n.rateCase)) {
            return std::string(n.text);
        }
    }
    return parameterText(code);
}

// The result is never empty: a code without a row is quoted by its number, so a gap in the table
// shows in the text instead of passing unnoticed.
std::string parameterText(int code) {
    if (const CodeText* row = findCode(kParameterTexts, code)) {
        return std::string(row->text);
    }
    return "Illegal/unrecognized parameter value: " + std::to_string(code);
}

// Tries the fixed texts, then those that quote an amount, then the run from 63 to 72. The two
// tables have no code in common, so their order does not affect the result today. A code that
// moves to kAmountItems must leave kExtraTexts, or its fixed text would hide the one with the
// amount.
std::string extraServiceText(int code, const TYPRTQUERYDATA& query) {
    constexpr size_t kMaxText = 128;
    std::string text;
    if (const CodeText* row = findCode(kExtraTexts, code)) {
        text = row->text;
    } else if (const AmountItem* item = findCode(kAmountItems, code)) {
        text = item->text(query);
    } else if (code >= kFirstTrackingPlus && code <= kLastTrackingPlus) {
        text = "USPS Tracking Plus";
    } else {
        // The answer for codes in neither table and outside the run, such as 11 or 73: the same
        // words as item 50.
        text = "USPS Tracking - Electronic";
    }
    // Keeps the first 128 characters at most. A shorter text passes unchanged, because substr
    // accepts a count that reaches beyond the end.
    return text.substr(0, kMaxText);
}

// Builds the whole error line, number and reason: -20 gives "Error #20: Weight exceeds maximum of
// " followed by the maximum that the query reports.
std::string completionText(const TYPRTQUERYDATA& query) {
    const int code = query.H_COMPLETIONCODE;
    // Only 1 gives an empty text. Another positive code goes on to the search, finds no row and
    // reads "Unrecognized status code".
    if (code == 1) {
        return "";
    }
    // Zero has a row of its own and so still gets a reason; null stands for a code that is not
    // listed, and the next line covers it.
    const Completion* row = findCode(kCompletions, code);
    const std::string text = row != nullptr ? row->text(query) : "Unrecognized status code";
    // The sign is dropped for display. The code is widened to 64 bits first, because the smallest
    // 32-bit number has no positive counterpart of the same size and std::abs could not give one.
    return "Error #" + std::to_string(std::abs(static_cast<int64_t>(code))) + ": " + text;
}

}  // namespace qm::tariffdesk

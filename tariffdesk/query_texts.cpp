#include "tariffdesk/query_texts.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/mail_codes.hpp"

namespace qm::tariffdesk {

namespace {

struct CodeText {
    int code;
    std::string_view text;
};

constexpr CodeText kParameterTexts[] = {
    {101, "Price Type: Retail price"},
    {102, "Price Type: Commercial (as opposed to Retail)"},
    {103, "Price Type: Commercial Base"},
    {104, "Price Type: Commercial Plus"},
    {106, "Price Type: Incentive"},
    {107, "Price Type: Global"},
    {201, "Mail Class: First-class Mail"},
    {202, "Mail Class: First-class Package Service"},
    {203, "Mail Class: Priority Mail Express"},
    {204, "Mail Class: Priority Mail"},
    {205, "Mail Class: Standard Mail Regular"},
    {206, "Mail Class: Standard Mail Nonprofit"},
    {207, "Mail Class: Standard Mail Marketing Regular"},
    {208, "Mail Class: Standard Mail Marketing Nonprofit"},
    {209, "Mail Class: Media Mail"},
    {210, "Mail Class: Library Mail"},
    {211, "Mail Class: Standard Post"},
    {212, "Mail Class: Standard Post LOR"},
    {213, "Mail Class: Parcel Select"},
    {214, "Mail Class: Parcel Select Lightweight"},
    {215, "Mail Class: Bound Printed Matter"},
    {216, "Mail Class: Parcel Return Service"},
    {231, "Mail Class: Global Express Guaranteed"},
    {232, "Mail Class: Express Mail International"},
    {233, "Mail Class: Priority Mail International"},
    {234, "Mail Class: First Class Mail International"},
    {235, "Mail Class: First Class Parcel International Service"},
    {301, "Piece/Shape: Letter"},
    {302, "Piece/Shape: Card"},
    {303, "Piece/Shape: Flat"},
    {304, "Piece/Shape: Parcel"},
    {305, "Piece/Shape: Large Envelope"},
    {306, "Piece/Shape: Flat Rate Envelope"},
    {307, "Piece/Shape: Small Flat Rate Box"},
    {308, "Piece/Shape: Medium Flat Rate Box"},
    {309, "Piece/Shape: Large Flat Rate Box"},
    {310, "Piece/Shape: Large Flat Rate Box APO/FPO"},
    {311, "Piece/Shape: Flat Rate Padded Envelope"},
    {312, "Piece/Shape: Flat Rate Legal Envelope"},
    {313, "Piece/Shape: Regional Box A"},
    {314, "Piece/Shape: Regional Box B"},
    {315, "Piece/Shape: Regional Box C"},
    {316, "Piece/Shape: Cubic Envelope"},
    {317, "Piece/Shape: Cubic Parcel"},
    {318, "Piece/Shape: Critical Mail Letter"},
    {319, "Piece/Shape: Critical Mail Flat"},
    {320, "Piece/Shape: Critical Mail Letter w/Signature"},
    {321, "Piece/Shape: Critical Mail Flat w/Signature"},
    {322, "Piece/Shape: Election Mail Letter"},
    {323, "Piece/Shape: PMOD Full Tray Box"},
    {324, "Piece/Shape: PMOD Half Tray Box"},
    {325, "Piece/Shape: PMOD EMM Tray Box"},
    {326, "Piece/Shape: PMOD Flat Tub Box"},
    {327, "Piece/Shape: PMOD Surface Transport Pallet"},
    {328, "Piece/Shape: PMOD Full Gaylord"},
    {329, "Piece/Shape: PMOD Half Gaylord"},
    {330, "Piece/Shape: Sample Showcase"},
    {331, "Piece/Shape: Sample Showcase Box 1"},
    {332, "Piece/Shape: Sample Showcase Box 2"},
    {333, "Piece/Shape: Sample Showcase Box 3"},
    {334, "Piece/Shape: Sample Showcase Box 4"},
    {335, "Piece/Shape: Sample Showcase Box 5"},
    {336, "Piece/Shape: Sample Showcase Box 6"},
    {337, "Piece/Shape: Keys & IDs"},
    {338, "Piece/Shape: Marketing Parcel"},
    {339, "Piece/Shape: CMM - Custom Markt Mail"},
    {341, "Residual Ltrs. (from Standard Mail)"},
    {401, "Prep/Machinability: None"},
    {402, "Prep/Machinability: Automation"},
    {403, "Prep/Machinability: Nonautomation"},
    {404, "Prep/Machinability: Machinable"},
    {405, "Prep/Machinability: Nonmachinable"},
    {406, "Prep/Machinability: Irregular"},
    {407, "Prep/Machinability: Presorted"},
    {408, "Prep/Machinability: Non Presorted"},
    {409, "Prep/Machinability: Carrier Route"},
    {410, "Prep/Machinability: FSS Presort"},
    {411, "Prep/Machinability: FSS Carrier Route"},
    {501, "Sort: Carrier Route Saturation"},
    {502, "Sort: Carrier Route High Density"},
    {503, "Sort: Carrier Route Basic"},
    {504, "Sort: Carrier Route High Density Plus"},
    {505, "Sort: Carrier Route / 5-Digit"},
    {506, "Sort: Single Piece"},
    {507, "Sort: Presorted"},
    {508, "Sort: Basic"},
    {509, "Sort: 5-Digit"},
    {510, "Sort: 3-Digit"},
    {511, "Sort: AADC"},
    {512, "Sort: Mixed AADC"},
    {513, "Sort: ADC"},
    {514, "Sort: Mixed ADC"},
    {515, "Sort: NDC"},
    {516, "Sort: Mixed NDC"},
    {517, "Sort: SCF"},
    {518, "Sort: 3-Digit SCF"},
    {519, "Sort: FIRM"},
    {520, "Sort: Carrier Route (Periodicals only)"},
    {521, "Sort: Residual Single Piece"},
    {522, "Sort: Carrier Route Every Door Direct Mail"},
    {523, "Sort: Carrier Route High Density Plus FSS Facility"},
    {524, "Sort: Carrier Route High Density Plus FSS Scheme"},
    {525, "Sort: Carrier Route High Density FSS Facility"},
    {526, "Sort: Carrier Route High Density FSS Scheme"},
    {527, "Sort: Carrier Route Basic FSS Facilty"},
    {528, "Sort: Carrier Route Basic FSS Scheme"},
    {529, "Sort: FSS Facility"},
    {530, "Sort: FSS Scheme"},
    {531, "Sort: 5-Digit FSS Pallet"},
    {532, "Sort: 5-Digit FSS Other"},
    {533, "Sort: 5-Digit FSS Facilty"},
    {534, "Sort: 5-Digit FSS Scheme"},
    {535, "Sort: FSS Facilty Container"},
    {536, "Sort: FSS Scheme Container"},
    {537, "Sort: Carrier Route Basic Bundles/Pallets"},
    {538, "Sort: FSS"},
    {539, "Sort: Carrier Route High Density Basic Bundles/Pallets"},
    {540, "Sort: Plus One"},
    {601, "Entry: None (origin entry)"},
    {602, "Entry: DNDC"},
    {603, "Entry: DSCF"},
    {604, "Entry: DDU"},
    {605, "Entry: ONDC"},
    {606, "Entry: OSCF"},
    {607, "Entry: RNDC"},
    {608, "Entry: RSCF"},
    {609, "Entry: RDU"},
    {610, "Entry: DASF"},
    {611, "Entry: DADC"},
    {612, "Entry: DFSS"},
    {613, "Entry: Other than DDU"},
};

// An amount through a picture, left-justified and clipped.
std::string amount(double value, std::string_view picture) {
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

constexpr int kFirstTrackingPlus = 63;
constexpr int kLastTrackingPlus = 72;
constexpr double kRegisteredInsuredCap = 25000.00;

using AmountText = std::function<std::string(const TYPRTQUERYDATA&)>;

struct AmountItem {
    int code;
    AmountText text;
};

bool priorityRetail(const TYPRTQUERYDATA& q) {
    return rt::toLong(q.I_MAILCLASS.view()) == tariff::mail_class::kPriority &&
           rt::toLong(q.H_PRICETYPE.view()) == tariff::price_type::kRetail;
}

const AmountItem kAmountItems[] = {
    {31,
     [](const TYPRTQUERYDATA& q) {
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

template <class Row, size_t N>
const Row* findCode(const Row (&rows)[N], int code) {
    const auto it = std::find_if(std::begin(rows), std::end(rows),
                                 [code](const Row& r) { return r.code == code; });
    return it == std::end(rows) ? nullptr : &*it;
}

// ---- completion codes ----------------------------------------------------------------------

std::string weightText(const TYPRTQUERYDATA& q) {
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
    return "";
}

std::string limitText(std::string_view head, double limit, std::string_view picture) {
    return std::string(head) + amount(limit, picture) + " upper limit";
}

using CompletionText = std::function<std::string(const TYPRTQUERYDATA&)>;

struct Completion {
    int code;
    CompletionText text;
};

CompletionText fixed(std::string_view text) {
    return [text](const TYPRTQUERYDATA&) { return std::string(text); };
}

template <class Field>
CompletionText bad(std::string_view head, Field TYPRTQUERYDATA::*field) {
    return [head, field](const TYPRTQUERYDATA& q) {
        return std::string(head) + std::string((q.*field).raw());
    };
}

template <class Field>
CompletionText unsupported(std::string_view head, Field TYPRTQUERYDATA::*field) {
    return [head, field](const TYPRTQUERYDATA& q) {
        return std::string(head) + " " + (q.*field).str() + " is presently unsupported";
    };
}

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
         return limitText("Insurance: Declared value exceeds ", 5000.00, "N$10.2");
     }},
    {-54,
     [](const TYPRTQUERYDATA&) {
         // One place wider than its amounts need, so the limit keeps its grouping comma.
         return limitText("COD: Amount to collect exceeds ", 1000.00, "N$9.2");
     }},
    {-55,
     [](const TYPRTQUERYDATA&) {
         return limitText("Registered+Insured: Declared value exceeds ", 15000000.00, "N$15.2");
     }},
};

}  // namespace

std::string parameterText(int code) {
    if (const CodeText* row = findCode(kParameterTexts, code)) {
        return std::string(row->text);
    }
    return "Illegal/unrecognized parameter value: " + std::to_string(code);
}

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
        text = "USPS Tracking - Electronic";
    }
    return text.substr(0, kMaxText);
}

std::string completionText(const TYPRTQUERYDATA& query) {
    const int code = query.H_COMPLETIONCODE;
    if (code == 1) {
        return "";
    }
    const Completion* row = findCode(kCompletions, code);
    const std::string text = row != nullptr ? row->text(query) : "Unrecognized status code";
    return "Error #" + std::to_string(std::abs(static_cast<int64_t>(code))) + ": " + text;
}

}  // namespace qm::tariffdesk

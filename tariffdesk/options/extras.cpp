// Extra services into the rate query, the nonstandard-size class of a size-priced piece, the
// peak-season adjustment of the shown prices, and the buttons of the extra-services group.

#include "tariffdesk/options/extras.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/option_routines.hpp"
#include "tariffdesk/peak_surcharge.hpp"
#include "tariffdesk/rate_query.hpp"

namespace qm::tariffdesk::options {

namespace {

constexpr std::string_view kFragile = "?BEXSVC:SPECIALHANDLING:FRAGILE";
constexpr std::string_view kPeakFrom = "10-03-2021";
// The first day after the season, not its last day: inPeakSeason wants a date on or after
// kPeakFrom and not on or after this one, so 12-25-2021 still counts and 12-26-2021 does not.
constexpr std::string_view kPeakAfter = "12-26-2021";

// The nonstandard-size fee columns of the batch form, by entry: origin, DNDC or DSCF, DDU.
struct EntryColumn {
    int entry;
    // The place within a class group's four mask bits, 0 to 3. Entries 2 and 3 share column 2, and
    // no entry here leads to column 0, which is reached through the COD amount alone.
    int column;
};
constexpr EntryColumn kEntryColumns[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}};
// The COD amounts that named a column before the batch form (column = position).
constexpr double kColumnAmounts[] = {0, 1, 2, 4};
// The classes' groups of the batch mask: L1, L2, L4.
constexpr int kClassGroups[] = {1, 2, 4};

// True when the text holds a digit from 1 to 9, so "0.00", "N/A" and an empty text count as
// showing no price. The cast is needed because isdigit is undefined for a negative char.
bool showsNumber(const std::string& text) {
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 && c != '0') {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::vector<ExtraService>& extraServices() {
    // Built on the first call and kept for the whole run, so the reference returned stays valid.
    // Each service has a bit of its own, from 1 to 16384; the next one, 32768, is
    // kNonstandardFeeBit and is not free for a new service.
    static const std::vector<ExtraService> kServices = {
        {"?BEXSVC:TRACKING:RETAIL", 1, "USPS Tracking . . . . . . .", ExtraGroup::Delivery,
         "Retail"},
        {"?BEXSVC:TRACKING:ELECTR", 2, "", ExtraGroup::Delivery, "Electronic"},
        {"?BEXSVC:SIGNCONF:RETAIL", 4, "Signature Confirmation", ExtraGroup::Delivery, "Retail"},
        {"?BEXSVC:SIGNCONF:ELECTR", 8, "", ExtraGroup::Delivery, "Electronic"},
        {"?BEXSVC:RETRECEIPT:PAPER", 16, "Return Receipt . . . . . . .", ExtraGroup::Delivery,
         "Paper"},
        {"?BEXSVC:RETRECEIPT:ELECTR", 32, "", ExtraGroup::Delivery, "Electronic"},
        {"?BEXSVC:RETRECEIPT:MERCHANDISE", 64, "Ret.Receipt Merchandise", ExtraGroup::Delivery},
        {"?BEXSVC:ADULTSIGNATURE", 128, "Adult Signature . . . . . . .", ExtraGroup::Delivery},
        {"?BEXSVC:RESTRICTEDDELIVERY", 256, "Restricted Delivery . . . .", ExtraGroup::Delivery},
        {kFragile, 512, "Spec. Handling - Fragile", ExtraGroup::Fragile},
        {"?BEXSVC:CERTIFIED", 1024, "Certified . . . . . . . . . . . .", ExtraGroup::Insurance},
        {"?BEXSVC:REGISTERED", 2048, "Registered . . . . . . . . . .", ExtraGroup::Insurance},
        {"?BEXSVC:INSURED", 4096, "Insured . . . . . . . . . . . . .", ExtraGroup::Insurance},
        {"?BEXSVC:BULKINSURANCE", 8192, "", ExtraGroup::Insurance, " Bulk-Insured"},
        {"?BEXSVC:COD", 16384, "Collect on Delivery . . . .", ExtraGroup::Insurance},
    };
    return kServices;
}

ExtraInputs extraInputs(const ExtraRequest& r) {
    ExtraInputs in{
        .bits = r.checkedBits, .declaredValue = r.declaredValue, .codAmount = r.codAmount};
    if (!r.nonstandardApplies || r.nonstandardClass == 0) {
        return in;
    }
    in.bits |= kNonstandardFeeBit;
    int group = -1;
    for (int g = 0; g < 3; ++g) {
        if (kClassGroups[g] == r.nonstandardClass) {
            group = g;
        }
    }
    int column = -1;
    for (const EntryColumn& e : kEntryColumns) {
        // Codes 601 to 604 reduce to entries 1 to 4: 603 gives 3 and so column 2. A code of 0, or
        // 605, matches nothing and leaves the column at -1 for the next loop.
        if (e.entry == r.entryCode % 600) {
            column = e.column;
        }
    }
    // Another entry names no column of its own: the COD amount typed keeps naming it.
    for (int c = 0; column < 0 && c < 4; ++c) {
        // The position names the column, not the amount: 4 gives column 3, and 3 gives none. An
        // untouched amount of 0 gives column 0.
        if (r.codAmount == kColumnAmounts[c]) {
            column = c;
        }
    }
    in.batch = 1;
    if (group >= 0 && column >= 0) {
        // Each class takes four bits, so the shift runs from 0 to 11. Class 4 (group 2) at entry
        // 602 (column 2) gives 1 << 10, or 1024. With no group or no column the mask stays 0
        // although batch is 1.
        in.batchMask = int32_t{1} << (4 * group + column);
    }
    return in;
}

NonstandardSize nonstandardSize(double length, double width, double height) {
    constexpr double kCubicInchesPerFoot = 1728;
    // Volume matters only up to a length of 22; a longer piece is classed by length alone. 20 x 15
    // x 12 is 3600 cubic inches, 2.08 cubic feet, hence L4, while exactly 2 cubic feet is still no
    // class.
    if (length <= 22) {
        if (length * width * height / kCubicInchesPerFoot <= 2) {
            return {};
        }
        return {"L4", 4};
    }
    return length <= 30 ? NonstandardSize{"L1", 1} : NonstandardSize{"L2", 2};
}

std::string peakAdjusted(const std::string& shown, double value, double amount) {
    // The sum below is made from the numeric value, not from the text, so without this test a
    // blank or "N/A" could turn into a price.
    if (amount == 0 || value == 0 || !showsNumber(shown)) {
        return shown;
    }
    // In the shape of the price it replaces: three decimals, justified as it was.
    const std::string text = rt::clip(rt::format(value + amount, "N10.3"));
    return shown.starts_with(' ') ? text : rt::clip(rt::left(text));
}

bool inPeakSeason(int32_t mailingDate) {
    return onOrAfter(mailingDate, kPeakFrom) && !onOrAfter(mailingDate, kPeakAfter);
}

// ---- Routines -----------------------------------------------------------------------------

void OptionRoutines::setExtraServiceInputs() {
    ExtraRequest request{.declaredValue = number(label::kDeclaredValue),
                         .codAmount = number(label::kCodAmount)};
    for (const ExtraService& service : extraServices()) {
        if (checked(service.check)) {
            request.checkedBits |= service.bit;
        }
    }
    request.nonstandardApplies = !w_.hidden(label::kDimensions) && since(switch_date::kRate027) &&
                                 memory_.nonstandardCount != 0;
    request.nonstandardClass = memory_.nonstandardClasses[0];
    request.entryCode = rt::toLong(s_.mailEntry.str());
    const ExtraInputs in = extraInputs(request);
    RateQuery& q = frame_.query();
    q.SetExtraService(in.bits);
    q.SetDeclaredValue(in.declaredValue);
    q.SetCodAmount(in.codAmount);
    // Batch and mask are written on every call, zeros included, so a fee set for an earlier piece
    // does not stay in the query once its class is gone.
    q.group().I_EXSVC_DMQPCALC = in.batch;
    q.group().I_EXSVC_NSTDFEE_TRCKPLS = in.batchMask;
}

void OptionRoutines::classifyNonstandardSize() {
    // A piece of ordinary size has to erase the class of the one before, as setExtraServiceInputs
    // reads this memory for the rate query.
    memory_.nonstandardCount = 0;
    memory_.nonstandardClasses = {};
    const NonstandardSize size =
        nonstandardSize(number(label::kLength), number(label::kWidth), number(label::kHeight));
    w_.setText(label::kNonstandardFee, std::string(size.text));
    w_.setValue(label::kNonstandardFee, std::string(size.text));
    if (size.number != 0) {
        memory_.nonstandardCount = 1;
        memory_.nonstandardClasses[0] = static_cast<uint8_t>(size.number);
    }
}

void OptionRoutines::addPeakSurcharge(PriceTexts& texts) {
    if (!inPeakSeason(s_.mailingDate)) {
        return;
    }
    const RateQuery& q = frame_.query();
    const double amount = peakSurcharge(peakPiece(s_, w_.value(label::kZone).toLong(), q));
    // Kept to see whether peakAdjusted changed anything: the note is written only then, so texts
    // that show no price get no mention of a surcharge.
    const PriceTexts before = texts;
    texts.perPieceRate = peakAdjusted(texts.perPieceRate, q.GetPerPieceRate(), amount);
    texts.perPiecePostage = peakAdjusted(texts.perPiecePostage, q.GetPerPiecePostage(), amount);
    texts.postage = peakAdjusted(texts.postage, q.GetPostage(), amount);
    if (texts.perPieceRate != before.perPieceRate || texts.postage != before.postage ||
        texts.perPiecePostage != before.perPiecePostage) {
        texts.note = "Peak season 10/03-12/25/2021: +" +
                     rt::clip(rt::left(rt::format(amount, "N5.2"))) + " added to the table price.";
    }
}

bool OptionRoutines::requestRecompute() {
    requestCompute();
    return false;
}

bool OptionRoutines::takeDeclaredValueButton(double amount) {
    w_.setValue(label::kDeclaredValue, amount);
    requestCompute();
    return false;
}

// Unticks the boxes and nothing more: the declared value and COD amount are not touched, and
// asking for a new rating is left to the caller.
void OptionRoutines::clearGroup(ExtraGroup group) {
    for (const ExtraService& service : extraServices()) {
        if (service.group == group) {
            setChecked(service.check, false);
        }
    }
}

void OptionRoutines::clearAllExtraServices() {
    w_.setValue(label::kDeclaredValue, 0);
    w_.setValue(label::kCodAmount, 0);
    clearGroup(ExtraGroup::Fragile);
    clearGroup(ExtraGroup::Delivery);
    clearGroup(ExtraGroup::Insurance);
    requestCompute();
}

bool OptionRoutines::resetExtraServices() {
    clearAllExtraServices();
    requestCompute();
    return false;
}

bool OptionRoutines::resetDeliveryGroup() {
    clearGroup(ExtraGroup::Delivery);
    requestCompute();
    return false;
}

bool OptionRoutines::resetInsuranceGroup() {
    clearGroup(ExtraGroup::Insurance);
    requestCompute();
    return false;
}

bool OptionRoutines::copyQueryString() {
    rt::setClipboardText(rt::clip(w_.text(label::kQueryStringPrompt)));
    return false;
}

}  // namespace qm::tariffdesk::options

/*
 * Runs one rate query at a time over the record M_RQD: setters fill its inputs, Compute hands it
 * to the tariff engine, and the text and format methods read the results back out of the same
 * record. Each rating attempt first clears the outputs of the previous one and drops its rate
 * table, so results must be read before the next Compute. A rate table is made only after a
 * successful rating, and table_ owns it while the record carries just its handle.
 */
#include "tariffdesk/rate_query.hpp"

#include <cstddef>
#include <cstring>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/tariffcore.h"
#include "tariffdesk/query_texts.hpp"

namespace qm::tariffdesk {

namespace {

// Splits the record in two: the bytes ahead of this field survive ResetOutputs, the rest is
// cleared. A field placed on the wrong side would be lost before rating or carried over stale.
constexpr size_t kFirstOutput = offsetof(TYPRTQUERYDATA, O_CALCULATIONMETHODFORM);

// A price text right-justified in its picture, trailing blanks taken off.
std::string rightPrice(double value) {
    return rt::clip(rt::format(value, "N10.3"));
}

// Shifts the digits to the left edge before clipping, so the text has no padding on either side.
std::string leftPrice(double value, std::string_view picture) {
    return rt::clip(rt::left(rt::format(value, picture)));
}

}  // namespace

void RateQuery::Reset() {
    DisposeRateTable();
    weightNote_.clear();
    M_RQD = TYPRTQUERYDATA{};
    M_RQD.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    M_RQD.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
}

void RateQuery::ResetOutputs() {
    DisposeRateTable();
    TYPRTQUERYDATA cleared{};
    std::memcpy(static_cast<void*>(&cleared), &M_RQD, kFirstOutput);
    // This one field lies outside the copied range or is an output by name, yet it must outlive
    // the clearing, so it is carried over by hand.
    cleared.O_EXSVC_AVAILINPUTSERVICES = M_RQD.O_EXSVC_AVAILINPUTSERVICES;
    M_RQD = cleared;
}

void RateQuery::SetZone(int16_t zone) {
    // A zone outside 0 to 9 is ignored and leaves the earlier zone and its code in place: 12 after
    // 5 still rates zone 5.
    if (zone >= 0 && zone <= 9) {
        M_RQD.I_ZONE = zone;
        M_RQD.I_ZONECODE = 2;
    }
}

void RateQuery::SetWeightPounds(double weight) {
    M_RQD.I_WEIGHT = weight;
    M_RQD.I_WEIGHTCODE = weight_code::kPounds;
}

void RateQuery::SetWeightOunces(double weight) {
    M_RQD.I_WEIGHT = weight;
    M_RQD.I_WEIGHTCODE = weight_code::kOunces;
}

void RateQuery::SetNoWeight() {
    M_RQD.I_WEIGHT = 0;
    M_RQD.I_WEIGHTCODE = weight_code::kNone;
}

void RateQuery::SetDimensions(double length, double width, double height) {
    M_RQD.I_DIM_LENGTH = length;
    M_RQD.I_DIM_WIDTH = width;
    M_RQD.I_DIM_HEIGHT = height;
}

void RateQuery::SetNsaCustId(std::string_view id) {
    const std::string_view clipped = rt::clipView(id);
    // An id longer than six characters after clipping is stored as empty, not cut to six, so a
    // shortened id never reaches the engine.
    M_RQD.I_NSAPRICING_CUSTID = clipped.size() <= 6 ? clipped : std::string_view();
}

bool RateQuery::Compute(uint8_t mode) {
    weightNote_.clear();
    bool ok = computeOnce(mode);
    const double ounces = M_RQD.I_WEIGHT;
    // Only a weight refused in ounces is tried again. The negated comparison also turns away NaN,
    // which a plain test for less than zero would let through.
    if (ok || M_RQD.H_COMPLETIONCODE != tariff::result::kBadWeight ||
        M_RQD.I_WEIGHTCODE != weight_code::kOunces || !(ounces >= 0)) {
        return ok;
    }
    // The second attempt overwrites unit, outputs and diagnostic, so the whole first refusal is
    // kept for restoring.
    const TYPRTQUERYDATA refused = M_RQD;
    // After a successful retry the query stays in pounds: 20 ounces become 1.25 with the pounds
    // code, and a repeated Compute rates that directly and leaves the note empty.
    SetWeightPounds(ounces / 16);
    ok = computeOnce(mode);
    if (!ok) {
        M_RQD = refused;  // no weight unit serves the piece: the ounces stand refused
        return false;
    }
    weightNote_ = rt::clip(rt::left(rt::format(ounces, "N9.2"))) + " oz rated as " +
                  rt::clip(rt::left(rt::format(ounces / 16, "N9.4"))) +
                  " lb (priced by the pound).";
    return true;
}

std::string RateQuery::GetAdvice() const {
    return adviceText(M_RQD);
}

bool RateQuery::computeOnce(uint8_t mode) {
    ResetOutputs();
    const bool ok = TARIFF_COMPUTERATE(&M_RQD, mode) != 0;
    if (ok) {
        // The diagnostic is only for failures, so whatever the engine left there is dropped on
        // success.
        M_RQD.H_ERRORDIAGNOSTIC.clear();
        if (!IsStatus(status::kNoPiecePrice | status::kNoPoundPrice)) {
            M_RQD.H_COMPLETIONCODE = tariff::result::kSuccessAllPriced;
        }
    } else {
        MakeErrorText();
    }
    return ok;
}

void RateQuery::MakeErrorText() {
    // A text already supplied by the engine wins; the completion code's text only fills a blank.
    if (M_RQD.H_ERRORDIAGNOSTIC.blank()) {
        M_RQD.H_ERRORDIAGNOSTIC = completionText(M_RQD);
    }
}

bool RateQuery::MakeRateTable() {
    if (!Compute(0)) {
        return false;
    }
    // Must follow Compute, whose ResetOutputs would dispose of a table made earlier.
    NewRateTable();
    const bool ok = TARIFF_MAKERTTBLQUEUE(&M_RQD) != 0;
    if (!ok) {
        DisposeRateTable();
    }
    return ok;
}

void RateQuery::NewRateTable() {
    DisposeRateTable();
    table_ = std::make_unique<RateTable>();
    // The handle is valid only as long as table_ lives, which is why DisposeRateTable zeroes it
    // together with the release.
    M_RQD.O_RATETBLQUEUEREF = static_cast<uint32_t>(table_->handle());
    M_RQD.O_RATETBLQUEUETYPE = tariff::table_kind::kNoLayout;
}

void RateQuery::DisposeRateTable() {
    table_.reset();
    M_RQD.O_RATETBLQUEUEREF = 0;
    M_RQD.O_RATETBLQUEUETYPE = 0;
}

bool RateQuery::ShowRateTable() const {
    return TARIFF_SHOWRATETABLE(M_RQD.O_RATETBLQUEUEREF, M_RQD.O_RATETBLQUEUETYPE,
                                M_RQD.O_RATETBLDISPLAYNAME.str().c_str()) != 0;
}

bool RateQuery::PrintRateTable() const {
    return TARIFF_PRINTRATETABLE(M_RQD.O_RATETBLQUEUEREF, M_RQD.O_RATETBLQUEUETYPE,
                                 M_RQD.O_RATETBLDISPLAYNAME.str().c_str()) != 0;
}

bool RateQuery::CheckRateCase(RATECASECHECK& check) {
    return TARIFF_CHECKRATECASE(&check) != 0;
}

std::string RateQuery::GetQueryParam(int n) const {
    const TYPRTQUERYDATA& q = M_RQD;
    std::string text;
    switch (n) {
        case 1:
            text = q.H_PRICETYPE.str();
            break;
        case 2:
            text = q.I_MAILCLASS.str();
            break;
        case 3:
            text = q.I_MAILPIECE.str();
            break;
        case 4:
            text = q.I_MAILPREPARATION.str();
            break;
        case 5:
            text = q.I_MAILSORT.str();
            break;
        case 6:
            text = q.I_MAILENTRY.str();
            break;
        case 7:
            text = rt::numberText(int64_t{q.I_BINARYINDICATORSA});
            break;
        case 8:
            text = rt::numberText(int64_t{q.I_BINARYINDICATORSB});
            break;
        case 9:
            text = rt::numberText(int64_t{q.I_ZONE});
            break;
        case 10:
            text = rt::numberText(int64_t{q.I_WEIGHTCODE});
            break;
        case 11:
            text = rt::numberText(int64_t{q.I_EXSVC_INPUTINDICATORS});
            break;
        case 12:
            text = rt::numberText(q.I_EXSVC_DECLAREDVALUE);
            break;
        case 13:
            text = rt::numberText(q.I_EXSVC_CODAMOUNT);
            break;
        case 14:
            text = rt::numberText(q.I_WEIGHT);
            break;
        default:
            break;
    }
    // Every value is cut to five characters, numbers included, so 123456 comes back as "12345". An
    // unknown n gives an empty text.
    return text.substr(0, 5);
}

std::string RateQuery::ParameterText(int code) {
    return parameterText(code);
}

std::string RateQuery::ParameterText(int code, int32_t mailingDate) {
    return parameterText(code, mailingDate);
}

std::string RateQuery::ExtraServiceText(int code) const {
    return extraServiceText(code, M_RQD);
}

int RateQuery::FirstExtra(double& fee) {
    M_RQD.W_EXTRAINDEX = 1;
    return NextExtra(fee);
}

// The position is kept in the query itself and counts from 1. With two extras, FirstExtra returns
// the first, NextExtra the second, and the next call finds index 3 and returns 0 with a zero fee,
// without advancing.
int RateQuery::NextExtra(double& fee) {
    fee = 0;
    const int index = M_RQD.W_EXTRAINDEX;
    // Checks the slot count as well as the reported count, so the arrays are never read past their
    // end.
    if (index < 1 || index > M_RQD.O_EXTRACOUNT || index > TYPRTQUERYDATA::kExtraSlots) {
        return 0;
    }
    fee = M_RQD.O_EXTRARATE[index - 1];
    ++M_RQD.W_EXTRAINDEX;
    return M_RQD.O_EXTRACODE[index - 1];
}

std::string RateQuery::WeightUnitText(bool withSuffix) const {
    switch (M_RQD.I_WEIGHTCODE) {
        case weight_code::kNone:
            return "None";
        case weight_code::kOunces:
            return "Ounces";
        case weight_code::kPounds:
            // Dimensional weight is tested first and so names the unit when both status bits are
            // set.
            if (withSuffix && IsStatus(status::kDimensionalWeight)) {
                return "Pounds (DimWeight)";
            }
            if (withSuffix && IsStatus(status::kBalloonWeight)) {
                return "Pounds (Balloon)";
            }
            return "Pounds";
        default:
            return "Undefined";
    }
}

std::string RateQuery::FormatPostage() const {
    return IsStatus(status::kNoPiecePrice | status::kNoPoundPrice) ? "N/A"
                                                                   : rightPrice(GetPostage());
}

std::string RateQuery::FormatPerPiecePostage() const {
    return IsStatus(status::kNoPiecePrice) ? "N/A" : rightPrice(GetPerPiecePostage());
}

std::string RateQuery::FormatPerPoundPostage() const {
    return IsStatus(status::kNoPoundPrice) ? "N/A" : rightPrice(GetPerPoundPostage());
}

std::string RateQuery::FormatSurcharge() const {
    // Only an exact zero shows as dashes.
    return GetSurcharge() == 0 ? "-.--" : leftPrice(GetSurcharge(), "N-11.3");
}

std::string RateQuery::FormatPerPieceRate() const {
    return IsStatus(status::kNoPiecePrice) ? "-.--" : leftPrice(GetPerPieceRate(), "N10.3");
}

std::string RateQuery::FormatPerPoundRate() const {
    return IsStatus(status::kNoPoundPrice) ? "-.--" : leftPrice(GetPerPoundRate(), "N10.3");
}

}  // namespace qm::tariffdesk

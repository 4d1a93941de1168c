/*
 * Stops a line at the first check it fails, in the order group, date, price type, and hands it to
 * the rating object of the thread's current rate case when all three pass. That rate case is set
 * here from the line's date and stays set when the price type is then refused.
 */
#include "tariffcore/src/periodicals/periodicals_entry.hpp"

#include <cstddef>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/periodicals/periodicals.hpp"

namespace qm::tariff {
namespace {

bool groupIsGood(const TYPPERIODQUERYDATA& q, int32_t size) {
    return size == TYPPERIODQUERYDATA::kSize &&
           q.H_GROUPVERSIONCODE == TYPPERIODQUERYDATA::kVersion &&
           q.H_GROUPSIZE == TYPPERIODQUERYDATA::kSize;
}

uint8_t fail(TYPPERIODQUERYDATA& q, int32_t code) {
    q.H_COMPLETIONCODE = code;
    return 0;
}

}  // namespace

uint8_t ComputePeriodicals(TYPPERIODQUERYDATA& q, int32_t size) {
    // A smaller size has no room for a completion code, so not even -1 can be reported: size 8
    // leaves the group untouched, size 12 gets the -1.
    constexpr int32_t kHeaderSize = offsetof(TYPPERIODQUERYDATA, H_COMPLETIONCODE) + 4;
    if (size < kHeaderSize) {
        return 0;
    }
    if (!groupIsGood(q, size)) {
        return fail(q, result::kBadGroup);
    }
    if (q.H_COMPLETIONCODE < 0) {
        q.H_COMPLETIONCODE = 0;
    }
    q.H_ERRORDIAGNOSTIC.clear();

    // Before RATE018 the engine has rate cases, but no periodicals rating: refused without
    // touching the thread's current rate case.
    if (q.H_EFFECTIVEDATE < effectiveDateOf(*rateCaseRulesOf(kFirstPeriodicalsRateCase)) ||
        !SetCurrRateCase(q.H_EFFECTIVEDATE)) {
        return fail(q, result::kNoRateCase);
    }
    // Trailing blanks do not matter, leading ones do: "102  " passes, " 102" gives -4.
    if (!codeIs(q.H_PRICETYPE.raw(), price_type::kCommercial)) {
        return fail(q, result::kBadPriceType);
    }
    const cPeriodicals* periodicals = periodicalsOf(currentRateCase()->number);
    if (periodicals == nullptr) {
        return 0;  // every rate case from RATE018 on has its class
    }
    return periodicals->Rate(q) ? 1 : 0;
}

}  // namespace qm::tariff

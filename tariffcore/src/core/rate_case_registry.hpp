#pragma once
// The rate cases by date: their effective dates (filled once, from the date texts of
// rateCaseRules()), the choice of the rate case in force on a mailing date as the calling
// thread's current rate case, comparisons of a finished query's rate case, and the check of the
// engine's newest rate case against the rate data file.

#include <cstdint>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case_rules.hpp"

namespace qm::tariff {

// Effective date of a rate case (its row of rateCaseRules()).
int32_t effectiveDateOf(const RateCaseRules& rules);
// TARIFF:EFFECTIVEDATEOFRATECASE: the date of an identifier (exact, case-sensitive, trailing
// blanks ignored); an unknown identifier stops with "Unknown rate case ID = [id]" and gives 0.
int32_t EffectiveDateOfRateCase(std::string_view id);
// The effective date of the newest rate case.
int32_t LatestSupportedRateCaseDate();
// The last mailing date the engine rates: 500 days after the latest supported date.
int32_t lastRatedDate();

// The rate case in force on a date, or nullptr outside the supported range.
const RateCaseRules* rateCaseInForce(int32_t date);

// ---- the calling thread's state ----
// Two side channels that the entries set and the code below them reads without being passed
// them, each kept per thread (rt::ThreadInstance, made at the thread's first use and gone
// with the thread), so that ratings on other threads never see them:
// - the current rate case: set by every entry that takes a date (the rate query, the
//   periodicals line, the rate table, the special-service fee, Simple Samples, and the C call
//   SETCURRRATECASE); read by the dispatch of that entry, and by the C calls GETCURRRATECASE
//   and TARIFF:RATECASEFORDATE. A failed selection leaves the previous one in place, which
//   TARIFF:RATECASEFORDATE then reports; the entries check the selection and never rate with
//   the previous rate case.
// - the compute-extras flag: set by TARIFF:COMPUTERATE from its argument before the rating;
//   read by the dispatcher (1 prices the extra services also when the postage failed) and by
//   the extras computation (any other value also lists the included items).
// Both hold until the thread's next entry sets them.
//
// SETCURRRATECASE: selects the rate case of the date for this thread; false (and nothing
// changed) outside the supported range.
bool SetCurrRateCase(int32_t date);
// GETCURRRATECASE: seven blanks until the thread's first successful selection.
qm::rt::FixedText<7> GetCurrRateCase();
// The row of the thread's current rate case, or nullptr before its first selection.
const RateCaseRules* currentRateCase();
// TARIFF:RATECASEFORDATE: the current rate case after trying to select the date.
qm::rt::FixedText<7> RateCaseForDate(int32_t date);

// The compute-extras flag of the thread's latest rating (0 before its first); see above.
uint8_t GetExtrasFlag();
void SetExtrasFlag(uint8_t flag);

// ---- comparisons of a rated query ----
// True when the number in characters 5 to 7 of `rated` is at least that of `id` (a text that
// is not a number counts as 0).
bool rateCaseNumberOnOrAfter(std::string_view rated, std::string_view id);
inline bool RateCaseOnOrAfter(const TYPRTQUERYDATA& q, std::string_view id) {
    return rateCaseNumberOnOrAfter(q.O_RATECASEUSED.raw(), id);
}
inline bool PeriodRateCaseOnOrAfter(const TYPPERIODQUERYDATA& q, std::string_view id) {
    return rateCaseNumberOnOrAfter(q.O_RATECASEUSED.raw(), id);
}
// The number of a query's rate case (0 when it is not one).
int rateCaseNumberOf(std::string_view rated);

// ---- the data file ----
inline constexpr std::string_view kEngineVersionText = "20.21.25.01";
inline constexpr std::string_view kEngineBuildDateText = "06-23-2022";
// TARIFF:CHECKRATECASE: fills the group; true when the newest row of the rate data file's
// retail letter table is of the engine's newest rate case.
bool CheckRateCase(RATECASECHECK& check);

}  // namespace qm::tariff

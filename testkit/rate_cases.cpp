/*
 * Turns a rate case number into the id and day numbers that tests use, by way of the engine's
 * list. effectiveDate parses the listed date text and converts it through day; dateIn builds on
 * that result. A day of 0 means no date was found, and the failure is recorded where the lookup or
 * parse fails.
 */
#include "testkit/rate_cases.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "platform/runtime/dates.hpp"
#include "tariffcore/rate_cases.hpp"

namespace qm::testkit {

namespace {

// Three weeks is inside every rate case: the shortest one lasted over four months.
constexpr int32_t kDaysIntoRateCase = 21;

}  // namespace

int32_t day(int month, int dayOfMonth, int year) {
    return qm::rt::date(month, dayOfMonth, year);
}

std::string rateCaseId(int rateCase) {
    const qm::tariff::rate_cases::RateCase* r = qm::tariff::rate_cases::find(rateCase);
    // An unlisted number still gets an id, without a test failure: 99 gives RATE099.
    return r != nullptr ? std::string(r->id) : "RATE0" + std::to_string(rateCase);
}

int32_t effectiveDate(int rateCase) {
    const qm::tariff::rate_cases::RateCase* rules = qm::tariff::rate_cases::find(rateCase);
    int month = 0;
    int dayOfMonth = 0;
    int year = 0;
    // The null test must come first, as the parse reads the entry. The text is month first:
    // 10-5-2015 gives month 10, day 5, and fewer than three numbers count as a failure.
    if (rules == nullptr || std::sscanf(std::string(rules->dateText).c_str(), "%d-%d-%d", &month,
                                        &dayOfMonth, &year) != 3) {
        ADD_FAILURE() << "no rate case " << rateCase;
        return 0;
    }
    return day(month, dayOfMonth, year);
}

int32_t dateIn(int rateCase) {
    const int32_t start = effectiveDate(rateCase);
    // The 0 is passed on as it is; adding the offset would make it 21, which looks like a real
    // day.
    return start == 0 ? 0 : start + kDaysIntoRateCase;
}

}  // namespace qm::testkit

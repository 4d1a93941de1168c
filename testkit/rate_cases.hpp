#pragma once
// Mailing dates of the engine's rate cases for tests, taken from the list of rate cases
// (tariffcore/rate_cases.hpp), so that no test folder keeps a second list of when each rate
// case took effect.
//   query.H_EFFECTIVEDATE = dateIn(24);      // a day on which RATE024 is in force
//   EXPECT_EQ(q.O_RATECASEUSED.view(), rateCaseId(24));

#include <cstdint>
#include <string>

#include "tariffcore/rate_cases.hpp"

namespace qm::testkit {

inline constexpr int kOldestRateCase = qm::tariff::rate_cases::oldest().number;
inline constexpr int kNewestRateCase = qm::tariff::rate_cases::newest().number;

// The runtime's day number of a calendar date.
int32_t day(int month, int dayOfMonth, int year);
// "RATE0nn" of rate case nn.
std::string rateCaseId(int rateCase);
// The day rate case `rateCase` of the list took effect; a test failure and 0 for another.
int32_t effectiveDate(int rateCase);
// A mailing date on which the rate case is in force: three weeks after it took effect.
int32_t dateIn(int rateCase);

}  // namespace qm::testkit

#pragma once
// The date option's choices: the mailing date of each radio and the captions derived from
// those dates.
//
//   rateCaseCaption(dateOfChoice(2));   // " Jul 2022 Rate"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/rate_case_line.hpp"

namespace qm::tariffdesk::options {

// The mailing date of a radio of the date option (1 today, or the newest rate case's date when
// no rate case serves today ... 6 the calendar's, today); 0 for none.
common::TodayChoice mailingDateOfChoice(int radio);
int32_t dateOfChoice(int radio);
// The mailing dates the calendar takes: those the engine rates.
common::MailingDateRange ratedMailingDates();
// " Jul 2022 Rate": the caption of a rate-case choice, from its date.
std::string rateCaseCaption(int32_t date);
// The captions of the radios that stand for a fixed date, by radio number.
std::vector<std::pair<int, std::string>> dateOptionCaptions();
// "July 10, 2022".
std::string longDateText(int32_t date);

}  // namespace qm::tariffdesk::options

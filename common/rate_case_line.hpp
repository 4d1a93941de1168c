#pragma once
// The calculators' rate-case line, the mailing date their "Today" choice stands for, and the
// range of dates they take. Today may lie after the last day the engine rates; a calculator
// then opens on the newest rate case instead of on an error, and its rate-case line says so.
// A date the user picks is rated as it stands inside the range and refused outside it.
//
//   const TodayChoice t = todayChoice(today, SETCURRRATECASE(today) != 0,
//                                     TARIFF_LATESTSUPPORTEDRATECASEDATE());
//   rateCaseLine({.mailingDate = t.date, .effectiveDate = used, .rateCase = "RATE028",
//                 .newestForToday = t.newest});
//   // "Today is after the newest rate case; using Jul 10, 2022 (RATE028)"

#include <cstdint>
#include <string>

#include "platform/runtime/dates.hpp"

namespace qm::common {

struct TodayChoice {
    int32_t date = 0;
    bool newest = false;  // today lies after every rate case: the newest one's date instead
};

// The mailing dates a calculator takes from the user or another program: `earliest` to
// `latest`, both included (the calculators': the oldest rate case's effective date to the last
// day the engine rates after the newest). A date outside is refused with a message that names
// the range, and the calculator keeps the date it had.
//
//   const MailingDateRange rated(oldestEffectiveDate, lastRatedDay);
//   if (!rated.take(chosen)) return;   // "Unsupported Mailing Date" box shown
class MailingDateRange {
  public:
    // `latest` rt::kLastDate: no latest day but the last a date can be written as.
    MailingDateRange(int32_t earliest, int32_t latest) : earliest_(earliest), latest_(latest) {}
    int32_t earliest() const { return earliest_; }
    int32_t latest() const { return latest_; }
    bool accepts(int32_t date) const { return date >= earliest_ && date <= latest_; }
    // Empty for a date inside; "Date cannot be later than 11-22-2023. Mailing dates from
    // 01-26-2014 to 11-22-2023 are rated." (the second sentence only with a latest day).
    std::string refusal(int32_t date) const;
    // True for a date inside; else the refusal in an "Unsupported Mailing Date" box, false.
    bool take(int32_t date) const;

  private:
    int32_t earliest_;
    int32_t latest_;
};

// Today, or the newest rate case's effective date when no rate case serves today and today
// lies after it.
TodayChoice todayChoice(int32_t today, bool servedToday, int32_t newestEffectiveDate);

struct RateCaseUse {
    int32_t mailingDate = 0;
    int32_t effectiveDate = 0;  // of the rate case the rating used; 0 when none served
    std::string rateCase{};     // its id ("RATE028")
    bool newestForToday = false;
};

// "Using Rate Case of 07/10/2022 (RATE028)", "No supported rate case for 12/16/2026", or,
// when the newest rate case stands in for today, "Today is after the newest rate case;
// using Jul 10, 2022 (RATE028)".
std::string rateCaseLine(const RateCaseUse& use);

}  // namespace qm::common

#pragma once
// The mailing date one program of the suite hands another on its command line, as the date
// itself ("MailingDate=01/24/2021"), never as the number of a date choice: two programs'
// choices of the same number may stand for different dates.
//
//   tail += common::mailingDateArgument(date);        // " MailingDate=01/24/2021"
//   const int32_t handed = common::handedMailingDate(commandLine);   // 0: none handed

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/command_line.hpp"

namespace qm::common {

inline constexpr std::string_view kMailingDateKey = "MailingDate";

// " MailingDate=mm/dd/yyyy" for a day number; empty for 0.
std::string mailingDateArgument(int32_t date);

// The day number of a "mm/dd/yyyy" text; 0 when it is no date of the calendar.
int32_t mailingDateOf(std::string_view text);

// The date handed on the command line, or 0 when none (or no date) was.
int32_t handedMailingDate(const rt::CommandLine& commandLine);

}  // namespace qm::common

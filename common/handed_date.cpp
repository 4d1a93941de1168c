/*
 * Writes a day number as a command-line argument and turns such text back into a day number. Both
 * directions share the key kMailingDateKey and treat 0 as no date, so a caller cannot tell a
 * missing argument from a malformed one.
 */
#include "common/handed_date.hpp"

#include <charconv>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::common {

std::string mailingDateArgument(int32_t date) {
    if (date == 0) {
        return {};
    }
    return " " + std::string(kMailingDateKey) + "=" + rt::clip(rt::left(rt::format(date, "D2")));
}

int32_t mailingDateOf(std::string_view text) {
    int parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = i < 2 ? text.find('/', at) : text.size();
        if (end == std::string_view::npos || end == at) {
            return 0;
        }
        // The digits must fill the whole part: "1x/24/2021" stops short of the slash and is
        // refused, as is a third slash, which falls into the year part.
        const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, parts[i]);
        if (ec != std::errc() || ptr != text.data() + end) {
            return 0;
        }
        at = end + 1;
    }
    const auto [month, day, year] = parts;
    // Drops out-of-range numbers, negative ones included, before rt::date computes with them.
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1801 || year > 9999) {
        return 0;
    }
    const int32_t date = rt::date(month, day, year);
    // 02/30 would be March 2nd: a text that names no day of the calendar is no date.
    return rt::month(date) == month && rt::day(date) == day ? date : 0;
}

int32_t handedMailingDate(const rt::CommandLine& commandLine) {
    if (!commandLine.hasValue(kMailingDateKey)) {
        return 0;
    }
    return mailingDateOf(commandLine.value(kMailingDateKey));
}

}  // namespace qm::common

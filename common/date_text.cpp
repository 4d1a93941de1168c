/*
 * Turns a date into a month name, a day name or a long text with the time. The names lie in two
 * strings of nine-character fields and are cut out by index; a date of 0 gives a blank name.
 */
#include "common/date_text.hpp"

#include <string>
#include <string_view>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::common {

namespace {

constexpr std::string_view kMonthNames =
    "January  February March    April    May      June     July     August   SeptemberOctober  "
    "November December ";
constexpr std::string_view kDayNames =
    "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";
constexpr size_t kField = 9;

// Checks only the total lengths, 108 and 63: a blank moved from one name to the next would pass
// and shift the fields.
static_assert(kMonthNames.size() == 12 * kField && kDayNames.size() == 7 * kField);

std::string_view field(std::string_view names, int32_t index) {
    return names.substr(static_cast<size_t>(index) * kField, kField);
}

}  // namespace

rt::FixedText<9> cDateText::MonthName(int32_t date) const {
    if (date == 0) {
        return {};
    }
    return rt::FixedText<9>(field(kMonthNames, rt::month(date) - 1));
}

rt::FixedText<9> cDateText::DayName(int32_t date) const {
    if (date == 0) {
        return {};
    }
    // Relies on weekdays counted from 0 for Sunday: 3 starts at character 27, Wednesday.
    return rt::FixedText<9>(field(kDayNames, rt::weekday(date)));
}

rt::FixedText<102> cDateText::LongDateText(int32_t date, int32_t time) const {
    // Day and year are written without leading zeros, and the clip drops blanks after the time.
    const std::string text = std::string(DayName(date).view()) + ", " +
                             std::string(MonthName(date).view()) + " " +
                             std::to_string(rt::day(date)) + ", " + std::to_string(rt::year(date)) +
                             ", at " + rt::clip(rt::lower(rt::format(time, "T3")));
    return rt::FixedText<102>(text);
}

}  // namespace qm::common

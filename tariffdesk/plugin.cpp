/*
 * Compares a day number with a date text, cutting month, day and year from fixed positions 0, 3
 * and 6.
 */
#include "tariffdesk/plugin.hpp"

#include "platform/runtime/dates.hpp"
#include "platform/runtime/text.hpp"

namespace qm::tariffdesk {

bool onOrAfter(int32_t day, std::string_view date) {
    const int32_t month = rt::toLong(date.substr(0, 2));
    const int32_t dayOfMonth = rt::toLong(date.substr(3, 2));
    const int32_t year = rt::toLong(date.substr(6, 4));
    return day >= rt::date(month, dayOfMonth, year);
}

}  // namespace qm::tariffdesk

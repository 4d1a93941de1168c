/*
 * Turns dates held as whole numbers into display text, in a fixed wording or by the caller's
 * picture.
 */
#include "kit/desktop/date_texts.hpp"

#include "common/date_text.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::desktop {

std::string writtenDate(int32_t date) {
    // 0 counts as no date and gives an empty text; pictureDate has no such check.
    if (date == 0) {
        return {};
    }
    const rt::CivilDate d = rt::civil(date);
    return common::cDateText().MonthName(date).str() + " " + std::to_string(d.day) + ", " +
           std::to_string(d.year);
}

std::string pictureDate(int32_t date, const char* picture) {
    return rt::clip(rt::left(rt::format(date, picture)));
}

}  // namespace qm::desktop

/*
 * Words the texts about mailing dates and rate cases, and settles which date stands for today. A
 * date rejected by accepts gets a sentence, which take shows in a message box. The newest flag
 * from todayChoice reaches rateCaseLine through the caller, as newestForToday.
 */
#include "common/rate_case_line.hpp"

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::common {

namespace {

std::string dateText(int32_t date, const char* picture) {
    return rt::clip(rt::left(rt::format(date, picture)));
}

}  // namespace

std::string MailingDateRange::refusal(int32_t date) const {
    if (accepts(date)) {
        return {};
    }
    // Not accepted and not below the earliest, so above the latest.
    std::string text = date < earliest_
                           ? "Date cannot be earlier than " + dateText(earliest_, "D2-") + "."
                           : "Date cannot be later than " + dateText(latest_, "D2-") + ".";
    if (latest_ < rt::kLastDate) {
        text += " Mailing dates from " + dateText(earliest_, "D2-") + " to " +
                dateText(latest_, "D2-") + " are rated.";
    }
    return text;
}

bool MailingDateRange::take(int32_t date) const {
    if (accepts(date)) {
        return true;
    }
    rt::message(refusal(date), "Unsupported Mailing Date", static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Exclamation);
    return false;
}

TodayChoice todayChoice(int32_t today, bool servedToday, int32_t newestEffectiveDate) {
    // An unserved today of 100 against a newest date of 90 gives 90 with newest set; against 120
    // it stays 100. Zero leaves nothing to fall back on.
    if (servedToday || newestEffectiveDate == 0 || today <= newestEffectiveDate) {
        return {.date = today};
    }
    return {.date = newestEffectiveDate, .newest = true};
}

std::string rateCaseLine(const RateCaseUse& use) {
    // Tested first, so newestForToday never yields a line with date 0.
    if (use.effectiveDate == 0) {
        return "No supported rate case for " + dateText(use.mailingDate, "D2");
    }
    const std::string id = " (" + rt::clip(use.rateCase) + ")";
    if (use.newestForToday) {
        return "Today is after the newest rate case; using " + dateText(use.effectiveDate, "D3") +
               id;
    }
    return "Using Rate Case of " + dateText(use.effectiveDate, "D2") + id;
}

}  // namespace qm::common

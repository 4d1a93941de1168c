/*
 * Holds the constant table of what differs between rate cases and finds its rows by number or by
 * identifier. The id and the date text are copied from the shared list, so a row here states just
 * its number and its rules. The lookups by number compute the index directly, which works because
 * the static_assert admits no gap and no other order. Callers get pointers and references into
 * this one table, which lives as long as the program.
 */
#include "tariffcore/src/core/rate_case_rules.hpp"

#include "platform/runtime/fixed_text.hpp"
#include "tariffcore/rate_cases.hpp"
#include "tariffcore/src/core/rate_case_tables.hpp"

namespace qm::tariff {
namespace {

// Sort lists by generation of the sort-code list.
constexpr SortList kSortsA{{501, 530}, {533, 534}};
// Against kSortsA this drops 523 to 528 and adds 531, 532 and 535 to 537.
constexpr SortList kSortsB{{501, 522}, {529, 537}};
// 538 is left out on purpose of the range: no list here contains it, which is why 539 stands as a
// pair of its own.
constexpr SortList kSortsC{{501, 522}, {529, 537}, {539, 539}};
constexpr SortList kSortsD{{501, 522}, {529, 537}, {539, 540}};

// These two name the values of balloonRefusedInAnyZone, so that the table below reads without
// counting its columns.
constexpr bool kZones5to9 = false;
constexpr bool kAnyZone = true;
using enum KeyTextForm;

// The rules of one rate case of the list; its id and effective date come from the list.
constexpr RateCaseRules rules(int number, SortList sorts, bool balloonRefusedInAnyZone,
                              int32_t balloonRefusalCode, bool presortedLetterStep33,
                              KeyTextForm keyText, bool extraServices, bool agreementPricing) {
    // The table is built at compile time, so a number that the list does not have fails the build
    // here.
    const rate_cases::RateCase& r = *rate_cases::find(number);
    return {r.id,
            r.dateText,
            number,
            sorts,
            balloonRefusedInAnyZone,
            balloonRefusalCode,
            presortedLetterStep33,
            keyText,
            extraServices,
            agreementPricing};
}

// clang-format off
constexpr std::array<RateCaseRules, kRateCaseCount> kRules{{
    // n  sorts   balloon zones code 3.3 step key text    extras agreement
    rules(14, kSortsA, kZones5to9, -22, true, Codes, false, false),
    rules(15, kSortsA, kZones5to9, -22, true, CodesIndicators, false, false),
    rules(16, kSortsB, kZones5to9, -22, true, Full, true, false),
    rules(17, kSortsB, kZones5to9, -22, true, Full, true, false),
    rules(18, kSortsB, kZones5to9, -22, true, Full, true, true),
    rules(19, kSortsB, kZones5to9, -22, true, Full, true, true),
    rules(20, kSortsB, kZones5to9, -22, true, Full, true, true),
    rules(21, kSortsB, kZones5to9, -22, false, Full, true, true),
    rules(22, kSortsB, kZones5to9, -25, false, Full, true, true),
    rules(23, kSortsB, kAnyZone, -25, false, Full, true, true),
    rules(24, kSortsB, kAnyZone, -25, false, Full, true, true),
    rules(25, kSortsB, kAnyZone, -25, false, Full, true, true),
    rules(26, kSortsC, kAnyZone, -25, false, Full, true, true),
    rules(27, kSortsD, kAnyZone, -25, false, Full, true, true),
    rules(28, kSortsD, kAnyZone, -25, false, Full, true, true),
}};
// clang-format on

static_assert(oneRowEach(kRules, &RateCaseRules::number), "one row for each rate case of the list");

}  // namespace

std::span<const RateCaseRules, kRateCaseCount> rateCaseRules() {
    return kRules;
}

const RateCaseRules* rateCaseRulesOf(int number) {
    // With rows 14 to 28, number 27 is row 27 - 14 = 13. The bounds come from the table itself and
    // follow it when a row is added.
    if (number < kRules.front().number || number > kRules.back().number) {
        return nullptr;
    }
    return &kRules[static_cast<size_t>(number - kRules.front().number)];
}

const RateCaseRules* rateCaseRulesOf(std::string_view id) {
    const std::string_view clipped = qm::rt::clipView(id);
    // An id ends in its number: that rate case first, then every other.
    if (clipped.size() == 7) {
        int number = 0;
        for (const char c : clipped.substr(4)) {
            // A character that is not a digit makes the number negative, and digits after it
            // cannot bring it back: "0A7" goes 0, -1000, -9993. The lookup by number then gives
            // nullptr.
            number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : -1000;
        }
        // The number alone is not enough, since the first four characters may differ; the whole id
        // must match.
        if (const RateCaseRules* r = rateCaseRulesOf(number); r != nullptr && r->id == clipped) {
            return r;
        }
    }
    for (const RateCaseRules& r : kRules) {
        if (r.id == clipped) {
            return &r;
        }
    }
    return nullptr;
}

const RateCaseRules& newestRateCase() {
    return kRules.back();
}

}  // namespace qm::tariff

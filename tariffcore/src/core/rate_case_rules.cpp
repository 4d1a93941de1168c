#include "tariffcore/src/core/rate_case_rules.hpp"

#include "platform/runtime/fixed_text.hpp"

namespace qm::tariff {
namespace {

// Sort lists by generation of the sort-code list.
constexpr SortList kSortsA{{501, 530}, {533, 534}};
constexpr SortList kSortsB{{501, 522}, {529, 537}};
constexpr SortList kSortsC{{501, 522}, {529, 537}, {539, 539}};
constexpr SortList kSortsD{{501, 522}, {529, 537}, {539, 540}};

constexpr bool kZones5to9 = false;
constexpr bool kAnyZone = true;
using enum KeyTextForm;

constexpr std::array<RateCaseRules, kRateCaseCount> kRules{{
    // id, date, n, sorts, balloon zones, code, 3.3 step, key text, extras, agreement
    {"RATE014", "01-26-2014", 14, kSortsA, kZones5to9, -22, true, Codes, false, false},
    {"RATE015", "09-07-2014", 15, kSortsA, kZones5to9, -22, true, CodesIndicators, false, false},
    {"RATE016", "05-31-2015", 16, kSortsB, kZones5to9, -22, true, Full, true, false},
    {"RATE017", "01-17-2016", 17, kSortsB, kZones5to9, -22, true, Full, true, false},
    {"RATE018", "04-10-2016", 18, kSortsB, kZones5to9, -22, true, Full, true, true},
    {"RATE019", "01-22-2017", 19, kSortsB, kZones5to9, -22, true, Full, true, true},
    {"RATE020", "09-03-2017", 20, kSortsB, kZones5to9, -22, true, Full, true, true},
    {"RATE021", "01-21-2018", 21, kSortsB, kZones5to9, -22, false, Full, true, true},
    {"RATE022", "01-27-2019", 22, kSortsB, kZones5to9, -25, false, Full, true, true},
    {"RATE023", "06-23-2019", 23, kSortsB, kAnyZone, -25, false, Full, true, true},
    {"RATE024", "01-26-2020", 24, kSortsB, kAnyZone, -25, false, Full, true, true},
    {"RATE025", "01-24-2021", 25, kSortsB, kAnyZone, -25, false, Full, true, true},
    {"RATE026", "08-29-2021", 26, kSortsC, kAnyZone, -25, false, Full, true, true},
    {"RATE027", "01-09-2022", 27, kSortsD, kAnyZone, -25, false, Full, true, true},
    {"RATE028", "07-10-2022", 28, kSortsD, kAnyZone, -25, false, Full, true, true},
}};

static_assert(kRules.front().number == 14 && kRules.back().number == 28);

}  // namespace

std::span<const RateCaseRules, kRateCaseCount> rateCaseRules() {
    return kRules;
}

const RateCaseRules* rateCaseRulesOf(int number) {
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
            number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : -1000;
        }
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

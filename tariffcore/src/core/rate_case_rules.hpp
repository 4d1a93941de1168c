#pragma once
// What sets one rate case apart from another inside the engine core, as one row of data per
// rate case of the list (tariffcore/rate_cases.hpp): its identifier and effective-date text from
// the list, the sort codes it accepts, how its
// balloon rule refuses, how it rounds presorted letters, how much of the key text its
// dispatcher writes and which of the later rating steps it runs. Everything else is the same
// in all of them, so the classes that use these rows have one body each.

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>

#include "tariffcore/rate_cases.hpp"

namespace qm::tariff {

// How much of the key text (O_QUERYSTRINGFORM) a dispatcher writes.
enum class KeyTextForm : uint8_t {
    Codes,            // price type and the five mail codes
    CodesIndicators,  // ... then "/" indicators, zone and weight code
    Full,             // ... then "/" extra services, "$" and the weight
};

// Sort codes 501 ... 540, one bit each.
class SortList {
  public:
    static constexpr int kFirst = 501;
    static constexpr int kLast = 540;

    constexpr SortList() = default;
    constexpr SortList(std::initializer_list<std::pair<int, int>> ranges) {
        for (const auto& [from, to] : ranges) {
            for (int c = from; c <= to; ++c) {
                bits_ |= uint64_t{1} << (c - kFirst);
            }
        }
    }
    constexpr bool contains(int code) const {
        return code >= kFirst && code <= kLast && ((bits_ >> (code - kFirst)) & 1u) != 0;
    }

  private:
    uint64_t bits_ = 0;
};

struct RateCaseRules {
    std::string_view id;           // "RATE014" ... "RATE028"
    std::string_view dateText;     // effective date as month-day-year
    int number;                    // 14 ... 28
    SortList sorts;                // codes ValidateMailSort accepts
    bool balloonRefusedInAnyZone;  // else only in zones 5 to 9
    int32_t balloonRefusalCode;    // -22 or -25
    bool presortedLetterStep33;    // RoundUpOunces: sort 507 letters step at 3.3, not 3.5
    KeyTextForm keyText;
    bool extraServices;     // the dispatcher runs the extra-services rules
    bool agreementPricing;  // the dispatcher applies agreement pricing
};

inline constexpr size_t kRateCaseCount = rate_cases::kCount;

// One row per rate case of the list, oldest first.
std::span<const RateCaseRules, kRateCaseCount> rateCaseRules();
// The row of rate case `number` (14 ... 28), or nullptr.
const RateCaseRules* rateCaseRulesOf(int number);
// The row of an identifier compared exactly (trailing blanks do not count), or nullptr.
const RateCaseRules* rateCaseRulesOf(std::string_view id);
const RateCaseRules& newestRateCase();

}  // namespace qm::tariff

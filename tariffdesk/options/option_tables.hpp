#pragma once
// The shapes of the option routines' data: which code a radio stands for, the steps a tab
// shares with the others, and the date rules by which controls change from one rate case to
// the next. The tables themselves sit beside the routines that read them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_cases.hpp"

namespace qm::tariffdesk::options {

// The days on which options change: effective dates of the engine's rate cases.
namespace switch_date {
inline constexpr std::string_view kRate016 = tariff::rate_cases::dateTextOf(16);
inline constexpr std::string_view kRate017 = tariff::rate_cases::dateTextOf(17);
inline constexpr std::string_view kRate019 = tariff::rate_cases::dateTextOf(19);
inline constexpr std::string_view kRate022 = tariff::rate_cases::dateTextOf(22);
inline constexpr std::string_view kRate023 = tariff::rate_cases::dateTextOf(23);
inline constexpr std::string_view kRate026 = tariff::rate_cases::dateTextOf(26);
inline constexpr std::string_view kRate027 = tariff::rate_cases::dateTextOf(27);
inline constexpr std::string_view kRate028 = tariff::rate_cases::dateTextOf(28);
}  // namespace switch_date

// The bits of the indicator word I_BINARYINDICATORSA that the option routines set.
namespace bit = tariff::indicator_a;

// A radio (1-based place in its option) and the code it stands for.
struct RadioCode {
    int radio;
    int code;
};
using RadioCodes = std::span<const RadioCode>;
// The code of a radio; none for a radio the map does not list (the code stays as it was).
std::optional<int> codeOf(RadioCodes map, int radio);

enum class Unit { Pounds = 1, Ounces = 2 };
enum class PmFamily { None, Retail, Commercial };

// Kinds of the rate-type captions.
namespace rate_type {
inline constexpr int kCommercial = 0;  // Commercial Base / Commercial Plus
inline constexpr int kProfit = 1;      // Regular / Non-Profit
inline constexpr int kReturn = 2;      // Destination Entry / Full Network
inline constexpr int kPackage = 3;     // Commercial Base / Commercial Plus, until 01-17-2016
}  // namespace rate_type

struct RateTypeCaptions {
    int kind = rate_type::kCommercial;
    bool hide = false;
};

// The shared first steps of a tab routine.
struct TabFrame {
    int16_t dimMode = 0;
    PmFamily pm = PmFamily::None;
    std::optional<RateTypeCaptions> captions{};
    Unit unit = Unit::Pounds;
    bool secondRateTypeOnly = false;
};

// Codes a routine stores; 0 leaves a code as it was.
struct CodeSet {
    int priceType = 0;
    int mailClass = 0;
    int prep = 0;
    int sort = 0;
    int entry = 0;
};

// The express tabs, retail and commercial.
struct ExpressTab {
    TabFrame frame;
    bool retail = false;
    std::string_view pieceOption;
    std::string_view sundayCheck;
    std::string_view check1030;
    std::string_view nonRectCheck;
};

// The Priority Mail tabs that price parcels by dimensional weight, retail and commercial.
struct PriorityTab {
    TabFrame frame;
    bool retail = false;
    std::string_view service;
    std::string_view pieceOption;
    std::string_view militaryCheck;
    std::string_view balloonCheck;
    std::string_view dimWeightCheck;
    std::string_view nonRectCheck;
};

struct RetailMediaTab {
    std::string_view service;
    int mailClass;
    std::string_view pieceOption;
};

struct MediaLibraryTab {
    std::string_view service;
    int mailClass;
    std::string_view pieceOption;
    std::string_view sortOption;
};

// One control a date rule changes: a control by label, or radio n of an option.
struct Target {
    std::string_view label;
    int radio = 0;
};

// What a rule does to its target on one side of its date.
struct Change {
    std::optional<bool> hidden{};
    std::optional<bool> disabled{};
    std::string_view caption{};
    int choose = 0;  // an option: this radio becomes its choice
    int moveTo = 0;  // a radio: a choice of it becomes radio moveTo of its option
};

struct DateRule {
    Target target;
    std::string_view since;  // "mm-dd-yyyy"
    Change from;             // on or after the date
    Change before;
};

// Extra services: the checks that the reset buttons clear together.
enum class ExtraGroup { Delivery, Insurance, Fragile };

// A check box of the extra-services group. A service with a prompt begins a line of the
// group; one without stands on the line before it, beside that line's first box. The caption
// is the box's own text, which tells the boxes of one line apart.
struct ExtraService {
    std::string_view check;
    int32_t bit;
    std::string_view prompt;
    ExtraGroup group;
    std::string_view caption = {};
};

}  // namespace qm::tariffdesk::options

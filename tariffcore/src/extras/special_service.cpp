/*
 * Prices one special service by its code. The mailing date selects the rate case and so the
 * schedule, the code is brought to its listed form, and the first entry that belongs to the
 * schedule and matches the code applies its rule to the caller's group. The result is then judged
 * from the fee, not from what the rule left in O_RESULT. The order is fixed: a code must be
 * normalised before it is matched, and the rule must have run before the result is set. The
 * regional rule comes back here for its ZIP Code prefix table, which is built at compile time.
 */
#include "tariffcore/src/extras/special_service.hpp"

#include <cctype>
#include <string>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"

namespace qm::tariff::specsvc {
namespace {

// Codes whose fee of 0 is still a fee: hazardous material, perishables and USPS Tracking.
// Every other zero fee is a failure, an unknown or unsupported code included.
constexpr std::string_view kZeroFeeCodes[] = {"S28", "S29", "HZ", "PR", "S04", "B"};

struct ZipRange {
    int from;
    int to;
};

// clang-format off
constexpr ZipRange kNortheast[] = {{5, 5}, {10, 89}, {100, 212}, {214, 241}, {243, 268}, {270, 289},
    {293, 293}, {296, 297}, {411, 412}, {415, 416}, {439, 439}};
constexpr ZipRange kSouth[] = {{6, 9}, {242, 242}, {290, 292}, {294, 295}, {298, 339}, {341, 342},
    {344, 344}, {346, 347}, {349, 352}, {354, 399}, {403, 409}, {413, 414}, {417, 418},
    {421, 422}, {425, 426}, {679, 679}, {700, 701}, {703, 708}, {710, 714}, {716, 731},
    {733, 741}, {743, 799}, {880, 883}, {885, 885}};
constexpr ZipRange kMidwest[] = {{400, 402}, {410, 410}, {420, 420}, {423, 424}, {427, 427},
    {430, 438}, {440, 509}, {514, 516}, {520, 528}, {530, 532}, {534, 535}, {537, 551},
    {553, 564}, {566, 566}, {600, 620}, {622, 631}, {633, 641}, {644, 658}, {660, 662},
    {664, 678}, {680, 681}, {683, 693}};
constexpr ZipRange kWest[] = {{510, 513}, {565, 565}, {567, 567}, {570, 577}, {580, 588},
    {590, 599}, {800, 816}, {820, 838}, {840, 847}, {850, 853}, {855, 857}, {859, 860},
    {863, 865}, {870, 879}, {884, 884}, {889, 891}, {893, 895}, {897, 898}, {900, 908},
    {910, 928}, {930, 961}, {967, 986}, {988, 999}};
// clang-format on

constexpr int kPrefixes = 999;

// Prefix p is stored at index p - 1. The table is built in a constant expression, so a range
// outside 1 to 999 does not compile.
template <size_t N>
constexpr void fill(std::array<char, kPrefixes>& table, const ZipRange (&ranges)[N], char region) {
    for (const ZipRange& r : ranges) {
        for (int p = r.from; p <= r.to; ++p) {
            table[static_cast<size_t>(p - 1)] = region;
        }
    }
}

constexpr std::array<char, kPrefixes> makeRegionTable() {
    std::array<char, kPrefixes> table{};
    // Prefixes in none of the ranges keep '0', the mark for no region.
    table.fill('0');
    fill(table, kNortheast, '1');
    fill(table, kSouth, '2');
    fill(table, kMidwest, '3');
    fill(table, kWest, '4');
    return table;
}

constexpr std::array<char, kPrefixes> kRegionTable = makeRegionTable();

bool isDigit(char c) {
    // The cast is needed because std::isdigit is undefined for negative char values.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// S5 and "S5 " become S05; S12 stays; SC, S9X and other letters are left alone.
void normaliseCode(SPECSVCRATETYP& s) {
    std::string code = qm::rt::upper(s.I_SERVICECODE.raw());
    if (code[0] == 'S' && isDigit(code[1]) && (code[2] == ' ' || isDigit(code[2]))) {
        const int32_t n = qm::rt::toLong(qm::rt::sub(code, 2, 2));
        code = "S" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    }
    s.I_SERVICECODE = code;
}

bool matches(const Entry& e, std::string_view code) {
    // Unused aliases are empty, so without the first test an empty code would match the very first
    // entry and be priced as S01.
    return !code.empty() && (e.code == code || e.aliases[0] == code || e.aliases[1] == code);
}

bool isZeroFeeCode(std::string_view code) {
    for (const std::string_view c : kZeroFeeCodes) {
        if (c == code) {
            return true;
        }
    }
    return false;
}

void unsupportedRateCase(SPECSVCRATETYP& s) {
    s.O_MESSAGE = "Unsupported rate case";
    s.O_RESULT = 0;
}

}  // namespace

char regionOfPrefix(int prefix) {
    return prefix >= 1 && prefix <= kPrefixes ? kRegionTable[static_cast<size_t>(prefix - 1)] : '0';
}

void SpecSvcFeeSchedule(SPECSVCRATETYP& s, int schedule) {
    normaliseCode(s);
    const std::string_view code = s.I_SERVICECODE.view();
    for (const Entry& e : entries()) {
        // The schedule must be 0 or more, since shifting by a negative count is undefined;
        // SpecSvcRate makes sure of that before it calls.
        if ((e.schedules & (ScheduleSet{1} << schedule)) != 0 && matches(e, code)) {
            Call call{s, schedule};
            e.rule->apply(call);
            return;
        }
    }
    s.O_MESSAGE = "Currently unsupported or unknown code (" + std::string(code) + ")";
    s.O_RESULT = 0;
    s.O_FEE = 0.0;
}

uint8_t SpecSvcRate(SPECSVCRATETYP& s) {
    if (s.I_MAILINGDATE == 0) {
        // Written back to the group, so the caller sees the date used and the date test of the
        // regional rule has it too.
        s.I_MAILINGDATE = qm::rt::today();
    }
    s.O_RESULT = 1;
    // A date outside the engine's range never prices with the thread's previous rate case.
    const int schedule =
        SetCurrRateCase(s.I_MAILINGDATE) ? scheduleOf(currentRateCase()->number) : -1;
    if (schedule < 0) {
        unsupportedRateCase(s);
        return s.O_RESULT;
    }
    SpecSvcFeeSchedule(s, schedule);
    // Overrides the result set by the rule: S28 with a fee of 0 gives 1, while S13 with a fee of 0
    // gives 0.
    s.O_RESULT = s.O_FEE != 0.0 || isZeroFeeCode(s.I_SERVICECODE.view()) ? 1 : 0;
    return s.O_RESULT;
}

}  // namespace qm::tariff::specsvc

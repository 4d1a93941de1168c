/*
 * One table of numbers and names governs both directions: a number without a row yields an empty
 * tail when one is built and 0 when the command line is read. A new caller needs a row before
 * either side accepts it.
 */
#include "common/caller_id.hpp"

#include <cctype>
#include <string>

#include "platform/runtime/command_line.hpp"

namespace qm::common {

namespace {

struct Caller {
    uint8_t number;
    const char* name;
};

constexpr Caller kCallers[] = {
    {3, "Ledgerwise"},      {4, "Crateway"}, {5, "Concierge"},
    {11, "Helmsdale 2000"}, {12, "Almanac"}, {21, "Balancia"},
};

constexpr size_t kValueChars = 40;

}  // namespace

rt::FixedText<60> CallerName(uint8_t number) {
    for (const auto& c : kCallers) {
        if (c.number == number) {
            return rt::FixedText<60>(c.name);
        }
    }
    return {};
}

rt::FixedText<100> CalledByTail(uint8_t number, uint8_t omitName, std::string_view name) {
    if (CallerName(number).blank()) {
        return {};
    }
    // The quoted name is the argument as passed, not the table's entry, which only decides whether
    // there is a tail.
    std::string tail = " CalledBy=" + std::to_string(number);
    if (omitName == 0) {
        tail += " CallersName=\"" + rt::clip(name) + "\"";
    }
    return rt::FixedText<100>(tail);
}

uint8_t CalledByCode() {
    std::string value = rt::programCommandLine().value("CalledBy");
    value.resize(std::min(value.size(), kValueChars));
    value = rt::clip(value);
    if (value.empty()) {
        return 0;
    }
    // The text converted as a number: leading digits, anything else giving 0; then one byte.
    uint32_t n = 0;
    size_t i = 0;
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])) != 0; ++i) {
        // The mask keeps n below 2^24, so the next multiplication can't overflow, and it leaves
        // the low byte intact: 267 ends as 11.
        n = (n * 10 + static_cast<uint32_t>(value[i] - '0')) & 0xFFFFFFu;
    }
    if (i != value.size()) {
        return 0;
    }
    const auto code = static_cast<uint8_t>(n & 0xFF);
    return CallerName(code).blank() ? 0 : code;
}

}  // namespace qm::common

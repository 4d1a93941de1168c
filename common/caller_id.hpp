#pragma once
// Caller identification: the tail " CalledBy=<number>" (optionally " CallersName="<name>"")
// with which one of the suite's programs tells the program it starts which product called it,
// and the reading of that number back in the started program.

#include <cstdint>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

// The name of a product that may appear as a caller; blank for every other number.
rt::FixedText<60> CallerName(uint8_t number);

// The tail for a caller; blank for a number without a caller name. With omitName 0 the name
// (its trailing blanks taken off) follows in double quotes.
rt::FixedText<100> CalledByTail(uint8_t number, uint8_t omitName, std::string_view name);

// The caller's number from this program's command line ("CalledBy=..."), kept in one byte
// (so 261 reads as 5); 0 when it is missing, not a number, or names no caller.
uint8_t CalledByCode();

}  // namespace qm::common

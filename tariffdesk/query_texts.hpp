#pragma once
// The texts the calculator shows for the codes of a rate query: the description of every
// coded parameter, the line of every extras item, and the readable text of every completion
// code of a failed rating. Tables, not branches: one row per code.

#include <cstdint>
#include <string>

#include "tariffcore/rate_groups.h"

namespace qm::tariffdesk {

// "Price Type: Retail price" for 101 and so on; a code that no list knows gives
// "Illegal/unrecognized parameter value: " followed by the number.
std::string parameterText(int code);
// The same under the class's name on the mailing date (Marketing Mail, Retail Ground).
std::string parameterText(int code, int32_t mailingDate);

// The line of one extras item, with the declared value, the amount to collect, the mail class
// and the price type of the query where the text names them; at most 128 characters.
std::string extraServiceText(int code, const TYPRTQUERYDATA& query);

// "Error #<code>: <text>" for the query's completion code (the text of code 1 is empty and
// has no prefix).
std::string completionText(const TYPRTQUERYDATA& query);

// The extras items that the engine lists without adding them to the postage (the nonstandard
// size fees, 51 to 62): whoever reads the postage adds them.
bool listedOnly(int code);

// In plain words, what the clerk can do about a failed rating (by its completion code), or why
// a rating that succeeded has no price (status bits 1 and 2); empty for a priced piece.
std::string adviceText(const TYPRTQUERYDATA& query);

}  // namespace qm::tariffdesk

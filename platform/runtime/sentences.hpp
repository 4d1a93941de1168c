#pragma once
// A line of two sentences for a clerk: a message and the advice that follows it (an engine's
// diagnostic and what to do about it). Either may be empty; the first gets a full stop when
// it ends without a mark of its own, so that the two read apart.
//
//   sentences("Error #20: Weight exceeds maximum of 3.5000", "Type a lower weight.");
//   // "Error #20: Weight exceeds maximum of 3.5000. Type a lower weight."

#include <string>

namespace qm::rt {

std::string sentences(const std::string& first, const std::string& second);

}  // namespace qm::rt

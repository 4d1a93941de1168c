/*
 * Joins two sentences into one text, putting a full stop between them unless the first already
 * ends in one of ".!?:".
 */
#include "platform/runtime/sentences.hpp"

#include <string_view>

namespace qm::rt {

std::string sentences(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) {
        return first + second;
    }
    // "Saved" and "Close it" give "Saved. Close it".
    const bool ended = std::string_view(".!?:").find(first.back()) != std::string_view::npos;
    return first + (ended ? " " : ". ") + second;
}

}  // namespace qm::rt

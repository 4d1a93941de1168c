/*
 * Forwards to the common opener, with a callback that holds starter by reference and calls its
 * open().
 */
#include "shells/links/address_opener.hpp"

namespace qm::shells {

bool openAddress(ProcessStarter& starter, const std::string& target, std::string_view caption) {
    return common::openAddress(target, caption,
                               [&starter](const std::string& t) { return starter.open(t); });
}

}  // namespace qm::shells

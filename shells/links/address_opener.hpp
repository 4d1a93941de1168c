#pragma once
// The shells' and launchers' way to open a document or web address: the suite's one way
// (common/address_opener.hpp) through the shell's process starter, so that tests see what
// would open. When no opener can be started, a box says so and gives the whole address.
//
//   openAddress(starter, "https://www.usps.com/", "USPS Website");

#include <string>
#include <string_view>

#include "common/address_opener.hpp"
#include "shells/links/process_starter.hpp"

namespace qm::shells {

// True when the opener started; otherwise the box (caption `caption`) has said so.
bool openAddress(ProcessStarter& starter, const std::string& target, std::string_view caption);

using common::nothingStarted;

}  // namespace qm::shells

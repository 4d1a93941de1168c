#pragma once
// The one way the shells and launchers open a document or web address: with the desktop's
// opener, and when none can be started, a box that says so and gives the whole address, so
// that the user can open it himself. No item that opens an address does nothing.
//
//   openAddress(starter, "https://www.usps.com/", "USPS Website");

#include <string>
#include <string_view>

#include "shells/links/process_starter.hpp"

namespace qm::shells {

// True when the opener started; otherwise the box (caption `caption`) has said so.
bool openAddress(ProcessStarter& starter, const std::string& target, std::string_view caption);

// What the box says when no opener could be started for the target.
std::string nothingStarted(const std::string& target);

}  // namespace qm::shells

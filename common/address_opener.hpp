#pragma once
// The one way the suite opens a document or web address: with the desktop's opener, and when
// none can be started, a box that says so and gives the whole address, so that the user can
// open it himself. Nothing that opens an address does nothing.
//
//   common::openAddress("https://www.usps.com/", "USPS Website");
//   common::openAddress(file, caption, [&](const std::string& t) { return starter.open(t); });

#include <functional>
#include <string>
#include <string_view>

namespace qm::common {

// Starts the opener for the target; true when it started.
using AddressOpener = std::function<bool(const std::string& target)>;

// True when the opener started; otherwise the box (caption `caption`) has said so. The
// desktop's opener (os::openDocument) when none is given.
bool openAddress(const std::string& target, std::string_view caption,
                 const AddressOpener& opener = {});

// What the box says when no opener could be started for the target.
std::string nothingStarted(const std::string& target);

}  // namespace qm::common

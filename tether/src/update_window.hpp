#pragma once
// The update window (CustInfoNeedsUpdate), shown instead of the customer window while the
// customer file belongs to a newer library: what happened, and where to get the update.

#include <string>

#include "tether/src/customer_file.hpp"

namespace qm::tether {

inline const std::string kUpdateCaption = "  You Need To Get A Software Update";

// LOC:OTHERPROGRAMMSG for the newer-file state (blank for None), up to 500 characters.
std::string updateMessage(const CustomerFile& file, const std::string& moduleVersionText);
// LOC:SUPPORTMESSAGE.
std::string supportMessage();

void showUpdateWindow(const CustomerFile& file, const std::string& moduleVersionText);

}  // namespace qm::tether

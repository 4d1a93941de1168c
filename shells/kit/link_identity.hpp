#pragma once
// Who a shell is to the support pages, the reference library and the user's guide: its
// product name (captions, the guide's file), the latest-version page's product key, and the
// version and build number it gave the identity library in its program information.
//
//   ShellLinks links(shellLinkIdentity(concierge(), pig, dataFolder, programFolder), ...);

#include <string>

#include "shells/kit/shell_constants.hpp"
#include "shells/links/support_pages.hpp"
#include "tether/tether.h"

namespace qm::shells {

LinkIdentity shellLinkIdentity(const ShellConstants& shell, const PIG& programInformation,
                               std::string dataFolder, std::string programFolder);

}  // namespace qm::shells

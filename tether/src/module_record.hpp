#pragma once
// The library's own entry in the bridge's module list, and the two version texts built from
// it: the first is stamped into the customer information file and quoted by the update
// window, the second is shown in the customer window.

#include <string>

#include "switchboard/switchboard.h"

namespace qm::tether {

struct ModuleRecord {
    MIG record{};
    std::string versionText;  // "Identity Dll (R4): v8.16.03.09 of 3/18/2010"
    std::string shortText;    // "R4 v8.16.03.09 -- 3/18/2010"
};

ModuleRecord ownModuleRecord();

}  // namespace qm::tether

#pragma once
// The shared libraries loaded into this process.

#include <string>
#include <string_view>

namespace qm::os {

// The full path of the loaded library that a module file name names: its file name ignoring
// case, or the library the name stands for when it is given the Windows way
// ("Switchboard.dll", "Switchboard202.Dll" or "Switchboard" for libSwitchboard.so). Empty
// when none is loaded.
std::string loadedModulePath(std::string_view moduleName);

}  // namespace qm::os

#pragma once
// The shared libraries loaded into this process.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::os {

// The full path of the loaded library that a module file name names: its file name ignoring
// case, or the library the name stands for when it is given the Windows way
// ("Switchboard.dll", "Switchboard202.Dll" or "Switchboard" for libSwitchboard.so). Empty
// when none is loaded.
std::string loadedModulePath(std::string_view moduleName);

// The one handle of the loaded library that a module file name names (a handle of kind Module,
// made on first use; like a loaded module's, it needs no closing), or 0 when none is loaded.
int32_t moduleHandle(std::string_view moduleName);
// The library path of a module handle; empty for any other handle.
std::string modulePath(int32_t handle);

}  // namespace qm::os

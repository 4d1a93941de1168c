#pragma once
// A shell's start before its libraries: the product data folder (made the current folder),
// the edition from the product's settings, the shell's own settings file in the private
// folder (from then on the settings object's file), and the support contacts its fatal boxes
// name. Without a data folder the shell says so in its fatal box and goes no further.
//
//   ShellStart start;
//   if (!startShell(concierge(), context, start)) return false;   // the box was shown

#include <string>

#include "kit/program/program.hpp"
#include "shells/kit/edition.hpp"
#include "shells/kit/shell_constants.hpp"

namespace qm::shells {

// The settings file the settings object starts on, in the settings folder.
inline constexpr const char* kCoreSettingsFile = "CoreData707.ini";

struct ShellStart {
    std::string dataFolder{};  // the product data folder, without a trailing '/'
    Edition edition{};
    std::string ownIni{};  // window position and scale choice
    // Named in the fatal boxes; settings (section "Support" of the core settings file).
    std::string supportTelephone{};
    std::string supportEmail{};
};

// False after the fatal box when the product data folder is not known.
bool startShell(const ShellConstants& shell, program::Context& context, ShellStart& start);

// A box text whose '|' start new lines.
std::string boxText(std::string_view text);

}  // namespace qm::shells

/*
 * Takes a shell from its constants and the program context to a filled ShellStart, or to one fatal
 * box and false. The support contacts are read first, because the box for a missing data folder
 * prints the telephone. The install settings are checked next and the data folder looked up after
 * them; only when both are there do the current folder, the edition and the settings object
 * follow. A false return leaves the current folder and the settings object untouched, though the
 * contacts in the result are already filled.
 */
#include "shells/kit/start_up.hpp"

#include <filesystem>
#include <system_error>

#include "common/data_file_problem.hpp"
#include "common/gen_lib.hpp"
#include "common/install_ini.hpp"
#include "common/prod_locator.hpp"
#include "kit/desktop/private_settings.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::shells {

namespace {

constexpr std::string_view kSupportSection = "Support";
constexpr std::string_view kDefaultTelephone = "1-800-555-0199";
constexpr std::string_view kDefaultEmail = "support@quillmark.example";
constexpr std::string_view kOwnInstallIniRemedy =
    "If it is your own (in ~/.config/quillmark), remove it: the install settings in the program "
    "folder are used then. Else: ";

std::string supportSetting(const std::string& file, std::string_view key, std::string_view dflt) {
    return rt::clip(
        profile::QMINI_GET({.section = kSupportSection, .key = key, .file = file}, dflt));
}

}  // namespace

// Replaces character for character, so "||" leaves an empty line between two paragraphs. Callers
// pass the whole joined text, so a '|' inside an inserted path or name breaks the line too.
std::string boxText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '|') {
            c = '\n';
        }
    }
    return out;
}

bool startShell(const ShellConstants& shell, program::Context& context, ShellStart& start) {
    const std::string core = context.iniPath();
    start.supportTelephone = supportSetting(core, "Telephone", kDefaultTelephone);
    start.supportEmail = supportSetting(core, "Email", kDefaultEmail);
    // Install settings that are there but no install settings would only say "no data folder".
    const std::string installIni = common::cGenLib().InstallIniPath();
    // The fault is a phrase that continues "The install settings <path>", and the full stop is
    // added after it.
    if (const std::string fault = common::installIniFault(installIni); !fault.empty()) {
        rt::message(
            boxText("The install settings " + installIni + " " + fault + ".|" +
                    std::string(shell.productName) + " cannot find its data folder without them. " +
                    std::string(kOwnInstallIniRemedy) +
                    common::reinstallRemedy(common::cGenLib().AppExecDir(0)) +
                    "||This program will now shut down."),
            shell.fatalCaption, static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
        return false;
    }
    start.dataFolder =
        rt::clip(common::cProdLocator().DataPath(static_cast<uint8_t>(shell.programCode), 0, 0));
    if (start.dataFolder.empty()) {
        rt::message(boxText(std::string(shell.missingDataText) + start.supportTelephone +
                            "||This program will now shut down."),
                    shell.fatalCaption, static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Information);
        return false;
    }
    std::error_code ec;
    // With the error_code a folder that cannot be entered does not throw; the start goes on in the
    // previous current folder.
    std::filesystem::current_path(start.dataFolder, ec);
    start.edition = readEdition(shell);
    start.ownIni =
        desktop::privateSettingsFile(context.settingsFolder(), std::string(shell.ownIni));
    // Stands after both fatal exits and needs ownIni from the step before.
    context.settings() = win::WindowSettings(start.ownIni);
    return true;
}

}  // namespace qm::shells

/*
 * Proves that the launch settings file takes a value by putting one, reading it back and removing
 * it, and turns a LauncherSpec into the identity the support pages carry.
 */
#include "shells/launcher/launch.hpp"

#include "common/gen_lib.hpp"
#include "common/launch_settings.hpp"
#include "common/prod_locator.hpp"
#include "common/win_api.hpp"
#include "platform/os/files.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::shells::launcher {

bool launchFileWritable() {
    const std::string file = common::launch::settingsFile();
    if (file.empty()) {
        return false;
    }
    const profile::ProfileEntry entry{.section = "BannerTest", .key = "Verification", .file = file};
    profile::QMINI_PUT(entry, "Test");
    // Both must hold after the put: the file exists and the value reads back non-empty. The text
    // is not compared with "Test", and the entry is removed only on the success path.
    if (!os::exists(file) || rt::clip(profile::QMINI_GET(entry, "")).empty()) {
        return false;
    }
    profile::QMINI_REMOVE(entry);
    return true;
}

LinkIdentity launcherIdentity(const LauncherSpec& spec, const std::string& programFolder) {
    return {
        .productName = std::string(spec.productName),
        .versionKey = std::string(spec.versionKey),
        .version = std::string(spec.version),
        .buildNumber = spec.buildNumber,
        .productLevel = spec.productLevel,
        .dataFolder = common::cProdLocator().DataPath(static_cast<uint8_t>(spec.programCode), 0, 0),
        .programFolder = programFolder,
        .systemVersion = common::cWinAPI().WindowsVersionText(0).str()};
}

}  // namespace qm::shells::launcher

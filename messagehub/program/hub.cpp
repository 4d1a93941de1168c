#include "messagehub/program/hub.hpp"

#include <algorithm>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

const LogKind* logKind(int32_t id) {
    const auto it = std::ranges::find(kLogKinds, id, &LogKind::id);
    return it == kLogKinds.end() ? nullptr : &*it;
}

std::vector<std::string> HubLogs::init(const std::string& folder) {
    std::vector<std::string> failed;
    for (size_t i = 0; i < kLogKinds.size(); ++i) {
        // No base data folder known: no log files, rather than files in whatever folder the
        // program was started from.
        if (folder.empty() || !logs_[i].init(folder + "/" + kLogKinds[i].fileName, kLogLineLimit)) {
            failed.emplace_back(kLogKinds[i].failText);
        }
    }
    return failed;
}

LogFile* HubLogs::log(int32_t id) {
    return id >= 1 && id <= static_cast<int32_t>(logs_.size()) ? &logs_[static_cast<size_t>(id - 1)]
                                                               : nullptr;
}

Hub::Hub(BuildSwitches s, HubPlaces p)
    : switches(s),
      places(std::move(p)),
      logFailures(logs.init(places.dataFolder)),
      soap(SoapSettings::fromIni(places.settingsIni)),
      downloader(soap, logs.activity(), logs.versionControl(),
                 {.settingsIni = places.settingsIni,
                  .storedPath = places.versionFile,
                  .testCopyFolder = places.testCopyFolder},
                 switches.useTestServer) {}

void debugMessage(const BuildSwitches& switches, std::string_view text, std::string_view caption) {
    if (switches.enableDebugging) {
        rt::message(text, caption, static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
    }
}

bool versionDownloadAllowed(const std::string& settingsIni) {
    return rt::toLong(rt::iniRead(settingsIni, "VersionControlDownload", "AllowDownload", "0")) !=
           0;
}

}  // namespace qm::hub

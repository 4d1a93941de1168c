#pragma once
// MessageHub's program-wide state: its build switches, the four rolling logs, the SOAP client
// over the [SoapServer] settings, the version download, the statistics scan and the flags the
// bridge's texts and the menu tools set. The main window and the log viewers work on it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messagehub/hub/src/log_file.hpp"
#include "messagehub/hub/src/soap_client.hpp"
#include "messagehub/hub/src/version_download.hpp"
#include "messagehub/program/build_switches.hpp"
#include "messagehub/program/stats_scan.hpp"

namespace qm::hub {

inline constexpr int32_t kActivityLog = 1;
inline constexpr int32_t kVersionControlLog = 2;
inline constexpr int32_t kUsageStatisticsLog = 3;
inline constexpr int32_t kMessagingLog = 4;
inline constexpr int32_t kLogLineLimit = 500;

// One log as the program knows it, by viewer id.
struct LogKind {
    int32_t id;
    const char* fileName;
    const char* captionWord;  // "  Display the " + this is the viewer's title
    const char* windowName;   // the settings section of the viewer's place
    const char* menuLabel;    // its entry in the View menu
    const char* failText;     // shown in debug builds when the log cannot be set up
};

inline constexpr std::array<LogKind, 4> kLogKinds{{
    {kActivityLog, "HubActivity.Mlg", "Activity Log", "ActivityLogWindow", "?VIEWLOGSACTIVITYLOG",
     "Failed to Init Ativity Log"},
    {kVersionControlLog, "HubVersCtrl.Mlg", "Version Control Log", "VersionControlLogWindow",
     "?VIEWLOGSVERSIONCONTROLLOG", "Failed to Init Version Ctrl Log"},
    {kUsageStatisticsLog, "HubStatsUpld.Mlg", "Usage Statistics Log", "UsageStatsLogWindow",
     "?VIEWLOGSUSAGESTATISTICS", "Failed to Init Stats Upload Log"},
    {kMessagingLog, "HubMessaging.Mlg", "Messaging Log", "MessagingLogWindow", "?VIEWLOGSMESSAGING",
     "Failed to Init Messaging Log"},
}};

// Null for an id other than 1 to 4.
const LogKind* logKind(int32_t id);

class HubLogs {
  public:
    // Sets up every log in the folder (a blank folder gives the bare file names); the fail
    // texts of the logs that could not be set up.
    std::vector<std::string> init(const std::string& folder);
    // Null for an id other than 1 to 4.
    LogFile* log(int32_t id);
    LogFile& activity() { return logs_[0]; }
    LogFile& versionControl() { return logs_[1]; }

  private:
    std::array<LogFile, 4> logs_;
};

struct HubPlaces {
    std::string settingsIni;     // MessageHub.ini
    std::string dataFolder;      // the base data folder of the control library; may be blank
    std::string versionFile;     // the version control file the new-version notice reads
    std::string testCopyFolder;  // where the test-server build keeps copies of its request
};

class Hub {
  public:
    Hub(BuildSwitches switches, HubPlaces places);
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    const BuildSwitches switches;
    const HubPlaces places;
    HubLogs logs;
    // The texts of the logs that could not be set up.
    const std::vector<std::string> logFailures;
    SoapClient soap;
    VersionDownloader downloader;
    StatsScan scan;
    bool fileUploadPending = false;
    bool inhibitMessagingDownload = true;
    bool resetMessaging = false;
    int32_t testMessageCount = 0;
};

// A message box with an information icon, only in debug builds.
void debugMessage(const BuildSwitches& switches, std::string_view text, std::string_view caption);

// Whether [VersionControlDownload] AllowDownload of the settings file releases the version
// download from its start-up inhibit (off unless set).
bool versionDownloadAllowed(const std::string& settingsIni);

}  // namespace qm::hub

/*
 * Carries out the control library's calls on one process-wide object that holds the client group,
 * the error queue and the calls into the bridge and the XML library. hostInit and hostKill pass
 * start and end on to those two, while initialize checks the client group that upload names are
 * later made from. uploadStatistics joins the parts: it builds a compressed document from the
 * statistics file, writes it to the input folder and only then signals MessageHub. Most calls
 * empty the queue first, so its rows describe the latest such call.
 */
#include "messagehub/control/src/control.hpp"

#include <cstdio>
#include <cstring>

#include "common/gstring.hpp"
#include "messagehub/control/src/error_window.hpp"
#include "messagehub/control/src/stats_document.hpp"
#include "platform/os/files.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::hub {

namespace {

constexpr std::string_view kVersionText = "9.1.11313.1";
constexpr std::string_view kOwnSettingsFile = "MessageHubControl.Ini";

}  // namespace

HubControl& HubControl::instance() {
    // Never destroyed: calls may come from the host's other threads and from other libraries'
    // unload while the process ends.
    static HubControl* const control = new HubControl;
    return *control;
}

void HubControl::hostInit(void* errorObject, void* settingsObject) {
    // A repeated start stops here, so the bridge and the XML library are not started twice.
    if (!host_->init(errorObject, settingsObject)) {
        return;
    }
    if (peers_.bridgeInit) {
        peers_.bridgeInit(errorObject, settingsObject);
    }
    if (peers_.xmlInit) {
        peers_.xmlInit(errorObject, settingsObject);
    }
}

void HubControl::hostKill() {
    if (!host_->kill()) {
        return;
    }
    if (peers_.bridgeKill) {
        peers_.bridgeKill();
    }
    if (peers_.xmlKill) {
        peers_.xmlKill();
    }
}

bool HubControl::initialize(const void* group) {
    errors_.clear();
    // A null group leaves a fresh ClientGroup to be checked; any other pointer must offer sizeof
    // group_ readable bytes.
    group_ = ClientGroup{};
    if (group != nullptr) {
        std::memcpy(&group_, group, sizeof group_);
    }
    if (group_.VERSIONNO != 1 || group_.GROUPSIZE != 16) {
        // The specific row comes before the general 101. When version and size are both wrong,
        // only the version is reported, as 111.
        errors_.record(group_.VERSIONNO != 1 ? 111 : 112, group_.VERSIONNO != 1
                                                              ? "Bad Input Group Version Number"
                                                              : "Bad Input Group Size");
        errors_.record(101, "Bad Input Group");
        return false;
    }
    if (initialized_) {
        errors_.record(102, "Already Initialized");
        return false;
    }
    initialized_ = true;
    return true;
}

std::string HubControl::version() {
    const int32_t built = rt::date(10, 27, 2014);
    char date[16];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", rt::year(built), rt::month(built),
                  rt::day(built));
    // Gives "MessageHub v9.1.11313.1 of 2014/10/27", 37 characters; the cut keeps longer texts
    // within the caller's 60 bytes.
    return ("MessageHub v" + std::string(kVersionText) + " of " + date).substr(0, 60);
}

// The host's settings object when it gave one, else the library's own settings file.
void HubControl::displayErrorQueue() {
    const win::WindowSettings own(
        profile::joinPath(profile::QMINI_GETQMFOLDER(), kOwnSettingsFile));
    const void* given = host_->settingsObject();
    // The host's pointer is untyped, so it must really point to a win::WindowSettings. The queue
    // is not cleared here, since its rows are what the window shows.
    ErrorQueueWindow w(errors_,
                       given != nullptr ? *static_cast<const win::WindowSettings*>(given) : own);
    w.Run();
}

Folders HubControl::folders() const {
    return Folders(folderSource_());
}

std::string HubControl::baseDataFolder() {
    errors_.clear();
    return folders().baseDataFolder(errors_);
}

std::string HubControl::inputFolder(int32_t n) {
    errors_.clear();
    return folders().inputFolder(n, errors_);
}

std::string HubControl::outputFolder() {
    errors_.clear();
    return {};
}

void HubControl::showHubWindow() {
    errors_.clear();
    // Nothing is recorded when MessageHub is not running: both results are ignored.
    if (peers_.signal) {
        peers_.signal(kMessageHubCode, 204);
    }
    if (peers_.yield) {
        peers_.yield();
    }
    if (peers_.sendText) {
        peers_.sendText(kMessageHubCode, "SetTopmost");
    }
    if (peers_.yield) {
        peers_.yield();
    }
}

std::string HubControl::makeUploadFileName(int32_t kind) {
    errors_.clear();
    if (!initialized_) {
        errors_.record(601, "Not in business");
        return {};
    }
    // One reading supplies both date and time, so they cannot fall on different sides of midnight.
    const rt::Moment moment = rt::now();
    return namer_.make(kind, group_.APPCODENO, group_.MAINWINDOWHANDLE, moment.date, moment.time);
}

bool HubControl::uploadStatistics(std::string_view statisticsPath) {
    errors_.clear();
    if (!initialized_) {
        errors_.record(701, "Not in business");
        return false;
    }
    const std::string statistics = rt::clip(statisticsPath);
    if (statistics.empty() || !os::exists(statistics)) {
        errors_.record(702, "File " + statistics + " does not exist");
        return false;
    }
    // makeUploadFileName empties the queue again, so it has to run before anything is recorded
    // here; its own start-up check has already been passed.
    const std::string name = (makeUploadFileName(1) + ".Qmz").substr(0, kUploadNameWidth);
    const Folders where = folders();
    common::cGString qmz;
    {
        StatisticsDocument document(peers_.markup, errors_);
        // No row is added on failure here, as the document was given the queue itself. The buffer
        // is declared outside the block because it is written after the document is gone.
        if (!document.build(where.regIniPath(), statistics,
                            UploadIdentity::read(where.shelves(), name), qmz)) {
            return false;
        }
    }
    // Asked of Folders directly, because this class's own inputFolder would clear the queue.
    const std::string folder = where.inputFolder(1, errors_);
    if (folder.empty()) {
        errors_.record(709, "Get input folder failed");
        return false;
    }
    const std::string path = folder + "/" + name;
    if (qmz.WriteToFile(path) == 0) {
        errors_.record(710, "Writing file " + path + " failed");
        return false;
    }
    // The file is complete before it is announced. If the signal fails or no sendText is set, the
    // result is 711 and the file stays in the folder.
    if (!peers_.sendText || !peers_.sendText(kMessageHubCode, "StatsUpload")) {
        errors_.record(711, "Bridge signal failed");
        return false;
    }
    return true;
}

bool HubControl::newMessages() {
    errors_.clear();
    errors_.record(1001, "Not in business");
    return false;
}

bool HubControl::openMessageViewer() {
    errors_.clear();
    return false;
}

void HubControl::resetForTest() {
    // A new host lets hostInit run its start-up again; peers_ and folderSource_ are kept, and the
    // peers' kill calls are not made.
    host_ = std::make_unique<rt::LibraryHost>();
    group_ = ClientGroup{};
    initialized_ = false;
    errors_.clear();
    namer_ = UploadNamer{};
}

}  // namespace qm::hub

#pragma once
// The control library's state, one per process: the client's start-up group, the initialised
// flag, the error queue and the upload namer, with the calls that the exports hand over to.
// The bridge and the XML library are reached through Peers, so that the tests can watch them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "messagehub/control/src/error_queue.hpp"
#include "messagehub/control/src/folders.hpp"
#include "messagehub/control/src/markup_calls.hpp"
#include "messagehub/control/src/upload_name.hpp"
#include "platform/runtime/library_host.hpp"

namespace qm::hub {

#pragma pack(push, 1)
struct ClientGroup {  // TYPGCMCINIT
    int32_t VERSIONNO;
    int32_t GROUPSIZE;
    int32_t MAINWINDOWHANDLE;
    int32_t APPCODENO;
};
#pragma pack(pop)
static_assert(sizeof(ClientGroup) == 16);

inline constexpr int32_t kMessageHubCode = 25;

struct Peers {
    std::function<void(void*, void*)> bridgeInit, xmlInit;
    std::function<void()> bridgeKill, xmlKill;
    std::function<bool(int32_t code, int32_t signal)> signal;
    std::function<bool(int32_t code, const std::string& text)> sendText;
    std::function<void()> yield;
    MarkupCalls markup;
};

class HubControl {
  public:
    static HubControl& instance();

    void setPeers(Peers peers) { peers_ = std::move(peers); }
    void setFolderSource(std::function<InstallFolders()> source) {
        folderSource_ = std::move(source);
    }

    void hostInit(void* errorObject, void* settingsObject);
    void hostKill();

    bool initialize(const void* group);
    bool isInitialized() const { return initialized_; }
    static std::string version();

    ErrorQueue& errors() { return errors_; }
    // The error window over the queue; returns when it closes. The queue is left as it is.
    void displayErrorQueue();
    const ClientGroup& group() const { return group_; }

    std::string baseDataFolder();
    std::string inputFolder(int32_t n);
    std::string outputFolder();
    Folders folders() const;

    void showHubWindow();

    // Blank with 601 before a successful initialize.
    std::string makeUploadFileName(int32_t kind);
    // The caller's statistics INI file as a QMZ upload file in the statistics upload folder,
    // then "StatsUpload" to MessageHub. False with 701 to 711 (and their causes) in the queue;
    // a file written stays even when MessageHub could not be told (711).
    bool uploadStatistics(std::string_view statisticsPath);

    bool newMessages();
    bool openMessageViewer();

    // Back to the state at load, start-up calls included (tests only; a process has one
    // library).
    void resetForTest();

  private:
    std::unique_ptr<rt::LibraryHost> host_ = std::make_unique<rt::LibraryHost>();
    Peers peers_;
    std::function<InstallFolders()> folderSource_ = &InstallFolders::fromInstallSettings;
    ClientGroup group_{};
    bool initialized_ = false;
    ErrorQueue errors_;
    UploadNamer namer_;
};

}  // namespace qm::hub

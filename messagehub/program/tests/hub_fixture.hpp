#pragma once
// What the MessageHub tests share: a user of their own (settings and runtime folders), the
// install settings naming a private folder and a shelf folder, the SOAP stand-in and
// MessageHub.ini pointed at it.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/program/program.hpp"
#include "messagehub/hub/src/log_file.hpp"
#include "messagehub/program/hub.hpp"
#include "messagehub/standin/soap_standin.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::hub::testing {

class HubFixture : public ::testing::Test {
  protected:
    HubFixture() {
        std::filesystem::create_directories(privateDir);
        std::filesystem::create_directories(shelf);
        install("PrivateDir", privateDir);
        install("Cabinet", shelf);
        soap("Address", standIn.address());
        soap("Port", standIn.port());
        soap("ConnectTimeoutMs", "2000");
        soap("TimeoutMs", "2000");
    }

    void install(const char* key, const std::string& value) {
        profile::QMINI_PUT({.section = "Quillmark",
                            .key = key,
                            .file = profile::QMINI_GETQMFOLDER() + "/QMKInstall.Ini"},
                           value);
    }
    void soap(const char* key, const std::string& value) {
        rt::iniWrite(ini(), "SoapServer", key, value);
    }
    std::string ini() const { return profile::QMINI_GETQMFOLDER() + "/MessageHub.ini"; }
    std::string dataFolder() const { return privateDir + "/Hub"; }
    std::string uploadFolder() const { return dataFolder() + "/StatsUpload"; }
    std::string versionFile() const { return shelf + "/VersionControl.Qmz"; }

    HubPlaces places() const {
        std::filesystem::create_directories(dataFolder());
        return {.settingsIni = ini(),
                .dataFolder = dataFolder(),
                .versionFile = versionFile(),
                .testCopyFolder = ""};
    }
    program::Context context() const {
        return program::Context("MessageHub", profile::QMINI_GETQMFOLDER(), {});
    }

    testkit::TempEnv env;
    std::string privateDir = env.path("private");
    std::string shelf = env.path("shelf");
    SoapStandIn standIn;
};

// Another program that holds the hidden servers open while the object lives (HubHolder of
// window_test.cpp, run in a process of its own and killed at the end), so that the bridge
// does not close MessageHub when the tests' senders sign off.
class ServerHolder {
  public:
    explicit ServerHolder(testkit::TempEnv& env) : ready_(env.path("holder.ready")) {
        env.set("QM_HUB_READY", ready_);
        program_ = std::make_unique<testkit::SpawnedProgram>(
            std::filesystem::read_symlink("/proc/self/exe").string(),
            std::vector<std::string>{"--gtest_also_run_disabled_tests",
                                     "--gtest_filter=HubHolder.DISABLED_HoldsTheServers"});
        for (int i = 0; i < 250 && !std::filesystem::exists(ready_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool ready() const { return std::filesystem::exists(ready_); }
    // Kills it (SIGKILL) as a crash would, without a sign-off; true once it has ended.
    bool kill() {
        program_->signal(SIGKILL);
        return program_->exited(std::chrono::seconds(5));
    }

  private:
    std::string ready_;
    std::unique_ptr<testkit::SpawnedProgram> program_;
};

// The texts of a log, newest first, a separator as "--".
inline std::vector<std::string> texts(const LogFile& log) {
    std::vector<std::string> out;
    for (const LogRow& r : log.rows()) {
        out.push_back(r.separator ? "--" : r.text);
    }
    return out;
}

}  // namespace qm::hub::testing

#pragma once
// A workstation for the library's tests: settings and runtime folders of the test's own, an
// install INI naming a local shelf folder (and, when asked, a network shelf), and the host's
// program information registered as the start-up group names it.

#include <filesystem>
#include <string>
#include <vector>

#include "common/install_ini.hpp"
#include "platform/os/process.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/queue.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "tether/tether.h"

namespace qm::tether::test {

class Workstation {
  public:
    explicit Workstation(bool networkShelf = false)
        : shelf_(env_.path("shelf")), net_(networkShelf ? env_.path("net") : std::string()) {
        rt::makeFolders(env_.settings(), 0700);
        rt::makeFolders(shelf_, 0700);
        std::string ini = "[Quillmark]\nCabinet=" + shelf_ + "\n";
        if (!net_.empty()) {
            rt::makeFolders(net_, 0700);
            ini += "NetCabinet=" + net_ + "\n";
        }
        testkit::writeFile(env_.settings() + "/QMKInstall.Ini", ini);
    }

    const std::string& shelf() const { return shelf_; }
    // Where the customer file lies: the network shelf when there is one.
    const std::string& customerFolder() const { return net_.empty() ? shelf_ : net_; }
    std::string customerFile() const { return customerFolder() + "/CustInfo.Tps"; }
    const testkit::TempEnv& env() const { return env_; }

  private:
    testkit::TempEnv env_;
    std::string shelf_;
    std::string net_;
};

// The host's side of the start-up group: its PIG registered for the group's reference.
class HostProgram {
  public:
    HostProgram(std::string_view name = "Concierge", std::string_view version = "3.02.05",
                int16_t build = 9, int32_t buildDate = rt::date(6, 23, 2022)) {
        pig_.PROGNAME = name;
        pig_.PROGVERSION = version;
        pig_.PROGBUILDNO = build;
        pig_.PROGBUILDDATE = buildDate;
        handle_ = rt::registerQueue(&pig_);
    }
    ~HostProgram() { rt::releaseQueue(handle_); }
    HostProgram(const HostProgram&) = delete;
    HostProgram& operator=(const HostProgram&) = delete;

    // A version-4 group for product 5 (or version 3 when asked).
    ASG group(uint8_t version = 4) const {
        ASG g;
        std::memset(static_cast<void*>(&g), 0, sizeof g);
        g.VERSIONNO = version;
        g.GROUPSIZE = version == 4 ? ASG::kSize : ASG::kOldSize;
        g.PROGIDTOKEN.clear();
        g.PROGRAMCLASSNUMBER = 5;
        g.PROGGRPREF = handle_;
        g.PROGGRPSIZE = PIG::kSize;
        return g;
    }

  private:
    PIG pig_{};
    rt::QueueHandle handle_ = 0;
};

// Documents opened while the object lives, kept instead of opened; with `opens` false, as on a
// desktop where no opener starts, each is refused.
class OpenedDocuments {
  public:
    explicit OpenedDocuments(bool opens = true)
        : previous_(os::setDocumentOpener([this, opens](const std::string& t) {
              targets.push_back(t);
              return opens;
          })) {}
    ~OpenedDocuments() { os::setDocumentOpener(previous_); }
    OpenedDocuments(const OpenedDocuments&) = delete;
    OpenedDocuments& operator=(const OpenedDocuments&) = delete;
    std::vector<std::string> targets;

  private:
    os::DocumentOpener previous_;
};

// A newest-version group as the library fills it: 3.02.05.09 running, the given one newer.
inline GRPDOWNLOADEDVERSIONTYPE newerVersion(std::string_view latest, uint8_t level,
                                             std::string_view homePage) {
    GRPDOWNLOADEDVERSIONTYPE g{};
    g.VERSIONNO = GRPDOWNLOADEDVERSIONTYPE::kVersion;
    g.GROUPSIZE = GRPDOWNLOADEDVERSIONTYPE::kSize;
    g.LATESTVERSION = latest;
    g.THISVERSION = "3.02.05.09";
    g.PRODUCTWEBPAGEURL = homePage;
    g.ISSUPERSEDED = level;
    return g;
}

}  // namespace qm::tether::test

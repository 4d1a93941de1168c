// Hosts that load one library of the suite and end at once, while the library's start at load
// may still be under way (qm_exit_host): each process ends cleanly, and no start makes an
// object that exit destroys before the start has been waited for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using namespace std::chrono_literals;

struct Library {
    const char* file;
    const char* call;  // made at once after the load; empty: none
};

// Every library that starts when it is loaded, each with a call a host makes first.
constexpr Library kLibraries[] = {
    {"libTariffCore.so", "TARIFF_LATESTSUPPORTEDRATECASEDATE"},
    {"libSectorGrid.so", "ZC_LOADQUEUEFROMTEXT"},
    {"libSwitchboard.so", "BRIDGE_LASTERROR"},
    {"libMarkupStore.so", "MARKUP_LASTERRNO"},
    {"libTether.so", "APPINFO_GETAPPLICATIONBUILDDATE"},
    {"libMessageHubControl.so", "HUB_LASTERRNO"},
};

struct Ended {
    int status = -1;
    std::string output;
};

// The host at `host` run once on the library; what it wrote to standard output and error.
Ended runHost(const std::string& host, const Library& library, bool call) {
    std::vector<std::string> args = {host, qm::testkit::binFile(library.file)};
    if (call) {
        args.emplace_back(library.call);
    }
    qm::testkit::PipedChild child([&](int fd) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        return 127;
    });
    Ended e;
    if (child.ended(30s)) {
        e.status = child.status();
    }
    e.output = child.output();
    return e;
}

// Beside the build's data files, as the programs run, and in a folder without them, where
// each start fails its own way.
class LibraryExit : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(qm::testkit::binFile("qm_exit_host"), bare_.file("host"));
    }
    std::vector<std::string> hosts() const {
        return {qm::testkit::binFile("qm_exit_host"), bare_.file("host")};
    }

  private:
    qm::testkit::TempFolder bare_;
};

TEST_F(LibraryExit, NoStartLeavesAnObjectThatExitDestroysBeforeTheStartEnds) {
    for (const std::string& host : hosts()) {
        for (const Library& library : kLibraries) {
            for (const bool call : {false, true}) {
                const Ended e = runHost(host, library, call);
                EXPECT_EQ(e.status, 0)
                    << library.file << (call ? " and a call" : "") << " from " << host << ":\n"
                    << e.output;
            }
        }
    }
}

// The race itself: most runs end before the start does, a few while it runs.
TEST_F(LibraryExit, HostsThatEndAtOnceEndCleanlyEveryTime) {
    constexpr int kRuns = 100;
    for (const Library& library : {kLibraries[0], kLibraries[1]}) {
        int clean = 0;
        std::string firstFault;
        for (int i = 0; i < kRuns; ++i) {
            const Ended e = runHost(hosts()[i % 2], library, i % 4 < 2);
            if (e.status == 0) {
                ++clean;
            } else if (firstFault.empty()) {
                firstFault = "status " + std::to_string(e.status) + ": " + e.output;
            }
        }
        EXPECT_EQ(clean, kRuns) << library.file << ", first fault: " << firstFault;
    }
}

}  // namespace

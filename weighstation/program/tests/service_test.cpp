// WeighStation run as a program, with the simulator's KTP-9 behind COM1 and readers in other
// processes that see only what the bridge's scale area holds.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <cstring>
#include <filesystem>

#include "common/window_link.hpp"
#include "platform/profile/profile.hpp"
#include "switchboard/switchboard.h"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "tools/scalesim/scale_sim.hpp"

namespace testkit = qm::testkit;
namespace sim = qm::scalesim;
using namespace std::chrono_literals;

namespace {

// The program in a process of its own, ended (and waited for) at the latest with the object.
class Service : public testkit::SpawnedProgram {
  public:
    Service() : SpawnedProgram(testkit::binFile("WeighStation")) {}
};

// What a reader in another process finds in the scale area.
struct AreaSeen {
    bool published = false;
    bool hasScale = false;
    bool signalled = false;
    SCALEREADING slot1{};
};

// The reader is a program of its own (this test program run again): the bridge's shared
// objects are all it shares with the service and with us.
AreaSeen readArea(int signalToService = 0) {
    AreaSeen seen;
    testkit::TempFolder folder;
    const std::string out = folder.file("seen");
    const int rc = testkit::runProgram(
        {std::filesystem::read_symlink("/proc/self/exe").string(),
         "--gtest_also_run_disabled_tests", "--gtest_filter=AreaReader.DISABLED_Reads"},
        {"QM_AREA_OUT=" + out, "QM_SIGNAL=" + std::to_string(signalToService)});
    if (rc == 0) {
        const std::string bytes = testkit::readFile(out);
        if (bytes.size() == sizeof seen) {
            std::memcpy(static_cast<void*>(&seen), bytes.data(), sizeof seen);
        }
    }
    return seen;
}

bool waitFor(const std::function<bool(const AreaSeen&)>& pred, std::chrono::milliseconds within,
             AreaSeen* last = nullptr) {
    const auto end = std::chrono::steady_clock::now() + within;
    AreaSeen s;
    do {
        s = readArea();
        if (pred(s)) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    if (last != nullptr) {
        *last = s;
    }
    return pred(s);
}

bool weighs(const AreaSeen& s, double pounds) {
    return s.published && s.hasScale && s.slot1.READINGCODE == 4 &&
           std::fabs(s.slot1.CONVERTEDDECIMALPOUNDS - pounds) < 1e-6;
}

class WeighStationService : public ::testing::Test {
  protected:
    void SetUp() override {
        env_.set("QT_QPA_PLATFORM", "offscreen");
        // The service's private data folder, named by the install settings of this user.
        const std::string folder = qm::profile::QMINI_GETQMFOLDER();
        const std::string priv = env_.path("private");
        std::filesystem::create_directories(priv);
        qm::profile::QMINI_PUT(
            {.section = "Quillmark", .key = "PrivateDir", .file = folder + "/QMKInstall.Ini"},
            priv);
        ini_ = priv + "/Steelyard.Ini";
    }
    void put(const char* section, const char* key, const std::string& value) {
        qm::profile::QMINI_PUT({.section = section, .key = key, .file = ini_}, value);
    }
    void hookUpKtp9(const sim::Simulator& s) {
        put("SerialPorts", "COM1", s.portPath());
        put("Scale1", "Hookup", "67 67 1 9600 0 8");
        put("Scale1", "Title", "Front desk");
    }

    testkit::TempEnv env_;
    std::string ini_;
};

}  // namespace

TEST_F(WeighStationService, PublishesTheKtp9ReadingsToOtherProcesses) {
    sim::Simulator scale(sim::Protocol::Ktp9, {.pounds = 2.5});
    ASSERT_TRUE(scale.valid());
    hookUpKtp9(scale);
    Service service;
    AreaSeen seen;
    ASSERT_TRUE(waitFor([](const AreaSeen& s) { return weighs(s, 2.5); }, 8s, &seen))
        << int(seen.slot1.READINGCODE) << " " << +seen.slot1.CONVERTEDDECIMALPOUNDS;
    EXPECT_EQ(seen.slot1.ISCONNECTEDSCALE, 1);
    EXPECT_EQ(seen.slot1.SCALETITLE.str(), "Front desk");
    // The service keeps polling: a new weight reaches the readers.
    scale.set({.pounds = 3.75});
    EXPECT_TRUE(waitFor([](const AreaSeen& s) { return weighs(s, 3.75); }, 4s));
    scale.set({.pounds = 1.0, .condition = sim::Condition::Silent});
    AreaSeen silent;
    EXPECT_TRUE(waitFor([](const AreaSeen& s) { return s.slot1.READINGCODE == 1; }, 6s, &silent))
        << int(silent.slot1.READINGCODE);
}

TEST_F(WeighStationService, WithoutAScaleStillPublishes) {
    Service service;
    AreaSeen seen;
    EXPECT_TRUE(waitFor([](const AreaSeen& s) { return s.published; }, 8s, &seen));
    EXPECT_FALSE(seen.hasScale);
    EXPECT_FALSE(service.exited(0ms));
}

TEST_F(WeighStationService, CloseRequestHidesAndHiddenServerRequestEnds) {
    sim::Simulator scale(sim::Protocol::Ktp9, {.pounds = 2.5});
    hookUpKtp9(scale);
    Service service;
    ASSERT_TRUE(waitFor([](const AreaSeen& s) { return weighs(s, 2.5); }, 8s));
    ASSERT_TRUE(readArea(101).signalled);
    EXPECT_FALSE(service.exited(800ms));
    scale.set({.pounds = 4.5});
    EXPECT_TRUE(waitFor([](const AreaSeen& s) { return weighs(s, 4.5); }, 4s));
    ASSERT_TRUE(readArea(102).signalled);
    ASSERT_TRUE(service.exited(5s));
    EXPECT_EQ(service.status(), 0);
    // It cleared the area before it went.
    EXPECT_FALSE(readArea().published);
}

TEST_F(WeighStationService, SigtermEndsItAndClearsTheArea) {
    Service service;
    ASSERT_TRUE(waitFor([](const AreaSeen& s) { return s.published; }, 8s));
    ASSERT_TRUE(service.signal(SIGTERM));
    ASSERT_TRUE(service.exited(5s));
    EXPECT_EQ(service.status(), 0);
    EXPECT_FALSE(readArea().published);
}

// A program that uses the service and is killed without signing off tells it nothing: the
// service finds for itself that no user of it runs any more, and ends.
TEST_F(WeighStationService, EndsWhenTheProgramItServedIsKilled) {
    Service service;
    ASSERT_TRUE(waitFor([](const AreaSeen& s) { return s.published; }, 8s));
    const std::string ready = env_.path("user.ready");
    env_.set("QM_USER_READY", ready);
    auto user = std::make_unique<testkit::SpawnedProgram>(
        std::filesystem::read_symlink("/proc/self/exe").string(),
        std::vector<std::string>{"--gtest_also_run_disabled_tests",
                                 "--gtest_filter=ScaleUser.DISABLED_HoldsOn"});
    for (int i = 0; i < 400 && !std::filesystem::exists(ready); ++i) {
        std::this_thread::sleep_for(25ms);
    }
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the user signed on";
    EXPECT_FALSE(service.exited(4s)) << "it serves a running user";
    ASSERT_TRUE(user->signal(SIGKILL));
    ASSERT_TRUE(user->exited(5s));
    ASSERT_TRUE(service.exited(15s)) << "a service whose users are all gone ends";
    EXPECT_EQ(service.status(), 0);
    EXPECT_FALSE(readArea().published) << "it cleared the area before it went";
}

// The bridge starts the service for the program that signs on needing it; that program killed
// at once, before the service first looks at the table, leaves it nobody to serve: it ends.
TEST_F(WeighStationService, StartedForAProgramThatIsKilledAtOnceItEnds) {
    qm::profile::QMINI_PUT({.section = "Quillmark",
                            .key = "WeighStationProgPath",
                            .file = qm::profile::QMINI_GETQMFOLDER() + "/QMKInstall.Ini"},
                           testkit::binFile("WeighStation"));
    const std::string ready = env_.path("user.ready");
    env_.set("QM_USER_READY", ready);
    testkit::SpawnedProgram user(
        std::filesystem::read_symlink("/proc/self/exe").string(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=ScaleUser.DISABLED_HoldsOn"});
    ASSERT_TRUE(waitFor([](const AreaSeen& s) { return s.published; }, 8s))
        << "the sign-on started the service";
    ASSERT_TRUE(std::filesystem::exists(ready));
    ASSERT_TRUE(user.signal(SIGKILL));
    ASSERT_TRUE(user.exited(5s));
    const bool ended = waitFor([](const AreaSeen& s) { return !s.published; }, 15s);
    if (!ended) {
        readArea(102);  // the hidden-server close, so that it does not outlive the test
    }
    EXPECT_TRUE(ended) << "a service whose only user was killed ends";
}

// The user's side: signs on with the scale service's bit and waits to be killed.
TEST(ScaleUser, DISABLED_HoldsOn) {
    const char* ready = std::getenv("QM_USER_READY");
    ASSERT_NE(ready, nullptr);
    qm::win::Window window;
    qm::common::WindowLink link(window);
    GBS g{};
    g.VERSIONNO = GBS::kVersion;
    g.GROUPSIZE = GBS::kSize;
    g.MYCOMPLETEEXEPATH = "/usr/bin/ScaleUser";
    g.MYAPPLICATIONCODE = 1005;
    g.MYMAINWINDOWHANDLE = link.handle();
    g.MYDESIGNATEDEVENT = 1024;
    g.MYBINARYINDICATORSA = 1 | 32 | 64;
    ASSERT_EQ(BRIDGE_SIGNON(&g, 0), 0);
    testkit::writeFile(ready, "on");
    for (;;) {
        ::pause();
    }
}

// WeighStation started by a person at a terminal: its input and its standard error are the
// terminal, and what it writes there is read as it comes.
class AtATerminal {
  public:
    AtATerminal() {
        if (::openpty(&terminal_, &person_, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no terminal";
            return;
        }
        const std::string program = testkit::binFile("WeighStation");
        const int person = person_;
        const int terminal = terminal_;
        service_ = std::make_unique<testkit::PipedChild>([&](int) {
            ::dup2(person, STDIN_FILENO);
            ::dup2(person, STDERR_FILENO);
            ::close(terminal);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        ::close(person_);
    }
    ~AtATerminal() {
        if (service_) {
            service_->stop(5s);
        }
        ::close(terminal_);
    }
    AtATerminal(const AtATerminal&) = delete;
    AtATerminal& operator=(const AtATerminal&) = delete;

    // What it said until it said `mark`, or until its terminal closed (it ended).
    std::string saidUntil(const std::string& mark) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (said_.find(mark) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{.fd = terminal_, .events = POLLIN, .revents = 0};
            if (::poll(&p, 1, 100) == 1) {
                char buffer[256];
                const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                said_.append(buffer, static_cast<size_t>(n));
            }
        }
        return said_;
    }
    testkit::PipedChild& service() { return *service_; }

  private:
    int terminal_ = -1;
    int person_ = -1;
    std::unique_ptr<testkit::PipedChild> service_;
    std::string said_;
};

std::string killLine(pid_t pid) {
    return "\"kill " + std::to_string(pid) + "\"";
}

// A person who starts the service at a terminal hears how it runs; it still runs hidden.
TEST_F(WeighStationService, APersonAtATerminalIsToldThatItRunsInTheBackground) {
    AtATerminal first;
    const std::string said = first.saidUntil("ends it now.)");
    EXPECT_NE(said.find("WeighStation runs in the background"), std::string::npos) << said;
    EXPECT_NE(said.find(killLine(first.service().pid())), std::string::npos) << said;
    EXPECT_FALSE(first.service().ended(0ms)) << "it went on running";
}

// A second start ends at once: it says that the service already runs, and names no process of
// its own (its process is gone by the time the person reads it).
TEST_F(WeighStationService, ASecondStartAtATerminalSaysOnlyThatItAlreadyRuns) {
    AtATerminal first;
    ASSERT_NE(first.saidUntil("ends it now.)").find(killLine(first.service().pid())),
              std::string::npos);
    AtATerminal second;
    const std::string said = second.saidUntil("this start ends.");
    ASSERT_TRUE(second.service().ended(10s)) << said;
    EXPECT_NE(said.find("WeighStation already runs in the background"), std::string::npos) << said;
    EXPECT_EQ(said.find(killLine(second.service().pid())), std::string::npos) << said;
    EXPECT_EQ(said.find("runs in the background as the suite's scale service"), std::string::npos)
        << said;
    EXPECT_FALSE(first.service().ended(0ms)) << "the first one runs on";
}

// The reader's side of readArea().
TEST(AreaReader, DISABLED_Reads) {
    const char* out = std::getenv("QM_AREA_OUT");
    ASSERT_NE(out, nullptr);
    // A reader is a signed-on client of the bridge, as every program that shows a weight.
    qm::win::Window window;
    qm::common::WindowLink link(window);
    GBS g{};
    g.VERSIONNO = GBS::kVersion;
    g.GROUPSIZE = GBS::kSize;
    g.MYCOMPLETEEXEPATH = "/usr/bin/AreaReader";
    g.MYAPPLICATIONCODE = 1005;
    g.MYMAINWINDOWHANDLE = link.handle();
    g.MYDESIGNATEDEVENT = 1024;
    ASSERT_EQ(BRIDGE_SIGNON(&g, 0), 0);
    AreaSeen s;
    if (const int signal = std::atoi(std::getenv("QM_SIGNAL")); signal != 0) {
        s.signalled = BRIDGE_SIGNALTOAPPLICATION(20, signal) != 0;
    }
    char text[101];
    uint8_t present = 0;
    BRIDGE_USER_DOWNLOADSCALEREADING(text, &present);
    s.published = present != 0;
    s.hasScale = BRIDGE_USER_GETSPECIFICSCALEREADING(1, &s.slot1) != 0;
    BRIDGE_SIGNOFF();
    testkit::writeFile(out, std::string(reinterpret_cast<const char*>(&s), sizeof s));
}

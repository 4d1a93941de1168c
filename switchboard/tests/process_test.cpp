// The bridge between real processes: every program here is a switchboard_peer process that
// loaded libSwitchboard.so, driven line by line over a pipe.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/named_objects.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

// posix_spawn takes the child's environment as an argument, and POSIX leaves it to the program to
// declare environ. Each peer gets the test's environment as it stands when the peer is
// constructed.
extern char** environ;

namespace {

// Resolves the link to the running test binary, so that the peer program and the library are found
// from its folder whatever the working directory is. An unreadable link throws.
std::string testsFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// One child process with its standard input and output on pipes. Answers carry no tag, so each
// line sent must be matched by one line read before the next question; a skipped answer would be
// taken for the reply to the following command.
class PeerProcess {
  public:
    PeerProcess() {
        int in[2];
        int out[2];
        // Close-on-exec keeps these ends out of peers spawned later. A copy of the write end
        // living on in another peer would keep this one from seeing the end of its input, and the
        // destructor would wait for it without end.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            std::abort();
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0 and 1 stay
        // open in the child while the four originals vanish at exec.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string program = testsFolder() + "/switchboard_peer";
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            std::abort();
        }
        // The parent then gives up the child's two ends. If it kept the write end of the answer
        // pipe, a peer that died would not show as end of file, and reads would run into the time
        // limit instead.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toPeer_ = in[1];
        fromPeer_ = out[0];
        // The greeting is consumed here, or the first ask would read it as its answer. A peer that
        // ends early or stays silent leaves ready_ false; a test that does not look at ready()
        // then fails on its first comparison.
        ready_ = readLine() == "ready";
    }
    // The pipe to the peer is closed before the wait: end of input is what tells an idle peer to
    // finish, and in the other order both sides would wait for each other. The wait itself has no
    // time limit.
    ~PeerProcess() {
        if (toPeer_ >= 0) {
            ::close(toPeer_);
        }
        ::close(fromPeer_);
        // kill() has already reaped the process and set the pid to -1. Passing that to waitpid
        // would mean any child, and could reap another peer of the same test.
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // A copy would close the same descriptors and wait for the same process a second time.
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool ready() const { return ready_; }

    // A failed write or a missing answer comes back as ordinary text, so it shows up as the actual
    // value in the caller's comparison rather than needing a check of its own.
    std::string ask(const std::string& command) {
        return send(command) ? answer() : "write failed";
    }
    // A command whose answer is read later, so that several peers can be set going at once.
    bool send(const std::string& command) {
        const std::string line = command + "\n";
        return ::write(toPeer_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    std::string answer() { return readLine(); }
    int askNumber(const std::string& command) { return std::atoi(ask(command).c_str()); }

    // Ends the process without letting it sign off.
    void kill() {
        ::kill(pid_, SIGKILL);
        // SIGKILL cannot be caught, so none of the peer's clean-up runs. Reaping it here means
        // that when kill() returns the process is really gone, not a zombie that still has a pid
        // while the next peer looks for ended programs.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    // Reads one byte at a time so that nothing after the newline is taken from the pipe. The ten
    // seconds apply to each byte, not to the whole line. End of file counts as "no answer" too,
    // and a line begun but not finished is dropped.
    std::string readLine() {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd p{fromPeer_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0 || ::read(fromPeer_, &c, 1) != 1) {
                return "no answer";
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    bool ready_ = false;
};

// A program code with the bits the suite's small calculators sign on with.
constexpr const char* kPieceTally = "signon 1005 97 PieceTally 1";  // 1 | 32 | 64
constexpr const char* kMassMatch = "signon 1004 97 MassMatch 1";
// The tests open this lock by name from their own process, to hold it against the peers. As a
// shared memory object it goes under the same name with "mutex." in front.
constexpr const char* kTableLock = "__Switchboard201$_SMS_Main_Mutex";

// The scale service as the install settings name it: a script that notes each start, with the
// arguments the bridge gave it, in a file beside it.
class ScaleServiceStandIn {
  public:
    // Has to be constructed before the sign-on that should find the setting. With present false
    // the setting still names the program, but no file exists at that path.
    explicit ScaleServiceStandIn(const qm::testkit::TempEnv& env, bool present = true)
        : program_(env.path("station")), starts_(env.path("starts")) {
        std::filesystem::create_directories(env.settings());
        qm::testkit::writeFile(env.settings() + "/QMKInstall.Ini",
                               "[Quillmark]\nWeighStationProgPath=" + program_ + "\n");
        if (present) {
            // The script appends, so a second start would add a second line. Comparing the file
            // with exactly one line therefore also tests that the service was not started twice.
            qm::testkit::writeFile(program_, "#!/bin/sh\necho \"$@\" >> '" + starts_ + "'\n");
            // The script is started as a program, which takes the execute permission as well as
            // its first line naming the shell.
            std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
        }
    }

    // The starts noted once the first one came (none within the time limit: empty).
    std::string starts() const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            // No file means that the script has not run yet; an empty one means that the shell has
            // opened it but echo has not written. Both are reasons to look again.
            if (const auto text = qm::testkit::readFileIfAny(starts_); text && !text->empty()) {
                return *text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

  private:
    std::string program_;
    std::string starts_;
};

}  // namespace

TEST(BridgeProcesses, TwoProgramsSignOnSignalAndMessageEachOther) {
    qm::testkit::TempEnv env;
    PeerProcess tally;
    PeerProcess match;
    ASSERT_TRUE(tally.ready() && match.ready());
    ASSERT_EQ(tally.ask(kPieceTally), "0");
    ASSERT_EQ(match.ask(kMassMatch), "0");
    // The answer is the number of programs followed by their codes. The tally signed on first, so
    // its code comes first.
    EXPECT_EQ(tally.ask("feedback"), "2 1005 1004");
    const std::string tallyHandle = tally.ask("handle");
    const std::string matchWindow = match.ask("window");
    EXPECT_EQ(tally.ask("running 1004"), "1 " + matchWindow);
    EXPECT_EQ(tally.ask("running 1006"), "1 0") << "not signed on: readable, no window";

    // A text: the receiver's window gets its designated event, the text comes out as 901.
    ASSERT_EQ(tally.ask("text 1004 ZeroScale 1"), "1");
    EXPECT_EQ(match.ask("wait"), "1024");
    EXPECT_EQ(match.ask("next"), "901 " + tallyHandle + " ZeroScale 1");
    // The first call took the text out of the mailbox; "0 0 " is the answer when nothing is left
    // for the program.
    EXPECT_EQ(match.ask("next"), "0 0 ");

    // A signal back; 401 reaches the program, a show command is carried out by the bridge.
    // Each arrival wakes the program once.
    ASSERT_EQ(match.ask("signal 1005 201"), "1");
    ASSERT_EQ(match.ask("signal 1005 401"), "1");
    EXPECT_EQ(tally.ask("wait"), "1024");
    EXPECT_EQ(tally.ask("wait"), "1024");
    EXPECT_EQ(tally.ask("next"), "401 " + match.ask("handle") + " ");

    // A close request closes the window through the window's own event.
    ASSERT_EQ(match.ask("signal 1005 101"), "1");
    // The request takes two steps. The 1024 announces it, next handles it without handing anything
    // to the program, and the window's own 102 is waited for after that. Leaving out the call of
    // next would change what the second wait is testing.
    EXPECT_EQ(tally.ask("wait"), "1024");
    EXPECT_EQ(tally.ask("next"), "0 0 ");
    EXPECT_EQ(tally.ask("wait"), "102") << "CloseWindow";

    EXPECT_EQ(tally.ask("signoff"), "0");
    EXPECT_EQ(match.ask("feedback"), "1 1004");
    EXPECT_EQ(match.ask("signal 1005 201"), "0") << "signed off";
}

TEST(BridgeProcesses, ASecondInstanceIsRefusedAndAKilledOnesRowIsReused) {
    qm::testkit::TempEnv env;
    PeerProcess keeper;  // keeps the table alive while the others come and go
    ASSERT_TRUE(keeper.ready());
    ASSERT_EQ(keeper.ask("signon 5 1 Concierge 0"), "0");
    PeerProcess first;
    PeerProcess second;
    ASSERT_EQ(first.ask(kPieceTally), "0");
    // The same code and name from another process is refused with 1, and lasterror still gives
    // that number afterwards.
    EXPECT_EQ(second.ask(kPieceTally), "1");
    EXPECT_EQ(second.ask("lasterror"), "1");
    EXPECT_EQ(first.ask("wait"), "1024") << "bring-forward shows the first instance";
    // Minimising before next is what gives the state check its meaning: the window can only be
    // normal again because handling the pending signal restored it.
    first.ask("minimise");
    EXPECT_EQ(first.ask("next"), "0 0 ");
    EXPECT_EQ(first.ask("state"), "visible normal 100 100");

    // The killed program leaves its row filled in. The same sign-on that was refused above now has
    // to recognise that the row's owner is gone.
    first.kill();
    EXPECT_EQ(second.ask(kPieceTally), "0") << "the dead row is cleared and a row taken";
    EXPECT_EQ(keeper.ask("feedback"), "2 5 1005");
}

TEST(BridgeProcesses, AFullTableRefusesTheThirtyFirstClient) {
    qm::testkit::TempEnv env;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    // Thirty clients fill rows 10 to 39. Each has a code and a name of its own, so none is refused
    // as a second instance, and the vector keeps them all running.
    for (int i = 0; i < 30; ++i) {
        peers.push_back(std::make_unique<PeerProcess>());
        ASSERT_EQ(peers.back()->ask("signon " + std::to_string(2000 + i) + " 1 P" +
                                    std::to_string(i) + " 0"),
                  "0");
    }
    PeerProcess extra;
    EXPECT_EQ(extra.ask("signon 3000 1 Extra 0"), "11");
    // Code 20 does not compete for the client rows, so it still gets on when the thirty-first
    // client has been turned away with 11.
    EXPECT_EQ(extra.ask("signon 20 0 WeighStation 0"), "0") << "row 1 is the scale service's";
}

TEST(BridgeProcesses, RowsOfKilledProgramsAreFreeForTheNextSignOn) {
    qm::testkit::TempEnv env;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < 30; ++i) {
        peers.push_back(std::make_unique<PeerProcess>());
        ASSERT_EQ(peers.back()->ask("signon " + std::to_string(2000 + i) + " 1 P" +
                                    std::to_string(i) + " 0"),
                  "0");
    }
    // Kills programs 0, 2 and so on up to 28, fifteen of the thirty, so exactly fifteen newcomers
    // fit and the sixteenth must be refused.
    for (int i = 0; i < 30; i += 2) {
        peers[i]->kill();
    }
    std::vector<std::unique_ptr<PeerProcess>> later;
    for (int i = 0; i < 15; ++i) {
        later.push_back(std::make_unique<PeerProcess>());
        EXPECT_EQ(later.back()->ask("signon " + std::to_string(3000 + i) + " 1 L" +
                                    std::to_string(i) + " 0"),
                  "0")
            << i;
    }
    PeerProcess extra;
    EXPECT_EQ(extra.ask("signon 4000 1 Extra 0"), "11") << "the living keep their rows";
    // Program 1 was not killed. Its code still leads to its own window, so no newcomer was given
    // its row.
    EXPECT_EQ(peers[1]->ask("running 2001"), "1 " + peers[1]->ask("window"));
}

TEST(BridgeProcesses, ScaleReadingsUploadedByOneProcessAreReadByAnother) {
    qm::testkit::TempEnv env;
    PeerProcess service;
    PeerProcess reader;
    ASSERT_EQ(service.ask("signon 20 0 WeighStation 0"), "0");
    ASSERT_EQ(reader.ask(kPieceTally), "0");
    // The download answer has three parts: whether a service is publishing, whether slot 1 is
    // filled, and the reading. "1 0 " below thus differs from "0 0 ": the service is there, but
    // its slot 1 is empty.
    EXPECT_EQ(reader.ask("download"), "0 0 ") << "nothing published yet";
    EXPECT_EQ(reader.ask("first"), "0 0.000000 []");
    ASSERT_EQ(service.ask("upload 2 Front desk"), "ok");
    EXPECT_EQ(reader.ask("download"), "1 0 ") << "slot 1 is empty";
    // The walk over the scales skips empty slots. With slot 2 alone filled, first gives number 2
    // and nextscale already finds the end.
    EXPECT_EQ(reader.ask("first"), "2 150.000000 [#2: KN R358 -- Front desk]");
    EXPECT_EQ(reader.ask("nextscale"), "0 0.000000 []");
    EXPECT_EQ(reader.ask("client"), "1 [N/A] [Scale is not connected]") << "slot 1 shown";
    ASSERT_EQ(service.ask("upload 1 Back office"), "ok");
    EXPECT_EQ(reader.ask("download"), "1 1 2.35");
    EXPECT_EQ(reader.ask("client"), "1 [2.35 lb] []");
    ASSERT_EQ(service.ask("upload 0 cleared"), "ok");
    EXPECT_EQ(reader.ask("download"), "0 0 ") << "the service ended";
    EXPECT_EQ(reader.ask("client"), "0 [N/A] [Scale is not connected]");
}

// The sign-on does not wait for the scale service's process: it is started beside the
// program's start, also when the program signs off or ends at once.
TEST(BridgeProcesses, ASignOnStartsTheScaleServiceItsProgramNeedsOnce) {
    // The three cases are a program that stays on, one that signs off at once, and one whose
    // process ends directly after the sign-on.
    for (const char* after : {"", "signoff", "end"}) {
        SCOPED_TRACE(after);
        qm::testkit::TempEnv env;
        const ScaleServiceStandIn station(env);
        {
            PeerProcess tally;
            ASSERT_EQ(tally.ask(kPieceTally), "0");
            if (std::string(after) == "signoff") {
                ASSERT_EQ(tally.ask("signoff"), "0");
            }
            // In the "end" case the check is left to the line after the block. Waiting for the
            // start here would keep the program alive until the service was up, and the case would
            // no longer test an early end.
            if (std::string(after) != "end") {
                EXPECT_EQ(station.starts(), "BridgeStartup=1005\n");
            }
        }
        EXPECT_EQ(station.starts(), "BridgeStartup=1005\n");
        // Its indicator bits are 0, so this sign-on must not add a line to the file.
        PeerProcess other;
        ASSERT_EQ(other.ask("signon 2002 0 Other 0"), "0") << "it needs no scale service";
        ASSERT_EQ(other.ask("signoff"), "0");
        EXPECT_EQ(station.starts(), "BridgeStartup=1005\n");
    }
}

TEST(BridgeProcesses, AScaleServiceThatCannotBeStartedLeavesTheSignOnAsItWas) {
    qm::testkit::TempEnv env;
    const ScaleServiceStandIn missing(env, false);
    PeerProcess tally;
    // The settings name a program that does not exist, yet the sign-on answers 0 and feedback
    // shows the row as taken.
    EXPECT_EQ(tally.ask(kPieceTally), "0");
    EXPECT_EQ(tally.ask("feedback"), "1 1005");
    EXPECT_EQ(tally.ask("signoff"), "0");
}

TEST(BridgeProcesses, ScaleClientsSigningOffTellTheScaleService) {
    qm::testkit::TempEnv env;
    PeerProcess service;
    PeerProcess tally;
    PeerProcess match;
    ASSERT_EQ(service.ask("signon 20 0 WeighStation 0"), "0");
    ASSERT_EQ(tally.ask(kPieceTally), "0");
    ASSERT_EQ(match.ask(kMassMatch), "0");
    // The match still uses the scale service, so this sign-off only sends the service a text with
    // the leaving program's code. When the match leaves as the last user, the service gets a close
    // request instead of a text.
    ASSERT_EQ(tally.ask("signoff"), "0");
    EXPECT_EQ(service.ask("wait"), "1024");
    EXPECT_EQ(service.ask("next"), "901 " + tally.ask("handle") + " ApplicationSigningOff 1005");
    ASSERT_EQ(match.ask("signoff"), "0");
    EXPECT_EQ(service.ask("wait"), "1024");
    EXPECT_EQ(service.ask("next"), "0 0 ") << "the last user's 102 closes it";
    EXPECT_EQ(service.ask("wait"), "102");
}

TEST(BridgeProcesses, ADamagedTableFailsEveryCallAndNothingIsWritten) {
    qm::testkit::TempEnv env;
    PeerProcess keeper;
    PeerProcess tally;
    ASSERT_EQ(keeper.ask("signon 5 1 Concierge 0"), "0");
    ASSERT_EQ(tally.ask(kPieceTally), "0");
    {
        bool existed = false;
        // Creating under a name already in use joins the existing segment, and existed tells which
        // of the two happened. The peers must have signed on before; otherwise the test would
        // damage a fresh segment of its own.
        auto table =
            qm::os::SharedMemory::create("__Switchboard201$_SharedMemorySegment", 12278, existed);
        ASSERT_TRUE(table && existed);
        auto* bytes = static_cast<unsigned char*>(table->data());
        bytes[11920] = 99;  // sentinel 2
        PeerProcess other;
        EXPECT_EQ(other.ask(kMassMatch), "106");
        EXPECT_EQ(tally.ask("feedback"), "failed");
        EXPECT_EQ(tally.ask("signoff"), "106");
        EXPECT_EQ(bytes[11920], 99);
        // Thirty-nine rows of 304 bytes after the first 64 end at 64 + 39 * 304 = 11920, where
        // sentinel 2 stands. Rows count from 1, so 64 + 10 * 304 = 3104 begins row 11: the keeper
        // signed on first and has row 10, the tally has the next.
        EXPECT_NE(bytes[64 + 10 * 304], 0) << "the row of PieceTally is still taken";
        // With the right value back the table passes its check again, and the next sign-on gets as
        // far as the mailbox. Otherwise it would stop at 106 once more.
        bytes[11920] = 13;
        auto mailbox =
            qm::os::SharedMemory::create("__Switchboard201$_SharedMailboxSegment", 12514, existed);
        ASSERT_TRUE(mailbox && existed);
        static_cast<unsigned char*>(mailbox->data())[12156] = 0;  // sentinel 2 of the mailbox
        EXPECT_EQ(other.ask(kMassMatch), "107");
        EXPECT_EQ(keeper.ask("text 1005 hello"), "0");
        // The refused text did not put the damaged sentinel right either.
        EXPECT_EQ(static_cast<unsigned char*>(mailbox->data())[12156], 0);
    }
}

TEST(BridgeProcesses, EveryProcessRecordsTheBridgeAndTheModulesItIsGiven) {
    qm::testkit::TempEnv env;
    const std::string shelf = env.path("shelf");
    std::filesystem::create_directories(shelf);
    std::filesystem::create_directories(env.settings());
    qm::testkit::writeFile(env.settings() + "/QMKInstall.Ini",
                           "[Quillmark]\nCabinet=" + shelf + "\n");
    // The path is made canonical because the bridge reports the library's resolved path, without
    // the ".." used here.
    const std::string library =
        std::filesystem::canonical(testsFolder() + "/../bin/libSwitchboard.so");
    {
        PeerProcess first;
        EXPECT_EQ(first.ask("modules"), "Switchboard202.Dll=" + library + " ");
        // The first record for a module answers 0, a second one under the same name 1, even with
        // another number. The inner block ends this process before the next peer lists the
        // modules, so the record is seen to outlive its writer.
        EXPECT_EQ(first.ask("setmodule Tether202.Dll 445"), "0");
        EXPECT_EQ(first.ask("setmodule Tether202.Dll 446"), "1");
    }
    PeerProcess second;
    EXPECT_EQ(second.ask("modules"), "Switchboard202.Dll=" + library + " Tether202.Dll= ")
        << "one record per module; Tether is not loaded here, so its path is blank";
}

TEST(BridgeProcesses, ATableLockHeldTooLongFailsWith492AndTouchesNothing) {
    qm::testkit::TempEnv env;
    PeerProcess tally;
    ASSERT_EQ(tally.ask(kPieceTally), "0");
    // The test process itself becomes the holder. It takes the lock after the tally's sign-on,
    // which needs the same lock and would have failed with 492 too.
    auto lock = qm::os::RobustMutex::open(kTableLock);
    ASSERT_TRUE(lock && lock->lock(std::chrono::seconds(1)));
    PeerProcess match;
    EXPECT_EQ(match.ask(kMassMatch), "492");
    // "0 0" says that the table could not be read at all; a readable table without that program
    // would give "1 0".
    EXPECT_EQ(tally.ask("running 1004"), "0 0");
    EXPECT_EQ(tally.ask("signal 1004 201"), "0");
    EXPECT_EQ(tally.ask("signoff"), "492");
    lock->unlock();
    EXPECT_EQ(match.ask(kMassMatch), "0");
    EXPECT_EQ(match.ask("feedback"), "2 1005 1004") << "the refused sign-off freed nothing";
}

TEST(BridgeProcesses, AKilledLockHolderBlocksNobody) {
    qm::testkit::TempEnv env;
    PeerProcess tally;
    ASSERT_EQ(tally.ask(kPieceTally), "0");
    PeerProcess match;
    // The holder is a process of its own, so that its death, not an unlock, ends the hold. It
    // reports ready only with the lock in hand, and the sign-on in the second function runs while
    // it still lives.
    const bool held = qm::testkit::killWhenReady(
        [](const std::function<void()>& ready) {
            auto lock = qm::os::RobustMutex::open(kTableLock);
            if (lock && lock->lock(std::chrono::seconds(1))) {
                ready();
            }
        },
        [&] { EXPECT_EQ(match.ask(kMassMatch), "492") << "held while its holder lives"; });
    ASSERT_TRUE(held);
    // Nobody unlocked the mutex, yet the next sign-on gets it at once and finds the table intact,
    // with the tally still in it.
    EXPECT_EQ(match.ask(kMassMatch), "0");
    EXPECT_EQ(tally.ask("feedback"), "2 1005 1004");
}

TEST(BridgeProcesses, TwentyProgramsSigningOnAtOnceAllGetOn) {
    qm::testkit::TempEnv env;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < 20; ++i) {
        peers.push_back(std::make_unique<PeerProcess>());
        // Every process is up before the first command goes out, so that start-up times do not
        // spread the sign-ons apart.
        ASSERT_TRUE(peers.back()->ready());
    }
    // At the end of a round nobody is on the bridge, so each round also has the twenty programs
    // compete to set up the shared objects afresh, and then to leave together.
    for (int round = 0; round < 4; ++round) {
        // Sending and reading are separate loops: with ask, each program would finish its sign-on
        // before the next one began.
        for (size_t i = 0; i < peers.size(); ++i) {
            ASSERT_TRUE(peers[i]->send("signon " + std::to_string(2000 + i) + " 97 P" +
                                       std::to_string(i) + " 0"));
        }
        for (size_t i = 0; i < peers.size(); ++i) {
            EXPECT_EQ(peers[i]->answer(), "0") << "program " << i << " of round " << round;
        }
        for (auto& p : peers) {
            ASSERT_TRUE(p->send("signoff"));
        }
        for (auto& p : peers) {
            EXPECT_EQ(p->answer(), "0") << "round " << round;
        }
    }
}

TEST(BridgeProcesses, AScaleServiceThatDiedPublishesNothing) {
    qm::testkit::TempEnv env;
    PeerProcess service;
    PeerProcess reader;
    ASSERT_EQ(service.ask("signon 20 0 WeighStation 0"), "0");
    ASSERT_EQ(reader.ask(kPieceTally), "0");
    ASSERT_EQ(service.ask("upload 1 Back office"), "ok");
    ASSERT_EQ(reader.ask("download"), "1 1 2.35");
    service.kill();  // no sign-off, no cleared upload
    // Same answers as after a cleared upload, although this service had no chance to withdraw its
    // reading of 2.35.
    EXPECT_EQ(reader.ask("download"), "0 0 ");
    EXPECT_EQ(reader.ask("first"), "0 0.000000 []");
    EXPECT_EQ(reader.ask("client"), "0 [N/A] [Scale is not connected]");
}

TEST(BridgeProcesses, TheLastProgramToLeaveRemovesTheSharedObjects) {
    qm::testkit::TempEnv env;
    // Three segments and two locks. The locks are looked up as shared memory too, under their
    // names with "mutex." in front.
    const char* const kObjects[] = {
        "__Switchboard201$_SharedMemorySegment", "__Switchboard201$_SharedMailboxSegment",
        "__Switchboard201$_ScaleCommAreaSegment", "mutex.__Switchboard201$_SMS_Main_Mutex",
        "mutex.__Switchboard201$_Scale_Comm_Mutex"};
    std::vector<std::string> leftovers;
    {
        PeerProcess killed;
        ASSERT_EQ(killed.ask("signon 20 0 WeighStation 0"), "0");
        ASSERT_EQ(killed.ask("upload 1 Back office"), "ok");
        for (const char* name : kObjects) {
            // The paths are noted while the service lives. Each object adds two entries, its
            // system path at an even index and its companion file at the odd one after it.
            auto joined = qm::os::SharedMemory::open(name);
            ASSERT_TRUE(joined) << name;
            leftovers.push_back(joined->systemPath());
            leftovers.push_back(joined->companionFile());
        }
        killed.kill();
    }
    for (const std::string& path : leftovers) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path << ": a killed program cannot tidy up";
    }
    {
        PeerProcess tally;
        PeerProcess match;
        ASSERT_EQ(tally.ask(kPieceTally), "0");
        ASSERT_EQ(match.ask(kMassMatch), "0");
        // A count of 2 means that these programs began a table of their own; the killed service
        // does not appear in it.
        EXPECT_EQ(tally.ask("feedback"), "2 1005 1004") << "the killed one's table went";
        ASSERT_EQ(tally.ask("text 1004 hello"), "1");
        EXPECT_EQ(match.ask("wait"), "1024");
        EXPECT_EQ(match.ask("next"), "901 " + tally.ask("handle") + " hello");
        std::vector<std::string> current;
        for (const char* name : kObjects) {
            auto joined = qm::os::SharedMemory::open(name);
            ASSERT_TRUE(joined) << name;
            current.push_back(joined->systemPath());
            current.push_back(joined->companionFile());
        }
        // Steps by two to compare the system paths alone; the entries between them are companion
        // files.
        for (size_t i = 0; i < leftovers.size(); i += 2) {
            EXPECT_NE(current[i], leftovers[i]) << "a new generation has a name of its own";
            EXPECT_FALSE(std::filesystem::exists(leftovers[i]))
                << leftovers[i] << ": the new generation removed what the killed one left";
        }
        // The first to leave must remove nothing, since the match still uses the objects. The
        // second sign-off then has to remove each path, companion files included.
        EXPECT_EQ(tally.ask("signoff"), "0");
        for (const std::string& path : current) {
            EXPECT_TRUE(std::filesystem::exists(path)) << path << " while a program is on";
        }
        EXPECT_EQ(match.ask("signoff"), "0");
        for (const std::string& path : current) {
            EXPECT_FALSE(std::filesystem::exists(path)) << path << " after the last one left";
        }
    }
}

// A program that never signed on asks the bridge what runs, signals, sends and reads the scale
// area: it finds nobody, and leaves no object of a bridge behind, in the runtime folder or in
// /dev/shm, for none was made.
TEST(BridgeProcesses, QueriesOffTheBridgeMakeNoBridge) {
    qm::testkit::TempEnv env;
    const char* const queries[] = {
        "feedback", "running 1004", "signal 1004 1", "text 1004 hello", "upload 1 Back office",
        "download", "first",        "nextscale",     "signoff"};
    const std::string tableLock = std::string("mutex.") + kTableLock;
    PeerProcess off;
    ASSERT_TRUE(off.ready());
    for (const char* q : queries) {
        // What each query answers is left open here; it just has to answer. The folder and the
        // lock are looked at after every single query, so a failure names the one that made an
        // object.
        EXPECT_NE(off.ask(q), "no answer") << q;
        EXPECT_EQ(qm::testkit::namesIn(env.runtime()), std::vector<std::string>{}) << "after " << q;
        EXPECT_FALSE(qm::os::SharedMemory::open(tableLock)) << "after " << q;
    }
    PeerProcess on;
    ASSERT_EQ(on.ask(kPieceTally), "0");
    EXPECT_EQ(on.ask("feedback"), "1 1005");
    // A bridge now exists, but the process that never signed on must not join it merely by asking.
    EXPECT_NE(off.ask("feedback"), "1 1005") << "off the bridge, nobody is seen";
    EXPECT_EQ(on.ask("signoff"), "0");
    EXPECT_FALSE(qm::os::SharedMemory::open(tableLock)) << "the last one to leave took it";
}

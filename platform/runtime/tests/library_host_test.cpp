/*
 * Checks how a library's state follows its host: which INIT call wins, what loading and unloading
 * run, and when a background start is waited for. The LibraryHost tests use the object directly,
 * while the LibraryLoad tests open a probe library that reports its starts through an exported
 * function and its stop through an environment variable. One of them runs this same program again,
 * because the command line must differ when the probe loads. The remaining tests cover StartThread
 * across a fork and the byte layout of packed groups.
 */
#include "platform/runtime/library_host.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runtime/packed_group.hpp"

namespace {

using qm::rt::LibraryHost;

TEST(LibraryHost, OnlyTheFirstInitKeepsTheHostsObjects) {
    LibraryHost host;
    int error = 0;
    int settings = 0;
    int other = 0;
    EXPECT_EQ(host.errorObject(), nullptr);
    EXPECT_TRUE(host.init(&error, nullptr));
    EXPECT_EQ(host.errorObject(), &error);
    EXPECT_EQ(host.settingsObject(), nullptr) << "null keeps the library's own";
    EXPECT_FALSE(host.init(&other, &settings));
    EXPECT_EQ(host.errorObject(), &error);
    EXPECT_EQ(host.settingsObject(), nullptr);

    // Forgetting drops the stored pointers but not the record that INIT has happened, so a later
    // init is still refused.
    host.forgetObjects();
    EXPECT_EQ(host.errorObject(), nullptr);
    EXPECT_FALSE(host.init(&other, &settings)) << "unloading does not make INIT new";
}

TEST(LibraryHost, KillRunsOnceAndDoesNotNeedInit) {
    LibraryHost host;
    EXPECT_TRUE(host.kill());
    EXPECT_FALSE(host.kill());
    EXPECT_TRUE(host.init(nullptr, nullptr));
}

TEST(LibraryHost, OneThreadWinsInit) {
    LibraryHost host;
    // Sized up front, so each element's address stays fixed while the threads run; the address
    // passed to init then identifies the winner.
    std::vector<int> won(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < won.size(); ++i) {
        threads.emplace_back([&, i] { won[i] = host.init(&won[i], nullptr) ? 1 : 0; });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    int winners = 0;
    for (size_t i = 0; i < won.size(); ++i) {
        winners += won[i];
        if (won[i] == 1) {
            EXPECT_EQ(host.errorObject(), &won[i]);
        }
    }
    EXPECT_EQ(winners, 1);
}

TEST(LibraryLoad, StartsAtLoadAndStopsAtUnload) {
    ::unsetenv("QM_LOAD_PROBE_STOPPED");
    void* lib = dlopen(QM_LOAD_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // The count has to be read before dlclose, since the function's code may be unmapped with the
    // library.
    auto* starts = reinterpret_cast<int (*)()>(dlsym(lib, "QM_LOAD_PROBE_STARTS"));
    ASSERT_NE(starts, nullptr);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(std::getenv("QM_LOAD_PROBE_STOPPED"), nullptr);
    ASSERT_EQ(dlclose(lib), 0);
    ASSERT_NE(std::getenv("QM_LOAD_PROBE_STOPPED"), nullptr);
    EXPECT_STREQ(std::getenv("QM_LOAD_PROBE_STOPPED"), "1") << "stopped once";
    ::unsetenv("QM_LOAD_PROBE_STOPPED");
}

TEST(LibraryLoad, TheArgumentsThatAskWhatTheProgramIsAreFound) {
    const struct {
        std::vector<const char*> argv;
        std::string_view asked;
    } cases[] = {
        {{"TariffDesk"}, ""},
        {{"TariffDesk", "CalledBy=5"}, ""},
        {{"TariffDesk", "--help"}, "--help"},
        {{"TariffDesk", "CalledBy=5", "--version", "--help"}, "--version"},
        {{"--help"}, ""},  // the program's own name
        {{"TariffDesk", "-help", "--helpme", "/help"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = c.argv;
        argv.push_back(nullptr);
        // The count leaves out the closing null, as argc does. The first exact match after argv[0]
        // is returned, so --version wins over a later --help, and --helpme matches nothing.
        EXPECT_EQ(qm::rt::aboutRequest(static_cast<int>(c.argv.size()), argv.data()), c.asked)
            << c.argv.back();
    }
}

// In the child below, started with --version: the probe loaded and unloaded, its starts and
// stops as the exit code.
TEST(LibraryLoadChild, DISABLED_LoadsTheProbe) {
    ::unsetenv("QM_LOAD_PROBE_STOPPED");
    void* lib = dlopen(QM_LOAD_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* starts = reinterpret_cast<int (*)()>(dlsym(lib, "QM_LOAD_PROBE_STARTS"));
    ASSERT_NE(starts, nullptr);
    const int started = starts();
    dlclose(lib);
    // One start and one stop would give 11, and neither gives 0. _Exit ends the process here, so
    // the test runner cannot replace the code with its own.
    std::_Exit(started * 10 + (std::getenv("QM_LOAD_PROBE_STOPPED") != nullptr ? 1 : 0));
}

TEST(LibraryLoad, AProgramAskedForItsVersionStartsAndStopsNoLibrary) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char* argv[] = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                              "--gtest_filter=LibraryLoadChild.DISABLED_LoadsTheProbe", "--version",
                              nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        // Reached only if execv fails; 127 keeps that from passing as the expected 0.
        std::_Exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: started, 1: stopped";
}

QM_PACKED_BEGIN
struct ProbeGroup {
    int32_t VERSION;
    char NAME[3];
    double AMOUNT;
};
QM_PACKED_END
QM_GROUP_SIZE(ProbeGroup, 15);
// VERSION takes bytes 0 to 3 and NAME 4 to 6, so AMOUNT starts at 7 and ends at 15. With usual
// alignment it would start at 8.
QM_GROUP_AT(ProbeGroup, NAME, 4, 3);
QM_GROUP_AT(ProbeGroup, AMOUNT, 7, 8);

// A fork while a start runs waits for it: the child finds the start done, not cut off.
TEST(StartThread, AForkWaitsForTheStartAndJoinWaitsForItToo) {
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    qm::rt::StartThread starter;
    starter.start([&] {
        started = true;
        while (!release) {
            std::this_thread::yield();
        }
        done = true;
    });
    // The fork must come while the start is running, or it would have nothing to wait for.
    while (!started) {
        std::this_thread::yield();
    }
    // Another thread has to release the start, because this one is held inside fork until the
    // start ends.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release = true;
    });
    const pid_t child = fork();
    if (child == 0) {
        // The child has its own copy of done, taken at the fork, so it is true only if the start
        // had finished by then.
        _exit(done ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw the start cut off";
    releaser.join();
    starter.join();
    EXPECT_TRUE(done);
    // A second start runs after the first has ended; join waits for it.
    std::atomic<int> runs{0};
    starter.start([&] { ++runs; });
    starter.start([&] { ++runs; });
    starter.join();
    EXPECT_EQ(runs, 2);
}

TEST(PackedGroup, FieldsSitWhereTheLayoutSays) {
    ProbeGroup g{};
    g.AMOUNT = 2.5;
    unsigned char bytes[sizeof g];
    std::memcpy(bytes, &g, sizeof g);
    double amount = 0;
    std::memcpy(&amount, bytes + 7, sizeof amount);
    EXPECT_EQ(amount, 2.5);
    // The plus makes a copy: EXPECT_EQ takes its arguments by reference, which a misaligned packed
    // field cannot be bound to.
    EXPECT_EQ(+g.AMOUNT, 2.5);
}

}  // namespace

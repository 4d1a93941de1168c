#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/gen_lib.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_cases.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::testkit {
namespace {

namespace fs = std::filesystem;

TEST(TestKit, DateInFallsInsideItsRateCase) {
    for (int n = kOldestRateCase; n <= kNewestRateCase; ++n) {
        SCOPED_TRACE(rateCaseId(n));
        EXPECT_GT(dateIn(n), effectiveDate(n));
        if (n < kNewestRateCase) {
            EXPECT_LT(dateIn(n), effectiveDate(n + 1));
        }
    }
    EXPECT_EQ(effectiveDate(14), day(1, 26, 2014));
    EXPECT_EQ(effectiveDate(28), day(7, 10, 2022));
    EXPECT_EQ(rateCaseId(9 + 5), "RATE014");
}

TEST(TestKit, UnknownRateCaseIsATestFailure) {
    static int32_t date = -1;
    EXPECT_NONFATAL_FAILURE(date = dateIn(13), "no rate case 13");
    EXPECT_EQ(date, 0);
}

TEST(TestKit, FoldersAndVariablesGoWithTheirObjects) {
    ::setenv("QM_TESTKIT_PROBE", "before", 1);
    std::string root;
    {
        TempEnv env;
        root = env.root();
        env.set("QM_TESTKIT_PROBE", std::nullopt);
        EXPECT_EQ(std::getenv("QM_TESTKIT_PROBE"), nullptr);
        EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), root + "/config");
        EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")), root + "/data");
        EXPECT_EQ(fileMode(root + "/run"), 0700u);
        const std::string bytes("a\0b\r\n", 5);
        writeFile(env.path("x"), bytes);
        EXPECT_EQ(readFile(env.path("x")), bytes);
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_STREQ(std::getenv("QM_TESTKIT_PROBE"), "before");
    EXPECT_EQ(readFileIfAny(root + "/x"), std::nullopt);
    ::unsetenv("QM_TESTKIT_PROBE");
}

// The build's programs that a test starts keep what they keep privately in the test's own
// folder, and find everything else where the build's install settings say.
TEST(TestKit, AnOwnPrivateFolderChangesOnlyThePrivateFolderOfTheBuildsInstallSettings) {
    TempEnv env;
    const std::string folder = env.ownPrivateFolder();
    EXPECT_EQ(folder, env.path("private"));
    EXPECT_TRUE(fs::is_directory(folder));
    const qm::common::cGenLib lib;
    const std::string ini = env.settings() + "/QMKInstall.Ini";
    EXPECT_EQ(lib.InstallIniPath(), ini);
    EXPECT_EQ(lib.QmPrivDir(0), folder);
    const std::string build = binFile("QMKInstall.Ini");
    EXPECT_EQ(qm::rt::iniRead(build, "Quillmark", "PrivateDir"), binFile("Private"))
        << "the build's own file stays as it was";
    for (const char* key : {"Cabinet", "NetCabinet", "Tools707Data", "WeighStationProgPath"}) {
        const std::string value = qm::rt::iniRead(build, "Quillmark", key);
        EXPECT_FALSE(value.empty()) << key;
        EXPECT_EQ(qm::rt::iniRead(ini, "Quillmark", key), value) << key;
    }
    // A second call (a fixture over another) leaves the one folder named.
    EXPECT_EQ(env.ownPrivateFolder(), folder);
    EXPECT_EQ(qm::common::cGenLib().QmPrivDir(0), folder);
}

// A program that a test's program left running in the test's folders (as the bridge leaves a
// scale service a moment) has ended when the folders go, before it can fall back on the
// build's own settings.
TEST(TestKit, ProgramsLeftRunningInTheFoldersHaveEndedWhenTheyGo) {
    std::string pid;
    {
        TempEnv env;
        const std::string file = env.path("pid");
        ASSERT_EQ(runProgram({"/bin/sh", "-c", "sleep 1 & echo $! > '" + file + "'"}), 0);
        pid = readFile(file);
        pid.erase(pid.find_last_not_of('\n') + 1);
        ASSERT_FALSE(pid.empty());
    }
    // Gone, or a zombie not yet reaped by its new parent (its command line is then empty).
    EXPECT_EQ(readFileIfAny("/proc/" + pid + "/cmdline").value_or(""), "") << pid;
}

// The processes' files of /proc are read while their processes end: a read that fails after the
// file opened (a folder fails so every time) is no file, never an exception out of a destructor.
TEST(TestKit, AFileWhoseReadFailsAfterItOpensIsNoFile) {
    const TempFolder dir;
    EXPECT_EQ(readFileIfAny(dir.path().string()), std::nullopt);
    EXPECT_EQ(readFile(dir.path().string()), "");
    EXPECT_EQ(readFileIfAny((dir.path() / "none").string()), std::nullopt);
    writeFile((dir.path() / "some").string(), std::string("a\0b", 3));
    EXPECT_EQ(readFileIfAny((dir.path() / "some").string()), std::string("a\0b", 3));
}

TEST(TestKit, ProgramsSeeTheirVariablesAndGiveTheirExitCode) {
    EXPECT_EQ(runProgram({"/bin/sh", "-c", "test \"$QM_PROBE\" = yes && exit 7"}, {"QM_PROBE=yes"}),
              7);
    EXPECT_EQ(runProgram({"/bin/sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(runProgram({"/no/such/program"}), -1);
    EXPECT_EQ(runProgram({}), -1);
    EXPECT_EQ(inChild([] { return getpid() == getppid() ? 1 : 5; }), 5);
}

// In the copy: the file the first run put beside it says whether this run passes.
TEST(TestKit, TheCopyPassesAsItsFileSays) {
    if (std::getenv("QM_TESTKIT_COPY") == nullptr) {
        GTEST_SKIP() << "runs only as the copy";
    }
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "verdict";
    EXPECT_EQ(readFile(beside.string()), "pass");
}

TEST(TestKit, TestsRunInACopyBesideTheFilesTheyNeed) {
    const auto verdict = [](const char* text) {
        return [text](const TempFolder& folder) { writeFile(folder.file("verdict"), text); };
    };
    EXPECT_TRUE(
        passesInACopy("TestKit.TheCopyPassesAsItsFileSays", "QM_TESTKIT_COPY", verdict("pass")));
    EXPECT_FALSE(
        passesInACopy("TestKit.TheCopyPassesAsItsFileSays", "QM_TESTKIT_COPY", verdict("fail")));
}

TEST(TestKit, SpawnedProgramsRunBesideTheTestAndAreKilledWithTheirObject) {
    using namespace std::chrono_literals;
    qm::testkit::SpawnedProgram quick("/bin/sh", {"-c", "exit 3"});
    ASSERT_TRUE(quick.exited(5s));
    EXPECT_EQ(quick.status(), 3);
    pid_t pid = -1;
    {
        qm::testkit::SpawnedProgram slow("/bin/sleep", {"30"});
        pid = slow.pid();
        EXPECT_FALSE(slow.exited(50ms));
        EXPECT_EQ(slow.status(), -1);
    }
    EXPECT_NE(::kill(pid, 0), 0) << "killed and waited for";
}

// A program that never started has no process id: a signal for it reaches nothing (kill() with
// -1 would reach every process of the user, the test's own runner included). SIGCONT, harmless
// to every process, stands for the signal where it must reach none.
TEST(TestKit, ASignalReachesOnlyAProgramThatRuns) {
    using namespace std::chrono_literals;
    qm::testkit::SpawnedProgram never("/nonexistent/program");
    EXPECT_EQ(never.pid(), -1);
    EXPECT_FALSE(never.signal(SIGCONT));

    qm::testkit::SpawnedProgram slow("/bin/sleep", {"30"});
    EXPECT_TRUE(slow.signal(SIGTERM));
    ASSERT_TRUE(slow.exited(5s));
    EXPECT_EQ(slow.status(), 128 + SIGTERM);
    EXPECT_FALSE(slow.signal(SIGCONT)) << "it has ended";

    qm::testkit::PipedChild child([](int) { return 0; });
    ASSERT_TRUE(child.ended(5s));
    EXPECT_FALSE(child.signal(SIGCONT));
    EXPECT_FALSE(child.signalGroup(SIGCONT));
}

TEST(TestKit, TornLinesAreFound) {
    EXPECT_TRUE(allLinesArrived("a0:aa\nb0:bb\na1:aa\n", 2, 1, 2) == false);
    EXPECT_TRUE(allLinesArrived("a0:aa\nb0:bb\na1:aa\nb1:bb\n", 2, 2, 2));
    EXPECT_FALSE(allLinesArrived("a0:aa\nb0:bb\nb1:ba\na1:aa\n", 2, 2, 2));
    EXPECT_FALSE(allLinesArrived("a1:aa\na0:aa\n", 1, 2, 2));
}

}  // namespace
}  // namespace qm::testkit

#pragma once
// Other processes in tests: part of a test run in a forked child, concurrent appenders and the
// check that they lost nothing, programs of the build started and waited for, and the folder
// the build puts its programs, libraries and data files in (QM_TEST_BIN_DIR, set by CTest).
//
//   EXPECT_EQ(inChild([] { return lockHeld() ? 0 : 1; }), 0);
//   EXPECT_EQ(runProgram({binFile("QmInstallIni"), "--help"}), 0);

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qm::testkit {

class TempFolder;

// Runs f in a forked child; its result is the child's exit code (100 when it did not exit).
int inChild(const std::function<int()>& f);

// As inChild, with every file of the child limited to maxBytes, so that longer writes fail.
int inChildWithFileLimit(rlim_t maxBytes, const std::function<int()>& f);

// Runs f in a forked child whose /dev/shm is a small file system of its own with no room
// left but roomLeft bytes (whole pages): a private mount namespace (for a user other than root
// inside a user namespace of its own, where the user is root). The child's exit code, or
// kNoPrivateMounts when the machine gives no such namespace, with what refused it in `why`.
//   std::string why;
//   const int rc = inChildWithFullShm([] { return makeSharedMemory() ? 1 : 0; }, why);
//   if (rc == kNoPrivateMounts) { GTEST_SKIP() << why; }
inline constexpr int kNoPrivateMounts = 77;
// The one file in that /dev/shm at the start: what fills it.
inline constexpr const char* kShmFiller = "filler";
int inChildWithFullShm(const std::function<int()>& f, std::string& why, size_t roomLeft = 0);

// Runs f in a forked child and kills it (SIGKILL) once it calls the `ready` it is given (the
// child then waits for its end there); whileAlive runs in this process between the ready call
// and the kill. False when the child ended before it was ready.
//   killWhenReady([&](auto& ready) { out.write(half); ready(); }, [&] { look(); });
bool killWhenReady(const std::function<void(const std::function<void()>& ready)>& f,
                   const std::function<void()>& whileAlive = {});

// Runs step() over and over in a forked child and kills the child (SIGKILL) as soon as `steps`
// of them have ended, whatever the next one is doing by then: a writer stopped at a moment
// nobody chose. False when the child ended before (a step that exited).
//   for (int n = 1; n <= 8; ++n) { ASSERT_TRUE(killDuringSteps(writeOnce, n)); check(); }
bool killDuringSteps(const std::function<void()>& step, int steps);

// A forked child that writes to this process through a pipe: f runs in the child with the
// pipe's writing end, and its result is the child's exit code. The child is killed (SIGKILL)
// and waited for at the latest when the object goes. In the child only what is safe after a
// fork may run (a program started with execve, plain writes).
//   PipedChild c([&](int fd) { ::dup2(fd, STDOUT_FILENO); ::execve(...); return 127; });
//   ASSERT_TRUE(c.ended(10s)); EXPECT_EQ(c.output(), "...");
class PipedChild {
  public:
    explicit PipedChild(const std::function<int(int writeFd)>& f);
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    // -1 when the fork failed.
    pid_t pid() const { return pid_; }
    // Waits for the next byte the child writes; false when the child ended or never started.
    bool nextByte();
    // Everything the child wrote so far, read without waiting.
    std::string output();
    // Whether the child ended within the time (0 looks once), reading its writes meanwhile so
    // that a long text cannot block it; its status then in status().
    bool ended(std::chrono::milliseconds within);
    // The exit code, or 128 + the signal that ended it; -1 while it runs.
    int status() const { return status_; }
    // Asks it to end (SIGTERM), then ends it (SIGKILL) when it does not within the time.
    void stop(std::chrono::milliseconds grace);
    // Sends the signal to the child, or to the process group it leads, while it runs; false
    // when it never started or has ended. A child that never started has no process id, and
    // kill() with what stands in its place would signal every process the user may reach.
    bool signal(int sig);
    bool signalGroup(int sig);
    // Ends it at once (SIGKILL) and waits for it.
    void kill();

  private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    bool done_ = false;
    int status_ = -1;
    std::string collected_;
};

// Each writer (a letter) appends `lines` numbered lines of `width` payload characters in a
// process of its own through append; true when every writer succeeded.
bool appendConcurrently(const std::vector<char>& writers, int lines, size_t width,
                        const std::function<bool(const std::string& line)>& append);

// Every line of every writer arrived whole, each writer's in its order.
::testing::AssertionResult allLinesArrived(const std::string& text, size_t writers, int lines,
                                           size_t width);

// Runs a program (args[0], a path) with its arguments and waits for it; its exit code, or -1
// when it could not start or did not exit. `env` ("NAME=value") adds to or replaces the
// variables of this process for the program.
int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// A program of the build started in a process of its own that the test does not wait for: it
// runs beside the test (a hidden service the test talks to) and is killed, and waited for, at
// the latest when the object goes.
//   SpawnedProgram hub(binFile("MessageHub"));
//   ASSERT_TRUE(hub.exited(5s)); EXPECT_EQ(hub.status(), 0);
class SpawnedProgram {
  public:
    explicit SpawnedProgram(const std::string& path, const std::vector<std::string>& args = {});
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Whether the program ended within the time (0 looks once); its status then in status().
    bool exited(std::chrono::milliseconds within);
    // Sends the signal while the program runs; false when it never started or has ended (see
    // PipedChild::signal).
    bool signal(int sig);
    // The exit code, or 128 + the signal that ended it; -1 while it runs.
    int status() const { return status_; }

  private:
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = -1;
};

// What a shell command line writes to standard output (a test's own command, never input).
std::string commandOutput(const std::string& command);

// Runs the disabled test `name` ("Suite.DISABLED_Case") of the given test binary in a new
// process; its exit code (0 when the test passed).
int runTestProcess(const std::string& binary, const std::string& name);
// The same with this test program.
int runSelf(const std::string& name);

// Runs the tests `filter` of this program in a copy of it in a folder of its own, with
// `childMark`=1 set so that the copy knows it is the copy, once `prepare` has put beside it
// the files it needs (a library opens its data file beside the program that loads it).
//   if (std::getenv(kChildMark) == nullptr) {
//       EXPECT_TRUE(passesInACopy("HostProgram.*", kChildMark, writeRateFile));
//   } else { rateThroughTheExports(); }
::testing::AssertionResult passesInACopy(
    const std::string& filter, const std::string& childMark,
    const std::function<void(const TempFolder& folder)>& prepare);

// The build's program folder (QM_TEST_BIN_DIR); a test failure and "" when it is not set.
std::string binDir();
// A file of the program folder: binFile("Schedula.Tps").
std::string binFile(const std::string& name);

}  // namespace qm::testkit

/*
 * Starts other processes for tests, by fork to run a function of the test or by posix_spawn to run
 * a program, and turns what waitpid tells into a plain number. Forked children leave through
 * _exit, so the test program's exit handlers do not run in them. PipedChild joins a child to a
 * pipe, and the helpers that kill a child at a chosen moment build on it: the child writes a byte
 * and the parent blocks until it arrives. PipedChild and SpawnedProgram set done_ once the child
 * was waited for or never started, and signal nothing afterwards.
 */
#include "testkit/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "testkit/temp_folder.hpp"

extern char** environ;

namespace qm::testkit {

int inChild(const std::function<int()>& f) {
    const pid_t c = ::fork();
    if (c == 0) {
        ::_exit(f());
    }
    int status = 0;
    ::waitpid(c, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int inChildWithFileLimit(rlim_t maxBytes, const std::function<int()>& f) {
    // Set in the child, so the test program keeps its own limit. With SIGXFSZ ignored, a write
    // past the limit fails with EFBIG where f can see it; otherwise the signal would end the
    // child.
    return inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{maxBytes, maxBytes};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        return f();
    });
}

namespace {

// True only when one write took the whole text: the kernel accepts a namespace's id map in a
// single write and refuses a second.
bool writeText(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

// In the child: its own mounts, and a /dev/shm with every byte taken. Empty, or what refused.
std::string enterFullShm(size_t roomLeft) {
    // Read before unshare, because in a new user namespace without a map both calls answer the
    // overflow id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS | (uid != 0 ? CLONE_NEWUSER : 0)) != 0) {
        return std::string(uid != 0 ? "unshare(CLONE_NEWUSER | CLONE_NEWNS)"
                                    : "unshare(CLONE_NEWNS)") +
               ": " + std::strerror(errno) +
               (uid != 0 ? " (this machine lets no user make a user namespace; run as root)" : "");
    }
    // The order matters: without privileges the kernel refuses gid_map until setgroups is denied.
    // "0 1000 1" makes user 1000 outside root inside, for one id.
    if (uid != 0 && (!writeText("/proc/self/setgroups", "deny") ||
                     !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                     !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))) {
        return std::string("mapping the user into its namespace: ") + std::strerror(errno);
    }
    // Made private first, so that the small file system does not spread to the mounts of the rest
    // of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=1777") != 0) {
        return std::string("mounting a small /dev/shm: ") + std::strerror(errno);
    }
    const int fd = ::open((std::string("/dev/shm/") + kShmFiller).c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    static const char block[4096] = {};
    // 64k holds 16 blocks of 4096 bytes; the write after them fails with ENOSPC, the one ending
    // that counts as full.
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd < 0 || errno != ENOSPC) {
        return std::string("filling /dev/shm: ") + std::strerror(errno);
    }
    // Cutting the filler's end gives pages back: 65536 bytes filled and roomLeft 8192 leave a file
    // of 57344. A roomLeft above the filled size empties the file.
    const off_t filled = ::lseek(fd, 0, SEEK_END);
    if (roomLeft > 0 &&
        ::ftruncate(fd, std::max<off_t>(0, filled - static_cast<off_t>(roomLeft))) != 0) {
        return std::string("making room in /dev/shm: ") + std::strerror(errno);
    }
    ::close(fd);
    return {};
}

}  // namespace

int inChildWithFullShm(const std::function<int()>& f, std::string& why, size_t roomLeft) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why = "no pipe";
        return kNoPrivateMounts;
    }
    const pid_t c = ::fork();
    if (c == 0) {
        ::close(fds[0]);
        const std::string refused = enterFullShm(roomLeft);
        // The exit code alone cannot tell a refusal from an f that returns 77, so f should not
        // return that value; the reason goes through the pipe.
        if (!refused.empty()) {
            [[maybe_unused]] const ssize_t n = ::write(fds[1], refused.data(), refused.size());
            ::_exit(kNoPrivateMounts);
        }
        ::_exit(f());
    }
    ::close(fds[1]);
    why.clear();
    char buf[512];
    // Reads until no writing end is open, which is why the parent closed its own first. The child
    // holds its end while f runs, so this waits for f too; `why` stays empty when the setup
    // worked.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        why.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(c, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

namespace {

// Exit code 3 stays 3; an end by SIGKILL (9) gives 137.
int statusOf(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

}  // namespace

PipedChild::PipedChild(const std::function<int(int writeFd)>& f) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        // No child exists, and done_ makes the destructor's kill() return before it would use
        // pid_, still -1.
        done_ = true;
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        ::_exit(f(fds[1]));
    }
    ::close(fds[1]);
    readFd_ = fds[0];  // a failed fork leaves it without a writer: it reads as ended at once
    done_ = pid_ < 0;
}

PipedChild::~PipedChild() {
    kill();
    if (readFd_ >= 0) {
        ::close(readFd_);
    }
}

// The byte is dropped, not added to collected_, so output() never shows it. A read interrupted by
// a signal handler is tried again; 0 means that no writer is left.
bool PipedChild::nextByte() {
    ssize_t n = -1;
    char byte = 0;
    do {
        n = readFd_ >= 0 ? ::read(readFd_, &byte, 1) : 0;
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

std::string PipedChild::output() {
    char buf[4096];
    for (;;) {
        pollfd p{readFd_, POLLIN, 0};
        // A timeout of 0 leaves the loop when nothing is waiting. A closed writing end also makes
        // poll answer, and the read then gives 0.
        if (readFd_ < 0 || ::poll(&p, 1, 0) <= 0) {
            break;
        }
        const ssize_t n = ::read(readFd_, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        collected_.append(buf, static_cast<size_t>(n));
    }
    return collected_;
}

bool PipedChild::ended(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done_) {
        output();
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = statusOf(raw);
            done_ = true;
            break;
        }
        // Checked after waitpid, so that a time of 0 still gets its one look.
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The child may have written between the last read and its end; those bytes are still in the
    // pipe.
    output();
    return true;
}

void PipedChild::stop(std::chrono::milliseconds grace) {
    if (done_) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // A child that does not handle SIGTERM (15) ends here with status 143, one that handles it
    // with its own exit code.
    if (!ended(grace)) {
        kill();
    }
}

bool PipedChild::signal(int sig) {
    return !done_ && pid_ > 0 && ::kill(pid_, sig) == 0;
}

bool PipedChild::signalGroup(int sig) {
    // A negative id names a process group, so the child must have become a leader first, as with
    // setsid.
    return !done_ && pid_ > 0 && ::kill(-pid_, sig) == 0;
}

void PipedChild::kill() {
    if (done_) {
        return;
    }
    ::kill(pid_, SIGKILL);
    // A child that had ended but was not yet waited for keeps its own status, since SIGKILL no
    // longer changes it. What it wrote stays in the pipe for output().
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    status_ = statusOf(raw);
    done_ = true;
}

namespace {

// A child that reports to this process: signal() sends it one byte down the pipe.
class ReportingChild {
  public:
    // Holding f by reference is enough: the child runs it inside this constructor and exits
    // without returning from it.
    explicit ReportingChild(const std::function<void(const std::function<void()>& signal)>& f)
        : child_([&f](int fd) {
              f([fd] {
                  const char byte = 's';
                  (void)!::write(fd, &byte, 1);
              });
              return 0;
          }) {}

    // Waits for the next signal; false when the child ended (or never started).
    bool nextSignal() { return child_.nextByte(); }
    void kill() { child_.kill(); }

  private:
    PipedChild child_;
};

}  // namespace

bool killWhenReady(const std::function<void(const std::function<void()>& ready)>& f,
                   const std::function<void()>& whileAlive) {
    ReportingChild child([&](const std::function<void()>& signal) {
        f([&] {
            signal();
            // In a loop because pause returns after a handled signal; the child must not go on
            // into the rest of f.
            for (;;) {
                ::pause();
            }
        });
    });
    // False when f returned or ended the child without calling ready; whileAlive is then left out.
    const bool ready = child.nextSignal();
    if (ready && whileAlive) {
        whileAlive();
    }
    child.kill();
    return ready;
}

bool killDuringSteps(const std::function<void()>& step, int steps) {
    ReportingChild child([&](const std::function<void()>& signal) {
        for (;;) {
            step();
            signal();
        }
    });
    int ended = 0;
    // The count is tested first, so no byte beyond `steps` is awaited. The child does not wait for
    // the parent: with steps 3 it may already be past its fourth step when killed.
    while (ended < steps && child.nextSignal()) {
        ++ended;
    }
    child.kill();
    return ended == steps;
}

bool appendConcurrently(const std::vector<char>& writers, int lines, size_t width,
                        const std::function<bool(const std::string& line)>& append) {
    std::vector<pid_t> children;
    for (const char who : writers) {
        const pid_t c = ::fork();
        if (c == 0) {
            bool ok = true;
            for (int i = 0; i < lines && ok; ++i) {
                ok = append(std::string(1, who) + std::to_string(i) + ":" +
                            std::string(width, who) + "\n");
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(c);
    }
    bool all = true;
    for (const pid_t c : children) {
        int status = 0;
        ::waitpid(c, &status, 0);
        // Follows waitpid, so every child is waited for even after one has failed.
        all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all;
}

::testing::AssertionResult allLinesArrived(const std::string& text, size_t writers, int lines,
                                           size_t width) {
    std::istringstream in(text);
    std::map<char, int> next;
    std::string line;
    int total = 0;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        // The empty and colon tests come first, as the later ones index the line. For "a3:aaaa"
        // the colon is at 2, the number is 3, and next['a'] must be 3 before it moves to 4.
        if (line.empty() || colon == std::string::npos ||
            line.substr(colon + 1) != std::string(width, line[0]) ||
            std::stoi(line.substr(1, colon - 1)) != next[line[0]]++) {
            return ::testing::AssertionFailure() << "torn or misplaced line " << total;
        }
        ++total;
    }
    // The checks above notice a gap only when a later line of that writer follows; the total finds
    // lines lost at the end. Two writers of 50 lines must give 100.
    if (total != static_cast<int>(writers) * lines) {
        return ::testing::AssertionFailure() << total << " lines arrived";
    }
    return ::testing::AssertionSuccess();
}

namespace {

// This process's variables with `extra` ("NAME=value") added or put in their place.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& x : extra) {
            // Whole names are compared: PATH=/x replaces PATH but leaves PATHS alone.
            replaced = replaced || nameOf(x) == nameOf(entry);
        }
        if (!replaced) {
            out.push_back(entry);
        }
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// The pointers lead into the strings themselves, so `texts` must outlive them unchanged. The
// closing null marks the end for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace

int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    if (args.empty()) {
        return -1;
    }
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts = environmentWith(env);
    std::vector<char*> argv = pointersTo(argTexts);
    std::vector<char*> envp = pointersTo(envTexts);
    pid_t pid = -1;
    // posix_spawn does not search PATH, and returns an error number instead of setting errno.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SpawnedProgram::SpawnedProgram(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argTexts{path};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(argTexts);
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        done_ = true;
    }
}

SpawnedProgram::~SpawnedProgram() {
    // One look collects a program that has already ended; only one still running is killed.
    if (!exited(std::chrono::milliseconds(0))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool SpawnedProgram::signal(int sig) {
    // Once waited for, the id may go to another process, so done_ is tested before it is used.
    return !done_ && pid_ > 0 && ::kill(pid_, sig) == 0;
}

bool SpawnedProgram::exited(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done_) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            done_ = true;
            status_ = statusOf(st);
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int runTestProcess(const std::string& binary, const std::string& name) {
    return runProgram({binary, "--gtest_also_run_disabled_tests", "--gtest_filter=" + name});
}

int runSelf(const std::string& name) {
    return runTestProcess(std::filesystem::read_symlink("/proc/self/exe").string(), name);
}

::testing::AssertionResult passesInACopy(
    const std::string& filter, const std::string& childMark,
    const std::function<void(const TempFolder& folder)>& prepare) {
    const TempFolder folder;
    const std::string host = folder.file("host");
    // A copy, since /proc/self/exe of a program started by a symbolic link names the link's
    // target, and files beside the host would be sought there.
    std::filesystem::copy_file("/proc/self/exe", host);
    std::filesystem::permissions(host, std::filesystem::perms::owner_all);
    prepare(folder);
    // Runs after prepare, so the files are in place at the start. Without the mark the copy's
    // tests would take the parent's branch and start a copy again.
    const int code = runProgram({host, "--gtest_filter=" + filter}, {childMark + "=1"});
    if (code == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the copy's tests " << filter << " failed with " << code << " (output above)";
}

std::string binDir() {
    const char* bin = std::getenv("QM_TEST_BIN_DIR");
    if (bin == nullptr || *bin == '\0') {
        ADD_FAILURE() << "QM_TEST_BIN_DIR is not set";
        return {};
    }
    return bin;
}

std::string binFile(const std::string& name) {
    // Without the variable this gives "/" and the name, with the test failure already recorded.
    return binDir() + "/" + name;
}

// Error output is not collected and the exit status is dropped, so a command that fails gives
// whatever it wrote before, often nothing; pdfText takes an empty answer to mean that the tool is
// absent.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        out.append(buf, n);
    }
    pclose(p);
    return out;
}

}  // namespace qm::testkit

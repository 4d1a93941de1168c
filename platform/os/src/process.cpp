#include "platform/os/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/os/error.hpp"

extern char** environ;

namespace qm::os {

namespace {

int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

// Reaps without blocking; true when the child has ended (status filled).
bool reapNow(pid_t pid, int& status) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            return true;
        }
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            status = 0;
            return true;  // not our child any more: nothing to wait for
        }
        return false;
    }
}

std::mutex gOpenerMutex;
DocumentOpener gOpener;

// The desktop's opener that finds no program for the target (no browser, no viewer) ends at
// once with an error of its own; one that found a program hands over to it, or runs it in its
// stead for as long as the program runs. The opener's verdict is awaited only that long.
constexpr std::chrono::milliseconds kOpenerVerdict{2000};

bool defaultOpener(const std::string& target) {
    auto p = Process::start({"xdg-open", target});
    if (!p) {
        return false;
    }
    if (p->wait(kOpenerVerdict) == WaitResult::Exited && p->exitCode().value_or(0) != 0) {
        setLastError(err::kNoAssociation);
        return false;
    }
    return true;  // the object reaps an opener still running in the background when it ends
}

}  // namespace

Process::Process(pid_t pid) : pid_(pid), pidFd_(openPidFd(pid)) {}

Process::~Process() {
    abandon();
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), pidFd_(other.pidFd_), exited_(other.exited_), status_(other.status_) {
    other.pid_ = -1;
    other.pidFd_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        abandon();
        pid_ = other.pid_;
        pidFd_ = other.pidFd_;
        exited_ = other.exited_;
        status_ = other.status_;
        other.pid_ = -1;
        other.pidFd_ = -1;
    }
    return *this;
}

void Process::abandon() {
    if (pidFd_ >= 0) {
        ::close(pidFd_);
        pidFd_ = -1;
    }
    if (pid_ > 0 && !exited_) {
        int status = 0;
        if (!reapNow(pid_, status)) {
            const pid_t pid = pid_;
            std::thread([pid] {
                int st = 0;
                while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
    pid_ = -1;
}

std::optional<Process> Process::start(const std::vector<std::string>& argv,
                                      const std::string& folder) {
    if (argv.empty() || argv[0].empty()) {
        setLastError(err::kFileNotFound);
        return std::nullopt;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    // The child gets standard input, output and error and nothing else: a descriptor that
    // another thread has just made without closing it at exec (a library's pipe to a helper
    // it forks, whose end of file it waits for) would otherwise live as long as the child, and
    // that thread would wait as long.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const bool search = argv[0].find('/') == std::string::npos;
    const int rc = search ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                          : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        setLastErrorFromErrno(rc);
        return std::nullopt;
    }
    return Process(pid);
}

WaitResult Process::wait(std::optional<std::chrono::milliseconds> timeout) {
    if (pid_ <= 0) {
        setLastError(err::kInvalidHandle);
        return WaitResult::Failed;
    }
    if (exited_) {
        return WaitResult::Exited;
    }
    if (!timeout) {
        for (;;) {
            const pid_t r = ::waitpid(pid_, &status_, 0);
            if (r == pid_) {
                exited_ = true;
                return WaitResult::Exited;
            }
            if (r < 0 && errno != EINTR) {
                setLastErrorFromErrno();
                return WaitResult::Failed;
            }
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + *timeout;
    for (;;) {
        if (reapNow(pid_, status_)) {
            exited_ = true;
            return WaitResult::Exited;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            setLastError(err::kWaitTimeout);
            return WaitResult::TimedOut;
        }
        if (pidFd_ >= 0) {
            pollfd p{pidFd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
        }
    }
}

std::optional<int> Process::exitCode() const {
    if (!exited_) {
        return std::nullopt;
    }
    if (WIFEXITED(status_)) {
        return WEXITSTATUS(status_);
    }
    if (WIFSIGNALED(status_)) {
        return 128 + WTERMSIG(status_);
    }
    return status_;
}

bool openDocument(const std::string& target) {
    DocumentOpener opener;
    {
        std::lock_guard lock(gOpenerMutex);
        opener = gOpener;
    }
    setLastError(err::kSuccess);
    const bool opened = opener ? opener(target) : defaultOpener(target);
    if (!opened && lastError() == err::kSuccess) {
        setLastError(err::kNoAssociation);  // the opener said no without saying why
    }
    return opened;
}

DocumentOpener setDocumentOpener(DocumentOpener opener) {
    std::lock_guard lock(gOpenerMutex);
    DocumentOpener old = std::move(gOpener);
    gOpener = std::move(opener);
    return old;
}

int32_t sessionId() {
    std::ifstream in("/proc/self/sessionid");
    long long id = -1;
    if (!(in >> id) || id < 0 || id >= 0xFFFFFFFFll || id > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(id);
}

}  // namespace qm::os

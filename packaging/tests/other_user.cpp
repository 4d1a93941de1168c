#include "packaging/tests/other_user.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "testkit/process.hpp"

namespace qm::installtest {

namespace fs = std::filesystem;

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) {
        out.push_back(t.data());
    }
    out.push_back(nullptr);
    return out;
}

int statusOf(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

}  // namespace

Account::Account(uid_t uid) : uid_(uid), gid_(static_cast<gid_t>(uid)) {
    home_ = folder_.file("home");
    fs::create_directories(runtime());
    for (const std::string& f : {home_, runtime()}) {
        ::chown(f.c_str(), uid_, gid_);
        ::chmod(f.c_str(), 0700);
    }
    // The account must reach its home through the test's own temporary folder.
    ::chmod(folder_.path().c_str(), 0755);
}

std::vector<std::string> Account::environment() const {
    return {"HOME=" + home_,
            "USER=nobody",
            "LOGNAME=nobody",
            "PATH=/usr/local/bin:/usr/bin:/bin",
            "XDG_RUNTIME_DIR=" + runtime(),
            "LANG=C.UTF-8"};
}

UserProcess::UserProcess(const Account& account, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts = account.environment();
    envTexts.insert(envTexts.end(), env.begin(), env.end());
    std::vector<char*> argv = pointersTo(argTexts);
    std::vector<char*> envp = pointersTo(envTexts);
    const uid_t uid = account.uid();
    const gid_t gid = account.gid();
    const std::string home = account.home();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        done_ = true;
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const bool dropped = uid == ::geteuid() || (::setgroups(0, nullptr) == 0 &&
                                                    ::setgid(gid) == 0 && ::setuid(uid) == 0);
        if (!dropped || ::chdir(home.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    if (pid_ < 0) {
        done_ = true;
    }
}

UserProcess::~UserProcess() {
    if (!done_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        ::close(out_);
    }
}

bool UserProcess::ended(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done_) {
        output();  // keep the pipe drained, or a long text would block the program
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = statusOf(raw);
            done_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string UserProcess::output() {
    char buf[4096];
    for (;;) {
        const ssize_t n = out_ >= 0 ? ::read(out_, buf, sizeof buf) : 0;
        if (n <= 0) {
            break;
        }
        collected_.append(buf, static_cast<size_t>(n));
    }
    return collected_;
}

void UserProcess::stop(std::chrono::milliseconds grace) {
    if (done_) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!ended(grace)) {
        ::kill(pid_, SIGKILL);
        ended(std::chrono::seconds(10));
    }
}

XServer::XServer() {
    int fds[2];
    if (::pipe(fds) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        // Local connections of every account (the test's programs run as another one); no
        // network listener at all.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-ac", "-screen",
                 "0", "1366x768x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty()) {
        display_ = ":" + number;
    }
}

XServer::~XServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::vector<std::string> XServer::visibleWindowsOf(pid_t pid) const {
    const std::string prefix = "DISPLAY=" + display_ + " xdotool ";
    const std::string whose = pid > 0 ? "--pid " + std::to_string(pid) : "--name .";
    std::istringstream ids(
        testkit::commandOutput(prefix + "search --onlyvisible " + whose + " 2>/dev/null"));
    std::vector<std::string> names;
    for (std::string id; std::getline(ids, id);) {
        std::string name = testkit::commandOutput(prefix + "getwindowname " + id + " 2>/dev/null");
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

bool XServer::waitForWindow(pid_t pid, const std::string& part, std::chrono::milliseconds within,
                            std::vector<std::string>& seen) const {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        seen = visibleWindowsOf(pid);
        for (const std::string& name : seen) {
            if (name.find(part) != std::string::npos) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace qm::installtest

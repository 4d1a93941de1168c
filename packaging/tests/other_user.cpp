#include "packaging/tests/other_user.hpp"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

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

}  // namespace

Account::Account(uid_t uid, std::vector<gid_t> groups)
    : uid_(uid), gid_(static_cast<gid_t>(uid)), groups_(std::move(groups)) {
    home_ = folder_.file("home");
    fs::create_directories(runtime());
    for (const std::string& f : {home_, runtime()}) {
        // A home the account cannot own would fail every later check for another reason.
        if (::chown(f.c_str(), uid_, gid_) != 0 || ::chmod(f.c_str(), 0700) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot give " + f);
        }
    }
    // The account must reach its home through the test's own temporary folder.
    ::chmod(folder_.path().c_str(), 0755);
}

std::vector<std::string> Account::environment() const {
    std::vector<std::string> env = {"HOME=" + home_,
                                    "USER=nobody",
                                    "LOGNAME=nobody",
                                    "PATH=/usr/local/bin:/usr/bin:/bin",
                                    "XDG_RUNTIME_DIR=" + runtime(),
                                    "LANG=C.UTF-8"};
    // The test's desktops' session bus, which is none (testkit/no_session_bus.cpp).
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
    }
    return env;
}

namespace {

// A command line and environment as execve takes them, made before the fork: the child
// allocates nothing.
class ExecTexts {
  public:
    ExecTexts(std::vector<std::string> args, std::vector<std::string> env)
        : args_(std::move(args)), env_(std::move(env)) {}
    ExecTexts(const ExecTexts&) = delete;
    ExecTexts& operator=(const ExecTexts&) = delete;

    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.data(); }

  private:
    std::vector<std::string> args_;
    std::vector<std::string> env_;
    std::vector<char*> argv_ = pointersTo(args_);
    std::vector<char*> envp_ = pointersTo(env_);
};

// The account's variables with the test's own over them: "NAME=value" sets, a bare "NAME"
// leaves the variable out.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    for (const std::string& entry : b) {
        const std::string name = entry.substr(0, entry.find('='));
        std::erase_if(a, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
        if (entry.find('=') != std::string::npos) {
            a.push_back(entry);
        }
    }
    return a;
}

}  // namespace

UserProcess::UserProcess(const Account& account, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, int errors)
    : child_([texts = std::make_shared<ExecTexts>(args, joined(account.environment(), env)),
              uid = account.uid(), gid = account.gid(), groups = account.groups(),
              home = account.home(), errors](int out) {
          // Standard output into the pipe (and standard error where asked), the account's
          // identity and home folder, then the program.
          ::dup2(out, STDOUT_FILENO);
          if (errors >= 0) {
              ::dup2(errors, STDERR_FILENO);
          }
          const bool dropped =
              uid == ::geteuid() || (::setgroups(groups.size(), groups.data()) == 0 &&
                                     ::setgid(gid) == 0 && ::setuid(uid) == 0);
          if (!dropped || ::chdir(home.c_str()) != 0) {
              return 126;
          }
          ::execve(texts->argv()[0], texts->argv(), texts->envp());
          return 127;
      }) {}

UserDesktop::UserDesktop() : server_(1366, 768, testkit::XServer::Access::EveryLocalAccount) {}

std::vector<std::string> UserDesktop::visibleWindowsOf(pid_t pid) const {
    const std::string prefix = "DISPLAY=" + display() + " xdotool ";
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

void UserDesktop::killOwnerOf(const std::string& name) const {
    const std::string pid =
        testkit::commandOutput("DISPLAY=" + display() + " xdotool search --onlyvisible --name '" +
                               name + "' getwindowpid 2>/dev/null");
    const pid_t p = static_cast<pid_t>(std::strtol(pid.c_str(), nullptr, 10));
    if (p > 0) {
        ::kill(p, SIGKILL);
    }
    // The X server drops the window a moment after its owner has gone: a later wait for a
    // window of the same name must not take this one.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end &&
           !testkit::commandOutput("DISPLAY=" + display() +
                                   " xdotool search --onlyvisible --name '" + name +
                                   "' 2>/dev/null")
                .empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool UserDesktop::waitForWindow(pid_t pid, const std::string& part,
                                std::chrono::milliseconds within,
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

#pragma once
// Programs of an installation started as an ordinary user would start them: in a process of
// another account (nobody, as CI runs as root) with a fresh home folder of its own, and a
// private X server on which the test looks at their windows as a user would see them.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::installtest {

// An account and a home folder of its own (made for it, removed afterwards), with the
// runtime folder the desktop session would give it, and the groups it is a member of besides
// its own.
class Account {
  public:
    explicit Account(uid_t uid, std::vector<gid_t> groups = {});
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }
    const std::vector<gid_t>& groups() const { return groups_; }
    const std::string& home() const { return home_; }
    std::string runtime() const { return home_ + "/.run"; }
    // The variables of a login session of the account: HOME, USER, PATH, XDG_RUNTIME_DIR, and
    // the session bus of the test's desktops.
    std::vector<std::string> environment() const;

  private:
    testkit::TempFolder folder_;
    uid_t uid_;
    gid_t gid_;
    std::vector<gid_t> groups_;
    std::string home_;
};

// A program run as the account; standard output is kept. Each entry of env sets a variable
// over the account's ("NAME=value") or leaves it out ("NAME"). Standard error goes to the
// errors descriptor when one is given (what the user's terminal would show), else to the
// test's own. Killed (SIGKILL) and waited for at the latest when the object goes.
class UserProcess {
  public:
    UserProcess(const Account& account, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}, int errors = -1);

    pid_t pid() const { return child_.pid(); }
    // Whether it ended within the time; its exit code (or 128 + signal) in status().
    bool ended(std::chrono::milliseconds within) { return child_.ended(within); }
    int status() const { return child_.status(); }
    // What it wrote to standard output so far.
    std::string output() { return child_.output(); }
    // Asks it to end (SIGTERM), then ends it (SIGKILL) when it does not within the time.
    void stop(std::chrono::milliseconds grace) { child_.stop(grace); }

  private:
    testkit::PipedChild child_;
};

// A private X server (1366x768) open to every local account, and the windows on it as a user
// would see them; gone with the object.
class UserDesktop {
  public:
    UserDesktop();

    bool running() const { return server_.running(); }
    const std::string& display() const { return server_.display(); }  // ":N"
    // The names of the visible windows of the process (of every process for pid 0).
    std::vector<std::string> visibleWindowsOf(pid_t pid) const;
    // Waits until the process shows a window whose name contains `part`; the names seen last.
    bool waitForWindow(pid_t pid, const std::string& part, std::chrono::milliseconds within,
                       std::vector<std::string>& seen) const;

    // Ends (SIGKILL) the process that shows a visible window of that name: the program that
    // a launcher started in a process of its own; returns once the window is gone.
    void killOwnerOf(const std::string& name) const;

  private:
    testkit::XServer server_;
};

}  // namespace qm::installtest

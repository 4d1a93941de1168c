/*
 * Runs an Xvfb child process and learns its display through a pipe: the constructor spawns the
 * server with the pipe's write end named in -displayfd, then blocks until readDisplayNumber has
 * the number. A failed step leaves display_ empty and a reason in problem_. The destructor ends
 * the child and waits for it, so no zombie stays behind.
 */
#include "testkit/xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace qm::testkit {

namespace {

// Reads the display number Xvfb writes once it takes connections; empty after the wait.
std::string readDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The 20 seconds are for one byte, and an interrupted wait starts over, so the whole read
        // can take longer.
        const int ready = ::poll(&p, 1, 20000);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char c = 0;
        // A read of 0 bytes is the end of the pipe, as when the server exits early; digits read so
        // far are dropped.
        if (ready <= 0 || ::read(fd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
}

}  // namespace

Xvfb::Xvfb(const Options& options) {
    int fds[2];
    if (::pipe(fds) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // No reset when the last client leaves: one program is started after another, and a
    // program that connects while the server resets is turned away.
    std::vector<std::string> words{"Xvfb", "-displayfd", fd,    "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
    if (!options.display.empty()) {
        words.insert(words.begin() + 1, ":" + options.display);
    }
    if (options.access == Access::EveryLocalAccount) {
        words.emplace_back("-ac");
    }
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    // Our copy of the write end has to be closed before the read: while it is open, a server that
    // dies gives no end of file and the poll sits out its full time.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(fds[0]);
        problem_ = "Xvfb did not start (scripts/setup.sh installs it)";
        return;
    }
    const std::string number = readDisplayNumber(fds[0]);
    ::close(fds[0]);
    // pid_ stays set here, so the destructor still ends a server that gave no number.
    if (number.empty()) {
        problem_ = "Xvfb gave no display number";
        return;
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace qm::testkit

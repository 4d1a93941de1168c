#pragma once
// Test support: running part of a test in a child process, and the check that concurrent
// appenders lost nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm::testing {

// Runs f in a forked child; its result is the child's exit code (100 when it did not exit).
inline int inChild(const std::function<int()>& f) {
    const pid_t c = ::fork();
    if (c == 0) {
        ::_exit(f());
    }
    int status = 0;
    ::waitpid(c, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// As inChild, with every file of the child limited to maxBytes, so that longer writes fail.
inline int inChildWithFileLimit(rlim_t maxBytes, const std::function<int()>& f) {
    return inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{maxBytes, maxBytes};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        return f();
    });
}

// Each writer (a letter) appends `lines` numbered lines of `width` payload characters in a
// process of its own through append; true when every writer succeeded.
inline bool appendConcurrently(const std::vector<char>& writers, int lines, size_t width,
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
        all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all;
}

// Every line of every writer arrived whole, each writer's in its order.
inline ::testing::AssertionResult allLinesArrived(const std::string& text, size_t writers,
                                                  int lines, size_t width) {
    std::istringstream in(text);
    std::map<char, int> next;
    std::string line;
    int total = 0;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (line.empty() || colon == std::string::npos ||
            line.substr(colon + 1) != std::string(width, line[0]) ||
            std::stoi(line.substr(1, colon - 1)) != next[line[0]]++) {
            return ::testing::AssertionFailure() << "torn or misplaced line " << total;
        }
        ++total;
    }
    if (total != static_cast<int>(writers) * lines) {
        return ::testing::AssertionFailure() << total << " lines arrived";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qm::testing

#pragma once
// Test support for the helper classes: temporary XDG folders, a command line for the test's
// duration, small files, and running one disabled test of this binary as a second process.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/os/folders.hpp"
#include "platform/os/tests/temp_env.hpp"
#include "platform/runtime/command_line.hpp"
#include "platform/runtime/file_replace.hpp"

extern char** environ;

namespace qm::testing {

// Sets the program's command line until the object goes.
class ScopedCommandLine {
  public:
    explicit ScopedCommandLine(std::vector<std::string> arguments)
        : previous_(rt::programCommandLine()) {
        rt::setProgramCommandLine(rt::CommandLine("test", std::move(arguments)));
    }
    ~ScopedCommandLine() { rt::setProgramCommandLine(previous_); }
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;

  private:
    rt::CommandLine previous_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::string& path) {
    std::string out;
    rt::readWholeFile(path, out);
    return out;
}

// Runs a program (args[0], a path) with its arguments and waits for it; its exit code, or -1
// when it could not start or did not exit.
inline int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (args.empty() ||
        posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the disabled test `name` ("Suite.DISABLED_Case") of the given test binary in a new
// process; its exit code (0 when the test passed).
inline int runTestProcess(const std::string& binary, const std::string& name) {
    return runProgram({binary, "--gtest_also_run_disabled_tests", "--gtest_filter=" + name});
}

inline int runSelf(const std::string& name) {
    return runTestProcess(os::programPath(), name);
}

}  // namespace qm::testing

#pragma once
// The program's command line set for a test's duration, the previous one put back after.
//   ScopedCommandLine args({"/ini=Private.ini"});

#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/command_line.hpp"

namespace qm::testkit {

class ScopedCommandLine {
  public:
    explicit ScopedCommandLine(std::vector<std::string> arguments)
        : previous_(qm::rt::programCommandLine()) {
        qm::rt::setProgramCommandLine(qm::rt::CommandLine("test", std::move(arguments)));
    }
    ~ScopedCommandLine() { qm::rt::setProgramCommandLine(previous_); }
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;

  private:
    qm::rt::CommandLine previous_;
};

}  // namespace qm::testkit

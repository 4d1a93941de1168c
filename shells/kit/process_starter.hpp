#pragma once
// How a shell starts programs and opens documents and web pages: a program with an argument
// vector, never through a shell command line, and a document or address handed to the
// desktop's opener as its one argument. Neither waits; failures are the caller's to ignore.
// Tests put a recording starter in its place.

#include <memory>
#include <string>
#include <vector>

namespace qm::shells {

class ProcessStarter {
  public:
    virtual ~ProcessStarter() = default;
    // argv[0] is the program's full path.
    virtual bool run(const std::vector<std::string>& argv) = 0;
    virtual bool open(const std::string& target) = 0;
};

// Starts for real (the children are reaped when they end) and opens with the desktop's opener.
std::shared_ptr<ProcessStarter> systemStarter();

}  // namespace qm::shells

#pragma once
// The library's trace lines: always on, each one text on the debugger output stream,
// "(QM)(ZonesDLL) Info (PID = 4711): Program Setup". Every message begins with "): ".

#include <string>
#include <string_view>
#include <vector>

namespace qm::sectorgrid {

std::string traceLine(std::string_view message);
void trace(std::string_view message);

// While it lives, the lines this thread traces are kept in `lines` instead of written: work
// done on a thread of its own for a caller has them written later, in order, on the caller's
// thread (writeHeld).
class HeldTraces {
  public:
    explicit HeldTraces(std::vector<std::string>& lines);
    ~HeldTraces();
    HeldTraces(const HeldTraces&) = delete;
    HeldTraces& operator=(const HeldTraces&) = delete;

  private:
    std::vector<std::string>* before_;
};
void writeHeld(const std::vector<std::string>& lines);

}  // namespace qm::sectorgrid

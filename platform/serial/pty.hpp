#pragma once
// A pseudo-terminal pair that stands in for a serial cable: the program under test opens the
// port end by its path, as it would open a serial device; the far end is the scale.
//
//   qm::serial::PseudoTerminal pty;
//   port.open(pty.portPath());          // the program's side
//   ::write(pty.farFd(), "ok", 2);      // the scale's side

#include <string>

namespace qm::serial {

class PseudoTerminal {
  public:
    // Creates the pair; valid() is false (last error set) when the system has none to give.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valid() const { return far_ >= 0; }
    // The far end, raw, for reading what the port side sent and writing answers.
    int farFd() const { return far_; }
    // The path of the port end (/dev/pts/N).
    const std::string& portPath() const { return portPath_; }
    // Closes the far end: the port side sees the line hang up, as when the cable is pulled or
    // the adapter is gone.
    void hangUp();

  private:
    int far_ = -1;
    // Held open (never read) so that the far end sees no hang-up while the port is closed.
    int keepOpen_ = -1;
    std::string portPath_;
};

}  // namespace qm::serial

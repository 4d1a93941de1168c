#pragma once
// Xvfb, the X server without a screen, as the desktop tests and the window benchmarks start it:
// on a display number it picks itself (or the one asked for), reached only through its local
// socket, and ended with the object. Nothing here reports to a test framework: a server that
// does not start leaves display() empty and says why in problem().

#include <sys/types.h>

#include <string>

namespace qm::testkit {

class Xvfb {
  public:
    // Who may connect: this account, or every local account (programs started as another
    // user).
    enum class Access { ThisAccount, EveryLocalAccount };

    struct Options {
        int width = 1366;  // device pixels
        int height = 768;
        Access access = Access::ThisAccount;
        std::string display;  // a number to take ("61"), empty for one Xvfb picks
        bool quiet = false;   // its messages to /dev/null rather than to our standard error
    };

    explicit Xvfb(const Options& options);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":NN", as DISPLAY takes it; empty when the server did not start.
    const std::string& display() const { return display_; }
    const std::string& problem() const { return problem_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
    std::string problem_;
};

}  // namespace qm::testkit

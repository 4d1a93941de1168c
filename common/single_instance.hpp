#pragma once
// cSingleInstance: keeps a program, or one window of a program, from running twice for the
// user. The first instance takes a named mutex and listens on a local socket of the same name;
// a second instance finds the mutex taken, asks the first over the socket to bring its window
// back (restored if minimised, in the foreground) and tells its caller to stop.
//
// A mutex that cannot be taken for another reason than another instance is traced and shown,
// and the program goes on (Check gives 1) rather than refusing to start.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/win_api.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::os {
class LocalServer;
}

namespace qm::common {

class cSingleInstance {
  public:
    static constexpr std::string_view kShowRequest = "show";

    cSingleInstance();
    ~cSingleInstance();  // Destruct
    cSingleInstance(const cSingleInstance&) = delete;
    cSingleInstance& operator=(const cSingleInstance&) = delete;

    // 1: this is the only instance, go on; 0: another instance runs, stop.
    uint8_t Check(std::string_view name, LONG window, uint8_t bringToFront);
    // The window later instances bring back, when it opens after the check (0: none now).
    void SetWindow(LONG window);
    void Destruct();

    rt::FixedText<255> M_MUTEXNAME;
    LONG M_MUTEXHANDLE = 0;

  private:
    cWinAPI winApi_;
    std::unique_ptr<os::LocalServer> server_;
};

}  // namespace qm::common

// A shell as its launcher meets it, for the launcher's tests. It signs on to the bridge with
// the program code its own file name gives (Almanac 12, Concierge 5), then confirms: it writes
// the sign-on's result and its window handle into the file QM_STUB_CONFIRM names (whole, by a
// rename). It signs off and ends once the file QM_STUB_QUIT names exists, or after a minute.
// Meanwhile it takes the events posted to its window; when one asks the window to come to the
// front, it makes the file QM_STUB_FRONT names.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/os/folders.hpp"
#include "platform/os/window_port.hpp"
#include "platform/window/types.hpp"
#include "switchboard/switchboard.h"

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int, char** argv) {
    const std::string self = argv[0];
    const std::string name = self.substr(self.find_last_of('/') + 1);
    const int32_t code = name == "Concierge" ? 5 : 12;

    auto windows = std::make_shared<qm::os::HeadlessWindows>();
    qm::os::setWindowPort(windows);
    const qm::os::WindowHandle window = windows->create({100, 100, 700, 500});

    GBS g{};
    g.VERSIONNO = GBS::kVersion;
    g.GROUPSIZE = GBS::kSize;
    g.MYCOMPLETEEXEPATH = qm::os::programPath();
    g.MYAPPLICATIONCODE = code;
    g.MYMAINWINDOWHANDLE = window;
    g.MYDESIGNATEDEVENT = 1024;
    const int32_t result = BRIDGE_SIGNON(&g, 0);

    const std::string confirm = variable("QM_STUB_CONFIRM");
    if (!confirm.empty()) {
        const std::string part = confirm + ".part";
        std::ofstream(part) << result << ' ' << window << '\n';
        std::rename(part.c_str(), confirm.c_str());
    }
    const std::string quit = variable("QM_STUB_QUIT");
    const std::string front = variable("QM_STUB_FRONT");
    for (int i = 0; i < 6000 && (quit.empty() || ::access(quit.c_str(), F_OK) != 0); ++i) {
        for (const auto& posted : windows->takePosted(window)) {
            if (!front.empty() && posted.message == qm::win::events::BringToFront) {
                std::ofstream(front) << window << '\n';
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    BRIDGE_SIGNOFF();
    return 0;
}

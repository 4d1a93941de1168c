// A program's sign-on as the desktop programs make it, through the real bridge library.
#include "kit/desktop/bridge_presence.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/window_link.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/window.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace {

// Nothing of the suite's in the runtime folder, nor in /dev/shm beside what fills it.
bool nothingLeft(const std::string& runtime) {
    return qm::testkit::namesIn(runtime).empty() &&
           qm::testkit::namesIn("/dev/shm") == std::vector<std::string>{qm::testkit::kShmFiller};
}

// With /dev/shm full, every program's sign-on fails and says why, where it used to end the
// program with SIGBUS; the sign-off that follows leaves nothing in the runtime folder or in
// /dev/shm. However little room is left, page by page up to room for every object of the
// bridge, what a failed sign-on made before it failed goes again.
TEST(BridgePresence, NoRoomInDevShmIsToldAndLeavesNothing) {
    bool gotOn = false;
    for (size_t pages = 0; pages <= 96 && !gotOn; ++pages) {
        qm::testkit::TempEnv env;
        std::string why;
        const int rc = qm::testkit::inChildWithFullShm(
            [&env] {
                qm::rt::HookRecorder said;
                {
                    qm::win::Window window;
                    qm::common::WindowLink link(window);
                    qm::desktop::BridgePresence bridge;
                    const int32_t result = bridge.signOn(1005, link.handle(), 1 | 64);
                    if (result == 0 || result == 1) {
                        return 1;
                    }
                    if (!nothingLeft(env.runtime())) {
                        return 3;
                    }
                }
                const auto boxes = said.messages();
                if (boxes.size() != 1 || boxes[0].caption != "Program Cannot Start" ||
                    boxes[0].text.find("no room for the bridge's shared memory in /dev/shm") ==
                        std::string::npos) {
                    return 2;
                }
                return nothingLeft(env.runtime()) ? 0 : 4;
            },
            why, pages * 4096);
        if (rc == qm::testkit::kNoPrivateMounts) {
            GTEST_SKIP() << "no private /dev/shm here: " << why;
        }
        gotOn = rc == 1;
        EXPECT_TRUE(rc == 0 || (rc == 1 && pages > 1))
            << "room of " << pages << " pages: " << rc
            << "; 1: signed on; 2: not told; 3: something left after the failed sign-on; 4: "
               "after the sign-off; 100: a crash";
    }
    EXPECT_TRUE(gotOn) << "with room enough, the sign-on gets on";
}

}  // namespace

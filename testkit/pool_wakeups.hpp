#pragma once
// How often the threads of Qt's thread pools ("Thread (pooled)") have been woken in this
// process: the sum of their context switches, read from /proc. Taken before and after an
// action, the difference says whether the action handed work to a pool (0: it stayed on the
// calling thread). A pool that was never started has no threads and counts 0.
//
//   const long before = qm::testkit::poolWakeups();
//   widget.repaint();
//   EXPECT_EQ(qm::testkit::poolWakeups() - before, 0);

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace qm::testkit {

inline long poolWakeups() {
    long total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "Thread (pooled)") {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:")) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// The count once the pool's threads have finished what they were given before (a thread that
// ends a task and goes back to its wait is woken once more): it holds still for 50 ms.
inline long settledPoolWakeups() {
    long last = poolWakeups();
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = poolWakeups();
        if (now == last) {
            break;
        }
        last = now;
    }
    return last;
}

}  // namespace qm::testkit

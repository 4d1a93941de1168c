#pragma once
// The events a window has queued, taken in order, for tests that look at what a change or a
// user's action raised.
//
//   EXPECT_EQ(qm::testkit::drain(w).size(), 1u);

#include <vector>

#include "platform/window/window.hpp"

namespace qm::testkit {

inline std::vector<win::Event> drain(win::Window& w) {
    std::vector<win::Event> out;
    win::Event e;
    while (w.takeEvent(e)) {
        out.push_back(e);
    }
    return out;
}

}  // namespace qm::testkit

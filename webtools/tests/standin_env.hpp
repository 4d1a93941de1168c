#pragma once
// What the tests that run a whole web-tools program share: a user of their own (settings and
// runtime folders) and the web-tools stand-in on loopback, with a program's settings aimed at
// it.

#include <gtest/gtest.h>

#include <memory>

#include "testkit/temp_folder.hpp"
#include "webtools/exchange/settings.hpp"
#include "webtools/standin/standin.hpp"

namespace qm::webtools::testing {

class StandInEnv {
  public:
    void aim(const SettingsPlace& place) {
        WebToolsSettings s = loadSettings(place);
        s.host = "http://127.0.0.1";
        s.port = standIn->port();
        s.timeOut = 5;
        ASSERT_TRUE(saveSettings(place, s));
    }

    testkit::TempEnv env;
    std::unique_ptr<net::LoopbackServer> standIn = standin::start();
};

}  // namespace qm::webtools::testing

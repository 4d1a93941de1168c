/*
 * Covers the settings through which window handles are kept for each launched program. The install
 * INI names a private folder, the settings file lies in that folder, and each program has a
 * section there made from its number and the session. Handles written under a key are read back by
 * program and key, with 0 for none. The last test asks the window port whether a handle still
 * names a window.
 */
#include "common/launch_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/install_ini.hpp"
#include "platform/os/process.hpp"
#include "platform/os/window_port.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace launch = qm::common::launch;

namespace {

// A failed ASSERT here leaves only this helper; the calling test runs on.
void install(const qm::testkit::TempEnv& env, const std::string& privateFolder) {
    ASSERT_TRUE(qm::common::writeInstallIni(
        env.settings() + "/QMKInstall.Ini",
        {.programFolder = env.path("program"), .privateFolder = privateFolder}));
}

}  // namespace

TEST(LaunchSettings, SectionAppendsTheSessionWithoutASeparator) {
    const std::string session = std::to_string(qm::os::sessionId());
    // The number is padded to three digits, so 5 becomes 005 and the session digits follow
    // directly.
    EXPECT_EQ(launch::section(12), "Banner012" + session);
    EXPECT_EQ(launch::section(5), "Banner005" + session);
    EXPECT_EQ(launch::section(125), "Banner125" + session);
}

TEST(LaunchSettings, WindowsAreKeptPerProgramInThePrivateFolder) {
    qm::testkit::TempEnv env;
    std::filesystem::create_directories(env.path("private"));
    install(env, env.path("private"));
    EXPECT_EQ(launch::settingsFile(), env.path("private") + "/LnchBnrCtrl.Ini");
    EXPECT_EQ(launch::readWindow(12, launch::kAppWindowKey), 0);
    EXPECT_TRUE(launch::writeWindow(12, launch::kAppWindowKey, 4242));
    EXPECT_TRUE(launch::writeWindow(5, launch::kRunnerWindowKey, 77));
    EXPECT_EQ(launch::readWindow(12, launch::kAppWindowKey), 4242);
    // Program 12 has only its app window stored, so the runner key must not pick up that handle or
    // the one of program 5.
    EXPECT_EQ(launch::readWindow(12, launch::kRunnerWindowKey), 0);
    EXPECT_EQ(launch::readWindow(5, launch::kRunnerWindowKey), 77);
    const std::string text = qm::testkit::readFile(launch::settingsFile());
    EXPECT_NE(text.find("[" + launch::section(12) + "]"), std::string::npos) << text;
    EXPECT_NE(text.find("AppHWnd=4242"), std::string::npos) << text;
}

TEST(LaunchSettings, WithoutThePrivateFolderNothingIsReadOrWritten) {
    qm::testkit::TempEnv env;
    install(env, env.path("missing"));
    EXPECT_EQ(launch::settingsFile(), "");
    EXPECT_FALSE(launch::writeWindow(12, launch::kRunnerWindowKey, 9));
    EXPECT_EQ(launch::readWindow(12, launch::kRunnerWindowKey), 0);
    // The refused write must not have created the folder on its way.
    EXPECT_FALSE(std::filesystem::exists(env.path("missing")));
}

TEST(LaunchSettings, LiveWindows) {
    auto windows = std::make_shared<qm::os::HeadlessWindows>();
    // The port is shared by the whole process, so the earlier one is kept and put back at the end
    // for later tests.
    const auto previous = qm::os::setWindowPort(windows);
    const qm::os::WindowHandle w = windows->create({0, 0, 10, 10});
    EXPECT_TRUE(launch::liveWindow(w));
    windows->destroy(w);
    EXPECT_FALSE(launch::liveWindow(w));
    EXPECT_FALSE(launch::liveWindow(0));
    qm::os::setWindowPort(previous);
}

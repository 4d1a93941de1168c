#include "platform/os/folders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/os/error.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;

TEST(OsFolders, RuntimeFolderIsCreatedPrivate) {
    qm::testkit::TempEnv env;
    const std::string folder = os::runtimeFolder();
    ASSERT_EQ(folder, env.runtime());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(OsFolders, RuntimeFolderThatOthersMayEnterIsRefused) {
    qm::testkit::TempEnv env;
    ASSERT_EQ(mkdir(env.runtime().c_str(), 0755), 0);
    chmod(env.runtime().c_str(), 0755);
    EXPECT_EQ(os::runtimeFolder(), "");
    EXPECT_EQ(os::lastError(), os::err::kAccessDenied);
}

TEST(OsFolders, RuntimeFolderFallsBackToAFolderPerUserInTmp) {
    qm::testkit::TempEnv env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    const std::string expected = "/tmp/quillmark-" + std::to_string(getuid());
    EXPECT_EQ(os::runtimeFolder(), expected);
}

TEST(OsFolders, ProgramPathIsTheRunningExecutable) {
    const std::string p = os::programPath();
    EXPECT_EQ(std::filesystem::path(p).filename(), "os_tests");
    EXPECT_EQ(os::joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(os::joinPath("/a", "b"), "/a/b");
}

TEST(OsFolders, UserDataFolderFollowsXdgDataHomeElseTheHomeFolder) {
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::string home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/u/data", "/home/u", "/srv/u/data/quillmark"},
        {"/srv/u/data/", "/home/u", "/srv/u/data/quillmark"},
        {std::nullopt, "/home/u", "/home/u/.local/share/quillmark"},
        {"relative/data", "/home/u/", "/home/u/.local/share/quillmark"},  // relative: ignored
    };
    for (const Case& c : cases) {
        qm::testkit::TempEnv env;
        env.set("XDG_DATA_HOME", c.xdgDataHome);
        env.set("HOME", c.home);
        EXPECT_EQ(os::userDataFolder(), c.expected) << c.xdgDataHome.value_or("(unset)");
    }
}

/*
 * Checks where the program keeps its files: the runtime folder, the user data and cache folders,
 * and the path of the executable. The folder tests set environment variables through TempEnv, call
 * the function and compare the path it returns, and for the runtime folder also what is on disk.
 * That folder must be a real one, owned by the user, with mode 0700. Otherwise a private folder
 * under the cache folder replaces it, and if that one is unsuitable too the result is an empty
 * string with the last error set.
 */
#include "platform/os/folders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/os/error.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;

namespace {

// gethostname may cut a long name without ending it. The buffer starts zeroed and its last byte is
// not offered, so the text is always terminated.
std::string hostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

TEST(OsFolders, RuntimeFolderIsCreatedPrivate) {
    qm::testkit::TempEnv env;
    const std::string folder = os::runtimeFolder();
    ASSERT_EQ(folder, env.runtime());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask removes the file type bits, and the rest must be exactly 0700, with no rights for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A runtime folder that another user made first, or that others may enter, is never used: the
// program says which folder it refused and why, and goes on with a private folder of its own.
TEST(OsFolders, RuntimeFolderThatIsNotOursAloneIsRefusedForAPrivateOneOfOurOwn) {
    // make puts something unsuitable at the runtime folder's path, and why is the part of the
    // message that explains the refusal.
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& root)> make;
        const char* why;
    };
    const Case cases[] = {
        {"open to others",
         [](const std::string& f, const std::string&) {
             mkdir(f.c_str(), 0700);
             // The mode given to mkdir is narrowed by the umask, so chmod sets 0755 for certain.
             chmod(f.c_str(), 0755);
         },
         "is open to other users (mode 0755)"},
        {"a link to a private folder",
         [](const std::string& f, const std::string& root) {
             const std::string target = root + "/elsewhere";
             mkdir(target.c_str(), 0700);
             // The target is private, so the link alone must cause the refusal. A failed ASSERT
             // here leaves only this lambda, and the test goes on with the failure recorded.
             ASSERT_EQ(symlink(target.c_str(), f.c_str()), 0);
         },
         "is a link"},
        {"a file",
         [](const std::string& f, const std::string&) {
             close(open(f.c_str(), O_CREAT | O_WRONLY, 0600));
         },
         "is not a folder"},
        {"another user's",
         [](const std::string& f, const std::string&) {
             mkdir(f.c_str(), 0700);
             ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0) << "needs root";
         },
         "belongs to user 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's" && geteuid() != 0) {
            continue;  // only root can give a folder away
        }
        qm::testkit::TempEnv env;
        // The replacement is made under XDG_CACHE_HOME, which is pointed into the temporary folder
        // to keep the test out of the real cache.
        env.set("XDG_CACHE_HOME", env.path("cache"));
        c.make(env.runtime(), env.root());
        testing::internal::CaptureStderr();
        const std::string folder = os::runtimeFolder();
        // The second call is made while stderr is still captured: it must give the same folder
        // without repeating the message.
        const std::string again = os::runtimeFolder();
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(folder, env.path("cache") + "/quillmark/runtime-" + hostName());
        EXPECT_EQ(again, folder);
        struct stat st {};
        // lstat looks at the entry itself, so a link standing in for the replacement would fail
        // the check that follows.
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(said, "quillmark: the runtime folder " + env.runtime() + " " + c.why +
                            " and is not used; using the private folder " + folder + " instead\n")
            << "said once, naming the folder and why";
    }
}

TEST(OsFolders, RuntimeFolderWithNoPrivateReplacementIsNone) {
    qm::testkit::TempEnv env;
    ASSERT_EQ(mkdir(env.runtime().c_str(), 0755), 0);
    chmod(env.runtime().c_str(), 0755);
    env.set("XDG_CACHE_HOME", env.path("cache"));
    ASSERT_EQ(mkdir(env.path("cache").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(env.path("cache/quillmark").c_str(), 0755), 0);
    // The replacement is made beforehand and open to others, so it is refused for the same reason
    // as the runtime folder. Its parents come first because mkdir makes a single level.
    ASSERT_EQ(mkdir(env.path("cache/quillmark/runtime-" + hostName()).c_str(), 0755), 0);
    chmod(env.path("cache/quillmark/runtime-" + hostName()).c_str(), 0755);
    testing::internal::CaptureStderr();
    EXPECT_EQ(os::runtimeFolder(), "");
    EXPECT_EQ(os::lastError(), os::err::kAccessDenied);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find(env.runtime() + " is open to other users"),
        std::string::npos);
}

TEST(OsFolders, RuntimeFolderFallsBackToAFolderPerUserInTmp) {
    qm::testkit::TempEnv env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    // /tmp is shared by all users, so the user id in the name keeps them apart: user 1000 gets
    // /tmp/quillmark-1000. This folder lies outside the temporary one.
    const std::string expected = "/tmp/quillmark-" + std::to_string(getuid());
    EXPECT_EQ(os::runtimeFolder(), expected);
}

TEST(OsFolders, ProgramPathIsTheRunningExecutable) {
    const std::string p = os::programPath();
    // This is the name of the test program itself, so renaming the build target breaks the check.
    EXPECT_EQ(std::filesystem::path(p).filename(), "os_tests");
    EXPECT_EQ(os::joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(os::joinPath("/a", "b"), "/a/b");
}

TEST(OsFolders, UserDataAndCacheFoldersFollowTheirXdgVariableElseTheHomeFolder) {
    // An empty optional leaves the variable unset, and home becomes HOME. A relative value counts
    // as unset: relative/data with the home /home/u/ gives /home/u/.local/share/quillmark. A
    // closing slash is not doubled.
    struct Case {
        const char* variable;
        std::optional<std::string> value;
        std::string home;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", "/srv/u/data", "/home/u", "/srv/u/data/quillmark"},
        {"XDG_DATA_HOME", "/srv/u/data/", "/home/u", "/srv/u/data/quillmark"},
        {"XDG_DATA_HOME", std::nullopt, "/home/u", "/home/u/.local/share/quillmark"},
        {"XDG_DATA_HOME", "relative/data", "/home/u/", "/home/u/.local/share/quillmark"},
        {"XDG_CACHE_HOME", "/srv/u/cache/", "/home/u", "/srv/u/cache/quillmark"},
        {"XDG_CACHE_HOME", std::nullopt, "/home/u", "/home/u/.cache/quillmark"},
        {"XDG_CACHE_HOME", "relative", "/home/u", "/home/u/.cache/quillmark"},
    };
    for (const Case& c : cases) {
        qm::testkit::TempEnv env;
        env.set(c.variable, c.value);
        env.set("HOME", c.home);
        // The variable's name also picks the function, so a case for a third variable would end up
        // testing userCacheFolder.
        const std::string got = std::string(c.variable) == "XDG_DATA_HOME" ? os::userDataFolder()
                                                                           : os::userCacheFolder();
        EXPECT_EQ(got, c.expected) << c.variable << "=" << c.value.value_or("(unset)");
    }
}

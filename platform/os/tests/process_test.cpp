#include "platform/os/process.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/error.hpp"
#include "platform/runtime/file_replace.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;

namespace {

std::string readText(const std::string& path) {
    std::string out;
    qm::rt::readWholeFile(path, out);
    return out;
}

}  // namespace
using namespace std::chrono_literals;

TEST(OsProcess, ExitCodesComeBack) {
    auto ok = os::Process::start({"true"});
    auto bad = os::Process::start({"false"});
    ASSERT_TRUE(ok && bad);
    EXPECT_EQ(ok->wait(), os::WaitResult::Exited);
    EXPECT_EQ(bad->wait(5s), os::WaitResult::Exited);
    EXPECT_EQ(ok->exitCode(), 0);
    EXPECT_EQ(bad->exitCode(), 1);
}

TEST(OsProcess, ArgumentsArePassedAsTheyAreWithoutAShell) {
    qm::testkit::TempEnv env;
    const std::string out = env.path("args.txt");
    // A shell would expand these; the program must receive them unchanged.
    const std::string tricky = "a b;$(echo no)*'\"";
    auto p =
        os::Process::start({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out});
    ASSERT_TRUE(p);
    ASSERT_EQ(p->wait(5s), os::WaitResult::Exited);
    EXPECT_EQ(readText(out), tricky);
}

// A descriptor of the starting process that is not closed at exec (a pipe another thread has
// just made to a helper of its own) does not reach the child: the pipe's reader sees its end
// as soon as the writer's end is closed here, while the child still runs.
TEST(OsProcess, TheChildInheritsNoDescriptorButTheStandardThree) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    auto p = os::Process::start({"sleep", "3"});
    ASSERT_TRUE(p);
    ::close(ends[1]);
    pollfd reader{.fd = ends[0], .events = POLLIN, .revents = 0};
    ASSERT_EQ(::poll(&reader, 1, 2000), 1) << "the child holds the pipe's writing end";
    char c = 0;
    EXPECT_EQ(::read(ends[0], &c, 1), 0);
    EXPECT_TRUE(p->running());
    ::close(ends[0]);
    ::kill(p->pid(), SIGKILL);
    EXPECT_EQ(p->wait(5s), os::WaitResult::Exited);
}

TEST(OsProcess, TheChildStartsInTheGivenFolder) {
    qm::testkit::TempEnv env;
    auto p = os::Process::start({"/bin/sh", "-c", "pwd > here.txt"}, env.root());
    ASSERT_TRUE(p);
    ASSERT_EQ(p->wait(5s), os::WaitResult::Exited);
    EXPECT_EQ(readText(env.path("here.txt")), env.root() + "\n");
}

TEST(OsProcess, WaitTimesOutWhileTheChildRuns) {
    auto p = os::Process::start({"sleep", "5"});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->wait(50ms), os::WaitResult::TimedOut);
    EXPECT_EQ(os::lastError(), os::err::kWaitTimeout);
    EXPECT_FALSE(p->exitCode());
    kill(p->pid(), SIGTERM);
    EXPECT_EQ(p->wait(5s), os::WaitResult::Exited);
    EXPECT_EQ(p->exitCode(), 128 + SIGTERM);
}

TEST(OsProcess, AMissingProgramFailsWithFileNotFound) {
    EXPECT_FALSE(os::Process::start({"/nonexistent/program"}));
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    EXPECT_FALSE(os::Process::start({"no-such-program-qm"}));
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    EXPECT_FALSE(os::Process::start({}));
}

TEST(OsProcess, DocumentsGoToTheReplaceableOpener) {
    std::vector<std::string> opened;
    auto old = os::setDocumentOpener([&](const std::string& t) {
        opened.push_back(t);
        return t != "refuse";
    });
    EXPECT_TRUE(os::openDocument("http://example.com/a b"));
    EXPECT_FALSE(os::openDocument("refuse"));
    EXPECT_EQ(os::lastError(), os::err::kNoAssociation);
    os::setDocumentOpener(std::move(old));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "http://example.com/a b");
}

// The desktop's own opener, as it ends: started and ended well, started and found no program
// for the address (xdg-open's exit 3, with or without a browser setting), still running (it
// runs the browser it found), or not installed at all. Only a started opener that did not give
// up counts as opened.
TEST(OsProcess, TheDesktopsOpenerThatFindsNoProgramIsARefusal) {
    const qm::testkit::TempFolder bin;
    const std::string opener = bin.file("xdg-open");
    const std::string log = bin.file("opened");
    const char* path = std::getenv("PATH");
    const std::string oldPath = path != nullptr ? path : "";
    struct Case {
        const char* name;
        std::string script;  // "": no opener on the path
        bool opened;
    };
    const Case cases[] = {
        {"hands over", "printf '%s|' \"$@\" >> " + log + "\nexit 0\n", true},
        {"finds no program", "printf '%s|' \"$@\" >> " + log + "\nexit 3\n", false},
        {"runs the browser", "printf '%s|' \"$@\" >> " + log + "\nexec /bin/sleep 3\n", true},
        {"not installed", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(opener);
        std::filesystem::remove(log);
        if (!c.script.empty()) {
            ASSERT_TRUE(qm::rt::replaceFile(opener, "#!/bin/sh\n" + c.script, 0700));
        }
        ::setenv("PATH", bin.path().c_str(), 1);
        const bool opened = os::openDocument("http://127.0.0.1:9/a b");
        ::setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(opened, c.opened);
        if (!opened) {
            EXPECT_EQ(os::lastError(),
                      c.script.empty() ? os::err::kFileNotFound : os::err::kNoAssociation);
        }
        if (!c.script.empty()) {
            EXPECT_EQ(readText(log), "http://127.0.0.1:9/a b|");
        }
    }
}

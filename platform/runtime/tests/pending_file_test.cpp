// Pending files: a writer killed halfway leaves neither a partial file nor a temporary file,
// with an unnamed file where the file system allows it and with a named one that the next
// writer removes; the clean-up takes only dead writers' files of our own pattern.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/pending_file.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::rt {
namespace {

using testkit::readFile;
using testkit::TempFolder;
using testkit::writeFile;

// Sets a file's time of change back, as if its writer had died that long ago.
void age(const std::string& path, int seconds) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    const timespec times[2] = {{st.st_mtime - seconds, 0}, {st.st_mtime - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(PendingFile, OnThisFileSystemTheFileHasNoNameWhileItIsWritten) {
    TempFolder dir;
    PendingFile out(dir.file("Rates.tps"), 0644);
    ASSERT_TRUE(out.ready());
    EXPECT_TRUE(out.unnamed());
    ASSERT_TRUE(out.write("new"));
    EXPECT_TRUE(dir.entries().empty());
    ASSERT_TRUE(out.publish());
    EXPECT_FALSE(out.ready());
    EXPECT_EQ(dir.entries(), std::set<std::string>{"Rates.tps"});
    EXPECT_EQ(readFile(dir.file("Rates.tps")), "new");
    EXPECT_EQ(std::filesystem::status(dir.file("Rates.tps")).permissions(),
              std::filesystem::perms(0644));
}

TEST(PendingFile, AFileLeftToTheSystemsWriteBackReplacesTheOldOneWholeAsWell) {
    for (const PendingFile::Naming naming :
         {PendingFile::Naming::UnnamedIfPossible, PendingFile::Naming::Named}) {
        TempFolder dir;
        const std::string target = dir.file("LnchBnrCtrl.Ini");
        writeFile(target, "old");
        PendingFile out(target, 0600, naming);
        ASSERT_TRUE(out.ready());
        ASSERT_TRUE(out.write("[Banner0121]\nAppHWnd=7\n"));
        ASSERT_TRUE(out.publish(Flush::Later));
        EXPECT_EQ(dir.entries(), std::set<std::string>{"LnchBnrCtrl.Ini"}) << "no temporary";
        EXPECT_EQ(readFile(target), "[Banner0121]\nAppHWnd=7\n");
    }
}

TEST(PendingFile, AWriterKilledHalfwayLeavesTheOldFileAndNoTemporary) {
    const struct Case {
        PendingFile::Naming naming;
        size_t seenWhileWriting;  // entries of the folder while the writer lives
    } cases[] = {{PendingFile::Naming::UnnamedIfPossible, 1}, {PendingFile::Naming::Named, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seenWhileWriting);
        TempFolder dir;
        const std::string target = dir.file("Schedula.Tps");
        writeFile(target, "old");
        size_t seen = 0;
        ASSERT_TRUE(testkit::killWhenReady(
            [&](const std::function<void()>& ready) {
                PendingFile out(target, 0644, c.naming);
                if (out.ready() && out.write(std::string(4 << 20, 'x'))) {
                    ready();
                }
            },
            [&] { seen = dir.entries().size(); }));
        EXPECT_EQ(seen, c.seenWhileWriting);
        EXPECT_EQ(readFile(target), "old");
        // A named temporary file stays until the next writer finds its writer dead.
        for (const std::string& e : dir.entries()) {
            if (e != "Schedula.Tps") {
                age(dir.file(e), 120);
            }
        }
        ASSERT_TRUE(replaceFile(target, "new"));
        EXPECT_EQ(dir.entries(), std::set<std::string>{"Schedula.Tps"});
        EXPECT_EQ(readFile(target), "new");
    }
}

TEST(PendingFile, TheCleanUpTakesOnlyDeadWritersFilesOfOurPattern) {
    TempFolder dir;
    const std::string target = dir.file("Rates.tps");
    const std::set<std::string> kept = {
        ".Rates.tps.Ab12Cf",   // empty, made just now: perhaps a writer that has not locked yet
        ".Rates.tps.Ab12Ce",   // locked: its writer lives
        ".Rates.tps.Ab12C",    // another pattern
        ".Rates.tps.Ab12Cde",  // another pattern
        ".Other.tps.Ab12Cd",   // another target's
        "Rates.tps.Ab12Cd",    // not hidden
        ".Rates.tps.Ab12Cg",   // a folder
        ".Rates.tps.Ab12Ch",   // a link to an old file
        "Rates.tps",
    };
    for (const std::string& name : kept) {
        if (name == ".Rates.tps.Ab12Cg") {
            std::filesystem::create_directory(dir.file(name));
        } else if (name == ".Rates.tps.Ab12Ch") {
            writeFile(dir.file("elsewhere"), "x");
            age(dir.file("elsewhere"), 120);
            std::filesystem::create_symlink(dir.file("elsewhere"), dir.file(name));
        } else {
            writeFile(dir.file(name), name == ".Rates.tps.Ab12Cf" ? "" : "x");
        }
        if (name != ".Rates.tps.Ab12Cf") {
            age(dir.file(name), 120);
        }
    }
    writeFile(dir.file(".Rates.tps.Ab12Cd"), "left by a dead writer");
    age(dir.file(".Rates.tps.Ab12Cd"), 120);
    writeFile(dir.file(".Rates.tps.Ab12Ci"), "left by a writer that died just now");
    const int held = ::open(dir.file(".Rates.tps.Ab12Ce").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(removeStaleTemporaries(target), 2);
    std::set<std::string> expected = kept;
    expected.insert("elsewhere");
    EXPECT_EQ(dir.entries(), expected);
    ::close(held);
    EXPECT_EQ(removeStaleTemporaries(target), 1) << "its writer has gone now";
    EXPECT_EQ(removeStaleTemporaries(target), 0);
}

// A writer killed with its file written and named (as one is between the link and the rename
// of its publish) leaves it to the next save of the same file, which removes it at once.
TEST(PendingFile, TheNextSaveRemovesWhatAKilledWriterLeft) {
    TempFolder dir;
    const std::string target = dir.file("TariffCore.ini");
    writeFile(target, "[Old]\n");
    const auto leftovers = [&] {
        std::set<std::string> names = dir.entries();
        names.erase("TariffCore.ini");
        return names;
    };
    ASSERT_TRUE(testkit::killWhenReady([&](const std::function<void()>& ready) {
        PendingFile out(target, 0600, PendingFile::Naming::Named);
        if (!out.write("[New]\n")) {
            std::_Exit(1);
        }
        ready();
    }));
    ASSERT_EQ(leftovers().size(), 1U) << "the killed writer's file";
    ASSERT_TRUE(replaceFile(target, "[Newer]\n"));
    EXPECT_EQ(leftovers(), std::set<std::string>{});
    EXPECT_EQ(testkit::readFile(target), "[Newer]\n");
}

TEST(PendingFile, AFolderThatCannotBeWrittenIsAFailureWithItsReason) {
    TempFolder dir;
    PendingFile missing(dir.file("no/such/Rates.tps"), 0644);
    EXPECT_FALSE(missing.ready());
    EXPECT_EQ(missing.error(), ENOENT);
    EXPECT_FALSE(missing.write("x"));
    EXPECT_FALSE(missing.publish());
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace qm::rt

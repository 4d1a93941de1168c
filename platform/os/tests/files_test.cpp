/*
 * Exercises the file helpers on real files in temporary folders. A test typically performs an
 * operation and then reads os::lastError() at once, because a later call may replace it. Writers
 * that compete are separate processes, while range locks and sharing rules are tried with two File
 * objects inside one process. The pipe case feeds a File from a child to check that partial reads
 * are put together.
 */
#include "platform/os/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/os/error.hpp"
#include "platform/runtime/file_replace.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;

TEST(OsFiles, InfoTellsFilesFromFoldersAndMissingPaths) {
    qm::testkit::TempEnv env;
    qm::testkit::writeFile(env.path("a.txt"), "12345");
    const auto file = os::fileInfo(env.path("a.txt"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isRegular);
    EXPECT_EQ(file->size, 5u);
    EXPECT_GT(file->times.modified.tv_sec, 0);
    EXPECT_TRUE(os::isDirectory(env.root()));
    EXPECT_FALSE(os::isDirectory(env.path("a.txt")));
    EXPECT_FALSE(os::fileInfo(env.path("missing")));
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    // a.txt is a file, so looking inside it gives ENOTDIR and therefore the path error, while a
    // missing last part gives ENOENT and the file error.
    EXPECT_FALSE(os::fileInfo(env.path("a.txt/x")));
    EXPECT_EQ(os::lastError(), os::err::kPathNotFound);
}

TEST(OsFiles, ListingMatchesWildcardsInNameOrder) {
    qm::testkit::TempEnv env;
    for (const char* n : {"b.ini", "a.ini", "c.txt", ".hidden.ini"}) {
        qm::testkit::writeFile(env.path(n), "x");
    }
    const auto ini = os::listFolder(env.path("*.ini"));
    ASSERT_EQ(ini.size(), 2u);  // a leading dot is not matched by a wildcard
    EXPECT_EQ(ini[0].name, "a.ini");
    EXPECT_EQ(ini[1].name, "b.ini");
    // A pattern without wildcards names one entry, and spelling out the dot finds the file that
    // *.ini passed over.
    const auto hidden = os::listFolder(env.path(".hidden.ini"));
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden[0].info.hidden);
    // An empty list does not say why it is empty: the last error separates a folder without a
    // match from a folder that is missing.
    EXPECT_TRUE(os::listFolder(env.path("*.dat")).empty());
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    EXPECT_TRUE(os::listFolder(env.path("nofolder/*.ini")).empty());
    EXPECT_EQ(os::lastError(), os::err::kPathNotFound);
}

TEST(OsFiles, CreateFolderMakesOneLevel) {
    qm::testkit::TempEnv env;
    EXPECT_TRUE(os::createFolder(env.path("one")));
    EXPECT_TRUE(os::isDirectory(env.path("one")));
    EXPECT_FALSE(os::createFolder(env.path("one")));
    EXPECT_EQ(os::lastError(), os::err::kAlreadyExists);
    // The parent x is missing, which mkdir reports as ENOENT, so the error here is file not found,
    // unlike the path error that listFolder gives for a missing folder.
    EXPECT_FALSE(os::createFolder(env.path("x/y")));
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
}

TEST(OsFiles, TwoProcessesAppendingLoseNothing) {
    qm::testkit::TempEnv env;
    // The file does not exist yet, so both writers append with creation allowed and either of them
    // may be the one that makes it.
    const std::string p = env.path("log.txt");
    // Long lines, so that a torn or interleaved write would show.
    EXPECT_TRUE(qm::testkit::appendConcurrently(
        {'a', 'b'}, 300, 3000,
        [&](const std::string& line) { return os::appendToFile(p, line, true); }));
    const auto text = qm::testkit::readFileIfAny(p);
    ASSERT_TRUE(text);
    // The numbers repeat those given to the writers: two of them, 300 lines each, 3000 characters
    // a line. Change them together.
    EXPECT_TRUE(qm::testkit::allLinesArrived(*text, 2, 300, 3000));
}

TEST(OsFiles, AppendWithoutCreateNeedsTheFile) {
    qm::testkit::TempEnv env;
    EXPECT_FALSE(os::appendToFile(env.path("none"), "x", false));
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    // A refused append must not leave an empty file behind.
    EXPECT_FALSE(os::exists(env.path("none")));
}

TEST(OsFiles, RangeLocksOfTwoOpenFilesExcludeEachOther) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("r.dat");
    qm::testkit::writeFile(p, std::string(100, 'x'));
    // Both files are opened by one process, so the locks must belong to the open file: classic
    // fcntl record locks belong to the process and would never conflict here.
    os::File a = os::File::open(p, O_RDWR);
    os::File b = os::File::open(p, O_RDWR);
    ASSERT_TRUE(a.valid() && b.valid());
    // Offset 10 and length 10 cover bytes 10 to 19, so byte 15 is refused to b and byte 20 is the
    // first one free.
    ASSERT_TRUE(a.lockRange(10, 10, os::LockKind::Exclusive, false));
    EXPECT_FALSE(b.lockRange(15, 1, os::LockKind::Exclusive, false));
    EXPECT_EQ(os::lastError(), os::err::kLockViolation);
    EXPECT_TRUE(b.lockRange(20, 5, os::LockKind::Exclusive, false));  // next to it is free
    ASSERT_TRUE(a.unlockRange(10, 10));
    EXPECT_TRUE(b.lockRange(15, 1, os::LockKind::Exclusive, false));
}

TEST(OsFiles, ShortReadsLoopUntilTheEnd) {
    qm::testkit::TempEnv env;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    os::File reader(fds[0]);
    const pid_t c = fork();
    if (c == 0) {
        close(fds[0]);
        for (const char* part : {"ab", "cd", "ef"}) {
            (void)!write(fds[1], part, 2);
            // The pauses make it likely that the reader finds only two bytes at a time and has to
            // read again.
            usleep(2000);
        }
        // _exit keeps the child from running the rest of the test and the destructors it
        // inherited.
        _exit(0);
    }
    // The parent's copy of the write end has to be closed before reading. While it is open the
    // pipe never reports its end, and readFull, which asks for 10 bytes and gets 6, would wait
    // forever.
    close(fds[1]);
    char buf[16] = {};
    const auto n = reader.readFull(buf, 10);
    waitpid(c, nullptr, 0);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 6u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
}

TEST(OsFiles, SharingRulesHoldBetweenOpeners) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("shared.dat");
    qm::testkit::writeFile(p, "data");
    namespace share = os::share;
    // The flags say what an opener does itself, the share value what it lets others do. The check
    // runs both ways: in the fourth case the first opener allows reading, yet the second is
    // refused because it does not allow the writing that the first one already does.
    struct Case {
        int firstFlags;
        uint32_t firstShare;
        int secondFlags;
        uint32_t secondShare;
        bool secondOpens;
    };
    const Case cases[] = {
        {O_RDONLY, share::kNone, O_RDONLY, share::kRead, false},  // no sharing at all
        {O_RDONLY, share::kRead, O_RDONLY, share::kRead, true},   // shared reading
        {O_RDONLY, share::kRead, O_RDWR, share::kRead, false},    // a writer is not let in
        {O_RDWR, share::kRead, O_RDONLY, share::kRead, false},    // the second denies writing
        {O_RDWR, share::kRead, O_RDONLY, share::kRead | share::kWrite, true},
        {O_RDONLY, share::kRead | share::kWrite, O_WRONLY, share::kRead, true},
    };
    for (const auto& c : cases) {
        // Both files live for one pass of the loop, so their claims are gone before the next case
        // opens the same path.
        os::File first = os::File::openShared(p, c.firstFlags, 0600, c.firstShare);
        ASSERT_TRUE(first.valid());
        os::File second = os::File::openShared(p, c.secondFlags, 0600, c.secondShare);
        EXPECT_EQ(second.valid(), c.secondOpens) << c.firstShare << " " << c.secondShare;
        if (!c.secondOpens) {
            EXPECT_EQ(os::lastError(), os::err::kSharingViolation);
        }
    }
    // The rules end with the opener.
    {
        // The end of the block closes this file, after which an equally exclusive open must
        // succeed.
        os::File only = os::File::openShared(p, O_RDWR, 0600, share::kNone);
        ASSERT_TRUE(only.valid());
    }
    EXPECT_TRUE(os::File::openShared(p, O_RDWR, 0600, share::kNone).valid());
}

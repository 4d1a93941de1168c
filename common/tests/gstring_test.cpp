/*
 * Checks cGString, which holds one block of bytes and loads it from texts, memory, a taken-over
 * block or a file. A load replaces what was held, and emptying the object also closes a file that
 * a capped read left open. Writing replaces a file as a whole, while appending needs an existing
 * one and must work beside another process. The handle calls underneath are tested directly, with
 * two objects standing for two openers. Methods that can fail return 0, and a handle of 0 means
 * that none was opened.
 */
#include "common/gstring.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/os/files.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

using qm::common::cGString;
namespace fs = std::filesystem;

TEST(GString, LoadsFromTextsAndMemory) {
    cGString s;
    s.LoadString("   ");
    // Blanks alone count as no text, so not even the type is set.
    EXPECT_EQ(s.HaveString(), 0);
    EXPECT_EQ(s.M_LTYPE, 0);
    s.LoadString("abc  ");
    EXPECT_EQ(s.StringSize(), 3);
    EXPECT_EQ(s.M_LTYPE, cGString::kFixedText);
    EXPECT_STREQ(s.StringPtr(), "abc");
    // 3 characters and 2 zero bytes make 5; StringSize leaves the zero bytes out.
    EXPECT_EQ(s.M_STRINGPTR.size, 5);  // the data and two zero bytes
    s.LoadCString("abc  ");
    EXPECT_EQ(s.StringSize(), 5);  // trailing blanks kept
    EXPECT_EQ(s.M_LTYPE, cGString::kCText);
    const char block[] = {'a', '\0', 'b'};
    s.LoadMemory(block, 3);
    EXPECT_EQ(s.StringSize(), 3);
    // Compared with memcmp because the block has a zero byte inside, where a text comparison would
    // stop.
    EXPECT_EQ(std::memcmp(s.StringAddress(), block, 3), 0);
    for (int32_t bad : {0, -5}) {
        // A size of 0 or below is refused, but it still empties the object, so the content of the
        // load before must not remain.
        s.AllocateLoad("xyz", bad, 3);
        EXPECT_EQ(s.HaveString(), 0);
        EXPECT_EQ(s.StringSize(), 0);
    }
    s.DisposeOfString();
    EXPECT_EQ(s.StringPtr(), nullptr);
}

TEST(GString, GetStringFillsTheWholeTarget) {
    cGString s;
    s.LoadString("hello");
    qm::rt::FixedText<3> shortTarget;
    s.GetString(shortTarget);
    // Too long a text is cut without an error; too short a one is filled with blanks, so none of
    // the old z characters stay behind.
    EXPECT_EQ(shortTarget.raw(), "hel");
    qm::rt::FixedText<8> longTarget("zzzzzzzz");
    s.GetString(longTarget);
    EXPECT_EQ(longTarget.raw(), "hello   ");
    cGString empty;
    empty.GetString(longTarget);
    // An empty object still overwrites the target, so the earlier text can't be mistaken for a
    // result.
    EXPECT_EQ(longTarget.raw(), "        ");
}

TEST(GString, AttachTakesTheBlockOver) {
    cGString s;
    void* block = std::calloc(16, 1);
    // With a data length of 0 the object does not take the block, and the caller has to free it.
    s.AttachString(16, block, 0, 3);
    EXPECT_EQ(s.HaveString(), 0);
    std::free(block);  // still the caller's: freeing it again here must be safe
    char* mine = static_cast<char*>(std::calloc(16, 1));
    std::strcpy(mine, "doc");
    s.AttachString(16, mine, 3, 3);
    // The same address shows that the block is taken over and not copied, so the test must not
    // free it. The size stays that of the block, 16, not the 3 characters in use.
    EXPECT_EQ(s.StringPtr(), mine);
    EXPECT_EQ(s.M_STRINGPTR.size, 16);
    s.ResetString();  // frees it
    EXPECT_EQ(s.HaveString(), 0);
}

TEST(GString, LoadFileRefusesWhatIsNoOrdinaryFile) {
    qm::testkit::TempEnv env;
    qm::testkit::writeFile(env.path("empty.txt"), "");
    qm::testkit::writeFile(env.path(".hidden"), "data");
    fs::create_directories(env.path("folder"));
    cGString s;
    for (const char* p : {"missing.txt", "empty.txt", "folder", ".hidden"}) {
        // An empty file, a folder and a name that begins with a dot are refused like a missing
        // file.
        EXPECT_EQ(s.LoadFile(env.path(p), 0), 0) << p;
        EXPECT_EQ(s.HaveString(), 0) << p;
    }
}

TEST(GString, LoadFileReadsAWholeFileAndClosesIt) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("doc.xml");
    qm::testkit::writeFile(p, std::string(5000, 'd'));
    cGString s;
    ASSERT_EQ(s.LoadFile(p, 0), 1);
    EXPECT_EQ(s.StringSize(), 5000);
    EXPECT_EQ(s.M_LTYPE, cGString::kFile);
    EXPECT_EQ(s.M_READINGLARGEFILE, 0);
    EXPECT_EQ(s.M_FILEHANDLE, 0);
    EXPECT_EQ(s.M_BYTESTHISREAD, 5000u);
    // The byte after the data is zero, so a file can be read as a C text.
    EXPECT_EQ(s.StringPtr()[5000], '\0');
    s.DisposeOfString();
    EXPECT_EQ(s.M_BYTESTHISREAD, 5000u);  // emptying leaves the last count
    EXPECT_EQ(s.M_BYTESREAD, 0u);
}

TEST(GString, TheLargeFileCapReadsWholeSectors) {
    struct Case {
        int32_t size, maxKb, sector, read;
    } cases[] = {
        {5000, 1, 512, 1024}, {5000, 1, 4096, 4096}, {5000, 2, 1536, 1536},
        {5000, 1, 0, 5000},   {5000, 0, 512, 5000},  {800, 1, 512, 800},
    };
    // The cap in KB is rounded down to whole sectors, but to no less than one: 1 KB with 512 gives
    // 1024, with 4096 gives 4096, and 2 KB with 1536 gives 1536. A cap or a sector size of 0 turns
    // the limit off, and a file below the cap is read whole.
    for (const auto& c : cases) {
        EXPECT_EQ(cGString::CappedReadSize(c.size, c.maxKb, c.sector), c.read)
            << c.size << " " << c.maxKb << " " << c.sector;
    }
    qm::testkit::TempEnv env;
    const std::string p = env.path("big.log");
    std::string text;
    // A running alphabet instead of one letter, so that bytes read from the wrong place would
    // differ.
    for (int i = 0; i < 5000; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    qm::testkit::writeFile(p, text);
    cGString s;
    ASSERT_EQ(s.LoadFile(p, 1), 1);
    const int32_t sector = s.GetSectorSize(p);
    // A sector size of 0 would mean an uncapped read, and the checks below would no longer test
    // the cap.
    ASSERT_GT(sector, 0);
    // The sector size depends on the disk that holds the temporary folder, so the expected count
    // is computed, not written down.
    const int32_t expected = cGString::CappedReadSize(5000, 1, sector);
    EXPECT_EQ(s.StringSize(), expected);
    EXPECT_EQ(s.M_FILESIZE, 5000u);
    EXPECT_EQ(std::string(s.StringPtr(), static_cast<size_t>(expected)), text.substr(0, expected));
    EXPECT_EQ(s.M_READINGLARGEFILE, 1);
    const int32_t kept = s.M_FILEHANDLE;
    EXPECT_GT(kept, 0);  // the file stays open until the object is emptied
    char probe[4];
    EXPECT_EQ(s.ReadFileToULong(kept, probe, 4), 1);
    s.DisposeOfString();
    EXPECT_EQ(s.M_FILEHANDLE, 0);
    // The number is kept in a local variable, because M_FILEHANDLE is 0 by now; reading through it
    // must fail once the file is closed.
    EXPECT_EQ(s.ReadFileToULong(kept, probe, 4), 0);
}

TEST(GString, SectorSizeOfTheFoldersDisk) {
    qm::testkit::TempEnv env;
    cGString s;
    EXPECT_EQ(s.GetSectorSize(""), 0);
    EXPECT_EQ(s.GetSectorSize(env.path("x/y.txt")), 0);  // the folder does not exist
    // Only the folder must exist: y.txt itself is not there. A bare name stands for the current
    // folder.
    EXPECT_EQ(static_cast<uint32_t>(s.GetSectorSize(env.path("y.txt"))),
              qm::os::blockSize(env.root() + "/"));
    EXPECT_EQ(static_cast<uint32_t>(s.GetSectorSize("y.txt")), qm::os::blockSize("."));
}

TEST(GString, WriteToFileCreatesOrReplaces) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("out.xml");
    cGString s;
    ASSERT_EQ(s.WriteToFile(p), 1);  // nothing held: an empty file
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(fs::file_size(p), 0u);
    s.LoadCString("<doc/>");
    ASSERT_EQ(s.WriteToFile(p), 1);
    EXPECT_EQ(qm::testkit::readFile(p), "<doc/>");
}

TEST(GString, AFailingWriteLeavesTheOldFileIntact) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("keep.xml");
    qm::testkit::writeFile(p, "<old/>");
    // The child may not grow a file beyond 4 bytes, so its write must fail.
    EXPECT_EQ(qm::testkit::inChildWithFileLimit(4,
                                                [&] {
                                                    cGString s;
                                                    s.LoadCString("<new and longer/>");
                                                    return s.WriteToFile(p) == 0 ? 0 : 1;
                                                }),
              0);
    EXPECT_EQ(qm::testkit::readFile(p), "<old/>");
    // A partly written file left beside the old one would raise this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(env.root()), fs::directory_iterator()), 3);
}

TEST(GString, AppendNeedsAFileAndSomethingToAppend) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("trace.log");
    cGString s;
    s.LoadString("line");
    // The text is not lost into a new file: a missing target is an error, and none is created.
    EXPECT_EQ(s.AppendToFile(p), 0);
    EXPECT_FALSE(fs::exists(p));
    qm::testkit::writeFile(p, "first\n");
    cGString empty;
    EXPECT_EQ(empty.AppendToFile(p), 0);
    EXPECT_EQ(qm::testkit::readFile(p), "first\n");
    s.LoadCString("second\n");
    EXPECT_EQ(s.AppendToFile(p), 1);
    EXPECT_EQ(qm::testkit::readFile(p), "first\nsecond\n");
}

TEST(GString, TwoProcessesAppendingLoseNothing) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("scale.log");
    qm::testkit::writeFile(p, "");
    EXPECT_TRUE(
        qm::testkit::appendConcurrently({'x', 'y'}, 200, 2000, [&](const std::string& line) {
            // A new object for each line, so nothing but the file itself joins one append to the
            // next.
            cGString s;
            s.LoadCString(line.c_str());
            return s.AppendToFile(p) == 1;
        }));
    EXPECT_TRUE(qm::testkit::allLinesArrived(qm::testkit::readFile(p), 2, 200, 2000));
}

TEST(GString, FileHandlesOpenReadWriteLockAndSeek) {
    qm::testkit::TempEnv env;
    const std::string p = env.path("h.dat");
    cGString s;
    // Access 0 has a different default per method: writing here, reading in OpenExistingFile. The
    // refused read and the refused write below show that neither default grants both.
    const int32_t w = s.CreateOpenNewFile(p, 0);  // access 0: for writing
    ASSERT_GT(w, 0);
    EXPECT_EQ(s.WriteULongBuffer(w, "0123456789", 10), 1);
    uint32_t end = 0;
    EXPECT_EQ(s.SeekToEnd(w, end), 1);
    EXPECT_EQ(end, 10u);
    char buf[4];
    EXPECT_EQ(s.ReadFileToULong(w, buf, 4), 0);  // not opened for reading
    s.CloseFile(w);
    const int32_t r = s.OpenExistingFile(p, 0);  // access 0: for reading
    ASSERT_GT(r, 0);
    EXPECT_EQ(s.WriteULongBuffer(r, "x", 1), 0);
    EXPECT_EQ(s.ReadFileToULong(r, buf, 4), 1);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(s.M_BYTESTHISREAD, 4u);
    // Shared reading lets another reader in; a second opener without sharing is refused.
    cGString other;
    const int32_t r2 = other.OpenExistingFile(p, 0);
    EXPECT_GT(r2, 0);
    EXPECT_EQ(other.OpenExistingFile(p, 0, cGString::Sharing::None), 0);
    const int32_t rw =
        other.OpenExistingFile(p, cGString::kGenericWrite, cGString::Sharing::Reading);
    EXPECT_EQ(rw, 0);  // a writer is kept out while readers deny writing
    EXPECT_EQ(s.LockFile(r, 0, 5), 1);
    // Bytes 0 to 4 are locked and this asks for 4 and 5, so byte 4 alone is enough to refuse it.
    // The same request passes after the unlock.
    EXPECT_EQ(other.LockFile(r2, 4, 2), 0);
    EXPECT_EQ(s.UnlockFile(r, 0, 5), 1);
    EXPECT_EQ(other.LockFile(r2, 4, 2), 1);
    // Zero, a negative number and a number that was not handed out must give a plain 0.
    for (int32_t bad : {0, -1, 987654}) {
        EXPECT_EQ(s.WriteULongBuffer(bad, "x", 1), 0);
        EXPECT_EQ(s.LockFile(bad, 0, 1), 0);
        EXPECT_EQ(s.SeekToEnd(bad, end), 0);
    }
    // Both readers are closed before the file is made anew, since an open reader that denies
    // writing would keep the writer out, as rw showed.
    s.CloseFile(r);
    other.CloseFile(r2);
    // A new file replaces one of the same name.
    const int32_t again = s.CreateOpenNewFile(p, 0);
    ASSERT_GT(again, 0);
    s.CloseFile(again);
    EXPECT_EQ(fs::file_size(p), 0u);
    EXPECT_EQ(s.FileSize(p), 0);
    // FileExists takes a pattern too: "h.*" is met by h.dat.
    EXPECT_EQ(s.FileExists(env.path("h.*")), 1);
}

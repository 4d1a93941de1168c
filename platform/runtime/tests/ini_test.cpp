/*
 * Checks reading, writing and removing single keys of settings files, and the whole-file reading
 * and replacing used with them. Most tests lay out a file in a temporary folder of their own, make
 * a few calls and then compare a value, the exact bytes of the file or the names left in the
 * folder. A write either puts a complete new file in place or leaves the old one as it was. User
 * changes and most file size limits are tried in child processes, because they hold for a whole
 * process.
 */
#include "platform/runtime/ini.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

using qm::rt::iniRead;
using qm::rt::iniRemove;
using qm::rt::iniWrite;
using qm::testkit::fileMode;
using qm::testkit::readFile;
using qm::testkit::TempFolder;
using qm::testkit::writeFile;

// Lines written by hand are read trimmed, so a value with blanks at its ends, or with quotes of
// its own, has to be written in a form that reading can tell from a plain one.
TEST(Ini, ValuesComeBackExactly) {
    const std::vector<std::string> values = {
        "plain",
        "trailing blanks   ",
        "   leading blanks",
        "  both  ",
        " ",
        "",
        "a=b=c",
        "\"quoted\"",
        "\"",
        "\"half",
        "tab\t",
        "semi;colon",
        "[not a section]",
        "# not a remark",
        "-8 40",
        "C:\\Program Files\\Suite\\",
    };
    TempFolder dir;
    const std::string ini = dir.file("Values.ini");
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(iniWrite(ini, "Values", "Key" + std::to_string(i), values[i])) << i;
    }
    // Reading starts after the last write, so a later write that harmed an earlier key shows too.
    // The default differs from all the values, which tells a lost key from an empty value.
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(iniRead(ini, "Values", "Key" + std::to_string(i), "<default>"), values[i])
            << "value " << i << " [" << values[i] << "]";
    }
}

TEST(Ini, MissingFileSectionOrKeyGivesTheDefault) {
    TempFolder dir;
    const std::string ini = dir.file("Some.ini");
    EXPECT_EQ(iniRead(ini, "Quillmark", "Cabinet", "dflt"), "dflt") << "no file";
    // A missing folder is treated like a missing file: the caller gets its default and no error.
    EXPECT_EQ(iniRead(dir.file("no/such/folder.ini"), "S", "K", "0"), "0") << "no folder";
    EXPECT_FALSE(std::filesystem::exists(ini)) << "reading creates nothing";

    writeFile(ini, "[Quillmark]\nCabinet=/srv/cab\nEmpty=\n");
    EXPECT_EQ(iniRead(ini, "Other", "Cabinet", "dflt"), "dflt") << "no section";
    EXPECT_EQ(iniRead(ini, "Quillmark", "PrivateDir", "dflt"), "dflt") << "no key";
    // The key is there, so its empty value counts and the default does not.
    EXPECT_EQ(iniRead(ini, "Quillmark", "Empty", "dflt"), "") << "a key with an empty value";
    EXPECT_EQ(iniRead(ini, "Quillmark", "Cabinet"), "/srv/cab");
    EXPECT_EQ(iniRead(dir.path(), "Quillmark", "Cabinet", "d"), "d") << "a folder is no file";
}

TEST(Ini, SectionsAndKeysIgnoreCaseAndSurroundingBlanks) {
    TempFolder dir;
    const std::string ini = dir.file("Case.ini");
    writeFile(ini,
              "; remark\n"
              "[ Quillmark ]\n"
              "  PrivateDir = /home/u/priv\n"
              "Cabinet=/first\n"
              "CABINET=/second\n"
              "[Quillmark]\n"
              "NetCabinet=/in/second/section\n");
    EXPECT_EQ(iniRead(ini, "QUILLMARK", "privatedir"), "/home/u/priv");
    EXPECT_EQ(iniRead(ini, "quillmark ", " PRIVATEDIR"), "/home/u/priv");
    EXPECT_EQ(iniRead(ini, "Quillmark", "Cabinet"), "/first") << "the first key counts";
    // NetCabinet stands in the second section of the same name, and lookup does not go on to it
    // when the first one lacks the key.
    EXPECT_EQ(iniRead(ini, "Quillmark", "NetCabinet", "none"), "none")
        << "the first section counts";

    // Writing with another case replaces the key rather than adding a second one.
    ASSERT_TRUE(iniWrite(ini, "QUILLMARK", "privatedir", "/new"));
    EXPECT_EQ(iniRead(ini, "Quillmark", "PrivateDir"), "/new");
    const std::string text = readFile(ini);
    EXPECT_EQ(text.find("/home/u/priv"), std::string::npos);
    // The name differs in case alone, so the write must find the existing section and not add its
    // own spelling.
    EXPECT_EQ(text.find("[QUILLMARK]"), std::string::npos) << "no second section made";
}

TEST(Ini, WritingCreatesFileSectionAndKeyAndKeepsEverythingElse) {
    TempFolder dir;
    const std::string ini = dir.file("Keep.ini");
    ASSERT_TRUE(iniWrite(ini, "First", "A", "1"));
    EXPECT_EQ(readFile(ini), "[First]\nA=1\n");

    writeFile(ini, "; kept remark\n[First]\nA=1\n\n[Second]\nX = spaced \n");
    ASSERT_TRUE(iniWrite(ini, "First", "B", "2"));    // a new key in an existing section
    ASSERT_TRUE(iniWrite(ini, "Third", "C", "3"));    // a new section
    ASSERT_TRUE(iniWrite(ini, "First", "A", "one"));  // a changed key
    // B goes behind the last key of its section, before the blank line, and the new section to the
    // end of the file. The blanks around "spaced" survive, because lines that are not written to
    // are copied as they stand.
    EXPECT_EQ(readFile(ini),
              "; kept remark\n[First]\nA=one\nB=2\n\n[Second]\nX = spaced \n[Third]\nC=3\n");
    EXPECT_EQ(iniRead(ini, "Second", "X"), "spaced") << "a hand-written line reads trimmed";
}

TEST(Ini, AWriteThatChangesNothingLeavesTheFileInPlace) {
    TempFolder dir;
    const std::string ini = dir.file("Same.ini");
    writeFile(ini, "[First]\nA=1\n");
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    ASSERT_TRUE(iniWrite(ini, "First", "A", "1"));
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    // A replacement is a new file made while the old one still exists, so it would have another
    // inode number. The same number shows that nothing was put in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(readFile(ini), "[First]\nA=1\n");
    // A changed value still replaces it.
    ASSERT_TRUE(iniWrite(ini, "First", "A", "2"));
    EXPECT_EQ(readFile(ini), "[First]\nA=2\n");
}

TEST(Ini, RemovingTakesOutTheKeyLineAndNothingElse) {
    TempFolder dir;
    const std::string ini = dir.file("Take.ini");
    writeFile(ini, "; kept\n[First]\nA=1\nB=2\n\n[Second]\nB=3\n");
    // Section and key are matched without case or outer blanks, as in reading. The B of the second
    // section must stay.
    ASSERT_TRUE(iniRemove(ini, " first ", "b"));
    EXPECT_EQ(readFile(ini), "; kept\n[First]\nA=1\n\n[Second]\nB=3\n");
    EXPECT_EQ(iniRead(ini, "First", "B", "gone"), "gone");

    // Nothing to take out: the file is neither changed nor created.
    ASSERT_TRUE(iniRemove(ini, "Third", "C"));
    EXPECT_EQ(readFile(ini), "; kept\n[First]\nA=1\n\n[Second]\nB=3\n");
    // Removing what is not there counts as success, even without a file. An empty key is refused
    // all the same, as the last line shows.
    EXPECT_TRUE(iniRemove(dir.file("None.ini"), "First", "A"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("None.ini")));
    EXPECT_FALSE(iniRemove(ini, "First", ""));
}

TEST(Ini, CrLfFilesAreReadAndKeepTheirLineEnds) {
    TempFolder dir;
    const std::string ini = dir.file("Dos.ini");
    writeFile(ini, "[Quillmark]\r\nCabinet=D:\\Cab\r\nTrail=x  \r\n");
    EXPECT_EQ(iniRead(ini, "Quillmark", "Cabinet"), "D:\\Cab");
    EXPECT_EQ(iniRead(ini, "Quillmark", "Trail"), "x") << "no CR in the value";

    ASSERT_TRUE(iniWrite(ini, "Quillmark", "PrivateDir", "P:"));
    // The added line takes the CR LF of the lines around it, and the blanks behind x stay in the
    // file although reading drops them.
    EXPECT_EQ(readFile(ini), "[Quillmark]\r\nCabinet=D:\\Cab\r\nTrail=x  \r\nPrivateDir=P:\r\n");
}

TEST(Ini, NewFilesAreForTheOwnerOnlyAndOldFilesKeepTheirMode) {
    TempFolder dir;
    const std::string fresh = dir.file("New.ini");
    // With a mask of 0 nothing is taken from the requested mode, so 0600 must come from the write
    // itself. The old mask is put back before the first assertion, since a failing one leaves the
    // test at once.
    const mode_t oldMask = ::umask(0);  // even a permissive umask must not widen it
    const bool wrote = iniWrite(fresh, "S", "K", "V");
    ::umask(oldMask);
    ASSERT_TRUE(wrote);
    EXPECT_EQ(fileMode(fresh), 0600u);

    const std::string shared = dir.file("Shared.ini");
    writeFile(shared, "[S]\nK=old\n");
    ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
    ASSERT_TRUE(iniWrite(shared, "S", "K", "new"));
    // The new value arrives in a new file, so the mode of the old one has to be carried over;
    // otherwise other users could no longer read it.
    EXPECT_EQ(fileMode(shared), 0644u);
}

TEST(Ini, ReplaceLeavesNoTemporaryFile) {
    TempFolder dir;
    const std::string ini = dir.file("Atomic.ini");
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(iniWrite(ini, "S", "K" + std::to_string(i % 3), std::to_string(i)));
    }
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"Atomic.ini"}));
    // The keys go round K0, K1, K2, and the last i with remainder 1 is 19.
    EXPECT_EQ(iniRead(ini, "S", "K1"), "19");
}

TEST(Ini, AShortWriteFailsAndLeavesTheOldFileWhole) {
    TempFolder dir;
    const std::string ini = dir.file("Big.ini");
    const std::string before = "[S]\nK=old\n";
    writeFile(ini, before);

    // Let the process write no file bigger than 4 KiB: the replacement is cut short.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored, it lets the write past the limit fail with
    // an error, which is the case to be tested.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The soft limit alone is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The value alone is 10000 bytes, so the new file cannot be completed under a limit of 4096.
    const bool wrote = iniWrite(ini, "S", "Huge", std::string(10000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal are both back before the checks, so a failure there cannot carry them into
    // later tests.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wrote);
    EXPECT_EQ(readFile(ini), before);
    // The piece that was written must be gone as well, not left beside the old file.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"Big.ini"}));
}

TEST(Ini, WritesThatAnIniLineCannotHoldAreRefused) {
    struct Case {
        const char* what;
        std::string section, key, value;
    };
    // Each of these would change how the file reads. The value with a line break would add a
    // second key, Injected, and the key "[K" would start a section. The NUL case gives its length,
    // because a plain C string would end at the NUL.
    const std::vector<Case> cases = {
        {"line break in value", "S", "K", "a\nInjected=1"},
        {"CR in value", "S", "K", "a\rb"},
        {"line break in key", "S", "K\n[Other]", "v"},
        {"= in key", "S", "K=V", "v"},
        {"key reads as section", "S", "[K", "v"},
        {"key reads as remark", "S", ";K", "v"},
        {"blank key", "S", "  ", "v"},
        {"blank section", " ", "K", "v"},
        {"] in section", "S]x", "K", "v"},
        {"line break in section", "S\nK=v", "K", "v"},
        {"NUL in value", "S", "K", std::string("a\0b", 3)},
    };
    TempFolder dir;
    const std::string ini = dir.file("Safe.ini");
    writeFile(ini, "[S]\nK=kept\n");
    for (const auto& c : cases) {
        EXPECT_FALSE(iniWrite(ini, c.section, c.key, c.value)) << c.what;
    }
    // Checked once after all the refusals: not one of them may have touched the file.
    EXPECT_EQ(readFile(ini), "[S]\nK=kept\n");
    // A write makes a missing file but not a missing folder.
    EXPECT_FALSE(iniWrite(dir.file("missing/folder/X.ini"), "S", "K", "v"));
}

// A write reads the file, changes one key and puts the whole text back. If two writers overlapped
// there, the later one would drop the key of the earlier, so writers in one process have to take
// turns.
TEST(Ini, ConcurrentWritersLoseNothing) {
    TempFolder dir;
    const std::string ini = dir.file("Busy.ini");
    constexpr int kThreads = 6;
    constexpr int kEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Results are not looked at here. A write that failed or was overwritten shows below
            // as a key that reads as empty.
            for (int i = 0; i < kEach; ++i) {
                iniWrite(ini, "T" + std::to_string(t), "K" + std::to_string(i), std::to_string(i));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(iniRead(ini, "T" + std::to_string(t), "K" + std::to_string(i)),
                      std::to_string(i));
        }
    }
}

// One program per path writes `each` keys of its own section at the same time as the others;
// gives how many of all those keys `ini` holds afterwards.
int keysKeptByProgramsWritingAtOnce(const std::string& ini, const std::vector<std::string>& paths,
                                    int each) {
    std::vector<pid_t> children;
    for (size_t p = 0; p < paths.size(); ++p) {
        const pid_t pid = ::fork();
        // The child ends with _exit, so it neither goes on with the test nor runs destructors and
        // exit handlers, such as the removal of the temporary folder its parent still uses.
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < each; ++i) {
                // The write stands to the left of the &&, so it is still made after an earlier one
                // has failed.
                ok =
                    iniWrite(paths[p], "P" + std::to_string(p), "K" + std::to_string(i), "v") && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        EXPECT_GE(pid, 0);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // All the children are waited for before any key is counted, so the count sees the final
        // file.
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int found = 0;
    for (size_t p = 0; p < paths.size(); ++p) {
        for (int i = 0; i < each; ++i) {
            // A key that was kept adds 1 and a lost one 0, as its default is the empty text.
            found += iniRead(ini, "P" + std::to_string(p), "K" + std::to_string(i)) == "v";
        }
    }
    return found;
}

TEST(Ini, ProgramsWritingOneFileAtOnceLoseNothing) {
    TempFolder dir;
    const std::string ini = dir.file("Shared.ini");
    EXPECT_EQ(keysKeptByProgramsWritingAtOnce(ini, {ini, ini, ini, ini}, 25), 4 * 25);
    // Nothing that the writers use to keep apart may stay behind in the folder.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"Shared.ini"}));
}

TEST(Ini, WritersThroughALinkAndTheRealPathLoseNothing) {
    TempFolder dir;
    const std::string ini = dir.file("Shared.ini");
    std::filesystem::create_directory(dir.file("other"));
    const std::string link = dir.file("other/Shared.ini");
    std::filesystem::create_symlink(ini, link);
    // The file exists before the programs start, so the link has a target from the first write on.
    ASSERT_TRUE(iniWrite(ini, "Start", "K", "v"));
    // Two spellings of one file must lead to the same exclusion. If each path were guarded on its
    // own, the two programs would overwrite each other and fewer than 300 keys would be left.
    EXPECT_EQ(keysKeptByProgramsWritingAtOnce(ini, {ini, link}, 150), 2 * 150);
    // A replacement put at the path as given would have turned the link into a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST(FileReplace, ReadsWholeFilesAndTellsMissingFromFailed) {
    TempFolder dir;
    // Filled beforehand, to show that a failed read clears the text and leaves no old content to
    // be taken for the file's.
    std::string out = "stale";
    EXPECT_EQ(qm::rt::readWholeFile(dir.file("none"), out), qm::rt::ReadResult::Missing);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(qm::rt::readWholeFile(dir.path(), out), qm::rt::ReadResult::Failed) << "a folder";

    const std::string big(200000, 'q');  // more than one read's worth
    ASSERT_TRUE(qm::rt::replaceFile(dir.file("big"), big));
    EXPECT_EQ(qm::rt::readWholeFile(dir.file("big"), out), qm::rt::ReadResult::Ok);
    EXPECT_EQ(out, big);
}

// Settings files that are no settings files: each reads as its defaults at once, is said once
// in a message naming it, and is left as it is by a write.
TEST(Ini, AFileThatIsNoSettingsFileReadsAsTheDefaultsAndIsSaidOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        // The words that must follow the path in the message.
        const char* said;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "is not a regular file"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         "is a folder"},
        {"a file larger than any settings file",
         [](const std::string& p) {
             // The file starts with a proper section and key and is 8 bytes over the limit.
             // Reading must still give the default: a file that is too large is not used in part.
             writeFile(p, "[S]\nK=v\n" + std::string(qm::rt::kLargestSettingsFile, ';'));
         },
         "is larger than 1048576 bytes"},
        {"a link to another user's file",
         [](const std::string& p) {
             const std::string theirs = p + ".theirs";
             // The value differs from the default asked for below, so reading through the link
             // would show.
             writeFile(theirs, "[S]\nK=theirs\n");
             // Another user's: as root, nobody's; else root's own file.
             if (::geteuid() == 0) {
                 // The super-user's own file would not count as another user's, so it is given
                 // away first. Any other user can link to a file of root's instead.
                 ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
                 std::filesystem::create_symlink(theirs, p);
             } else {
                 std::filesystem::create_symlink("/etc/hostname", p);
             }
         },
         "is a link to another user's file"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string path = dir.file("Steelyard.Ini");
        c.make(path);
        std::vector<qm::rt::MessageRequest> said;
        const qm::rt::ScopedMessageHook hook([&](const qm::rt::MessageRequest& r) {
            said.push_back(r);
            return qm::rt::Button::Ok;
        });
        // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
        // plain open would hang the test.
        EXPECT_EQ(iniRead(path, "S", "K", "dflt"), "dflt") << c.name;
        EXPECT_EQ(iniRead(path, "S", "Other", "2"), "2") << c.name;
        // Two reads with different keys have been made by now, and the second must stay silent.
        ASSERT_EQ(said.size(), 1u) << c.name << ": once per file";
        EXPECT_NE(said[0].text.find(path + " " + c.said), std::string::npos) << said[0].text;
        EXPECT_NE(said[0].text.find("default settings"), std::string::npos) << said[0].text;
        // A write leaves it as it is (it never puts a file in the place of a FIFO).
        const auto kind = std::filesystem::symlink_status(path).type();
        // Writing must be refused too. The status is taken without following links, so a link
        // replaced by a plain file would be noticed.
        EXPECT_FALSE(iniWrite(path, "S", "K", "new")) << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << c.name;
    }
}

// A settings file that cannot be written (a full disk, here a file size limit) is said once,
// naming it; the program goes on.
TEST(Ini, SettingsThatCannotBeSavedAreSaidOnceWithWhere) {
    TempFolder dir;
    const std::string path = dir.file("TariffDesk.ini");
    // Written before the limit applies, as its 8 bytes are already more than the child may write.
    writeFile(path, "[S]\nK=v\n");
    const int status = qm::testkit::inChildWithFileLimit(4, [&] {
        std::vector<qm::rt::MessageRequest> said;
        const qm::rt::ScopedMessageHook hook([&](const qm::rt::MessageRequest& r) {
            said.push_back(r);
            return qm::rt::Button::Ok;
        });
        const bool first = iniWrite(path, "Places", "Main", "10,10,400,300");
        // The second write fails like the first but must add no message: failures of one file are
        // told once, whichever key was to be saved.
        const bool second = iniWrite(path, "Places", "Other", "1,1,2,2");
        // The child can report no more than its exit status, so 1 stands for a wrong result or
        // count and 2 for a wrong text.
        if (first || second || said.size() != 1) {
            return 1;
        }
        return said[0].text.starts_with("The settings could not be saved in " + path + ": ") ? 0
                                                                                             : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), "[S]\nK=v\n");
}

// What keeps the settings from being saved is named: a folder that is missing or no folder
// (a home that could not be made), or the disk full.
TEST(Ini, SettingsThatCannotBeSavedNameTheFolderAndTheReason) {
    TempFolder dir;
    // A plain file where the path needs a folder gives "Not a directory", a different reason from
    // a folder that is missing.
    writeFile(dir.file("plain"), "not a folder");
    const struct {
        std::string path;
        size_t fileLimit;  // 0: none
        std::string reason;
    } cases[] = {
        {dir.file("gone/TariffDesk.ini"), 0,
         "the folder " + dir.file("gone") + " cannot be used: No such file or directory."},
        {dir.file("plain/quillmark/TariffDesk.ini"), 0,
         "the folder " + dir.file("plain/quillmark") + " cannot be used: Not a directory."},
        {dir.file("TariffDesk.ini"), 4, "File too large."},
    };
    for (const auto& c : cases) {
        // Runs in the child, where the message can be collected and checked. The result of the
        // write is left aside here, since the wording is what counts.
        const auto save = [&] {
            std::vector<qm::rt::MessageRequest> said;
            const qm::rt::ScopedMessageHook hook([&](const qm::rt::MessageRequest& r) {
                said.push_back(r);
                return qm::rt::Button::Ok;
            });
            iniWrite(c.path, "Places", "Main", "10,10,400,300");
            // The text must begin with path and reason in this order; what follows is left open.
            return said.size() == 1 &&
                           said[0].text.starts_with("The settings could not be saved in " + c.path +
                                                    ": " + c.reason)
                       ? 0
                       : 1;
        };
        const int status = c.fileLimit == 0 ? qm::testkit::inChild(save)
                                            : qm::testkit::inChildWithFileLimit(c.fileLimit, save);
        EXPECT_EQ(status, 0) << c.path;
    }
}

// A folder that cannot be made is named with the folder above it that refuses it, however
// many levels are missing between them (a read-only home under ~/.local/share/quillmark). The
// refusal is a user's: the super-user is let in everywhere, so the child becomes nobody.
TEST(FileReplace, AFolderThatCannotBeMadeNamesTheFolderAboveThatRefusesIt) {
    TempFolder dir;
    const std::string home = dir.file("home");
    std::filesystem::create_directory(home);
    // The child may run as another user and has to pass through this folder. If it could not, the
    // refusal would come from here and not from the home below.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    // Everyone may list and enter the home but not write in it, so making a folder there fails
    // with "Permission denied".
    std::filesystem::permissions(home, std::filesystem::perms(0555));
    // A folder the user may write, whatever user runs the test.
    const std::string free = dir.file("free");
    std::filesystem::create_directory(free);
    if (::geteuid() == 0) {
        // After the change of user the child must be able to write here. The missing folders could
        // then be made, so the third case expects no refusal behind the fault.
        ASSERT_EQ(::chown(free.c_str(), 65534, 65534), 0);
    }
    // The home is named in both of the first two cases, although one level is missing below it in
    // the first and three in the second.
    const std::string refused = ", and it cannot be made in " + home + ": Permission denied";
    const struct {
        std::string folder;
        std::string fault;
    } cases[] = {
        {home + "/quillmark", "cannot be used: No such file or directory" + refused},
        {home + "/.local/share/quillmark", "cannot be used: No such file or directory" + refused},
        {free + "/.local/share/quillmark", "cannot be used: No such file or directory"},
        {home, "may not be written: Permission denied"},
    };
    for (const auto& c : cases) {
        const int status = qm::testkit::inChild([&] {
            // Giving up the super-user's rights cannot be undone, hence the child. Its own code 3
            // keeps a failed change of user apart from a wrong text.
            if (::geteuid() == 0 && ::setuid(65534) != 0) {
                return 3;
            }
            return qm::rt::folderFault(c.folder) == c.fault ? 0 : 1;
        });
        // The text added to a failure is worked out in the parent. Run by the super-user, it can
        // differ from what the child saw.
        EXPECT_EQ(status, 0) << c.folder << ": " << qm::rt::folderFault(c.folder);
    }
}

TEST(FileReplace, OnlyRegularFilesOfBoundedSizeAreReadWhole) {
    TempFolder dir;
    std::string out = "stale";
    std::string problem;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(qm::rt::readWholeFile(fifo, out, 100, &problem), qm::rt::ReadResult::Failed);
    EXPECT_EQ(problem, "is not a regular file");
    // This source never ends, so reading up to the end would not return.
    EXPECT_EQ(qm::rt::readWholeFile("/dev/zero", out, 100, &problem), qm::rt::ReadResult::Failed);
    EXPECT_TRUE(out.empty());

    writeFile(dir.file("ten"), "0123456789");
    // The bound is inclusive: ten bytes pass a limit of 10 and fail one of 9.
    EXPECT_EQ(qm::rt::readWholeFile(dir.file("ten"), out, 10, &problem), qm::rt::ReadResult::Ok);
    EXPECT_EQ(out, "0123456789");
    EXPECT_EQ(qm::rt::readWholeFile(dir.file("ten"), out, 9, &problem), qm::rt::ReadResult::Failed);
    EXPECT_EQ(problem, "is larger than 9 bytes");
    EXPECT_TRUE(out.empty());
    // A file that says it is empty is read to its end all the same.
    EXPECT_EQ(qm::rt::readWholeFile("/proc/self/stat", out), qm::rt::ReadResult::Ok);
    // Files under /proc commonly report a size of 0, so a reader that went by the size would give
    // an empty text here.
    EXPECT_FALSE(out.empty());
}

TEST(FileReplace, ALinkedFileIsReplacedBehindItsLink) {
    TempFolder dir;
    writeFile(dir.file("real.ini"), "old");
    std::filesystem::create_symlink(dir.file("real.ini"), dir.file("link.ini"));
    // The link has to be followed before the new file is put in place. Otherwise link.ini would
    // become a plain file and real.ini would keep the old text.
    ASSERT_TRUE(qm::rt::replaceFile(dir.file("link.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(readFile(dir.file("real.ini")), "new");
}

TEST(FileReplace, PiecesReplaceTheFileOnlyOnCommit) {
    TempFolder dir;
    const std::string path = dir.file("out.xml");
    writeFile(path, "old");
    {
        // The pieces are gathered away from the path until the commit. Leaving the block without
        // one drops them, along with any file they were held in.
        qm::rt::FileReplacement out(path);
        ASSERT_TRUE(out.ready());
        ASSERT_TRUE(out.write("one "));
        ASSERT_TRUE(out.write("two"));
        EXPECT_EQ(readFile(path), "old") << "nothing in place before the commit";
    }
    EXPECT_EQ(readFile(path), "old") << "dropped without a commit";
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.xml"}));

    qm::rt::FileReplacement out(path);
    ASSERT_TRUE(out.write("one ") && out.write("two"));
    // The commit puts both pieces in place as one file, and from then on the object is closed to
    // writing.
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readFile(path), "one two");
    EXPECT_FALSE(out.write("late")) << "a committed replacement takes no more bytes";
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.xml"}));
    // A missing folder is known at construction, so a caller can ask ready() before producing any
    // output.
    EXPECT_FALSE(qm::rt::FileReplacement(dir.file("no/such/folder/x")).ready());
}

/*
 * Checks cWinAPI end to end against real files, child processes, shared memory and a
 * pseudo-terminal, and against a headless window port where windows are concerned. A last argument
 * of 1 asks a call for an error box, and a HookRecorder catches the boxes so that caption and text
 * can be compared. The document opener and the window port are settings outside the class, so a
 * test that replaces one keeps the old one and puts it back before it ends. A failed call is told
 * by its return value first and by the last-error number second, which has to be read before
 * another call changes it.
 */
#include "common/win_api.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/os/error.hpp"
#include "platform/os/files.hpp"
#include "platform/os/process.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

using namespace qm::common;
namespace fs = std::filesystem;

namespace {

// A program that writes its arguments, one a line, into the file named by ARGS_OUT.
std::string argumentRecorder(const qm::testkit::TempEnv& env) {
    const std::string script = env.path("record.sh");
    // The quoted "$@" keeps an argument with blanks on one line, so the file shows where each
    // argument began and ended. The redirection empties the file even when there are no arguments,
    // which lets an empty file prove that the program ran.
    qm::testkit::writeFile(
        script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGS_OUT\"\n");
    // Without the execute permission ShellOpen would take the script for a document and hand it to
    // the opener.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

}  // namespace

TEST(WinApi, FileAndFolderQueries) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    qm::testkit::writeFile(env.path("a.txt"), "x");
    fs::create_directories(env.path("dir"));
    EXPECT_EQ(api.FileExists(env.path("a.txt"), 0), 1);
    EXPECT_EQ(api.FileExists(env.path("dir"), 0), 1);  // a folder is found too
    // FileExists is a search by pattern, so a wildcard counts as found when at least one name
    // matches.
    EXPECT_EQ(api.FileExists(env.path("*.txt"), 0), 1);
    EXPECT_EQ(api.FileExists(env.path("b.txt"), 0), 0);
    EXPECT_EQ(api.DirectoryExists(env.path("a.txt"), 0), 0);
    // DirectoryExists takes one closing slash off before it searches, so both spellings find the
    // folder.
    EXPECT_EQ(api.DirectoryExists(env.path("dir/"), 0), 1);
    EXPECT_EQ(api.DirectoryExists(env.path("dir"), 0), 1);
    // Just one slash goes, even when several stand at the end.
    EXPECT_EQ(api.RemoveBS("/a//"), "/a/");
    EXPECT_EQ(api.RemoveBS(""), "");
    EXPECT_EQ(api.CreateDirectory(env.path("dir/new"), 0), 1);
    // A folder is made one level at a time; a missing parent is a failure and is not created on
    // the way.
    EXPECT_EQ(api.CreateDirectory(env.path("no/such/new"), 0), 0);
}

TEST(WinApi, FindFirstFileFillsTheRecordOnlyWhenGiven) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    // 70000 does not fit in 16 bits, so a size cut to a short number would show up below.
    qm::testkit::writeFile(env.path("data.bin"), std::string(70000, 'x'));
    WIN32_FIND_DATATYPE data;
    const LONG h = api.FindFirstFile(env.path("data.*"), &data, 0);
    ASSERT_GT(h, 0);
    EXPECT_STREQ(data.CFILENAME, "data.bin");
    EXPECT_EQ(data.NFILESIZELOW, 70000u);
    // The normal attribute stands alone: it is reported when the entry is no folder, not hidden
    // and not read-only.
    EXPECT_EQ(data.DWFILEATTRIBUTES, winfile::kAttributeNormal);
    // The upper half counts units of 2^32 steps of 100 nanoseconds, about 429 seconds each since
    // 1601, so a present-day time cannot leave it at 0.
    EXPECT_GT(data.FTLASTWRITETIME.DWHIGHDATETIME, 0u);
    EXPECT_EQ(api.FindClose(h, 0), 1);
    // The first close removed the handle, so the same number is now refused.
    EXPECT_EQ(api.FindClose(h, 0), 0);
    const LONG h2 = api.FindFirstFile(env.path("data.bin"), nullptr, 0);
    EXPECT_GT(h2, 0);
    api.FindClose(h2, 0);
    // A search fails with -1, where the other calls that give out handles fail with 0.
    EXPECT_EQ(api.FindFirstFile(env.path("none.*"), nullptr, 0), -1);
}

TEST(WinApi, FailuresShowTheErrorBoxOnlyWhenAsked) {
    qm::testkit::TempEnv env;
    qm::rt::HookRecorder rec;
    const cWinAPI api;
    // 12345 was never given out as a handle. With displayError 0 the failure shows in the return
    // value alone.
    EXPECT_EQ(api.WaitForObject(12345, 10, 0), 0);
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(api.WaitForObject(12345, 10, 1), 0);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, "Error Wait For Single Objects");
    // The box text is the message for the error followed by its number in brackets.
    EXPECT_EQ(rec.messages()[0].text, "Invalid Handle (6)");
    EXPECT_EQ(rec.messages()[0].icon, qm::rt::Icon::Question);
    rec.clear();
    EXPECT_EQ(api.CreateFile(env.path("missing"), winfile::kGenericRead, 0, nullptr,
                             winfile::kOpenExisting, 0, 0, 1),
              0);  // never -1
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, "Error Creating File");
    EXPECT_EQ(rec.messages()[0].text, "File Not Found (2)");
    rec.clear();
    api.CloseHandle(777, 1);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, "Error Closing Object Handle");
    // With no error recorded no box appears unless it must.
    rec.clear();
    qm::os::setLastError(0);
    api.DisplayLastErrorMessage("Title", 0);
    EXPECT_TRUE(rec.messages().empty());
    // The forced box appears although the error number is 0, and the blanks that pad the title are
    // cut off.
    api.DisplayLastErrorMessage("Title  ", 1);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, "Title");
    EXPECT_EQ(api.GetLastErrorMessage(183).view(), "Cannot create it, it already exists");
    // A number without a known message gives blank text, not a failure.
    EXPECT_TRUE(api.GetLastErrorMessage(999999).blank());
}

TEST(WinApi, ProgramsStartWithTheirArgumentsAndAreWaitedFor) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    const std::string program = argumentRecorder(env);
    const std::string out = env.path("args.txt");
    env.set("ARGS_OUT", out);
    // The arguments are split into words without a shell: the quoted pair arrives as one argument,
    // and $(three) arrives as typed instead of being run as a command.
    ASSERT_EQ(api.RunProgramWait(program, "one \"two words\" $(three)", 1, 0), 1);
    EXPECT_EQ(qm::testkit::readFile(out), "one\ntwo words\n$(three)\n");
    ASSERT_EQ(api.RunProgramWait(program + "   ", "", 1, 0), 1);  // the program alone
    EXPECT_EQ(qm::testkit::readFile(out), "");
    // The 0 means that the program could not be started. The exit status of a program that did run
    // is not reported.
    EXPECT_EQ(api.RunProgramWait(env.path("nothing"), "x", 1, 0), 0);
}

TEST(WinApi, CreateProcessInAFolderAndWaitWithATimeLimit) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    STARTUPINFO si;
    PROCESS_INFORMATION pi;
    ASSERT_EQ(api.CreateProcess("/bin/sleep", "5", "", 0, 1, si, pi, 0), 1);
    EXPECT_GT(pi.HPROCESS, 0);
    EXPECT_GT(pi.HTHREAD, 0);
    // 20 milliseconds is far less than the 5 second sleep, so the wait must run into its limit and
    // answer 0.
    EXPECT_EQ(api.WaitForObject(pi.HPROCESS, 20, 0), 0);  // still running
    // Ending the child here saves the test from sitting out the remaining seconds.
    kill(static_cast<pid_t>(pi.DWPROCESSID), SIGTERM);
    // The wait goes through the thread handle this time, which stands for the same process.
    EXPECT_EQ(api.WaitForObject(pi.HTHREAD, 5000, 0), 1);
    api.CloseHandle(pi.HPROCESS, 0);
    api.CloseHandle(pi.HTHREAD, 0);
    // The flag before the output records is noFolder; 0 makes the given folder the working folder.
    // The shell runs here only because it is itself the program asked for, and the quoted words
    // reach it as the single argument after -c.
    ASSERT_EQ(api.CreateProcess("/bin/sh", "-c \"pwd > where.txt\"", env.root(), 0, 0, si, pi, 0),
              1);
    EXPECT_EQ(api.WaitForObject(pi.HPROCESS, static_cast<LONG>(winfile::kInfinite), 0), 1);
    EXPECT_EQ(qm::testkit::readFile(env.path("where.txt")), env.root() + "\n");
}

TEST(WinApi, ShellOpenStartsProgramsAndHandsDocumentsToTheOpener) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    std::vector<std::string> opened;
    // The opener holds a reference to the local vector, so it must be taken out again before that
    // vector goes. It accepts every target except the word "refused".
    auto old = qm::os::setDocumentOpener([&](const std::string& t) {
        opened.push_back(t);
        return t != "refused";
    });
    const std::string program = argumentRecorder(env);
    env.set("ARGS_OUT", env.path("args.txt"));
    // Starting from -1 shows that ShellOpen really writes the handle.
    LONG process = -1;
    ASSERT_EQ(api.ShellOpen(program, "a b", "", "open", 0, 1, 0, 1, &process), 1);
    ASSERT_GT(process, 0);
    EXPECT_EQ(api.WaitForObject(process, 5000, 0), 1);
    api.CloseHandle(process, 0);
    EXPECT_EQ(qm::testkit::readFile(env.path("args.txt")), "a\nb\n");
    // No such file exists, so it cannot be a program and goes to the opener, its capitals
    // unchanged.
    EXPECT_EQ(api.ShellOpenFile(env.path("Readme.Txt"), 0), 1);
    // Parameters and verb have no effect on a document or address; the opener receives the target
    // alone.
    EXPECT_EQ(api.ShellOpen("https://example.com", "ignored", "", "print", 0, 1, 0, 0, &process),
              1);
    EXPECT_EQ(process, 0);  // a document has no process of ours
    qm::rt::HookRecorder rec;
    EXPECT_EQ(api.ShellOpenFile("refused", 1), 0);
    // The old opener returns before the remaining checks, so that an ASSERT that leaves the test
    // early cannot keep the local one installed.
    qm::os::setDocumentOpener(std::move(old));
    EXPECT_EQ(opened,
              (std::vector<std::string>{env.path("Readme.Txt"), "https://example.com", "refused"}));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].caption, "Error ShellExecuteEx");
    // The box gives the whole address, which the user can open himself.
    EXPECT_NE(rec.messages()[0].text.find("\nrefused\n"), std::string::npos)
        << rec.messages()[0].text;
}

TEST(WinApi, MutexesAcrossProcesses) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    // 9 is neither answer, so the 0 expected below must have been written by the call.
    BYTE existed = 9;
    const LONG h = api.CreateMutex("__Guard_$_Private_Mutex", existed, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(existed, 0);
    // The child reports through its exit code. It must get a handle to the same mutex, see it
    // flagged as existing with error 183, and fail to take it within 20 milliseconds because the
    // parent owned it from its creation.
    EXPECT_EQ(qm::testkit::inChild([] {
                  BYTE e = 0;
                  const LONG other = cWinAPI().CreateMutex("__Guard_$_Private_Mutex", e, 0);
                  const bool ok = other > 0 && e == 1 && cWinAPI().GetLastErrorCode() == 183 &&
                                  cWinAPI().WaitForObject(other, 20, 0) == 0;
                  return ok ? 0 : 1;
              }),
              0);
    EXPECT_EQ(api.ReleaseMutex(h, 0), 1);
    EXPECT_EQ(api.ReleaseMutex(h, 0), 0);  // no longer owned
    // Waiting on a free mutex takes it, which is why the release that follows succeeds again.
    EXPECT_EQ(api.WaitForObject(h, 100, 0), 1);
    EXPECT_EQ(api.ReleaseMutex(h, 0), 1);
    api.CloseHandle(h, 0);
}

TEST(WinApi, SharedMemoryThroughMappingsAndViews) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    const char* name = "__Switchboard201$_ScaleCommAreaSegment";
    EXPECT_EQ(api.OpenFileMapping(name, 0), 0);
    const LONG created = api.CreateFileMapping(name, 1969, 0);
    ASSERT_GT(created, 0);
    EXPECT_EQ(api.GetLastErrorCode(), 0u);
    auto* view = static_cast<char*>(api.MapViewOfFile(created, 0));
    ASSERT_NE(view, nullptr);
    // Index 1968 is the last of 1969 bytes: the whole size is reachable and new memory starts out
    // as zeros.
    EXPECT_EQ(view[1968], 0);
    api.CloseHandle(created, 0);  // the view keeps the memory
    std::strcpy(view, "reading");
    const LONG opened = api.OpenFileMapping(name, 0);
    ASSERT_GT(opened, 0);
    auto* second = static_cast<char*>(api.MapViewOfFile(opened, 0));
    EXPECT_STREQ(second, "reading");
    // The eighth byte stays 0 and ends the string, since only 7 bytes are copied.
    char copy[8] = {};
    EXPECT_EQ(api.MemCopy(second, copy, 7), copy);
    EXPECT_STREQ(copy, "reading");
    EXPECT_EQ(api.MemCopy(nullptr, copy, 7), copy);  // nothing copied
    // Asking for another size does not make a second segment: the name still exists, and error 183
    // says so although a handle is given.
    const LONG again = api.CreateFileMapping(name, 100, 0);
    EXPECT_EQ(api.GetLastErrorCode(), 183u);
    api.CloseHandle(again, 0);
    api.CloseHandle(opened, 0);
    EXPECT_EQ(api.UnmapViewOfFile(view), 1);
    EXPECT_EQ(api.UnmapViewOfFile(second), 1);
    // Each view can be given back once; its address is unknown afterwards.
    EXPECT_EQ(api.UnmapViewOfFile(second), 0);
    EXPECT_EQ(api.OpenFileMapping(name, 0), 0);  // every holder has gone
    EXPECT_EQ(api.MapViewOfFile(999, 0), nullptr);
}

TEST(WinApi, WindowStateAndPlacement) {
    qm::testkit::TempEnv env;
    auto windows = std::make_shared<qm::os::HeadlessWindows>();
    // cWinAPI reaches windows through the installed port, so the swap must come before the first
    // window call.
    auto old = qm::os::setWindowPort(windows);
    const cWinAPI api;
    windows->setScreen(1000, 800);
    const LONG w = windows->create({10, 10, 210, 110});
    windows->show(w, qm::os::show::kMinimize);
    EXPECT_EQ(api.IsIconic(w), 1);
    // Command 1 on a minimised window restores it, brings it to the front and answers 0.
    EXPECT_EQ(api.ShowWindow(w, 1), 0);
    EXPECT_EQ(api.IsIconic(w), 0);
    EXPECT_EQ(windows->foreground(), w);
    EXPECT_EQ(api.ShowWindow(w, 0), 0);  // it was visible
    EXPECT_EQ(api.ShowWindow(w, 5), 1);  // it was hidden
    api.CenterWindow(w);
    // The window is 200 by 100 on a screen of 1000 by 800: left is (1000 - 200 - 1) / 2 = 399 and
    // top is (800 - 100 - 1) / 2 = 349, both rounded down.
    EXPECT_EQ(windows->rect(w), (qm::os::ScreenRect{399, 349, 599, 449}));
    api.PlaceWindowBottomRight(w);
    EXPECT_EQ(windows->rect(w)->left, 799);
    EXPECT_EQ(windows->rect(w)->top, 699);
    api.PlaceWindowTopRight(w);
    EXPECT_EQ(windows->rect(w)->top, 0);
    api.PlaceWindowBottomLeft(w);
    EXPECT_EQ(windows->rect(w)->left, 0);
    RECT r;
    EXPECT_EQ(api.GetWindowPosition(w, r, 0), 1);
    EXPECT_EQ(r.BOTTOM - r.TOP, 100);
    EXPECT_EQ(api.GetWindowPosition(4242, r, 0), 0);
    api.SetProp(api.GetDesktopWindow(), "__Guard", w);
    EXPECT_EQ(api.GetProp(api.GetDesktopWindow(), "__Guard"), w);
    api.RemoveProp(api.GetDesktopWindow(), "__Guard");
    EXPECT_EQ(api.GetProp(api.GetDesktopWindow(), "__Guard"), 0);
    EXPECT_EQ(api.IsWindow(w), 1);
    api.SetWindowTopmost(w);
    EXPECT_TRUE(windows->isTopmost(w));
    qm::os::setWindowPort(old);
}

namespace {
// Returns the sum of two of its arguments, so the result shows that both arrived in their places.
intptr_t echoProc(qm::os::WindowHandle, uint32_t message, intptr_t wParam, intptr_t) {
    return static_cast<intptr_t>(message) + wParam;
}
}  // namespace

TEST(WinApi, MessagesAndSubclassing) {
    qm::testkit::TempEnv env;
    auto windows = std::make_shared<qm::os::HeadlessWindows>();
    auto old = qm::os::setWindowPort(windows);
    const cWinAPI api;
    const LONG w = windows->create({});
    const ULONG msg = api.RegisterWindowMessage("__Switchboard201$_QMK_Message_Number", 0);
    // Registered messages have their own range from 0xC000 up, clear of the fixed message numbers.
    EXPECT_GE(msg, 0xC000u);
    EXPECT_EQ(api.PostMessage(w, msg, 401, 7, 0), 1);
    ASSERT_EQ(windows->takePosted(w).size(), 1u);
    EXPECT_EQ(api.PostMessage(4242, msg, 1, 2, 0), 0);
    const auto proc = reinterpret_cast<intptr_t>(&echoProc);
    // Index -4 is the window procedure. The first call answers 0 because no procedure was set
    // before; the next hands back echoProc, as a subclass needs it.
    EXPECT_EQ(api.SetWindowLong(w, -4, proc), 0);
    const intptr_t previous = api.SetWindowLong(w, -4, 0);
    EXPECT_EQ(previous, proc);
    // 1036 + 5 = 1041.
    EXPECT_EQ(api.CallWindowProc(previous, w, 1036, 5, 0), 1041);
    // A procedure of 0 is not called; the answer is simply 0.
    EXPECT_EQ(api.CallWindowProc(0, w, 1036, 5, 0), 0);
    qm::os::setWindowPort(old);
}

TEST(WinApi, VersionTexts) {
    const auto xp = [](const char* csd) {
        OSVERSIONINFO v;
        v.PLATFORMID = 2;
        v.MAJORVERSION = 5;
        v.MINORVERSION = 1;
        v.BUILDNUMBER = 2600;
        std::strcpy(v.CSDVERSION, csd);
        return v;
    };
    EXPECT_EQ(cWinAPI::VersionTextOf(xp("Service Pack 3")),
              "Microsoft Windows XP 5.1 Service Pack 3 Build: 2600");
    // The two blanks are the separators on either side of the empty service pack text.
    EXPECT_EQ(cWinAPI::VersionTextOf(xp("")), "Microsoft Windows XP 5.1  Build: 2600");
    OSVERSIONINFO seven = xp("");
    seven.MAJORVERSION = 6;
    // Version 6.1 has no name in the table, so the text begins with the blank that would follow
    // the name.
    EXPECT_EQ(cWinAPI::VersionTextOf(seven), " 6.1  Build: 2600");
    OSVERSIONINFO w98;
    w98.PLATFORMID = 1;
    w98.MAJORVERSION = 4;
    w98.MINORVERSION = 10;
    std::strcpy(w98.CSDVERSION, "A");
    EXPECT_EQ(cWinAPI::VersionTextOf(w98), "Microsoft Windows 98 SE");
    OSVERSIONINFO s32;
    EXPECT_EQ(cWinAPI::VersionTextOf(s32), "Microsoft Windows 3.x (Microsoft Win32s)");
    // This system reports itself in the NT family.
    const cWinAPI api;
    OSVERSIONINFO here;
    ASSERT_EQ(api.GetVersionEx(here, 0), 1);
    EXPECT_EQ(here.PLATFORMID, 2u);
    // Five numbers of 4 bytes and a text of 128 bytes make 148.
    EXPECT_EQ(here.OSVERSIONINFOSIZE, 148u);
    EXPECT_NE(api.WindowsVersionText(0).view().find(" Build: "), std::string::npos);
    // 48 is 32 + 16 and so contains the bit 16; 32 on its own does not.
    EXPECT_EQ(api.IsBinaryIndicator(48, 16), 1);
    EXPECT_EQ(api.IsBinaryIndicator(32, 16), 0);
}

TEST(WinApi, FilesSharingAndPositionedIo) {
    qm::testkit::TempEnv env;
    const cWinAPI api;
    const std::string p = env.path("f.dat");
    const LONG h = api.CreateFile(p, winfile::kGenericRead | winfile::kGenericWrite, 0, nullptr,
                                  winfile::kCreateNew, 0, 0, 0);
    ASSERT_GT(h, 0);
    ULONG done = 0;
    ASSERT_EQ(api.WriteFile(h, "hello world", 11, done, nullptr, 0), 1);
    EXPECT_EQ(done, 11u);
    OVERLAPPED at;
    // "world" starts at byte 6 of "hello world". The position left by the write is the end of the
    // file, so only a read that honours the offset can find it.
    at.OFFSET = 6;
    char buf[8] = {};
    ASSERT_EQ(api.ReadFile(h, buf, 5, done, &at, 0), 1);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(api.FlushFileBuffers(h, 0), 1);
    // Opened without sharing: nobody else gets in meanwhile.
    EXPECT_EQ(api.CreateFile(p, winfile::kGenericRead, winfile::kShareRead, nullptr,
                             winfile::kOpenExisting, 0, 0, 0),
              0);
    // 32 is the sharing violation, told apart from a file that is missing.
    EXPECT_EQ(api.GetLastErrorCode(), 32u);
    EXPECT_EQ(api.CreateFile(p, winfile::kGenericWrite, 0, nullptr, winfile::kCreateNew, 0, 0, 0),
              0);
    // 80 is the number for a create-new on an existing file; mutexes and mappings use 183 for
    // theirs.
    EXPECT_EQ(api.GetLastErrorCode(), 80u);
    EXPECT_EQ(api.SetCommTimeouts(h, {}, 0), 0);  // not a port
    api.CloseHandle(h, 0);
    EXPECT_GT(api.CreateFile(p, winfile::kGenericRead, winfile::kShareRead, nullptr,
                             winfile::kOpenExisting, 0, 0, 0),
              0);
}

TEST(WinApi, APortTakesItsLineStateAndTimeouts) {
    // A pseudo-terminal serves as the serial line: the test plays the device at the master end,
    // and cWinAPI opens the other end by its path.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    qm::os::File device(master);
    const cWinAPI api;
    const LONG port =
        api.CreateFile(ptsname(master), winfile::kGenericRead | winfile::kGenericWrite, 0, nullptr,
                       winfile::kOpenExisting, 0, 0, 0);
    ASSERT_GT(port, 0);
    // A second opener finds the port in use, as a port reports it.
    EXPECT_EQ(api.CreateFile(ptsname(master), winfile::kGenericRead | winfile::kGenericWrite, 0,
                             nullptr, winfile::kOpenExisting, 0, 0, 0),
              0);
    EXPECT_EQ(api.GetLastErrorCode(), 5u);
    DCB dcb;
    ASSERT_EQ(api.GetCommState(port, dcb, 0), 1);
    dcb.BAUDRATE = 2400;
    dcb.STOPBITS = 2;
    dcb.XONLIM = 77;
    ASSERT_EQ(api.SetCommState(port, dcb, 0), 1);
    DCB back;
    ASSERT_EQ(api.GetCommState(port, back, 0), 1);
    // The plus passes the value itself to the macro instead of a reference to the field.
    EXPECT_EQ(+back.BAUDRATE, 2400u);
    EXPECT_EQ(back.STOPBITS, 2);
    EXPECT_EQ(+back.XONLIM, 77);  // kept as set
    // 1234 is not a rate the line accepts, and the call must say so instead of choosing a near
    // one.
    dcb.BAUDRATE = 1234;
    EXPECT_EQ(api.SetCommState(port, dcb, 0), 0);
    // The read below may take 60 x 1 + 200 = 260 milliseconds in all, and ends sooner once 2
    // milliseconds pass between bytes.
    ASSERT_EQ(api.SetCommTimeouts(port, {2, 1, 200, 0, 0}, 0), 1);
    // The delay lets the read start waiting before the device sends.
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device.writeAll("ST,GS 1.25lb\r\n", 14);
    });
    char buf[64] = {};
    ULONG got = 0;
    ASSERT_EQ(api.ReadFile(port, buf, 60, got, nullptr, 0), 1);
    sender.join();
    EXPECT_EQ(std::string(buf, got), "ST,GS 1.25lb\r\n");
    ULONG sent = 0;
    ASSERT_EQ(api.WriteFile(port, "P\r\n", 3, sent, nullptr, 0), 1);
    char in[4] = {};
    EXPECT_EQ(device.readFull(in, 3), 3u);
    EXPECT_STREQ(in, "P\r\n");
    api.CloseHandle(port, 0);
}

TEST(WinApi, ModuleHandles) {
    const cWinAPI api;
    const LONG libc = api.GetModuleHandle("libc.so.6");
    ASSERT_GT(libc, 0);
    // The name is matched without regard to case.
    EXPECT_EQ(api.GetModuleHandle("LIBC.so.6"), libc);  // one handle per library
    EXPECT_NE(api.ModuleFileName(libc).find("libc.so.6"), std::string::npos);
    EXPECT_EQ(api.GetModuleHandle("Switchboard.dll"), 0);
    EXPECT_EQ(api.ModuleFileName(0), "");
}

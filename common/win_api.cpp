/*
 * Offers calls shaped like those of Win32 on top of a POSIX system. Files, processes, mutexes,
 * mappings and searches are objects in a table of numbered handles; a call looks its object up by
 * number and kind, works on it, and the caller gives the handle back in the end. A failure leaves
 * a last-error number and usually passes through fail with a box title, the displayError flag and
 * the value to return. Window calls go to the installed window port, and text arguments are
 * clipped before use.
 */
#include "common/win_api.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "common/address_opener.hpp"
#include "platform/os/error.hpp"
#include "platform/os/files.hpp"
#include "platform/os/modules.hpp"
#include "platform/os/named_objects.hpp"
#include "platform/os/process.hpp"
#include "platform/runtime/command_line.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/serial/line.hpp"
#include "platform/serial/port_names.hpp"

namespace qm::common {

namespace {

// Names of named objects are cut where the system's name buffers end; paths are not.
constexpr size_t kNameChars = 259;
constexpr size_t kPropertyChars = 255;
constexpr size_t kVerbChars = 20;

// Clips first and cuts second, so padding does not use up the room. With the default max nothing
// is cut. A cut is silent: two object names that differ only after character 259 mean the same
// object.
std::string clipped(std::string_view s, size_t max = std::string::npos) {
    std::string_view v = rt::clipView(s);
    return std::string(v.substr(0, std::min(max, v.size())));
}

BYTE flag(bool b) {
    return b ? 1 : 0;
}

// ---- Objects behind handles ----

struct ProcessObject : os::HandleObject {
    explicit ProcessObject(os::Process p)
        : os::HandleObject(os::HandleKind::Process), process(std::move(p)) {}
    // Held during a wait on the process, which can be reached through the process handle and the
    // thread handle alike.
    std::mutex m;
    os::Process process;
};

// The thread handle of a started program stands for its process: it ends with it.
struct ThreadObject : os::HandleObject {
    explicit ThreadObject(std::shared_ptr<ProcessObject> p)
        : os::HandleObject(os::HandleKind::Thread), process(std::move(p)) {}
    // Shared, so the thread handle still works after the process handle has been closed, and the
    // other way round.
    std::shared_ptr<ProcessObject> process;
};

// Unlike a file or process object this one has no lock of its own, so a thread waiting for the
// mutex does not hold up a release through the same handle.
struct MutexObject : os::HandleObject {
    explicit MutexObject(os::NamedMutex m)
        : os::HandleObject(os::HandleKind::Mutex), mutex(std::move(m)) {}
    os::NamedMutex mutex;
};

struct MappingObject : os::HandleObject {
    explicit MappingObject(std::shared_ptr<os::SharedMemory> m)
        : os::HandleObject(os::HandleKind::Mapping), memory(std::move(m)) {}
    // Shared with the views made from it, which is how a view outlives the closing of its mapping
    // handle.
    std::shared_ptr<os::SharedMemory> memory;
};

// Carries nothing: the search is over when the handle is given out, and the handle exists only so
// that FindClose has something to check and remove.
struct SearchObject : os::HandleObject {
    SearchObject() : os::HandleObject(os::HandleKind::Search) {}
};

struct FileObject : os::HandleObject {
    explicit FileObject(os::File f) : os::HandleObject(os::HandleKind::File), file(std::move(f)) {}
    // Taken by onFile for the length of a call; it guards the position of the file as well as the
    // fields below.
    std::mutex m;
    os::File file;
    // Set for a port that was put into raw mode. It selects reading with timeouts and permits
    // SetCommTimeouts.
    bool terminal = false;
    serial::CommTimeouts timeouts;
    DCB lastState;  // what the caller set, for the fields the line does not keep
};

// Sets the error number itself, so callers need only return their failure. The shared pointer
// keeps the object alive for the caller even if another thread closes the handle meanwhile.
std::shared_ptr<FileObject> fileOf(LONG handle) {
    auto f = os::findHandleOf<FileObject>(handle, os::HandleKind::File);
    if (!f) {
        os::setLastError(os::err::kInvalidHandle);
    }
    return f;
}

// Runs body on the open file of a handle, one call at a time; false for any other handle.
template <class F>
bool onFile(LONG handle, F&& body) {
    auto f = fileOf(handle);
    if (!f) {
        return false;
    }
    // f is declared before the lock and so outlives it: should the handle be closed during body,
    // the object and its mutex go only after the unlock.
    std::lock_guard lock(f->m);
    return body(*f);
}

// Gives either half of the time, the upper one when high is set. For 1 January 1970 the steps are
// 116444736000000000, which is 0x019DB1DE above and 0xD53E8000 below. Seconds before 1970 are
// negative; the unsigned sum wraps round to the right value as long as the time is not before
// 1601.
ULONG fileTimeLow(const timespec& t, bool high) {
    // 100-nanosecond steps since 1 January 1601.
    const uint64_t steps = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(t.tv_nsec) / 100;
    return static_cast<ULONG>(high ? steps >> 32 : steps & 0xFFFFFFFFu);
}

void fillFindData(const os::FolderEntry& e, WIN32_FIND_DATATYPE& d) {
    // Clearing the record first removes what an earlier search left and supplies the zero that
    // ends the name copied below.
    d = WIN32_FIND_DATATYPE{};
    ULONG attrs = 0;
    if (e.info.isDirectory) {
        attrs |= winfile::kAttributeDirectory;
    }
    if (e.info.hidden) {
        attrs |= winfile::kAttributeHidden;
    }
    if (e.info.readOnly) {
        attrs |= winfile::kAttributeReadOnly;
    }
    // Normal means that no other attribute is set, so it is never combined with one.
    d.DWFILEATTRIBUTES = attrs == 0 ? winfile::kAttributeNormal : attrs;
    const auto setTime = [](FILETIME& ft, const timespec& t) {
        ft.DWLOWDATETIME = fileTimeLow(t, false);
        ft.DWHIGHDATETIME = fileTimeLow(t, true);
    };
    setTime(d.FTCREATIONTIME, e.info.times.created);
    setTime(d.FTLASTACCESSTIME, e.info.times.accessed);
    setTime(d.FTLASTWRITETIME, e.info.times.modified);
    // The size is split into 32-bit halves. 5 GiB, or 5368709120 bytes, gives 1 above and
    // 1073741824 below.
    d.NFILESIZEHIGH = static_cast<ULONG>(e.info.size >> 32);
    d.NFILESIZELOW = static_cast<ULONG>(e.info.size & 0xFFFFFFFFu);
    // A name longer than the field is cut, with the last byte kept for the closing zero.
    const size_t n = std::min(e.name.size(), sizeof d.CFILENAME - 1);
    std::memcpy(d.CFILENAME, e.name.data(), n);
}

std::optional<os::Process> startProgram(const std::vector<std::string>& argv,
                                        const std::string& folder) {
    return os::Process::start(argv, folder);
}

// The test for a regular file is needed because folders carry the execute permission too. The path
// is taken as it stands, with no search through PATH, so a bare name counts only if it lies in the
// current folder.
bool isProgramFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

LONG addProcessHandles(os::Process p, PROCESS_INFORMATION* info) {
    // The number must be read before the move below hands the process over to its object.
    const pid_t pid = p.pid();
    auto object = std::make_shared<ProcessObject>(std::move(p));
    const LONG h = os::addHandle(object);
    // With info given, two handles are issued for one process and the caller has to close both.
    // Without it there is only the process handle that is returned.
    if (info != nullptr) {
        info->HPROCESS = h;
        info->HTHREAD = os::addHandle(std::make_shared<ThreadObject>(object));
        info->DWPROCESSID = static_cast<ULONG>(pid);
        // The first thread of a Linux process has the same number as the process.
        info->DWTHREADID = static_cast<ULONG>(pid);
    }
    return h;
}

}  // namespace

// ---- Errors and diagnostics ----

void cWinAPI::DisplayLastErrorMessage(std::string_view errMsgTitle, BYTE alwaysDisplay) const {
    // Read before anything else, so that building and showing the message cannot change the number
    // being reported.
    const ULONG code = os::lastError();
    if (code == 0 && alwaysDisplay == 0) {
        return;
    }
    const std::string text = GetLastErrorMessage(code).str() + " (" + std::to_string(code) + ")";
    rt::message(text, rt::clipView(errMsgTitle), static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Question);
}

rt::FixedText<1023> cWinAPI::GetLastErrorMessage(ULONG errCode) const {
    return rt::FixedText<1023>(os::errorText(errCode));
}

ULONG cWinAPI::GetLastErrorCode() const {
    return os::lastError();
}

void cWinAPI::OutputDebug(std::string_view text) const {
    rt::debugOut(rt::clipView(text));
}

// ---- Processes and documents ----

BYTE cWinAPI::RunProgramWait(std::string_view program, std::string_view arguments, BYTE wait,
                             BYTE displayError) const {
    // Without waiting, documents and addresses are welcome as well as programs, so ShellOpen
    // decides. The waiting way needs a process to wait for and therefore takes programs only.
    if (wait == 0) {
        return ShellOpen(program, arguments, "", "open", 0, 1, displayError, 1);
    }
    STARTUPINFO startup;
    PROCESS_INFORMATION process;
    if (CreateProcess(program, arguments, "", 0, 1, startup, process, displayError) == 0) {
        return 0;
    }
    // There is no time limit, and the exit status is not looked at: the 1 below says that the
    // program was started, not that it succeeded.
    WaitForObject(process.HPROCESS, static_cast<LONG>(winfile::kInfinite), displayError);
    // Both handles must go, since either one keeps the process object in existence.
    CloseHandle(process.HPROCESS, displayError);
    CloseHandle(process.HTHREAD, displayError);
    return 1;
}

BYTE cWinAPI::CreateProcess(std::string_view program, std::string_view arguments,
                            std::string_view folder, BYTE programOnly, BYTE noFolder,
                            STARTUPINFO& /*startup*/, PROCESS_INFORMATION& process,
                            BYTE displayError) const {
    static constexpr std::string_view kTitle = "Error Creating Process";
    // Cleared at once, so that a caller who looks at the record after a failure finds no handles
    // from an earlier start.
    process = PROCESS_INFORMATION{};
    const std::string prog = clipped(program);
    const std::string args = clipped(arguments);
    std::vector<std::string> argv;
    // A single word needs no splitting, so the path is used whole, whatever blanks or quotes it
    // contains.
    if (programOnly != 0 || args.empty()) {
        argv = {prog};
    } else {
        // The command line a program receives: the quoted program, then the arguments, split
        // into words the way command lines are (never through a shell).
        const std::string line = prog.empty() ? args : "\"" + prog + "\" " + args;
        argv = rt::splitCommandWords(line);
    }
    // Catches a blank program in both branches: the first leaves one empty word, the second may
    // leave no words at all.
    if (argv.empty() || argv[0].empty()) {
        os::setLastError(os::err::kFileNotFound);
        return fail(kTitle, displayError, BYTE{0});
    }
    // A set noFolder wins over the folder argument, which is then not even looked at.
    auto p = startProgram(argv, noFolder == 0 ? clipped(folder) : std::string());
    if (!p) {
        return fail(kTitle, displayError, BYTE{0});
    }
    addProcessHandles(std::move(*p), &process);
    return 1;
}

BYTE cWinAPI::ShellOpen(std::string_view file, std::string_view parameters, std::string_view folder,
                        std::string_view verb, BYTE noParameters, BYTE noFolder, BYTE displayError,
                        BYTE /*useOpen*/, LONG* processHandle) const {
    static constexpr std::string_view kTitle = "Error ShellExecuteEx";
    // Every verb opens: the desktop's opener knows no other. verb is checked for length only.
    (void)clipped(verb, kVerbChars);
    // Set to 0 before any return, so a failure or a document leaves no old handle with the caller.
    if (processHandle != nullptr) {
        *processHandle = 0;
    }
    const std::string target = clipped(file);
    if (target.empty()) {
        os::setLastError(os::err::kFileNotFound);
        return fail(kTitle, displayError, BYTE{0});
    }
    // The kind of target decides the way: an executable file is started directly, and anything
    // else, a missing path included, is left to the opener.
    if (isProgramFile(target)) {
        std::vector<std::string> argv{target};
        if (noParameters == 0) {
            // Only the parameters are split. The target is already the first word, so blanks in
            // its path do no harm.
            for (auto& w : rt::splitCommandWords(clipped(parameters))) {
                argv.push_back(std::move(w));
            }
        }
        auto p = startProgram(argv, noFolder == 0 ? clipped(folder) : std::string());
        if (!p) {
            return fail(kTitle, displayError, BYTE{0});
        }
        const LONG h = addProcessHandles(std::move(*p), nullptr);
        if (processHandle != nullptr) {
            *processHandle = h;
        } else {
            os::closeHandle(h);  // the process runs on and is reaped when it ends
        }
        return 1;
    }
    // A document or web address goes to the desktop's opener as its one argument; the box, when
    // asked for, gives the whole address, which the user can then open himself.
    const bool opened = displayError != 0 ? openAddress(target, kTitle) : os::openDocument(target);
    return opened ? BYTE{1} : BYTE{0};
}

BYTE cWinAPI::ShellOpenFile(std::string_view file, BYTE displayError) const {
    return ShellOpen(file, "", "", "open", 1, 1, displayError, 1);
}

BYTE cWinAPI::WaitForObject(LONG handle, LONG milliseconds, BYTE displayError) const {
    static constexpr std::string_view kTitle = "Error Wait For Single Objects";
    // The number is read as unsigned, so the infinite value survives being passed as a LONG. Other
    // negative numbers become very long limits: -2 is 4294967294 milliseconds, nearly 50 days.
    const auto timeout =
        static_cast<ULONG>(milliseconds) == winfile::kInfinite
            ? std::nullopt
            : std::optional(std::chrono::milliseconds(static_cast<ULONG>(milliseconds)));
    std::shared_ptr<ProcessObject> proc =
        os::findHandleOf<ProcessObject>(handle, os::HandleKind::Process);
    // A thread handle is exchanged for its process, and both kinds share the wait below.
    if (auto t = os::findHandleOf<ThreadObject>(handle, os::HandleKind::Thread)) {
        proc = t->process;
    }
    if (proc) {
        std::lock_guard lock(proc->m);
        // A limit that runs out is reported like an error, so 0 does not by itself tell a program
        // still running from a bad handle.
        return proc->process.wait(timeout) == os::WaitResult::Exited
                   ? BYTE{1}
                   : fail(kTitle, displayError, BYTE{0});
    }
    if (auto m = os::findHandleOf<MutexObject>(handle, os::HandleKind::Mutex)) {
        // A successful wait takes the mutex, and the caller then owes a ReleaseMutex.
        return m->mutex.lock(timeout) ? BYTE{1} : fail(kTitle, displayError, BYTE{0});
    }
    // Handles of kinds that cannot be waited for, such as files, mappings and searches, end here
    // just like unknown numbers.
    os::setLastError(os::err::kInvalidHandle);
    return fail(kTitle, displayError, BYTE{0});
}

void cWinAPI::CloseHandle(LONG handle, BYTE displayError) const {
    // The kind is not checked, so this closes whatever the number stands for. Closing a process
    // handle does not end the program.
    if (!os::closeHandle(handle)) {
        os::setLastError(os::err::kInvalidHandle);
        fail("Error Closing Object Handle", displayError, 0);
    }
}

// ---- Files and folders ----

LONG cWinAPI::FindFirstFile(std::string_view fileToFind, WIN32_FIND_DATATYPE* findFileData,
                            BYTE displayError) const {
    const auto entries = os::listFolder(clipped(fileToFind));
    if (entries.empty()) {
        // The failing value is -1, not 0, and FileExists and DirectoryExists compare with exactly
        // that. The caller's record stays untouched.
        return fail("Error Finding First File", displayError, LONG{-1});
    }
    if (findFileData != nullptr) {
        fillFindData(entries.front(), *findFileData);
    }
    // Only the first entry is ever handed over; the rest of the list is dropped here.
    return os::addHandle(std::make_shared<SearchObject>());
}

BYTE cWinAPI::FindClose(LONG fileHandle, BYTE displayError) const {
    // The kind is checked before closing, so the number of an open file or mutex passed by mistake
    // is refused and stays open.
    if (!os::findHandleOf<SearchObject>(fileHandle, os::HandleKind::Search)) {
        os::setLastError(os::err::kInvalidHandle);
        return fail("Error Closing File Find Handle", displayError, BYTE{0});
    }
    os::closeHandle(fileHandle);
    return 1;
}

BYTE cWinAPI::FileExists(std::string_view path, BYTE displayError) const {
    // With displayError set, a path that is merely absent brings up the box too, because absence
    // is a failed search.
    const LONG h = FindFirstFile(path, nullptr, displayError);
    if (h == -1) {
        return 0;
    }
    FindClose(h, displayError);
    return 1;
}

BYTE cWinAPI::DirectoryExists(std::string_view directoryToFind, BYTE displayError) const {
    WIN32_FIND_DATATYPE data;
    // The closing slash comes off so that the search names the folder itself. For a pattern with
    // several matches, only the first entry is judged.
    const LONG h = FindFirstFile(RemoveBS(directoryToFind), &data, displayError);
    if (h == -1) {
        return 0;
    }
    FindClose(h, displayError);
    return flag((data.DWFILEATTRIBUTES & winfile::kAttributeDirectory) != 0);
}

BYTE cWinAPI::CreateDirectory(std::string_view dirPath, BYTE displayError) const {
    return os::createFolder(clipped(dirPath))
               ? BYTE{1}
               : fail("Error Creating Directory", displayError, BYTE{0});
}

std::string cWinAPI::RemoveBS(std::string_view path) const {
    std::string p = clipped(path);
    // The root "/" becomes empty, and "/a//" keeps one of its two slashes.
    if (!p.empty() && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

LONG cWinAPI::CreateFile(std::string_view name, ULONG desiredAccess, ULONG shareMode,
                         const SECURITY_ATTRIBUTES* /*security*/, ULONG creationDisposition,
                         ULONG /*flagsAndAttributes*/, LONG /*templateFile*/,
                         BYTE displayError) const {
    static constexpr std::string_view kTitle = "Error Creating File";
    const bool reads = (desiredAccess & winfile::kGenericRead) != 0;
    const bool writes = (desiredAccess & winfile::kGenericWrite) != 0;
    // A request for neither reading nor writing opens for reading.
    int flags = writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creationDisposition) {
        case winfile::kCreateNew:
            // O_EXCL makes the check and the creation one step, so of two programs that try at
            // once only one succeeds.
            flags |= O_CREAT | O_EXCL;
            break;
        case winfile::kCreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case winfile::kOpenExisting:
            break;
        case winfile::kOpenAlways:
            flags |= O_CREAT;
            break;
        case winfile::kTruncateExisting:
            flags |= O_TRUNC;
            break;
        default:
            // Set here because nothing has been opened yet that could have left a number.
            os::setLastError(os::err::kInvalidParameter);
            return fail(kTitle, displayError, LONG{0});
    }
    // Ports and files share this call; a port's name is turned into its device path here.
    const std::string path = serial::serialDevicePath(clipped(name));
    // O_NOCTTY keeps a port from becoming the controlling terminal of the process. A new file is
    // readable and writable by its owner alone, and share bits other than read and write are
    // dropped.
    os::File f = os::File::openShared(path, flags | O_NOCTTY, 0600,
                                      shareMode & (os::share::kRead | os::share::kWrite));
    if (!f.valid()) {
        // For example, a create-new on an existing file comes back with 183 and leaves with 80.
        // The other dispositions do not set O_EXCL and keep their numbers.
        if ((flags & O_EXCL) != 0 && os::lastError() == os::err::kAlreadyExists) {
            os::setLastError(os::err::kFileExists);  // a create-new has its own number for it
        }
        return fail(kTitle, displayError, LONG{0});
    }
    auto object = std::make_shared<FileObject>(std::move(f));
    // Done before the handle exists, so no read can see the line in its earlier mode. If makeRaw
    // fails, terminal stays false and the handle behaves as that of a plain file.
    if (serial::isTerminal(object->file.fd())) {
        // A port is a raw byte line, as the scale drivers expect.
        object->terminal = serial::makeRaw(object->file.fd());
    }
    return os::addHandle(object);
}

BYTE cWinAPI::ReadFile(LONG handle, void* buffer, ULONG bytesToRead, ULONG& bytesRead,
                       const OVERLAPPED* overlapped, BYTE displayError) const {
    // Cleared up front because the body does not run at all for a bad handle.
    bytesRead = 0;
    const bool ok = onFile(handle, [&](FileObject& f) {
        std::optional<size_t> n;
        // The port is tested first: a line has no position, so an offset given for one is ignored.
        if (f.terminal) {
            n = serial::readWithTimeouts(f.file.fd(), buffer, bytesToRead, f.timeouts);
        } else if (overlapped != nullptr) {
            // The two halves form one 64-bit position: 1 above and 6 below mean byte 4294967302.
            const uint64_t at =
                static_cast<uint64_t>(overlapped->OFFSETHIGH) << 32 | overlapped->OFFSET;
            n = f.file.readFullAt(buffer, bytesToRead, at);
        } else {
            n = f.file.readFull(buffer, bytesToRead);
        }
        // A count smaller than asked for, even 0, is still success, so callers must look at
        // bytesRead. Only a missing count is a failure.
        bytesRead = n ? static_cast<ULONG>(*n) : 0;
        return n.has_value();
    });
    return ok ? BYTE{1} : fail("Error Reading File", displayError, BYTE{0});
}

BYTE cWinAPI::WriteFile(LONG handle, const void* buffer, ULONG bytesToWrite, ULONG& bytesWritten,
                        const OVERLAPPED* overlapped, BYTE displayError) const {
    bytesWritten = 0;
    const bool ok = onFile(handle, [&](FileObject& f) {
        const bool done =
            overlapped != nullptr
                ? f.file.writeAllAt(
                      buffer, bytesToWrite,
                      static_cast<uint64_t>(overlapped->OFFSETHIGH) << 32 | overlapped->OFFSET)
                : f.file.writeAll(buffer, bytesToWrite);
        // The count is all or nothing: after a failure it is 0, even if part of the data may
        // already have gone out.
        bytesWritten = done ? bytesToWrite : 0;
        return done;
    });
    return ok ? BYTE{1} : fail("Error Writing File", displayError, BYTE{0});
}

BYTE cWinAPI::FlushFileBuffers(LONG handle, BYTE displayError) const {
    return onFile(handle, [](FileObject& f) { return f.file.flush(); })
               ? BYTE{1}
               : fail("Error Flushing File Buffers", displayError, BYTE{0});
}

// ---- Serial port ----

namespace {
// Places of single flags within the FLAGS word of a DCB, as Win32 lays out its bit fields.
constexpr ULONG kDcbCtsFlow = 0x4;
constexpr ULONG kDcbOutX = 0x100;
constexpr ULONG kDcbInX = 0x200;
constexpr ULONG kDcbBinary = 0x1;
}  // namespace

BYTE cWinAPI::GetCommState(LONG handle, DCB& dcb, BYTE displayError) const {
    const bool ok = onFile(handle, [&](FileObject& f) {
        serial::LineSettings s;
        if (!serial::getLineSettings(f.file.fd(), s)) {
            return false;
        }
        // The order matters: the remembered state supplies the fields the line cannot report, and
        // the live settings then overwrite the rest. Before the first SetCommState the remembered
        // part is a fresh DCB.
        dcb = f.lastState;
        dcb.DCBLENGTH = sizeof(DCB);
        dcb.BAUDRATE = s.baudRate;
        dcb.BYTESIZE = s.byteSize;
        dcb.PARITY = s.parity;
        dcb.STOPBITS = s.stopBits;
        // Only the flow control bits are replaced and the binary bit is forced on; the other flags
        // stay as the caller set them. With 0x105 remembered and a line that now has CTS flow
        // alone, 0x105 loses 0x104 and becomes 0x1, and adding 0x4 gives 0x5.
        dcb.FLAGS = (dcb.FLAGS & ~(kDcbCtsFlow | kDcbOutX | kDcbInX)) | kDcbBinary |
                    (s.ctsFlow ? kDcbCtsFlow : 0) | (s.xonXoffOut ? kDcbOutX : 0) |
                    (s.xonXoffIn ? kDcbInX : 0);
        return true;
    });
    return ok ? BYTE{1} : fail("Error Getting Comm State", displayError, BYTE{0});
}

BYTE cWinAPI::SetCommState(LONG handle, const DCB& dcb, BYTE displayError) const {
    const bool ok = onFile(handle, [&](FileObject& f) {
        serial::LineSettings s;
        s.baudRate = dcb.BAUDRATE;
        s.byteSize = dcb.BYTESIZE;
        s.parity = dcb.PARITY;
        s.stopBits = dcb.STOPBITS;
        s.ctsFlow = (dcb.FLAGS & kDcbCtsFlow) != 0;
        s.xonXoffOut = (dcb.FLAGS & kDcbOutX) != 0;
        s.xonXoffIn = (dcb.FLAGS & kDcbInX) != 0;
        // The state is remembered only after the line has accepted it, so a refused rate leaves
        // the next GetCommState with the earlier values.
        if (!serial::setLineSettings(f.file.fd(), s)) {
            return false;
        }
        f.lastState = dcb;
        return true;
    });
    return ok ? BYTE{1} : fail("Error Setting Comm State", displayError, BYTE{0});
}

BYTE cWinAPI::SetCommTimeouts(LONG handle, const COMMTIMEOUTS& t, BYTE displayError) const {
    const bool ok = onFile(handle, [&](FileObject& f) {
        // Timeouts belong to ports; for a plain file the call fails with an error of its own, not
        // as a bad handle.
        if (!f.terminal) {
            os::setLastError(os::err::kInvalidFunction);
            return false;
        }
        // Stored with the object under its lock, so the next ReadFile on this handle uses them.
        f.timeouts = {t.READINTERVALTIMEOUT, t.READTOTALTIMEOUTMULTIPLIER,
                      t.READTOTALTIMEOUTCONSTANT, t.WRITETOTALTIMEOUTMULTIPLIER,
                      t.WRITETOTALTIMEOUTCONSTANT};
        return true;
    });
    return ok ? BYTE{1} : fail("Error Setting Comm Timeouts", displayError, BYTE{0});
}

// ---- Synchronisation and shared memory ----

LONG cWinAPI::CreateMutex(std::string_view name, BYTE& alreadyExists, BYTE displayError) const {
    alreadyExists = 0;
    bool existed = false;
    // The true asks to own the mutex from the start. If the name existed already its present owner
    // keeps it, and the caller must wait for it with WaitForObject.
    auto m = os::NamedMutex::create(clipped(name, kNameChars), true, existed);
    if (!m) {
        return fail("Error Create Mutex", displayError, LONG{0});
    }
    // As the system does, an existing mutex is told by its error number too.
    os::setLastError(existed ? os::err::kAlreadyExists : os::err::kSuccess);
    alreadyExists = flag(existed);
    return os::addHandle(std::make_shared<MutexObject>(std::move(*m)));
}

BYTE cWinAPI::ReleaseMutex(LONG handle, BYTE displayError) const {
    static constexpr std::string_view kTitle = "Error Releasing Mutex";
    auto m = os::findHandleOf<MutexObject>(handle, os::HandleKind::Mutex);
    if (!m) {
        os::setLastError(os::err::kInvalidHandle);
        return fail(kTitle, displayError, BYTE{0});
    }
    // Unlocking fails when the mutex is not held, for instance at a second release in a row.
    return m->mutex.unlock() ? BYTE{1} : fail(kTitle, displayError, BYTE{0});
}

LONG cWinAPI::CreateFileMapping(std::string_view name, LONG size, BYTE displayError) const {
    static constexpr std::string_view kTitle = "Error Creating File Map";
    // Refused before the conversion to size_t, which would turn -1 into an enormous size.
    if (size <= 0) {
        os::setLastError(os::err::kInvalidParameter);
        return fail(kTitle, displayError, LONG{0});
    }
    bool existed = false;
    auto mem =
        os::SharedMemory::create(clipped(name, kNameChars), static_cast<size_t>(size), existed);
    if (!mem) {
        return fail(kTitle, displayError, LONG{0});
    }
    // There is no output argument for this, so the number is the caller's only sign that the
    // memory was there before and may hold data. A new segment sets it to success, which clears
    // any older error.
    os::setLastError(existed ? os::err::kAlreadyExists : os::err::kSuccess);
    return os::addHandle(
        std::make_shared<MappingObject>(std::make_shared<os::SharedMemory>(std::move(*mem))));
}

LONG cWinAPI::OpenFileMapping(std::string_view name, BYTE displayError) const {
    // Only attaches to memory that some holder still keeps; it never creates any.
    auto mem = os::SharedMemory::open(clipped(name, kNameChars));
    if (!mem) {
        return fail("Error Opening File Map", displayError, LONG{0});
    }
    return os::addHandle(
        std::make_shared<MappingObject>(std::make_shared<os::SharedMemory>(std::move(*mem))));
}

void* cWinAPI::MapViewOfFile(LONG mappingHandle, BYTE displayError) const {
    auto m = os::findHandleOf<MappingObject>(mappingHandle, os::HandleKind::Mapping);
    if (!m) {
        os::setLastError(os::err::kInvalidHandle);
        return fail("Error Mapping View of File", displayError, static_cast<void*>(nullptr));
    }
    // The view receives its own share of the memory, so the caller may close the mapping handle
    // straight away and unmap later.
    return os::mapView(m->memory);
}

BYTE cWinAPI::UnmapViewOfFile(void* address) const {
    // The address must be one that MapViewOfFile gave and that has not been unmapped since.
    if (!os::unmapView(address)) {
        os::setLastError(os::err::kInvalidParameter);
        return 0;
    }
    return 1;
}

void* cWinAPI::MemCopy(const void* source, void* destination, LONG count) const {
    // A null pointer or a count of 0 or less copies nothing, and the destination is returned all
    // the same. memmove lets the two areas overlap; that both are count bytes long is for the
    // caller to ensure.
    if (source != nullptr && destination != nullptr && count > 0) {
        std::memmove(destination, source, static_cast<size_t>(count));
    }
    return destination;
}

// ---- Messages, subclassing and window properties ----

ULONG cWinAPI::RegisterWindowMessage(std::string_view name, BYTE displayError) const {
    const ULONG n = os::registerMessageName(clipped(name, kNameChars));
    return n != 0 ? n : fail("Error Registering Windows Message", displayError, ULONG{0});
}

BYTE cWinAPI::PostMessage(LONG window, ULONG message, intptr_t wParam, intptr_t lParam,
                          BYTE displayError) const {
    return os::windowPort().postMessage(window, message, wParam, lParam)
               ? BYTE{1}
               : fail("Error Posting Message", displayError, BYTE{0});
}

intptr_t cWinAPI::SetWindowLong(LONG window, LONG index, intptr_t newValue) const {
    // The former value comes back. A caller that replaces the window procedure must keep it,
    // because CallWindowProc needs it to pass messages on.
    return os::windowPort().setLong(window, index, newValue);
}

intptr_t cWinAPI::CallWindowProc(intptr_t previousProc, LONG window, ULONG message, intptr_t wParam,
                                 intptr_t lParam) const {
    // 0 is what SetWindowLong gives when there was no earlier procedure, so a subclass may pass it
    // on without a test of its own.
    if (previousProc == 0) {
        return 0;
    }
    // Any other number is called as a function, so it must be the address of a real
    // os::WindowProc.
    const auto proc = reinterpret_cast<os::WindowProc>(previousProc);
    return proc(window, message, wParam, lParam);
}

void cWinAPI::SetProp(LONG window, std::string_view name, intptr_t value) const {
    // Setting, reading and removing cut the name at the same length, so an overlong name still
    // leads to the same property.
    os::windowPort().setProperty(window, clipped(name, kPropertyChars), value);
}

intptr_t cWinAPI::GetProp(LONG window, std::string_view name) const {
    return os::windowPort().property(window, clipped(name, kPropertyChars));
}

void cWinAPI::RemoveProp(LONG window, std::string_view name) const {
    os::windowPort().removeProperty(window, clipped(name, kPropertyChars));
}

LONG cWinAPI::GetModuleHandle(std::string_view moduleName) const {
    const LONG h = os::moduleHandle(clipped(moduleName, kNameChars));
    if (h == 0) {
        // The lookup answers only 0 for a module it does not find, so the error number is set
        // here.
        os::setLastError(os::err::kFileNotFound);
    }
    return h;
}

std::string cWinAPI::ModuleFileName(LONG moduleHandle) const {
    return os::modulePath(moduleHandle);
}

// ---- Window state and placement ----

LONG cWinAPI::GetDesktopWindow() const {
    return os::windowPort().desktop();
}

BYTE cWinAPI::IsWindow(LONG window) const {
    return flag(os::windowPort().isWindow(window));
}

BYTE cWinAPI::IsIconic(LONG window) const {
    return flag(os::windowPort().isIconic(window));
}

BYTE cWinAPI::ShowWindow(LONG window, LONG showCommand) const {
    auto& port = os::windowPort();
    // The normal command is handled apart: it restores the window if it is minimised, brings it to
    // the front and answers 0 whatever its earlier state.
    if (showCommand == os::show::kNormal) {
        if (port.isIconic(window)) {
            port.show(window, os::show::kRestore);
        }
        port.setForeground(window);
        return 0;
    }
    const bool wasVisible = port.show(window, showCommand);
    // The answer is turned round: 1 means that the window was hidden before the call.
    return flag(!wasVisible);
}

void cWinAPI::SetWindowFocus(LONG winHandle) const {
    os::windowPort().setFocus(winHandle);
}

BYTE cWinAPI::SetForegroundWindow(LONG window) const {
    return flag(os::windowPort().setForeground(window));
}

void cWinAPI::SetWindowPosTop(LONG window) const {
    os::windowPort().setZOrder(window, os::kZTop);
}

void cWinAPI::SetWindowPosBottom(LONG window) const {
    os::windowPort().setZOrder(window, os::kZBottom);
}

void cWinAPI::SetWindowPosAfter(LONG window, LONG behind) const {
    // The second argument of setZOrder is either a window to go behind, as here, or one of the
    // fixed places used by the neighbouring methods.
    os::windowPort().setZOrder(window, behind);
}

void cWinAPI::SetWindowTopmost(LONG window) const {
    os::windowPort().setZOrder(window, os::kZTopmost);
}

BYTE cWinAPI::SetWindowPosition(LONG window, LONG left, LONG top, BYTE displayError) const {
    return os::windowPort().move(window, left, top)
               ? BYTE{1}
               : fail("Error Setting Window Position", displayError, BYTE{0});
}

BYTE cWinAPI::GetWindowPosition(LONG window, RECT& winCoordinates, BYTE displayError) const {
    const auto r = os::windowPort().rect(window);
    // A window that is unknown leaves the caller's rectangle as it was.
    if (!r) {
        return fail("Error Getting Window Size Information", displayError, BYTE{0});
    }
    winCoordinates = {r->left, r->top, r->right, r->bottom};
    return 1;
}

LONG cWinAPI::GetScreenWidth() const {
    return os::windowPort().screenWidth();
}

LONG cWinAPI::GetScreenHeight() const {
    return os::windowPort().screenHeight();
}

void cWinAPI::place(LONG window, Corner corner) const {
    const LONG W = GetScreenWidth();
    const LONG H = GetScreenHeight();
    RECT r;
    // A window that has gone is passed over without a box or an error to the caller.
    if (GetWindowPosition(window, r, 0) == 0) {
        return;
    }
    const LONG w = r.RIGHT - r.LEFT;
    const LONG h = r.BOTTOM - r.TOP;
    // The extra 1 leaves one pixel free at the edge. A window of 200 by 100 on a screen of 1000 by
    // 800 gets right = 799 and bottom = 699, and its centred corner is at 399, 349. A window wider
    // than the screen gets a negative value: a width of 1200 gives -201.
    const LONG right = W - w - 1;
    const LONG bottom = H - h - 1;
    struct Spot {
        Corner corner;
        LONG left;
        LONG top;
    };
    const Spot spots[] = {
        {Corner::Centre, right / 2, bottom / 2},
        {Corner::TopLeft, 0, 0},
        {Corner::TopRight, right, 0},
        {Corner::BottomLeft, 0, bottom},
        {Corner::BottomRight, right, bottom},
    };
    // Each corner stands in the table once, so the window is moved at most once. A new Corner
    // value needs its own row, or the window stays where it is.
    for (const auto& s : spots) {
        if (s.corner == corner) {
            SetWindowPosition(window, s.left, s.top, 0);
        }
    }
}

void cWinAPI::CenterWindow(LONG window) const {
    place(window, Corner::Centre);
}
void cWinAPI::PlaceWindowTopLeft(LONG window) const {
    place(window, Corner::TopLeft);
}
void cWinAPI::PlaceWindowTopRight(LONG window) const {
    place(window, Corner::TopRight);
}
void cWinAPI::PlaceWindowBottomLeft(LONG window) const {
    place(window, Corner::BottomLeft);
}
void cWinAPI::PlaceWindowBottomRight(LONG window) const {
    place(window, Corner::BottomRight);
}

// ---- System information and flags ----

LONG cWinAPI::GetVersionEx(OSVERSIONINFO& info, BYTE displayError) const {
    info = OSVERSIONINFO{};
    info.OSVERSIONINFOSIZE = sizeof(OSVERSIONINFO);
    utsname u{};
    if (::uname(&u) != 0) {
        os::setLastErrorFromErrno();
        return fail("Error Retrieving Windows Version", displayError, LONG{0});
    }
    // The kernel's release "6.18.44-..." gives major, minor and build; the system counts as
    // the NT family, whose features the suite looks for.
    unsigned major = 0, minor = 0, build = 0;
    // Reading stops at the first part that does not fit, and the rest keep their 0: a release of
    // "6.18-rc1" gives 6, 18 and build 0.
    std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
    info.MAJORVERSION = major;
    info.MINORVERSION = minor;
    info.BUILDNUMBER = build;
    info.PLATFORMID = 2;
    const std::string csd = std::string(u.sysname) + " " + u.version;
    // One byte less than the field is copied; the last byte keeps the 0 from the cleared record
    // and ends a text that had to be cut.
    std::strncpy(info.CSDVERSION, csd.c_str(), sizeof info.CSDVERSION - 1);
    return 1;
}

std::string cWinAPI::VersionTextOf(const OSVERSIONINFO& info) {
    // The length is bounded by the field, since a caller's record may fill it without a closing
    // zero.
    const std::string csd(info.CSDVERSION, strnlen(info.CSDVERSION, sizeof info.CSDVERSION));
    const ULONG major = info.MAJORVERSION;
    const ULONG minor = info.MINORVERSION;
    std::string name;
    switch (info.PLATFORMID) {
        case 2:
            // Versions above 5.1 match no branch and leave the name empty, so 6.1 gives a text
            // that starts with a blank. A new name has to be added here.
            if (major <= 4) {
                name = "Microsoft Windows NT";
            } else if (major == 5 && minor == 0) {
                name = "Microsoft Windows 2000";
            } else if (major == 5 && minor == 1) {
                name = "Microsoft Windows XP";
            }
            return rt::clip(name) + " " + std::to_string(major) + "." + std::to_string(minor) +
                   " " + rt::clip(csd) + " Build: " + std::to_string(info.BUILDNUMBER);
        case 1:
            // In this family the first letter of the service pack text tells the editions apart:
            // 4.10 with "A" is the second edition of Windows 98. Numbers that are not listed give
            // an empty text.
            if (major == 4 && minor == 0) {
                return csd.starts_with("C") ? "Microsoft Windows 95 OSR2" : "Microsoft Windows 95";
            }
            if (major == 4 && minor == 10) {
                return csd.starts_with("A") ? "Microsoft Windows 98 SE" : "Microsoft Windows 98";
            }
            if (major == 4 && minor == 90) {
                return "Microsoft Windows Me";
            }
            return {};
        case 0:
            return "Microsoft Windows 3.x (Microsoft Win32s)";
        default:
            return {};
    }
}

rt::FixedText<100> cWinAPI::WindowsVersionText(BYTE displayError) const {
    OSVERSIONINFO info;
    // When the version cannot be read the text is blank, and GetVersionEx has already shown the
    // box if one was wanted.
    if (GetVersionEx(info, displayError) == 0) {
        return {};
    }
    return rt::FixedText<100>(VersionTextOf(info));
}

BYTE cWinAPI::IsBinaryIndicator(LONG variable, LONG mask) const {
    // One common bit is enough: 48 & 16 is 16 and gives 1, and a mask of 48 against 32 gives 1 as
    // well.
    return flag((variable & mask) != 0);
}

}  // namespace qm::common

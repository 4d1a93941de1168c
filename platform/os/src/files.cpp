/*
 * Wraps Linux descriptors in an owning File that reads, writes, syncs and locks, and adds path
 * queries, folder listing and appending on top. A File can hold three descriptors: fd_ carries the
 * data, shareFd_ the sharing marks set by openShared, and lockFd_ the range locks that fd_'s
 * access mode cannot carry. The locks belong to the open file description and not to the process,
 * so two opens of one file conflict even within one program. Failures come back as false, an empty
 * optional, an invalid File or an empty list, with the reason in the last error.
 */
#include "platform/os/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/os/error.hpp"

namespace qm::os {

namespace {

// Reads errno, so it must run before any other call can change it. The constant false lets callers
// fail and return in one statement.
bool fail() {
    setLastErrorFromErrno();
    return false;
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Pairs with lastComponent to split a path: "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives
// ".", so the result can be opened as a folder in each case.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

FileInfo infoFromStat(const struct stat& st, const std::string& name, bool writable) {
    FileInfo info;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    // The name is passed in because stat data has none. It is empty for a path ending in a slash,
    // which then counts as not hidden.
    info.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
    info.readOnly = !writable;
    info.size = info.isRegular ? static_cast<uint64_t>(st.st_size) : 0;
    info.times.created = st.st_ctim;
    info.times.accessed = st.st_atim;
    info.times.modified = st.st_mtim;
    return info;
}

// A relative path is resolved against dirFd, which lets listFolder query entries by bare name.
// With flags 0 links are followed, so the result describes the target, and a dangling link fails.
std::optional<FileInfo> infoAt(int dirFd, const std::string& path, const std::string& name) {
    struct statx sx {};
    if (statx(dirFd, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    struct stat st {};
    st.st_mode = sx.stx_mode;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_ctim = {static_cast<time_t>(sx.stx_ctime.tv_sec), sx.stx_ctime.tv_nsec};
    st.st_atim = {static_cast<time_t>(sx.stx_atime.tv_sec), sx.stx_atime.tv_nsec};
    st.st_mtim = {static_cast<time_t>(sx.stx_mtime.tv_sec), sx.stx_mtime.tv_nsec};
    const bool writable = faccessat(dirFd, path.c_str(), W_OK, 0) == 0;
    FileInfo info = infoFromStat(st, name, writable);
    // The kernel clears this bit when the file system has no birth time, and stx_btime must not be
    // used then.
    if ((sx.stx_mask & STATX_BTIME) != 0) {
        info.times.created = {static_cast<time_t>(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec};
    }
    return info;
}

// Used for taking and releasing locks alike, with F_UNLCK as the type for release. A length of 0
// reaches from offset to the end of the file, however far it grows.
bool lockCall(int fd, int cmd, short type, uint64_t offset, uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // open-file-description locks require 0
    for (;;) {
        if (fcntl(fd, cmd, &fl) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        // Both codes can mean that another holder is in the way, so they become one error that
        // callers can tell from a real failure.
        if (errno == EAGAIN || errno == EACCES) {
            setLastError(err::kLockViolation);
            return false;
        }
        return fail();
    }
}

}  // namespace

// Our own descriptors are closed first, as they would leak once overwritten. The share and lock
// descriptors move along with the main one, so marks and locks held through them survive the move;
// the self check keeps close() from dropping them.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
        shareFd_ = other.shareFd_;
        lockFd_ = other.lockFd_;
        other.shareFd_ = -1;
        other.lockFd_ = -1;
    }
    return *this;
}

// O_CLOEXEC is added whatever the caller passes, so that programs started later do not inherit the
// descriptor and keep its locks alive. An open interrupted by a signal is tried again.
File File::open(const std::string& path, int flags, mode_t mode) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0) {
            return File(fd);
        }
        if (errno != EINTR) {
            setLastErrorFromErrno();
            return File();
        }
    }
}

namespace {

// Sharing marks live in bytes far beyond any data, so that they never meet the range locks
// callers take on the contents.
constexpr uint64_t kShareBase = 0x7FFFFFFF00000000ull;
// One byte per statement about an opener: two say what it does, two say what it forbids others.
// The highest, kShareBase + 3, still fits a signed 64-bit off_t.
constexpr uint64_t kReads = kShareBase;
constexpr uint64_t kWrites = kShareBase + 1;
constexpr uint64_t kDeniesRead = kShareBase + 2;
constexpr uint64_t kDeniesWrite = kShareBase + 3;

// Whether another open file holds a lock on the mark.
bool marked(int fd, uint64_t mark) {
    // Asks whether a write lock could be placed, without placing it. A write lock conflicts with
    // shared locks too, so any mark of another open file shows up; locks of this same open file do
    // not.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(mark);
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

}  // namespace

// Opens the file, then checks the wishes of this opener against the marks of the others, both
// ways. Say A opens O_RDONLY with shareMode share::kRead: it marks kReads and kDeniesWrite. If B
// then asks for O_RDWR, its writes flag meets kDeniesWrite and B gets a sharing violation.
File File::openShared(const std::string& path, int flags, mode_t mode, uint32_t shareMode) {
    File f = open(path, flags, mode);
    if (!f.valid()) {
        return f;
    }
    // Marks are shared read locks, which need a readable descriptor whatever the caller
    // opened for; reopening through the descriptor reaches the same file even if renamed.
    f.shareFd_ = ::open(("/proc/self/fd/" + std::to_string(f.fd_)).c_str(), O_RDONLY | O_CLOEXEC);
    if (f.shareFd_ < 0) {
        setLastErrorFromErrno();
        return File();
    }
    const int acc = flags & O_ACCMODE;
    const bool reads = acc == O_RDONLY || acc == O_RDWR;
    const bool writes = acc == O_WRONLY || acc == O_RDWR;
    // The test and the marking happen under a whole-file guard, so that two openers cannot
    // both pass the test before either has marked.
    while (::flock(f.shareFd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            setLastErrorFromErrno();
            return File();
        }
    }
    const bool conflict = (reads && marked(f.shareFd_, kDeniesRead)) ||
                          (writes && marked(f.shareFd_, kDeniesWrite)) ||
                          ((shareMode & share::kRead) == 0 && marked(f.shareFd_, kReads)) ||
                          ((shareMode & share::kWrite) == 0 && marked(f.shareFd_, kWrites));
    bool ok = !conflict;
    if (conflict) {
        // A character device in use is reported as access denied, unlike a file, which gives a
        // sharing violation.
        struct stat st {};
        const bool device = ::fstat(f.fd_, &st) == 0 && S_ISCHR(st.st_mode);
        setLastError(device ? err::kAccessDenied : err::kSharingViolation);
    }
    const std::pair<bool, uint64_t> marks[] = {{reads, kReads},
                                               {writes, kWrites},
                                               {(shareMode & share::kRead) == 0, kDeniesRead},
                                               {(shareMode & share::kWrite) == 0, kDeniesWrite}};
    // The marks are shared locks, so any number of compatible openers can hold the same byte. They
    // last as long as shareFd_ stays open. After one failure the rest are skipped and an empty
    // File is returned.
    for (const auto& [take, mark] : marks) {
        if (ok && take) {
            ok = lockCall(f.shareFd_, F_OFD_SETLK, F_RDLCK, mark, 1);
        }
    }
    ::flock(f.shareFd_, LOCK_UN);
    return ok ? std::move(f) : File();
}

// Gives up the main descriptor without closing it. The share and lock descriptors stay with this
// object, which is why the move assignment carries them over itself.
int File::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void File::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Closing these also drops the sharing marks and any range locks held through them.
    for (int* extra : {&shareFd_, &lockFd_}) {
        if (*extra >= 0) {
            ::close(*extra);
            *extra = -1;
        }
    }
}

// One loop for positioned and plain writes; a write that makes no progress means a full disk.
bool File::writeLoop(const void* data, size_t n, std::optional<uint64_t> offset) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w =
            offset ? ::pwrite(fd_, p, n, static_cast<off_t>(*offset)) : ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        if (w == 0) {
            setLastError(err::kDiskFull);
            return false;
        }
        // The kernel may accept less than asked: if 4 of 10 bytes go out, the next round sends the
        // other 6, at offset + 4 when positioned. Plain writes leave the advance to the
        // descriptor's own position.
        p += w;
        n -= static_cast<size_t>(w);
        if (offset) {
            *offset += static_cast<uint64_t>(w);
        }
    }
    return true;
}

bool File::writeAll(const void* data, size_t n) {
    return writeLoop(data, n, std::nullopt);
}

bool File::writeAllAt(const void* data, size_t n, uint64_t offset) {
    return writeLoop(data, n, offset);
}

// Keeps reading until the buffer is full or the data ends, so a short count means end of file and
// not a partial read: asking for 100 bytes of a 60-byte file returns 60. An error returns nothing,
// even if some bytes were already read.
std::optional<size_t> File::readLoop(void* buf, size_t n, std::optional<uint64_t> offset) {
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = offset
                              ? ::pread(fd_, p + done, n - done, static_cast<off_t>(*offset + done))
                              : ::read(fd_, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            setLastErrorFromErrno();
            return std::nullopt;
        }
        if (r == 0) {
            break;
        }
        done += static_cast<size_t>(r);
    }
    return done;
}

std::optional<size_t> File::readFull(void* buf, size_t n) {
    return readLoop(buf, n, std::nullopt);
}

std::optional<size_t> File::readFullAt(void* buf, size_t n, uint64_t offset) {
    return readLoop(buf, n, offset);
}

// Moves the descriptor's position, so later plain reads and writes start at the end; size() leaves
// it alone.
std::optional<uint64_t> File::seekEnd() {
    const off_t pos = ::lseek(fd_, 0, SEEK_END);
    if (pos < 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    return static_cast<uint64_t>(pos);
}

std::optional<uint64_t> File::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        setLastErrorFromErrno();
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

bool File::flush() {
    if (::fsync(fd_) == 0) {
        return true;
    }
    // Terminals and pipes have nothing to sync; their data is already with the driver.
    if (errno == EINVAL || errno == EROFS) {
        // tcdrain waits until a terminal has sent its output. ENOTTY means that this is no
        // terminal, so there is nothing to wait for and the flush counts as done.
        return ::tcdrain(fd_) == 0 || errno == ENOTTY ? true : fail();
    }
    return fail();
}

// Exclusive locks need a writable descriptor and shared ones a readable one; when the caller
// opened the file otherwise, a read-write descriptor of the same file carries the locks.
int File::lockDescriptor(LockKind kind) {
    const int acc = ::fcntl(fd_, F_GETFL) & O_ACCMODE;
    const bool fits =
        acc == O_RDWR || (kind == LockKind::Exclusive ? acc == O_WRONLY : acc == O_RDONLY);
    if (fits) {
        return fd_;
    }
    // Opened on first need and then kept, since closing it would drop the locks it carries.
    if (lockFd_ < 0) {
        lockFd_ = ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDWR | O_CLOEXEC);
        if (lockFd_ < 0) {
            setLastErrorFromErrno();
        }
    }
    return lockFd_;
}

// With wait set the call blocks until the range is free; otherwise a conflict fails at once with
// kLockViolation.
bool File::lockRange(uint64_t offset, uint64_t length, LockKind kind, bool wait) {
    if (fd_ < 0) {
        setLastError(err::kInvalidHandle);
        return false;
    }
    const int fd = lockDescriptor(kind);
    if (fd < 0) {
        return false;
    }
    return lockCall(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK,
                    kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK, offset, length);
}

bool File::unlockRange(uint64_t offset, uint64_t length) {
    if (fd_ < 0) {
        setLastError(err::kInvalidHandle);
        return false;
    }
    // The lock may sit on either descriptor, depending on its kind and how the file was opened.
    // Unlocking a range that is not held succeeds, so both can be cleared without knowing which
    // one had it.
    if (lockFd_ >= 0 && !lockCall(lockFd_, F_OFD_SETLK, F_UNLCK, offset, length)) {
        return false;
    }
    return lockCall(fd_, F_OFD_SETLK, F_UNLCK, offset, length);
}

std::optional<FileInfo> fileInfo(const std::string& path) {
    if (path.empty()) {
        setLastError(err::kFileNotFound);
        return std::nullopt;
    }
    return infoAt(AT_FDCWD, path, lastComponent(path));
}

// Any failure counts as absent, including a dangling link or a folder that may not be searched.
bool exists(const std::string& path) {
    return fileInfo(path).has_value();
}

bool isDirectory(const std::string& path) {
    const auto info = fileInfo(path);
    return info && info->isDirectory;
}

// The last component is a wildcard pattern and the part before it is a literal folder. An empty
// result comes with an error set; with a non-empty one the last error means nothing, as a skipped
// entry may have changed it.
std::vector<FolderEntry> listFolder(const std::string& pattern) {
    std::vector<FolderEntry> out;
    const std::string folder = folderOf(pattern);
    const std::string namePattern = lastComponent(pattern);
    if (namePattern.empty()) {
        setLastError(err::kFileNotFound);
        return out;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        // A missing folder is told apart from a folder without matches, which gives kFileNotFound
        // below.
        setLastError(errno == ENOENT ? err::kPathNotFound : fromErrno(errno));
        return out;
    }
    const int dirFd = dirfd(dir.get());
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // FNM_PERIOD makes a leading dot match only a literal dot: "*" passes over ".profile",
        // while ".*" finds it.
        if (fnmatch(namePattern.c_str(), name.c_str(), FNM_PERIOD) != 0) {
            continue;
        }
        // An entry that cannot be queried, such as a dangling link or a file removed since
        // readdir, is left out without failing the listing.
        if (auto info = infoAt(dirFd, name, name)) {
            out.push_back({name, *info});
        }
    }
    // readdir returns entries in no particular order; sorting by byte value makes the result
    // repeatable.
    std::sort(out.begin(), out.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    if (out.empty()) {
        setLastError(err::kFileNotFound);
    }
    return out;
}

// Makes one level only. A folder that already exists is a failure too, with the error taken from
// EEXIST.
bool createFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    return fail();
}

// O_APPEND places each write at the current end, and the whole-file lock keeps other lock-taking
// writers out when writeAll needs several writes for one text.
bool appendToFile(const std::string& path, std::string_view bytes, bool create, mode_t mode) {
    File f = File::open(path, O_WRONLY | O_APPEND | (create ? O_CREAT : 0), mode);
    if (!f.valid()) {
        return false;
    }
    if (!f.lockRange(0, 0, LockKind::Exclusive, true)) {
        return false;
    }
    const bool ok = f.writeAll(bytes.data(), bytes.size());
    // The unlock can overwrite the last error, so the outcome of the write is saved before it and
    // put back after.
    const ErrorCode keep = lastError();
    f.unlockRange(0, 0);
    setLastError(keep);
    return ok;
}

// Returns 0 on failure. An empty path stands for the current folder.
uint32_t blockSize(const std::string& path) {
    struct statvfs sv {};
    if (::statvfs(path.empty() ? "." : path.c_str(), &sv) != 0) {
        setLastErrorFromErrno();
        return 0;
    }
    const unsigned long size = sv.f_frsize != 0 ? sv.f_frsize : sv.f_bsize;
    return static_cast<uint32_t>(size);
}

}  // namespace qm::os

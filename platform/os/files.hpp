#pragma once
// Files and folders: an owned descriptor with whole-buffer input and output and byte-range
// locks, file and folder queries, and appending to a file under a lock that waits. Replacing
// a file whole is the runtime's (platform/runtime/file_replace.hpp).

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::os {

enum class LockKind { Shared, Exclusive };

// What an opener lets other openers do meanwhile (openShared).
namespace share {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kRead = 1;
inline constexpr uint32_t kWrite = 2;
}  // namespace share

// An open file descriptor, closed when the object goes. Every failing call sets the last
// error (platform/os/error.hpp).
class File {
  public:
    File() = default;
    explicit File(int fd) : fd_(fd) {}
    ~File() { close(); }
    File(File&& other) noexcept
        : fd_(other.release()), shareFd_(other.shareFd_), lockFd_(other.lockFd_) {
        other.shareFd_ = -1;
        other.lockFd_ = -1;
    }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // open(2) with O_CLOEXEC added; an invalid File when it fails.
    static File open(const std::string& path, int flags, mode_t mode = 0600);
    // open() that also keeps the sharing rules among the openers that use it: the open fails
    // with the sharing-violation error (access-denied for a device, as a port in use reports
    // it) when it would read a file that another opener does not let others read, or write
    // one it does not let others write, or when another opener already reads or writes what
    // shareMode does not allow. The rules hold while the File stays open.
    static File openShared(const std::string& path, int flags, mode_t mode, uint32_t shareMode);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int release();
    void close();

    // Writes all n bytes, looping over short writes; a write that makes no progress fails.
    bool writeAll(const void* data, size_t n);
    bool writeAllAt(const void* data, size_t n, uint64_t offset);
    // Reads until n bytes or the end of the file.
    std::optional<size_t> readFull(void* buf, size_t n);
    std::optional<size_t> readFullAt(void* buf, size_t n, uint64_t offset);
    // Moves to the end; the new position.
    std::optional<uint64_t> seekEnd();
    std::optional<uint64_t> size() const;
    bool flush();

    // Byte-range locks held by this open file (not by the process, so two File objects of
    // one process exclude each other, as two handles do). A length of 0 reaches to the end of
    // the file and beyond. Without wait a range held by someone else fails at once with the
    // lock-violation error. Any lock may be taken whatever the file was opened for, as long as
    // the user may read and write the file.
    bool lockRange(uint64_t offset, uint64_t length, LockKind kind, bool wait);
    bool unlockRange(uint64_t offset, uint64_t length);

  private:
    bool writeLoop(const void* data, size_t n, std::optional<uint64_t> offset);
    std::optional<size_t> readLoop(void* buf, size_t n, std::optional<uint64_t> offset);

    int fd_ = -1;
    int lockDescriptor(LockKind kind);

    int shareFd_ = -1;  // a second, readable descriptor of the file that carries sharing marks
    int lockFd_ = -1;   // a read-write descriptor for locks the caller's access cannot take
};

struct FileTimes {
    timespec created{};  // the birth time where the file system keeps one, else the change time
    timespec accessed{};
    timespec modified{};
};

struct FileInfo {
    bool isDirectory = false;
    bool isRegular = false;
    bool hidden = false;    // a name that begins with a dot
    bool readOnly = false;  // the user may not write it
    uint64_t size = 0;
    FileTimes times;
};

// Follows links. Empty (last error set) when the path names nothing.
std::optional<FileInfo> fileInfo(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);

struct FolderEntry {
    std::string name;
    FileInfo info;
};

// The entries of a folder whose names match the last component of pattern ('*' and '?'
// wildcards; a plain name matches itself), sorted by name; "." and ".." are never listed.
// An empty result sets the last error to file-not-found.
std::vector<FolderEntry> listFolder(const std::string& pattern);

// Creates one folder level; its parent must exist. Every folder a program makes is the user's
// alone (0700), whatever the umask: what the suite keeps in it is no one else's to read.
bool createFolder(const std::string& path);

// Appends bytes with O_APPEND while holding an exclusive lock on the file that waits for
// other writers, so that concurrent appenders never interleave or lose data. Without create
// a missing file is a failure.
bool appendToFile(const std::string& path, std::string_view bytes, bool create, mode_t mode = 0600);

// The fundamental block size of the file system that holds path (a file or a folder); 0
// when it cannot be read.
uint32_t blockSize(const std::string& path);

}  // namespace qm::os

#include "platform/runtime/pending_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace qm::rt {

namespace {

constexpr size_t kRandomChars = 6;

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<folder>/.<name>." without the random part.
std::string temporaryPrefix(const std::string& target) {
    const std::string folder = folderOf(target);
    return (folder == "/" ? std::string() : folder) + "/." + nameOf(target) + ".";
}

std::string randomChars() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomChars];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const auto seed = static_cast<unsigned>(::clock()) ^ static_cast<unsigned>(::getpid());
        for (size_t i = 0; i < kRandomChars; ++i) {
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string s;
    for (unsigned char b : bytes) {
        s += kAlphabet[b % (sizeof kAlphabet - 1)];
    }
    return s;
}

void syncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // the rename has happened; a failure here loses nothing now
        ::close(dir);
    }
}

// An unnamed file is published by linking its /proc/self/fd entry; without /proc it could
// never get a name, so it is not made.
bool procFdAvailable() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

// Whether an O_TMPFILE failure means the file system (or kernel) cannot make unnamed files,
// as opposed to a folder we cannot write in.
bool unnamedUnsupported(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Removes path when it is one of ours that its writer left: its lock is free (a live writer
// holds it to the end), and it holds bytes or has not changed for minAge seconds. A writer
// locks right after making the file and writes only once it holds the lock, so a file with
// bytes whose lock is free has lost its writer (one killed between the link and the rename of
// its publish, say) and goes at the next writer's start; an empty one may be a writer's in
// the instant before it locks, which the age keeps safe.
bool removeIfStale(const std::string& path, int minAge) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool removed = false;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        (held.st_size > 0 || ::time(nullptr) - held.st_mtime >= minAge) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace

bool PendingFile::isTemporaryName(std::string_view entry, std::string_view targetName) {
    const size_t prefix = targetName.size() + 2;
    return entry.size() == prefix + kRandomChars && entry[0] == '.' &&
           entry.substr(1, targetName.size()) == targetName && entry[targetName.size() + 1] == '.';
}

int removeStaleTemporaries(const std::string& target, int minAgeSeconds) {
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    const std::string prefix = temporaryPrefix(target);
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (PendingFile::isTemporaryName(e->d_name, name) &&
            removeIfStale(prefix + (e->d_name + name.size() + 2), minAgeSeconds)) {
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

PendingFile::PendingFile(std::string target, mode_t mode, Naming naming)
    : target_(std::move(target)) {
    removeStaleTemporaries(target_);
    if (naming == Naming::UnnamedIfPossible && procFdAvailable()) {
        fd_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            unnamed_ = true;
        } else if (!unnamedUnsupported(errno)) {
            fail();
            return;
        }
    }
    if (fd_ < 0) {
        temp_ = temporaryPrefix(target_) + "XXXXXX";
        // mkstemp makes the file 0600, so nobody else can read it before the mode is set.
        fd_ = ::mkstemp(temp_.data());
        if (fd_ < 0) {
            temp_.clear();
            fail();
            return;
        }
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd_, mode) != 0) {
        fail();
    }
}

PendingFile::~PendingFile() {
    drop();
}

bool PendingFile::fail() {
    if (error_ == 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    drop();
    return false;
}

void PendingFile::drop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool PendingFile::write(std::string_view data) {
    if (fd_ < 0) {
        return false;
    }
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return fail();
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool PendingFile::publish(Flush flush) {
    if (fd_ < 0) {
        return false;
    }
    if (flush == Flush::ToDisk && ::fsync(fd_) != 0) {
        return fail();
    }
    if (unnamed_) {
        // The name lives only for the instant before the rename, and under this file's lock.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const std::string prefix = temporaryPrefix(target_);
        for (int attempt = 0; temp_.empty() && attempt < 100; ++attempt) {
            const std::string name = prefix + randomChars();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = name;
            } else if (errno != EEXIST) {
                return fail();
            }
        }
        if (temp_.empty()) {
            return fail();
        }
    }
    // Renamed while the lock is held, so that no clean-up takes the name for a dead writer's.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return fail();
    }
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    if (flush == Flush::ToDisk) {
        syncFolder(folderOf(target_));
    }
    return true;
}

}  // namespace qm::rt

/*
 * Reads whole files with a reason in words when that fails, and replaces files through a
 * FileReplacement that is written first and then committed. Reading goes through ReadableFile,
 * which settles in its constructor whether the path is a regular file and keeps the state and
 * fault for later calls. A replacement follows links and takes over the mode of an existing file
 * before any data is written. The remaining helpers make folders, work out the mode for new files
 * and explain why a folder cannot be used.
 */
#include "platform/runtime/file_replace.hpp"

#include "platform/runtime/fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <optional>
#include <utility>
#include <vector>

namespace qm::rt {

namespace {

// Follows links, so that the mode and the replacement concern the file a link leads to. A path
// that cannot be resolved, such as a file not made yet, comes back as given.
std::string resolveLink(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr) {
        return buf;
    }
    return path;
}

}  // namespace

// O_NONBLOCK keeps the open from waiting on a pipe that has no writer, so that the type test below
// can turn it away. O_NOCTTY keeps a terminal from becoming the controlling one.
ReadableFile::ReadableFile(std::string path)
    : path_(std::move(path)),
      fd_(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
    struct stat sb {};
    if (fd_.get() < 0 || ::fstat(fd_.get(), &sb) != 0) {
        // Saved at once, since later calls may change errno.
        error_ = errno;
        // ENOTDIR means that a part of the path is a file, so nothing can exist below it.
        const bool missing = error_ == ENOENT || error_ == ENOTDIR;
        state_ = missing ? State::Missing : State::Failed;
        fault_ = missing ? "is missing" : std::string("cannot be read: ") + std::strerror(error_);
        fd_.close();
        return;
    }
    if (!S_ISREG(sb.st_mode)) {
        state_ = State::NotRegular;
        fault_ = S_ISDIR(sb.st_mode) ? "is a folder" : "is not a regular file";
        fd_.close();
        return;
    }
    // Reads from here on wait for the disk, as reads of a regular file always do.
    ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
    state_ = State::Open;
    size_ = sb.st_size;
}

ReadResult ReadableFile::readAll(std::string& out, std::size_t limit) {
    out.clear();
    if (state_ != State::Open) {
        // The fault set by the constructor stays as the reason.
        return ReadResult::Failed;
    }
    const std::string tooLarge = "is larger than " + std::to_string(limit) + " bytes";
    // An early refusal without reading. The loop tests the limit again, because a file may grow
    // and files under /proc report size 0.
    if (static_cast<std::size_t>(size_) > limit) {
        fault_ = tooLarge;
        return ReadResult::Failed;
    }
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Tested before the append, so out never exceeds the limit; on failure the part already
        // read is dropped.
        if (n < 0 || out.size() + static_cast<std::size_t>(n) > limit) {
            fault_ = n < 0 ? std::string("cannot be read: ") + std::strerror(errno) : tooLarge;
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) {
            return ReadResult::Ok;
        }
        out.append(buf.data(), static_cast<size_t>(n));
    }
}

ReadResult readWholeFile(const std::string& path, std::string& out, std::size_t limit,
                         std::string* fault) {
    out.clear();
    ReadableFile file(path);
    const ReadResult result = file.state() == ReadableFile::State::Missing
                                  ? ReadResult::Missing
                                  : file.readAll(out, limit);
    if (fault != nullptr) {
        *fault = file.fault();
    }
    return result;
}

namespace {

// The mode of the new file: an existing file's own, else the one asked for; nullopt when the
// target exists but is no regular file.
std::optional<mode_t> modeFor(const std::string& target, mode_t newFileMode) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        // Any failure of stat counts as a new file here; whether the path can be used shows when
        // the file is made.
        return newFileMode;
    }
    if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    // Keeps the set-id and sticky bits along with the permissions.
    return st.st_mode & 07777;
}

}  // namespace

bool makeFolders(const std::string& path, mode_t mode) {
    // Starting at 1 skips a leading slash: "/a/b" makes "/a" and then "/a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string part = path.substr(0, pos);
            if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    // EEXIST is accepted above even when a plain file holds the name, so this last look decides.
    // An empty path skips the loop and fails here.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

mode_t userFileMode() {
    // The umask as the kernel reports it: setting it to read it back would change it for every
    // thread in between.
    std::string status;
    if (readWholeFile("/proc/self/status", status) == ReadResult::Ok) {
        const size_t at = status.find("\nUmask:");
        if (at != std::string::npos) {
            // The number after the seven characters of "\nUmask:" is octal; strtoul skips the tab
            // before it. A mask of 022 gives 0644.
            const unsigned long mask = std::strtoul(status.c_str() + at + 7, nullptr, 8);
            return static_cast<mode_t>(0666 & ~mask);
        }
    }
    return 0600;  // unknown: the safe side
}

FileReplacement::FileReplacement(const std::string& path, mode_t newFileMode) {
    const std::string target = resolveLink(path);
    // For a target that is no regular file file_ stays empty, and ready(), write() and commit()
    // then return false.
    if (const std::optional<mode_t> mode = modeFor(target, newFileMode)) {
        file_.emplace(target, *mode);
    }
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::ready() const {
    return file_ && file_->ready();
}

bool FileReplacement::write(std::string_view data) {
    return file_ && file_->write(data);
}

bool FileReplacement::commit(Flush flush) {
    return file_ && file_->publish(flush);
}

bool replaceFile(const std::string& path, std::string_view content, mode_t newFileMode,
                 Flush flush) {
    FileReplacement out(path, newFileMode);
    // Each step runs only if the one before succeeded, so content that was not fully written is
    // never committed.
    return out.ready() && out.write(content) && out.commit(flush);
}

std::string folderFault(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            return "is not a folder";
        }
        // Making an entry in a folder needs both write and search permission.
        return ::access(folder.c_str(), W_OK | X_OK) == 0
                   ? std::string()
                   : std::string("may not be written: ") + std::strerror(errno);
    }
    // Built before the loop, whose own stat calls overwrite errno.
    std::string fault = std::string("cannot be used: ") + std::strerror(errno);
    // The missing folders would be made in the nearest folder above them that is there (a
    // read-only home under a settings folder two levels down).
    std::string parent = folder;
    // Goes up one level at a time: "/home/u/a/b" tries "/home/u/a", then "/home/u". It ends after
    // "/", or when a relative path has no slash left.
    for (size_t slash = parent.find_last_of('/'); slash != std::string::npos && parent != "/";
         slash = parent.find_last_of('/')) {
        parent = slash == 0 ? "/" : parent.substr(0, slash);
        if (::stat(parent.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode) && ::access(parent.c_str(), W_OK | X_OK) != 0) {
                fault += ", and it cannot be made in " + parent + ": " + std::strerror(errno);
            }
            // The nearest existing folder decides, so the search stops here even when that folder
            // may be written.
            break;
        }
    }
    return fault;
}

}  // namespace qm::rt

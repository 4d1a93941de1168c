#include "platform/runtime/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <vector>

namespace qm::rt {

namespace {

// Closes a descriptor on every path out of a function.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and tells whether the close succeeded (it can report a late write error).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string resolveLink(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr) {
        return buf;
    }
    return path;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());  // the rename has happened; a failure here loses nothing now
    }
}

}  // namespace

ReadResult readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) {
            return ReadResult::Ok;
        }
        out.append(buf.data(), static_cast<size_t>(n));
    }
}

FileReplacement::FileReplacement(const std::string& path, mode_t newFileMode)
    : target_(resolveLink(path)) {
    mode_t mode = newFileMode;
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return;
        }
        mode = st.st_mode & 07777;
    }
    const std::string folder = folderOf(target_);
    const auto slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    temp_ = (folder == "/" ? std::string() : folder) + "/." + base + ".XXXXXX";
    // mkstemp creates the file 0600, so nobody else can read it before the mode is set.
    fd_ = ::mkstemp(temp_.data());
    if (fd_ >= 0 && ::fchmod(fd_, mode) != 0) {
        discard();
    }
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
        fd_ = -1;
    }
}

bool FileReplacement::write(std::string_view data) {
    if (fd_ < 0) {
        return false;
    }
    if (!writeAll(fd_, data)) {
        discard();
        return false;
    }
    return true;
}

bool FileReplacement::commit() {
    if (fd_ < 0) {
        return false;
    }
    if (::fsync(fd_) != 0) {
        discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        return false;
    }
    syncFolder(folderOf(target_));
    return true;
}

bool replaceFile(const std::string& path, std::string_view content, mode_t newFileMode) {
    FileReplacement out(path, newFileMode);
    return out.ready() && out.write(content) && out.commit();
}

}  // namespace qm::rt

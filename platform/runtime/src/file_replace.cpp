#include "platform/runtime/file_replace.hpp"

#include "platform/runtime/fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <optional>
#include <vector>

namespace qm::rt {

namespace {

std::string resolveLink(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr) {
        return buf;
    }
    return path;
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

namespace {

// The mode of the new file: an existing file's own, else the one asked for; nullopt when the
// target exists but is no regular file.
std::optional<mode_t> modeFor(const std::string& target, mode_t newFileMode) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        return newFileMode;
    }
    if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return st.st_mode & 07777;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path, mode_t newFileMode) {
    const std::string target = resolveLink(path);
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

bool FileReplacement::commit() {
    return file_ && file_->publish();
}

bool replaceFile(const std::string& path, std::string_view content, mode_t newFileMode) {
    FileReplacement out(path, newFileMode);
    return out.ready() && out.write(content) && out.commit();
}

}  // namespace qm::rt

#include "platform/runtime/ini.hpp"

#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::rt {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool hasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

// What one line of the file says.
struct Line {
    enum class Kind { Other, Section, Entry } kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // entry value as stored after '=', trimmed
};

Line classify(std::string_view text) {
    const std::string_view t = trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '#') {
        return {};
    }
    if (t.front() == '[') {
        const std::string_view inner = t.substr(1);
        return {Line::Kind::Section, trim(inner.substr(0, inner.find(']'))), {}};
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) {
        return {};
    }
    return {Line::Kind::Entry, trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

std::string decodeValue(std::string_view stored) {
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') {
        stored = stored.substr(1, stored.size() - 2);
    }
    return std::string(stored);
}

std::string encodeValue(std::string_view value) {
    const bool quote =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string_view body(std::string_view line) {
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

bool validSection(std::string_view s) {
    return !s.empty() && !hasAny(s, std::string_view("\r\n]\0", 4));
}

bool validKey(std::string_view k) {
    return !k.empty() && !hasAny(k, std::string_view("\r\n=\0", 4)) && k.front() != '[' &&
           k.front() != ';' && k.front() != '#';
}

bool validValue(std::string_view v) {
    return !hasAny(v, std::string_view("\r\n\0", 3));
}

std::mutex& writeMutex() {
    static std::mutex m;
    return m;
}

// The path with every link resolved; the path as given when it does not exist yet.
std::string resolvedPath(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
}

// Holds an exclusive advisory lock on the file's folder while a write reads, changes and
// replaces the file, so that two programs writing the same settings file lose neither's
// change. The lock is on the folder because the file itself is replaced by a new one.
class FolderLock {
  public:
    explicit FolderLock(const std::string& path) {
        const auto slash = path.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);  // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

// The file as lines, each without its LF; a CR before the LF stays with the line text so that
// untouched lines are written back byte for byte.
IniDocument::IniDocument(std::string_view content) {
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        lines_.emplace_back(content.substr(start, end - start));
        start = end + 1;
    }
    if (!lines_.empty() && lines_.front().starts_with("\xEF\xBB\xBF")) {
        bom_ = true;
        lines_.front().erase(0, 3);
    }
    crlf_ = !lines_.empty() && lines_.front().ends_with('\r');
}

// Index of the first header of the section, if any.
std::optional<size_t> IniDocument::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line l = classify(body(lines_[i]));
        if (l.kind == Line::Kind::Section && sameName(l.name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// One past the last line that belongs to the section whose header is at index header.
size_t IniDocument::sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && classify(body(lines_[i])).kind != Line::Kind::Section) {
        ++i;
    }
    return i;
}

std::optional<size_t> IniDocument::findKey(size_t header, std::string_view key) const {
    const size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const Line l = classify(body(lines_[i]));
        if (l.kind == Line::Kind::Entry && sameName(l.name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const auto header = findSection(trim(section));
    if (!header) {
        return std::nullopt;
    }
    const auto at = findKey(*header, trim(key));
    if (!at) {
        return std::nullopt;
    }
    return decodeValue(classify(body(lines_[*at])).value);
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (!validSection(section) || !validKey(key) || !validValue(value)) {
        return false;
    }
    std::string entry = std::string(key) + "=" + encodeValue(value);
    const auto header = findSection(section);
    if (!header) {
        lines_.push_back(withEnding("[" + std::string(section) + "]"));
        lines_.push_back(withEnding(std::move(entry)));
        return true;
    }
    if (const auto at = findKey(*header, key)) {
        lines_[*at] = withEnding(std::move(entry));
        return true;
    }
    // After the section's last non-blank line, so that a blank line before the next
    // section stays where it is.
    size_t insertAt = sectionEnd(*header);
    while (insertAt > *header + 1 && trim(body(lines_[insertAt - 1])).empty()) {
        --insertAt;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  withEnding(std::move(entry)));
    return true;
}

bool IniDocument::remove(std::string_view section, std::string_view key) {
    const auto header = findSection(trim(section));
    const auto at = header ? findKey(*header, trim(key)) : std::nullopt;
    if (!at) {
        return false;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

std::string IniDocument::text() const {
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (const auto& l : lines_) {
        out += l;
        out += '\n';
    }
    return out;
}

std::string IniDocument::withEnding(std::string line) const {
    return crlf_ ? line + "\r" : line;
}

namespace {

// A settings file that is there but cannot be taken (a FIFO, a device, a folder, a file far
// larger than any settings file, one that refuses to be read) is said once per program; its
// settings read as their defaults.
void tellUnreadable(const std::string& path, const std::string& fault) {
    messageOnce("The settings file " + path + " " + fault +
                    ".\n\nIt is not read: the program goes on with its default settings. Remove "
                    "it, or put a settings file (a text file) in its place.",
                "Settings file", Icon::Exclamation);
}

// A settings file is a regular file of the user's own: a link under its name that leads to
// another user's file would have the program read that user's settings and fail to save its
// own. Empty when the path is no such link.
std::string linkFault(const std::string& path) {
    struct stat link {};
    struct stat target {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
        ::stat(path.c_str(), &target) != 0) {
        return {};
    }
    return target.st_uid == ::geteuid() ? std::string() : "is a link to another user's file";
}

// A settings file that cannot be written is said once per program, with where, so that a
// full disk or a folder the user may not write does not lose settings without a word.
void tellUnsaved(const std::string& path, int error) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string fault = folder.empty() ? std::string() : folderFault(folder);
    const std::string why =
        fault.empty() ? std::string(std::strerror(error)) : "the folder " + folder + " " + fault;
    messageOnce("The settings could not be saved in " + path + ": " + why +
                    ".\n\nThe program goes on; what it would have kept there (window places, "
                    "choices) is lost when it ends. Make room on the disk, or let the user "
                    "write the folder, to keep them.",
                "Settings not saved", Icon::Exclamation);
}

}  // namespace

std::string iniRead(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view dflt) {
    std::string content;
    std::string fault = linkFault(path);
    if (!fault.empty()) {
        tellUnreadable(path, fault);
        return std::string(dflt);
    }
    if (const ReadResult r = readWholeFile(path, content, kLargestSettingsFile, &fault);
        r != ReadResult::Ok) {
        if (r == ReadResult::Failed) {
            tellUnreadable(path, fault);
        }
        return std::string(dflt);
    }
    const auto v = IniDocument(content).value(section, key);
    return v ? *v : std::string(dflt);
}

bool iniWrite(const std::string& path, std::string_view section, std::string_view key,
              std::string_view value, Flush flush) {
    return iniUpdate(
        path, [&](IniDocument& ini) { return ini.set(section, key, value); }, false, flush);
}

bool iniUpdate(const std::string& path, const std::function<bool(IniDocument&)>& change, bool fresh,
               Flush flush) {
    std::lock_guard lock(writeMutex());
    if (!linkFault(path).empty()) {
        return false;  // told when it was read
    }
    // Every writer locks the folder the file really lies in, whichever link it came through.
    const std::string real = resolvedPath(path);
    const FolderLock folderLock(real);
    if (!folderLock.held()) {
        tellUnsaved(path, errno);
        return false;
    }
    std::string content;
    const ReadResult read =
        fresh ? ReadResult::Missing : readWholeFile(real, content, kLargestSettingsFile);
    if (read == ReadResult::Failed) {
        return false;
    }
    IniDocument ini(content);
    if (!change(ini)) {
        return false;
    }
    // A change that leaves the text as it stands leaves the file alone: a window that opens
    // where it was kept, a setting put back as it was, cost no write to disk.
    if (read == ReadResult::Ok && ini.text() == content) {
        return true;
    }
    if (!replaceFile(real, ini.text(), 0600, flush)) {
        const int error = errno;
        tellUnsaved(path, error != 0 ? error : EIO);
        return false;
    }
    return true;
}

bool iniRemove(const std::string& path, std::string_view section, std::string_view key) {
    if (!validSection(trim(section)) || !validKey(trim(key))) {
        return false;
    }
    bool removed = false;
    const bool written = iniUpdate(path, [&](IniDocument& ini) {
        removed = ini.remove(section, key);
        return removed;
    });
    // A key that was not there leaves the file as it was, and that is no failure.
    return written || !removed;
}

}  // namespace qm::rt

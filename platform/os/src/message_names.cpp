// Registered message numbers: one file in the runtime folder, one line per name (its number,
// a blank, the name). Every process that registers a name holds the file as long as it runs
// (platform/os/src/holders.hpp), so that the numbers it was given never change under it and
// the last process of the user to end removes the file.

#include <fcntl.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "platform/os/error.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/src/holders.hpp"
#include "platform/os/window_port.hpp"
#include "platform/runtime/text.hpp"

namespace qm::os {

namespace {

constexpr uint32_t kFirst = 0xC000;
constexpr uint32_t kLast = 0xFFFF;
// Taken while the names are read and one is added; the holders' bytes come before it.
constexpr uint64_t kNamesByte = 2;

void leaveAtExit();

// The process's hold on the file of the runtime folder in use.
class NameFile {
  public:
    // The file, joined when this process does not hold the one now in the folder; null (last
    // error set) when it cannot be used.
    File* held() {
        const std::string folder = runtimeFolder();
        if (ended_) {
            setLastError(err::kInvalidHandle);
            return nullptr;
        }
        if (folder.empty()) {
            return nullptr;
        }
        const std::string path = joinPath(folder, "messages");
        if (file_.valid() && path == path_ && isFileAtPath(file_, path)) {
            return &file_;
        }
        leaveHolders(file_, path_);
        bool first = false;
        auto joined = joinHolders(path, first, [](File&, bool) { return true; });
        if (!joined) {
            return nullptr;
        }
        file_ = std::move(*joined);
        path_ = path;
        if (!exitHookSet_) {
            exitHookSet_ = std::atexit(leaveAtExit) == 0;
        }
        return &file_;
    }
    // At the process's end: later registrations fail.
    void leave() {
        ended_ = true;
        leaveHolders(file_, path_);
    }
    std::mutex& mutex() { return m_; }

  private:
    std::mutex m_;
    File file_;
    std::string path_;
    bool exitHookSet_ = false;
    bool ended_ = false;
};

NameFile& nameFile() {
    static auto* f = new NameFile();  // never destroyed: any thread may register until exit
    return *f;
}

void leaveAtExit() {
    NameFile& f = nameFile();
    std::lock_guard lock(f.mutex());
    f.leave();
}

std::optional<std::string> wholeText(File& f) {
    std::string text;
    char buf[4096];
    for (;;) {
        const auto r = f.readFullAt(buf, sizeof buf, text.size());
        if (!r) {
            return std::nullopt;
        }
        text.append(buf, *r);
        if (*r < sizeof buf) {
            return text;
        }
    }
}

// The number of the name in the register's text, else the next free one (0 past the last).
uint32_t numberIn(const std::string& text, const std::string& wanted, bool& found) {
    uint32_t next = kFirst;
    std::istringstream in(text);
    std::string line;
    found = false;
    while (std::getline(in, line)) {
        const auto blank = line.find(' ');
        if (blank == std::string::npos) {
            continue;
        }
        const uint32_t number = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
        if (rt::lower(line.substr(blank + 1)) == wanted) {
            found = true;
            return number;
        }
        next = std::max(next, number + 1);
    }
    return next <= kLast ? next : 0;
}

}  // namespace

uint32_t registerMessageName(std::string_view name) {
    if (name.empty() || name.find('\n') != std::string_view::npos) {
        setLastError(err::kInvalidParameter);
        return 0;
    }
    NameFile& names = nameFile();
    std::lock_guard lock(names.mutex());
    File* f = names.held();
    if (f == nullptr || !f->lockRange(kNamesByte, 1, LockKind::Exclusive, true)) {
        return 0;
    }
    struct Unlock {
        File* f;
        ~Unlock() { f->unlockRange(kNamesByte, 1); }
    } unlock{f};
    const auto text = wholeText(*f);
    if (!text) {
        return 0;
    }
    bool found = false;
    const uint32_t number = numberIn(*text, rt::lower(name), found);
    if (found) {
        return number;
    }
    if (number == 0) {
        setLastError(err::kNotEnoughMemory);
        return 0;
    }
    const std::string entry = std::to_string(number) + " " + std::string(name) + "\n";
    if (!f->writeAllAt(entry.data(), entry.size(), text->size())) {
        return 0;
    }
    return number;
}

}  // namespace qm::os

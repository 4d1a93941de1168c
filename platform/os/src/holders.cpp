#include "platform/os/src/holders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::os {

bool isFileAtPath(const File& f, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(f.fd(), &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::optional<File> joinHolders(const std::string& path, bool& first,
                                const std::function<bool(File& f, bool first)>& decide) {
    if (path.empty()) {
        return std::nullopt;
    }
    File f;
    for (;;) {
        f = File::open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        if (!f.valid()) {
            return std::nullopt;
        }
        if (!f.lockRange(kGuardByte, 1, LockKind::Exclusive, true)) {
            return std::nullopt;
        }
        // A last holder removes the file under the guard; whoever opened it before that must
        // start again with the file now under the name.
        if (isFileAtPath(f, path)) {
            break;
        }
    }
    if (f.lockRange(kPresenceByte, 1, LockKind::Exclusive, false)) {
        first = true;
    } else {
        // Holders keep only shared locks outside the guard, so this cannot be refused.
        if (!f.lockRange(kPresenceByte, 1, LockKind::Shared, false)) {
            return std::nullopt;
        }
        // The holders we saw may have gone since; only a holder beside us now makes us a
        // later one.
        first = f.lockRange(kPresenceByte, 1, LockKind::Exclusive, false);
    }
    if (!decide(f, first)) {
        if (first) {
            ::unlink(path.c_str());  // under the guard, with no one else holding it
        }
        return std::nullopt;  // closing the file drops every lock taken here
    }
    if (first && !f.lockRange(kPresenceByte, 1, LockKind::Shared, false)) {
        return std::nullopt;
    }
    f.unlockRange(kGuardByte, 1);
    return f;
}

void leaveHolders(File& f, const std::string& path, const std::function<void()>& onLast) {
    if (!f.valid()) {
        return;
    }
    // Under the guard no one joins or tests the name; a presence lock of our own alone means
    // that no holder stays, so nothing of the name is left for later.
    if (f.lockRange(kGuardByte, 1, LockKind::Exclusive, true) &&
        f.lockRange(kPresenceByte, 1, LockKind::Exclusive, false) && isFileAtPath(f, path)) {
        if (onLast) {
            onLast();
        }
        ::unlink(path.c_str());
    }
    f.close();
}

}  // namespace qm::os

/*
 * Keeps one error number per thread and translates between the system's errno values, those
 * numbers and English text. A failing call passes its errno through fromErrno, which searches one
 * table, and the result lands in the thread's slot for lastError to read. errorText searches a
 * second table and, for numbers that carry an errno under kErrnoBit, asks strerror instead.
 * reportToUser stands apart and touches neither table nor slot.
 */
#include "platform/os/error.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm::os {

namespace {

thread_local ErrorCode tLastError = err::kSuccess;

struct ErrnoEntry {
    int errnoValue;
    ErrorCode code;
};

// Several errnos share one number (EACCES, EPERM and EISDIR all give 5), so the errno cannot be
// recovered from a mapped number. ETIMEDOUT gives kTimeout (1460), not kWaitTimeout (258).
constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, err::kFileNotFound},
    {ENOTDIR, err::kPathNotFound},
    {ELOOP, err::kPathNotFound},
    {EMFILE, err::kTooManyOpenFiles},
    {ENFILE, err::kTooManyOpenFiles},
    {EACCES, err::kAccessDenied},
    {EPERM, err::kAccessDenied},
    {EISDIR, err::kAccessDenied},
    {EBADF, err::kInvalidHandle},
    {ENOMEM, err::kNotEnoughMemory},
    {EROFS, err::kWriteProtect},
    {ETXTBSY, err::kSharingViolation},
    {EAGAIN, err::kLockViolation},
    {ENOSYS, err::kInvalidFunction},
    {ENOTTY, err::kInvalidFunction},
    {EOPNOTSUPP, err::kNotSupported},
    {EEXIST, err::kAlreadyExists},
    {EINVAL, err::kInvalidParameter},
    {EPIPE, err::kBrokenPipe},
    {ENOSPC, err::kDiskFull},
    {EDQUOT, err::kDiskFull},
    {ENOTEMPTY, err::kDirNotEmpty},
    {EBUSY, err::kBusy},
    {ENAMETOOLONG, err::kFilenameTooLong},
    {ETIMEDOUT, err::kTimeout},
};

struct TextEntry {
    ErrorCode code;
    const char* text;
};

constexpr TextEntry kTextTable[] = {
    {err::kSuccess, "The operation completed successfully"},
    {err::kInvalidFunction, "Invalid Function"},
    {err::kFileNotFound, "File Not Found"},
    {err::kPathNotFound, "Path Not Found"},
    {err::kTooManyOpenFiles, "Too Many Open Files"},
    {err::kAccessDenied, "Access Denied"},
    {err::kInvalidHandle, "Invalid Handle"},
    {err::kNotEnoughMemory, "Not Enough Memory"},
    {err::kInvalidData, "Invalid Data"},
    {err::kNoMoreFiles, "No More Files"},
    {err::kWriteProtect, "Write Protected"},
    {err::kSharingViolation, "Sharing Violation"},
    {err::kLockViolation, "Lock Violation"},
    {err::kHandleEof, "Reached The End Of The File"},
    {err::kNotSupported, "Not Supported"},
    {err::kFileAlreadyOpen, "File Already Open"},
    {err::kFileExists, "File Exists"},
    {err::kInvalidParameter, "Invalid Parameter"},
    {err::kBrokenPipe, "Broken Pipe"},
    {err::kDiskFull, "Disk Full"},
    {err::kInsufficientBuffer, "Insufficient Buffer"},
    {err::kDirNotEmpty, "Directory Not Empty"},
    {err::kBusy, "Resource Busy"},
    {err::kAlreadyExists, "Cannot create it, it already exists"},
    {err::kFilenameTooLong, "File Name Too Long"},
    {err::kMoreData, "More Data Is Available"},
    {err::kWaitTimeout, "Wait Timed Out"},
    {err::kDirectory, "The Directory Name Is Invalid"},
    {err::kNotOwner, "Not Owner"},
    {err::kNoAssociation, "No Application Is Associated With It"},
    {err::kInvalidWindowHandle, "Invalid Window Handle"},
    {err::kTimeout, "Timed Out"},
};

}  // namespace

ErrorCode lastError() {
    return tLastError;
}

void setLastError(ErrorCode code) {
    tLastError = code;
}

ErrorCode fromErrno(int e) {
    if (e == 0) {
        return err::kSuccess;
    }
    for (const auto& entry : kErrnoTable) {
        if (entry.errnoValue == e) {
            return entry.code;
        }
    }
    // The bit keeps raw errnos apart from the numbers above: EIO is 5 on Linux and becomes
    // 0x20000005, where a bare 5 would read as access denied.
    return err::kErrnoBit | static_cast<ErrorCode>(e);
}

// Call it straight after the failing call, since any library call in between may overwrite errno.
ErrorCode setLastErrorFromErrno() {
    return setLastErrorFromErrno(errno);
}

// An e of 0 stores kSuccess and so clears the earlier error.
ErrorCode setLastErrorFromErrno(int e) {
    const ErrorCode code = fromErrno(e);
    setLastError(code);
    return code;
}

std::string errorText(ErrorCode code) {
    for (const auto& entry : kTextTable) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    if ((code & err::kErrnoBit) != 0) {
        const int e = static_cast<int>(code & ~err::kErrnoBit);
        // Stripping the bit from 0x20000005 gives 5, which strerror can name. The bit alone gives
        // 0, and other high bits leave a negative or too large value; both end in the empty text.
        if (e > 0 && e < 4096) {
            return std::strerror(e);
        }
    }
    return {};
}

void reportToUser(std::string_view text) {
    // Joined first so that a single write carries the whole line. The write's result is dropped,
    // and it may change errno.
    const std::string line = "quillmark: " + std::string(text) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace qm::os

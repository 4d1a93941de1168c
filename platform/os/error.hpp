#pragma once
// The last error of the calling thread, in the error numbers the suite's callers test for
// (2 file not found, 183 already exists, ...). Every qm::os call that fails sets it; a call
// that succeeds leaves it alone, as the callers only read it after a failure.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::os {

using ErrorCode = uint32_t;

namespace err {
inline constexpr ErrorCode kSuccess = 0;
inline constexpr ErrorCode kInvalidFunction = 1;
inline constexpr ErrorCode kFileNotFound = 2;
inline constexpr ErrorCode kPathNotFound = 3;
inline constexpr ErrorCode kTooManyOpenFiles = 4;
inline constexpr ErrorCode kAccessDenied = 5;
inline constexpr ErrorCode kInvalidHandle = 6;
inline constexpr ErrorCode kNotEnoughMemory = 8;
inline constexpr ErrorCode kInvalidData = 13;
inline constexpr ErrorCode kNoMoreFiles = 18;
inline constexpr ErrorCode kWriteProtect = 19;
inline constexpr ErrorCode kSharingViolation = 32;
inline constexpr ErrorCode kLockViolation = 33;
inline constexpr ErrorCode kHandleEof = 38;
inline constexpr ErrorCode kNotSupported = 50;
inline constexpr ErrorCode kFileAlreadyOpen = 52;
inline constexpr ErrorCode kFileExists = 80;
inline constexpr ErrorCode kInvalidParameter = 87;
inline constexpr ErrorCode kBrokenPipe = 109;
inline constexpr ErrorCode kDiskFull = 112;
inline constexpr ErrorCode kInsufficientBuffer = 122;
inline constexpr ErrorCode kDirNotEmpty = 145;
inline constexpr ErrorCode kBusy = 170;
inline constexpr ErrorCode kAlreadyExists = 183;
inline constexpr ErrorCode kFilenameTooLong = 206;
inline constexpr ErrorCode kMoreData = 234;
inline constexpr ErrorCode kWaitTimeout = 258;
inline constexpr ErrorCode kDirectory = 267;
inline constexpr ErrorCode kNotOwner = 288;
inline constexpr ErrorCode kNoAssociation = 1155;
inline constexpr ErrorCode kInvalidWindowHandle = 1400;
inline constexpr ErrorCode kTimeout = 1460;
// A system error without a number of its own keeps its errno under this bit.
inline constexpr ErrorCode kErrnoBit = 0x20000000u;
}  // namespace err

// The calling thread's last error.
ErrorCode lastError();
void setLastError(ErrorCode code);

// The number for a system errno (0 gives 0).
ErrorCode fromErrno(int e);
// Records errno (or the given errno) as the last error; returns the number.
ErrorCode setLastErrorFromErrno();
ErrorCode setLastErrorFromErrno(int e);

// Tells the person at the terminal (or the session's journal, for a program started from the
// desktop) about something in the way that the program worked around: "quillmark: " and the
// text on one line of standard error, in one write.
void reportToUser(std::string_view text);

// The text of a number; an unknown number gives an empty text.
std::string errorText(ErrorCode code);

}  // namespace qm::os

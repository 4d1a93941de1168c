/*
 * Checks the translation from errno values to the program's own error codes and texts, and that
 * each thread keeps a last error of its own.
 */
#include "platform/os/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace os = qm::os;

TEST(OsError, SystemErrorsGetTheNumbersCallersTest) {
    struct Case {
        int e;
        os::ErrorCode code;
        const char* text;
    };
    const Case cases[] = {
        {ENOENT, 2, "File Not Found"},
        {ENOTDIR, 3, "Path Not Found"},
        {EACCES, 5, "Access Denied"},
        {EBADF, 6, "Invalid Handle"},
        {EEXIST, 183, "Cannot create it, it already exists"},
        {ENOSPC, 112, "Disk Full"},
        {0, 0, "The operation completed successfully"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::fromErrno(c.e), c.code) << c.e;
        EXPECT_EQ(os::errorText(c.code), c.text) << c.code;
    }
    EXPECT_EQ(os::errorText(os::err::kFileAlreadyOpen), "File Already Open");
}

TEST(OsError, AnErrnoWithoutANumberKeepsTheSystemText) {
    const os::ErrorCode code = os::fromErrno(EXDEV);
    // EXDEV has no number in the program's own set, so the code is the errno with a marker bit
    // added, and the text comes from strerror.
    EXPECT_EQ(code, os::err::kErrnoBit | EXDEV);
    EXPECT_EQ(os::errorText(code), std::strerror(EXDEV));
    EXPECT_EQ(os::errorText(999999), "");
}

TEST(OsError, TheLastErrorBelongsToItsThread) {
    os::setLastErrorFromErrno(ENOENT);
    std::thread([] {
        // The new thread starts at 0 although its parent has just stored 2, and the 5 stored here
        // must not reach the parent.
        EXPECT_EQ(os::lastError(), 0u);
        os::setLastError(5);
    }).join();
    EXPECT_EQ(os::lastError(), 2u);
}

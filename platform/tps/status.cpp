/*
 * Turns error numbers into words: short texts for a Status, and phrases that follow a data file's
 * name. Both come from a search through a constant table, with a fallback for numbers not listed.
 * A failure takes its text from its number, so the two agree.
 */
#include "platform/tps/status.hpp"

#include <sys/stat.h>

#include <array>
#include <utility>

namespace qm::tps {

namespace {

struct Entry {
    int code;
    std::string_view text;
};

constexpr std::array kTexts{
    Entry{kFileNotFound, "File Not Found"},
    Entry{kAccessDenied, "Access Denied"},
    Entry{kFileLocked, "File Is Already Locked"},
    Entry{kRecordNotAvailable, "Record Not Available"},
    Entry{kRecordNotFound, "Record Not Found"},
    Entry{kInvalidDataFile, "Invalid Data File"},
    Entry{kFileNotOpen, "File Not Open"},
    Entry{kDuplicateKey, "Creates Duplicate Key"},
    Entry{kInvalidRecordDeclaration, "Invalid Record Declaration"},
    Entry{kFileAlreadyOpen, "File Already Open"},
    Entry{kFunctionNotSupported, "Function Not Supported"},
    Entry{kFileSystemError, "File System Error"},
};

// A number missing here is still reported, as "cannot be read".
constexpr std::array kFaults{
    Entry{kFileNotFound, "is missing"},
    Entry{kAccessDenied, "may not be read (access denied)"},
    Entry{kFileLocked, "is locked by another program"},
    Entry{kInvalidDataFile, "is empty, cut short or no data file of the suite"},
    Entry{kInvalidRecordDeclaration, "holds its tables in another layout"},
};

}  // namespace

std::string_view fileFaultOf(int code) {
    for (const Entry& e : kFaults) {
        if (e.code == code) {
            return e.text;
        }
    }
    return "cannot be read";
}

std::string fileFaultOf(const Status& st, std::string_view path, std::string_view table) {
    struct stat sb {};
    // The same number stands for a missing file and a missing table; a regular file at path leaves
    // the table as what is missing.
    if (st.code == kFileNotFound && !table.empty() && ::stat(std::string(path).c_str(), &sb) == 0 &&
        S_ISREG(sb.st_mode)) {
        return "lacks its table " + std::string(table);
    }
    // The layer's own checks say what they found after the path; SQLite's words say less.
    if (st.code != kNoError && !path.empty() && st.detail.size() > path.size() + 1 &&
        st.detail.compare(0, path.size(), path) == 0 && st.detail[path.size()] == ' ') {
        // With the path /d/list and the detail "/d/list is empty" this returns "is empty"; the
        // test on the size makes sure that something follows the blank.
        return st.detail.substr(path.size() + 1);
    }
    return std::string(fileFaultOf(st.code));
}

std::string_view errorTextOf(int code) {
    for (const Entry& e : kTexts) {
        if (e.code == code) {
            return e.text;
        }
    }
    // 0 gives no text, an unlisted number such as 99 "Unknown Error".
    return code == kNoError ? std::string_view{} : std::string_view{"Unknown Error"};
}

Status Status::failure(int code, std::string detail) {
    return Status{code, std::string(errorTextOf(code)), std::move(detail)};
}

}  // namespace qm::tps

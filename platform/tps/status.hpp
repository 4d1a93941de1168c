#pragma once
// The runtime's error numbers and texts as the keyed-file layer reports them. Callers test the
// numbers (2, 35, 52, ...) and show the texts, so both stay as the runtime has them; what the
// storage engine said goes to detail, for traces only.

#include <string>
#include <string_view>

namespace qm::tps {

enum ErrorCode : int {
    kNoError = 0,
    kFileNotFound = 2,
    kAccessDenied = 5,
    kFileLocked = 32,
    kRecordNotAvailable = 33,  // a walk ran off either end, or no current record
    kRecordNotFound = 35,      // no row under the full key
    kInvalidDataFile = 36,     // the file is not a keyed file, or it is damaged
    kFileNotOpen = 37,
    kDuplicateKey = 40,
    kInvalidRecordDeclaration = 47,  // the stored table does not have the caller's layout
    kFileAlreadyOpen = 52,
    kFunctionNotSupported = 80,
    kFileSystemError = 90,
};

// The runtime's text of an error number ("" for 0).
std::string_view errorTextOf(int code);

// What is wrong with a data file whose open failed with the error, in words that follow its
// name for its user: "is missing", "is empty, cut short or no data file of the suite", ...
std::string_view fileFaultOf(int code);
// The same for the failure of an open of a table of the file at path, as precise as the failure
// tells it ("is a folder", "is empty", "is damaged: ...", "lacks its table Media"); else as
// fileFaultOf(code).
struct Status;
std::string fileFaultOf(const Status& st, std::string_view path, std::string_view table = {});

struct Status {
    int code = kNoError;
    std::string text;    // errorTextOf(code)
    std::string detail;  // where and why, for traces; never shown in place of text

    bool ok() const { return code == kNoError; }
    static Status success() { return {}; }
    static Status failure(int code, std::string detail = {});
};

}  // namespace qm::tps

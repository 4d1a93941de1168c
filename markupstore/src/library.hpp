#pragma once
// The library frame that every exported call runs on: the 30 document slots, the checks of
// tool numbers and element handles, the busy flag of the lock calls, and the library's last
// error. One instance per process, made when the library is loaded.
//
// The slots and the last error carry no guard: callers use one slot from one thread at a
// time. The busy flag is atomic, so two lock calls never both take it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "markupstore/src/clipboard.hpp"
#include "markupstore/src/tool.hpp"
#include "platform/runtime/library_host.hpp"

namespace qm::markup {

inline constexpr int32_t kToolCount = 30;
inline constexpr int32_t kClipboardCount = 12;
inline constexpr size_t kLastErrorWidth = 1100;

// The library's own error numbers.
enum LibraryError : int32_t {
    kBadToolNo = 1,
    kBadClipboardNo = 2,
    kInconsistentSlot = 3,
    kToolFailed = 4,
    kBadHandle = 5,
    kNoValueHere = 6,
    kValueTooLong = 7,
    kEmptyClipboard = 8,
    kNoSuchTool = 9,
    kWrapFailed = 10,
    kProtected = 11,
    kPasteFailed = 12,
    kReplaceFailed = 13,
    kNothingWritable = 14,
    kWriteOutFailed = 15,
    kBusy = 16,
    kLockRefused = 17,
    kBadStartVersion = 101,
    kBadStartSize = 102,
    kBadAddVersion = 201,
    kBadAddSize = 202,
    kAddFailed = 204,
    kAddSeveralFailed = 302,
    kBadXpeVersion = 401,
    kBadXpeSize = 402,
};

struct ToolSlot {
    int32_t MYINDEX = 0;
    std::unique_ptr<cXmlTool> TOOLREF;
    int32_t LOCKEDPURPOSE = 0;
};

struct ClipboardSlot {
    int32_t MYINDEX = 0;
    std::unique_ptr<cXmlClipboard> CLIPBOARDREF;
};

// What a tool number names: ok is false when the number failed its checks (the error is
// recorded); tool is null for an empty slot.
struct SlotLookup {
    cXmlTool* tool = nullptr;
    bool ok = false;
};

class Library {
  public:
    static Library& instance();

    void Start();
    void End();
    rt::LibraryHost& Host() { return host_; }

    SlotLookup ToolOfSlot(int32_t tool);
    // The element of a handle (0: the root) in a slot's document; null with the error set.
    cXmlElement* ElementOfHandle(int32_t tool, int32_t handle);
    SlotLookup NewToolInSlot(int32_t tool);
    bool DisposeToolInSlot(int32_t tool);
    // The clipboard of a number; null with the error set.
    cXmlClipboard* ClipboardOfSlot(int32_t clipboard);
    bool TakeBusyFlag();
    void ReleaseBusyFlag() { busy_.store(false); }

    // The lock calls: claims of slots by a caller's purpose, each run inside the busy flag.
    // They work on slots, not documents: an empty slot is no error.
    int32_t LockAllocate(int32_t purpose);
    int32_t LockGet(int32_t tool);
    void LockRelease(int32_t tool);
    int32_t LockSet(int32_t tool, int32_t purpose);
    int32_t LockSetAgain(int32_t tool, int32_t expected, int32_t purpose);

    // Records the last error; the text is cut to 1100 characters.
    void SetError(int32_t number, std::string text);
    // A document's failure as the library's error "prefix + number: text".
    void SetToolError(int32_t number, std::string_view prefix, const cXmlTool& tool);
    int32_t LastErrNo() const { return errNo_; }
    const std::string& LastErrMsg() const { return errMsg_; }

  private:
    Library() = default;

    // The error a lock call found, recorded once the busy flag is released.
    struct PendingError {
        int32_t number = 0;
        std::string text;
    };
    template <class Work>
    int32_t underBusyFlag(Work work);
    // The slot of a lock call; null with the error to record.
    ToolSlot* lockSlot(int32_t tool, PendingError& error);

    rt::LibraryHost host_;
    std::array<ToolSlot, kToolCount> slots_;
    std::array<ClipboardSlot, kClipboardCount> clipboards_;
    bool started_ = false;
    std::atomic<bool> busy_{false};
    int32_t errNo_ = 0;
    std::string errMsg_;
};

}  // namespace qm::markup

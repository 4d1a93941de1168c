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

#include "markupstore/src/tool.hpp"
#include "platform/runtime/library_host.hpp"

namespace qm::markup {

inline constexpr int32_t kToolCount = 30;
inline constexpr size_t kLastErrorWidth = 1100;

// The library's own error numbers.
enum LibraryError : int32_t {
    kBadToolNo = 1,
    kInconsistentSlot = 3,
    kToolFailed = 4,
    kBadHandle = 5,
    kNoSuchTool = 9,
    kNothingWritable = 14,
    kWriteOutFailed = 15,
    kBusy = 16,
    kBadStartVersion = 101,
    kBadStartSize = 102,
};

struct ToolSlot {
    int32_t MYINDEX = 0;
    std::unique_ptr<cXmlTool> TOOLREF;
    int32_t LOCKEDPURPOSE = 0;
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
    bool TakeBusyFlag();
    void ReleaseBusyFlag() { busy_.store(false); }

    // Records the last error; the text is cut to 1100 characters.
    void SetError(int32_t number, std::string text);
    // A document's failure as the library's error "prefix + number: text".
    void SetToolError(int32_t number, std::string_view prefix, const cXmlTool& tool);
    int32_t LastErrNo() const { return errNo_; }
    const std::string& LastErrMsg() const { return errMsg_; }

  private:
    Library() = default;

    rt::LibraryHost host_;
    std::array<ToolSlot, kToolCount> slots_;
    bool started_ = false;
    std::atomic<bool> busy_{false};
    int32_t errNo_ = 0;
    std::string errMsg_;
};

}  // namespace qm::markup

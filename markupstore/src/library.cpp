/*
 * Keeps the process-wide table of numbered document slots and clipboards and turns callers'
 * numbers into objects, recording a last error when a check fails. Start numbers the rows and
 * makes the clipboards; until it has run, lookups by number fail. Document calls go through
 * ToolOfSlot, while the lock calls go through underBusyFlag and lockSlot and change only a slot's
 * claim. The last error is written only by Start and SetError, so a successful call leaves an
 * older error standing.
 */
#include "markupstore/src/library.hpp"

#include <functional>

#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

Library& Library::instance() {
    // Never destroyed: calls may come from the host's other threads and from other libraries'
    // unload while the process ends.
    static Library* const library = new Library;
    return *library;
}

void Library::Start() {
    errNo_ = 0;
    errMsg_.clear();
    busy_.store(false);
    for (int32_t i = 0; i < kToolCount; ++i) {
        // Rows count from 0 and tool numbers from 1, so row 0 holds MYINDEX 1; the lookups compare
        // the two again.
        slots_[static_cast<size_t>(i)] = ToolSlot{i + 1, nullptr, 0};
    }
    for (int32_t i = 0; i < kClipboardCount; ++i) {
        auto clipboard = std::make_unique<cXmlClipboard>();
        clipboard->SetNumber(i + 1);
        clipboards_[static_cast<size_t>(i)] = ClipboardSlot{i + 1, std::move(clipboard)};
    }
    started_ = true;
}

// Frees the documents and clipboards but leaves started_ set: a later tool lookup finds an empty
// slot, and a clipboard lookup reports a null reference.
void Library::End() {
    for (auto& slot : slots_) {
        slot.TOOLREF.reset();
        slot.LOCKEDPURPOSE = 0;
    }
    for (auto& clipboard : clipboards_) {
        clipboard.CLIPBOARDREF.reset();
    }
    host_.forgetObjects();
}

void Library::SetError(int32_t number, std::string text) {
    errNo_ = number;
    if (text.size() > kLastErrorWidth) {
        text.resize(kLastErrorWidth);
    }
    errMsg_ = std::move(text);
}

void Library::SetToolError(int32_t number, std::string_view prefix, const cXmlTool& tool) {
    // The document's text stands as its 255-character field.
    std::string text = tool.ErrMsg();
    text.resize(255, ' ');
    // Nothing is put between prefix and number, so the prefix must bring its own spacing: "Load "
    // and 17001 give "Load 17001: " and then the 255 characters.
    SetError(number, std::string(prefix) + std::to_string(tool.ErrNo()) + ": " + text);
}

// The range test must come before the row is read at tool - 1. An empty slot is a success here,
// {nullptr, true}, so callers test ok first and then tool. The slot keeps ownership, and the
// pointer ends when the slot is disposed of or refilled.
SlotLookup Library::ToolOfSlot(int32_t tool) {
    const std::string n = std::to_string(tool);
    if (tool < 1 || tool > kToolCount) {
        SetError(kBadToolNo, "Bad Tool no = " + n);
        return {};
    }
    if (!started_) {
        SetError(kInconsistentSlot, "Inconsistent Tool no (Test1) = " + n + ">0");
        return {};
    }
    ToolSlot& slot = slots_[static_cast<size_t>(tool - 1)];
    if (slot.MYINDEX != tool) {
        SetError(kInconsistentSlot,
                 "Inconsistent Tool no (Test2) = " + n + "~=" + std::to_string(slot.MYINDEX));
        return {};
    }
    return {slot.TOOLREF.get(), true};
}

cXmlElement* Library::ElementOfHandle(int32_t tool, int32_t handle) {
    const SlotLookup slot = ToolOfSlot(tool);
    if (!slot.ok) {
        return nullptr;
    }
    // ToolOfSlot lets an empty slot pass without an error, so it is recorded here, where a
    // document is needed.
    if (slot.tool == nullptr) {
        SetError(kBadToolNo, "Tool #" + std::to_string(tool) + " does not exist");
        return nullptr;
    }
    if (handle == 0) {
        if (slot.tool->Root() == nullptr) {
            SetError(kBadHandle, "Bad Element Handle; Zero-value Handle, but no Root Element");
        }
        return slot.tool->Root();
    }
    cXmlElement* e = slot.tool->LocateElement(handle);
    if (e == nullptr) {
        SetError(kBadHandle, "Bad Element Handle; lookup failed");
    }
    return e;
}

SlotLookup Library::NewToolInSlot(int32_t tool) {
    const SlotLookup slot = ToolOfSlot(tool);
    if (!slot.ok) {
        return {};
    }
    // Replacing a document goes through the dispose call, which also drops the slot's claim; a
    // claimed slot that was still empty keeps its claim.
    if (slot.tool != nullptr) {
        DisposeToolInSlot(tool);
    }
    ToolSlot& row = slots_[static_cast<size_t>(tool - 1)];
    row.TOOLREF = std::make_unique<cXmlTool>();
    row.TOOLREF->SetToolNo(tool);
    return {row.TOOLREF.get(), true};
}

bool Library::DisposeToolInSlot(int32_t tool) {
    const SlotLookup slot = ToolOfSlot(tool);
    if (!slot.ok) {
        return false;
    }
    // Disposing of an empty slot succeeds and leaves its LOCKEDPURPOSE alone, so a claim made
    // before the document exists survives.
    if (slot.tool == nullptr) {
        return true;
    }
    ToolSlot& row = slots_[static_cast<size_t>(tool - 1)];
    row.TOOLREF->ClearTool();
    row.TOOLREF.reset();
    row.LOCKEDPURPOSE = 0;
    return true;
}

cXmlClipboard* Library::ClipboardOfSlot(int32_t clipboard) {
    const std::string n = std::to_string(clipboard);
    if (clipboard < 1 || clipboard > kClipboardCount) {
        SetError(kBadClipboardNo, "Bad Clipboard no = " + n);
        return nullptr;
    }
    if (!started_) {
        SetError(kInconsistentSlot, "Inconsistent Clipboard no = " + n + ">0");
        return nullptr;
    }
    const ClipboardSlot& slot = clipboards_[static_cast<size_t>(clipboard - 1)];
    if (slot.MYINDEX != clipboard) {
        SetError(kInconsistentSlot,
                 "Inconsistent Clipboard lookup = " + n + "~=" + std::to_string(slot.MYINDEX));
        return nullptr;
    }
    // Unlike a tool slot, a clipboard row is filled by Start, so an empty one is an error and not
    // a normal state.
    if (!slot.CLIPBOARDREF) {
        SetError(kInconsistentSlot, "NULL Clipboard Ref for no = " + n);
        return nullptr;
    }
    if (slot.CLIPBOARDREF->Number() != clipboard) {
        SetError(kInconsistentSlot,
                 "Clipboard Assert = " + std::to_string(slot.CLIPBOARDREF->Number()) + "~=" + n);
        return nullptr;
    }
    return slot.CLIPBOARDREF.get();
}

bool Library::TakeBusyFlag() {
    bool expected = false;
    // Test and set are one atomic step. There is no waiting: if the flag is already set, even by
    // the same thread, the call fails at once with kBusy.
    if (busy_.compare_exchange_strong(expected, true)) {
        return true;
    }
    SetError(kBusy, "Cannot set Global Lock -- it's already set");
    return false;
}

// Runs work with the flag held and records its error only after the release. Work must not make
// another lock call, which would find the flag set and return 0. A busy flag also gives 0, the
// value LockGet returns for an unclaimed slot.
template <class Work>
int32_t Library::underBusyFlag(Work work) {
    if (!TakeBusyFlag()) {
        return 0;
    }
    PendingError error;
    const int32_t result = work(error);
    ReleaseBusyFlag();
    if (error.number != 0) {
        SetError(error.number, std::move(error.text));
    }
    return result;
}

ToolSlot* Library::lockSlot(int32_t tool, PendingError& error) {
    // Before Start the row count is 0, so every number is refused as kBadToolNo, where ToolOfSlot
    // would report kInconsistentSlot.
    const auto rows = started_ ? kToolCount : 0;
    if (tool < 1 || tool > rows) {
        error = {kBadToolNo, "Bad Tool no = " + std::to_string(tool)};
        return nullptr;
    }
    ToolSlot& slot = slots_[static_cast<size_t>(tool - 1)];
    if (slot.MYINDEX != tool) {
        error = {kInconsistentSlot, "Inconsistent Tool no (Test2) = " + std::to_string(tool) +
                                        "~=" + std::to_string(slot.MYINDEX)};
        return nullptr;
    }
    return &slot;
}

// Three passes, each the first match in slot order: an empty unclaimed slot, then an
// unclaimed slot holding a document, then any unclaimed slot. The purpose is not checked, so
// purpose 0 names a slot without claiming it.
int32_t Library::LockAllocate(int32_t purpose) {
    return underBusyFlag([&](PendingError&) {
        const auto isFree = [](const ToolSlot& s) { return s.LOCKEDPURPOSE == 0; };
        const std::function<bool(const ToolSlot&)> passes[] = {
            [&](const ToolSlot& s) { return isFree(s) && !s.TOOLREF; },
            [&](const ToolSlot& s) { return isFree(s) && s.TOOLREF && s.TOOLREF->HasDocument(); },
            isFree,
        };
        // The passes are the outer loop, so a better kind of slot wins over a lower number. With
        // slot 1 claimed, slot 2 holding a document and slot 3 empty, the first pass returns 3;
        // were 3 claimed too, and no other slot empty and unclaimed, the second would return 2. If
        // no pass matches, the result is 0 with no error recorded.
        for (const auto& pass : passes) {
            for (ToolSlot& slot : slots_) {
                if (started_ && pass(slot)) {
                    slot.LOCKEDPURPOSE = purpose;
                    return slot.MYINDEX;
                }
            }
        }
        return 0;
    });
}

int32_t Library::LockGet(int32_t tool) {
    return underBusyFlag([&](PendingError& error) {
        const ToolSlot* slot = lockSlot(tool, error);
        return slot != nullptr ? slot->LOCKEDPURPOSE : 0;
    });
}

void Library::LockRelease(int32_t tool) {
    underBusyFlag([&](PendingError& error) {
        if (ToolSlot* slot = lockSlot(tool, error)) {
            // The claim is dropped whatever its purpose; a document in the slot stays.
            slot->LOCKEDPURPOSE = 0;
        }
        return 0;
    });
}

int32_t Library::LockSet(int32_t tool, int32_t purpose) {
    return underBusyFlag([&](PendingError& error) {
        ToolSlot* slot = lockSlot(tool, error);
        if (slot == nullptr) {
            return 0;
        }
        // An existing claim is kept and returned, so the caller compares the result with its own
        // purpose: on a slot held for 7, asking for 9 returns 7; on an unclaimed slot it returns
        // 9.
        if (slot->LOCKEDPURPOSE == 0) {
            slot->LOCKEDPURPOSE = purpose;
        }
        return slot->LOCKEDPURPOSE;
    });
}

// An unclaimed slot is taken over whatever the expected purpose.
int32_t Library::LockSetAgain(int32_t tool, int32_t expected, int32_t purpose) {
    return underBusyFlag([&](PendingError& error) {
        ToolSlot* slot = lockSlot(tool, error);
        if (slot == nullptr) {
            return 0;
        }
        // With a slot held for 7, expected 7 and purpose 9 change the claim to 9, while expected 5
        // is refused and the 7 stays.
        if (slot->LOCKEDPURPOSE != 0 && slot->LOCKEDPURPOSE != expected) {
            error = {kLockRefused, "Cannot perform locking operation"};
            return 0;
        }
        slot->LOCKEDPURPOSE = purpose;
        return purpose;
    });
}

}  // namespace qm::markup

#include "markupstore/src/library.hpp"

#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

Library& Library::instance() {
    static Library library;
    return library;
}

void Library::Start() {
    errNo_ = 0;
    errMsg_.clear();
    busy_.store(false);
    for (int32_t i = 0; i < kToolCount; ++i) {
        slots_[static_cast<size_t>(i)] = ToolSlot{i + 1, nullptr, 0};
    }
    started_ = true;
}

void Library::End() {
    for (auto& slot : slots_) {
        slot.TOOLREF.reset();
        slot.LOCKEDPURPOSE = 0;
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
    SetError(number, std::string(prefix) + std::to_string(tool.ErrNo()) + ": " + text);
}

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
    if (slot.tool == nullptr) {
        return true;
    }
    ToolSlot& row = slots_[static_cast<size_t>(tool - 1)];
    row.TOOLREF->ClearTool();
    row.TOOLREF.reset();
    row.LOCKEDPURPOSE = 0;
    return true;
}

bool Library::TakeBusyFlag() {
    bool expected = false;
    if (busy_.compare_exchange_strong(expected, true)) {
        return true;
    }
    SetError(kBusy, "Cannot set Global Lock -- it's already set");
    return false;
}

}  // namespace qm::markup

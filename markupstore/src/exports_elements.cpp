// The exported calls that walk a document and read and change its elements.
#include <algorithm>
#include <cstring>
#include <vector>

#include "markupstore/markupstore.h"
#include "markupstore/src/library.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"

using qm::markup::cXmlElement;
using qm::markup::Library;

namespace {

constexpr size_t kValueWidth = 128;

Library& lib() {
    return Library::instance();
}

std::string_view textOf(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

void putText(char* out, int32_t size, std::string_view text) {
    if (out != nullptr && size > 0) {
        qm::rt::putPadded(out, static_cast<size_t>(size), text);
    }
}

// The caller's XPE group as a work copy: checked first, written back only on success.
class XpeCall {
  public:
    XpeCall(void* group, int32_t length)
        : group_(static_cast<char*>(group)), length_(std::max(length, 0)) {
        std::memset(static_cast<void*>(&work_), ' ', sizeof work_);
        if (group_ != nullptr) {
            std::memcpy(static_cast<void*>(&work_), group_, std::min(sizeof work_, static_cast<size_t>(length_)));
        }
    }

    // The version and size checks; the output fields preset.
    bool checked() {
        if (group_ == nullptr || work_.VERSIONNO != 1) {
            lib().SetError(401, "Bad Param Group Version Number");
            return false;
        }
        if (work_.GROUPSIZE != static_cast<int32_t>(sizeof(XPE))) {
            lib().SetError(402, "Bad Param Group Size");
            return false;
        }
        work_.ERRCODE = 1;
        work_.SUBJECTELEMENTHANDLE = 0;
        work_.PARENTELEMENTHANDLE = 0;
        work_.TYPECODE = 0;
        work_.NAME.clear();
        work_.VALUE.clear();
        work_.HASCHILDREN = 0;
        work_.ISPROTECTED = 0;
        return true;
    }

    const XPE& work() const { return work_; }

    // Fills the output fields from the element found and writes the group back.
    uint8_t found(const cXmlElement* e) {
        if (e == nullptr) {
            return 0;
        }
        work_.ERRCODE = 0;
        work_.SUBJECTELEMENTHANDLE = e->Handle();
        work_.PARENTELEMENTHANDLE = e->Parent() != nullptr ? e->Parent()->Handle() : 0;
        work_.TYPECODE = e->Type();
        work_.NAME = e->Name();
        const std::string_view v = e->Value();
        work_.VALUE = v.substr(0, std::min(v.size(), kValueWidth));
        work_.HASCHILDREN = e->HasChildren() ? 1 : 0;
        work_.ISPROTECTED = e->Protected() ? 1 : 0;
        std::memcpy(group_, static_cast<const void*>(&work_), std::min(sizeof work_, static_cast<size_t>(length_)));
        return 1;
    }

  private:
    char* group_;
    int32_t length_;
    XPE work_;
};

template <class Step>
uint8_t navigate(void* group, int32_t length, Step step) {
    XpeCall call(group, length);
    if (!call.checked()) {
        return 0;
    }
    cXmlElement* e = lib().ElementOfHandle(call.work().TOOLNO, call.work().ADDRESSEDELEMENTHANDLE);
    return e != nullptr ? call.found(step(*e)) : 0;
}

std::string namedError(std::string_view before, const cXmlElement& e, std::string_view after) {
    return std::string(before) + qm::rt::clip(e.Name()) + std::string(after);
}

}  // namespace

QM_EXTERN_C_BEGIN

int32_t MARKUP_NAVIG_GETDOCUMENTROOT(int32_t tool) {
    const auto slot = lib().ToolOfSlot(tool);
    if (!slot.ok) {
        return 0;
    }
    if (slot.tool == nullptr) {
        lib().SetError(qm::markup::kBadToolNo, "Tool #" + std::to_string(tool) + " does not exist");
        return 0;
    }
    const cXmlElement* root = slot.tool->DocumentRoot();
    return root != nullptr ? root->Handle() : 0;
}

uint8_t MARKUP_NAVIG_FIRSTCHILDELEMENT(void* xpe, int32_t length) {
    return navigate(xpe, length, [](cXmlElement& e) { return e.GetFirstChild(); });
}

uint8_t MARKUP_NAVIG_NEXTCHILDELEMENT(void* xpe, int32_t length) {
    return navigate(xpe, length, [](cXmlElement& e) { return e.GetNextChild(); });
}

uint8_t MARKUP_NAVIG_ELEMENTPROPERTIES(void* xpe, int32_t length) {
    return navigate(xpe, length, [](cXmlElement& e) { return &e; });
}

uint8_t MARKUP_EDIT_RENAMEELEMENT(int32_t tool, int32_t handle, const char* newName) {
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    if (!e->Rename(textOf(newName))) {
        lib().SetError(e->ErrNo(), e->ErrMsg());
        return 0;
    }
    return 1;
}

uint8_t MARKUP_EDIT_GETELEMENTNAME(int32_t tool, int32_t handle, char* out, int32_t size) {
    putText(out, size, {});
    const cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    putText(out, size,
            std::string_view(e->Name()).substr(0, std::min<size_t>(e->Name().size(), 60)));
    return 1;
}

uint8_t MARKUP_EDIT_PUTELEMENTVALUE(int32_t tool, int32_t handle, const char* value) {
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    if (e->HasChildren()) {
        lib().SetError(6, namedError("Element ", *e, " cannot have a value"));
        return 0;
    }
    if (e->Protected()) {
        lib().SetError(11, "Cannot modify the value. This Element is Protected.");
        return 0;
    }
    e->PutValue(textOf(value));
    return 1;
}

uint8_t MARKUP_EDIT_GETELEMENTVALUE(int32_t tool, int32_t handle, char* out, int32_t size) {
    putText(out, size, {});
    const cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    if (e->HasChildren()) {
        lib().SetError(6, namedError("Element ", *e, " cannot have a value"));
        return 0;
    }
    if (static_cast<size_t>(e->ValueLength()) > kValueWidth) {
        lib().SetError(7, namedError("Value of element ", *e, " is longer than 128"));
        return 0;
    }
    putText(out, size, e->Value());
    return 1;
}

uint8_t MARKUP_EDIT_DELETEELEMENT(int32_t tool, int32_t handle) {
    const auto slot = lib().ToolOfSlot(tool);
    cXmlElement* e = slot.ok ? lib().ElementOfHandle(tool, handle) : nullptr;
    if (e == nullptr) {
        return 0;
    }
    if (e->Protected()) {
        lib().SetError(11, "Cannot Delete. This Element is Protected.");
        return 0;
    }
    if (e->Parent() == nullptr) {
        slot.tool->ClearTool();
        return 1;
    }
    const std::string name = e->Name();
    if (!e->Parent()->DeleteChild(e)) {
        lib().SetError(qm::markup::kBadHandle, "Failed to delete element " + name);
        return 0;
    }
    slot.tool->RefreshCache();
    return 1;
}

uint8_t MARKUP_ATTRIB_PUTELEMENTATTRIB(int32_t tool, int32_t handle, const char* attributes) {
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    if (e->Protected()) {
        lib().SetError(11, "Cannot modify the attribute. This Element is Protected.");
        return 0;
    }
    e->PutAttributes(textOf(attributes));
    return 1;
}

uint8_t MARKUP_ATTRIB_FILLUPQUEUE(int32_t tool, int32_t handle, int32_t queue) {
    const cXmlElement* e = lib().ElementOfHandle(tool, handle);
    auto* q = qm::rt::lookupQueue<qm::rt::Queue<XMLTAGATTRIBQTYP>>(queue);
    if (e == nullptr || q == nullptr) {
        return 0;
    }
    std::vector<qm::markup::AttribPair> pairs;
    e->FillAttributeQueue(pairs);
    for (const auto& p : pairs) {
        XMLTAGATTRIBQTYP row{};
        row.NAME = p.ATTRNAME;
        row.VALUE = p.ATTRVALUE;
        q->add(row);
    }
    return 1;
}

QM_EXTERN_C_END

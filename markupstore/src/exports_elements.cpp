// The exported calls that walk a document and read and change its elements.
#include <algorithm>
#include <cstring>
#include <vector>

#include "markupstore/src/exports_common.hpp"

using qm::markup::cXmlElement;
using qm::markup::cXmlTool;
using namespace qm::markup::exports;

namespace {

// These calls let a caller find elements by handle, step or search through them and change them.
// Navigation and search work on a copy of the caller's parameter group: it is checked, the step
// runs, and the element found is written back into the group. The editing calls take tool and
// handle directly or, for a single add, from a group of another layout. Most of them follow one
// order: look up the element, test whether the change is allowed, then change it, with errors left
// in the library instance.
constexpr size_t kValueWidth = 128;

// A group's work copy of its own size: the caller's bytes, padded with blanks or cut.
template <class Group>
void workCopy(Group& work, const void* group, int32_t length) {
    // Blanks go in first, so whatever a short group does not supply reads as blanks and not as
    // leftover memory. A version field left out is therefore not 1 and fails the check.
    std::memset(static_cast<void*>(&work), ' ', sizeof work);
    if (group != nullptr && length > 0) {
        // The smaller of the two sizes is copied: a longer group is cut to the work copy, a
        // shorter one is not read past its stated length.
        std::memcpy(static_cast<void*>(&work), group,
                    std::min(sizeof work, static_cast<size_t>(length)));
    }
}

// The caller's XPE group as a work copy: checked first, written back only on success.
class XpeCall {
  public:
    // A negative length becomes 0. Without that, -1 cast to size_t in found would no longer limit
    // the copy back into the caller's memory.
    XpeCall(void* group, int32_t length)
        : group_(static_cast<char*>(group)), length_(std::max(length, 0)) {
        workCopy(work_, group_, length_);
    }

    // The version and size checks; the output fields preset.
    bool checked() {
        // A null group leaves the work copy blank and is reported as a bad version.
        if (group_ == nullptr || work_.VERSIONNO != 1) {
            lib().SetError(qm::markup::kBadXpeVersion, "Bad Param Group Version Number");
            return false;
        }
        // The caller states the layout's size inside the group, apart from the length argument,
        // and it must match XPE exactly.
        if (work_.GROUPSIZE != static_cast<int32_t>(sizeof(XPE))) {
            lib().SetError(qm::markup::kBadXpeSize, "Bad Param Group Size");
            return false;
        }
        // Only output fields are preset. TOOLNO and ADDRESSEDELEMENTHANDLE must survive, as
        // navigate reads them from the work copy after this check.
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
        // A step that finds nothing ends here with 0, before the copy back, so the caller's group
        // keeps its former contents, its ERRCODE included.
        if (e == nullptr) {
            return 0;
        }
        work_.ERRCODE = 0;
        work_.SUBJECTELEMENTHANDLE = e->Handle();
        // The root has no parent and reports 0 for it.
        work_.PARENTELEMENTHANDLE = e->Parent() != nullptr ? e->Parent()->Handle() : 0;
        work_.TYPECODE = e->Type();
        work_.NAME = e->Name();
        const std::string_view v = e->Value();
        // A longer value is cut without an error: of 200 characters the first 128 are returned.
        // MARKUP_EDIT_GETELEMENTVALUE refuses such a value instead.
        work_.VALUE = v.substr(0, std::min(v.size(), kValueWidth));
        work_.HASCHILDREN = e->HasChildren() ? 1 : 0;
        work_.ISPROTECTED = e->Protected() ? 1 : 0;
        // The stated length bounds the write, so a caller with a shorter group gets just its front
        // part back and nothing beyond it is touched.
        std::memcpy(group_, static_cast<const void*>(&work_),
                    std::min(sizeof work_, static_cast<size_t>(length_)));
        return 1;
    }

  private:
    char* group_;
    int32_t length_;
    XPE work_;
};

// The step receives the addressed element and returns the one to report, or null for none.
template <class Step>
uint8_t navigate(void* group, int32_t length, Step step) {
    XpeCall call(group, length);
    if (!call.checked()) {
        return 0;
    }
    // Tool and handle come from the group itself; this may be read only after checked has accepted
    // it.
    cXmlElement* e = lib().ElementOfHandle(call.work().TOOLNO, call.work().ADDRESSEDELEMENTHANDLE);
    return e != nullptr ? call.found(step(*e)) : 0;
}

// A search step: the group checked first, then the slot; an empty slot is error 9.
template <class Step>
uint8_t search(int32_t tool, void* group, int32_t length, Step step) {
    XpeCall call(group, length);
    if (!call.checked()) {
        return 0;
    }
    // The document is chosen by the tool argument; the TOOLNO inside the group is not consulted
    // for a search.
    const auto slot = lib().ToolOfSlot(tool);
    if (!slot.ok) {
        return 0;
    }
    if (slot.tool == nullptr) {
        lib().SetError(qm::markup::kNoSuchTool, "Tool does not exist");
        return 0;
    }
    return call.found(step(*slot.tool));
}

// The name is clipped, so the blanks around it must be part of the two texts: "Element " and "
// cannot have a value" around ITEM give "Element ITEM cannot have a value".
std::string namedError(std::string_view before, const cXmlElement& e, std::string_view after) {
    return std::string(before) + qm::rt::clip(e.Name()) + std::string(after);
}

}  // namespace

QM_EXTERN_C_BEGIN

int32_t MARKUP_NAVIG_GETDOCUMENTROOT(int32_t tool) {
    cXmlTool* t = existingTool(tool, qm::markup::kBadToolNo);
    return t != nullptr ? t->DocumentRootHandle() : 0;
}

uint8_t MARKUP_NAVIG_FIRSTCHILDELEMENT(void* xpe, int32_t length) {
    return navigate(xpe, length, [](cXmlElement& e) { return e.GetFirstChild(); });
}

uint8_t MARKUP_NAVIG_NEXTCHILDELEMENT(void* xpe, int32_t length) {
    // The question goes to the addressed element, and found leaves ADDRESSEDELEMENTHANDLE as it
    // was. The same group can thus be passed again, with each child reported in
    // SUBJECTELEMENTHANDLE.
    return navigate(xpe, length, [](cXmlElement& e) { return e.GetNextChild(); });
}

uint8_t MARKUP_NAVIG_ELEMENTPROPERTIES(void* xpe, int32_t length) {
    // Returns the addressed element itself, so this call just fills the group with its properties.
    return navigate(xpe, length, [](cXmlElement& e) { return &e; });
}

uint8_t MARKUP_SRCH_FIRSTMATCH(int32_t tool, const char* expression, void* xpe, int32_t length) {
    return search(tool, xpe, length,
                  [&](cXmlTool& t) { return t.SearchFirst(textOf(expression)); });
}

uint8_t MARKUP_SRCH_NEXTMATCH(int32_t tool, void* xpe, int32_t length) {
    // No expression is passed here: the search goes on from what the tool holds, so a SearchFirst
    // on the same tool has to come before it.
    return search(tool, xpe, length, [](cXmlTool& t) { return t.SearchNext(); });
}

uint8_t MARKUP_EDIT_ADDELEMENT(const void* gae, int32_t length, int32_t* newHandle) {
    if (newHandle != nullptr) {
        *newHandle = 0;
    }
    GAE work;
    // The add group gets the same treatment as XPE but is not written back; its one result goes
    // out through newHandle, preset to 0 for the failing paths.
    workCopy(work, gae, length);
    if (gae == nullptr || work.VERSIONNO != 1) {
        lib().SetError(qm::markup::kBadAddVersion, "Bad Param Group Version Number");
        return 0;
    }
    if (work.GROUPSIZE != static_cast<int32_t>(sizeof(GAE))) {
        lib().SetError(qm::markup::kBadAddSize, "Bad Param Group Size");
        return 0;
    }
    const auto slot = lib().ToolOfSlot(work.TOOLNO);
    cXmlElement* target =
        slot.ok ? lib().ElementOfHandle(work.TOOLNO, work.TARGETELEMENTHANDLE) : nullptr;
    // A target also proves the slot good and filled, which the uses of slot.tool below depend on.
    if (target == nullptr) {
        return 0;
    }
    // The fields are taken as strings, so the request no longer refers to the work copy.
    const qm::markup::ElementAdd add{work.NAME.str(), work.ATTRIBUTES.str(), work.VALUE.str()};
    const cXmlElement* added = slot.tool->AddElement(target, add, false);
    if (added == nullptr) {
        lib().SetToolError(qm::markup::kAddFailed, "Add element failed. Err#", *slot.tool);
        return 0;
    }
    if (newHandle != nullptr) {
        *newHandle = added->Handle();
    }
    return 1;
}

uint8_t MARKUP_EDIT_ADDSEVERALELEMENTS(int32_t tool, int32_t handle, int32_t queue) {
    const auto slot = lib().ToolOfSlot(tool);
    cXmlElement* target = slot.ok ? lib().ElementOfHandle(tool, handle) : nullptr;
    const auto rows = addRowsOf(queue);
    if (target == nullptr || !rows) {
        return 0;
    }
    // The rows go to the tool in one call, in queue order, and failure is reported once for the
    // whole set, not for a single row.
    if (!slot.tool->AddSeveralElements(target, *rows)) {
        lib().SetToolError(qm::markup::kAddSeveralFailed, "Add several elements failed. Err#",
                           *slot.tool);
        return 0;
    }
    return 1;
}

uint8_t MARKUP_EDIT_DIRECTMOVE(int32_t fromTool, int32_t fromHandle, int32_t toTool,
                               int32_t toHandle) {
    cXmlElement* from = lib().ElementOfHandle(fromTool, fromHandle);
    if (from == nullptr) {
        return 0;
    }
    const auto to = lib().ToolOfSlot(toTool);
    // Looked up only for a good slot, and after the source, so a bad source handle is the first
    // thing reported.
    cXmlElement* target = to.ok ? lib().ElementOfHandle(toTool, toHandle) : nullptr;
    if (target == nullptr) {
        return 0;
    }
    // Tested after both lookups: with equal tool numbers and a bad handle, the handle's error is
    // the one reported.
    if (fromTool == toTool) {
        lib().SetError(qm::markup::kBadToolNo,
                       "Bad Tool No: From- and To- tools must be different ones");
        return 0;
    }
    // The receiving tool carries out the move, so its error is the one passed on.
    if (!to.tool->DirectMove(from, target)) {
        lib().SetError(to.tool->ErrNo(), to.tool->ErrMsg());
        return 0;
    }
    return 1;
}

uint8_t MARKUP_EDIT_RENAMEELEMENT(int32_t tool, int32_t handle, const char* newName) {
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    if (!e->Rename(textOf(newName))) {
        // Rename leaves its reason in the element, not in the tool, so number and text are read
        // from there.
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
    // The name is cut to 60 before it is fitted to the buffer: a name of 70 in a buffer of 100
    // gives 60 characters and 40 blanks.
    putText(out, size,
            std::string_view(e->Name()).substr(0, std::min<size_t>(e->Name().size(), 60)));
    return 1;
}

uint8_t MARKUP_EDIT_PUTELEMENTVALUE(int32_t tool, int32_t handle, const char* value) {
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    // Values belong to elements without children; writeLines writes no value for one that has
    // them, so a value stored here would be missing from the XML.
    if (e->HasChildren()) {
        lib().SetError(qm::markup::kNoValueHere,
                       namedError("Element ", *e, " cannot have a value"));
        return 0;
    }
    if (e->Protected()) {
        lib().SetError(qm::markup::kProtected,
                       "Cannot modify the value. This Element is Protected.");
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
        lib().SetError(qm::markup::kNoValueHere,
                       namedError("Element ", *e, " cannot have a value"));
        return 0;
    }
    // Exactly 128 is accepted and 129 is refused. The buffer stays blank in that case, so the
    // caller does not mistake a cut value for a whole one.
    if (static_cast<size_t>(e->ValueLength()) > kValueWidth) {
        lib().SetError(qm::markup::kValueTooLong,
                       namedError("Value of element ", *e, " is longer than 128"));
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
    // Stands before the root case, so a protected root is not cleared either.
    if (e->Protected()) {
        lib().SetError(qm::markup::kProtected, "Cannot Delete. This Element is Protected.");
        return 0;
    }
    // A root has no parent to remove it from its child queue; deleting it means clearing the whole
    // document, while the tool stays in its slot.
    if (e->Parent() == nullptr) {
        slot.tool->ClearTool();
        return 1;
    }
    // Copied before the removal, so the error text does not have to read the element after
    // DeleteChild was called on it.
    const std::string name = e->Name();
    if (!e->Parent()->DeleteChild(e)) {
        lib().SetError(qm::markup::kBadHandle, "Failed to delete element " + name);
        return 0;
    }
    // The cache holds pointers to elements, so it is brought up to date once the child is out of
    // the tree; a failed removal returns before this.
    slot.tool->RefreshCache();
    return 1;
}

uint8_t MARKUP_ATTRIB_PUTELEMENTATTRIB(int32_t tool, int32_t handle, const char* attributes) {
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    if (e->Protected()) {
        lib().SetError(qm::markup::kProtected,
                       "Cannot modify the attribute. This Element is Protected.");
        return 0;
    }
    // The text replaces nothing until the protection test has passed; a null text counts as an
    // empty one.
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
    // Rows are added behind those already in the queue, which is not emptied first, unlike in
    // MARKUP_FILLUPTREEQUEUE. An element without attributes adds none and still gives 1.
    for (const auto& p : pairs) {
        XMLTAGATTRIBQTYP row{};
        row.NAME = p.ATTRNAME;
        row.VALUE = p.ATTRVALUE;
        q->add(row);
    }
    return 1;
}

QM_EXTERN_C_END

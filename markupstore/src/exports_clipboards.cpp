// The exported calls of clipboards, slot claims and envelopes.
#include <string>

#include "markupstore/src/exports_common.hpp"

using qm::markup::cXmlClipboard;
using qm::markup::cXmlElement;
using qm::markup::cXmlTool;
using namespace qm::markup::exports;

namespace {

// Each call turns the caller's plain numbers into objects held by the one library instance, runs
// one operation on them and answers 1 or 0, a number or a handle. Paste and replace pass through
// one shared helper, which settles clipboard, slot, element and protection in that order before
// the edit runs. Both can end in a load of the clipboard as a whole document. Failure details stay
// behind in the library instance, apart from the return value.
constexpr size_t kRootNameWidth = 60;

// The clipboard of a number when it holds a copy; else null with error 8 (its text ending
// in `nothing`) or the number's error.
const cXmlClipboard* filledClipboard(int32_t clipboard, std::string_view nothing, bool withType) {
    // A null here is passed on as it is: no text is set in this function, which leaves the
    // lookup's own error standing.
    const cXmlClipboard* c = lib().ClipboardOfSlot(clipboard);
    if (c == nullptr) {
        return nullptr;
    }
    // Types from kNil to kData mean a copy is present; a value beyond either end counts as empty,
    // so callers of this helper need no type test of their own.
    if (c->RootType() < qm::markup::kNil || c->RootType() > qm::markup::kData) {
        // For a rejected type of 0 and the word paste, the text becomes "Empty Clipboard (Type=0).
        // Nothing to paste."; without withType the bracketed part drops out.
        const std::string type =
            withType ? " (Type=" + std::to_string(c->RootType()) + ")" : std::string();
        lib().SetError(qm::markup::kEmptyClipboard,
                       "Empty Clipboard" + type + ". Nothing to " + std::string(nothing) + ".");
        return nullptr;
    }
    return c;
}

// Paste and replace share their checks; both load the whole document into an empty slot.
template <class Edit>
uint8_t editFromClipboard(int32_t tool, int32_t handle, int32_t clipboard, std::string_view verb,
                          Edit edit) {
    // The clipboard comes first, so when both it and the tool number are bad, the call ends on the
    // clipboard's error and the slot is not looked up.
    const cXmlClipboard* c = filledClipboard(clipboard, verb, true);
    if (c == nullptr) {
        return 0;
    }
    const auto slot = lib().ToolOfSlot(tool);
    if (!slot.ok) {
        return 0;
    }
    // A good number without a document has no element to address, so the handle is ignored and the
    // clipboard becomes the slot's document. The load takes the clipboard's number and looks it up
    // again.
    if (slot.tool == nullptr) {
        return MARKUP_LOADFROMCLIPBOARD(tool, clipboard);
    }
    cXmlElement* e = lib().ElementOfHandle(tool, handle);
    if (e == nullptr) {
        return 0;
    }
    // This test stands ahead of the edit, so a protected root is refused here too and does not get
    // as far as the reload that replace does for a root.
    if (e->Protected()) {
        lib().SetError(qm::markup::kProtected,
                       "Cannot " + std::string(verb) + " here. This Element is Protected.");
        return 0;
    }
    // By now the slot's document, the element and the clipboard are all known to be non-null,
    // which is why the edit can take them by reference.
    return edit(*slot.tool, *e, *c);
}

// For tool 3 the wrapper text ends in "Tool #3", then an empty line, then "Wrap Err#". It stops at
// the # like the other texts given to SetToolError.
std::string wrapFailure(std::string_view what, int32_t tool) {
    return std::string(what) + std::to_string(tool) + "\r\n\r\nWrap Err#";
}

}  // namespace

QM_EXTERN_C_BEGIN

uint8_t MARKUP_CLIPB_COPYTOCLIPBOARD(int32_t tool, int32_t handle, int32_t clipboard) {
    const auto slot = lib().ToolOfSlot(tool);
    // The two lookups are chained: each runs only if the step before it succeeded, so the first
    // failure decides which error is left and one null test on the clipboard covers all of them.
    const cXmlElement* e = slot.ok ? lib().ElementOfHandle(tool, handle) : nullptr;
    cXmlClipboard* c = e != nullptr ? lib().ClipboardOfSlot(clipboard) : nullptr;
    if (c == nullptr) {
        return 0;
    }
    // Dereferencing the slot's document relies on ElementOfHandle having found an element in it;
    // keep that lookup ahead of this line.
    c->CopyElement(*slot.tool, *e);
    return 1;
}

uint8_t MARKUP_CLIPB_COPYFROMCLIPBOARD(int32_t tool, int32_t handle, int32_t clipboard) {
    return editFromClipboard(tool, handle, clipboard, "paste",
                             [](cXmlTool& t, cXmlElement& e, const cXmlClipboard& c) -> uint8_t {
                                 // The copy is put in at the addressed element by the tool, which
                                 // also holds the error details if it refuses; hence SetToolError
                                 // gets the tool and not the element.
                                 if (!t.PasteFromClipboard(&e, &c)) {
                                     lib().SetToolError(qm::markup::kPasteFailed,
                                                        "Paste From Clipboard Err#", t);
                                     return 0;
                                 }
                                 return 1;
                             });
}

uint8_t MARKUP_CLIPB_REPLACEFROMCLIPBOARD(int32_t tool, int32_t handle, int32_t clipboard) {
    // The lambda captures by reference because the root case needs the tool and clipboard numbers,
    // which the helper does not hand to the edit. It runs before this call returns, so the
    // references stay valid.
    return editFromClipboard(tool, handle, clipboard, "replace",
                             [&](cXmlTool& t, cXmlElement& e, const cXmlClipboard& c) -> uint8_t {
                                 // A root has no parent under which another element could take its
                                 // place, so the whole document is loaded anew. The load puts a
                                 // new tool in the slot; t and e must not be used after it.
                                 if (e.Parent() == nullptr) {
                                     return MARKUP_LOADFROMCLIPBOARD(tool, clipboard);
                                 }
                                 if (!t.ReplaceFromClipboard(&e, &c)) {
                                     lib().SetToolError(qm::markup::kReplaceFailed,
                                                        "Replace From Clipboard Err#", t);
                                     return 0;
                                 }
                                 return 1;
                             });
}

uint8_t MARKUP_LOADFROMCLIPBOARD(int32_t tool, int32_t clipboard) {
    // Checked before NewToolInSlot, so an empty clipboard or a bad clipboard number leaves the
    // slot's present document in place.
    const cXmlClipboard* c = filledClipboard(clipboard, "paste", false);
    if (c == nullptr) {
        return 0;
    }
    const auto slot = lib().NewToolInSlot(tool);
    if (!slot.ok) {
        return 0;
    }
    if (!slot.tool->LoadToolFromClipboard(c)) {
        // The new tool's own number and text are passed on unchanged, without the prefix that
        // SetToolError takes. The tool stays in the slot after the failure.
        lib().SetError(slot.tool->ErrNo(), slot.tool->ErrMsg());
        return 0;
    }
    return 1;
}

uint8_t MARKUP_CLIPB_CLEARCLIPBOARD(int32_t clipboard) {
    cXmlClipboard* c = lib().ClipboardOfSlot(clipboard);
    if (c == nullptr) {
        return 0;
    }
    // Clearing works on the clipboard as found, with no test for a copy in it, so clearing an
    // empty one also answers 1.
    c->ClearWrap();
    return 1;
}

void MARKUP_CLIPB_ROOTELEMENTNAME(char* out, int32_t clipboard, uint8_t* rootType) {
    // Both outputs are preset before the lookup, so a bad clipboard number leaves type 0 and a
    // blank name instead of the caller's old contents. The name buffer must hold 60 bytes, as no
    // size is passed.
    if (rootType != nullptr) {
        *rootType = 0;
    }
    putText(out, static_cast<int32_t>(kRootNameWidth), {});
    const cXmlClipboard* c = lib().ClipboardOfSlot(clipboard);
    if (c == nullptr) {
        return;
    }
    // The type is reported as it stands, without the range test of filledClipboard, so asking
    // about an empty clipboard is not an error here.
    if (rootType != nullptr) {
        *rootType = c->RootType();
    }
    putText(out, static_cast<int32_t>(kRootNameWidth), c->RootName());
}

void MARKUP_CLIPB_DEBUG(int32_t clipboard, char* out, int32_t size) {
    // Blanked first, so a bad number leaves blanks; a null buffer or a size of 0 or less is
    // skipped by putText.
    putText(out, size, {});
    if (const cXmlClipboard* c = lib().ClipboardOfSlot(clipboard)) {
        putText(out, size, c->DebugText());
    }
}

int32_t MARKUP_LOCK_ALLOCATE(int32_t purpose) {
    return lib().LockAllocate(purpose);
}

int32_t MARKUP_LOCK_GET(int32_t tool) {
    return lib().LockGet(tool);
}

void MARKUP_LOCK_RELEASE(int32_t tool) {
    lib().LockRelease(tool);
}

int32_t MARKUP_LOCK_SET(int32_t tool, int32_t purpose) {
    return lib().LockSet(tool, purpose);
}

int32_t MARKUP_LOCK_SETAGAIN(int32_t tool, int32_t expected, int32_t purpose) {
    return lib().LockSetAgain(tool, expected, purpose);
}

uint8_t MARKUP_IDENT_ADDDATAELEMENTS(int32_t tool, const char* extraAttributes, int32_t queue) {
    cXmlTool* t = existingTool(tool, qm::markup::kBadToolNo);
    // The rows are copied out of the caller's queue before the document is changed, so the edit
    // does not depend on the queue any more.
    const auto rows = addRowsOf(queue);
    if (t == nullptr || !rows) {
        return 0;
    }
    if (!t->IdentAddDataElements(textOf(extraAttributes), *rows)) {
        lib().SetToolError(qm::markup::kAddSeveralFailed, "Add Identifier failed. Err#", *t);
        return 0;
    }
    return 1;
}

int32_t MARKUP_IDENT_GETHANDLE(int32_t tool) {
    cXmlTool* t = existingTool(tool, qm::markup::kBadToolNo);
    // 0 stands for a missing document, as a handle has no separate success flag.
    return t != nullptr ? t->IdentGetHandle() : 0;
}

uint8_t MARKUP_WRAP_ADD(int32_t tool, const char* extraAttributes) {
    // The ending matters to the text: tool 5 gives "Tool #5 does not exist." with the full stop,
    // while the identifier calls leave it out and use another error number.
    cXmlTool* t = existingTool(tool, qm::markup::kNoSuchTool, ".");
    if (t == nullptr) {
        return 0;
    }
    if (!t->WrapAdd(textOf(extraAttributes))) {
        lib().SetToolError(qm::markup::kWrapFailed,
                           wrapFailure("Cannot add QMK wrapper to Tool #", tool), *t);
        return 0;
    }
    return 1;
}

uint8_t MARKUP_WRAP_REMOVE(int32_t tool) {
    cXmlTool* t = existingTool(tool, qm::markup::kNoSuchTool, ".");
    if (t == nullptr) {
        return 0;
    }
    if (!t->WrapRemove()) {
        lib().SetToolError(qm::markup::kWrapFailed,
                           wrapFailure("Cannot remove QMK wrapper from Tool #", tool), *t);
        return 0;
    }
    return 1;
}

uint8_t MARKUP_WRAP_ADDDATAELEMENTS(int32_t tool, uint8_t partCode, int32_t queue) {
    cXmlTool* t = existingTool(tool, qm::markup::kBadToolNo);
    const auto rows = addRowsOf(queue);
    if (t == nullptr || !rows) {
        return 0;
    }
    // partCode goes through unchecked by this layer; which part it selects is decided in the tool,
    // and a refusal comes back as the add-several error.
    if (!t->WrapAddDataElements(partCode, *rows)) {
        lib().SetToolError(qm::markup::kAddSeveralFailed, "Add wrap data failed. Err#", *t);
        return 0;
    }
    return 1;
}

int32_t MARKUP_WRAP_GETHANDLE(int32_t tool, uint8_t partCode) {
    const cXmlTool* t = existingTool(tool, qm::markup::kBadToolNo);
    // Two cases end in 0: no document in the slot, which sets an error through existingTool, and a
    // document whose WrapPart gives null for this code.
    const cXmlElement* part = t != nullptr ? t->WrapPart(partCode) : nullptr;
    return part != nullptr ? part->Handle() : 0;
}

QM_EXTERN_C_END

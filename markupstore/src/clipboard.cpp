// The clipboard's copy of a subtree, and the tool's operations that build elements from it:
// paste under an element, replace an element, load as the whole document.
#include "markupstore/src/clipboard.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::markup {

namespace {

// Bytes of the target's name that the failure text of ReplaceFromClipboard() keeps.
constexpr size_t kReplaceNameWidth = 60;

// A programming error of the caller: shown, and the operation refused without an error.
bool missing(std::string_view what, std::string_view caption) {
    rt::message("Horrible Programming Error: " + std::string(what) + " is NULL", caption);
    return false;
}

// The target is tested first, so when both pointers are null only the target is reported.
// missing() returns false, which makes it the result of the whole test.
bool present(const cXmlElement* target, const cXmlClipboard* clipboard, std::string_view caption) {
    if (target == nullptr) {
        return missing("p_TargetElement", caption);
    }
    return clipboard != nullptr || missing("p_Clipboard", caption);
}

// The targets a paste or a replacement refuses, in the order they are tested; each refusal
// has the next number of its operation's block.
struct TargetCheck {
    // Returns true when the target must be refused, not when it passes.
    bool (*refused)(const cXmlElement&);
    std::string_view text;
};

// A wrapper does not trip this test, since Value() is empty for an element that has children.
bool hasValue(const cXmlElement& e) {
    return !e.Value().empty();
}
bool nilWithChildren(const cXmlElement& e) {
    return e.Type() == kNil && e.HasChildren();
}
bool wrapWithoutChildren(const cXmlElement& e) {
    return e.Type() == kWrap && !e.HasChildren();
}
bool dataWithChildren(const cXmlElement& e) {
    return e.Type() == kData && e.HasChildren();
}
// A nil element is accepted as well as a wrapper: once it has a child, the relinking after the
// paste retypes it as kWrap.
bool noWrapper(const cXmlElement& e) {
    return e.Type() != kNil && e.Type() != kWrap;
}

constexpr std::string_view kNilWithChildren = "**CONSISTENCY ERR** NIL element has children";
constexpr std::string_view kWrapWithoutChildren =
    "**CONSISTENCY ERR** WRAPPER element has no children";
// The position in the table is part of the error number, so a row moved or inserted renumbers the
// refusals after it. The four rows give 12202 to 12205, and 12206 is already the number of a
// failed add.
constexpr TargetCheck kPasteChecks[] = {
    {hasValue, "Cannot paste to a value element"},
    {nilWithChildren, kNilWithChildren},
    {wrapWithoutChildren, kWrapWithoutChildren},
    {noWrapper, "**CONSISTENCY ERR** Cannot paste to a non-wrapper element"},
};
// These three rows give 12302 to 12304; 12305 is taken by a failed replacement. A value element
// passes here, unlike in a paste, because it is replaced whole.
constexpr TargetCheck kReplaceChecks[] = {
    {nilWithChildren, kNilWithChildren},
    {wrapWithoutChildren, kWrapWithoutChildren},
    {dataWithChildren, "**CONSISTENCY ERR** DATA element has children"},
};

// The index and text of the first check that refuses the target.
template <size_t N>
std::optional<std::pair<int32_t, std::string_view>> refusal(const TargetCheck (&checks)[N],
                                                            const cXmlElement& target) {
    // The index counts from 0 and is added to the operation's base number; nullopt means that no
    // check refused the target.
    for (size_t i = 0; i < N; ++i) {
        if (checks[i].refused(target)) {
            return std::pair{static_cast<int32_t>(i), checks[i].text};
        }
    }
    return std::nullopt;
}

}  // namespace

// ---- The clipboard ----------------------------------------------------------------------

void cXmlClipboard::Reset() {
    // clear() alone would keep the buffer, so shrink_to_fit() asks for the room of a large copy
    // back. With the positions at 0, RootAttributes() comes out empty and both content positions
    // are 0.
    M_XMLINFO.clear();
    M_XMLINFO.shrink_to_fit();
    M_KLUDGEDROOTNAME.clear();
    M_ROOTTYPE = 0;
    M_ATTRIBUTE_B = 0;
    M_STARTTAG_E = 0;
    M_ENDTAG_B = 0;
    M_XMLINFO_E = 0;
}

void cXmlClipboard::CopyElement(cXmlTool& tool, const cXmlElement& element) {
    Reset();
    // The reserve only spares regrowth while the pieces are appended; a text that needs more room
    // still grows.
    M_XMLINFO.reserve(static_cast<size_t>(element.XmlSize(false, true)) + 512);
    M_ROOTTYPE = element.Type();
    element.CopyToClipboard(tool, *this, true);
    M_XMLINFO_E = static_cast<int32_t>(rt::clipView(M_XMLINFO).size());
}

// The text never ends in blanks (every piece but a value ends with '>', and values are
// clipped), so appending is what the positions count from.
void cXmlClipboard::AppendTag(uint8_t kind, std::string_view name, std::string_view attributes,
                              std::string_view value, bool top) {
    // The length is also the position, counted from 1, of the last character written; length() + 1
    // is the next one. With name ab, attributes x="1" and value v, M_ATTRIBUTE_B is 4,
    // M_STARTTAG_E is 10 and M_ENDTAG_B is 12.
    const auto length = [this] { return static_cast<int32_t>(M_XMLINFO.size()); };
    switch (kind) {
        case kPieceStart: {
            if (top) {
                M_KLUDGEDROOTNAME = std::string(name);
            }
            M_XMLINFO.append(1, '<').append(rt::clipView(name));
            const std::string_view a = rt::clipView(attributes);
            if (!a.empty()) {
                if (top) {
                    // This is the position of the blank before the attributes, not of their first
                    // character. It stays 0 when there are none.
                    M_ATTRIBUTE_B = length() + 1;
                }
                M_XMLINFO.append(1, ' ').append(a);
            }
            M_XMLINFO.append(1, '>');
            if (top) {
                M_STARTTAG_E = length();
            }
            break;
        }
        case kPieceValue:
            M_XMLINFO.append(rt::clipView(value));
            break;
        case kPieceEnd:
            if (top) {
                M_ENDTAG_B = length() + 1;
            }
            M_XMLINFO.append("</").append(rt::clipView(name)).append(1, '>');
            break;
        default:
            break;
    }
}

std::string cXmlClipboard::RootName() const {
    return M_KLUDGEDROOTNAME.empty() ? std::string() : cXmlTool::UnkludgeName(M_KLUDGEDROOTNAME);
}

std::string cXmlClipboard::DebugText() const {
    std::string text = "Clipboard #" + std::to_string(M_MYCLIPBOARDNO) + " -- Root Name = [" +
                       rt::clip(RootName()) + "]\r\n** Display of Copied String **\r\n" +
                       std::string(32, '-') + "\r\n";
    return text + "[" + rt::clip(M_XMLINFO) + "]";
}

std::string_view cXmlClipboard::RootAttributes() const {
    // A start of 0 means that the copied element had no attributes.
    if (M_ATTRIBUTE_B == 0 || M_STARTTAG_E <= M_ATTRIBUTE_B) {
        return {};
    }
    // The start becomes an offset from 0, and the length stops short of the closing bracket. With
    // positions 4 and 10 this takes 6 characters from offset 3: the blank and x="1".
    return std::string_view(M_XMLINFO).substr(static_cast<size_t>(M_ATTRIBUTE_B - 1),
                                              static_cast<size_t>(M_STARTTAG_E - M_ATTRIBUTE_B));
}

int32_t cXmlClipboard::ContentBegin() const {
    // Both ends use the same test, so they are 0 together. With M_STARTTAG_E at 10 and M_ENDTAG_B
    // at 12 the content is 11 to 11; with no content M_ENDTAG_B is 11, and 10 >= 11 fails.
    return M_ENDTAG_B - 1 >= M_STARTTAG_E + 1 ? M_STARTTAG_E + 1 : 0;
}

int32_t cXmlClipboard::ContentEnd() const {
    return M_ENDTAG_B - 1 >= M_STARTTAG_E + 1 ? M_ENDTAG_B - 1 : 0;
}

// ---- Elements from a clipboard ----------------------------------------------------------

void cXmlElement::CopyToClipboard(cXmlTool& tool, cXmlClipboard& clipboard, bool top) const {
    // The suffixes restart once for a whole copy. Nested calls pass top as false, so they carry on
    // with the same run and leave the recorded root positions alone.
    if (top) {
        tool.RestartParseSuffix();
    }
    // One suffixed name serves both tags, so the end tag matches its start tag whatever the
    // children add in between.
    const std::string name = tool.KludgeName(M_NAME);
    clipboard.AppendTag(kPieceStart, name, rt::clipView(M_ATTRIBUTE), {}, top);
    if (M_CHILDQ.empty()) {
        clipboard.AppendTag(kPieceValue, {}, {}, M_VAL.view(), top);
    } else {
        for (const auto& row : M_CHILDQ) {
            row.CHILDREF->CopyToClipboard(tool, clipboard, false);
        }
    }
    clipboard.AppendTag(kPieceEnd, name, {}, {}, top);
}

// The new element gets this one as its parent, so its level, and with it the depth limit, counts
// from here. It is not yet in M_CHILDQ: the caller adds it, and a failed build returns null and
// destroys what was built.
std::unique_ptr<cXmlElement> cXmlElement::buildFromClipboard(const cXmlClipboard& clipboard) {
    auto child = std::make_unique<cXmlElement>();
    const ElementInit init{clipboard.KludgedRootName(),
                           std::string(clipboard.RootAttributes()),
                           this,
                           M_TOOLREF,
                           clipboard.Text(),
                           clipboard.ContentBegin(),
                           clipboard.ContentEnd()};
    return child->Initialize(init) ? std::move(child) : nullptr;
}

bool cXmlElement::AddChildFromClipboard(const cXmlClipboard& clipboard) {
    std::unique_ptr<cXmlElement> child = buildFromClipboard(clipboard);
    if (!child) {
        return false;
    }
    // Order numbers start at 1, so a child pasted after three others gets 4.
    AppendChildRef(std::move(child), static_cast<int32_t>(M_CHILDQ.size()) + 1);
    return true;
}

bool cXmlElement::ReplaceChildFromClipboard(const cXmlElement* old,
                                            const cXmlClipboard& clipboard) {
    const auto it = std::find_if(M_CHILDQ.begin(), M_CHILDQ.end(),
                                 [old](const ChildRow& r) { return r.CHILDREF.get() == old; });
    if (it == M_CHILDQ.end()) {
        return false;
    }
    // The replacement is built before the old child is touched, so a failed build leaves the old
    // one in place.
    std::unique_ptr<cXmlElement> child = buildFromClipboard(clipboard);
    if (!child) {
        return false;
    }
    it->CHILDREF->Kill();
    // Only the reference in the row changes, so the new child takes over the old one's place and
    // order number. The assignment destroys the old element, and pointers to it end here.
    it->CHILDREF = std::move(child);
    return true;
}

// ---- The tool's clipboard operations ----------------------------------------------------

void cXmlTool::refreshWithoutSuffixes() {
    // Needs a root. Relinking from it sets paths, levels and types down the whole tree, which the
    // edits of a single row leave undone. The suffixes brought in by the copy go before the cache
    // is rebuilt, and numbering and sorting come last because they work on the rebuilt rows.
    M_ROOT->Relink(nullptr);
    M_ROOT->StripParseSuffixes();
    RebuildCache();
    M_ROOT->RenumberCache(1);
    M_ELEMENTCACHEQ.Sort();
}

bool cXmlTool::PasteFromClipboard(cXmlElement* target, const cXmlClipboard* clipboard) {
    if (!present(target, clipboard, "PasteFromClipboard")) {
        return false;
    }
    // The hold is a local object that lives until the function returns, whichever way it does.
    const InhibitHold hold(M_LOADINHIBIT);
    if (!hold.held()) {
        return fail(12201, "Load inhibit ON");
    }
    if (const auto refused = refusal(kPasteChecks, *target)) {
        // For example, a nil element with children is row 1 of the table and gives 12203.
        return fail(12202 + refused->first, std::string(refused->second));
    }
    if (!target->AddChildFromClipboard(*clipboard)) {
        return fail(12206, "Adding child element to " + rt::clip(target->Name()) + " failed.");
    }
    refreshWithoutSuffixes();
    return true;
}

// On success the target is destroyed, so the caller must not use its pointer again.
bool cXmlTool::ReplaceFromClipboard(cXmlElement* target, const cXmlClipboard* clipboard) {
    if (!present(target, clipboard, "ReplaceFromClipboard")) {
        return false;
    }
    const InhibitHold hold(M_LOADINHIBIT);
    if (!hold.held()) {
        return fail(12301, "Load inhibit ON");
    }
    if (const auto refused = refusal(kReplaceChecks, *target)) {
        return fail(12302 + refused->first, std::string(refused->second));
    }
    const std::string_view name = target->Name();
    const std::string failed = "Replacing child element in " +
                               rt::clip(name.substr(0, std::min(name.size(), kReplaceNameWidth))) +
                               " failed.";
    cXmlElement* parent = target->Parent();
    // The root has no parent whose row could be changed, so it is refused here with 12305;
    // LoadToolFromClipboard() is the way to exchange a whole document.
    if (parent == nullptr || !parent->ReplaceChildFromClipboard(target, *clipboard)) {
        return fail(12305, failed);
    }
    refreshWithoutSuffixes();
    return true;
}

bool cXmlTool::LoadToolFromClipboard(const cXmlClipboard* clipboard) {
    if (clipboard == nullptr) {
        return missing("p_Clipboard", "LoadToolFromClipboard");
    }
    const InhibitHold hold(M_LOADINHIBIT);
    if (!hold.held()) {
        return fail(12101, "Load inhibit ON");
    }
    // The old document is given up before the new one is built, so a failure with 12103 does not
    // bring it back.
    Clear();
    M_HAVEXML = true;
    M_ROOTINITINFO.MYNAME = clipboard->KludgedRootName();
    M_ROOTINITINFO.MYATTRIBUTE = std::string(clipboard->RootAttributes());
    M_ROOTINITINFO.MYPARENT = nullptr;
    M_ROOTINITINFO.TOOLSREF = this;
    M_ROOTINITINFO.XMLSTR = clipboard->Text();
    M_ROOTINITINFO.INX_B = clipboard->ContentBegin();
    M_ROOTINITINFO.INX_E = clipboard->ContentEnd();
    M_ROOT = std::make_unique<cXmlElement>();
    // Initialize() takes the group by value, so M_ROOTINITINFO keeps its own view of the
    // clipboard's text after the call.
    if (!M_ROOT->Initialize(M_ROOTINITINFO)) {
        return fail(12103, "Root Init Err");
    }
    // The root init group no longer points into the clipboard, which may change.
    M_ROOTINITINFO.XMLSTR = {};
    refreshWithoutSuffixes();
    // Set last, so this status is reached only when the root was built and the cache refreshed.
    M_MYSTATUS = kStatusFromClipboard;
    return true;
}

}  // namespace qm::markup

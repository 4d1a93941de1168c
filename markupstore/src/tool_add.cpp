// Adding elements to a tool's document, and the two envelopes: the identifier envelope
// inside the document root and the wrapper envelope around the whole document.
#include <iterator>
#include <string>

#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

// Checks and attaches new elements one at a time, and puts on or takes off envelopes by rebuilding
// the top of the tree. The batch calls take M_LOADINHIBIT once, pass their rows through addRows to
// AddElement, and refresh the element cache once at the end. The envelope calls find their targets
// by name, below the document root or at M_ROOT itself. Each change to the tree has to be followed
// by RefreshCache, because WrapRemove looks for the wrapper's body in the cache and not in the
// tree.
constexpr std::string_view kIdentEnvelopeName = "QMK-IDENT:Envelope";
constexpr std::string_view kWrapEnvelopeName = "QMK-WRAP:Envelope";
constexpr std::string_view kWrapBodyName = "QMK-WRAP:Body";
constexpr std::string_view kWrapPartNames[] = {"QMK-WRAP:Identifier", "QMK-WRAP:Details"};
constexpr std::string_view kWrapConsistency = "RemoveWrap consistency error 2";

}  // namespace

// Every check on the new element comes before AddChild, so a refused one leaves the tree as it
// was. With inBatch set, the caller must already hold M_LOADINHIBIT and must refresh the cache
// itself.
cXmlElement* cXmlTool::AddElement(cXmlElement* target, const ElementAdd& add, bool inBatch) {
    // Declared outside the if block so that the hold lasts until the method returns, past
    // RefreshCache.
    std::optional<InhibitHold> hold;
    if (!inBatch) {
        hold.emplace(M_LOADINHIBIT);
        if (!hold->held()) {
            fail(12401, "Load inhibit ON");
            return nullptr;
        }
    }
    if (target->Type() != kNil && target->Type() != kWrap) {
        fail(12402, "Cannot add to a non-WRAP/NIL element");
        return nullptr;
    }
    if (!cXmlScanner::ValidTagName(add.NAME)) {
        fail(12403, "New tag name is unacceptable");
        return nullptr;
    }
    cXmlScanner scanner;
    const std::string_view attributes = rt::clipView(add.ATTRIBUTES);
    // An empty list is checked as a single blank, so an element without attributes passes through
    // the same test. The width is compared first, so an overlong list never reaches the scanner.
    if (attributes.size() > kAddAttributesWidth ||
        !scanner.ValidAttribList(attributes.empty() ? std::string_view(" ") : attributes)) {
        fail(12404, "New tag attribute is unacceptable");
        return nullptr;
    }
    if (!cXmlScanner::ValidValue(add.VALUE)) {
        fail(12405, "New value is unacceptable");
        return nullptr;
    }
    cXmlElement* child = target->AddChild(add);
    // Shares number 12402 with the type check above; only the text tells the two apart.
    if (child == nullptr) {
        fail(12402, "Cannot add below " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    child->SetProtected(child->IsProtected());
    if (!inBatch) {
        RefreshCache();
    }
    return child;
}

// Stops at the first row that AddElement refuses; the rows before it stay in the tree.
void cXmlTool::addRows(cXmlElement* target, const std::vector<ElementAdd>& rows, bool protect) {
    for (const ElementAdd& row : rows) {
        cXmlElement* child = AddElement(target, row, true);
        if (child == nullptr) {
            return;
        }
        if (protect) {
            child->SetProtected(true);
        }
    }
}

bool cXmlTool::AddSeveralElements(cXmlElement* target, const std::vector<ElementAdd>& rows) {
    const InhibitHold hold(M_LOADINHIBIT);
    if (!hold.held()) {
        return fail(12501, "Load inhibit ON");
    }
    addRows(target, rows, false);
    RefreshCache();
    return true;
}

cXmlElement* cXmlTool::IdentEnvelope() {
    const cXmlElement* root = DocumentRoot();
    return root != nullptr ? root->ChildByName(kIdentEnvelopeName) : nullptr;
}

int32_t cXmlTool::IdentGetHandle() {
    const cXmlElement* envelope = IdentEnvelope();
    return envelope != nullptr ? envelope->Handle() : 0;
}

bool cXmlTool::IdentAddDataElements(std::string_view extra, const std::vector<ElementAdd>& rows) {
    const InhibitHold hold(M_LOADINHIBIT);
    if (!hold.held()) {
        return fail(21001, "Load inhibit ON");
    }
    if (!HasDocument()) {
        return fail(21002, "Tool is empty");
    }
    cXmlElement* root = DocumentRoot();
    if (root == nullptr) {
        return fail(21003, "Failed to locate document");
    }
    // An earlier envelope is deleted with its contents, so a second call replaces the data
    // elements instead of adding to them.
    if (const cXmlElement* old = root->ChildByName(kIdentEnvelopeName)) {
        root->DeleteChild(old);
    }
    addRows(root->AddIdentEnvelope(extra), rows, true);
    RefreshCache();
    return true;
}

cXmlElement* cXmlTool::WrapEnvelope() const {
    return M_ROOT && rt::clipView(M_ROOT->Name()) == kWrapEnvelopeName ? M_ROOT.get() : nullptr;
}

// Codes count from 1: code 1 gives kWrapPartNames[0], the Identifier, and code 2 the Details.
// Codes 0 and 3 give null, as does a document without the wrapper.
cXmlElement* cXmlTool::WrapPart(uint8_t code) const {
    const cXmlElement* envelope = WrapEnvelope();
    if (envelope == nullptr || code < 1 || code > std::size(kWrapPartNames)) {
        return nullptr;
    }
    return envelope->ChildByName(kWrapPartNames[code - 1]);
}

bool cXmlTool::WrapAddDataElements(uint8_t code, const std::vector<ElementAdd>& rows) {
    const InhibitHold hold(M_LOADINHIBIT);
    if (!hold.held()) {
        return fail(22001, "Load inhibit ON");
    }
    cXmlElement* part = WrapPart(code);
    if (part == nullptr) {
        return fail(22002, "Cannot locate the QMK-WRAP");
    }
    addRows(part, rows, true);
    RefreshCache();
    return true;
}

bool cXmlTool::WrapAdd(std::string_view extra) {
    if (!M_ROOT) {
        return fail(11101, "Tool is empty");
    }
    if (cXmlScanner::IsWrapName(M_ROOT->Name(), false)) {
        return fail(11102, "Tool already has wrapper " + rt::clip(M_ROOT->Name()));
    }
    auto envelope = std::make_unique<cXmlElement>();
    // The old root's ownership passes into the envelope here, so M_ROOT is empty until the next
    // line sets it.
    envelope->InitWrapEnvelope(this, std::move(M_ROOT), extra);
    M_ROOT = std::move(envelope);
    RefreshCache();
    return true;
}

bool cXmlTool::WrapRemove() {
    if (!M_ROOT) {
        return fail(11201, "Tool is empty");
    }
    if (rt::clipView(M_ROOT->Name()) != kWrapEnvelopeName) {
        return fail(11202, "Tool has no wrapper to be removed");
    }
    cXmlElement* body = nullptr;
    // The search ends at the first cache row with the body's name.
    for (size_t i = 0; i < M_ELEMENTCACHEQ.RowCount() && body == nullptr; ++i) {
        const CacheRow* row = M_ELEMENTCACHEQ.Row(i);
        if (row != nullptr && rt::clipView(row->ELEMENTREF->Name()) == kWrapBodyName) {
            body = row->ELEMENTREF;
        }
    }
    if (body == nullptr) {
        return fail(11204, std::string(kWrapConsistency));
    }
    // The body must hold exactly one child, the document's former root, since M_ROOT can take only
    // one element. This failure has the same text as the one above and differs by its number.
    if (body->Children().size() != 1) {
        return fail(11203, std::string(kWrapConsistency));
    }
    // The content must be detached before M_ROOT is replaced: the assignment destroys the envelope
    // with all that is still in it, and body then points to nothing.
    std::unique_ptr<cXmlElement> content =
        body->DetachChild(body->Children().front().CHILDREF.get());
    M_ROOT = std::move(content);
    RefreshCache();
    return true;
}

}  // namespace qm::markup

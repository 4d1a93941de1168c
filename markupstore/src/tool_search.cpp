// Searching a tool's document by path tail, finding the element that holds its content, and
// moving a subtree from another tool under an element of this one.
#include <string>

#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

constexpr std::string_view kWrapBodyName = "QMK-WRAP:Body";
constexpr std::string_view kIdentEnvelopeName = "QMK-IDENT:Envelope";

}  // namespace

cXmlElement* cXmlTool::SearchFirst(std::string_view expression) {
    M_SEARCHEXPRESSION = rt::clip(expression);
    M_EXPRLNG = static_cast<int32_t>(M_SEARCHEXPRESSION.size());
    M_NEXTCACHEINX = 1;
    return SearchNext();
}

cXmlElement* cXmlTool::SearchNext() {
    if (M_EXPRLNG == 0 || M_SEARCHEXPRESSION.empty()) {
        return nullptr;
    }
    const auto rows = static_cast<int32_t>(M_ELEMENTCACHEQ.RowCount());
    if (rows == 0) {
        M_NEXTCACHEINX = 1;
        return nullptr;
    }
    for (int32_t i = M_NEXTCACHEINX; i <= rows; ++i) {
        const CacheRow* row = M_ELEMENTCACHEQ.Row(static_cast<size_t>(i - 1));
        // The element's own path: the row's copy may be cut.
        if (row != nullptr && ExprMatches(row->ELEMENTREF->Path())) {
            M_NEXTCACHEINX = i + 1;
            return row->ELEMENTREF;
        }
    }
    M_NEXTCACHEINX = rows + 2;
    return nullptr;
}

bool cXmlTool::ExprMatches(std::string_view path) const {
    const std::string_view p = rt::clipView(path);
    const auto e = static_cast<size_t>(M_EXPRLNG);
    if (e == 0 || M_SEARCHEXPRESSION.empty() || p.size() < e) {
        return false;
    }
    return p.substr(p.size() - e) == std::string_view(M_SEARCHEXPRESSION).substr(0, e);
}

cXmlElement* cXmlTool::DocumentRoot() {
    if (const cXmlElement* body = SearchFirst(kWrapBodyName)) {
        return body->Children().empty() ? nullptr : body->Children().front().CHILDREF.get();
    }
    return M_ROOT.get();
}

int32_t cXmlTool::DocumentRootHandle() {
    const cXmlElement* root = DocumentRoot();
    return root != nullptr ? root->Handle() : 0;
}

bool cXmlTool::DirectMove(cXmlElement* from, cXmlElement* to) {
    if (from->Protected()) {
        return fail(15001, "DirectMove Err: \"From\" element is protected.");
    }
    if (to->Protected()) {
        return fail(15002, "DirectMove Err: \"To\" element is protected.");
    }
    if (to->Type() != kNil && to->Type() != kWrap) {
        return fail(15003, "DirectMove Err: \"To\" element is not of type WRAP.");
    }
    // Repeated moves could otherwise grow a tree past the depth every walk relies on.
    if (to->Level() + 1 + from->SubtreeDepth() > kMaxDepth) {
        return fail(
            15003, "DirectMove Err: nesting deeper than " + std::to_string(kMaxDepth) + " levels.");
    }
    cXmlTool* source = from->Tool();
    if (source == this) {
        return fail(15004, "DirectMove Err: \"From\" and \"To\" tools are the same.");
    }
    cXmlElement* sourceRoot = source != nullptr ? source->DocumentRoot() : nullptr;
    if (sourceRoot == nullptr) {
        return fail(15005, "DirectMove Err: \"From\" tool contains no data.");
    }
    cXmlElement* formerParent = from->Parent();
    std::unique_ptr<cXmlElement> moved;
    if (formerParent == nullptr) {
        moved = std::move(source->M_ROOT);
    } else {
        moved = formerParent->DetachChild(from);
    }
    // The document root of the source goes whole, without its identifier envelope, and
    // leaves the source empty; any other element leaves the rest of the source in place.
    if (from == sourceRoot || formerParent == nullptr) {
        if (cXmlElement* ident = from->ChildByName(kIdentEnvelopeName)) {
            from->DeleteChild(ident);
        }
        source->ClearTool();
    } else {
        formerParent->Relink(formerParent->Parent());
        source->RefreshCache();
    }
    to->AppendChildRef(std::move(moved), 0);
    to->Relink(to->Parent());
    RefreshCache();
    return true;
}

}  // namespace qm::markup

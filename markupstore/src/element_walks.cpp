// Walks over an element's subtree: the XML text lines, the tree listing, the parse suffixes
// and the element cache rows.
#include <algorithm>

#include "markupstore/src/element.hpp"
#include "markupstore/src/text_search.hpp"
#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

constexpr size_t kListNameWidth = 60;
constexpr size_t kListValueWidth = 128;

std::string cut(std::string_view s, size_t width) {
    return std::string(s.substr(0, std::min(s.size(), width)));
}

}  // namespace

void cXmlElement::startTag(std::string& line) const {
    line.append(1, '<').append(M_NAME);
    const std::string_view attributes = trimmed(M_ATTRIBUTE);
    if (!attributes.empty()) {
        line.append(1, ' ').append(attributes);
    }
    line.append(1, '>');
}

// Where the lines of one walk go. While the tool renders into a string they are put
// together in place at its end, so no line is copied on its way; otherwise each is put
// together in `line` and handed to the tool's line writer, or only counted. Every line ends
// with '>', so the trailing blanks a written line loses are never there to lose.
struct cXmlElement::LineWalk {
    cXmlTool& tool;
    std::string* direct;
    cXmlReader* file;  // the reader whose output buffer `direct` is
    bool excludeProtected;
    bool countOnly;
    bool addStartLines;
    std::string line;
    size_t from = 0;
    int64_t count = 0;

    std::string& begin() {
        if (direct != nullptr) {
            from = direct->size();
            return *direct;
        }
        line.clear();
        return line;
    }
    // Ends the line begun last; its length without the line end.
    size_t end(bool counted) {
        size_t length = 0;
        if (direct != nullptr) {
            length = direct->size() - from;
            direct->append("\r\n");
            if (file != nullptr && file->OutputBlockFull()) {
                file->WriteOutputBlocks();
            }
        } else {
            const std::string_view text = rt::clipView(line);
            length = text.size();
            if (!countOnly) {
                tool.WriteLine(text);
            }
        }
        if (counted) {
            count += static_cast<int64_t>(length) + 2;
        }
        return length;
    }
};

int64_t cXmlElement::WriteXml(bool excludeProtected, bool countOnly, bool addStartLines) const {
    if (M_TOOLREF == nullptr) {
        return 0;
    }
    LineWalk walk{*M_TOOLREF,
                  countOnly ? nullptr : M_TOOLREF->DisplayText(),
                  countOnly ? nullptr : M_TOOLREF->DisplayFile(),
                  excludeProtected,
                  countOnly,
                  addStartLines,
                  {},
                  0,
                  0};
    writeLines(walk);
    return walk.count;
}

// Lines are never cut: a value or attribute text of any length is written whole.
void cXmlElement::writeLines(LineWalk& walk) const {
    const bool counted =
        !(walk.countOnly && walk.excludeProtected && !walk.addStartLines && M_ISPROTECTED);
    const auto indent = static_cast<size_t>(2 * M_LEVEL);
    std::string& start = walk.begin();
    start.append(indent, ' ');
    startTag(start);
    const std::string_view value = trimmed(M_VAL.view());
    if (M_CHILDQ.empty() && M_PARENT == nullptr && !value.empty()) {
        // A reader takes nothing after the root's start tag on its line: the root's value goes
        // on a line of its own, so that the document reads back as it was.
        walk.end(counted);
        walk.begin().append(indent + 2, ' ').append(value);
        walk.end(counted);
        walk.begin().append(indent, ' ').append("</").append(M_NAME).append(1, '>');
        walk.end(counted);
        return;
    }
    if (M_CHILDQ.empty()) {
        start.append(value);
        start.append("</").append(M_NAME).append(1, '>');
        walk.end(counted);
        return;
    }
    const size_t startLength = walk.end(counted);
    if (walk.countOnly && walk.addStartLines) {
        walk.count += static_cast<int64_t>(startLength) + 10;
    }
    for (const auto& row : M_CHILDQ) {
        row.CHILDREF->writeLines(walk);
    }
    walk.begin().append(indent, ' ').append("</").append(M_NAME).append(1, '>');
    walk.end(counted);
}

void cXmlElement::StripParseSuffixes() {
    M_NAME = cXmlTool::UnkludgeName(M_NAME);
    if (M_PARENT != nullptr) {
        setPath(rt::clip(M_PARENT->Path()) + "\\" + M_NAME);
    } else {
        setPath(M_NAME);
    }
    for (auto& row : M_CHILDQ) {
        row.CHILDREF->StripParseSuffixes();
    }
}

bool cXmlElement::ListTree(std::vector<TreeRow>& queue, bool signedLevels) const {
    TreeRow row;
    row.NAME = cut(M_NAME, kListNameWidth);
    row.ELEMENTHANDLE = M_HANDLE;
    row.TYPECODE = M_TYPE;
    row.HASATTRIBUTES = rt::clipView(M_ATTRIBUTE).empty() ? 0 : 1;
    row.LEVEL = signedLevels ? M_LEVEL : -M_LEVEL;
    if (M_CHILDQ.empty() && !M_VAL.empty()) {
        row.VALUE = cut(M_VAL.view(), kListValueWidth);
    }
    queue.push_back(std::move(row));
    for (const auto& child : M_CHILDQ) {
        child.CHILDREF->ListTree(queue, signedLevels);
    }
    return true;
}

// ---- Element cache ----------------------------------------------------------------------

void cXmlElement::CacheSelf() {
    if (M_TOOLREF != nullptr) {
        M_TOOLREF->Cache().Add(this);
    }
}

void cXmlElement::CacheSubtree() {
    if (M_TOOLREF == nullptr) {
        return;
    }
    CacheSelf();
    for (auto& row : M_CHILDQ) {
        row.CHILDREF->CacheSubtree();
    }
}

void cXmlElement::Uncache() {
    if (cache_ != nullptr) {
        cache_->Remove(this);
    }
}

void cXmlElement::NumberRow(int32_t position) {
    if (M_TOOLREF == nullptr) {
        return;
    }
    if (CacheRow* row = M_TOOLREF->Cache().RowOf(this)) {
        row->SEQNO = position;
    }
}

void cXmlElement::RenumberCache(int32_t position) {
    if (M_TOOLREF == nullptr) {
        return;
    }
    NumberRow(position);
    retype();
    int32_t n = 0;
    for (auto& child : M_CHILDQ) {
        child.CHILDREF->RenumberCache(++n);
    }
}

}  // namespace qm::markup

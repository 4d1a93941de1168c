/*
 * Manages a tool's state from construction to clearing: the error record, the element cache and
 * the suffixes that mark names during a parse. The cache is derived from the tree under the root,
 * so RefreshCache rebuilds it from there, and LocateElement checks what it finds against the
 * element itself.
 */
#include "markupstore/src/tool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::markup {

namespace {
constexpr size_t kErrorWidth = 255;
}  // namespace

cXmlTool::cXmlTool() {
    // The reader is given this tool's address, which stays valid because a tool cannot be copied.
    M_XMLINPUT.SetTool(this);
}

cXmlTool::~cXmlTool() {
    Clear();
}

bool cXmlTool::fail(int32_t number, std::string text) {
    M_ERRNO = number;
    if (text.size() > kErrorWidth) {
        text.resize(kErrorWidth);
    }
    M_ERRMSG = std::move(text);
    // The constant false lets an operation record its error and return in one statement.
    return false;
}

void cXmlTool::Clear() {
    // The tree goes first, its elements leaving their rows as the tree is walked in memory
    // order; the cache then lets go of the elements it holds that were not in the tree.
    M_ELEMENTCACHEQ.DropSort();
    M_ROOT.reset();
    M_ELEMENTCACHEQ.Clear();
    paths_.Clear();
    M_XMLINFO.clear();
    M_XMLINFO.shrink_to_fit();
    M_SEARCHEXPRESSION.clear();
    M_XMLINPUT.Reset();
    M_XMLINFOSIZE = 0;
    M_XMLTREE_B = 0;
    M_XMLTREE_E = 0;
    M_XMLINFO_E = 0;
    M_HAVEXML = false;
    M_ERRNO = 0;
    M_EXPRLNG = 0;
    M_ERRMSG.clear();
    M_NEXTCACHEINX = 1;
    M_ROOTINITINFO = ElementInit{};
    M_MYSTATUS = kStatusEmpty;
}

std::string cXmlTool::LoadedFileName() const {
    return M_LOADINHIBIT ? std::string() : M_XMLINPUT.InputFilePath();
}

void cXmlTool::RebuildCache() {
    M_ELEMENTCACHEQ.Clear();
    if (M_ROOT) {
        M_ROOT->CacheSubtree();
    }
}

void cXmlTool::RefreshCache() {
    if (!M_ROOT) {
        return;
    }
    // The order matters: the rebuild walks the tree from the root, and numbering and sorting need
    // the filled cache.
    M_ROOT->Relink(nullptr);
    RebuildCache();
    M_ROOT->RenumberCache(1);
    M_ELEMENTCACHEQ.Sort();
}

cXmlElement* cXmlTool::LocateElement(int32_t handle) {
    cXmlElement* e = M_ELEMENTCACHEQ.FindHandle(handle);
    if (e != nullptr && e->Handle() != handle) {
        rt::message("BAD BUG: " + std::to_string(e->Handle()) + "~=" + std::to_string(handle),
                    "LocateElement");
        return nullptr;
    }
    return e;
}

std::string cXmlTool::KludgeName(std::string_view name) {
    ++M_PARSESUFFIXKLUDGECOUNT;
    char digits[16];
    // The remainder keeps the number at five digits, as UnkludgeName strips a fixed length. With
    // the counter at 7, "row" gets the mark and 00007; 100001 gives 00001.
    std::snprintf(digits, sizeof digits, "%05d", M_PARSESUFFIXKLUDGECOUNT % 100000);
    std::string out = rt::clip(name);
    out += kParseSuffixMark;
    out += digits;
    return out;
}

std::string cXmlTool::UnkludgeName(std::string_view name) {
    const std::string_view n = rt::clipView(name);
    // The size must exceed the suffix, so stripping never leaves an empty name.
    if (n.size() > kParseSuffixLength && n[n.size() - kParseSuffixLength] == kParseSuffixMark) {
        return std::string(n.substr(0, n.size() - kParseSuffixLength));
    }
    return std::string(n);
}

}  // namespace qm::markup

// Building an element tree from document text, and the edits of one element.
#include "markupstore/src/element.hpp"
#include "markupstore/src/text_search.hpp"

#include <algorithm>
#include <atomic>

#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

constexpr size_t kErrorWidth = 255;

std::string_view cutTo(std::string_view s, size_t width) {
    return s.substr(0, std::min(s.size(), width));
}

// Handles are unique among the elements alive at one time: a process-wide count that skips 0
// and, after 2^31 elements, starts again at 1.
int32_t nextHandle() {
    static std::atomic<int32_t> counter{0};
    int32_t h = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    while (h <= 0) {
        int32_t expected = counter.load(std::memory_order_relaxed);
        counter.compare_exchange_weak(expected, 1, std::memory_order_relaxed);
        h = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    return h;
}

std::string_view span(std::string_view text, int32_t first, int32_t last) {
    if (first < 1 || last < first || static_cast<size_t>(first) > text.size()) {
        return {};
    }
    const size_t end = std::min(text.size(), static_cast<size_t>(last));
    return text.substr(first - 1, end - (first - 1));
}

}  // namespace

cXmlElement::cXmlElement() = default;

cXmlElement::~cXmlElement() {
    // A leaf, as most elements of a tree being destroyed are by now, has only its row to leave.
    if (M_CHILDQ.empty()) {
        Uncache();
        return;
    }
    Kill();
}

void cXmlElement::Kill() {
    // Children are destroyed from a work list, not by recursion, whatever the tree's depth. A
    // parent's children go on it last first, so that the subtree goes in the order it was
    // built, which is the order its elements lie in memory.
    std::vector<std::unique_ptr<cXmlElement>> pending;
    auto takeChildren = [&pending](cXmlElement& e) {
        for (auto row = e.M_CHILDQ.rbegin(); row != e.M_CHILDQ.rend(); ++row) {
            pending.push_back(std::move(row->CHILDREF));
        }
        e.M_CHILDQ.clear();
    };
    takeChildren(*this);
    // Each goes as delete would end it, but its place goes back with the run of places of its
    // slab, which a tree built in one go visits one after the other.
    ElementPool::Returns returns;
    while (!pending.empty()) {
        cXmlElement* e = pending.back().release();
        pending.pop_back();
        takeChildren(*e);
        e->M_VAL.GiveBackTo(returns);
        e->~cXmlElement();
        returns.Give(e);
    }
    Uncache();
    M_NAME.clear();
    M_ATTRIBUTE.clear();
    M_PATH.reset();
    M_VAL.clear();
}

bool cXmlElement::fail(int32_t number, std::string text) {
    if (text.size() > kErrorWidth) {
        text.resize(kErrorWidth);
    }
    fault_ = std::make_unique<Fault>(Fault{number, std::move(text)});
    return false;
}

const std::string& cXmlElement::ErrMsg() const {
    static const std::string none;
    return fault_ ? fault_->text : none;
}

void cXmlElement::takeHandle() {
    M_HANDLE = nextHandle();
}

void cXmlElement::linkTo(cXmlElement* parent) {
    if (cache_ != nullptr) {
        cache_->Settle();  // a sort that is due orders by the path as it was
    }
    M_PARENT = parent;
    if (parent != nullptr) {
        M_TOOLREF = parent->M_TOOLREF;
        M_PATH = M_TOOLREF != nullptr ? M_TOOLREF->Paths().Intern(parent->M_PATH, M_NAME)
                                      : PathTable::Own(parent->Path() + "\\" + M_NAME);
        M_LEVEL = parent->M_LEVEL + 1;
    } else {
        setPath(M_NAME);
        M_LEVEL = 0;
    }
}

void cXmlElement::setPath(std::string_view path) {
    if (cache_ != nullptr) {
        cache_->Settle();
    }
    M_PATH = M_TOOLREF != nullptr ? M_TOOLREF->Paths().Intern(path) : PathTable::Own(path);
}

const std::string& cXmlElement::Path() const {
    static const std::string none;
    return M_PATH ? *M_PATH : none;
}

void cXmlElement::retype() {
    if (M_HASCHILDREN) {
        M_TYPE = kWrap;
    } else {
        M_TYPE = !rt::clipView(M_VAL.view()).empty() ? kData : kNil;
    }
}

// ---- Building from text -----------------------------------------------------------------

bool cXmlElement::Initialize(ElementInit init) {
    return initialize(std::move(init), true);
}

bool cXmlElement::initialize(ElementInit init, bool walkDepth) {
    if (M_INITIALIZED) {
        return fail(kInitRepeated, "Initialized called repeatedly");
    }
    M_INITIALIZED = true;
    takeHandle();
    M_NAME = std::move(init.MYNAME);
    M_NAME.resize(rt::clipView(M_NAME).size());
    M_ATTRIBUTE = std::move(init.MYATTRIBUTE);
    M_ATTRIBUTE.resize(rt::clipView(M_ATTRIBUTE).size());
    if (M_ATTRIBUTE.empty()) {
        M_ATTRIBUTE = " ";
    }
    cXmlScanner scanner;
    if (!scanner.ValidAttribList(M_ATTRIBUTE)) {
        return fail(kBadAttributes, "Syntax error in tag attribute");
    }
    linkTo(init.MYPARENT);
    M_TOOLREF = init.TOOLSREF;
    // Each level scans the text inside it for its own end, so a text far too deep would be
    // scanned once per level before its first element too deep: one walk refuses it first.
    if (M_LEVEL > kMaxDepth ||
        (walkDepth && cXmlScanner::FindTagDeeperThan(init.XMLSTR, init.INX_B, init.INX_E,
                                                     kMaxDepth - M_LEVEL) != 0)) {
        return fail(kTooDeep, "The document is too deep: its elements nest more than " +
                                  std::to_string(kMaxDepth) + " levels");
    }
    M_ISPROTECTED = IsProtected();
    return buildContent(init.XMLSTR, init.INX_B, init.INX_E);
}

bool cXmlElement::buildContent(std::string_view text, int32_t first, int32_t last) {
    int32_t built = 0;
    for (;;) {
        ContentScan scan;
        scan.XMLSTR = text;
        scan.INX_B = first;
        scan.INX_E = last;
        if (!cXmlScanner::FindElement(scan)) {
            return fail(kParseContents, "Parse Contents Err#:" + std::to_string(scan.ERRSUBCODE));
        }
        if (scan.IDENTCODE == kScanElement) {
            if (!buildChild(text, scan, ++built)) {
                return false;
            }
            first = scan.REM_B;
            last = scan.REM_E;
            continue;
        }
        if (scan.IDENTCODE == kScanText) {
            // Text after children would have no place in the tree.
            if (built > 0) {
                return fail(kParseContents,
                            "Parse Contents Err#:" + std::to_string(kTextBesideElement));
            }
            M_VAL.assign(rt::clipView(trimLeft(span(text, scan.VAL_B, scan.VAL_E))));
        } else if (scan.IDENTCODE == 0) {
            return fail(kUnidentified, "Parsed Contents Unidentified");
        } else if (scan.IDENTCODE != kScanNothing) {
            return fail(kBadIdentCode, "Horrible programming err");
        }
        if (scan.REM_B != 0 || scan.REM_E != 0) {
            return fail(kRestOpen, "Horrible programming err");
        }
        break;
    }
    if (M_CHILDQ.size() != static_cast<size_t>(built)) {
        return fail(kChildCount, "Horrible programming err");
    }
    retype();
    CacheSelf();
    return true;
}

bool cXmlElement::buildChild(std::string_view text, ContentScan& scan, int32_t order) {
    if (M_CHILDQ.empty()) {
        M_CHILDQ.reserve(8);  // most wrappers have a few children: no regrowth for them
    }
    M_CHILDQ.push_back({order, std::make_unique<cXmlElement>()});
    M_HASCHILDREN = true;
    cXmlElement& child = *M_CHILDQ.back().CHILDREF;
    if (child.initialize({std::move(scan.NAME), std::move(scan.ATTRIBUTE), this, M_TOOLREF, text,
                          scan.CONT_B, scan.CONT_E},
                         false)) {
        child.NumberRow(order);  // while its row is at hand: no renumbering walk after a load
        return true;
    }
    return fail(kChildFailed, "Child Init Failed for " + M_NAME + "\\" + child.Name() +
                                  "\r\nChild Init Err#" + std::to_string(child.ErrNo()) + ": " +
                                  child.ErrMsg());
}

// ---- New leaves and children ------------------------------------------------------------

void cXmlElement::InitFromAddGroup(cXmlElement* parent, const ElementAdd& add) {
    M_INITIALIZED = true;
    M_TOOLREF = parent != nullptr ? parent->M_TOOLREF : nullptr;
    takeHandle();
    M_NAME = rt::clip(cutTo(add.NAME, kAddNameWidth));
    M_ATTRIBUTE = rt::clip(cutTo(add.ATTRIBUTES, kAddAttributesWidth));
    if (M_ATTRIBUTE.empty()) {
        M_ATTRIBUTE = " ";
    }
    M_VAL.assign(rt::clipView(cutTo(add.VALUE, kAddValueWidth)));
    M_TYPE = M_VAL.empty() ? kNil : kData;
    linkTo(parent);
    M_ISPROTECTED = false;
    M_HASCHILDREN = false;
}

cXmlElement* cXmlElement::AddChild(const ElementAdd& add) {
    if (M_LEVEL >= kMaxDepth) {
        return nullptr;
    }
    auto child = std::make_unique<cXmlElement>();
    child->InitFromAddGroup(this, add);
    const auto order = static_cast<int32_t>(M_CHILDQ.size()) + 1;
    M_CHILDQ.push_back({order, std::move(child)});
    M_HASCHILDREN = true;
    return M_CHILDQ.back().CHILDREF.get();
}

void cXmlElement::AppendChildRef(std::unique_ptr<cXmlElement> element, int32_t order) {
    M_CHILDQ.push_back({order, std::move(element)});
    M_HASCHILDREN = true;
}

std::unique_ptr<cXmlElement> cXmlElement::DetachChild(const cXmlElement* child) {
    const auto it = std::find_if(M_CHILDQ.begin(), M_CHILDQ.end(),
                                 [child](const ChildRow& r) { return r.CHILDREF.get() == child; });
    if (it == M_CHILDQ.end()) {
        return nullptr;
    }
    std::unique_ptr<cXmlElement> taken = std::move(it->CHILDREF);
    M_CHILDQ.erase(it);
    M_HASCHILDREN = !M_CHILDQ.empty();
    return taken;
}

int32_t cXmlElement::SubtreeDepth() const {
    int32_t deepest = 0;
    for (const auto& row : M_CHILDQ) {
        deepest = std::max(deepest, row.CHILDREF->SubtreeDepth() + 1);
    }
    return deepest;
}

bool cXmlElement::DeleteChild(const cXmlElement* child) {
    const auto it = std::find_if(M_CHILDQ.begin(), M_CHILDQ.end(),
                                 [child](const ChildRow& r) { return r.CHILDREF.get() == child; });
    const bool found = it != M_CHILDQ.end();
    if (found) {
        it->CHILDREF->Kill();
        M_CHILDQ.erase(it);
    }
    M_HASCHILDREN = !M_CHILDQ.empty();
    Relink(M_PARENT);
    return found;
}

cXmlElement* cXmlElement::ChildByName(std::string_view name) const {
    const std::string_view wanted = rt::clipView(name);
    for (const auto& row : M_CHILDQ) {
        if (rt::clipView(row.CHILDREF->M_NAME) == wanted) {
            return row.CHILDREF.get();
        }
    }
    return nullptr;
}

cXmlElement* cXmlElement::GetFirstChild() {
    M_CURRCHILDINX = 0;
    return GetNextChild();
}

cXmlElement* cXmlElement::GetNextChild() {
    if (!M_HASCHILDREN) {
        return nullptr;
    }
    ++M_CURRCHILDINX;
    return M_CURRCHILDINX <= M_CHILDQ.size() ? M_CHILDQ[M_CURRCHILDINX - 1].CHILDREF.get()
                                             : nullptr;
}

// ---- Attributes, values, names ----------------------------------------------------------

void cXmlElement::PutAttributes(std::string_view text) {
    M_ATTRIBUTE = rt::clip(text);
    if (M_ATTRIBUTE.empty()) {
        M_ATTRIBUTE = " ";
    }
}

void cXmlElement::FillAttributeQueue(std::vector<AttribPair>& queue) const {
    cXmlScanner scanner;
    AttribPair pair;
    for (bool more = scanner.FirstAttrib(M_ATTRIBUTE, pair); more;
         more = scanner.NextAttrib(pair)) {
        queue.push_back(pair);
    }
}

void cXmlElement::PutValue(std::string_view text) {
    if (!M_CHILDQ.empty()) {
        return;
    }
    M_VAL.assign(rt::clipView(text));
    Relink(M_PARENT);
}

std::string_view cXmlElement::Value() const {
    return M_HASCHILDREN ? std::string_view() : M_VAL.view();
}

int32_t cXmlElement::ValueLength() const {
    return static_cast<int32_t>(rt::clipView(Value()).size());
}

bool cXmlElement::Rename(std::string_view newName) {
    fault_.reset();
    const std::string name(trimmed(newName));
    if (name.empty()) {
        return fail(kNameBlank, "Bad name: It is blank");
    }
    if (!cXmlScanner::ValidTagName(name)) {
        return fail(kNameSyntax, "Bad name: Syntactically unacceptable");
    }
    if (cXmlScanner::IsReservedName(name)) {
        return fail(kNameReserved, "Bad name: Cannot specify QMK-reserved tag name");
    }
    if (IsProtected()) {
        return fail(kNameProtected, "Cannot rename this protected element");
    }
    M_NAME = name;
    Relink(M_PARENT);
    return true;
}

void cXmlElement::Relink(cXmlElement* parent) {
    linkTo(parent);
    for (auto& row : M_CHILDQ) {
        row.CHILDREF->Relink(this);
    }
    M_HASCHILDREN = !M_CHILDQ.empty();
    retype();
}

bool cXmlElement::IsProtected() const {
    // Every reserved name begins so; a path without it names no envelope at all.
    const std::string& path = Path();
    if (path.find("QMK-") == std::string::npos) {
        return false;
    }
    if (cXmlScanner::IsReservedName(M_NAME)) {
        return true;
    }
    // The path's names, as blank-separated words once every backslash is a blank: the
    // second name, and every name but the first and the last.
    std::string_view rest = path;
    size_t index = 0;
    bool identInside = false;  // an inner name seen so far is the identifier envelope
    bool wrapPart = false;     // the second name is a wrapper's identifier or details part
    std::string_view previous;
    while (!rest.empty()) {
        const size_t cut = std::min(rest.find_first_of("\\ "), rest.size());
        if (cut > 0) {
            const std::string_view name = rest.substr(0, cut);
            if (index >= 2 && cXmlScanner::IsIdentEnvelopeName(previous)) {
                identInside = true;
            }
            if (index == 1) {
                wrapPart = cXmlScanner::IsWrapName(name, true);
            }
            previous = name;
            ++index;
        }
        rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    if (index >= 3 && wrapPart) {
        return true;
    }
    return identInside;
}

}  // namespace qm::markup

#pragma once
// cXmlElement: one element of a document tree. It owns its children, knows its parent and its
// tool, and carries its name, attribute text, value, path of names from the root, depth, type,
// protection flag and the LONG handle by which callers address it. An element builds itself
// and its subtree from document text (Initialize); the tool's operations then read and edit
// the tree through the operations below. Elements inside the envelopes QMK-IDENT:Envelope and
// QMK-WRAP:Envelope are protected against renaming, value changes and deletion.
//
// Elements take no locks: a tree is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markupstore/src/element_pool.hpp"
#include "markupstore/src/path_table.hpp"
#include "markupstore/src/scanner.hpp"

namespace qm::markup {

class cXmlTool;
class cXmlClipboard;
class ElementCache;
class cXmlElement;

enum ElementType : uint8_t { kTypeNone = 0, kNil = 1, kWrap = 2, kData = 3 };

// Trees deeper than this are refused when they are built or grown, so that no walk over a tree
// can exhaust the stack; it also keeps every indentation within a written line.
inline constexpr int32_t kMaxDepth = 1000;

// Widths of the add-element group's texts.
inline constexpr size_t kAddNameWidth = 60;
inline constexpr size_t kAddAttributesWidth = 2048;
inline constexpr size_t kAddValueWidth = 128;

// Initialisation from document text (CIP).
struct ElementInit {
    std::string MYNAME;
    std::string MYATTRIBUTE;
    cXmlElement* MYPARENT = nullptr;
    cXmlTool* TOOLSREF = nullptr;
    std::string_view XMLSTR;
    int32_t INX_B = 0;
    int32_t INX_E = 0;
};

// A caller's description of a new leaf (the texts of GAE).
struct ElementAdd {
    std::string NAME;
    std::string ATTRIBUTES;
    std::string VALUE;
};

// One row of a tree listing (XMLTREEQTYP).
struct TreeRow {
    std::string NAME;
    int32_t LEVEL = 0;
    std::string VALUE;
    uint8_t TYPECODE = 0;
    int32_t ELEMENTHANDLE = 0;
    uint8_t HASATTRIBUTES = 0;
};

// Errors of Initialize and Rename.
enum ElementError : int32_t {
    kInitRepeated = 1,
    kBadAttributes = 2,
    kParseContents = 3,
    kUnidentified = 4,
    kBadIdentCode = 5,
    kChildFailed = 6,
    kRestOpen = 7,
    kChildCount = 8,
    kTooDeep = 9,
};
enum RenameError : int32_t {
    kNameBlank = 1,
    kNameSyntax = 2,
    kNameReserved = 3,
    kNameProtected = 4,
};

struct ChildRow {
    int32_t ORIGINALORDER = 0;
    std::unique_ptr<cXmlElement> CHILDREF;
};
using ChildQueue = std::vector<ChildRow, PoolAllocator<ChildRow>>;

class cXmlElement {
  public:
    cXmlElement();   // Construct
    ~cXmlElement();  // Destruct
    cXmlElement(const cXmlElement&) = delete;
    cXmlElement& operator=(const cXmlElement&) = delete;
    // Elements made with new live in the element pool's slabs.
    static void* operator new(size_t size) { return ElementPool::Take(size); }
    static void operator delete(void* place) noexcept { ElementPool::Give(place); }

    void Kill();

    // By value: a caller that moves its group in saves copying the texts. Builds the element
    // and its subtree; a text that nests deeper than kMaxDepth below the tree's root is
    // refused whole (kTooDeep) before any child is built.
    bool Initialize(ElementInit init);
    void InitFromAddGroup(cXmlElement* parent, const ElementAdd& add);
    cXmlElement* AddChild(const ElementAdd& add);
    bool DeleteChild(const cXmlElement* child);
    cXmlElement* ChildByName(std::string_view name) const;
    cXmlElement* GetFirstChild();
    cXmlElement* GetNextChild();

    void PutAttributes(std::string_view text);
    void FillAttributeQueue(std::vector<AttribPair>& queue) const;
    void PutValue(std::string_view text);
    // Blank for an element with children or without value.
    std::string_view Value() const;
    int32_t ValueLength() const;
    bool Rename(std::string_view newName);
    void Relink(cXmlElement* parent);
    bool IsProtected() const;

    // The envelopes. AddIdentEnvelope inserts QMK-IDENT:Envelope as the first child and
    // returns it; InitWrapEnvelope makes this new element the root QMK-WRAP:Envelope with the
    // content element (the old root) under its body.
    cXmlElement* AddIdentEnvelope(std::string_view extraAttributes);
    void InitWrapEnvelope(cXmlTool* tool, std::unique_ptr<cXmlElement> content,
                          std::string_view extraAttributes);
    void InitWrapChild(cXmlElement* parent, std::string_view name);
    void InitDataChild(cXmlElement* parent, std::string_view name, std::string_view value);
    void AppendChildRef(std::unique_ptr<cXmlElement> element, int32_t order = 1);
    // Takes a child out of the child queue without destroying it; null when it is none.
    std::unique_ptr<cXmlElement> DetachChild(const cXmlElement* child);
    // Levels below this element in its deepest branch; 0 for a leaf.
    int32_t SubtreeDepth() const;

    // Hands the subtree to a clipboard as start, value and end pieces, each name with a new
    // parse suffix of the tool (restarted for the top element).
    void CopyToClipboard(cXmlTool& tool, cXmlClipboard& clipboard, bool top) const;
    // A new last child, or a child in the place of `old`, built from the clipboard's text;
    // nothing changes when the build fails.
    bool AddChildFromClipboard(const cXmlClipboard& clipboard);
    bool ReplaceChildFromClipboard(const cXmlElement* old, const cXmlClipboard& clipboard);

    // Writes the subtree as lines of the XML text form through the tool's line writer, or
    // with countOnly only counts; the byte count of the lines with CR LF each. With
    // countOnly, excludeProtected leaves protected elements' lines out of the count, and
    // addStartLines adds, per element with children, its start line's length plus 10.
    int64_t WriteXml(bool excludeProtected, bool countOnly, bool addStartLines) const;
    int64_t XmlSize(bool excludeProtected, bool addStartLines) const {
        return WriteXml(excludeProtected, true, addStartLines);
    }

    void StripParseSuffixes();
    bool ListTree(std::vector<TreeRow>& queue, bool signedLevels) const;

    void CacheSelf();
    void CacheSubtree();
    void Uncache();
    void RenumberCache(int32_t position);
    // Only the element's own row; a tree built from text has its children's rows numbered
    // and its types set as it was built.
    void NumberRow(int32_t position);

    int32_t ErrNo() const { return fault_ ? fault_->number : 0; }
    const std::string& ErrMsg() const;

    // Read access for the tool's operations.
    const std::string& Name() const { return M_NAME; }
    const std::string& Attribute() const { return M_ATTRIBUTE; }
    const std::string& Path() const;
    bool HasValue() const { return !M_VAL.empty(); }
    bool HasChildren() const { return M_HASCHILDREN; }
    int32_t Handle() const { return M_HANDLE; }
    uint8_t Type() const { return M_TYPE; }
    int32_t Level() const { return M_LEVEL; }
    bool Protected() const { return M_ISPROTECTED; }
    void SetProtected(bool p) { M_ISPROTECTED = p; }
    cXmlElement* Parent() const { return M_PARENT; }
    cXmlTool* Tool() const { return M_TOOLREF; }
    const ChildQueue& Children() const { return M_CHILDQ; }

  private:
    friend class ElementCache;

    bool fail(int32_t number, std::string text);
    void takeHandle();
    void linkTo(cXmlElement* parent);
    void setPath(std::string_view path);
    void retype();
    // Initialize without the depth walk: a child's text lies inside its parent's, already
    // walked.
    bool initialize(ElementInit init, bool walkDepth);
    // Builds the children and the value from the span first..last of the text.
    bool buildContent(std::string_view text, int32_t first, int32_t last);
    bool buildChild(std::string_view text, ContentScan& scan, int32_t order);
    std::unique_ptr<cXmlElement> buildFromClipboard(const cXmlClipboard& clipboard);
    struct LineWalk;
    void writeLines(LineWalk& walk) const;
    void startTag(std::string& line) const;

    // The last error, kept apart: most elements never have one.
    struct Fault {
        int32_t number = 0;
        std::string text;
    };

    // A large tree is walked whole several times (built, cached, written, destroyed), so the
    // element is kept small: no field that only some elements or only the build need.
    ChildQueue M_CHILDQ;
    cXmlElement* M_PARENT = nullptr;
    cXmlTool* M_TOOLREF = nullptr;
    std::string M_NAME;
    std::string M_ATTRIBUTE;
    SharedPath M_PATH;  // shared with the other elements of the tool that have the same path
    PooledText M_VAL;   // empty: no value
    ElementCache* cache_ = nullptr;  // the cache that holds the element's row, if any
    std::unique_ptr<Fault> fault_;
    uint32_t cacheRow_ = 0;
    int32_t M_HANDLE = 0;
    int32_t M_LEVEL = 0;
    uint32_t M_CURRCHILDINX = 0;
    uint8_t M_TYPE = kTypeNone;
    bool M_INITIALIZED = false;
    bool M_HASCHILDREN = false;
    bool M_ISPROTECTED = false;
};

}  // namespace qm::markup

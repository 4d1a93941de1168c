#pragma once
// cXmlScanner: the library's own small reader of XML markup. It knows start tags, end tags
// and one comment form, attribute pairs, and the name and value rules; no entities, CDATA,
// processing instructions or document types. Positions are counted from 1; a span is a first
// and a last position in a text. Failures are reported through the result groups' codes,
// never through the library's error fields.
//
// An instance keeps the position of one attribute scan, so one scan at a time per instance;
// everything else works on its arguments alone.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::markup {

// Field widths of the scanner's groups, as the texts are cut when stored.
inline constexpr size_t kAttrNameWidth = 60;
inline constexpr size_t kAttrValueWidth = 255;
inline constexpr size_t kScannedNameWidth = 128;
inline constexpr size_t kScannedAttributeWidth = 1024;
inline constexpr size_t kTagNameMax = 60;
inline constexpr size_t kAttribListMax = 2048;

// One attribute pair (GGA).
struct AttribPair {
    int32_t ERRCODE = 0;  // 0, 3101 no name then '=', 3102 no quoted value after '='
    std::string ATTRNAME;
    std::string ATTRVALUE;  // with its enclosing quotes
};

inline constexpr int32_t kNoNameBeforeEquals = 3101;
inline constexpr int32_t kNoQuotedValue = 3102;

// One content scan (ECR): in, the text and span; out, what the span begins with.
struct ContentScan {
    std::string_view XMLSTR;
    int32_t INX_B = 0;  // 0: an empty span
    int32_t INX_E = 0;
    uint8_t IDENTCODE = 0;  // 1 nothing, 2 text, 3 element
    int32_t ERRSUBCODE = 0;
    int32_t ERRINX = 0;
    int32_t REM_B = 0;
    int32_t REM_E = 0;
    int32_t VAL_B = 0;
    int32_t VAL_E = 0;
    int32_t VALLNG = 0;
    std::string NAME;
    std::string ATTRIBUTE;
    int32_t STARTTAG_B = 0;
    int32_t STARTTAG_E = 0;
    int32_t CONT_B = 0;
    int32_t CONT_E = 0;
};

enum ScanIdent : uint8_t { kScanNothing = 1, kScanText = 2, kScanElement = 3 };

// Sub-codes of a failed content scan.
inline constexpr int32_t kNoEndTag = 1001;
inline constexpr int32_t kNoLetterAfterLess = 2001;
inline constexpr int32_t kLessInName = 2002;
inline constexpr int32_t kBackslashInName = 2003;
inline constexpr int32_t kTagOpenAtSpanEnd = 2004;
inline constexpr int32_t kTagNotClosed = 2005;
inline constexpr int32_t kNameEndsInSlash = 2006;
// Text beside an element in a span: the tree keeps a value or children, never both.
inline constexpr int32_t kTextBesideElement = 1002;

// One tag identification (GTR).
struct TagIdent {
    uint8_t IDENTCODE = 0;   // 0 not acceptable, 1 start tag, 2 end tag, 3 comment
    int32_t ERRSUBCODE = 0;  // 1..11
    int32_t LEN = 0;         // position of the first '>'
    std::string NAME;
    std::string ATTRIBUTE;
};

enum TagKind : uint8_t { kNotATag = 0, kStartTag = 1, kEndTag = 2, kComment = 3 };

class cXmlScanner {
  public:
    static bool IsBlank(char c) { return c == ' '; }
    static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    // Every character of the span is a blank; true for an empty span.
    static bool IsAllBlank(std::string_view text, int32_t first, int32_t last);
    static bool StartsWithLetter(std::string_view text);
    // Position of the first '<' of the span, 0 when there is none.
    static int32_t FindLessThan(std::string_view text, int32_t first, int32_t last);
    // partsOnly: only the identifier and details parts of a wrapper.
    static bool IsWrapName(std::string_view name, bool partsOnly);
    static bool IsIdentEnvelopeName(std::string_view name);
    // One of the five names reserved for envelopes.
    static bool IsReservedName(std::string_view name);

    bool FirstAttrib(std::string_view attributes, AttribPair& pair);
    bool NextAttrib(AttribPair& pair);
    bool ValidAttribList(std::string_view attributes);

    static bool ValidTagName(std::string_view name);
    static bool ValidValue(std::string_view value);

    static bool FindStartTag(ContentScan& scan);
    // An element's end is the end tag of its name that closes it: every start tag of the same
    // name inside it opens one more that must close first.
    static bool FindElement(ContentScan& scan);
    // Position of the '<' of the end tag that closes an element of this name whose start tag
    // ends before `first`, the span first..last being its content and what follows; 0 when
    // the span holds none. A tag runs from its '<' to its first '>', so what a start tag's
    // attribute text holds opens nothing.
    static int32_t FindClosingTag(std::string_view text, std::string_view name, int32_t first,
                                  int32_t last);
    // Position of the '<' of the first start tag in the span that stands more than `levels`
    // elements deep inside the span's own element (its children stand one deep), 0 when none
    // does. Tags are told apart as FindClosingTag tells them, so a span nests as the tree built
    // from it would; one walk, whatever the depth.
    static int32_t FindTagDeeperThan(std::string_view text, int32_t first, int32_t last,
                                     int32_t levels);
    // The text begins at the '<' of a tag.
    static bool IdentifyTag(std::string_view text, TagIdent& tag);

  private:
    int32_t nextPair(std::string_view& name, std::string_view& value);
    bool ReadAttribName(std::string_view& name);
    bool ReadAttribValue(std::string_view& value);

    std::string_view M_ATTRSTR;
    int32_t M_ATTR_E = 0;
    int32_t M_ATTR_CURRX = 0;
};

}  // namespace qm::markup

#pragma once
// cXmlClipboard: a text copy of one element subtree, taken from a document tool so that it
// can be pasted under an element of any tool, replace an element, or become a tool's whole
// document. The copy is compact XML whose tag names carry parse suffixes, so that an element
// nested in one of its own name builds back as it was; the positions of the copied element's
// attribute text, content and end tag are kept beside it. The copy does not follow later
// changes of its source.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::markup {

class cXmlTool;
class cXmlElement;

enum ClipboardPiece : uint8_t { kPieceStart = 1, kPieceValue = 2, kPieceEnd = 3 };

class cXmlClipboard {
  public:
    void SetNumber(int32_t n) { M_MYCLIPBOARDNO = n; }
    int32_t Number() const { return M_MYCLIPBOARDNO; }
    // Drops the copy; the number stays.
    void Reset();
    void ClearWrap() { Reset(); }
    void CopyElement(cXmlTool& tool, const cXmlElement& element);
    void AppendTag(uint8_t kind, std::string_view name, std::string_view attributes,
                   std::string_view value, bool top);

    // 0 when empty; else the copied element's type 1, 2 or 3.
    uint8_t RootType() const { return M_ROOTTYPE; }
    // The copied element's name without its parse suffix; blank when empty.
    std::string RootName() const;
    std::string DebugText() const;

    // What an element is built from: the text, the suffixed name, the attribute text and
    // the content span (positions from 1; both 0 when there is no content).
    const std::string& Text() const { return M_XMLINFO; }
    const std::string& KludgedRootName() const { return M_KLUDGEDROOTNAME; }
    std::string_view RootAttributes() const;
    int32_t ContentBegin() const;
    int32_t ContentEnd() const;
    int32_t AttributeBegin() const { return M_ATTRIBUTE_B; }
    int32_t StartTagEnd() const { return M_STARTTAG_E; }
    int32_t EndTagBegin() const { return M_ENDTAG_B; }

  private:
    std::string M_XMLINFO;
    uint8_t M_ROOTTYPE = 0;
    std::string M_KLUDGEDROOTNAME;
    int32_t M_ATTRIBUTE_B = 0;
    int32_t M_STARTTAG_E = 0;
    int32_t M_ENDTAG_B = 0;
    int32_t M_XMLINFO_E = 0;
    int32_t M_MYCLIPBOARDNO = 0;
};

}  // namespace qm::markup

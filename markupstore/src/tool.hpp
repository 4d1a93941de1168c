#pragma once
// cXmlTool: one XML document of a slot: its element tree, the document text the tree was
// built from, its reader, its element cache, its last error and status. The tool's document
// operations (loading, editing, written forms, clipboards) are methods of this class in their
// own files; this header also carries what the elements use of their tool: the cache, the
// line writer and the parse suffix.
//
// A tool takes no locks; one thread uses it at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "markupstore/src/element_cache.hpp"
#include "markupstore/src/reader.hpp"

namespace qm::markup {

class cXmlElement;

// The character that starts a parse suffix; five digits follow it.
inline constexpr char kParseSuffixMark = '\x01';
inline constexpr size_t kParseSuffixLength = 6;
inline constexpr size_t kKludgedNameWidth = 100;

// A caller's buffer that rendered lines go into: always NUL-terminated, cut at its size.
struct DisplayBuffer {
    char* address = nullptr;
    size_t size = 0;
    size_t length = 0;
};

class cXmlTool {
  public:
    cXmlTool();
    ~cXmlTool();
    cXmlTool(const cXmlTool&) = delete;
    cXmlTool& operator=(const cXmlTool&) = delete;

    void SetToolNo(int32_t n) { M_MYTOOLNO = n; }
    int32_t ToolNo() const { return M_MYTOOLNO; }
    ElementCache& Cache() { return M_ELEMENTCACHEQ; }
    cXmlReader& Reader() { return M_XMLINPUT; }

    // The name with a new parse suffix, cut to 100 characters.
    std::string KludgeName(std::string_view name);
    // The name without its parse suffix; unchanged when it carries none.
    static std::string UnkludgeName(std::string_view name);
    void RestartParseSuffix() { M_PARSESUFFIXKLUDGECOUNT = 1; }

    // Sends one line to the output file, or to the caller's buffer while rendering to one.
    void WriteLine(std::string_view line);
    void AppendDisplayLine(std::string_view line);
    // Lines go to the buffer until EndDisplay.
    void BeginDisplay(char* buffer, size_t size);
    void EndDisplay() { M_WRITETODISPLAY = false; }

  private:
    ElementCache M_ELEMENTCACHEQ;
    cXmlReader M_XMLINPUT;
    int32_t M_MYTOOLNO = 0;
    int32_t M_PARSESUFFIXKLUDGECOUNT = 0;
    DisplayBuffer M_SHOWXMLSTRREF;
    bool M_WRITETODISPLAY = false;
};

}  // namespace qm::markup

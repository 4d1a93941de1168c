#pragma once
// The parsed answer in a modal window ("XML Response"): the tree of tags and texts (two
// formats, folded or not), the field list with its export to "XMLFields.Txt", and the raw
// answer. The older form's window keeps its own name for its place ("intl_ParseXML").

#include <string>

#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "webtools/exchange/parse_xml.hpp"

namespace qm::webtools {

struct TreeLine {
    std::string text{};
    int32_t level = 0;
};

// The tree lines of a parse: format 1 one line per record ("<tag>" and texts), format 2 tag
// lines only, each text after its tag as " = text". Folded: only the lines of levels 1 and 2.
void buildTree(const cParseXML& parsed, int format, bool folded, rt::Queue<TreeLine>& out);

// Writes the field list under a heading, names padded to the longest; false with the reason.
bool writeFieldsFile(const cParseXML& parsed, const std::string& path, std::string& error);

class ParseXmlWindow final : public win::WindowManager {
  public:
    explicit ParseXmlWindow(const cParseXML& parsed) : parsed_(parsed) {}

    win::Level Init() override;
    win::Level TakeAccepted() override;

  private:
    void rebuildTree();
    void exportFields();

    const cParseXML& parsed_;
    rt::Queue<TreeLine> tree_;
    rt::Queue<ParsedField> fields_;
    bool folded_ = false;
};

}  // namespace qm::webtools

#pragma once
// A tree built straight from one element's text, as the tool builds its root: the outer
// element's name, attributes and content span come from one content scan of the whole text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "markupstore/src/element.hpp"
#include "markupstore/src/tool.hpp"

namespace qm::markup::testing {

struct Tree {
    explicit Tree(std::string xml) : text(std::move(xml)) {
        ContentScan scan;
        scan.XMLSTR = text;
        scan.INX_B = 1;
        scan.INX_E = static_cast<int32_t>(text.size());
        EXPECT_TRUE(cXmlScanner::FindElement(scan)) << text;
        root = std::make_unique<cXmlElement>();
        ok = root->Initialize(
            {scan.NAME, scan.ATTRIBUTE, nullptr, &tool, text, scan.CONT_B, scan.CONT_E});
    }
    // The subtree's lines as the tool writes them, each ended by CR LF.
    std::string lines() {
        std::string buffer(1 << 20, '\0');
        tool.BeginDisplay(buffer.data(), buffer.size());
        root->WriteXml(false, false, false);
        tool.EndDisplay();
        return buffer.c_str();
    }

    cXmlTool tool;  // outlives the tree, whose elements leave its cache when they go
    std::string text;
    std::unique_ptr<cXmlElement> root;
    bool ok = false;
};

// A tool's XML text form without its declaration line, as compact to compare as possible.
inline std::string body(cXmlTool& tool) {
    const std::optional<std::string> xml = tool.GetXmlForm();
    if (!xml) {
        return "(" + std::to_string(tool.ErrNo()) + ") " + tool.ErrMsg();
    }
    return xml->substr(std::min(xml->size(), cXmlReader::XmlDeclaration().size() + 2));
}

// The element of a path tail (its first match).
inline cXmlElement* find(cXmlTool& tool, std::string_view tail) {
    cXmlElement* e = tool.SearchFirst(tail);
    EXPECT_NE(e, nullptr) << tail;
    return e;
}

// A chain of n nested elements E1, E2, ... (a name is never nested in itself), the last
// holding the value.
inline std::string chain(int n, std::string_view value = {}) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += "<E" + std::to_string(i) + ">";
    }
    text += value;
    for (int i = n; i >= 1; --i) {
        text += "</E" + std::to_string(i) + ">";
    }
    return text;
}

inline cXmlTool& loaded(cXmlTool& tool, std::string_view xml) {
    EXPECT_TRUE(tool.LoadXmlCString(xml)) << tool.ErrMsg();
    return tool;
}

}  // namespace qm::markup::testing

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

}  // namespace qm::markup::testing

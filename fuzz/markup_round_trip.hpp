#pragma once
// The promise every markup target checks: whatever the library loads, it writes in a form
// that it reads back the same (or it refuses the document when it loads it).

#include <optional>
#include <string>

#include "fuzz/check.hpp"
#include "markupstore/src/tool.hpp"

namespace qm::fuzz {

// One tool for every input of a run: a tool clears itself before each load, and making one
// anew for each input would cost more than most loads.
inline markup::cXmlTool& reusedTool() {
    static markup::cXmlTool* tool = new markup::cXmlTool();
    return *tool;
}

// The loaded document's XML form reads back into a tool that writes it the same.
inline void requireXmlRoundTrip(markup::cXmlTool& loaded) {
    const std::optional<std::string> written = loaded.GetXmlForm();
    require(written.has_value(), "a loaded document can be written");
    static markup::cXmlTool* again = new markup::cXmlTool();
    require(again->LoadXmlCString(*written), "what the library wrote, it reads");
    const std::optional<std::string> rewritten = again->GetXmlForm();
    require(rewritten == written, "what it reads back, it writes the same");
}

}  // namespace qm::fuzz

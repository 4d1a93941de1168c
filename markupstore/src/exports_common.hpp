#pragma once
// What the exported calls share at the library boundary: the frame, the caller's texts and
// out strings, and the rows of a caller's queue of elements to add.
#include <optional>
#include <string_view>
#include <vector>

#include "markupstore/markupstore.h"
#include "markupstore/src/library.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"

namespace qm::markup::exports {

inline Library& lib() {
    return Library::instance();
}

inline std::string_view textOf(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

// The document of a slot that must hold one; null with the error set (for an empty slot:
// `number`, "Tool #" + n + " does not exist" + `ending`).
inline cXmlTool* existingTool(int32_t tool, int32_t number, std::string_view ending = {}) {
    const SlotLookup slot = lib().ToolOfSlot(tool);
    if (slot.ok && slot.tool == nullptr) {
        lib().SetError(number,
                       "Tool #" + std::to_string(tool) + " does not exist" + std::string(ending));
    }
    return slot.tool;
}

// A caller's *STRING: filled blank-padded to its size.
inline void putText(char* out, int32_t size, std::string_view text) {
    if (out != nullptr && size > 0) {
        rt::putPadded(out, static_cast<size_t>(size), text);
    }
}

// The rows of a caller's MARKUPADDELEMENTQTYP queue, read in order and left unchanged; none
// when the handle names no such queue.
inline std::optional<std::vector<ElementAdd>> addRowsOf(int32_t queue) {
    const auto* q = rt::lookupQueue<rt::Queue<MARKUPADDELEMENTQTYP>>(queue);
    if (q == nullptr) {
        return std::nullopt;
    }
    std::vector<ElementAdd> rows;
    rows.reserve(q->count());
    for (const MARKUPADDELEMENTQTYP& row : *q) {
        rows.push_back({row.NAME.str(), row.ATTRIBUTES.str(), row.VALUE.str()});
    }
    return rows;
}

}  // namespace qm::markup::exports

#pragma once
// The XML document library's calls that the statistics upload makes. The shared library binds
// them to libMarkupStore.so, the unit tests to the library's code linked in; a test may put a
// failing call in one place to reach that step's error. A call left null counts as failed.

#include <cstdint>

namespace qm::common {
class cGString;
}

namespace qm::hub {

struct MarkupCalls {
    int32_t (*lockAllocate)(int32_t owner) = nullptr;
    uint8_t (*disposeTool)(int32_t tool) = nullptr;
    void (*lockRelease)(int32_t tool) = nullptr;
    uint8_t (*loadFromIniFile)(int32_t tool, const char* file, const char* root) = nullptr;
    uint8_t (*identAddDataElements)(int32_t tool, const char* name, int32_t queue) = nullptr;
    int32_t (*documentRoot)(int32_t tool) = nullptr;
    uint8_t (*firstChild)(void* xpe, int32_t length) = nullptr;
    uint8_t (*nextChild)(void* xpe, int32_t length) = nullptr;
    uint8_t (*deleteElement)(int32_t tool, int32_t handle) = nullptr;
    uint8_t (*directMove)(int32_t fromTool, int32_t fromHandle, int32_t toTool,
                          int32_t toHandle) = nullptr;
    uint8_t (*getQmzForm)(int32_t tool, common::cGString* out) = nullptr;
};

// Every call bound to the XML library's exports.
MarkupCalls markupLibraryCalls();

}  // namespace qm::hub

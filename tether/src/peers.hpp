#pragma once
// The calls the library makes into the bridge and the XML document library. The shared
// library binds them to libSwitchboard.so and libMarkupStore.so; tests bind them to stand-ins
// or to the XML library's code linked in. A call left null is not made (its result counts as
// a failure).

#include <cstdint>

struct MIG;
struct XEI;

namespace qm::tether {

// The XML library's calls that read the version control file.
struct MarkupCalls {
    int32_t (*lockAllocate)(int32_t owner) = nullptr;
    uint8_t (*loadFromQmzFile)(int32_t tool, const char* file, int32_t maxTextBytes) = nullptr;
    uint8_t (*firstMatch)(int32_t tool, const char* path, void* xpe, int32_t length) = nullptr;
    uint8_t (*firstChild)(void* xpe, int32_t length) = nullptr;
    uint8_t (*nextChild)(void* xpe, int32_t length) = nullptr;
    int32_t (*identHandle)(int32_t tool) = nullptr;
    uint8_t (*disposeTool)(int32_t tool) = nullptr;
};

struct Peers {
    void (*switchboardInit)(void* errorObject, void* settingsObject) = nullptr;
    void (*switchboardKill)() = nullptr;
    void (*markupstoreInit)(void* errorObject, void* settingsObject) = nullptr;
    void (*markupstoreKill)() = nullptr;
    uint8_t (*markupInitialize)(const XEI* group) = nullptr;
    uint8_t (*setModuleInfo)(MIG* module) = nullptr;
    MarkupCalls markup;
};

}  // namespace qm::tether

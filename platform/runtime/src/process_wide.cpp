#include "platform/runtime/process_wide.hpp"

#include <map>
#include <mutex>
#include <string>

namespace qm::rt {

// Default visibility: every copy of this library in the process binds to one definition.
__attribute__((visibility("default"))) void* processWideObject(const char* name, void* (*make)()) {
    static auto* mutex = new std::mutex();
    static auto* objects = new std::map<std::string, void*>();
    std::lock_guard lock(*mutex);
    auto [it, added] = objects->try_emplace(name, nullptr);
    if (added) {
        it->second = make();
    }
    return it->second;
}

}  // namespace qm::rt

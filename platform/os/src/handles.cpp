#include "platform/os/handles.hpp"

#include <mutex>
#include <unordered_map>

namespace qm::os {

namespace {

struct HandleTable {
    std::mutex m;
    std::unordered_map<int32_t, std::shared_ptr<HandleObject>> objects;
    int32_t next = 0x100;
};

HandleTable& table() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new HandleTable();
    return *object;
}

}  // namespace

int32_t addHandle(std::shared_ptr<HandleObject> object) {
    HandleTable& t = table();
    std::lock_guard lock(t.m);
    // Handles are multiples of 4, as the system's are; skip any still in use after a wrap.
    do {
        t.next = t.next >= 0x7FFFFFF0 ? 0x100 : t.next + 4;
    } while (t.objects.count(t.next) != 0);
    t.objects.emplace(t.next, std::move(object));
    return t.next;
}

std::shared_ptr<HandleObject> findHandle(int32_t handle) {
    HandleTable& t = table();
    std::lock_guard lock(t.m);
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second;
}

bool closeHandle(int32_t handle) {
    std::shared_ptr<HandleObject> doomed;  // destroyed outside the lock
    HandleTable& t = table();
    std::lock_guard lock(t.m);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) {
        return false;
    }
    doomed = std::move(it->second);
    t.objects.erase(it);
    return true;
}

}  // namespace qm::os

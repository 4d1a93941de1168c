#include "platform/runtime/queue.hpp"

#include <limits>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace qm::rt::detail {

namespace {

struct Entry {
    void* object;
    std::type_index type;
};

class QueueRegistry {
  public:
    QueueHandle add(void* object, const std::type_info& type) {
        std::lock_guard lock(mutex_);
        // Count upwards so that a released handle is not handed out again soon; after the
        // largest handle start over at 1, skipping handles still in use.
        for (;;) {
            next_ = next_ == std::numeric_limits<QueueHandle>::max() ? 1 : next_ + 1;
            if (!entries_.contains(next_)) {
                break;
            }
        }
        entries_.emplace(next_, Entry{object, std::type_index(type)});
        return next_;
    }

    void* find(QueueHandle handle, const std::type_info& type) const {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(handle);
        if (it == entries_.end() || it->second.type != std::type_index(type)) {
            return nullptr;
        }
        return it->second.object;
    }

    bool release(QueueHandle handle) {
        std::lock_guard lock(mutex_);
        return entries_.erase(handle) > 0;
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<QueueHandle, Entry> entries_;
    QueueHandle next_ = 0;
};

QueueRegistry& registry() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new QueueRegistry();
    return *object;
}

}  // namespace

QueueHandle registerQueueObject(void* object, const std::type_info& type) {
    return registry().add(object, type);
}

void* lookupQueueObject(QueueHandle handle, const std::type_info& type) {
    return handle == 0 ? nullptr : registry().find(handle, type);
}

bool releaseQueueHandle(QueueHandle handle) {
    return handle != 0 && registry().release(handle);
}

}  // namespace qm::rt::detail

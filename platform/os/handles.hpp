#pragma once
// The 32-bit handles that stand for open system objects (processes, mutexes, mappings, file
// searches, files) in calls that pass them as LONG values. One table serves the whole process,
// also across the suite's shared libraries; a handle stays valid until it is closed.

#include <cstdint>
#include <memory>

namespace qm::os {

enum class HandleKind {
    Process,
    Thread,
    Mutex,
    Mapping,
    Search,
    File,
    Module,
    RegistryKey,
    DataFile
};

class HandleObject {
  public:
    explicit HandleObject(HandleKind kind) : kind_(kind) {}
    virtual ~HandleObject() = default;
    HandleKind kind() const { return kind_; }

  private:
    HandleKind kind_;
};

// A new handle for the object: positive, never 0 or -1.
int32_t addHandle(std::shared_ptr<HandleObject> object);
// The object of a handle; null when the handle is not open.
std::shared_ptr<HandleObject> findHandle(int32_t handle);
// The object when it is of that kind (T being the class made for the kind), else null.
template <class T>
std::shared_ptr<T> findHandleOf(int32_t handle, HandleKind kind) {
    auto object = findHandle(handle);
    if (!object || object->kind() != kind) {
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}
// False when the handle is not open.
bool closeHandle(int32_t handle);

}  // namespace qm::os

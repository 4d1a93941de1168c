#pragma once
// Objects that must exist once per process although this library is linked statically into
// the programs and into every shared library of the suite (hooks, the queue registry, the
// command line). They are found by name through one accessor of default visibility, to which
// the dynamic linker binds every copy of the library in the process. The objects are never
// destroyed, so that libraries may still use them from their unload code.
//
//   auto& hooks = qm::rt::processWide<HookTable>("qm.rt.hooks");
//
// T must be the same type in every copy (the same source), and each name names one type.

namespace qm::rt {

void* processWideObject(const char* name, void* (*make)());

template <class T>
T& processWide(const char* name) {
    return *static_cast<T*>(processWideObject(name, []() -> void* { return new T(); }));
}

}  // namespace qm::rt

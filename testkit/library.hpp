#pragma once
// The exports of a library that a host-program test loaded with dlopen, looked up by name as
// pointers of the declared call's type.
//
//   void* lib = dlopen(binFile("libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
//   auto* compute = symbol<decltype(TARIFF_COMPUTERATE)>(lib, "TARIFF_COMPUTERATE");

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace qm::testkit {

// nullptr, and a test failure that names it, for a call the library does not export.
template <class F>
F* symbol(void* library, const char* name) {
    auto* f = reinterpret_cast<F*>(dlsym(library, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

}  // namespace qm::testkit

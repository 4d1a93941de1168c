#pragma once
// cRegistryKey: reads one value of the registry (platform/os/registry.hpp). The caller fills
// the root key, the key path and the value name, and GetValue opens the key (creating it when
// allowed), reads the value and leaves it, as text, in VALUE. The open key is kept and reused
// while the root, the path and the access stay the same.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

// CSTRING(N): a zero-terminated text of at most N - 1 characters; a longer text is cut when
// stored.
template <size_t N>
class CString {
  public:
    CString() = default;
    CString(std::string_view v) { set(v); }  // NOLINT: assignment as the runtime does it
    CString& operator=(std::string_view v) {
        set(v);
        return *this;
    }
    void set(std::string_view v) {
        const size_t n = std::min(v.size(), N - 1);
        std::memcpy(bytes_, v.data(), n);
        bytes_[n] = '\0';
    }
    std::string_view view() const { return {bytes_, std::strlen(bytes_)}; }

  private:
    char bytes_[N] = {};
};

class cRegistryKey {
  public:
    static constexpr int32_t kReadAccess = 0x20019;
    static constexpr int32_t kReadWriteAccess = 0x4001F;
    static constexpr size_t kValueSize = 4096;

    cRegistryKey() = default;
    ~cRegistryKey();  // gives up the open key
    cRegistryKey(const cRegistryKey&) = delete;
    cRegistryKey& operator=(const cRegistryKey&) = delete;

    uint8_t Init();
    // 0 on success, else the registry's error number.
    int32_t OpenKey(uint8_t neverCreate, uint8_t readOnly);
    // 0 on success, -1 when no key could be opened, else the registry's error number.
    int32_t GetValue(uint8_t neverCreate);

    uint8_t INITDONE = 0;
    int32_t KEYHANDLE = 0;
    uint32_t LASTKEY = 0;
    int32_t LVALUEPTR = 0;
    int32_t LKEYPTR = 0;
    CString<255> LASTSUBKEY;
    uint32_t HKEY = 0;
    CString<255> SUBKEYPATH;
    CString<255> ENUMKEYNAME;
    CString<255> VALUENAME;
    int32_t VALUETYPE = 0;
    rt::FixedText<kValueSize> VALUE;
    int32_t VALUELEN = 0;
    uint8_t BKEYREADONLY = 0;
    int32_t SUBKEYCOUNT = 0;
    int32_t MAXSUBKEYLEN = 0;
    int32_t VALUECOUNT = 0;
    int32_t MAXVALUENAMESIZE = 0;
    int32_t MAXVALUESIZE = 0;

  private:
    void closeKey();
};

}  // namespace qm::common

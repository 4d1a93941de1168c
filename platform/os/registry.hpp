#pragma once
// The registry: keys under the predefined roots, each holding typed values. It is kept for the
// user in one INI file in the settings folder (Registry.ini): a section per key, named by its
// root and path ("HKEY_LOCAL_MACHINE\Software\Firm\Tool"), and a line per value. Key paths and
// value names are found ignoring case. Values are stored so that their bytes come back exactly:
//   dword:0000012c          a 32-bit number (type 4)
//   sz:text                 a string with its one terminating zero byte (type 1)
//   hex(7):410042000000     any type, its bytes in hexadecimal
// Calls return the registry's error numbers (platform/os/error.hpp) instead of setting the
// last error, as the registry calls do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/error.hpp"

namespace qm::os {

namespace reg {
inline constexpr uint32_t kClassesRoot = 0x80000000u;
inline constexpr uint32_t kCurrentUser = 0x80000001u;
inline constexpr uint32_t kLocalMachine = 0x80000002u;
inline constexpr uint32_t kUsers = 0x80000003u;
inline constexpr uint32_t kCurrentConfig = 0x80000005u;

inline constexpr uint32_t kString = 1;
inline constexpr uint32_t kExpandString = 2;
inline constexpr uint32_t kBinary = 3;
inline constexpr uint32_t kDword = 4;
inline constexpr uint32_t kDwordBigEndian = 5;
inline constexpr uint32_t kMultiString = 7;

// Access rights: any of these bits asks for writing.
inline constexpr uint32_t kSetValue = 0x0002;
inline constexpr uint32_t kCreateSubKey = 0x0004;
inline constexpr uint32_t kRead = 0x20019;
inline constexpr uint32_t kReadWrite = 0x4001F;
}  // namespace reg

struct RegistryValue {
    uint32_t type = 0;
    std::string bytes;
};

class RegistryKey {
  public:
    // Opens an existing key; file-not-found when it does not exist, invalid-handle for an
    // unknown root.
    static ErrorCode open(uint32_t root, std::string_view path, uint32_t access,
                          std::optional<RegistryKey>& out);
    // Opens the key, creating it and every missing key above it.
    static ErrorCode create(uint32_t root, std::string_view path, uint32_t access,
                            std::optional<RegistryKey>& out);

    // Reads a value: file-not-found when it does not exist, more-data when it is larger than
    // maxSize bytes (out then holds the type and the size needed in sizeNeeded).
    ErrorCode read(std::string_view name, size_t maxSize, RegistryValue& out,
                   size_t& sizeNeeded) const;
    // Stores a value; access-denied through a key opened for reading only.
    ErrorCode write(std::string_view name, const RegistryValue& value) const;

    uint32_t root() const { return root_; }
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }

    // The file that holds the registry.
    static std::string storePath();

  private:
    RegistryKey(uint32_t root, std::string path, bool writable)
        : root_(root), path_(std::move(path)), writable_(writable) {}

    uint32_t root_;
    std::string path_;
    bool writable_;
};

}  // namespace qm::os

#pragma once
// cGString: one block of bytes of any length, text or binary, filled from a text, a memory
// block or a whole file, handed back as a text or an address, written to a file or appended to
// one; with the small file operations its whole-file operations are built from.
//
// Buffers come from the C allocator (std::malloc family) that every library of the process
// shares, so a buffer attached on one side of a library boundary may be freed on the other.
// File handles are positive 32-bit values; 0 is a failure. A whole file is replaced atomically
// (the old file stays as it was when writing fails), and appends take a lock that waits for
// other writers, so that concurrent appenders never lose or interleave their data.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

class cGString {
  public:
    // Where the data came from (M_LTYPE).
    static constexpr int32_t kNothing = 0;
    static constexpr int32_t kFixedText = 1;
    static constexpr int32_t kCText = 2;
    static constexpr int32_t kMemory = 3;
    static constexpr int32_t kFile = 4;

    static constexpr uint32_t kGenericRead = 0x80000000u;
    static constexpr uint32_t kGenericWrite = 0x40000000u;

    // How OpenExistingFile lets others use the file meanwhile.
    enum class Sharing { None, Reading };

    struct StringRef {
        char* address = nullptr;
        int32_t size = 0;
    };

    cGString();   // Construct
    ~cGString();  // Destruct
    cGString(const cGString&) = delete;
    cGString& operator=(const cGString&) = delete;

    // Memory
    void ResetString();
    void DisposeOfString();
    void AllocateLoad(const void* address, int32_t length, int32_t type);
    // A fixed-length text, without its trailing blanks.
    void LoadString(std::string_view fixedText);
    // A zero-terminated text, trailing blanks kept.
    void LoadCString(const char* text);
    void LoadMemory(const void* address, int32_t length);
    // Takes over a block from the C allocator without copying (nothing with dataLength 0).
    void AttachString(int32_t bufferSize, void* bufferAddress, int32_t dataLength, int32_t type);
    uint8_t HaveString() const;
    char* StringPtr() const;
    void* StringAddress() const;
    int32_t StringSize() const;
    // Fills the target with blanks, then copies as much of the data as fits; no terminator.
    void GetString(char* target, size_t targetSize) const;
    template <size_t N>
    void GetString(rt::FixedText<N>& target) const {
        GetString(target.data(), N);
    }

    // Files
    uint8_t FileExists(std::string_view path) const;
    int32_t FileSize(std::string_view path) const;
    int32_t GetSectorSize(std::string_view path) const;
    int32_t OpenExistingFile(std::string_view path, uint32_t access,
                             Sharing sharing = Sharing::Reading);
    int32_t CreateOpenNewFile(std::string_view path, uint32_t access);
    void CloseFile(int32_t handle);
    uint8_t WriteULongBuffer(int32_t handle, const void* buffer, uint32_t length);
    uint8_t ReadFileToULong(int32_t handle, void* buffer, uint32_t length);
    uint8_t LockFile(int32_t handle, int32_t offset, int32_t length);
    uint8_t UnlockFile(int32_t handle, int32_t offset, int32_t length);
    uint8_t SeekToEnd(int32_t handle, uint32_t& position);

    // Whole strings and files
    uint8_t LoadFile(std::string_view path, int32_t maximumKilobytes);
    uint8_t WriteToFile(std::string_view path);
    uint8_t AppendToFile(std::string_view path);

    // How many bytes LoadFile reads of a file of fileSize under a cap of maximumKilobytes
    // (0: none) on a disk of sectorSize bytes per sector (0: unknown, read it whole).
    static int32_t CappedReadSize(int32_t fileSize, int32_t maximumKilobytes, int32_t sectorSize);

    StringRef M_STRINGPTR;
    int32_t M_STRDATASIZE = 0;
    int32_t M_LTYPE = 0;
    uint8_t M_READINGLARGEFILE = 0;
    int32_t M_READSIZE = 0;
    int32_t M_FILEHANDLE = 0;
    uint32_t M_BYTESREAD = 0;
    uint32_t M_FILESIZE = 0;
    uint32_t M_BYTESTHISREAD = 0;
};

}  // namespace qm::common

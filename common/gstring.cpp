/*
 * Holds one block from the C allocator together with the file it may still be reading. The load
 * and attach calls first go through DisposeOfString, which frees the old block, clears the
 * counters and closes M_FILEHANDLE, so an object never mixes two sources. File operations take a
 * 32-bit handle, which fileOf turns into the open file, or into null when it is not a data file's
 * handle. LoadFile joins the two halves, and for a file read in part it leaves the handle open for
 * further ReadFileToULong calls.
 */
#include "common/gstring.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/os/error.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folders.hpp"
#include "platform/os/handles.hpp"
#include "platform/runtime/file_replace.hpp"

namespace qm::common {

namespace {

struct DataFile : os::HandleObject {
    explicit DataFile(os::File f)
        : os::HandleObject(os::HandleKind::DataFile), file(std::move(f)) {}
    os::File file;
};

// The caller holds the shared pointer during its operation, so the file object lives on even if
// the handle is closed meanwhile.
std::shared_ptr<DataFile> fileOf(int32_t handle) {
    if (handle <= 0) {
        return nullptr;
    }
    return os::findHandleOf<DataFile>(handle, os::HandleKind::DataFile);
}

std::string pathOf(std::string_view path) {
    return rt::clip(path);
}

int32_t addFile(os::File f) {
    return f.valid() ? os::addHandle(std::make_shared<DataFile>(std::move(f))) : 0;
}

}  // namespace

cGString::cGString() = default;

cGString::~cGString() {
    DisposeOfString();
}

void cGString::ResetString() {
    DisposeOfString();
}

void cGString::DisposeOfString() {
    if (M_STRINGPTR.address != nullptr) {
        std::free(M_STRINGPTR.address);
    }
    // Clearing the pointer after the free makes a repeated call harmless, as when the destructor
    // follows ResetString.
    M_STRINGPTR = {};
    M_STRDATASIZE = 0;
    M_LTYPE = kNothing;
    M_READINGLARGEFILE = 0;
    M_READSIZE = 0;
    M_FILESIZE = 0;
    M_BYTESREAD = 0;
    CloseFile(M_FILEHANDLE);
}

void cGString::AllocateLoad(const void* address, int32_t length, int32_t type) {
    // The old block is freed before the copy, so address must not point into the block this object
    // holds.
    DisposeOfString();
    if (length <= 0 || address == nullptr) {
        M_STRDATASIZE = 0;
        return;
    }
    // The two extra bytes stay zero and end the text for readers of StringPtr: 5 bytes of data
    // take a block of 7, while M_STRDATASIZE says 5.
    auto* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 2, 1));
    if (buffer == nullptr) {
        return;
    }
    std::memcpy(buffer, address, static_cast<size_t>(length));
    M_STRINGPTR = {buffer, length + 2};
    M_STRDATASIZE = length;
    M_LTYPE = type;
}

void cGString::LoadString(std::string_view fixedText) {
    const std::string_view v = rt::clipView(fixedText);
    AllocateLoad(v.data(), static_cast<int32_t>(v.size()), kFixedText);
}

void cGString::LoadCString(const char* text) {
    AllocateLoad(text, text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text)), kCText);
}

void cGString::LoadMemory(const void* address, int32_t length) {
    AllocateLoad(address, length, kMemory);
}

void cGString::AttachString(int32_t bufferSize, void* bufferAddress, int32_t dataLength,
                            int32_t type) {
    DisposeOfString();
    // In this case the block is not taken over and the caller still has to free it, though the
    // object's former data is already gone.
    if (dataLength == 0 || bufferAddress == nullptr) {
        return;
    }
    M_STRINGPTR = {static_cast<char*>(bufferAddress), bufferSize};
    M_STRDATASIZE = dataLength;
    M_LTYPE = type;
}

uint8_t cGString::HaveString() const {
    return M_STRINGPTR.address != nullptr ? 1 : 0;
}

char* cGString::StringPtr() const {
    return M_STRINGPTR.address;
}

void* cGString::StringAddress() const {
    return M_STRINGPTR.address;
}

int32_t cGString::StringSize() const {
    return HaveString() != 0 ? M_STRDATASIZE : 0;
}

void cGString::GetString(char* target, size_t targetSize) const {
    std::memset(target, ' ', targetSize);
    if (HaveString() == 0) {
        return;
    }
    // AttachString stores a negative length as given; without the lower bound of 0 the cast would
    // turn it into a huge count.
    const size_t n = std::min(targetSize, static_cast<size_t>(std::max(M_STRDATASIZE, 0)));
    std::memcpy(target, M_STRINGPTR.address, n);
}

uint8_t cGString::FileExists(std::string_view path) const {
    // Whatever the listing returns counts here. FileSize is narrower, passing over hidden entries
    // and those that are not regular files, so a path can exist here and have size 0 there.
    return os::listFolder(pathOf(path)).empty() ? 0 : 1;
}

int32_t cGString::FileSize(std::string_view path) const {
    for (const auto& e : os::listFolder(pathOf(path))) {
        if (e.info.isRegular && !e.info.hidden) {
            return static_cast<int32_t>(e.info.size);
        }
    }
    return 0;
}

int32_t cGString::GetSectorSize(std::string_view path) const {
    const std::string p = pathOf(path);
    if (p.empty()) {
        return 0;
    }
    const auto slash = p.find_last_of('/');
    // The slash stays in the cut, so a file directly under the root gives "/" and not an empty
    // folder.
    const std::string root =
        slash == std::string::npos ? os::currentFolder() : p.substr(0, slash + 1);
    return static_cast<int32_t>(os::blockSize(root));
}

int32_t cGString::OpenExistingFile(std::string_view path, uint32_t access, Sharing sharing) {
    // Read access is always added, so LoadFile can pass 0, and asking for write alone opens the
    // file for both.
    access |= kGenericRead;
    const int flags = (access & kGenericWrite) != 0 ? O_RDWR : O_RDONLY;
    return addFile(
        os::File::openShared(pathOf(path), flags, 0600,
                             sharing == Sharing::Reading ? os::share::kRead : os::share::kNone));
}

int32_t cGString::CreateOpenNewFile(std::string_view path, uint32_t access) {
    const std::string p = pathOf(path);
    ::unlink(p.c_str());
    access |= kGenericWrite;
    const int flags = ((access & kGenericRead) != 0 ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL;
    return addFile(os::File::openShared(p, flags, 0600, os::share::kNone));
}

void cGString::CloseFile(int32_t handle) {
    // The lookup keeps a handle that is already closed, or that belongs to another kind of object,
    // from being closed here.
    if (handle > 0 && fileOf(handle)) {
        os::closeHandle(handle);
    }
    M_FILEHANDLE = 0;
}

uint8_t cGString::WriteULongBuffer(int32_t handle, const void* buffer, uint32_t length) {
    auto f = fileOf(handle);
    return f && f->file.writeAll(buffer, length) ? 1 : 0;
}

uint8_t cGString::ReadFileToULong(int32_t handle, void* buffer, uint32_t length) {
    auto f = fileOf(handle);
    if (!f) {
        return 0;
    }
    const auto n = f->file.readFull(buffer, length);
    if (!n) {
        return 0;
    }
    // The count really read is kept, which may be less than length although the result is 1.
    // M_BYTESREAD adds up these counts until the next DisposeOfString.
    M_BYTESTHISREAD = static_cast<uint32_t>(*n);
    M_BYTESREAD += M_BYTESTHISREAD;
    return 1;
}

uint8_t cGString::LockFile(int32_t handle, int32_t offset, int32_t length) {
    auto f = fileOf(handle);
    // The casts let a negative offset stand for one from 2 GB upwards: -2147483648 locks from
    // 2147483648.
    return f && f->file.lockRange(static_cast<uint32_t>(offset), static_cast<uint32_t>(length),
                                  os::LockKind::Exclusive, false)
               ? 1
               : 0;
}

uint8_t cGString::UnlockFile(int32_t handle, int32_t offset, int32_t length) {
    auto f = fileOf(handle);
    return f && f->file.unlockRange(static_cast<uint32_t>(offset), static_cast<uint32_t>(length))
               ? 1
               : 0;
}

uint8_t cGString::SeekToEnd(int32_t handle, uint32_t& position) {
    auto f = fileOf(handle);
    if (!f) {
        return 0;
    }
    const auto pos = f->file.seekEnd();
    // The end must fit in 32 bits, and the highest value is refused too. On failure position keeps
    // its former value.
    if (!pos || *pos >= 0xFFFFFFFFull) {
        return 0;
    }
    position = static_cast<uint32_t>(*pos);
    return 1;
}

int32_t cGString::CappedReadSize(int32_t fileSize, int32_t maximumKilobytes, int32_t sectorSize) {
    // The product is taken in 64 bits, since from 2097152 kilobytes on it no longer fits in 32.
    const int64_t cap = static_cast<int64_t>(maximumKilobytes) * 1024;
    if (maximumKilobytes == 0 || fileSize <= cap || sectorSize <= 0) {
        return fileSize;
    }
    // Rounding down would give 0 here, so one sector is returned.
    if (sectorSize > cap) {
        return sectorSize;
    }
    // Rounds the cap down to whole sectors: 10 kilobytes with sectors of 4096 give 10240 / 4096 =
    // 2 sectors, 8192 bytes.
    return static_cast<int32_t>(cap / sectorSize * sectorSize);
}

uint8_t cGString::LoadFile(std::string_view path, int32_t maximumKilobytes) {
    DisposeOfString();
    if (FileExists(path) == 0) {
        return 0;
    }
    const int32_t size = FileSize(path);
    if (size <= 0) {
        return 0;
    }
    M_FILESIZE = static_cast<uint32_t>(size);
    M_READSIZE = size;
    if (maximumKilobytes != 0 && static_cast<int64_t>(size) > int64_t{maximumKilobytes} * 1024) {
        const int32_t sector = GetSectorSize(path);
        // With an unknown sector size the cap is dropped and the file is read whole.
        if (sector != 0) {
            M_READSIZE = CappedReadSize(size, maximumKilobytes, sector);
            M_READINGLARGEFILE = 1;
        }
    }
    const int32_t handle = OpenExistingFile(path, 0);
    if (handle == 0) {
        // These were set before the open and must not describe a file that was never read.
        M_READSIZE = 0;
        M_READINGLARGEFILE = 0;
        M_FILESIZE = 0;
        M_BYTESREAD = 0;
        return 0;
    }
    // The handle is stored before the buffer is requested, so DisposeOfString closes the file on
    // the failure paths below.
    M_FILEHANDLE = handle;
    auto* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(M_READSIZE) + 2, 1));
    if (buffer == nullptr) {
        DisposeOfString();
        return 0;
    }
    M_STRDATASIZE = M_READSIZE;
    M_STRINGPTR = {buffer, M_READSIZE + 2};
    M_LTYPE = kFile;
    uint8_t result = 0;
    if (ReadFileToULong(handle, buffer, static_cast<uint32_t>(M_READSIZE)) != 0) {
        result = 1;
    } else {
        DisposeOfString();  // also closes the file
    }
    // A file read in part stays open at the place reached; M_FILESIZE less M_BYTESREAD tells what
    // is left. It is closed by CloseFile or the next DisposeOfString.
    if (result == 1 && M_READINGLARGEFILE == 0) {
        CloseFile(handle);
    }
    return result;
}

uint8_t cGString::WriteToFile(std::string_view path) {
    // Without a string an empty text is written, so the target becomes an empty file.
    const std::string_view data =
        HaveString() != 0
            ? std::string_view(M_STRINGPTR.address, static_cast<size_t>(M_STRDATASIZE))
            : std::string_view();
    return rt::replaceFile(pathOf(path), data) ? 1 : 0;
}

uint8_t cGString::AppendToFile(std::string_view path) {
    // An append never creates the file, and having nothing to append is reported as a failure.
    if (FileExists(path) == 0 || HaveString() == 0) {
        return 0;
    }
    return os::appendToFile(
               pathOf(path),
               std::string_view(M_STRINGPTR.address, static_cast<size_t>(M_STRDATASIZE)), false)
               ? 1
               : 0;
}

}  // namespace qm::common

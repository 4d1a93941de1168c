/*
 * Sizes, reads and replaces files for the library, cutting trailing blanks from each path first.
 * Writing runs from CreateNewFile through WriteBlock or WriteLine to CloseFile, whose commit puts
 * the new file in place. Nothing is kept between calls, so the caller owns each opened file.
 */
#include "markupstore/src/file_io.hpp"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

bool cXmlFileIO::FileExists(std::string_view path) {
    const std::string p = rt::clip(path);
    return !p.empty() && os::fileInfo(p).has_value();
}

int64_t cXmlFileIO::FileSize(std::string_view path) {
    const std::string p = rt::clip(path);
    const auto info = p.empty() ? std::nullopt : os::fileInfo(p);
    // A folder gives 0 too, so 0 does not tell a missing file from an empty one or a folder.
    return info && info->isRegular ? static_cast<int64_t>(info->size) : 0;
}

os::File cXmlFileIO::OpenForRead(std::string_view path) {
    return os::File::openShared(rt::clip(path), O_RDONLY, 0600, os::share::kNone);
}

int64_t cXmlFileIO::ReadBlock(os::File& file, void* into, size_t n) {
    if (!file.valid()) {
        return -1;
    }
    const auto got = file.readFull(into, n);
    return got ? static_cast<int64_t>(*got) : -1;
}

std::unique_ptr<rt::FileReplacement> cXmlFileIO::CreateNewFile(std::string_view path) {
    // A file the caller names is the user's document: it gets the mode the user's umask gives.
    auto file = std::make_unique<rt::FileReplacement>(rt::clip(path), rt::userFileMode());
    if (!file->ready()) {
        return nullptr;
    }
    return file;
}

bool cXmlFileIO::WriteBlock(rt::FileReplacement& file, std::string_view bytes) {
    return file.write(bytes);
}

bool cXmlFileIO::WriteLine(rt::FileReplacement& file, std::string_view text, bool addLineEnd) {
    return file.write(rt::clipView(text)) && (!addLineEnd || file.write("\r\n"));
}

bool cXmlFileIO::CloseFile(std::unique_ptr<rt::FileReplacement>& file) {
    const bool ok = file && file->commit();
    // The object goes whether or not the commit worked, so the caller's pointer is null
    // afterwards; a null file gives false.
    file.reset();
    return ok;
}

int32_t cXmlFileIO::LastError() {
    return errno;
}

}  // namespace qm::markup

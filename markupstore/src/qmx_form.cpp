/*
 * Turns bytes into the QMX form and back, between string objects or from a file. Each call empties
 * the target, gets the source as a byte span, runs the compress functions and hands the result to
 * adopt, which alone fills the target. Both compressing calls share compressBytes, so a string and
 * a file follow the same rules.
 */
#include "markupstore/src/qmx_form.hpp"

#include <cstdlib>
#include <cstring>
#include <span>

#include "markupstore/src/file_io.hpp"
#include "platform/compress/forms.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

std::span<const uint8_t> bytesOf(const common::cGString& s) {
    const int32_t n = s.StringSize();
    return n > 0 ? std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.StringPtr()),
                                            static_cast<size_t>(n))
                 : std::span<const uint8_t>();
}

// The target takes the bytes in a block of the C allocator, which every library of the
// process shares, so that the caller may free it.
bool adopt(common::cGString& target, std::span<const uint8_t> bytes) {
    // The string object counts its size in int32_t, so a larger result is refused before the cast
    // could change its value.
    if (bytes.size() > static_cast<size_t>(INT32_MAX) - 2) {
        return false;
    }
    target.AllocateLoad(bytes.data(), static_cast<int32_t>(bytes.size()),
                        common::cGString::kMemory);
    // The load's outcome is read from the size the target reports afterwards.
    return target.StringSize() == static_cast<int32_t>(bytes.size());
}

bool compressBytes(std::span<const uint8_t> bytes, common::cGString& target) {
    if (bytes.empty()) {
        return false;
    }
    // Because of this test, compressing a finished form again gives the same bytes and not a form
    // within a form.
    if (compress::hasEndTag(compress::kQmx, bytes)) {
        return adopt(target, bytes);
    }
    const auto body = compress::pack(bytes);
    const auto form = body ? compress::seal(compress::kQmx, *body) : std::nullopt;
    return form && adopt(target, *form);
}

}  // namespace

bool cQmxForm::CompressString(const common::cGString& source, common::cGString& target) {
    target.DisposeOfString();
    return compressBytes(bytesOf(source), target);
}

bool cQmxForm::Decompress(const common::cGString& source, common::cGString& target) {
    target.DisposeOfString();
    const auto bytes = bytesOf(source);
    const auto body = compress::open(compress::kQmx, bytes);
    // An original size of 0 is refused, matching compressBytes, which makes no form from empty
    // input.
    if (!body || compress::originalSize(*body) == 0) {
        return false;
    }
    const auto original = compress::unpack(*body);
    return original && adopt(target, *original);
}

bool cQmxForm::CompressFile(std::string_view path, common::cGString& target) {
    target.DisposeOfString();
    // A folder passes FileExists but has size 0, so it is turned away here together with empty
    // files.
    if (!cXmlFileIO::FileExists(path) || cXmlFileIO::FileSize(path) == 0) {
        return false;
    }
    os::File file = cXmlFileIO::OpenForRead(path);
    std::string bytes(static_cast<size_t>(cXmlFileIO::FileSize(path)), '\0');
    // A failed open needs no test of its own: ReadBlock returns -1 for an invalid file. If fewer
    // bytes arrive than the buffer holds, only those read are compressed.
    const int64_t got = cXmlFileIO::ReadBlock(file, bytes.data(), bytes.size());
    if (got <= 0) {
        return false;
    }
    return compressBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<size_t>(got)),
                         target);
}

}  // namespace qm::markup

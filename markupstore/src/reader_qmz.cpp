// The reader's QMZ form: the XML text compressed, sealed with the QMZ trailer and scrambled.
#include <cstring>
#include <span>
#include <string>

#include "markupstore/src/file_io.hpp"
#include "markupstore/src/reader.hpp"
#include "platform/compress/forms.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

// Turns XML text into its QMZ form and back. Writing packs the text and then seals it; reading
// undoes this in reverse, opening the seal before unpacking, and hands the text to
// ReadInXmlCString. Both directions work on memory or on a file, and the caller's text limit is
// checked before anything is unpacked.
std::span<const uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::optional<compress::Bytes> qmzFormOf(std::string_view text) {
    const auto body = compress::pack(bytesOf(text));
    return body ? compress::seal(compress::kQmz, *body) : std::nullopt;
}

}  // namespace

// The extra byte is room for the blank that CompressToQmz puts after a form in memory.
size_t cXmlReader::QmzFormBound(size_t n) {
    return compress::packedBound(n) + compress::kQmz.overhead() + 1;
}

// The output arguments go in pairs: both set for memory, both null for a file; a mix returns
// false. Failures here leave no error number or message, so the return value is the only sign.
bool cXmlReader::CompressToQmz(std::string_view outputPath, std::string_view text, bool toMemory,
                               int32_t* outputLength, char* buffer, int32_t bufferSize) {
    clearError();
    const bool memoryArgs = outputLength != nullptr && buffer != nullptr;
    const bool fileArgs = outputLength == nullptr && buffer == nullptr;
    if (toMemory ? !memoryArgs : !fileArgs) {
        return false;
    }
    // The result is made empty first, so a later failure leaves length 0 and, if the buffer has
    // room, an empty string.
    if (toMemory) {
        if (bufferSize > 0) {
            buffer[0] = '\0';
        }
        *outputLength = 0;
    } else {
        CloseOutputFile();
        clearError();
        M_WRITEOUTFAILED = false;
        M_OUTPFILEPATH = rt::clip(outputPath);
    }
    // Text counts only up to its first NUL, and nothing before it means failure.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    if (text.empty()) {
        return false;
    }
    const auto form = qmzFormOf(text);
    if (!form || form->size() > INT32_MAX - 1) {
        return false;
    }
    if (toMemory) {
        // The form and one blank byte after it, never beyond the caller's buffer.
        if (bufferSize < 0 || form->size() + 1 > static_cast<size_t>(bufferSize)) {
            return false;
        }
        std::memcpy(buffer, form->data(), form->size());
        buffer[form->size()] = ' ';
        *outputLength = static_cast<int32_t>(form->size());
        return true;
    }
    auto file = cXmlFileIO::CreateNewFile(M_OUTPFILEPATH);
    const std::string_view bytes(reinterpret_cast<const char*>(form->data()), form->size());
    return file && cXmlFileIO::WriteBlock(*file, bytes) && cXmlFileIO::CloseFile(file);
}

cXmlReader::QmzRead cXmlReader::DecompressQmz(std::string_view inputPath, bool fromMemory,
                                              int32_t length, const void* form, uint32_t maxText) {
    if ((fromMemory ? form == nullptr : form != nullptr) || length <= 0) {
        return QmzRead::Failed;
    }
    if (fromMemory) {
        return decodeQmz(std::string_view(static_cast<const char*>(form), length), maxText);
    }
    // No form of a text within the limit is longer than this.
    if (static_cast<size_t>(length) > QmzFormBound(maxText)) {
        // Refusing here avoids allocating and reading a file that could not pass the limit.
        return QmzRead::TooLarge;
    }
    os::File file = cXmlFileIO::OpenForRead(inputPath);
    std::string bytes(static_cast<size_t>(length), '\0');
    const int64_t got = cXmlFileIO::ReadBlock(file, bytes.data(), bytes.size());
    if (got < 0) {
        return QmzRead::Failed;
    }
    bytes.resize(static_cast<size_t>(got));
    return decodeQmz(bytes, maxText);
}

cXmlReader::QmzRead cXmlReader::decodeQmz(std::string_view form, uint32_t maxText) {
    const auto body = compress::open(compress::kQmz, bytesOf(form));
    if (!body || compress::originalSize(*body) == 0) {
        return QmzRead::Failed;
    }
    // The stored size is compared before unpacking: with a limit of 1000, a size of 1001 is
    // refused and 1000 goes on.
    if (compress::originalSize(*body) > maxText) {
        return QmzRead::TooLarge;
    }
    const auto text = compress::unpack(*body, maxText);
    if (!text) {
        return QmzRead::Failed;
    }
    const std::string_view xml(reinterpret_cast<const char*>(text->data()), text->size());
    ReadInXmlCString(xml);
    // This counts the whole unpacked text, even where ReadInXmlCString stopped at a NUL.
    M_INPFILESIZE = static_cast<int64_t>(text->size());
    return QmzRead::Ok;
}

}  // namespace qm::markup

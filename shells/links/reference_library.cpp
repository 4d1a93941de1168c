/*
 * Finds rows of the reference table and builds the paths and file addresses of manuals and guides.
 * Nothing here looks at the disk, so a caller checks that a file exists before it opens one.
 */
#include "shells/links/reference_library.hpp"

#include <cstdio>

#include "platform/os/folders.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::shells {

const ReferenceEntry& referenceEntry(Reference reference) {
    for (const ReferenceEntry& e : kReferenceLibrary) {
        if (e.reference == reference) {
            return e;
        }
    }
    return kReferenceLibrary[0];  // every enumerator has its row
}

std::optional<std::string> referenceFile(const std::string& programFolder, Reference reference) {
    const ReferenceEntry& e = referenceEntry(reference);
    // An empty file marks an online entry, so test the result before using it.
    if (e.file.empty()) {
        return std::nullopt;
    }
    return os::joinPath(programFolder, std::string(e.file));
}

std::string userGuideFile(const std::string& dataFolder, std::string_view productName) {
    return os::joinPath(rt::clip(dataFolder), rt::clip(productName) + ".Htm");
}

std::string suiteGuideFile(const std::string& programFolder) {
    return os::joinPath(programFolder, "UsersGuide.html");
}

std::string fileAddress(std::string_view path) {
    std::string address = "file://";
    // Works byte by byte: "é" in UTF-8 becomes "%C3%A9". The bytes are unsigned because a negative
    // char would print as more than two hex digits.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') ||
                           std::string_view("/-._~").find(c) != std::string_view::npos;
        if (plain) {
            address.push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        }
    }
    return address;
}

}  // namespace qm::shells

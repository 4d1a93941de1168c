/*
 * Keeps a registry in an INI file: a key is a section named after its root and path, and a value
 * is an entry in that section whose text carries type and bytes. Opening or creating a key trims
 * the path, looks for or writes the marker entry, and hands back an object that holds only root,
 * path and a write flag. Reading and writing build the section name again and go to the file on
 * each call, so a key removed in the meantime is noticed. Names pass through one escape and data
 * through one encode and decode pair, which must stay in step.
 */
#include "platform/os/registry.hpp"

#include <cstdio>
#include <vector>

#include "platform/profile/profile.hpp"
#include "platform/runtime/ini.hpp"

namespace qm::os {

namespace {

// The entry that makes a section a key even when it holds no value. Value entries all begin
// with "v:", so no value name can take its place.
constexpr std::string_view kKeyMarker = "(key)";

struct RootName {
    uint32_t root;
    const char* name;
};
constexpr RootName kRoots[] = {
    {reg::kClassesRoot, "HKEY_CLASSES_ROOT"},     {reg::kCurrentUser, "HKEY_CURRENT_USER"},
    {reg::kLocalMachine, "HKEY_LOCAL_MACHINE"},   {reg::kUsers, "HKEY_USERS"},
    {reg::kCurrentConfig, "HKEY_CURRENT_CONFIG"},
};

// Null for an unknown root. open and create test this first, because sectionOf builds a string
// straight from the result.
const char* rootName(uint32_t root) {
    for (const auto& r : kRoots) {
        if (r.root == root) {
            return r.name;
        }
    }
    return nullptr;
}

// Keeps what an INI line can hold as it is and writes every other byte as %XX.
std::string escape(std::string_view text, std::string_view unsafe) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // Only a blank at either end is escaped: " a b" becomes "%20a b".
        const bool edgeBlank = u == ' ' && (i == 0 || i + 1 == text.size());
        // '%' is escaped too, so that a name holding a literal "%20" cannot meet the escaped form
        // of another name. Bytes from 0x80 up pass unchanged.
        if (u < 0x20 || u == 0x7F || u == '%' || edgeBlank ||
            unsafe.find(static_cast<char>(u)) != std::string_view::npos) {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        } else {
            out.push_back(static_cast<char>(u));
        }
    }
    return out;
}

// Outer backslashes go, inner ones stay: "\Software\X\" becomes "Software\X". A path of
// backslashes alone becomes empty, which stands for the root itself.
std::string normalisePath(std::string_view path) {
    while (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    while (!path.empty() && path.front() == '\\') {
        path.remove_prefix(1);
    }
    return std::string(path);
}

// The root must be one of kRoots. ']' is escaped because it would end the section header early:
// "A]" under the current user gives "HKEY_CURRENT_USER\A%5D".
std::string sectionOf(uint32_t root, std::string_view path) {
    std::string s = rootName(root);
    if (!path.empty()) {
        s += "\\";
        s += escape(path, "]");
    }
    return s;
}

std::string entryOf(std::string_view valueName) {
    // ';', '#' and '[' matter only at the start of a line, '=' anywhere; "v:" keeps them off
    // the start, the escape takes '=' out.
    return "v:" + escape(valueName, "=");
}

// The marker is written as "1", so an empty answer means that the section has none.
bool keyExists(const std::string& file, const std::string& section) {
    return !rt::iniRead(file, section, kKeyMarker, "").empty();
}

std::string hexOf(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(kHex[u >> 4]);
        out.push_back(kHex[u & 15]);
    }
    return out;
}

// Undoes hexOf, two digits to a byte: "6100" gives 'a' and a NUL. An odd count is refused, and
// empty text gives empty bytes.
std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(std::string(hex.substr(i, 2)).c_str(), "%2x", &v) != 1) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// Picks the most readable form that decodeValue turns back into the same bytes and falls back to
// hex for the rest. The result is never empty, which lets read take an empty entry for a missing
// one.
std::string encodeValue(const RegistryValue& v) {
    if (v.type == reg::kDword && v.bytes.size() == 4) {
        uint32_t n = 0;
        // The bytes are stored lowest first, so the loop starts at the last: 78 56 34 12 gives
        // "dword:12345678".
        for (int i = 3; i >= 0; --i) {
            n = n << 8 | static_cast<unsigned char>(v.bytes[static_cast<size_t>(i)]);
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        return buf;
    }
    // Only text that ends in a NUL qualifies, since decodeValue puts one back. Without it the
    // bytes go out as hex and keep their exact length.
    if (v.type == reg::kString && !v.bytes.empty() && v.bytes.back() == '\0') {
        const std::string_view text(v.bytes.data(), v.bytes.size() - 1);
        bool plain = true;
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            // A line break or an inner NUL would not survive on one INI line, so one such byte
            // sends the whole value to hex.
            plain = plain && u >= 0x20 && u != 0x7F;
        }
        if (plain) {
            return "sz:" + std::string(text);
        }
    }
    return "hex(" + std::to_string(v.type) + "):" + hexOf(v.bytes);
}

// The prefix chooses the form. An unknown prefix or a malformed number gives nothing, which read
// reports as invalid data.
std::optional<RegistryValue> decodeValue(std::string_view s) {
    RegistryValue v;
    if (s.starts_with("dword:")) {
        unsigned long n = 0;
        if (std::sscanf(std::string(s.substr(6)).c_str(), "%8lx", &n) != 1) {
            return std::nullopt;
        }
        v.type = reg::kDword;
        for (int i = 0; i < 4; ++i) {
            v.bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        }
        return v;
    }
    if (s.starts_with("sz:")) {
        v.type = reg::kString;
        v.bytes = std::string(s.substr(3));
        v.bytes.push_back('\0');
        return v;
    }
    if (s.starts_with("hex(")) {
        // In "hex(3):0aff" close is 5, so the type is the one character at 4 and the digits start
        // at 7.
        const auto close = s.find("):");
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        unsigned long type = 0;
        if (std::sscanf(std::string(s.substr(4, close - 4)).c_str(), "%lu", &type) != 1) {
            return std::nullopt;
        }
        auto bytes = bytesOfHex(s.substr(close + 2));
        if (!bytes) {
            return std::nullopt;
        }
        v.type = static_cast<uint32_t>(type);
        v.bytes = std::move(*bytes);
        return v;
    }
    return std::nullopt;
}

bool wantsWrite(uint32_t access) {
    return (access & (reg::kSetValue | reg::kCreateSubKey)) != 0;
}

}  // namespace

std::string RegistryKey::storePath() {
    return profile::joinPath(profile::QMINI_GETQMFOLDER(), "Registry.ini");
}

// On failure out stays empty. Of the access asked for, only the right to write is kept, and write
// checks it later.
ErrorCode RegistryKey::open(uint32_t root, std::string_view path, uint32_t access,
                            std::optional<RegistryKey>& out) {
    out.reset();
    if (rootName(root) == nullptr) {
        return err::kInvalidHandle;
    }
    const std::string p = normalisePath(path);
    // A root always exists.
    if (!p.empty() && !keyExists(storePath(), sectionOf(root, p))) {
        return err::kFileNotFound;
    }
    out = RegistryKey(root, p, wantsWrite(access));
    return err::kSuccess;
}

ErrorCode RegistryKey::create(uint32_t root, std::string_view path, uint32_t access,
                              std::optional<RegistryKey>& out) {
    out.reset();
    if (rootName(root) == nullptr) {
        return err::kInvalidHandle;
    }
    const std::string p = normalisePath(path);
    const std::string file = storePath();
    // Every key on the way down exists afterwards, as the registry makes them.
    size_t pos = 0;
    // Each round takes a longer prefix: "A\B" gives "A", then "A\B". Markers already there are
    // left alone, and those written before a failure stay. An empty path skips the loop, so a root
    // gets its marker only from write.
    while (pos <= p.size() && !p.empty()) {
        const size_t next = p.find('\\', pos);
        const std::string part = p.substr(0, next);
        const std::string section = sectionOf(root, part);
        if (!keyExists(file, section) && !rt::iniWrite(file, section, kKeyMarker, "1")) {
            return err::kAccessDenied;
        }
        if (next == std::string::npos) {
            break;
        }
        pos = next + 1;
    }
    out = RegistryKey(root, p, wantsWrite(access));
    return err::kSuccess;
}

// A missing key and a missing value both give kFileNotFound.
ErrorCode RegistryKey::read(std::string_view name, size_t maxSize, RegistryValue& out,
                            size_t& sizeNeeded) const {
    out = {};
    sizeNeeded = 0;
    const std::string stored = rt::iniRead(storePath(), sectionOf(root_, path_), entryOf(name), "");
    if (stored.empty()) {
        return err::kFileNotFound;
    }
    auto v = decodeValue(stored);
    if (!v) {
        return err::kInvalidData;
    }
    sizeNeeded = v->bytes.size();
    // When the value is too large the caller still gets its type and, in sizeNeeded, the size to
    // come back with; the bytes stay empty.
    if (v->bytes.size() > maxSize) {
        out.type = v->type;
        return err::kMoreData;
    }
    out = std::move(*v);
    return err::kSuccess;
}

ErrorCode RegistryKey::write(std::string_view name, const RegistryValue& value) const {
    if (!writable_) {
        return err::kAccessDenied;
    }
    const std::string file = storePath();
    const std::string section = sectionOf(root_, path_);
    // Without this check the write could put values into a section that has no marker, which open
    // would not find.
    if (!path_.empty() && !keyExists(file, section)) {
        return err::kFileNotFound;  // deleted under us
    }
    // open accepts a root that has no section yet, so its marker is made with the first value.
    if (path_.empty() && !keyExists(file, section) &&
        !rt::iniWrite(file, section, kKeyMarker, "1")) {
        return err::kAccessDenied;
    }
    return rt::iniWrite(file, section, entryOf(name), encodeValue(value)) ? err::kSuccess
                                                                          : err::kAccessDenied;
}

}  // namespace qm::os

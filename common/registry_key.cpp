/*
 * Reads a registry value into text through a key that stays open between calls. GetValue goes
 * through OpenKey, which reuses or replaces the open key, then finds the key object again by its
 * handle. KEYHANDLE is the shared state: 0 means no key is open, and closeKey resets it so that
 * the destructor closes nothing twice.
 */
#include "common/registry_key.hpp"

#include <optional>

#include "platform/os/handles.hpp"
#include "platform/os/registry.hpp"

namespace qm::common {

namespace {

struct KeyObject : os::HandleObject {
    explicit KeyObject(os::RegistryKey k)
        : os::HandleObject(os::HandleKind::RegistryKey), key(std::move(k)) {}
    os::RegistryKey key;
};

std::shared_ptr<KeyObject> keyOf(int32_t handle) {
    return os::findHandleOf<KeyObject>(handle, os::HandleKind::RegistryKey);
}

}  // namespace

cRegistryKey::~cRegistryKey() {
    closeKey();
}

void cRegistryKey::closeKey() {
    if (KEYHANDLE != 0) {
        os::closeHandle(KEYHANDLE);
        KEYHANDLE = 0;
    }
}

uint8_t cRegistryKey::Init() {
    INITDONE = 1;
    return 1;
}

int32_t cRegistryKey::OpenKey(uint8_t neverCreate, uint8_t readOnly) {
    if (INITDONE == 0) {
        Init();
    }
    const uint8_t wantReadOnly = readOnly == 1 ? 1 : 0;
    // The handle test matters after a failed open: LASTKEY and LASTSUBKEY then still name the key
    // opened before it, which is already closed.
    if (LASTKEY == HKEY && rt::clipView(LASTSUBKEY.view()) == rt::clipView(SUBKEYPATH.view()) &&
        BKEYREADONLY == wantReadOnly && KEYHANDLE != 0) {
        return 0;
    }
    closeKey();
    const std::string path(rt::clipView(SUBKEYPATH.view()));
    std::optional<os::RegistryKey> key;
    uint32_t code = os::RegistryKey::open(
        HKEY, path, static_cast<uint32_t>(wantReadOnly ? kReadAccess : kReadWriteAccess), key);
    BKEYREADONLY = wantReadOnly;
    // Only a missing key is created; other errors go back to the caller.
    if (code == os::err::kFileNotFound && neverCreate == 0) {
        code = os::RegistryKey::create(HKEY, path, static_cast<uint32_t>(kReadWriteAccess), key);
    }
    if (code == 0 && key) {
        KEYHANDLE = os::addHandle(std::make_shared<KeyObject>(std::move(*key)));
        LASTKEY = HKEY;
        LASTSUBKEY = SUBKEYPATH.view();
    }
    return static_cast<int32_t>(code);
}

int32_t cRegistryKey::GetValue(uint8_t neverCreate) {
    if (INITDONE == 0) {
        Init();
    }
    VALUE.clear();
    VALUELEN = 0;
    // The error number is dropped here; a failed open shows as KEYHANDLE 0, because OpenKey closes
    // the old key first.
    OpenKey(neverCreate, 1);
    const auto key = keyOf(KEYHANDLE);
    if (KEYHANDLE == 0 || !key) {
        return -1;
    }
    os::RegistryValue v;
    size_t size = 0;
    const uint32_t code = key->key.read(rt::clipView(VALUENAME.view()), kValueSize, v, size);
    // Set before the error test, so a caller sees them after a failed read too.
    VALUETYPE = static_cast<int32_t>(v.type);
    VALUELEN = static_cast<int32_t>(size);
    if (code != 0) {
        return static_cast<int32_t>(code);
    }
    const std::string& b = v.bytes;
    switch (v.type) {
        case os::reg::kString:
        case os::reg::kExpandString:
        case os::reg::kMultiString:
            // The terminating zero byte is dropped; inner ones stay.
            VALUE = std::string_view(b).substr(0, b.empty() ? 0 : b.size() - 1);
            break;
        case os::reg::kDword:
        case os::reg::kDwordBigEndian: {
            uint32_t n = 0;
            for (size_t i = 0; i < 4 && i < b.size(); ++i) {
                const auto byte = static_cast<uint32_t>(static_cast<unsigned char>(b[i]));
                // Bytes 01 02 00 00 give 513 as kDword and 16908288 as kDwordBigEndian; bytes
                // missing from a short value count as 0.
                n |= v.type == os::reg::kDword ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            VALUE = std::to_string(n);
            break;
        }
        default:
            VALUE = b;
            break;
    }
    return 0;
}

}  // namespace qm::common

/*
 * Seals short texts with AES-256-GCM under a key kept in a file, and opens them again. The stored
 * form is a prefix followed by base64 of the IV, the ciphertext and the tag, in that order.
 * sealSecret makes the key file when there is none, while openSecret only reads it, so both need
 * the same file. A failed seal gives an empty string and a failed open gives no value.
 */
#include "webtools/exchange/secret.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/profile/profile.hpp"
#include "platform/runtime/fd.hpp"

namespace qm::webtools {

namespace {

// These sizes fix the sealed layout: a 5-byte text takes 12 + 5 + 16 = 33 bytes, or 44 base64
// characters. Changing one makes stored secrets unreadable.
constexpr size_t kKeyBytes = 32;
constexpr size_t kIvBytes = 12;
constexpr size_t kTagBytes = 16;
using Key = std::array<unsigned char, kKeyBytes>;

bool readKey(const std::string& path, Key& key) {
    const rt::Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // A file shorter than the key counts as unreadable; the key buffer may then be partly filled.
    return fd.get() >= 0 &&
           ::read(fd.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size());
}

// The user's key, made once; false when it can be neither read nor made.
bool loadKey(const std::string& path, Key& key, bool make) {
    if (readKey(path, key)) {
        return true;
    }
    if (!make || RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return false;
    }
    // O_EXCL makes the open fail on an existing file, so a key that secrets were already sealed
    // with is not overwritten.
    rt::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        // Another writer made it first: theirs holds.
        return errno == EEXIST && readKey(path, key);
    }
    // The close counts too, because a write error can surface only there.
    return ::write(fd.get(), key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
           fd.close();
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string base64(const std::vector<unsigned char>& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock also writes a closing NUL after the n characters; it falls on the string's
    // own terminator.
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<unsigned char>> unbase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts padding as decoded bytes: "QQ==" returns 3, and taking off two "="
    // leaves the one real byte.
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
        ++padding;
    }
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

}  // namespace

std::string secretKeyFile() {
    return profile::joinPath(profile::QMINI_GETQMFOLDER(), "WebTools.key");
}

std::string sealSecret(std::string_view plain, const std::string& keyFile) {
    Key key{};
    std::vector<unsigned char> sealed(kIvBytes + plain.size() + kTagBytes);
    // GCM must not use an IV twice under one key, so each call draws a new one. Sealing the same
    // text twice therefore gives different results.
    if (!loadKey(keyFile, key, true) || RAND_bytes(sealed.data(), kIvBytes) != 1) {
        return {};
    }
    const Cipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    // The default GCM IV length is 12 bytes, the same as kIvBytes, so none is set. The tag can be
    // fetched only after the final call.
    if (!c ||
        EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
        EVP_EncryptUpdate(c.get(), sealed.data() + kIvBytes, &n,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), sealed.data() + kIvBytes + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                            sealed.data() + kIvBytes + plain.size()) != 1) {
        return {};
    }
    return std::string(kSealPrefix) + base64(sealed);
}

std::optional<std::string> openSecret(std::string_view stored, const std::string& keyFile) {
    // A value without the prefix is taken as stored in plain and returned unchanged.
    if (!stored.starts_with(kSealPrefix)) {
        return std::string(stored);
    }
    const auto sealed = unbase64(stored.substr(kSealPrefix.size()));
    Key key{};
    // The size test must precede the subtraction below, which would wrap. Exactly 28 bytes is a
    // sealed empty text.
    if (!sealed || sealed->size() < kIvBytes + kTagBytes || !loadKey(keyFile, key, false)) {
        return std::nullopt;
    }
    const size_t length = sealed->size() - kIvBytes - kTagBytes;
    std::string plain(length, '\0');
    // A copy, because the control call takes a non-const pointer and sealed is const.
    std::vector<unsigned char> tag(sealed->end() - kTagBytes, sealed->end());
    const Cipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    // The final call compares the tag, so it must be set before. A wrong key or a changed byte
    // fails there, and the text decrypted so far is not returned.
    if (!c ||
        EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed->data()) != 1 ||
        EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(plain.data()), &n,
                          sealed->data() + kIvBytes, static_cast<int>(length)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) !=
            1) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace qm::webtools

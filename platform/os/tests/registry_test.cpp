/*
 * Writes registry keys and values through os::RegistryKey and reads them back, down to the text in
 * the store's file. Each test makes its TempEnv before it touches a key. Calls answer with an
 * error number, 0 for success, and hand the key or value back through a reference.
 */
#include "platform/os/registry.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/file_replace.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;
namespace reg = qm::os::reg;

namespace {

// A failed create is only an EXPECT here, so callers must ASSERT the returned optional before they
// use the key.
std::optional<os::RegistryKey> createKey(uint32_t root, std::string_view path) {
    std::optional<os::RegistryKey> k;
    EXPECT_EQ(os::RegistryKey::create(root, path, reg::kReadWrite, k), 0u);
    return k;
}

}  // namespace

TEST(OsRegistry, ValuesOfEveryTypeComeBackByteForByte) {
    qm::testkit::TempEnv env;
    auto key = createKey(reg::kLocalMachine, "Software\\Partner\\Tool");
    ASSERT_TRUE(key);
    // The lengths are spelled out because a string built from a bare literal stops at its first
    // NUL: "C:\Tools" is 8 characters, and the 9 keeps its terminator. The two dword rows hold the
    // same number, 300, in opposite byte orders.
    const os::RegistryValue values[] = {
        {reg::kString, std::string("C:\\Tools\0", 9)},
        {reg::kString, std::string("two\nlines\0", 10)},
        {reg::kString, ""},
        {reg::kExpandString, std::string("%HOME%\\x\0", 9)},
        {reg::kMultiString, std::string("a\0b\0\0", 5)},
        {reg::kBinary, std::string("\x00\xff\x10 ", 4)},
        {reg::kDword, std::string("\x2c\x01\x00\x00", 4)},
        {reg::kDwordBigEndian, std::string("\x00\x00\x01\x2c", 4)},
        {11, std::string("12345678", 8)},
    };
    int i = 0;
    for (const auto& v : values) {
        ASSERT_EQ(key->write("Value" + std::to_string(i++), v), 0u);
    }
    // The count restarts so that each read meets the value written under the same number; the
    // upper-case name shows that value names ignore case.
    i = 0;
    for (const auto& v : values) {
        os::RegistryValue got;
        size_t needed = 0;
        ASSERT_EQ(key->read("VALUE" + std::to_string(i++), 4096, got, needed), 0u);
        EXPECT_EQ(got.type, v.type);
        EXPECT_EQ(got.bytes, v.bytes);
        EXPECT_EQ(needed, v.bytes.size());
    }
    std::string file;
    qm::rt::readWholeFile(os::RegistryKey::storePath(), file);
    EXPECT_NE(file.find("v:Value0=sz:C:\\Tools"), std::string::npos);
    // Value6 is the seventh row: its bytes 2c 01 00 00, lowest first, become 0000012c.
    EXPECT_NE(file.find("v:Value6=dword:0000012c"), std::string::npos);
}

TEST(OsRegistry, KeysExistOnceCreatedWithEveryKeyAboveThem) {
    qm::testkit::TempEnv env;
    std::optional<os::RegistryKey> k;
    EXPECT_EQ(os::RegistryKey::open(reg::kLocalMachine, "Software\\A", reg::kRead, k),
              os::err::kFileNotFound);
    EXPECT_FALSE(k);
    ASSERT_TRUE(createKey(reg::kLocalMachine, "Software\\A\\B\\"));
    EXPECT_EQ(os::RegistryKey::open(reg::kLocalMachine, "software\\a", reg::kRead, k), 0u);
    EXPECT_EQ(os::RegistryKey::open(reg::kLocalMachine, "Software\\A\\B", reg::kRead, k), 0u);
    // Another root is another tree.
    EXPECT_EQ(os::RegistryKey::open(reg::kCurrentUser, "Software\\A", reg::kRead, k),
              os::err::kFileNotFound);
    EXPECT_EQ(os::RegistryKey::open(0x1234, "Software", reg::kRead, k), os::err::kInvalidHandle);
}

TEST(OsRegistry, MissingValuesTooLargeValuesAndReadOnlyKeys) {
    qm::testkit::TempEnv env;
    auto rw = createKey(reg::kLocalMachine, "Software\\Big");
    ASSERT_TRUE(rw);
    ASSERT_EQ(rw->write("Blob", {reg::kBinary, std::string(5000, 'x')}), 0u);
    os::RegistryValue got;
    size_t needed = 0;
    // 5000 bytes exceed the limit of 4096, so the read hands back none of them, only the size it
    // would take.
    EXPECT_EQ(rw->read("Blob", 4096, got, needed), os::err::kMoreData);
    EXPECT_EQ(needed, 5000u);
    EXPECT_TRUE(got.bytes.empty());
    EXPECT_EQ(rw->read("Nothing", 4096, got, needed), os::err::kFileNotFound);
    std::optional<os::RegistryKey> ro;
    ASSERT_EQ(os::RegistryKey::open(reg::kLocalMachine, "Software\\Big", reg::kRead, ro), 0u);
    // The right to write belongs to the opened object: rw wrote to this same key, but ro asked for
    // kRead.
    EXPECT_EQ(ro->write("X", {reg::kDword, std::string(4, '\0')}), os::err::kAccessDenied);
}

TEST(OsRegistry, NamesThatAnIniLineCannotHoldAsTheyAreStillWork) {
    qm::testkit::TempEnv env;
    auto key = createKey(reg::kCurrentUser, "Odd]Key\\ spaced ");
    ASSERT_TRUE(key);
    // Each value repeats its own name, so two names that fell together in the store would show as
    // wrong bytes.
    for (const char* name : {"", "a=b", ";remark", "[sec]", " edge ", "50%"}) {
        ASSERT_EQ(key->write(name, {reg::kString, std::string(name) + '\0'}), 0u) << name;
    }
    for (const char* name : {"", "a=b", ";remark", "[sec]", " edge ", "50%"}) {
        os::RegistryValue got;
        size_t needed = 0;
        ASSERT_EQ(key->read(name, 4096, got, needed), 0u) << name;
        EXPECT_EQ(got.bytes, std::string(name) + '\0');
    }
}

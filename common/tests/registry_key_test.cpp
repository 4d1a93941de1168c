/*
 * Stores values through the registry layer and reads them back through cRegistryKey, comparing
 * status, text, type and length. A read is set up by assigning HKEY, SUBKEYPATH and VALUENAME;
 * GetValue then opens the key if needed and leaves its results in VALUE, VALUETYPE and VALUELEN.
 * The object keeps its key open between calls, so whether the handle changes depends on the path
 * and access used before.
 */
#include "common/registry_key.hpp"

#include <gtest/gtest.h>

#include "platform/os/registry.hpp"
#include "testkit/temp_folder.hpp"

using qm::common::cRegistryKey;
namespace reg = qm::os::reg;

namespace {

// ASSERT_EQ needs a function that returns void, and a failure ends only this helper: the calling
// test still goes on to its reads.
void storeValue(std::string_view path, std::string_view name, uint32_t type, std::string bytes) {
    std::optional<qm::os::RegistryKey> k;
    ASSERT_EQ(qm::os::RegistryKey::create(reg::kLocalMachine, path, reg::kReadWrite, k), 0u);
    ASSERT_EQ(k->write(name, {type, std::move(bytes)}), 0u);
}

int32_t read(cRegistryKey& key, std::string_view path, std::string_view name,
             uint8_t neverCreate = 1) {
    key.HKEY = reg::kLocalMachine;
    key.SUBKEYPATH = path;
    key.VALUENAME = name;
    return key.GetValue(neverCreate);
}

}  // namespace

TEST(RegistryKey, ValuesOfEachTypeAsText) {
    qm::testkit::TempEnv env;
    const std::string key = "Software\\Partner\\Tool";
    // The length is passed because the closing NUL is stored too. Nine characters and the NUL make
    // the 10 that VALUELEN reports, while VALUE comes back without the NUL.
    storeValue(key, "Folder", reg::kString, std::string("/opt/tool\0", 10));
    storeValue(key, "Empty", reg::kString, "");
    storeValue(key, "Expand", reg::kExpandString, std::string("%HOME%/x\0", 9));
    // Of the two closing NULs the text read back loses one: 5 bytes stored, 4 characters returned.
    storeValue(key, "Multi", reg::kMultiString, std::string("a\0b\0\0", 5));
    storeValue(key, "Blob", reg::kBinary, std::string("\x01\x02\0z", 4));
    // Low byte first, 2c 01 00 00 is 0x012C, which is 300. The big-endian value below holds the
    // same number with its bytes reversed.
    storeValue(key, "Number", reg::kDword, std::string("\x2c\x01\0\0", 4));
    storeValue(key, "BigEndian", reg::kDwordBigEndian, std::string("\0\0\x01\x2c", 4));
    // All bits set must read as an unsigned number, not as -1.
    storeValue(key, "Largest", reg::kDword, std::string("\xff\xff\xff\xff", 4));
    struct Case {
        const char* name;
        int32_t type;
        std::string value;
        int32_t len;
    } cases[] = {
        {"Folder", 1, "/opt/tool", 10},
        {"Empty", 1, "", 0},
        {"Expand", 2, "%HOME%/x", 9},  // references stay as they are
        {"Multi", 7, std::string("a\0b\0", 4), 5},
        {"Blob", 3, std::string("\x01\x02\0z", 4), 4},
        {"Number", 4, "300", 4},
        {"BigEndian", 5, "300", 4},
        {"Largest", 4, "4294967295", 4},
    };
    cRegistryKey k;
    for (const auto& c : cases) {
        ASSERT_EQ(read(k, key, c.name), 0) << c.name;
        EXPECT_EQ(k.VALUETYPE, c.type) << c.name;
        // One object reads all the cases, so comparing the whole padded buffer also catches
        // leftovers of an earlier, longer value.
        EXPECT_EQ(k.VALUE.raw(), qm::rt::FixedText<4096>(c.value).raw()) << c.name;
        EXPECT_EQ(k.VALUELEN, c.len) << c.name;
    }
}

TEST(RegistryKey, TheOpenKeyIsReusedForTheSameKeyAndAccess) {
    qm::testkit::TempEnv env;
    storeValue("Software\\A", "One", reg::kDword, std::string(4, '\1'));
    storeValue("Software\\A", "Two", reg::kDword, std::string(4, '\2'));
    cRegistryKey k;
    ASSERT_EQ(read(k, "Software\\A", "One"), 0);
    const int32_t first = k.KEYHANDLE;
    ASSERT_NE(first, 0);
    ASSERT_EQ(read(k, "Software\\A", "Two"), 0);
    EXPECT_EQ(k.KEYHANDLE, first);
    // A read-write open of the key, then a read: closed and opened again for reading.
    ASSERT_EQ(k.OpenKey(1, 0), 0);
    const int32_t readWrite = k.KEYHANDLE;
    EXPECT_NE(readWrite, first);
    EXPECT_EQ(k.BKEYREADONLY, 0);
    ASSERT_EQ(read(k, "Software\\A", "One"), 0);
    EXPECT_NE(k.KEYHANDLE, readWrite);
    EXPECT_EQ(k.BKEYREADONLY, 1);
    EXPECT_EQ(k.LASTSUBKEY.view(), "Software\\A");
}

TEST(RegistryKey, AMissingKeyIsCreatedUnlessForbidden) {
    qm::testkit::TempEnv env;
    cRegistryKey k;
    // -1 reports the missing key itself. Once creation is allowed, the read gets as far as the
    // value and returns 2 instead.
    EXPECT_EQ(read(k, "Software\\New", "Folder", 1), -1);
    EXPECT_TRUE(k.VALUE.blank());
    std::optional<qm::os::RegistryKey> probe;
    EXPECT_EQ(qm::os::RegistryKey::open(reg::kLocalMachine, "Software\\New", reg::kRead, probe),
              2u);
    // Allowed to create: the key is left behind, the value is still missing.
    EXPECT_EQ(read(k, "Software\\New", "Folder", 0), 2);
    EXPECT_TRUE(k.VALUE.blank());
    EXPECT_EQ(qm::os::RegistryKey::open(reg::kLocalMachine, "Software\\New", reg::kRead, probe),
              0u);
}

TEST(RegistryKey, AValueLargerThanTheBufferFails) {
    qm::testkit::TempEnv env;
    // 5000 bytes exceed the 4096 characters of VALUE. The data is not cut to fit: the read fails
    // and VALUE stays blank.
    storeValue("Software\\Big", "Blob", reg::kBinary, std::string(5000, 'x'));
    cRegistryKey k;
    EXPECT_EQ(read(k, "Software\\Big", "Blob"), 234);
    EXPECT_TRUE(k.VALUE.blank());
}

TEST(RegistryKey, LongPathsAndNamesAreCutWhenStored) {
    cRegistryKey k;
    k.SUBKEYPATH = std::string(300, 'p');
    k.VALUENAME = std::string(300, 'v');
    EXPECT_EQ(k.SUBKEYPATH.view().size(), 254u);
    EXPECT_EQ(k.VALUENAME.view().size(), 254u);
    EXPECT_EQ(k.Init(), 1);
    EXPECT_EQ(k.INITDONE, 1);
}

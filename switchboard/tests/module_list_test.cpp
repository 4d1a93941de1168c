/*
 * Checks how ModuleList keeps module records in QmkModules.Tps: the file's access mode,
 * replacement of a record under the same name, the source of the stored path, and which groups are
 * accepted. Tests that store anything open the list on a temporary folder, write groups built by
 * record() and read them back with find or nth. The stamps are read from the file itself, with
 * FixedNow making them predictable.
 */
#include "switchboard/src/module_list.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

using namespace qm::bridge;

namespace {

MIG record(const char* name, const char* version, int16_t build = 1) {
    // Starting from the bridge's own record gives a valid version and size, without which
    // normalise returns nothing to dereference below.
    MIG m = ModuleList::bridgeRecord();
    m.MODULEFILENAME = name;
    m.MODULEDESCRIPTION = "A module";
    m.MODULEVERSION = version;
    m.MODULEBUILDNO = build;
    m.MODULEFILEPATH = "/caller/says/this";
    return *ModuleList::normalise(m);
}

// Pins the runtime clock for the scope.
class FixedNow {
  public:
    // setNowSource hands back the source it replaces; the destructor puts that one back, so a
    // pinned time does not leak into later tests.
    explicit FixedNow(int32_t date, int32_t time)
        : old_(qm::rt::setNowSource([=] {
              return qm::rt::Moment{date, time};
          })) {}
    ~FixedNow() { qm::rt::setNowSource(old_); }

  private:
    qm::rt::NowSource old_;
};

}  // namespace

TEST(BridgeModuleList, TheListIsTheUsersOwnFile) {
    qm::testkit::TempFolder shelf;
    ModuleList list;
    list.open(shelf.path().string());
    ASSERT_TRUE(list.usable());
    list.write(record("Tether202.Dll", "7.01"));
    // 0600 is read and write for the owner and nothing for group or others.
    EXPECT_EQ(qm::testkit::fileMode(shelf.file("QmkModules.Tps")), 0600u);
}

TEST(BridgeModuleList, ARecordIsReplacedButKeepsItsFirstStamps) {
    qm::testkit::TempFolder shelf;
    ModuleList list;
    list.open(shelf.path().string());
    ASSERT_TRUE(list.usable());
    {
        FixedNow at(80000, 100);
        list.write(record("Tether202.Dll", "7.01"));
    }
    {
        FixedNow at(80005, 900);
        list.write(record("Tether202.Dll", "7.02", 5));
        list.write(record("TETHER202.DLL", "9"));
    }
    const auto found = list.find(qm::rt::FixedText<60>("Tether202.Dll"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->MODULEVERSION, "7.02");
    // The unary plus passes a copy: the macro takes its arguments by reference, and this packed
    // field lies at the odd offset 185.
    EXPECT_EQ(+found->MODULEBUILDNO, 5);
    EXPECT_TRUE(found->MODULEFILEPATH.blank()) << "not loaded here; the caller's path is ignored";
    EXPECT_EQ(list.nth(2)->MODULEVERSION, "9") << "names that differ in case are two records";
    EXPECT_FALSE(list.nth(3));

    // Opens the list's file as a plain table, because the MIG that find returns carries no stamps.
    qm::tps::Table table({.name = "QmkListModules",
                          .prefix = "WLM",
                          .fields = {qm::tps::blob("MIG", 446), qm::tps::lng("DATESTAMP"),
                                     qm::tps::lng("TIMESTAMP")},
                          .key = {}});
    ASSERT_TRUE(table.open(shelf.file("QmkModules.Tps") + "\\!QmkListModules"));
    ASSERT_TRUE(table.next());
    // The first record was written at 80000/100 and replaced at 80005/900; the earlier pair must
    // still stand.
    EXPECT_EQ(table.record().getLong("DATESTAMP"), 80000);
    EXPECT_EQ(table.record().getLong("TIMESTAMP"), 100);
}

TEST(BridgeModuleList, ThePathIsTheLoadedModules) {
    qm::testkit::TempFolder shelf;
    ModuleList list;
    list.open(shelf.path().string());
    list.write(record("libgtest.so.1.14.0", "1"));
    list.write(record("libsqlite3.so.0", "3"));
    const auto sqlite = list.find(qm::rt::FixedText<60>("libsqlite3.so.0"));
    ASSERT_TRUE(sqlite);
    // Holds only while this test program has libsqlite3.so.0 loaded; the path of a module that is
    // not loaded is blank.
    EXPECT_NE(sqlite->MODULEFILEPATH.view().find("libsqlite3.so.0"), std::string::npos);
}

TEST(BridgeModuleList, WithoutAShelfNothingIsWrittenAnywhere) {
    qm::testkit::TempFolder cwd;
    const auto old = std::filesystem::current_path();
    // An empty current folder makes a file created under a relative path show up in entries().
    std::filesystem::current_path(cwd.path());
    ModuleList list;
    list.open("");
    EXPECT_FALSE(list.usable());
    list.write(record("Tether202.Dll", "1"));
    EXPECT_FALSE(list.find(qm::rt::FixedText<60>("Tether202.Dll")));
    EXPECT_TRUE(cwd.entries().empty()) << "never a file in the current folder";
    // Moved back before cwd is destroyed at the end of the test. The checks above are EXPECTs, so
    // a failing one still reaches this line.
    std::filesystem::current_path(old);
}

TEST(BridgeModuleList, OnlyVersionOneOf446BytesIsTaken) {
    MIG m = ModuleList::bridgeRecord();
    EXPECT_TRUE(ModuleList::normalise(m));
    m.GROUPSIZE = 445;
    EXPECT_FALSE(ModuleList::normalise(m));
    // The size is put right again so that the version alone causes the next refusal.
    m.GROUPSIZE = 446;
    m.VERSIONNO = 2;
    EXPECT_FALSE(ModuleList::normalise(m));
    const MIG own = ModuleList::bridgeRecord();
    EXPECT_EQ(own.MODULEFILENAME, "Switchboard202.Dll");
    EXPECT_EQ(+own.MODULEBUILDDATE, qm::rt::date(7, 17, 2009));
}

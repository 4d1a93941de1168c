// The host's identity: the start-up group of both versions and the refusal of any other, the
// getters, the formatted version, the module record, INIT and KILL once each.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "markupstore/markupstore.h"
#include "platform/runtime/dates.hpp"
#include "switchboard/switchboard.h"
#include "tether/src/library.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

using test::HostProgram;
using test::Workstation;

// Follows the host's data from the raw start-up group to the library that keeps it. HostProgram
// builds a group, Identity accepts or refuses it and answers the getters from it, and
// TetherLibrary ties that to the peers it starts and stops. Two of the library tests put counting
// functions in place of the peers; these write to one shared counts object, which has to be reset
// before each use.
TEST(StartUpGroup, VersionFourAndThreeAreTakenEveryOtherPairIsRefused) {
    HostProgram host;
    struct Case {
        uint8_t version;
        int32_t size;
        int32_t length;  // bytes the caller's group holds
        bool taken;
    };
    const std::vector<Case> cases = {
        {4, 384, 384, true},  {3, 376, 376, true},  {3, 376, 384, true},
        {4, 376, 384, false}, {3, 384, 384, false}, {4, 376, 376, false},
        {5, 384, 384, false}, {4, 0, 384, false},   {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        ASG g = host.group(4);
        g.VERSIONNO = c.version;
        g.GROUPSIZE = c.size;
        g.CALLBACKMOREABOUTBOX = 77;
        const auto read = Identity::readStartUpGroup(&g, c.length);
        EXPECT_EQ(read.has_value(), c.taken) << +c.version << "/" << c.size << "/" << c.length;
        if (read && c.version == 3) {
            EXPECT_EQ(+read->VERSIONNO, 4);
            EXPECT_EQ(+read->CALLBACKMOREABOUTBOX, 0) << "a version-3 group has no callbacks";
        }
        if (read && c.version == 4) {
            EXPECT_EQ(+read->CALLBACKMOREABOUTBOX, 77);
        }
    }
}

TEST(Identity, GettersBuildNumberAndFormattedVersion) {
    HostProgram host;
    Identity id;
    // Before take() the getters answer with empty values, so they can be called at any time.
    EXPECT_EQ(id.name(), "");
    EXPECT_EQ(id.buildDate(), 0);
    id.take(host.group(), "Concierge");
    EXPECT_EQ(id.name(), "Concierge");
    EXPECT_EQ(id.version(), "3.02.05");
    // The build number has at least two digits: 9 becomes "09" and 5 becomes "05", while 123 keeps
    // all three. The formatted version appends it to the version with a dot.
    EXPECT_EQ(id.buildNo(), "09");
    EXPECT_EQ(id.product(), 5);
    EXPECT_EQ(id.displayName(), "Concierge");
    EXPECT_EQ(id.formattedVersion(true), "3.02.05.09");
    EXPECT_EQ(id.formattedVersion(false), "3.02.05.09 Compiled 6/23/22");

    HostProgram five("X", "1.00.00", 5, rt::date(11, 3, 2021));
    id.take(five.group(), "X");
    EXPECT_EQ(id.buildNo(), "05");
    // The day is padded to two digits and the year cut to two: November 3, 2021 gives 11/03/21.
    EXPECT_EQ(id.formattedVersion(false), "1.00.00.05 Compiled 11/03/21");
    HostProgram wide("X", "1.00.00", 123, rt::date(1, 1, 2000));
    id.take(wide.group(), "X");
    EXPECT_EQ(id.buildNo(), "123");

    // A display name is cut at 200 characters; a longer one is no error.
    id.setDisplayName(std::string(250, 'n'));
    EXPECT_EQ(id.displayName().size(), 200u);
}

TEST(Identity, AShortHostProgramGroupIsPaddedWithBlanks) {
    HostProgram host;
    ASG g = host.group();
    // The size given by the host decides how much is read. The version behind the first 100 bytes
    // must come back empty, even though the group in memory has room for it.
    g.PROGGRPSIZE = 100;  // only the name
    Identity id;
    id.take(g, "");
    EXPECT_EQ(id.name(), "Concierge");
    EXPECT_EQ(id.version(), "");
}

TEST(ModuleRecord, TheLibrarysEntryAndItsVersionTexts) {
    const ModuleRecord m = ownModuleRecord();
    // The unary plus turns a byte into an int, so a failure prints a number and not a character.
    EXPECT_EQ(+m.record.VERSIONNO, 1);
    EXPECT_EQ(+m.record.GROUPSIZE, 446);
    EXPECT_EQ(m.record.MODULEFILENAME.str(), "Tether202.Dll");
    EXPECT_EQ(m.versionText, "Identity Dll (R4): v8.16.03.09 of 3/18/2010");
    EXPECT_EQ(m.shortText, "R4 v8.16.03.09 -- 3/18/2010");
}

// Stand-ins for the bridge and the XML library that count their start and stop.
struct Counts {
    int switchboardInit = 0, switchboardKill = 0, markupInit = 0, markupKill = 0;
    void* error = nullptr;
    uint8_t markupVersion = 0;
    std::string module;
};
Counts counts;

Peers countingPeers() {
    Peers p;
    p.switchboardInit = [](void* e, void*) {
        ++counts.switchboardInit;
        counts.error = e;
    };
    p.switchboardKill = [] { ++counts.switchboardKill; };
    p.markupstoreInit = [](void*, void*) { ++counts.markupInit; };
    p.markupstoreKill = [] { ++counts.markupKill; };
    p.markupInitialize = [](const XEI* x) -> uint8_t {
        // Packs two fields into one number so that a single comparison checks both: version 1 and
        // size 8 give 1 * 10 + 8 = 18.
        counts.markupVersion = static_cast<uint8_t>(x->VERSIONNO * 10 + x->GROUPSIZE);
        return 0;  // a failure that leaves the library usable
    };
    p.setModuleInfo = [](MIG* m) -> uint8_t {
        counts.module = m->MODULEDESCRIPTION.str();
        return 0;
    };
    return p;
}

TEST(Library, LoadHandsOverTheStartUpGroupAndTheModuleRecord) {
    // Clears what an earlier test counted; without it the result would depend on the order in
    // which the tests run.
    counts = {};
    TetherLibrary lib(countingPeers());
    lib.load();
    EXPECT_EQ(counts.markupVersion, 18);  // version 1, size 8
    EXPECT_EQ(counts.module, "Identity Dll (R4)");
}

TEST(Library, InitAndKillActOnceEach) {
    counts = {};
    TetherLibrary lib(countingPeers());
    int first = 0, second = 0;
    lib.hostInit(&first, nullptr);
    // The second call passes other pointers to show that it is ignored as a whole: the error
    // object stays the first one and the settings object stays null.
    lib.hostInit(&second, &second);
    EXPECT_EQ(lib.host().errorObject(), &first);
    EXPECT_EQ(lib.host().settingsObject(), nullptr);
    EXPECT_EQ(counts.error, &first);
    EXPECT_EQ(counts.switchboardInit, 1);
    EXPECT_EQ(counts.markupInit, 1);
    lib.hostKill();
    lib.hostKill();
    // An INIT after KILL starts nothing again; the count of starts below is still 1.
    lib.hostInit(&second, nullptr);
    EXPECT_EQ(counts.switchboardKill, 1);
    EXPECT_EQ(counts.markupKill, 1);
    EXPECT_EQ(counts.switchboardInit, 1);
}

TEST(Library, InitializeRefusesWithoutShelfOrWithABadGroupAndKeepsTheIdentity) {
    rt::HookRecorder hooks;
    Workstation ws;
    HostProgram host;
    TetherLibrary lib;
    // Starts at a value that is neither answer, so the 0 below proves that initialize() writes the
    // flag on success too.
    uint8_t fatal = 9;
    ASG good = host.group();
    lib.initialize(&good, sizeof good, &fatal);
    EXPECT_EQ(fatal, 0);
    EXPECT_EQ(lib.identity().name(), "Concierge");

    HostProgram other("Other");
    ASG bad = other.group();
    // Gives the group a size that does not belong to its version, one of the pairs
    // readStartUpGroup refuses.
    bad.GROUPSIZE = ASG::kOldSize;
    EXPECT_EQ(lib.initialize(&bad, sizeof bad, &fatal), 0);
    EXPECT_EQ(fatal, 1);
    EXPECT_EQ(lib.identity().name(), "Concierge") << "a refused group changes nothing";

    // Empties the shelf's setting. The group handed over next is a good one, so the refusal can
    // come only from the missing folder, and even then the earlier identity must stay. The flag is
    // set back to 0 first because the refusal above left it at 1.
    testkit::writeFile(ws.env().settings() + "/QMKInstall.Ini", "[Quillmark]\nCabinet=\n");
    fatal = 0;
    ASG otherGood = other.group();
    EXPECT_EQ(lib.initialize(&otherGood, sizeof otherGood, &fatal), 0);
    EXPECT_EQ(fatal, 1) << "no shelf folder";
    EXPECT_EQ(lib.identity().name(), "Concierge");
}

}  // namespace
}  // namespace qm::tether

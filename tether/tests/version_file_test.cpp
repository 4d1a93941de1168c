// The version control file read through the XML library (its code linked in): the product's
// entry and the download stamp, entries that count as none, the superseded levels and the
// newest-version group.

#define QM_TETHER_LINKED_MARKUP
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version_control.hpp"
#include "markupstore/markupstore.h"
#include "platform/runtime/queue.hpp"
#include "tether/src/version_file.hpp"
#include "tether/tests/tether_fixture.hpp"
#include "tether/tests/version_writer.hpp"

namespace qm::tether {
namespace {

using namespace std::string_literals;

// The table names the linked library's own functions and is built anew on each call, so a test can
// swap members in its copy, as NoFreeSlotReadsNothing does, without touching the other tests.
MarkupCalls markupCalls() {
    return {.lockAllocate = &MARKUP_LOCK_ALLOCATE,
            .loadFromQmzFile = &MARKUP_LOADFROMQMZFILEUPTO,
            .firstMatch = &MARKUP_SRCH_FIRSTMATCH,
            .firstChild = &MARKUP_NAVIG_FIRSTCHILDELEMENT,
            .nextChild = &MARKUP_NAVIG_NEXTCHILDELEMENT,
            .identHandle = &MARKUP_IDENT_GETHANDLE,
            .disposeTool = &MARKUP_DISPOSETOOL};
}

using test::Stamped;

// An ASSERT that fails inside the shared writer leaves only that helper: the test is marked failed
// but runs on, and its later checks then read a missing or stale file.
void writeVersionFile(const std::string& path, const std::string& body, const Stamped& stamp) {
    test::writeVersionFile(test::linkedWriter(), path, body, stamp);
}

using test::kFullEntry;
using test::product;

// Product 12 stands ahead of product 5 with a higher version, so a reader that took the first
// entry would answer 9.9 here.
TEST(VersionFile, TheProductsEntryAndTheDownloadStamp) {
    testkit::TempFolder dir;
    const std::string file = dir.file("VersionControl.Qmz");
    writeVersionFile(file,
                     "<ProductVersions>" + product(12, "<LatestVersion>9.9</LatestVersion>") +
                         product(5, kFullEntry) + "</ProductVersions>",
                     {"81300", "4500000"});
    const VersionState s = readVersionFile(markupCalls(), file, 5);
    EXPECT_EQ(s.latest, "3.02.06.01");
    EXPECT_EQ(s.effectiveDate, 81234);
    EXPECT_EQ(s.homePage, "www.quillmark.example/concierge");
    EXPECT_EQ(s.downloadDate, 81300);
    EXPECT_EQ(s.downloadTime, 4500000);
    // The slot was given back: every claim still succeeds.
    for (int i = 0; i < 40; ++i) {
        // The date alone is enough to check: a read that gets no slot returns 0, as
        // NoFreeSlotReadsNothing shows. ASSERT stops at the first failing round and prints its
        // number.
        ASSERT_EQ(readVersionFile(markupCalls(), file, 5).effectiveDate, 81234) << i;
    }
}

TEST(VersionFile, EntriesThatCountAsNone) {
    testkit::TempFolder dir;
    const std::string file = dir.file("VersionControl.Qmz");
    struct Case {
        const char* what;
        std::string body;
        Stamped stamp;
        // Whether product 5's entry is expected to count, and below it whether date and time of
        // the download are expected; each flag covers both of its fields together.
        bool entry;
        bool stamped;
    };
    // In the first four cases the stamp is complete, yet no download date is expected: without a
    // usable entry the stamp is not reported either. The last case is the reverse: the entry
    // stands, but a time of 0 also voids the date 81300.
    const std::vector<Case> cases = {
        {"no home page",
         "<ProductVersions>" +
             product(5, "<LatestVersion>3.1</LatestVersion><EffectiveDate>8</EffectiveDate>") +
             "</ProductVersions>",
         {"1", "2"},
         false,
         false},
        {"effective date 0",
         "<ProductVersions>" +
             product(5,
                     "<LatestVersion>3.1</LatestVersion><EffectiveDate>0</EffectiveDate>"
                     "<WebPageUrl>x</WebPageUrl>") +
             "</ProductVersions>",
         {"1", "2"},
         false,
         false},
        {"other product only",
         "<ProductVersions>" + product(6, kFullEntry) + "</ProductVersions>",
         {"1", "2"},
         false,
         false},
        {"not under ProductVersions",
         "<Other>" + product(5, kFullEntry) + "</Other>",
         {"1", "2"},
         false,
         false},
        {"stamp without time",
         "<ProductVersions>" + product(5, kFullEntry) + "</ProductVersions>",
         {"81300", "0"},
         true,
         false},
    };
    // Each round writes over the same path, so the answer must come from the file as it now stands
    // and not from an earlier read.
    for (const Case& c : cases) {
        writeVersionFile(file, c.body, c.stamp);
        const VersionState s = readVersionFile(markupCalls(), file, 5);
        EXPECT_EQ(s.effectiveDate != 0, c.entry) << c.what;
        EXPECT_EQ(s.latest.empty(), !c.entry) << c.what;
        EXPECT_EQ(s.downloadDate != 0, c.stamped) << c.what;
        EXPECT_EQ(s.downloadTime != 0, c.stamped) << c.what;
    }
    // A file that is not there gives the same zero state as one without an entry; the caller gets
    // no separate error.
    EXPECT_EQ(readVersionFile(markupCalls(), dir.file("missing.Qmz"), 5).effectiveDate, 0);
    // The name ends in Qmz but the content is plain text, so the extension alone does not get a
    // file read.
    testkit::writeFile(dir.file("plain.Qmz"),
                       "<ProductVersions>" + product(5, kFullEntry) + "</ProductVersions>");
    EXPECT_EQ(readVersionFile(markupCalls(), dir.file("plain.Qmz"), 5).effectiveDate, 0)
        << "only the QMZ form is read";
}

// A version file is kilobytes: one whose form would expand beyond what such a file may hold
// is not read (before anything is inflated), one just within it is.
TEST(VersionFile, AFileThatExpandsBeyondAVersionFilesLimitIsNotRead) {
    testkit::TempFolder dir;
    const std::string file = dir.file("VersionControl.Qmz");
    const std::string entry = "<ProductVersions>" + product(5, kFullEntry) + "<Pad>";
    const std::string end = "</Pad></ProductVersions>";
    // Everything in the file besides the padding, rounded up by 1000. The first pad, limit minus
    // this sum, keeps the whole text just inside the limit; the second pad fills the limit by
    // itself, so the surrounding markup pushes it over. The limit must stay larger than this sum,
    // because the unsigned subtraction would wrap round.
    const size_t around = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VersionAnswer>"s.size() +
                          entry.size() + end.size() + 1000;  // lines, stamp
    for (const size_t pad :
         {size_t{common::kVersionFileMaxText} - around, size_t{common::kVersionFileMaxText}}) {
        writeVersionFile(file, entry + std::string(pad, 'x') + end, {"81300", "4500000"});
        const bool within = pad < size_t{common::kVersionFileMaxText};
        EXPECT_EQ(readVersionFile(markupCalls(), file, 5).effectiveDate, within ? 81234 : 0) << pad;
    }
}

TEST(VersionFile, NoFreeSlotReadsNothing) {
    testkit::TempFolder dir;
    MarkupCalls m = markupCalls();
    // An allocation that yields 0 means no slot, the same value the test writer refuses to go on
    // with.
    m.lockAllocate = [](int32_t) { return 0; };
    int loads = 0;
    static int* counter = &loads;
    m.loadFromQmzFile = [](int32_t, const char*, int32_t) -> uint8_t {
        ++*counter;
        return 0;
    };
    EXPECT_EQ(readVersionFile(m, dir.file("VersionControl.Qmz"), 5).effectiveDate, 0);
    // The zero date above would not prove much, since this file was never written. The count shows
    // that the load was not even tried without a slot.
    EXPECT_EQ(loads, 0);
}

TEST(Superseded, HowFarUpTheVersionTheNewerOneDiffers) {
    struct Case {
        const char* latest;
        uint8_t level;
    };
    const std::vector<Case> cases = {
        {"3.02.05.10", 1}, {"3.02.06.01", 2}, {"3.03.00.01", 3}, {"4.00.00.01", 4},
        {"3.02.05.09", 0}, {"3.02.05.08", 0}, {"2.99.99.99", 0}, {"10.00.00.00", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(supersededLevel("3.02.05.09", c.latest), c.level) << c.latest;
    }
    // Only the digits count, read as one number: dots, blanks and letters drop out, and the
    // leading zeros inside the parts keep their places.
    EXPECT_EQ(versionNumber(" 3.02.05.09  "), 3020509);
    EXPECT_EQ(versionNumber("v1-2"), 12);
}

TEST(DownloadedVersionInfo, FillsTheGroupOrRefusesIt) {
    GRPDOWNLOADEDVERSIONTYPE g;
    // Filled with a known letter so that the refused call below can be shown to have left the
    // bytes alone.
    std::memset(static_cast<void*>(&g), 'x', sizeof g);
    // The size is right and only the version is wrong, so the refusal rests on the version.
    g.VERSIONNO = 2;
    g.GROUPSIZE = 162;
    // Both texts are longer than their fields: 19 characters for the 14 of LATESTVERSION and 200
    // for the 120 of PRODUCTWEBPAGEURL.
    const VersionState known{.latest = "3.02.06.01.77.88.99",
                             .effectiveDate = 81234,
                             .homePage = std::string(200, 'h'),
                             .downloadDate = 81300,
                             .downloadTime = 1};
    EXPECT_EQ(downloadedVersionInfo(known, "3.02.05.09", g), 0);
    EXPECT_EQ(g.LATESTVERSION.raw(), std::string(14, 'x'));

    g.VERSIONNO = 1;
    EXPECT_EQ(downloadedVersionInfo(known, "3.02.05.09", g), 1);
    EXPECT_EQ(g.LATESTVERSION.str(), "3.02.06.01.77.");
    EXPECT_EQ(g.PRODUCTWEBPAGEURL.str(), std::string(120, 'h'));
    // The unary plus hands the macro a copy. The group is packed, so this field lies unaligned at
    // offset 19 and cannot be bound to the reference the macro takes.
    EXPECT_EQ(+g.VERSIONEFFECTIVEDATE, 81234);
    EXPECT_EQ(+g.DATETHISWASDOWNLOADED, 81300);
    EXPECT_EQ(g.THISVERSION.str(), "3.02.05.09");
    EXPECT_EQ(g.ISSUPERSEDED, 4) << "the cut text 3.02.06.01.77. leads at every step";

    // Nothing known also returns 0, but unlike a refused group this one is cleared of the earlier
    // answer while its version and size stay.
    EXPECT_EQ(downloadedVersionInfo({}, "3.02.05.09", g), 0);
    EXPECT_EQ(+g.VERSIONNO, 1);
    EXPECT_EQ(+g.GROUPSIZE, 162);
    EXPECT_EQ(g.LATESTVERSION.str(), "");
    EXPECT_EQ(+g.VERSIONEFFECTIVEDATE, 0);
    EXPECT_EQ(g.ISSUPERSEDED, 0);
}

}  // namespace
}  // namespace qm::tether

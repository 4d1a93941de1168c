// Finding and opening the data at load, the exceptions file and its recovery from the stored
// copy, the publication calls, the library information and the host's objects.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "sectorgrid/catalog/exceptions_seal.hpp"
#include "sectorgrid/catalog/zone_catalog.hpp"
#include "sectorgrid/src/exceptions.hpp"
#include "sectorgrid/src/trace.hpp"
#include "sectorgrid/tests/zone_fixture.hpp"
#include "testkit/broken_files.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"

namespace qm::sectorgrid {
namespace {

using fixture::aug2019;
using fixture::exceptionLine;
using fixture::LoadedFiles;
using fixture::loadLibrary;
using fixture::TraceLog;
using fixture::writeSealedExceptions;
using fixture::ZoneFiles;

// Shared starting data in which the answer shows its source: the matrix gives zone 8 from 606 to
// 900, while the exception gives zone 3 for 60600-60699 to 90000-90099 with mail type 01. A query
// from 60601 to 90001 therefore returns 3 when the exception applies and 8 when the matrix alone
// decides.
ZoneFiles smallFiles() {
    ZoneFiles f;
    f.name("606").name("900");
    f.matrix("606").put(900, 8, 2);
    f.exceptions = "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 3", "01");
    return f;
}

TEST(ZoneDataFolders, TheProgramFolderComesFirst) {
    testkit::TempFolder program, product;
    smallFiles().writeTo(program.path().string());
    ZoneFiles other = smallFiles();
    // matrix() hands back the row already there for 606 in set 1, so this changes the existing
    // entry for 900 and adds no second row.
    other.matrix("606").put(900, 5, 0);
    other.writeTo(product.path().string());
    TraceLog log;
    auto lib = loadLibrary(program.path().string(), product.path().string());
    TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90001");
    lib->computeZone(q);
    EXPECT_EQ(+q.ZONE, 3);  // the program folder's matrix and exceptions
    // The traced address is the file path followed by a backslash, an exclamation mark and the
    // table name. has() looks for a part of a line, so the prefix with the process number can be
    // left out here.
    EXPECT_TRUE(log.has("): GetZCTpsPath return normal path: " + program.file("ZoneChart.tps") +
                        "\\!ZoneChartMain"));
}

TEST(ZoneDataFolders, TheProductFolderServesWhenTheProgramFolderHasNoDataFile) {
    testkit::TempFolder program, product;
    smallFiles().writeTo(product.path().string());
    TraceLog log;
    auto lib = loadLibrary(program.path().string(), product.path().string());
    TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90001");
    lib->computeZone(q);
    EXPECT_EQ(+q.ZONE, 3);  // the exceptions file was looked for there as well
    EXPECT_EQ(lib->exceptionsPath(), product.file("ZcExceptions.txt"));
    EXPECT_TRUE(log.has("): GetZCTpsPath normal path NOT FOUND: " + program.file("ZoneChart.tps") +
                        "\\!ZoneChartMain"));
    EXPECT_TRUE(log.has("): GetZCTpsPath ActualProgFolder path: " + product.file("ZoneChart.tps") +
                        "\\!ZoneChartMain"));
    EXPECT_TRUE(log.has("): GetZcExceptionPath return path: " + product.file("ZcExceptions.txt")));
    EXPECT_TRUE(log.has("): Files are open without errors"));
}

TEST(ZoneDataFolders, ADataFileInNeitherFolderIsNotFoundAndNothingOpensInTheCurrentFolder) {
    testkit::TempFolder program, current;
    smallFiles().writeTo(current.path().string());  // a bare name must not find this one
    // The current folder belongs to the whole process, so it is saved here and put back before the
    // checks. Left changed, it would affect later tests and would still point into the temporary
    // folder when that goes out of scope.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(current.path());
    TraceLog log;
    auto lib = loadLibrary(program.path().string());
    TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90001");
    EXPECT_EQ(lib->computeZone(q), 0);
    // Asked while the current folder still holds a usable ZoneChart.tps, so a late open by bare
    // name in either call would show up as a success.
    ZCINFOTYP info{};
    EXPECT_EQ(lib->getZoneChartInfo(info), 0);
    std::filesystem::current_path(cwd);
    // The failure blames the file, not the ZIP Codes.
    EXPECT_EQ(q.FAILUREMSG.str(),
              "ZC Err #3: The zone data file " + program.file("ZoneChart.tps") + " is missing");
    EXPECT_EQ(info.ERRORDIAGSTRING.str(), "2 - File Not Found");
    EXPECT_EQ(+info.PUBLICATIONDATEHIGH, 0);
    EXPECT_EQ(lib->exceptionCount(), 0u);
    EXPECT_TRUE(log.has("): GetZCTpsPath return NOT FOUND path: ZoneChart.tps"));
    EXPECT_TRUE(log.has("): Error opening ZoneChartMain: 2 - File Not Found"));
    EXPECT_TRUE(log.has("): Error opening ZControl: 2 - File Not Found"));
    EXPECT_TRUE(log.has("): Error opening ZSCFNames: 2 - File Not Found"));
    EXPECT_TRUE(log.has("): *** Error Loading Exception Queue ***"));
    EXPECT_TRUE(log.has("): Error opening files"));
}

TEST(ZoneDataLoad, TracesTheLoadInOrder) {
    // The log has to exist before LoadedFiles, whose constructor runs the whole load; made
    // afterwards it would miss these lines.
    TraceLog log;
    LoadedFiles lf(smallFiles());
    const std::vector<std::string> expected = {"): Program Setup",
                                               "): Before Open Files",
                                               "): Begin opening files",
                                               "): Start Loading Exception Queue from Text File",
                                               "): Exception Set Number: 1",
                                               "): Finished Loading Exception Queue - 1",
                                               "): Files are open without errors",
                                               "): After Open Files"};
    size_t at = 0;
    // Matches the expected lines as a subsequence: the index moves on only when the next expected
    // line turns up, so other lines may stand in between but a swapped pair leaves the index short
    // of the end.
    for (const auto& line : log.lines) {
        if (at < expected.size() && line == traceLine(expected[at])) {
            ++at;
        }
    }
    // The index cannot pass the size of the list, so on a failure it points at the first expected
    // line that was not seen in its place.
    EXPECT_EQ(at, expected.size()) << "missing " << expected[std::min(at, expected.size() - 1)];
    // The texts begin with "): " because they close the bracket opened by the prefix. With process
    // number 1234 the line reads "(QM)(ZonesDLL) Info (PID = 1234): Program Setup".
    EXPECT_EQ(traceLine("): Program Setup"),
              "(QM)(ZonesDLL) Info (PID = " + std::to_string(getpid()) + "): Program Setup");
}

TEST(ZoneExceptionRecovery, NewExceptionsWritesTheStoredCopyBeforeLoading) {
    ZoneFiles f = smallFiles();
    // The stored copy carries its seal line, because a load refuses text without one. The
    // comparison below expects the recovered file to match it byte for byte, seal included.
    const std::string text = zones::sealExceptions(f.exceptions);
    f.data.storedExceptions = {{"ZcExceptions.txt", text}, {"other", "Set 9\r\n"}};
    // With empty text writeTo creates no ZcExceptions.txt, which is the state recovery starts
    // from. The stored entry named "other" must not be picked in place of the one with the file's
    // name.
    f.exceptions.clear();
    TraceLog log;
    LoadedFiles lf(f, {"/NewExceptions"});
    EXPECT_EQ(testkit::readFile(lf.dir.file("ZcExceptions.txt")), text);
    EXPECT_EQ(lf.library->exceptionCount(), 1u);
    EXPECT_TRUE(log.has("): Exceptions file not found - trying to recover...Done."));
}

TEST(ZoneExceptionRecovery, WithoutTheSwitchNothingIsRecovered) {
    ZoneFiles f = smallFiles();
    f.data.storedExceptions = {{"ZcExceptions.txt", zones::sealExceptions(f.exceptions)}};
    f.exceptions.clear();
    TraceLog log;
    LoadedFiles lf(f);
    EXPECT_FALSE(std::filesystem::exists(lf.dir.file("ZcExceptions.txt")));
    EXPECT_EQ(lf.library->exceptionCount(), 0u);
    EXPECT_FALSE(log.has("recover"));
    // The computation still runs; no exception applies.
    EXPECT_EQ(+lf.compute("60601", "90001").ZONE, 8);
}

TEST(ZoneExceptionRecovery, AnEmptyOrMissingCopyAndAFailedWriteAreTracedAndTheLoadGoesOn) {
    // Two ways of having nothing to recover: an entry under the right name with empty text, and no
    // entry at all. Both must give the same trace, and the load must still reach its last step.
    for (const bool empty : {true, false}) {
        ZoneFiles f = smallFiles();
        f.exceptions.clear();
        if (empty) {
            f.data.storedExceptions = {{"ZcExceptions.txt", ""}};
        }
        TraceLog log;
        LoadedFiles lf(f, {"/NewExceptions"});
        EXPECT_TRUE(log.has("): Exceptions - not found - cannot retrieve from blob"));
        EXPECT_TRUE(log.has("): After Open Files"));
    }
    testkit::TempFolder program;
    ZoneFiles f = smallFiles();
    f.data.storedExceptions = {{"ZcExceptions.txt", zones::sealExceptions(f.exceptions)}};
    f.exceptions.clear();
    // The data file is written before the child starts, since the limit of zero bytes would stop
    // this write too.
    f.writeTo(program.path().string());
    // With every file limited to no bytes at all the recovered copy cannot be written.
    const int child = testkit::inChildWithFileLimit(0, [&] {
        TraceLog log;
        // Runs in the child process, so its findings come back through the returned number and not
        // through gtest checks, whose failures would stay in the child.
        auto lib = loadLibrary(program.path().string(), {}, {"/NewExceptions"});
        TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90001");
        const bool traced =
            log.has("): Exceptions file not found - cannot write the recovered copy: " +
                    program.file("ZcExceptions.txt"));
        // The conditional binds more loosely than &&, so 0 is returned when all three hold: the
        // failed write was traced, no exception was loaded, and the computation still succeeded
        // from the matrix.
        return traced && lib->exceptionCount() == 0 && lib->computeZone(q) == 1 ? 0 : 1;
    });
    EXPECT_EQ(child, 0);
    // A failed write must not leave an empty or partial file behind, which a later load would find
    // in place of a missing one.
    EXPECT_FALSE(std::filesystem::exists(program.file("ZcExceptions.txt")));
}

TEST(ZoneExceptionFile, SetLinesBlankLinesAndColumns) {
    // Each exception line is four ZIP Codes of five characters, two for the zone and two for the
    // mail type. Lines before the first set line belong to set 0, and a blank line or a set line
    // without a number goes back to set 0: the line for 30000 follows a blank one and is expected
    // in set 0, not 7. "Set07" reads as 7, text far behind the number is ignored, and the zone
    // "xx" becomes 0.
    const std::string text =
        exceptionLine("00100", "00199", "90000", "90099", " 4", "01") + "Set 7\r\n" +
        exceptionLine("10000", "10099", "20000", "20099", "12", "02") + "\r\n" +
        exceptionLine("30000", "30099", "40000", "40099", "xx", "01") +
        "Set07\n" +  // a bare line feed ends a line as well
        exceptionLine("50000", "50099", "60000", "60099", " 5", "01") + "Set  \r\n" +
        exceptionLine("70000", "70099", "80000", "80099", " 6", "01") + "Set 3" +
        std::string(40, ' ') + "ignored\r\n" +
        exceptionLine("11111", "11111", "22222", "22222", " 1", "01");
    TraceLog log;
    const auto list = ExceptionList::parse(text);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->count(), 6u);
    struct Want {
        int set;
        const char* origStart;
        const char* destEnd;
        int zone;
        const char* mailType;
    } want[] = {
        {0, "00100", "90099", 4, "01"}, {0, "30000", "40099", 0, "01"},
        {0, "70000", "80099", 6, "01"}, {3, "11111", "22222", 1, "01"},
        {7, "50000", "60099", 5, "01"}, {7, "10000", "20099", 12, "02"},
    };
    // The entries come out sorted, not in file order: by set first, and within set 7 the line with
    // mail type 01 (50000) stands before the one with 02 (10000), although the latter comes first
    // both in the file and by ZIP Code.
    for (size_t i = 0; i < std::size(want); ++i) {
        const ZoneException& e = list->entries()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.set, want[i].set);
        EXPECT_EQ(e.origStart.str(), want[i].origStart);
        EXPECT_EQ(e.destEnd.str(), want[i].destEnd);
        EXPECT_EQ(e.zone, want[i].zone);
        EXPECT_EQ(e.mailType.str(), want[i].mailType);
    }
    EXPECT_TRUE(log.has("): Exception Set Number: 7"));
    EXPECT_TRUE(log.has("): Exception Set Number: 3"));
    // Empty text gives no list at all, which a caller can tell apart from a list with no entries.
    EXPECT_FALSE(ExceptionList::parse("").has_value());
}

TEST(ZoneExceptionFile, ReloadingReplacesTheQueueAndAnEmptyFileLoadsNothing) {
    LoadedFiles lf(smallFiles());
    ASSERT_EQ(lf.library->exceptionCount(), 1u);
    const std::string path = lf.dir.file("ZcExceptions.txt");
    // Both lines cover the same ranges and differ in zone and mail type, so both are kept. A count
    // of 2 and not 3 shows that the earlier queue was replaced, not added to.
    writeSealedExceptions(path, "Set 1\r\n" +
                                    exceptionLine("60600", "60699", "90000", "90099", " 3", "01") +
                                    exceptionLine("60600", "60699", "90000", "90099", " 4", "02"));
    // This call returns 0 for success and 1 for failure, the reverse of computeZone and getSetId,
    // which return 1 when they succeed.
    EXPECT_EQ(lf.library->loadQueueFromText(), 0);
    EXPECT_EQ(lf.library->exceptionCount(), 2u);
    testkit::writeFile(path, "");
    TraceLog log;
    EXPECT_EQ(lf.library->loadQueueFromText(), 1);
    // A load that finds nothing also drops what was loaded before, so old exceptions do not stay
    // in force after the file is emptied.
    EXPECT_EQ(lf.library->exceptionCount(), 0u);
    EXPECT_TRUE(log.has("): No Records found in Exception File"));
    std::filesystem::remove(path);
    EXPECT_EQ(lf.library->loadQueueFromText(), 1);
}

// Computations read the tables without a lock, each thread its own copy of the newest: a
// reload, a close and a library made anew must each reach every thread at its next call.
TEST(ZoneExceptionFile, EveryThreadComputesWithTheTablesInForceAtItsCall) {
    LoadedFiles lf(smallFiles());
    // Runs one computation on a fresh thread. The join comes before the read of zone, so there is
    // no race on it, and -1 would show that the thread had stored no answer.
    const auto zoneOnOtherThread = [&] {
        int16_t zone = -1;
        std::thread([&] { zone = lf.compute("60601", "90001").ZONE; }).join();
        return zone;
    };
    // Makes this thread take its copy of the tables before the reload below; without an earlier
    // call there would be no outdated copy for the later checks to catch.
    ASSERT_EQ(+lf.compute("60601", "90001").ZONE, 3);
    ASSERT_EQ(zoneOnOtherThread(), 3);
    const std::string path = lf.dir.file("ZcExceptions.txt");
    writeSealedExceptions(
        path, "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 6", "01"));
    // The reload happens on a thread that ends at once, so the main thread can learn of it only
    // through what the library shares between threads, not through anything local to the thread
    // that loaded.
    std::thread([&] { EXPECT_EQ(lf.library->loadQueueFromText(), 0); }).join();
    EXPECT_EQ(+lf.compute("60601", "90001").ZONE, 6) << "the reload made on another thread";
    EXPECT_EQ(zoneOnOtherThread(), 6);
    testkit::writeFile(path, "");
    EXPECT_EQ(lf.library->loadQueueFromText(), 1);
    EXPECT_EQ(+lf.compute("60601", "90001").ZONE, 8) << "the matrix zone, no exceptions left";

    lf.library->closeFiles();
    // After the close a computation must fail and leave the name blank, even though this thread
    // computed successfully with the same tables just before.
    const TYPZCQUERY closed = lf.compute("60601", "90001");
    EXPECT_EQ(+closed.ISSUCCESSFUL, 0);
    EXPECT_EQ(closed.FROMSCFNAME.str(), "");

    // A library made where the last one stood is not read through the last one's tables.
    ZoneFiles other = smallFiles();
    other.matrix("606").put(900, 5, 0);
    // This exception does not cover the query, so the right answer is the new matrix zone 5; the 8
    // or 3 of the earlier tables would show that a thread's old copy was still in use.
    other.exceptions = "Set 1\r\n" + exceptionLine("10000", "10099", "20000", "20099", " 1", "01");
    for (int round = 0; round < 3; ++round) {
        // The old library is destroyed before the new one is made, so the new one may get the same
        // address. A plain assignment would build the new one while the old still lives, and the
        // two could not share an address. The rounds repeat the chance of reuse.
        lf.library.reset();
        other.writeTo(lf.dir.path().string());
        lf.library = loadLibrary(lf.dir.path().string(), {});
        EXPECT_EQ(+lf.compute("60601", "90001").ZONE, 5) << round;
    }
}

// The assignment replaces the publication the fixture starts with, so nothing is in force before 1
// January 2022. The middle numbers, 4 and 5, are the name sets; the fixture files its names under
// set 1, so neither set has names of its own.
ZoneFiles twoPublications() {
    ZoneFiles f = smallFiles();
    f.data.publications = {{1, 4, 1, rt::date(1, 1, 2022)}, {2, 5, 3, rt::date(7, 1, 2022)}};
    return f;
}

TEST(ZonePublicationCalls, ThePublicationInForceOnADate) {
    LoadedFiles lf(twoPublications());
    struct Case {
        int32_t date;
        int32_t publication;
    } cases[] = {
        {rt::date(6, 30, 2022), rt::date(1, 1, 2022)},
        {rt::date(7, 1, 2022), rt::date(7, 1, 2022)},
        {rt::date(12, 31, 2021), 0},
    };
    // A publication is in force from its starting day: 1 July 2022 already gives the second one,
    // 30 June still the first, and a date before the first gives 0.
    for (const Case& c : cases) {
        EXPECT_EQ(lf.library->publicationDate(c.date), c.publication);
    }
    TYPSETID s{rt::date(6, 30, 2022), 0, 0, 0, 0};
    ASSERT_EQ(lf.library->getSetId(s), 1);
    EXPECT_EQ(+s.PUBLICATIONDATE, rt::date(1, 1, 2022));
    EXPECT_EQ(+s.LZCID, 1);
    EXPECT_EQ(+s.LEXID, 1);
    EXPECT_EQ(+s.LSCFID, 4);  // reported, though names always come from set 1
    // The values 11 to 14 are markers: when no publication covers the date, the call returns 0 and
    // must leave the caller's output fields as they were.
    TYPSETID none{rt::date(12, 31, 2021), 11, 12, 13, 14};
    EXPECT_EQ(lf.library->getSetId(none), 0);
    EXPECT_EQ(+none.PUBLICATIONDATE, 11);
    EXPECT_EQ(+none.LSCFID, 14);
    // 2 July 2022 falls in the second publication, whose name set is 5, yet the name of set 1 is
    // found. The result joins the name and the state with a comma.
    EXPECT_EQ(lf.compute("60601", "90001", rt::date(7, 2, 2022)).FROMSCFNAME.str(), "ZIP 606, ST");
}

TEST(ZoneChartInfo, VersionPublicationsAndExceptions) {
    LoadedFiles two(twoPublications());
    ZCINFOTYP info{};
    EXPECT_EQ(two.library->getZoneChartInfo(info), 1);
    // The high date is the start of the latest publication and the low date the start of the
    // earliest. With one publication the start goes into the high field and the low field stays 0,
    // as the second half checks.
    EXPECT_EQ(+info.PUBLICATIONDATEHIGH, rt::date(7, 1, 2022));
    EXPECT_EQ(+info.PUBLICATIONDATELOW, rt::date(1, 1, 2022));
    EXPECT_EQ(+info.EXCEPTIONS, 1);
    EXPECT_EQ(info.ZCDLLVERSION.str(), "20.22.07.10");
    EXPECT_EQ(info.ZCCOMPILEDATE.str(), "2022-06-23");

    ZoneFiles f = smallFiles();
    // A set line without exceptions is enough for the call to return 0 with a message, yet the
    // publication date is still filled in, so a return of 0 does not mean that the fields are
    // empty.
    f.exceptions = "Set 1\r\n";
    LoadedFiles one(f);
    ZCINFOTYP single{};
    EXPECT_EQ(one.library->getZoneChartInfo(single), 0);
    EXPECT_EQ(single.ERRORDIAGSTRING.str(), "Exception file: No records");
    EXPECT_EQ(+single.PUBLICATIONDATEHIGH, aug2019());
    EXPECT_EQ(+single.PUBLICATIONDATELOW, 0);  // a single publication
}

TEST(ZoneChartInfo, AMatrixTableThatFailedAtLoadIsOpenedByTheInfoCall) {
    testkit::TempFolder program;
    TraceLog log;
    auto lib = loadLibrary(program.path().string());
    // The data file appears only after the load has looked for it; written earlier, it would have
    // been found and this case would not arise.
    smallFiles().writeTo(program.path().string());
    // The address was resolved at load, when the file was missing: it stays not found.
    ZCINFOTYP info{};
    EXPECT_EQ(lib->getZoneChartInfo(info), 0);
    EXPECT_EQ(info.ERRORDIAGSTRING.str(), "2 - File Not Found");
}

TEST(ZoneLibraryHost, OnlyTheFirstInitAdoptsTheHostsObjects) {
    testkit::TempFolder program;
    auto lib = loadLibrary(program.path().string());
    win::ErrorClass ownError;
    win::WindowSettings settings(program.file("Host.ini"));
    win::ErrorClass later;
    // Setting up the library does not count as the host's init; only hostInit changes this state.
    EXPECT_FALSE(lib->initialised());
    lib->hostInit(&ownError, nullptr);
    // The second call is ignored as a whole. It does not even supply the settings object that the
    // first call left null, which is why the settings path checked below is empty and not that of
    // Host.ini.
    lib->hostInit(&later, &settings);
    EXPECT_TRUE(lib->initialised());
    EXPECT_EQ(&lib->errorObject(), &ownError);
    EXPECT_TRUE(lib->settingsObject().path().empty());  // still the library's own
    EXPECT_FALSE(lib->killed());
    lib->hostKill();
    EXPECT_TRUE(lib->killed());
}

// A zone data file that cannot serve is named with what is wrong with it: in the failure of
// each computation (not "not a legal ZIP") and, once, to the user at the first computation.
TEST(ZoneDataProblems, AFileThatCannotServeIsNamedNotTheZipCode) {
    testkit::TempFolder soundFolder;
    smallFiles().writeTo(soundFolder.path().string());
    // The broken files are derived from the bytes of a sound one and the name of its main table.
    // Each case then writes its own file through make and states the words expected after the
    // path.
    const std::vector<testkit::BrokenDataFile> cases = testkit::brokenDataFiles(
        testkit::readFile(soundFolder.file("ZoneChart.tps")), zones::zoneChartMainSchema().name);
    for (const testkit::BrokenDataFile& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempFolder program;
        c.make(program.file("ZoneChart.tps"));
        // A sealed set without exceptions is a sound file, so the one message counted below can
        // come from the data file alone.
        writeSealedExceptions(program.file("ZcExceptions.txt"), "Set 1\r\n");
        auto lib = loadLibrary(program.path().string());
        const std::string named =
            "The zone data file " + program.file("ZoneChart.tps") + " " + c.fault;
        EXPECT_TRUE(lib->problemOf().starts_with(named)) << lib->problemOf();
        rt::HookRecorder hooks;
        // The second round separates the two duties: the failure text is given at both
        // computations, while the message to the user must not be repeated.
        for (int i = 0; i < 2; ++i) {
            TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90001");
            EXPECT_EQ(lib->computeZone(q), 0);
            EXPECT_EQ(q.FAILUREMSG.str(), "ZC Err #3: " + lib->problemOf());
        }
        ASSERT_EQ(hooks.messages().size(), 1u) << "once";
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the text begins with these words.
        EXPECT_EQ(
            hooks.messages()[0].text.rfind(lib->problemOf() + ".\n\nNo zone can be computed", 0),
            0u)
            << hooks.messages()[0].text;
        EXPECT_NE(hooks.messages()[0].text.find("README"), std::string::npos);
    }
    // A sound file: nothing to say, and a ZIP Code the chart lacks is what the failure names.
    LoadedFiles lf(smallFiles());
    EXPECT_EQ(lf.library->problemOf(), "");
    // The small files hold nothing for prefix 123, so the lookup itself fails while the data file
    // has no fault to report.
    EXPECT_EQ(lf.compute("60601", "12345").FAILUREMSG.str(), "ZC Err #3: Table lookup I/O error");
}

// Every way the builder's exceptions file can be damaged by a byte or cut short, each refused
// whole and said, never read as a set without exceptions: the shipped file holds none, so a
// damaged copy otherwise reads as a sound one ("Set 0", "Set", "Set\0 1").
TEST(ZoneDataProblems, EveryDamageOfTheBuildersExceptionsFileIsRefused) {
    const std::string built = zonebuild::shippedExceptionsText();
    const std::string oneException =
        "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 3", "01");
    // A file that does hold an exception is damaged as well, because there a cut or a changed byte
    // could lose or alter a real entry and still leave lines that read well.
    const std::string withExceptions = zones::sealExceptions(oneException);
    struct Damaged {
        std::string name;
        std::string text;
    };
    std::vector<Damaged> cases;
    for (const std::string& sound : {built, withExceptions}) {
        // Starts at 1 because a cut to nothing is an empty file, which has a fault of its own in
        // the next test, and stops short of the full size, which would be the sound file.
        for (size_t n = 1; n < sound.size(); ++n) {
            cases.push_back({"cut to " + std::to_string(n), sound.substr(0, n)});
        }
        for (size_t at = 0; at < sound.size(); ++at) {
            for (const char by : {'0', '1', '\0', 'x', ' ', '\n'}) {
                std::string text = sound;
                // Putting in the byte that is already there would give the sound text, which must
                // load, so that case is left out. The positions include the seal line, so damage
                // to the seal itself is tried too.
                if (text[at] != by) {
                    text[at] = by;
                    // The byte is named by its number, since a NUL or a line feed would not show
                    // in the output: 'x' appears as 120.
                    cases.push_back(
                        {"byte " + std::to_string(at) + " made " + std::to_string(+by), text});
                }
            }
        }
        cases.push_back({"a line more", sound + "Set 2\r\n"});
    }
    ZoneFiles f = smallFiles();
    f.exceptions = oneException;
    LoadedFiles lf(f);
    // Shows first that the undamaged file loads with its exception, so the refusals below come
    // from the damage and not from the setup.
    ASSERT_EQ(lf.library->exceptionsFault(), "");
    ASSERT_EQ(lf.library->exceptionCount(), 1u) << "the sealed file as its builder writes it";
    const std::string path = lf.dir.file("ZcExceptions.txt");
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::writeFile(path, c.text);
        EXPECT_EQ(lf.library->loadQueueFromText(), 1);
        EXPECT_NE(lf.library->exceptionsFault(), "");
        EXPECT_EQ(lf.library->exceptionCount(), 0u);
    }
    // One library serves all the cases, so a sound file at the end must clear the last fault. The
    // load returns 0 although this file holds no exceptions: success means a sound file, not a
    // filled queue.
    testkit::writeFile(path, built);
    EXPECT_EQ(lf.library->loadQueueFromText(), 0) << lf.library->exceptionsFault();
    EXPECT_EQ(lf.library->exceptionsFault(), "");
}

TEST(ZoneDataProblems, AnExceptionsFileThatIsMissingOrNoneIsNamedAndLoadsNothing) {
    std::string random(100 * 1024, '\0');
    uint32_t x = 12345;
    // A fixed starting value gives the same bytes on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and bits 16 to 23 are taken because the lowest bits
    // of such a generator repeat after short cycles.
    for (char& ch : random) {
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>(x >> 16);
    }
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file
        std::string fault;
    };
    const std::string unsealed = "is not as its builder made it: its first line is no seal";
    const Case cases[] = {
        {"missing", std::nullopt, "is missing"},
        {"random bytes", random, unsealed},
        {"random bytes under a seal", zones::sealExceptions(random),
         "is no zone exceptions file (line "},  // the line varies
        {"a line of words",
         zones::sealExceptions("Set 1\r\n" +
                               exceptionLine("60600", "60699", "90000", "90099", " 3", "01") +
                               "these are no exceptions\r\n"),
         "is no zone exceptions file (line 3 holds no ZIP Code ranges)"},
        {"empty", std::string(), "is empty"},
        {"nothing under its seal", zones::sealExceptions(""), "is empty"},
        {"no exceptions", zones::sealExceptions("Set 1\r\n"), ""},
        {"as its builder writes it", zonebuild::shippedExceptionsText(), ""},
        {"a damaged seal", "#Seal 0123456789abcdef\r\nSet 1\r\n",
         "is damaged: its content differs from what its builder made"},
        // Forms the builder never writes, each of which would read as a sound file without
        // exceptions, as the shipped one is.
        {"set 1 without its seal", std::string("Set 1\r\n"), unsealed},
        {"set 0 without its seal", std::string("Set 0\r\n"), unsealed},
        {"a set cut short", std::string("Set"), unsealed},
        {"a NUL in the set line", std::string("Set\0 1\r\n", 8), unsealed},
        {"a mistyped set line", std::string("Sxt 1\r\n"), unsealed},
        {"exceptions without their seal",
         "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 3", "01"), unsealed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneFiles f = smallFiles();
        f.exceptions.clear();
        testkit::TempFolder program;
        f.writeTo(program.path().string());
        // The text is written exactly as given, with no seal added, and the missing case writes no
        // file. The fixture's own exceptions were cleared above so that writeTo leaves none
        // behind.
        if (c.text) {
            testkit::writeFile(program.file("ZcExceptions.txt"), *c.text);
        }
        // The recorder is in place before the load, so a message shown too early would be caught
        // as well.
        rt::HookRecorder hooks;
        auto lib = loadLibrary(program.path().string());
        EXPECT_TRUE(hooks.messages().empty()) << "nothing said before the first computation";
        // The fault begins with the case's words (all of them but for the random bytes).
        EXPECT_EQ(lib->exceptionsFault().rfind(c.fault, 0), 0u) << lib->exceptionsFault();
        // An empty fault is a prefix of anything, so the check above proves nothing for the sound
        // cases; this one demands that they report no fault and that the others do.
        EXPECT_EQ(lib->exceptionsFault().empty(), c.fault.empty()) << lib->exceptionsFault();
        EXPECT_EQ(lib->exceptionCount(), 0u) << "never half-read";
        TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90001");
        // A refused exceptions file does not stop the computation, unlike a data file that cannot
        // serve: the call succeeds and the user is told once.
        EXPECT_EQ(lib->computeZone(q), 1) << "the matrix alone";
        if (c.fault.empty()) {
            EXPECT_TRUE(hooks.messages().empty());
            continue;
        }
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(
            hooks.messages()[0].text.rfind(
                "The zone exceptions file " + program.file("ZcExceptions.txt") + " " + c.fault, 0),
            0u)
            << hooks.messages()[0].text;
    }
}

}  // namespace
}  // namespace qm::sectorgrid

/*
 * Drives the engine through its start with rate files built for each case in a temporary folder,
 * and checks what it then reports. A case writes a file, hands its path to startWith, and asks in
 * turn the rate case check, the file's fault, the count of open tables or a one-pound Media
 * rating. The engine and the agreement tariff are single instances shared by the process, so a
 * test has to call startWith itself before it relies on any table. The last test covers the host's
 * start and stop calls, which work once per process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/core/agreement_tariff.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/broken_files.hpp"
#include "testkit/files.hpp"
#include "testkit/rate_file.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff {
namespace {

using testkit::day;

// The success field starts at 7, neither of the values 0 and 1 the tests expect, so a call that
// never writes it cannot pass for an answer. The return value must equal the field after the call.
RATECASECHECK check() {
    RATECASECHECK c{};
    c.ISTESTRATESUCCESS = 7;
    const uint8_t result = TARIFF_CHECKRATECASE(&c);
    EXPECT_EQ(result, +c.ISTESTRATESUCCESS);
    return c;
}

// These fields describe the engine, not the file: the same values are expected with no file at all
// and with a file whose newest rate case is RATE027.
void expectEngineFields(const RATECASECHECK& c) {
    EXPECT_EQ(c.RERATECASESTRING.view(), "RATE028");
    EXPECT_EQ(+c.RCEFFECTIVEDATE, 80913);
    EXPECT_EQ(c.RCEFFECTIVEDATESTRING.view(), "2022-07-10");
    EXPECT_EQ(c.REDLLVERSION.view(), "20.21.25.01");
    EXPECT_EQ(c.RECOMPILEDATE.view(), "2022-06-23");
}

// Builds the query without rating it, so that a test can check the return value of
// TARIFF_COMPUTERATE as well as the query.
TYPRTQUERYDATA mediaPiece() {
    testkit::Piece p;
    p.weight = 1.0;
    return testkit::query(p);
}

TEST(EngineStartup, DataFileBesideTheProgram) {
    // The link resolves to the running test binary, so the expected folder is the program's own
    // and not the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(Engine::defaultDataFilePath(), (exe.parent_path() / "Schedula.Tps").string());
}

TEST(EngineStartup, SettingsFileInTheSettingsFolder) {
    const testkit::TempFolder folder;
    // Points the settings folder into the temporary one, so the expected path does not depend on
    // the account that runs the test.
    const testkit::ScopedEnv xdg("XDG_CONFIG_HOME", folder.path().string());
    EXPECT_EQ(Engine::instance().settingsFilePath(),
              (folder.path() / "quillmark" / "TariffCore.ini").string());
}

// RateRow::kMaxBytes has to hold the longest record of the catalogue. A field that widens a table
// past it fails here by the table's name, and the limit must then grow with it.
TEST(EngineStartup, EveryRecordFitsTheRowCopy) {
    for (const RateTable& t : rateTables()) {
        EXPECT_LE(static_cast<size_t>(t.schema.recordSize()), RateRow::kMaxBytes) << t.schema.name;
    }
}

TEST(EngineStartup, MissingDataFileIsReportedNotFatal) {
    testkit::TempFolder folder;
    Engine::instance().startWith(folder.file("Schedula.Tps"));
    EXPECT_EQ(Engine::instance().openTableCount(), 0);

    // Without a file the check still answers: success 0, the file layer's code and text, and
    // "Unknown" for the file's rate case.
    const RATECASECHECK c = check();
    EXPECT_EQ(+c.ISTESTRATESUCCESS, 0);
    EXPECT_EQ(c.ERRORDIAGSTRING.view(), "2 - File Not Found");
    EXPECT_EQ(c.TPSRATECASESTRING.view(), "Unknown");
    expectEngineFields(c);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Schedula.Tps")));  // never created

    // A failed read shows twice: the call returns 0 and the query carries -18.
    TYPRTQUERYDATA q = mediaPiece();
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    const std::string diag(q.H_ERRORDIAGNOSTIC.view());
    // Only the prefix and the table's tag are fixed here; the file layer's text between them is
    // left open. Searching backwards from position 0 can match at the start only.
    EXPECT_EQ(diag.rfind("I/O Error: ", 0), 0u) << diag;
    EXPECT_TRUE(diag.ends_with(" [Media:Mail]")) << diag;
}

TEST(EngineStartup, CheckAgainstTheNewestRowsOfTheFile) {
    testkit::TempFolder folder;
    struct Case {
        const char* newest;
        uint8_t success;
        const char* diag;
    };
    // Both files hold the same set of tables and differ in the newest retail letter rate case.
    // RATE027 therefore fails on the comparison alone, and the text names both sides.
    for (const Case& c : {Case{"RATE027", 0, "DLL is RATE028 and schedula.tps is RATE027"},
                          Case{"RATE028", 1, ""}}) {
        const std::string file = folder.file(std::string(c.newest) + ".tps");
        testkit::writeRateFile(file, testkit::everyTable({testkit::retailLetterTable(c.newest),
                                                          testkit::mediaTable()}));
        Engine::instance().startWith(file);
        const RATECASECHECK r = check();
        EXPECT_EQ(+r.ISTESTRATESUCCESS, c.success);
        EXPECT_EQ(r.TPSRATECASESTRING.view(), c.newest);
        EXPECT_EQ(r.ERRORDIAGSTRING.view(), c.diag);
        expectEngineFields(r);
        // The check opens the table itself when it is closed, and leaves it open.
        TARIFF_EPILOGUE();
        EXPECT_EQ(check().ISTESTRATESUCCESS, c.success);
        EXPECT_TRUE(Engine::instance().isOpen("FCM$RetlLetter"));
    }
}

TEST(EngineStartup, DamagedOrIncompleteFile) {
    testkit::TempFolder folder;
    const std::string damaged = folder.file("Schedula.Tps");
    // The file exists but is no data file, which must give code 36 and not the 2 of a missing
    // file.
    std::ofstream(damaged) << std::string(4096, 'x');
    Engine::instance().startWith(damaged);
    RATECASECHECK c = check();
    EXPECT_EQ(+c.ISTESTRATESUCCESS, 0);
    EXPECT_EQ(c.ERRORDIAGSTRING.view(), "36 - Invalid Data File");
    TYPRTQUERYDATA q = mediaPiece();
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);

    // A file without the retail letter table, and one whose table holds no rows.
    const std::string noTable = folder.file("media-only.tps");
    // A file that lacks the retail letter table gives the same code 2 as a file that is not there,
    // since the check looks for its rate case in that table.
    testkit::writeRateFile(noTable, {testkit::mediaTable()});
    Engine::instance().startWith(noTable);
    EXPECT_EQ(check().ERRORDIAGSTRING.view(), "2 - File Not Found");
    const std::string empty = folder.file("empty.tps");
    // With a header and no rows the table opens, but there is no newest row to read: code 33, and
    // the rate case stays "Unknown".
    testkit::writeRateFile(empty, {{"FCM$RetlLetter", "RTTBLCODE\tWEIGHT\n"}});
    Engine::instance().startWith(empty);
    c = check();
    EXPECT_EQ(+c.ISTESTRATESUCCESS, 0);
    EXPECT_EQ(c.ERRORDIAGSTRING.view(), "33 - Record Not Available");
    EXPECT_EQ(c.TPSRATECASESTRING.view(), "Unknown");

    // The newest rate case, but a table some family reads is missing or holds no rows: the
    // check names it instead of passing a file that fails the first rating of that family.
    struct Case {
        const char* without;
        std::vector<testkit::TableText> given;
        const char* diag;
    };
    // A missing table is named in brackets after the file layer's text, an empty one in a sentence
    // of its own. An empty first member leaves no table out.
    const Case cases[] = {
        {"Media", {}, "2 - File Not Found [Media]"},
        {"", {{"Media", "RTTBLCODE\tWEIGHT\n"}}, "No rows in table Media"},
        {"PrclSel$Grnd$Cubic", {}, "2 - File Not Found [PrclSel$Grnd$Cubic]"},
    };
    for (const Case& k : cases) {
        std::vector<testkit::TableText> given = k.given;
        // Gives the file the engine's own rate case, so the check gets past that comparison and
        // reaches the other tables; TPSRATECASESTRING is RATE028 although success is 0.
        given.push_back(testkit::retailLetterTable("RATE028"));
        const std::string file = folder.file(std::string("part-") + k.diag + ".tps");
        testkit::writeRateFile(file, testkit::everyTable(given, k.without));
        Engine::instance().startWith(file);
        c = check();
        EXPECT_EQ(+c.ISTESTRATESUCCESS, 0) << k.diag;
        EXPECT_EQ(c.ERRORDIAGSTRING.view(), k.diag);
        EXPECT_EQ(c.TPSRATECASESTRING.view(), "RATE028");
        // Asked again on the same open, the file says the same.
        EXPECT_EQ(check().ERRORDIAGSTRING.view(), k.diag);
    }
}

TEST(EngineStartup, SaysWhatIsWrongWithTheFileItself) {
    testkit::TempFolder folder;
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::optional<std::string> fault;
    };
    // A sound file built as the shipped one is, for every way a file can be broken.
    const std::string soundFile = folder.file("sound copy.tps");
    testkit::writeRateFile(soundFile,
                           testkit::everyTable({testkit::retailLetterTable("RATE028")}, ""));
    std::vector<Case> cases;
    // The broken variants are made from the bytes of the sound file, so each differs from a good
    // file by its own damage.
    for (const testkit::BrokenDataFile& b :
         testkit::brokenDataFiles(testkit::readFile(soundFile), "Media")) {
        cases.push_back({b.name, b.make, b.fault});
    }
    // Two cases are written directly: a whole file with an emptied table, and a sound one, which
    // must give no fault.
    cases.insert(cases.end(),
                 {
                     {"a table without rows",
                      [](const std::string& p) {
                          testkit::writeRateFile(
                              p, testkit::everyTable({{"Media", "RTTBLCODE\tWEIGHT\n"},
                                                      testkit::retailLetterTable("RATE028")},
                                                     ""));
                      },
                      "holds no rows in its table Media"},
                     {"sound",
                      [](const std::string& p) {
                          testkit::writeRateFile(
                              p, testkit::everyTable({testkit::retailLetterTable("RATE028")}, ""));
                      },
                      std::nullopt},
                 });
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name + ".tps");
        c.make(path);
        Engine::instance().startWith(path);
        const std::optional<std::string> fault = Engine::instance().fileFault();
        // A fault's words, and nothing but a qualifier after them ("is cut short: 8192 of ...").
        EXPECT_EQ(fault.has_value(), c.fault.has_value()) << c.name;
        if (fault && c.fault) {
            // Compares only as many characters as the expected words have; a fault shorter than
            // those words still fails.
            EXPECT_EQ(fault->substr(0, c.fault->size()), *c.fault) << c.name << ": " << *fault;
        }
    }
}

// Whichever tables of a file hold no rows, the first of them in the catalogue's order is named,
// the first table of the file and the last among them.
TEST(EngineStartup, TheFirstTableWithoutRowsIsNamed) {
    // Keeps the catalogue's order but only the tables the engine opens, as an empty table it never
    // opens is not expected to be named.
    std::vector<std::string> order;
    for (const RateTable& t : rateTables()) {
        if (t.opened_by_engine) {
            order.push_back(t.schema.name);
        }
    }
    // From four tables on, the front, second, middle and last positions used below name the tables
    // the cases mean, and no pair holds one table twice.
    ASSERT_GT(order.size(), 3u);
    // The last case lists the later table first, so naming the first of the list instead of the
    // first in the catalogue would fail.
    const std::vector<std::vector<std::string>> cases = {{order.front()},
                                                         {order.back()},
                                                         {order[order.size() / 2], order.back()},
                                                         {order.back(), order[1]}};
    testkit::TempFolder folder;
    int n = 0;
    for (const std::vector<std::string>& emptied : cases) {
        std::vector<testkit::TableText> tables =
            testkit::everyTable({testkit::retailLetterTable("RATE028")}, "");
        for (testkit::TableText& t : tables) {
            if (std::find(emptied.begin(), emptied.end(), t.first) != emptied.end()) {
                // Cuts the text after its first line break: "A\tB\n1\t2\n" becomes "A\tB\n", the
                // header without rows.
                t.second = t.second.substr(0, t.second.find('\n') + 1);
            }
        }
        const std::string path = folder.file("emptied " + std::to_string(++n) + ".tps");
        testkit::writeRateFile(path, tables);
        Engine::instance().startWith(path);
        // Picks the emptied table with the lowest position in the order; for the last table and
        // order[1] that is order[1].
        const std::string first = *std::min_element(
            emptied.begin(), emptied.end(), [&order](const std::string& a, const std::string& b) {
                return std::find(order.begin(), order.end(), a) <
                       std::find(order.begin(), order.end(), b);
            });
        EXPECT_EQ(Engine::instance().fileFault(), "holds no rows in its table " + first)
            << emptied.front();
    }
}

// The first table's handle is opened at start and every other table is checked beside it: a
// table laid out otherwise than the catalogue says is closed from the start, wherever it lies,
// and its reads fail, as a file that lacks it.
TEST(EngineStartup, ATableLaidOutOtherwiseIsClosedFromTheStart) {
    testkit::TempFolder folder;
    for (const char* const table : {"PERIOD$InCountyPerPiece", "Media", "SimpSamp$Prcl"}) {
        const std::string file = folder.file(std::string(table) + ".tps");
        testkit::writeRateFile(file, testkit::everyTable({testkit::mediaTable(),
                                                          testkit::retailLetterTable("RATE028")}));
        // Works on a copy of the catalogue's schema, shortened by its last field, and writes the
        // table anew in the file under the same name.
        qm::tps::TableSchema otherwise = findRateTableEntry(table)->schema;
        otherwise.fields.pop_back();
        ASSERT_TRUE(qm::tps::createTable(qm::tps::makeAddress(file, table), otherwise).ok());
        Engine::instance().startWith(file);
        EXPECT_FALSE(Engine::instance().isOpen(table));
        // One fewer than the 75 tables a start opens from a complete file: the odd table is closed
        // and the others are unaffected.
        EXPECT_EQ(Engine::instance().openTableCount(), 74) << table;
        const std::optional<std::string> fault = Engine::instance().fileFault();
        ASSERT_TRUE(fault.has_value()) << table;
        EXPECT_EQ(*fault, "holds its tables in another layout") << table;
        TYPRTQUERYDATA q = mediaPiece();
        // The query reads Media, so the rating fails only when Media is the closed table. The
        // string_view makes this a comparison of text, not of pointers.
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), std::string_view(table) == "Media" ? 0 : 1) << table;
    }
}

TEST(EngineStartup, OpensEveryTableButPndPeriod) {
    testkit::TempFolder folder;
    // A long folder name: addresses are never cut.
    const std::filesystem::path deep =
        folder.path() / std::string(150, 'd') / std::string(150, 'e');
    std::filesystem::create_directories(deep);
    const std::string file = (deep / "Schedula.Tps").string();
    std::vector<testkit::TableText> tables;
    // Each table gets only a header of its key fields, such as "RTTBLCODE\tWEIGHT\n". All 75 are
    // still expected to open, so opening needs neither rows nor the price columns.
    for (const RateTable& t : rateTables()) {
        std::string header;
        for (const std::string& k : t.schema.key) {
            header += (header.empty() ? "" : "\t") + k;
        }
        tables.push_back({t.schema.name, header.empty() ? "RTTBLCODE\n" : header + "\n"});
    }
    testkit::writeRateFile(file, tables);
    Engine::instance().startWith(file);

    const std::vector<std::string> addresses = Engine::instance().tableAddresses();
    // Addresses are listed for every catalogued table, PndPeriod included, although it is never
    // opened: 76 addresses against 75 open tables.
    ASSERT_EQ(addresses.size(), 76u);
    EXPECT_EQ(addresses.front(), file + "\\!PERIOD$InCountyPerPiece");
    EXPECT_EQ(addresses.back(), file + "\\!PndPeriod");
    EXPECT_EQ(Engine::instance().dataFilePath(), file);

    EXPECT_EQ(Engine::instance().openTableCount(), 75);
    EXPECT_FALSE(Engine::instance().isOpen("PndPeriod"));
    TARIFF_EPILOGUE();
    EXPECT_EQ(Engine::instance().openTableCount(), 0);
    TARIFF_EPILOGUE();  // closing closed tables does nothing
    TARIFF_INITIALIZE();
    EXPECT_EQ(Engine::instance().openTableCount(), 75);
    // A second initialize on open tables must leave the count at 75, neither adding handles nor
    // losing any.
    TARIFF_INITIALIZE();
    EXPECT_EQ(Engine::instance().openTableCount(), 75);
    EXPECT_FALSE(Engine::instance().isOpen("PndPeriod"));
}

// The first init is the only one that starts the agreement, so this test can pass once per
// process; repeated in the same process it fails at its first count.
TEST(EngineStartup, HostStartAndStopOncePerProcess) {
    AgreementTariff& agreement = AgreementTariff::instance();
    // Taken before the calls, so the checks measure the change and not the total.
    const int starts = agreement.starts();
    const int stops = agreement.stops();
    int errorObject = 0;
    int settingsObject = 0;

    TARIFFCORE_INIT(nullptr, nullptr);
    EXPECT_EQ(agreement.starts(), starts + 1);
    EXPECT_TRUE(agreement.running());
    EXPECT_EQ(Engine::instance().currentErrorObject(), nullptr);  // the engine's own

    TARIFFCORE_INIT(&errorObject, &settingsObject);  // ignored
    EXPECT_EQ(agreement.starts(), starts + 1);
    EXPECT_EQ(Engine::instance().currentErrorObject(), nullptr);
    EXPECT_EQ(Engine::instance().currentSettingsObject(), nullptr);

    TARIFFCORE_KILL();
    // The second kill must change nothing: stops rises by one for the pair.
    TARIFFCORE_KILL();
    EXPECT_EQ(agreement.stops(), stops + 1);
    EXPECT_FALSE(agreement.running());
    // A stop is final: starts stays at one more than before, so a host cannot start the agreement
    // again after the kill.
    TARIFFCORE_INIT(&errorObject, &settingsObject);
    EXPECT_EQ(agreement.starts(), starts + 1);
}

}  // namespace
}  // namespace qm::tariff

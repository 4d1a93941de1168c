// How the engine's row reads behave around the file: a damaged cell, a file someone in the
// process opens for writing, a file replaced whole, and ratings while the tables are reopened;
// reads made once and used across versions of the file, and how long the view of a row lasts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/hook_recorder.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/rate_file.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff {
namespace {

// A Media Mail parcel of whole pounds in RATE028, rated.
TYPRTQUERYDATA mediaParcel(double pounds) {
    testkit::Piece p;
    p.weight = pounds;
    TYPRTQUERYDATA q = testkit::query(p);
    TARIFF_COMPUTERATE(&q, 0);
    return q;
}

void execOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Replaces the file whole, by rename, as the suite replaces data files: one Media row of 1 lb
// at 5.01.
void replaceWithOneRow(const std::string& path) {
    testkit::writeRateFile(path, {{"Media",
                                   "RTTBLCODE\tWEIGHT\tSINGLEPIECE\tPRESORT:5DIGIT\tPRESORT:BASIC\n"
                                   "RATE028\t1\t5.01\t2.22\t2.77\n"}});
}

class EngineReads : public ::testing::Test {
  protected:
    void SetUp() override { testkit::writeRateFile(path_, {testkit::mediaTable()}); }
    void TearDown() override { Engine::instance().epilogue(); }

    testkit::TempFolder folder_;
    std::string path_ = folder_.file("Schedula.Tps");
};

TEST_F(EngineReads, ADamagedCellIsADamagedFileNeverAPrice) {
    execOn(path_,
           "UPDATE \"Media\" SET \"SINGLEPIECE\" = '4,16' WHERE \"RTTBLCODE\" = 'RATE028' "
           "AND \"WEIGHT\" = 2");
    Engine::instance().startWith(path_);
    const TYPRTQUERYDATA damaged = mediaParcel(2.0);
    EXPECT_EQ(+damaged.H_COMPLETIONCODE, -18);
    EXPECT_EQ(damaged.H_ERRORDIAGNOSTIC.view(), "I/O Error: Invalid Data File [Media:Mail]");
    EXPECT_EQ(+damaged.O_POSTAGE, 0.0);
    // The other rows of the table still price.
    const TYPRTQUERYDATA sound = mediaParcel(1.0);
    EXPECT_EQ(+sound.H_COMPLETIONCODE, 1);
    EXPECT_EQ(+sound.O_POSTAGE, 3.49);
}

TEST_F(EngineReads, APriceOutsideTheRateDataBoundsIsADamagedFileNeverAPrice) {
    struct Case {
        const char* cell;
        bool prices;
    };
    const Case cases[] = {
        {"-5", false},       {"-0.01", false}, {"1e300", false}, {"9e999", false},  // infinity
        {"10000.01", false}, {"10000", true},  {"0.5", true},
    };
    for (const Case& c : cases) {
        SetUp();
        execOn(path_, std::string("UPDATE \"Media\" SET \"SINGLEPIECE\" = ") + c.cell +
                          " WHERE \"RTTBLCODE\" = 'RATE028' AND \"WEIGHT\" = 2");
        Engine::instance().startWith(path_);
        const TYPRTQUERYDATA q = mediaParcel(2.0);
        if (c.prices) {
            EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << c.cell;
            EXPECT_EQ(+q.O_POSTAGE, std::stod(c.cell)) << c.cell;
            continue;
        }
        EXPECT_EQ(+q.H_COMPLETIONCODE, -18) << c.cell;
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), "I/O Error: Invalid Data File [Media:Mail]")
            << c.cell;
        EXPECT_EQ(+q.O_POSTAGE, 0.0) << c.cell;
        EXPECT_EQ(+mediaParcel(1.0).O_POSTAGE, 3.49) << c.cell << ": the other rows still price";
    }
}

TEST_F(EngineReads, RatingsFollowAChangeThroughAHandleOpenForWritingHere) {
    Engine::instance().startWith(path_);
    ASSERT_EQ(+mediaParcel(1.0).O_POSTAGE, 3.49);
    qm::tps::Table writer(*findRateTable("Media"));
    ASSERT_TRUE(writer.open(qm::tps::makeAddress(path_, "Media"), qm::tps::Access::ReadWrite));
    writer.record().setString("RTTBLCODE", "RATE028");
    writer.record().setReal("WEIGHT", 1.0);
    ASSERT_TRUE(writer.fetch());
    writer.record().setReal("SINGLEPIECE", 3.75);
    ASSERT_TRUE(writer.put());
    EXPECT_EQ(+mediaParcel(1.0).O_POSTAGE, 3.75);
}

// The rate-table display walks the rows of a rate case in the copy the ratings read, in key
// order, and through a handle open for writing here it follows a change as the ratings do.
TEST_F(EngineReads, TheRowsOfARateCaseAreThoseTheRatingsRead) {
    Engine::instance().startWith(path_);
    const auto walk = [](std::string_view table, std::string_view rateCase) {
        std::vector<RateRow> rows;
        ReadFailure failure;
        std::vector<std::pair<double, double>> seen;  // weight, single piece
        if (!Engine::instance().rowsOf(table, rateCase, rows, failure)) {
            seen.emplace_back(-1, failure.code);
        }
        for (const RateRow& r : rows) {
            seen.emplace_back(r.real("WEIGHT"), r.real("SINGLEPIECE"));
        }
        return seen;
    };
    using Rows = std::vector<std::pair<double, double>>;
    EXPECT_EQ(walk("Media", "RATE028"), (Rows{{1, 3.49}, {2, 4.16}, {3, 4.83}, {70, 49.72}}));
    EXPECT_EQ(walk("Media", "RATE014"), (Rows{{1, 2.35}, {2, 2.81}}));
    EXPECT_EQ(walk("Media", "RATE018  "), (Rows{{1, 2.61}, {2, 3.09}}));
    EXPECT_EQ(walk("Media", "RATE020"), Rows{});
    EXPECT_EQ(walk("Media", "RATE0"), Rows{});
    EXPECT_EQ(walk("NoSuchTable", "RATE028"), (Rows{{-1, qm::tps::kFileNotOpen}}));
    qm::tps::Table writer(*findRateTable("Media"));
    ASSERT_TRUE(writer.open(qm::tps::makeAddress(path_, "Media"), qm::tps::Access::ReadWrite));
    writer.record().setString("RTTBLCODE", "RATE028");
    writer.record().setReal("WEIGHT", 2.0);
    ASSERT_TRUE(writer.fetch());
    writer.record().setReal("SINGLEPIECE", 4.25);
    ASSERT_TRUE(writer.put());
    EXPECT_EQ(walk("Media", "RATE028"), (Rows{{1, 3.49}, {2, 4.25}, {3, 4.83}, {70, 49.72}}));
    EXPECT_EQ(+mediaParcel(2.0).O_POSTAGE, 4.25);
}

TEST_F(EngineReads, TheOpenedVersionStaysUntilTheTablesAreOpenedAgain) {
    Engine::instance().startWith(path_);
    ASSERT_EQ(+mediaParcel(1.0).O_POSTAGE, 3.49);
    replaceWithOneRow(path_);
    EXPECT_EQ(+mediaParcel(1.0).O_POSTAGE, 3.49);
    EXPECT_EQ(+mediaParcel(2.0).O_POSTAGE, 4.16);
    TARIFF_INITIALIZE();
    EXPECT_EQ(+mediaParcel(1.0).O_POSTAGE, 5.01);
    EXPECT_EQ(+mediaParcel(2.0).H_COMPLETIONCODE, -18);
    TARIFF_EPILOGUE();
    EXPECT_EQ(+mediaParcel(1.0).H_COMPLETIONCODE, -18);
}

// Tables are frozen at their first read: one first read after the file was replaced still
// prices from the version the engine opened.
TEST_F(EngineReads, AFirstReadAfterTheFileIsReplacedReadsTheOpenedVersion) {
    Engine::instance().startWith(path_);
    replaceWithOneRow(path_);
    EXPECT_EQ(+mediaParcel(1.0).O_POSTAGE, 3.49);
    EXPECT_EQ(+mediaParcel(2.0).O_POSTAGE, 4.16);
}

// Threads rate while the tables are closed and opened again under them: each rating either
// prices from a whole version of the file or fails as a closed table does.
TEST_F(EngineReads, RatingsWhileTheTablesAreReopenedPriceRightOrFail) {
    Engine::instance().startWith(path_);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> priced{0};
    std::vector<std::jthread> raters;
    for (int t = 0; t < 4; ++t) {
        raters.emplace_back([&, t] {
            while (!stop.load()) {
                const double pounds = 1.0 + (t % 2);
                const TYPRTQUERYDATA q = mediaParcel(pounds);
                const bool right = q.H_COMPLETIONCODE == 1 && q.O_POSTAGE == (t % 2 ? 4.16 : 3.49);
                wrong += !right && q.H_COMPLETIONCODE != -18 ? 1 : 0;
                priced += right ? 1 : 0;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        TARIFF_INITIALIZE();
        if (i % 10 == 0) {
            TARIFF_EPILOGUE();
        }
    }
    TARIFF_INITIALIZE();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    raters.clear();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(priced.load(), 0);
}

// The Media price of a view, read as the handlers read it.
double mediaPrice(const std::optional<RowView>& row) {
    return row ? row->real("SINGLEPIECE") : -1.0;
}

std::optional<RowView> readMedia(const TableRead& media, double pounds) {
    ReadFailure failure;
    const KeyValue weight[] = {pounds};
    return Engine::instance().read(media, "RATE028", weight, failure);
}

const std::string_view kWeightField[] = {"WEIGHT"};

// A read is made once, before the file it reads is opened; it reads whatever version of the
// file is open at each read, never the one open when it was made.
TEST_F(EngineReads, AReadMadeOnceReadsTheVersionOpenAtEachRead) {
    const TableRead media("Media", kWeightField);
    ASSERT_TRUE(media.wholeKey());
    Engine::instance().startWith(path_);
    EXPECT_EQ(mediaPrice(readMedia(media, 1.0)), 3.49);
    replaceWithOneRow(path_);
    TARIFF_INITIALIZE();
    EXPECT_EQ(mediaPrice(readMedia(media, 1.0)), 5.01);
    EXPECT_FALSE(readMedia(media, 2.0));
}

// Each rate case is frozen at its own first read: a rate case first read after the file was
// replaced still prices from the version the engine opened, and a rate case however spelled
// (trailing blanks, cut to its field, a NUL of its own) reads what a handle's fetch reads.
TEST_F(EngineReads, EachRateCaseFirstReadReadsTheOpenedVersionAsAHandleDoes) {
    const TableRead media("Media", kWeightField);
    Engine::instance().startWith(path_);
    qm::tps::Table handle(rateTables()[static_cast<size_t>(media.table())].schema);
    ASSERT_TRUE(handle.open(qm::tps::makeAddress(path_, "Media"), qm::tps::Access::ReadOnly));
    ASSERT_EQ(mediaPrice(readMedia(media, 1.0)), 3.49);
    replaceWithOneRow(path_);
    ReadFailure failure;
    const KeyValue two[] = {2.0};
    EXPECT_EQ(mediaPrice(Engine::instance().read(media, "RATE014", two, failure)), 2.81);
    EXPECT_EQ(mediaPrice(Engine::instance().read(media, "RATE018", two, failure)), 3.09);

    const std::string_view spellings[] = {"RATE014",
                                          "RATE018 ",
                                          "RATE0145",
                                          "RATE01",
                                          "",
                                          std::string_view("RATE\0"
                                                           "18",
                                                           7),
                                          std::string_view("RATE014\0", 8)};
    for (const std::string_view rateCase : spellings) {
        for (const double pounds : {1.0, 2.0}) {
            handle.record().clear();
            handle.record().setString(kRateCaseField, rateCase);
            handle.record().setReal("WEIGHT", pounds);
            const double fetched = handle.fetch() ? handle.record().getReal("SINGLEPIECE") : -1.0;
            const KeyValue weight[] = {pounds};
            EXPECT_EQ(mediaPrice(Engine::instance().read(media, rateCase, weight, failure)),
                      fetched)
                << rateCase << " " << pounds;
        }
    }
}

// The fields of a read are placed by name, in whatever order the read names them.
TEST_F(EngineReads, AReadPlacesItsFieldsByNameInTheTablesKey) {
    testkit::writeRateFile(
        path_, {testkit::countingTable(
                   "Priority$CommP$PMOD", {"ENTRY", "ITEMCODE"}, testkit::kShortZoneColumns,
                   {{"RATE028", "601", "323"}, {"RATE028", "323", "601"}}, 1.0)});
    Engine::instance().startWith(path_);
    struct Case {
        std::array<std::string_view, 2> fields;
        std::array<KeyValue, 2> values;
        double price;  // of zone 1 and 2: 1.00 names the first row, 2.00 the second
    } cases[] = {
        {{"ENTRY", "ITEMCODE"}, {601, 323}, 1.0},
        {{"ITEMCODE", "ENTRY"}, {323, 601}, 1.0},
        {{"ITEMCODE", "ENTRY"}, {601, 323}, 2.0},
    };
    for (const Case& c : cases) {
        const TableRead pmod("Priority$CommP$PMOD", c.fields);
        ASSERT_TRUE(pmod.wholeKey());
        ReadFailure failure;
        const std::optional<RowView> row =
            Engine::instance().read(pmod, "RATE028", c.values, failure);
        ASSERT_TRUE(row) << c.fields[0];
        EXPECT_EQ(row->real("POSTAGE:Z12"), c.price) << c.fields[0];
    }
    // A field the key does not have, or one named twice, is no read of the whole key.
    const std::string_view twice[] = {"ENTRY", "ENTRY"};
    EXPECT_FALSE(TableRead("Priority$CommP$PMOD", twice).wholeKey());
    EXPECT_FALSE(TableRead("Priority$CommP$PMOD", kWeightField).wholeKey());
    EXPECT_EQ(TableRead("No$Such$Table", kWeightField).table(), -1);
}

// A view shows its row until the thread reads again, also when the tables are opened anew in
// between; after the next read it shows nothing, never the row read since.
TEST_F(EngineReads, AViewShowsItsRowUntilTheThreadsNextRead) {
    const TableRead media("Media", kWeightField);
    Engine::instance().startWith(path_);
    const std::optional<RowView> first = readMedia(media, 1.0);
    replaceWithOneRow(path_);
    TARIFF_INITIALIZE();
    EXPECT_EQ(mediaPrice(first), 3.49);
    EXPECT_EQ(mediaPrice(readMedia(media, 1.0)), 5.01);
    const qm::rt::HookRecorder hooks;
    EXPECT_EQ(mediaPrice(first), 0.0);
    EXPECT_FALSE(first->has("SINGLEPIECE"));
    // The reader's mistake is traced through the runtime, where a host or a test takes it.
    ASSERT_FALSE(hooks.debugLines().empty());
    EXPECT_EQ(hooks.debugLines().front(),
              "qm::tariff: a row of Media read before the thread's last read");
}

// Rows read through a handle (the file is open for writing here) are the thread's own copy,
// which the next read overwrites: an old view must not show the newer row.
TEST_F(EngineReads, AViewOfARowReadThroughAHandleNeverShowsALaterRow) {
    Engine::instance().startWith(path_);
    qm::tps::Table writer(*findRateTable("Media"));
    ASSERT_TRUE(writer.open(qm::tps::makeAddress(path_, "Media"), qm::tps::Access::ReadWrite));
    const TableRead media("Media", kWeightField);
    const std::optional<RowView> first = readMedia(media, 1.0);
    EXPECT_EQ(mediaPrice(first), 3.49);
    EXPECT_EQ(mediaPrice(readMedia(media, 2.0)), 4.16);
    EXPECT_EQ(mediaPrice(first), 0.0);
}

}  // namespace
}  // namespace qm::tariff

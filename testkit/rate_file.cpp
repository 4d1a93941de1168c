/*
 * Builds rate files for tests by turning fixture tables into tab-separated text and giving that
 * text to the rate builder. Tables of cells pass through textOf and then take the same path as
 * tables written as text. The ready-made tables supply known prices, countingTable generates
 * prices that can be traced to their cell, and everyTable fills a set up to what the engine opens,
 * following the catalog.
 */
#include "testkit/rate_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tariffcore/catalog/rate_catalog.hpp"
#include "tools/ratebuild/rate_build.hpp"

namespace qm::testkit {

namespace {

std::string joined(const std::vector<std::string>& cells) {
    std::string line;
    for (const std::string& c : cells) {
        line += (line.empty() ? "" : "\t") + c;
    }
    return line;
}

}  // namespace

void writeRateFile(const std::string& path, const std::vector<TableText>& tables) {
    std::vector<qm::ratebuild::Source> sources;
    for (const auto& [table, text] : tables) {
        sources.push_back({table, qm::ratebuild::sourceFileName(table), text});
    }
    qm::ratebuild::Options options;
    options.every_table = false;
    options.every_column = false;
    options.rows_required = false;  // engine tests build empty tables on purpose
    const qm::ratebuild::Outcome outcome = qm::ratebuild::build(sources, path, options);
    // Problems are recorded as non-fatal failures, so all of them are reported along with the
    // result of the write below, and the calling test carries on.
    for (const auto& p : outcome.problems) {
        ADD_FAILURE() << qm::ratebuild::describe(p);
    }
    EXPECT_TRUE(outcome.write.ok()) << outcome.write.text << " " << outcome.write.detail;
}

// The column names become the first line and each row one more, every line closed by a newline.
// Cells are matched to columns by position alone, so a row must follow the order of the columns.
TableText textOf(const FixtureTable& table) {
    std::string text = joined(table.columns) + "\n";
    for (const auto& row : table.rows) {
        text += joined(row) + "\n";
    }
    return {table.table, text};
}

void writeRateFile(const std::string& path, const std::vector<FixtureTable>& tables) {
    std::vector<TableText> texts;
    for (const FixtureTable& t : tables) {
        texts.push_back(textOf(t));
    }
    writeRateFile(path, texts);
}

// Each key must hold the rate case and then its values in the order of keyFields, because prices
// are appended straight after it. With `first` 1.0, the third price column of the second key gets
// 2.0 + 2 / 100, written as 2.020000. Prices stay distinct up to 100 columns; a 101st would repeat
// the first price of the next row.
FixtureTable countingTable(const char* name, const std::vector<std::string>& keyFields,
                           const std::vector<std::string>& columns,
                           const std::vector<std::vector<std::string>>& keys, double first) {
    FixtureTable t{name, {"RTTBLCODE"}, {}};
    t.columns.insert(t.columns.end(), keyFields.begin(), keyFields.end());
    t.columns.insert(t.columns.end(), columns.begin(), columns.end());
    double rowFirst = first;
    for (const std::vector<std::string>& key : keys) {
        std::vector<std::string> row = key;
        for (size_t i = 0; i < columns.size(); ++i) {
            row.push_back(std::to_string(rowFirst + double(i) / 100.0));
        }
        t.rows.push_back(row);
        rowFirst += 1.0;
    }
    return t;
}

// The order counts with countingTable: the first column gets the row's starting price and Z9, the
// eighth, gets 0.07 more. The long names keep the same zone order, so an index means the same zone
// in both lists.
const std::vector<std::string> kShortZoneColumns = {"POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4",
                                                    "POSTAGE:Z5",  "POSTAGE:Z6", "POSTAGE:Z7",
                                                    "POSTAGE:Z8",  "POSTAGE:Z9"};
const std::vector<std::string> kLongZoneColumns = {
    "POSTAGE:ZONESL12", "POSTAGE:ZONE3", "POSTAGE:ZONE4", "POSTAGE:ZONE5",
    "POSTAGE:ZONE6",    "POSTAGE:ZONE7", "POSTAGE:ZONE8", "POSTAGE:ZONE9"};

// RATE014 and RATE018 end at weight 2, while RATE028 goes to 3 and then jumps to 70, so the
// weights between have no row of their own.
TableText mediaTable() {
    return {"Media",
            "RTTBLCODE\tWEIGHT\tSINGLEPIECE\tPRESORT:5DIGIT\tPRESORT:BASIC\n"
            "RATE014\t1\t2.35\t1.11\t1.81\n"
            "RATE014\t2\t2.81\t1.57\t2.27\n"
            "RATE018\t1\t2.61\t1.33\t2.03\n"
            "RATE018\t2\t3.09\t1.81\t2.51\n"
            "RATE028\t1\t3.49\t2.22\t2.77\n"
            "RATE028\t2\t4.16\t2.89\t3.44\n"
            "RATE028\t3\t4.83\t3.56\t0\n"
            "RATE028\t70\t49.72\t48.45\t49.00\n"};
}

TableText libraryTable() {
    return {"Library",
            "RTTBLCODE\tWEIGHT\tSINGLEPIECE\tPRESORT:5DIGIT\tPRESORT:BASIC\n"
            "RATE014\t1\t2.23\t1.05\t1.72\n"
            "RATE018\t1\t2.48\t1.26\t1.93\n"
            "RATE028\t1\t3.32\t2.11\t2.63\n"
            "RATE028\t2\t3.95\t2.74\t3.27\n"};
}

// RATE014 has a fixed row, and the rate case passed in gets two, for weights 1 and 3.5. Passing
// RATE014 itself would therefore give that case two rows of weight 1.
TableText retailLetterTable(std::string_view newestRateCase) {
    std::string text =
        "RTTBLCODE\tWEIGHT\tPOSTAGE:STAMPED\tPOSTAGE:METERED\n"
        "RATE014\t1\t0.49\t0.48\n";
    text.append(newestRateCase).append("\t1\t0.60\t0.57\n");
    text.append(newestRateCase).append("\t3.5\t1.20\t1.17\n");
    return {"FCM$RetlLetter", text};
}

// The catalog drives the loop, so the result follows its order, not that of `given`. A given table
// is left out when the catalog lacks its name, the engine does not open it, or it is the one named
// by `without`. Of two given tables with one name, the first is used.
std::vector<TableText> everyTable(const std::vector<TableText>& given, std::string_view without) {
    std::vector<TableText> tables;
    for (const qm::tariff::RateTable& t : qm::tariff::rateTables()) {
        const std::string& name = t.schema.name;
        if (!t.opened_by_engine || name == without) {
            continue;
        }
        const auto it = std::find_if(given.begin(), given.end(),
                                     [&name](const TableText& g) { return g.first == name; });
        if (it != given.end()) {
            tables.push_back(*it);
            continue;
        }
        // Header and row grow together so that each cell stays under its column. RTTBLCODE is
        // placed first by hand and skipped in the key list, or it would appear twice. A key of
        // RTTBLCODE and WEIGHT gives those two columns over the first rate case's id and 1; no
        // price column is written.
        std::vector<std::string> header{"RTTBLCODE"};
        std::vector<std::string> row{qm::tariff::rateCaseId(t.rate_cases.first)};
        for (const std::string& k : t.schema.key) {
            if (k != "RTTBLCODE") {
                header.push_back(k);
                row.push_back("1");
            }
        }
        tables.push_back({name, joined(header) + "\n" + joined(row) + "\n"});
    }
    return tables;
}

}  // namespace qm::testkit

#pragma once
// Small data files for the keyed-file tests, built with the layer's own builder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/tps/address.hpp"
#include "platform/tps/record.hpp"
#include "platform/tps/schema.hpp"
#include "platform/tps/table.hpp"
#include "platform/tps/writer.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tps::fixture {

// A retail letter table: a text and a REAL key, two prices (31 bytes).
inline TableSchema letterSchema() {
    return {"FCM$RetlLetter",
            "FCRL",
            {str("RTTBLCODE", 7), real("WEIGHT"), real("POSTAGE:STAMPED"), real("POSTAGE:METERED")},
            {"RTTBLCODE", "WEIGHT"}};
}

// A table whose record holds a field between two integer key fields, stored in another order
// than its key.
inline TableSchema codeSchema() {
    return {"STDM$MktP$NProf",
            "STDMKTPNPROF",
            {str("RTTBLCODE", 7), lng("WEIGHTCODE"), lng("ENTRY"), real("POSTAGE::5DIG")},
            {"RTTBLCODE", "ENTRY", "WEIGHTCODE"}};
}

// Publications, newest first.
inline TableSchema controlSchema() {
    TableSchema s{"ZControl",
                  "ZCC",
                  {shrt("ZCSETID"), shrt("SCFSETID"), shrt("EXSETID"), lng("STARTDATE")},
                  {"STARTDATE"}};
    s.descending_key = true;
    return s;
}

// Rows kept in the order they were added.
inline TableSchema moduleSchema() {
    return {"QmkListModules", "WLM", {str("MODULEFILENAME", 60), lng("DATESTAMP")}, {}};
}

inline Record letterRow(std::string_view rc, double weight, double stamped, double metered) {
    Record r(letterSchema());
    r.setString("RTTBLCODE", rc);
    r.setReal("WEIGHT", weight);
    r.setReal("POSTAGE:STAMPED", stamped);
    r.setReal("POSTAGE:METERED", metered);
    return r;
}

inline Record codeRow(std::string_view rc, int entry, int weightcode, double price) {
    Record r(codeSchema());
    r.setString("RTTBLCODE", rc);
    r.setLong("ENTRY", entry);
    r.setLong("WEIGHTCODE", weightcode);
    r.setReal("POSTAGE::5DIG", price);
    return r;
}

inline Record controlRow(int set, int start) {
    Record r(controlSchema());
    r.setLong("ZCSETID", set);
    r.setLong("SCFSETID", 1);
    r.setLong("EXSETID", set);
    r.setLong("STARTDATE", start);
    return r;
}

// Three rate cases of letters (two weights each, RATE028 with four), codes, publications.
inline std::vector<TableRows> sampleTables() {
    TableRows letters{letterSchema(), {}};
    letters.rows.push_back(letterRow("RATE026", 1.0, 0.55, 0.50));
    letters.rows.push_back(letterRow("RATE026", 2.0, 0.70, 0.65));
    letters.rows.push_back(letterRow("RATE027", 1.0, 0.58, 0.53));
    letters.rows.push_back(letterRow("RATE027", 2.0, 0.78, 0.73));
    letters.rows.push_back(letterRow("RATE028", 1.0, 0.60, 0.57));
    letters.rows.push_back(letterRow("RATE028", 2.0, 0.84, 0.81));
    letters.rows.push_back(letterRow("RATE028", 2.5, 1.08, 1.05));
    letters.rows.push_back(letterRow("RATE028", 3.5, 1.32, 1.29));
    TableRows codes{codeSchema(), {}};
    codes.rows.push_back(codeRow("RATE028", 601, 996, 0.25));
    codes.rows.push_back(codeRow("RATE028", 601, 997, 0.31));
    codes.rows.push_back(codeRow("RATE028", 602, 996, 0.21));
    TableRows control{controlSchema(), {}};
    control.rows.push_back(controlRow(1, 80000));
    control.rows.push_back(controlRow(3, 81000));
    control.rows.push_back(controlRow(2, 80500));
    return {letters, codes, control};
}

inline std::string sampleFile(const qm::testkit::TempFolder& dir,
                              const std::string& name = "Schedula.Tps") {
    const std::string path = dir.file(name);
    const Status st = writeFile(path, sampleTables());
    EXPECT_TRUE(st.ok()) << st.detail;
    return path;
}

// One column of one query straight from SQLite, to check the stored form.
inline std::vector<std::string> query(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                out.emplace_back(t ? reinterpret_cast<const char*>(t) : "<null>");
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace qm::tps::fixture

#pragma once
// Helpers of the engine's tests: a temporary folder, a small rate data file built from a few
// rows with the rate builder, and rate queries filled as a calculator fills them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "tariffcore/rate_groups.h"
#include "tools/ratebuild/rate_build.hpp"

namespace qm::tariff::fixture {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qm-tariff-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// One table of a fixture: its name and its rows as tab-separated text, header line first.
using TableText = std::pair<std::string, std::string>;

inline void writeRateFile(const std::string& path, const std::vector<TableText>& tables) {
    std::vector<qm::ratebuild::Source> sources;
    for (const auto& [table, text] : tables) {
        sources.push_back({table, qm::ratebuild::sourceFileName(table), text});
    }
    qm::ratebuild::Options options;
    options.every_table = false;
    options.every_column = false;
    const qm::ratebuild::Outcome outcome = qm::ratebuild::build(sources, path, options);
    for (const auto& p : outcome.problems) {
        ADD_FAILURE() << qm::ratebuild::describe(p);
    }
    ASSERT_TRUE(outcome.write.ok()) << outcome.write.text << " " << outcome.write.detail;
}

// Media and Library Mail prices of three rate cases (invented for the tests; each price is
// distinct, so a test sees which row and column priced a piece). RATE028 3 pounds has no
// Basic presort price.
inline TableText mediaTable() {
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

inline TableText libraryTable() {
    return {"Library",
            "RTTBLCODE\tWEIGHT\tSINGLEPIECE\tPRESORT:5DIGIT\tPRESORT:BASIC\n"
            "RATE014\t1\t2.23\t1.05\t1.72\n"
            "RATE018\t1\t2.48\t1.26\t1.93\n"
            "RATE028\t1\t3.32\t2.11\t2.63\n"
            "RATE028\t2\t3.95\t2.74\t3.27\n"};
}

// The retail letter table, whose newest row tells the rate case of a file.
inline TableText retailLetterTable(std::string_view newestRateCase) {
    std::string text =
        "RTTBLCODE\tWEIGHT\tPOSTAGE:STAMPED\tPOSTAGE:METERED\n"
        "RATE014\t1\t0.49\t0.48\n";
    text.append(newestRateCase).append("\t1\t0.60\t0.57\n");
    text.append(newestRateCase).append("\t3.5\t1.20\t1.17\n");
    return {"FCM$RetlLetter", text};
}

inline int32_t day(int month, int dayOfMonth, int year) {
    return qm::rt::date(month, dayOfMonth, year);
}

struct Piece {
    int32_t date = day(3, 1, 2023);
    std::string_view priceType = "101";
    std::string_view mailClass = "209";
    std::string_view piece = "304";
    std::string_view preparation = "401";
    std::string_view sort = "506";
    std::string_view entry = "601";
    double weight = 1.0;
    uint8_t weightCode = 3;
};

// A rate query as the calculator hands it over: cleared, version 6 and size 1557, then the
// inputs of the piece.
inline TYPRTQUERYDATA query(const Piece& p) {
    TYPRTQUERYDATA q{};
    q.H_GROUPVERSIONCODE = TYPRTQUERYDATA::kVersion;
    q.H_GROUPSIZE = TYPRTQUERYDATA::kSize;
    q.H_EFFECTIVEDATE = p.date;
    q.H_PRICETYPE = p.priceType;
    q.I_MAILCLASS = p.mailClass;
    q.I_MAILPIECE = p.piece;
    q.I_MAILPREPARATION = p.preparation;
    q.I_MAILSORT = p.sort;
    q.I_MAILENTRY = p.entry;
    q.I_WEIGHT = p.weight;
    q.I_WEIGHTCODE = p.weightCode;
    return q;
}

}  // namespace qm::tariff::fixture

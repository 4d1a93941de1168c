#pragma once
// What the Marketing Mail tests share: a Marketing Mail piece as a calculator fills the query
// for it, and a fixture rate file that holds every Marketing Mail table with rows for every
// rate case of the table, the entries 601 to 604 and 612 and the row kinds 997, 996 and 995.
//
// Every fixture price tells where it came from: the table's base (10, 20, ... in the order of
// kMarketingTables), plus 3, 2 or 1 for the row kind 997, 996 or 995, plus 0.1 for each entry
// after 601 (601, 602, 603, 604, 612), plus 0.001 times the column's place among the price
// columns (1 for the first). So 153.105 is column 5 of the 997 row of entry 602 of the table
// of base 150. cell() computes it; a test may make a cell 0 or leave a row out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/families/tests/first_class_test_support.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_file.hpp"

namespace qm::tariff::marketing_test {

using firstclass::extrasOf;
using firstclass::Item;
using testkit::dateIn;
using testkit::rateCaseId;

inline constexpr std::string_view kMarketingTables[] = {
    "STDM$Ltr$Comm$CrAutom",
    "Stdm$Ltr$NProf$CrAutom",
    "STDM$Ltr$019$Comm$CrAutom",
    "Stdm$Ltr$019$NProf$CrAutom",
    "STDM$Ltr$Comm$NonAutom",
    "Stdm$Ltr$NProf$NonAutom",
    "Stdm$Flt$Comm$CarRt",
    "Stdm$Flt$NProf$CarRt",
    "Stdm$Flt$Comm$Regular",
    "Stdm$Flt$NProf$Regular",
    "Stdm$Flt$016$Comm$CarRt",
    "Stdm$Flt$016$NProf$CarRt",
    "Stdm$Flt$016$Comm$Regular",
    "Stdm$Flt$016$NProf$Regular",
    "Stdm$Flt$019$Comm$Regular",
    "Stdm$Flt$019$NProf$Regular",
    "Stdm$Flt$026$Comm$CarRt",
    "Stdm$Flt$026$NProf$CarRt",
    "Stdm$Flt$028$Comm$CarRt",
    "Stdm$Flt$028$NProf$CarRt",
    "STDM$MktP$Comm",
    "STDM$MktP$NProf",
    "STDM$Prcl$NProf",
};
inline constexpr int kEntries[] = {601, 602, 603, 604, 612};
inline constexpr int kRowKinds[] = {997, 996, 995};

inline bool isKeyField(std::string_view field) {
    return field == "RTTBLCODE" || field == "ENTRY" || field == "WEIGHTCODE";
}

// The fixture price of a cell (see the top of the file); 0 for a table or column not there.
inline double cell(std::string_view table, int entry, int rowKind, std::string_view column) {
    const auto t = std::find(std::begin(kMarketingTables), std::end(kMarketingTables), table);
    const qm::tps::TableSchema* schema = findRateTable(table);
    const auto e = std::find(std::begin(kEntries), std::end(kEntries), entry);
    if (t == std::end(kMarketingTables) || schema == nullptr || e == std::end(kEntries)) {
        ADD_FAILURE() << "no fixture cell " << table << " " << entry;
        return 0.0;
    }
    int place = 0;
    for (const qm::tps::Field& f : schema->fields) {
        if (!isKeyField(f.name)) {
            ++place;
            if (f.name == column) {
                const double base = 10.0 * double(t - std::begin(kMarketingTables) + 1);
                return base + double(rowKind - 994) + 0.1 * double(e - std::begin(kEntries)) +
                       0.001 * place;
            }
        }
    }
    ADD_FAILURE() << "no column " << column << " in " << table;
    return 0.0;
}

// A cell the fixture changes: a price of 0 in `column`, or (column empty) no row at all.
struct CellChange {
    std::string_view table;
    int rateCase;
    int entry;
    int rowKind;
    std::string_view column = {};
};

inline std::string cellText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

inline std::vector<testkit::TableText> marketingTables(std::span<const CellChange> changes) {
    std::vector<testkit::TableText> tables;
    for (const std::string_view name : kMarketingTables) {
        const RateTable* entry = findRateTableEntry(name);
        std::string text;
        for (const qm::tps::Field& f : entry->schema.fields) {
            text += (text.empty() ? "" : "\t") + f.name;
        }
        text += "\n";
        for (int rc = entry->rate_cases.first; rc <= entry->rate_cases.last; ++rc) {
            for (const int e : kEntries) {
                for (const int kind : kRowKinds) {
                    auto changed = [&](std::string_view column) {
                        return std::any_of(
                            changes.begin(), changes.end(), [&](const CellChange& c) {
                                return c.table == name && c.rateCase == rc && c.entry == e &&
                                       c.rowKind == kind && c.column == column;
                            });
                    };
                    if (changed({})) {
                        continue;
                    }
                    std::string line;
                    for (const qm::tps::Field& f : entry->schema.fields) {
                        const std::string value = f.name == "RTTBLCODE"    ? rateCaseId(rc)
                                                  : f.name == "ENTRY"      ? std::to_string(e)
                                                  : f.name == "WEIGHTCODE" ? std::to_string(kind)
                                                  : changed(f.name)
                                                      ? "0.0"
                                                      : cellText(cell(name, e, kind, f.name));
                        line += (line.empty() ? "" : "\t") + value;
                    }
                    text += line + "\n";
                }
            }
        }
        tables.emplace_back(std::string(name), text);
    }
    return tables;
}

// One Marketing Mail piece as the calculator fills the query for it.
struct Piece {
    int rateCase = 28;
    const char* mailClass = "205";
    const char* piece = "301";
    const char* preparation = "402";
    const char* sort = "509";
    const char* entry = "601";
    double weight = 3.0;
    int32_t bitsA = 0;
    uint8_t weightCode = 2;
    const char* priceType = "102";
};

inline TYPRTQUERYDATA queryOf(const Piece& p) {
    return firstclass::queryOf({.rateCase = p.rateCase,
                                .priceType = p.priceType,
                                .mailClass = p.mailClass,
                                .piece = p.piece,
                                .preparation = p.preparation,
                                .sort = p.sort,
                                .entry = p.entry,
                                .weight = p.weight,
                                .weightCode = p.weightCode,
                                .bitsA = p.bitsA});
}

inline TYPRTQUERYDATA rate(const Piece& p) {
    TYPRTQUERYDATA q = queryOf(p);
    TARIFF_COMPUTERATE(&q, 0);
    return q;
}

inline std::string nameOf(const Piece& p) {
    return rateCaseId(p.rateCase) + " class " + p.mailClass + " piece " + p.piece + " prep " +
           p.preparation + " sort " + p.sort + " entry " + p.entry + " " +
           std::to_string(p.weight) + " oz bits " + std::to_string(p.bitsA);
}

// The pound postage of a pound rate at a weight in ounces, rounded half up at three decimals
// (the rates of the fixture make exact halves rare, so a cent-level check is what matters).
inline double poundPostage(double poundRate, double ounces) {
    return std::floor(poundRate * ounces / 16.0 * 1000.0 + 0.5) / 1000.0;
}

// A piece that is priced, and how. A maximum of 0 is not checked.
struct Priced {
    Piece piece;
    std::string description;
    int16_t designator;
    double pieceRate;
    double poundRate = 0.0;
    double postage = 0.0;  // 0: the piece rate, plus the fees of the items
    std::vector<Item> items = {};
    int32_t status = 0;
    double maximum = 0.0;
};

inline void expectPricedAs(const TYPRTQUERYDATA& q, const Priced& c) {
    SCOPED_TRACE(nameOf(c.piece));
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1) << q.H_ERRORDIAGNOSTIC.view();
    EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.designator);
    EXPECT_DOUBLE_EQ(+q.O_PERPIECERATE, c.pieceRate);
    EXPECT_DOUBLE_EQ(+q.O_PERPIECEPOSTAGE, c.pieceRate);
    EXPECT_DOUBLE_EQ(+q.O_PERPOUNDRATE, c.poundRate);
    EXPECT_DOUBLE_EQ(+q.O_SURCHARGEPOSTAGE, firstclass::feesOf(c.items));
    const double postage = c.postage != 0.0 ? c.postage : c.pieceRate + firstclass::feesOf(c.items);
    EXPECT_NEAR(+q.O_POSTAGE, postage, 1e-9);
    EXPECT_EQ(extrasOf(q), c.items);
    EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status);
    if (c.maximum != 0.0) {
        EXPECT_DOUBLE_EQ(+q.O_MAXIMUMWEIGHT, c.maximum);
    }
}

// A piece that is refused, and what the refusal leaves. A maximum of 0 is not checked.
struct Refused {
    Piece piece;
    int32_t code;
    std::string description;
    double maximum = 0.0;
};

inline void expectRefusedAs(const TYPRTQUERYDATA& q, const Refused& c) {
    SCOPED_TRACE(nameOf(c.piece));
    EXPECT_EQ(+q.H_COMPLETIONCODE, c.code);
    EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
    EXPECT_EQ(+q.O_POSTAGE, 0.0);
    EXPECT_EQ(+q.O_PERPIECEPOSTAGE, 0.0);
    EXPECT_EQ(+q.O_PERPOUNDPOSTAGE, 0.0);
    EXPECT_EQ(+q.O_EXTRACOUNT, 0);
    if (c.maximum != 0.0) {
        EXPECT_DOUBLE_EQ(+q.O_MAXIMUMWEIGHT, c.maximum);
    }
}

// A test suite over the fixture of every Marketing Mail table with the suite's own changes
// (Suite::changes()).
template <class Suite>
class MarketingTest : public testkit::RateFileSuite<MarketingTest<Suite>> {
  public:
    static std::vector<testkit::TableText> tables() { return marketingTables(Suite::changes()); }

  protected:
    static void expectPriced(std::span<const Priced> cases) {
        for (const Priced& c : cases) {
            expectPricedAs(rate(c.piece), c);
        }
    }
    static void expectRefused(std::span<const Refused> cases) {
        for (const Refused& c : cases) {
            expectRefusedAs(rate(c.piece), c);
        }
    }
};

}  // namespace qm::tariff::marketing_test

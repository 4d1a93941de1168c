#pragma once
// A small rate data file with the Priority Mail and Priority Mail Express tables of every rate
// case, and rate queries for them. Every price of the fixture tells where it came from:
// "<table base + rate case>.<key><zone>", so 128.0103 is the retail table (100) of RATE028 at
// 1 pound (key 010) in zone 3, and a wrong row or column shows in the price itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff::priority_fixture {

using testkit::dateIn;
using testkit::rateCaseId;

// Table bases.
inline constexpr int kRetail = 100;
inline constexpr int kCommBase = 200;
inline constexpr int kCommPlus = 300;
inline constexpr int kCubic = 400;
inline constexpr int kRegional = 500;
inline constexpr int kTrayBox = 600;
inline constexpr int kCritical = 700;
inline constexpr int kExpressRetail = 800;
inline constexpr int kExpressCommBase = 900;
inline constexpr int kExpressCommPlus = 1000;

// The column of a zone: zones 0 to 2 share the first.
inline int zoneDigit(int zone) {
    return zone <= 2 ? 2 : zone;
}

inline std::string cell(int base, int rateCase, int key, int zone) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d%d", base + rateCase, key, zoneDigit(zone));
    return text;
}

// The fixture's price of a table, rate case, key and zone.
inline double price(int base, int rateCase, int key, int zone) {
    return std::stod(cell(base, rateCase, key, zone));
}

// The key of a weight (or a cubic tier) in a fixture price: tenths.
inline int weightKey(double weight) {
    return static_cast<int>(weight * 10.0 + 0.5);
}

inline std::string zoneCells(int base, int rateCase, int key) {
    std::string text;
    for (int zone = 2; zone <= 9; ++zone) {
        text += "\t" + cell(base, rateCase, key, zone);
    }
    return text;
}

// A weight or tier table: the given keys in every rate case; `zeroRow` is a row of RATE024 whose
// cells are all 0 (no price), `dropped` one that is left out of RATE014.
inline testkit::TableText weightTable(const std::string& table, int base,
                                      const std::vector<double>& keys, double zeroRow = -1,
                                      double dropped = -1) {
    std::string text =
        "RTTBLCODE\tWEIGHT\tPOSTAGE:ZONESL12\tPOSTAGE:ZONE3\tPOSTAGE:ZONE4\tPOSTAGE:ZONE5"
        "\tPOSTAGE:ZONE6\tPOSTAGE:ZONE7\tPOSTAGE:ZONE8\tPOSTAGE:ZONE9\n";
    for (int n = 14; n <= 28; ++n) {
        for (const double key : keys) {
            if (n == 14 && key == dropped) {
                continue;
            }
            char weight[16];
            std::snprintf(weight, sizeof weight, "%g", key);
            text += rateCaseId(n) + "\t" + weight;
            text += n == 24 && key == zeroRow ? "\t0\t0\t0\t0\t0\t0\t0\t0"
                                              : zoneCells(base, n, weightKey(key));
            text += "\n";
        }
    }
    return {table, text};
}

inline std::vector<double> weights(bool halfPound) {
    std::vector<double> w;
    if (halfPound) {
        w.push_back(0.5);
    }
    for (int p = 1; p <= 70; ++p) {
        w.push_back(p);
    }
    return w;
}

// Regional boxes: key 13, 14, 15 for boxes A, B, C; box C only in RATE014 to RATE016.
inline testkit::TableText regionalTable() {
    std::string text =
        "RTTBLCODE\tBOXES\tPOSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6"
        "\tPOSTAGE:Z7\tPOSTAGE:Z8\tPOSTAGE:Z9\n";
    for (int n = 14; n <= 28; ++n) {
        for (int box = 313; box <= (n <= 16 ? 315 : 314); ++box) {
            text += rateCaseId(n) + "\t" + std::to_string(box) +
                    zoneCells(kRegional, n, box - 300) + "\n";
        }
    }
    return {"Priority$CommP$RegBox", text};
}

// Tray boxes: entries 604 (keys 23 to 26) and 613 (keys 123 to 126).
inline int trayBoxKey(int entry, int box) {
    return (entry == 613 ? 100 : 0) + box - 300;
}

inline testkit::TableText trayBoxTable() {
    std::string text =
        "RTTBLCODE\tENTRY\tITEMCODE\tPOSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6"
        "\tPOSTAGE:Z7\tPOSTAGE:Z8\tPOSTAGE:Z9\n";
    for (int n = 14; n <= 28; ++n) {
        for (const int entry : {604, 613}) {
            for (int box = 323; box <= 326; ++box) {
                text += rateCaseId(n) + "\t" + std::to_string(entry) + "\t" + std::to_string(box) +
                        zoneCells(kTrayBox, n, trayBoxKey(entry, box)) + "\n";
            }
        }
    }
    return {"Priority$CommP$PMOD", text};
}

// Critical Mail: pieces 318 to 320 (keys 18 to 20) in RATE014 to RATE016; 321 has no row.
inline testkit::TableText criticalMailTable() {
    std::string text =
        "RTTBLCODE\tPIECETYPE\tPOSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6"
        "\tPOSTAGE:Z7\tPOSTAGE:Z8\tPOSTAGE:Z9\n";
    for (int n = 14; n <= 16; ++n) {
        for (int piece = 318; piece <= 320; ++piece) {
            text += rateCaseId(n) + "\t" + std::to_string(piece) +
                    zoneCells(kCritical, n, piece - 300) + "\n";
        }
    }
    return {"Priority$CommP$CritMail", text};
}

// Every table of both families. The commercial base tables of RATE024 have no price at 69
// pounds; Express Comm.Plus of RATE014 has no row at 70 pounds.
inline std::vector<testkit::TableText> tables() {
    return {
        weightTable("Priority$Retail", kRetail, weights(false)),
        weightTable("Priority$CommBase", kCommBase, weights(false), 69),
        weightTable("Priority$CommPlus", kCommPlus, weights(true)),
        weightTable("Priority$CommP$Cubic", kCubic, {0.1, 0.2, 0.3, 0.4, 0.5}),
        regionalTable(),
        trayBoxTable(),
        criticalMailTable(),
        weightTable("Expr$Retail", kExpressRetail, weights(true)),
        weightTable("Expr$CommBase", kExpressCommBase, weights(true), 69),
        weightTable("Expr$CommPlus", kExpressCommPlus, weights(true), -1, 70),
    };
}

// The tables as a fixture suite takes them: class X : public testkit::RateFileSuite<Tables>.
struct Tables {
    static std::vector<testkit::TableText> tables() { return priority_fixture::tables(); }
};

struct Dims {
    double length = 0, width = 0, height = 0;
};

// One piece of a query. A date of 0 stands for a day inside `rateCase`.
struct PieceQuery {
    int rateCase = 28;
    const char* priceType = "101";
    const char* piece = "304";
    double weight = 1.0;
    int16_t zone = 3;
    int32_t bitsA = 0;
    int32_t bitsB = 0;
    Dims dims = {};
    double given = 0.0;  // IX_VOLUMETRICWEIGHT
    const char* entry = "601";
    uint8_t weightCode = 3;
    uint8_t zoneCode = 2;
    int32_t date = 0;
    const char* mailClass = "204";
};

inline TYPRTQUERYDATA query(const PieceQuery& p) {
    testkit::Piece f;
    f.date = p.date != 0 ? p.date : dateIn(p.rateCase);
    f.priceType = p.priceType;
    f.mailClass = p.mailClass;
    f.piece = p.piece;
    f.entry = p.entry;
    f.weight = p.weight;
    f.weightCode = p.weightCode;
    TYPRTQUERYDATA q = testkit::query(f);
    q.I_ZONE = p.zone;
    q.I_ZONECODE = p.zoneCode;
    q.I_BINARYINDICATORSA = p.bitsA;
    q.I_BINARYINDICATORSB = p.bitsB;
    q.I_DIM_LENGTH = p.dims.length;
    q.I_DIM_WIDTH = p.dims.width;
    q.I_DIM_HEIGHT = p.dims.height;
    q.IX_VOLUMETRICWEIGHT = p.given;
    return q;
}

using Extras = std::vector<std::pair<int, double>>;

// What a rating left in the query.
struct Rated {
    uint8_t ok = 0;
    int32_t code = 0;
    std::string description;
    double rate = 0, piecePostage = 0, surcharge = 0, postage = 0;
    double rated = 0, minimum = 0, maximum = 0, lookup = 0, tier = 0;
    int16_t designator = 0;
    int32_t status = 0, work = 0;
    uint8_t weightCode = 0;
    std::vector<std::pair<int, double>> extras;
    std::string diagnostic;
};

inline Rated rate(const PieceQuery& p) {
    TYPRTQUERYDATA q = query(p);
    Rated r;
    r.ok = TARIFF_COMPUTERATE(&q, 0);
    r.code = q.H_COMPLETIONCODE;
    r.description = q.O_DESCRIPTION.str();
    r.rate = q.O_PERPIECERATE;
    r.piecePostage = q.O_PERPIECEPOSTAGE;
    r.surcharge = q.O_SURCHARGEPOSTAGE;
    r.postage = q.O_POSTAGE;
    r.rated = q.O_EFFECTIVEWEIGHT;
    r.minimum = q.O_MINIMUMWEIGHT;
    r.maximum = q.O_MAXIMUMWEIGHT;
    r.lookup = q.W_TABLELOOKUPVALUE;
    r.tier = q.O_CUBICRANGE;
    r.designator = q.W_TPSRATETABLEDESIGNATION;
    r.status = q.O_STATUSINDICATORSA;
    r.work = q.W_BINARYWORKINDICATORS;
    r.weightCode = q.I_WEIGHTCODE;
    for (int i = 0; i < q.O_EXTRACOUNT; ++i) {
        r.extras.emplace_back(+q.O_EXTRACODE[i], +q.O_EXTRARATE[i]);
    }
    r.diagnostic = q.H_ERRORDIAGNOSTIC.str();
    return r;
}

// The three price types and their description texts.
inline constexpr const char* kPriceTypes[] = {"101", "103", "104"};
inline constexpr const char* kPriceTexts[] = {"Retail", "Comm.Base", "Comm.Plus"};

// A flat-rate piece as a caller may send it: any weight in any unit, a bad zone code, and not
// IMpb-compliant.
inline PieceQuery flatRatePiece(int rateCase, int priceType, const char* piece,
                                const char* mailClass) {
    return {.rateCase = rateCase,
            .priceType = kPriceTypes[priceType],
            .piece = piece,
            .weight = 90,
            .bitsA = 64,
            .weightCode = 2,
            .zoneCode = 5,
            .mailClass = mailClass};
}

// The IMpb fee of such a piece: at commercial price types from RATE019 on.
inline double flatRateImpbFee(int rateCase, int priceType) {
    if (priceType == 0 || rateCase < 19) {
        return 0.0;
    }
    return rateCase >= 25 ? 0.25 : 0.20;
}

// A flat-rate piece rated at its fixed price, with the IMpb item when `impbFee` is not 0; no
// weight, limit or designator is written for it.
inline void expectFlatRated(const Rated& r, double fixedPrice, double impbFee,
                            const std::string& description, const std::string& what) {
    EXPECT_EQ(r.ok, 1) << what;
    EXPECT_EQ(r.code, 1) << what;
    EXPECT_EQ(r.rate, fixedPrice) << what;
    EXPECT_EQ(r.piecePostage, fixedPrice) << what;
    EXPECT_DOUBLE_EQ(r.postage, fixedPrice + impbFee) << what;
    EXPECT_EQ(r.extras, (impbFee > 0 ? Extras{{4, impbFee}} : Extras{})) << what;
    EXPECT_EQ(r.description, description) << what;
    EXPECT_EQ(r.designator, 0) << what;
    EXPECT_EQ(r.rated, 0.0) << what;
    EXPECT_EQ(r.minimum, 0.0) << what;
    EXPECT_EQ(r.maximum, 0.0) << what;
}

}  // namespace qm::tariff::priority_fixture

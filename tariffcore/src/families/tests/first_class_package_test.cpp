#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/families/tests/first_class_test_support.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using firstclass::extrasOf;
using firstclass::Item;
using firstclass::Mailing;
using firstclass::Priced;
using firstclass::queryOf;
using firstclass::rate;
using firstclass::rateCaseId;

constexpr int32_t kIrregular = 2048;
constexpr int32_t kNoImpb = 64;

// Rows of 1 oz for rate cases `first` to `last`, all of whose `columns` prices are 1.50.
std::string oneOunceRows(int first, int last, int columns) {
    std::string rows;
    for (int n = first; n <= last; ++n) {
        rows += rateCaseId(n) + "\t1";
        for (int c = 0; c < columns; ++c) {
            rows += "\t1.50";
        }
        rows += "\n";
    }
    return rows;
}

// Invented prices, each cell distinct but for the 1 oz rows of oneOunceRows. RATE024 4 oz has
// no price.
testkit::TableText zonedCommercial() {
    return {"FCPS$022$Commercial",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6\t"
            "POSTAGE:Z7\tPOSTAGE:Z8\tPOSTAGE:Z9\n"
            "RATE028\t1\t3.10\t3.13\t3.14\t3.15\t3.16\t3.17\t3.18\t3.19\n"
            "RATE028\t2\t3.20\t3.23\t3.24\t3.25\t3.26\t3.27\t3.28\t3.29\n"
            "RATE028\t15\t4.50\t4.53\t4.54\t4.55\t4.56\t4.57\t4.58\t4.59\n"
            "RATE028\t15.999\t4.60\t4.63\t4.64\t4.65\t4.66\t4.67\t4.68\t4.69\n"
            "RATE024\t3\t2.80\t2.83\t2.84\t2.85\t2.86\t2.87\t2.88\t2.89\n"
            "RATE024\t4\t0\t0\t0\t0\t0\t0\t0\t0\n"
            "RATE022\t3\t2.70\t2.73\t2.74\t2.75\t2.76\t2.77\t2.78\t2.79\n" +
                oneOunceRows(22, 27, 8)};
}

testkit::TableText singlePriceCommercial() {
    return {"FCPS$017$Commercial",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:SINGLEPC\n"
            "RATE021\t5\t2.61\n"
            "RATE017\t15.999\t3.09\n" +
                oneOunceRows(17, 21, 1)};
}

testkit::TableText commercialBase() {
    return {"FCPS$CommBaseParcel",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:5DIG\tPOSTAGE:3DIG\tPOSTAGE:ADC\tPOSTAGE:MIXED\n"
            "RATE016\t1\t2.11\t2.12\t2.13\t2.14\n"
            "RATE016\t13\t3.11\t3.12\t3.13\t3.14\n"
            "RATE015\t2\t2.21\t2.22\t2.23\t2.24\n"
            "RATE014\t2\t2.31\t2.32\t2.33\t2.34\n" +
                oneOunceRows(14, 15, 4)};
}

testkit::TableText commercialPlus() {
    return {"FCPS$CommPlusParcel",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:5DIG\tPOSTAGE:3DIG\tPOSTAGE:ADC\tPOSTAGE:MIXED\n"
            "RATE016\t1\t1.91\t1.92\t1.93\t1.94\n"
            "RATE016\t4\t2.01\t2.02\t2.03\t2.04\n"
            "RATE016\t15.999\t2.91\t2.92\t2.93\t2.94\n"
            "RATE014\t4\t1.61\t1.62\t1.63\t1.64\n"
            "RATE015\t3.5\t1.71\t1.72\t1.73\t1.74\n"
            "RATE015\t4\t1.81\t1.82\t1.83\t1.84\n"
            "RATE015\t15.999\t2.81\t2.82\t2.83\t2.84\n"};
}

class FirstClassPackage : public testkit::RateFileSuite<FirstClassPackage> {
  public:
    static std::vector<testkit::TableText> tables() {
        return {zonedCommercial(), singlePriceCommercial(), commercialBase(), commercialPlus()};
    }
};

// A commercial parcel of the single-price forms (RATE017 on).
Mailing parcel(int rateCase, double ounces, int16_t zone = 5, int32_t bitsA = 0) {
    return {.rateCase = rateCase,
            .priceType = "102",
            .mailClass = "202",
            .piece = "304",
            .weight = ounces,
            .zone = zone,
            .bitsA = bitsA};
}

// A parcel of the sorted forms (RATE014 to RATE016): price type 103 or 104.
Mailing sorted(int rateCase, const char* priceType, const char* sort, double ounces,
               int32_t bitsA = 0) {
    Mailing m = parcel(rateCase, ounces, 5, bitsA);
    m.priceType = priceType;
    m.sort = sort;
    return m;
}

TEST_F(FirstClassPackage, PricesByRateCaseWeightAndZone) {
    const Priced cases[] = {
        {parcel(28, 1, 5), "FC Package Service: Commercial, Zone 5", 308, 1, 3.15, 3.15},
        {parcel(28, 1, 0), "FC Package Service: Commercial, Zone 0", 308, 1, 3.10, 3.10},
        {parcel(28, 1, 2), "FC Package Service: Commercial, Zone 2", 308, 1, 3.10, 3.10},
        {parcel(28, 2, 3), "FC Package Service: Commercial, Zone 3", 308, 2, 3.23, 3.23},
        {parcel(28, 1, 9, kIrregular | kNoImpb),
         "FC Package Service: Commercial, Zone 9",
         308,
         1,
         3.19,
         3.19 + 0.50,
         {{7, 0.25}, {4, 0.25}}},
        {parcel(28, 1, 9, kNoImpb),
         "FC Package Service: Commercial, Zone 9",
         308,
         1,
         3.19,
         3.19 + 0.25,
         {{4, 0.25}}},
        {parcel(22, 3, 4, kIrregular),
         "FC Package Service: Commercial, Zone 4",
         308,
         3,
         2.74,
         2.74 + 0.20,
         {{7, 0.20}}},
        // Up to RATE021 one price whatever the zone, and no zone check.
        {parcel(21, 4.5, 12, kNoImpb),
         "FC Package Service: Commercial",
         307,
         5,
         2.61,
         2.61 + 0.20,
         {{4, 0.20}}},
        {parcel(17, 15.2, 3), "FC Package Service: Commercial", 307, 15.999, 3.09, 3.09},
        // Up to RATE016 two price categories priced by sort.
        {sorted(16, "103", "509", 1, kIrregular),
         "FC Package Service Comm.Base: Parcel, 5-Digit (Irregular shape)", 305, 1, 2.11, 2.11},
        {sorted(16, "103", "510", 1, kIrregular | kNoImpb),
         "FC Package Service Comm.Base: Parcel, 3-Digit (Irregular shape)",
         305,
         1,
         2.12,
         2.12 + 0.40,
         {{7, 0.20}, {4, 0.20}}},
        {sorted(16, "103", "514", 12.5),
         "FC Package Service Comm.Base: Parcel, Mixed ADC/Single-piece", 305, 13, 3.14, 3.14},
        {sorted(16, "104", "513", 15.5, kIrregular), "FC Package Service Comm.Plus: Parcel, ADC",
         306, 15.999, 2.93, 2.93},
        {sorted(16, "104", "509", 0.5), "FC Package Service Comm.Plus: Parcel, 5-Digit", 306, 1,
         1.91, 1.91},
        {sorted(15, "103", "509", 1.5, kIrregular),
         "FC Package Service Comm.Base: Parcel, 5-Digit (Irregular shape)", 305, 2, 2.21, 2.21},
        {sorted(14, "103", "509", 1.5, kIrregular),
         "FC Package Service Comm.Base: Parcel, 5-Digit (Irregular shape)",
         305,
         2,
         2.31,
         2.31 + 0.20,
         {{7, 0.20}}},
        {sorted(15, "104", "514", 3.5),
         "FC Package Service Comm.Plus: Parcel, Mixed ADC/Single-piece", 306, 3.5, 1.74, 1.74},
        {sorted(15, "104", "510", 3.6), "FC Package Service Comm.Plus: Parcel, 3-Digit", 306, 4,
         1.82, 1.82},
    };
    for (const Priced& c : cases) {
        SCOPED_TRACE(rateCaseId(c.mailing.rateCase) + " " + c.description);
        const TYPRTQUERYDATA q = rate(c.mailing);
        firstclass::expectPricedAs(q, c);
        EXPECT_EQ(+q.W_BINARYWORKINDICATORS & 1, 1);
        EXPECT_EQ(+q.W_TABLELOOKUPVALUE, 0.0);
    }
}

// Both surcharges of every rate case, on a piece that is irregular and without IMpb.
TEST_F(FirstClassPackage, SurchargesOfEachRateCase) {
    for (int n = 14; n <= 28; ++n) {
        SCOPED_TRACE(rateCaseId(n));
        const double fee = n <= 24 ? 0.20 : 0.25;
        const Mailing m = n <= 16 ? sorted(n, "103", "510", 1, kIrregular | kNoImpb)
                                  : parcel(n, 1, 5, kIrregular | kNoImpb);
        const TYPRTQUERYDATA q = rate(m);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
        EXPECT_EQ(extrasOf(q), (std::vector<Item>{{7, fee}, {4, fee}}));
        EXPECT_DOUBLE_EQ(+q.O_POSTAGE, q.O_PERPIECERATE + 2 * fee);
        // Commercial Plus pieces pay no irregular-shape surcharge.
        if (n <= 16) {
            const TYPRTQUERYDATA plus = rate(sorted(n, "104", "510", 4, kIrregular | kNoImpb));
            EXPECT_EQ(extrasOf(plus), (std::vector<Item>{{4, fee}}));
        }
    }
}

// The rated weight: whole ounces, 15.999 just under a pound, and the range checked on it.
TEST_F(FirstClassPackage, WeightStepsAndLimits) {
    struct W {
        Mailing mailing;
        int32_t code;
        double rated;
        double minimum;
        double maximum;
    };
    for (const W& w : {
             W{parcel(28, 0.5), 1, 1, 0.001, 15.999},
             W{parcel(28, 1), 1, 1, 0.001, 15.999},
             W{parcel(28, 1.01), 1, 2, 0.001, 15.999},
             W{parcel(28, 15), 1, 15, 0.001, 15.999},
             W{parcel(28, 15.0001), 1, 15.999, 0.001, 15.999},
             W{parcel(28, 15.9), 1, 15.999, 0.001, 15.999},
             W{parcel(28, 16), -20, 16, 0.001, 15.999},
             W{parcel(28, 0), 1, 1, 0.001, 15.999},
             W{parcel(28, -2), -3, -2, 0.001, 15.999},
             W{sorted(16, "103", "509", 13.5), -20, 14, 0.001, 13},
             W{sorted(16, "104", "509", 15.5), 1, 15.999, 0.001, 15.999},
             W{sorted(15, "104", "509", 3.2), -19, 3.2, 3.5, 15.999},
             W{sorted(15, "104", "509", 15.2), 1, 15.999, 3.5, 15.999},
             W{sorted(15, "104", "509", 16), -20, 16, 3.5, 15.999},
             W{sorted(15, "103", "509", 2), 1, 2, 0.01, 13},
             W{sorted(14, "103", "509", 2), 1, 2, 0.1, 13},
             W{sorted(14, "104", "509", 0), -3, 0, 3.5, 15.999},
         }) {
        SCOPED_TRACE(rateCaseId(w.mailing.rateCase) + " " + w.mailing.priceType + " " +
                     std::to_string(w.mailing.weight));
        const TYPRTQUERYDATA q = rate(w.mailing);
        EXPECT_EQ(+q.H_COMPLETIONCODE, w.code);
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, w.rated);
        EXPECT_EQ(+q.O_MINIMUMWEIGHT, w.minimum);
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, w.maximum);
    }
}

struct Refused {
    Mailing mailing;
    int32_t code;
    const char* description;
    int32_t workBits;  // bit 1 once the codes before it passed
};

Mailing with(Mailing m, const char* preparation, const char* sort, const char* entry = "601") {
    m.preparation = preparation;
    m.sort = sort;
    m.entry = entry;
    return m;
}

TEST_F(FirstClassPackage, RefusesWhatItDoesNotPrice) {
    Mailing letter = parcel(28, 1);
    letter.piece = "301";
    Mailing sortedLetter = sorted(16, "103", "509", 1);
    sortedLetter.piece = "301";
    Mailing inPounds = parcel(28, 1);
    inPounds.weightCode = 3;
    const Refused cases[] = {
        {sorted(28, "103", "506", 1), -5, "FC Package Service", 0},
        {sorted(16, "102", "509", 1), -5, "FC Package Service", 0},
        {letter, -9, "FC Package Service: Commercial, Zone 5", 0},
        {with(parcel(28, 1), "402", "506"), -10, "FC Package Service: Commercial, Zone 5", 0},
        // The newer form checks the preparation first, the sorted form the sort.
        {with(parcel(28, 1), "402", "509"), -10, "FC Package Service: Commercial, Zone 5", 0},
        {with(parcel(28, 1), "407", "509"), -12, "FC Package Service: Commercial, Zone 5", 0},
        {with(parcel(28, 1), "407", "506", "602"), -14, "FC Package Service: Commercial, Zone 5",
         1},
        {inPounds, -3, "FC Package Service: Commercial, Zone 5", 1},
        {parcel(28, 1, 10), -16, "FC Package Service: Commercial, Zone 10", 1},
        {parcel(28, 1, -1), -16, "FC Package Service: Commercial, Zone -1", 1},
        {sortedLetter, -9, "FC Package Service Comm.Base:", 0},
        {with(sorted(16, "103", "506", 1), "402", "506"), -12,
         "FC Package Service Comm.Base: Parcel", 0},
        {with(sorted(16, "104", "509", 1), "402", "509"), -10,
         "FC Package Service Comm.Plus: Parcel, 5-Digit", 1},
        {with(sorted(14, "103", "513", 1), "401", "513", "604"), -14,
         "FC Package Service Comm.Base: Parcel, ADC", 1},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.description);
        const TYPRTQUERYDATA q = rate(c.mailing);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code);
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
        EXPECT_EQ(+q.W_BINARYWORKINDICATORS, c.workBits);
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 0);
        EXPECT_EQ(+q.O_POSTAGE, 0.0);
        EXPECT_EQ(+q.O_EXTRACOUNT, 0);
    }
}

TEST_F(FirstClassPackage, MissingRowsGiveTheirTableTag) {
    struct M {
        Mailing mailing;
        const char* tag;
    };
    for (const M& m :
         {M{parcel(28, 3), " [FCPS:022:Commercial]"}, M{parcel(19, 3), " [FCPS:Commercial]"},
          M{sorted(16, "103", "509", 2), " [FCPS:CommBase:Parcel]"},
          M{sorted(16, "104", "509", 2), " [FCPS:CommPlus:Parcel]"}}) {
        const TYPRTQUERYDATA q = rate(m.mailing);
        EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), std::string("I/O Error: Record Not Found") + m.tag);
        EXPECT_EQ(+q.O_POSTAGE, 0.0);
    }
}

// RATE024: in the 2020 peak season the per-piece rate rises by 0.25, unless there is no price.
TEST_F(FirstClassPackage, PeakSeasonOf2020) {
    struct P {
        int32_t date;
        double ounces;
        double rate;
        int32_t status;
    };
    for (const P& p :
         {P{testkit::day(10, 17, 2020), 3, 2.85, 0},
          P{testkit::day(10, 18, 2020), 3, 2.85 + 0.25, 0},
          P{testkit::day(12, 26, 2020), 3, 2.85 + 0.25, 0},
          P{testkit::day(12, 27, 2020), 3, 2.85, 0}, P{testkit::day(11, 2, 2020), 4, 0, 1}}) {
        Mailing m = parcel(24, p.ounces, 5, kNoImpb);
        m.date = p.date;
        const TYPRTQUERYDATA q = rate(m);
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE024");
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
        EXPECT_DOUBLE_EQ(+q.O_PERPIECERATE, p.rate);
        EXPECT_DOUBLE_EQ(+q.O_PERPIECEPOSTAGE, p.rate);
        EXPECT_DOUBLE_EQ(+q.O_POSTAGE, p.rate + 0.20);
        EXPECT_EQ(extrasOf(q), (std::vector<Item>{{4, 0.20}}));
        EXPECT_EQ(+q.O_STATUSINDICATORSA, p.status);
    }
}

// Every accepted piece in every rate case, on the rate data file the build ships.
TEST(FirstClassPackageShipped, RatesEveryRateCaseOnTheShippedData) {
    Engine::instance().startWith(testkit::shippedRateFile());
    for (int n = 14; n <= 28; ++n) {
        std::vector<Mailing> pieces;
        if (n <= 16) {
            for (const char* sort : {"509", "510", "513", "514"}) {
                pieces.push_back(sorted(n, "103", sort, 12.2, kIrregular | kNoImpb));
                pieces.push_back(sorted(n, "104", sort, 15.5, kNoImpb));
                pieces.push_back(sorted(n, "104", sort, 4.5));
            }
        } else {
            for (int16_t zone = 0; zone <= 9; ++zone) {
                pieces.push_back(parcel(n, 0.5 + zone * 1.5, zone, kIrregular | kNoImpb));
            }
            pieces.push_back(parcel(n, 15.5, 8));
        }
        for (const Mailing& m : pieces) {
            firstclass::expectPriced(m);
        }
    }
}

}  // namespace
}  // namespace qm::tariff

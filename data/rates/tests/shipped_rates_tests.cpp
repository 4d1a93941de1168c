// Checks the rate data file as the build ships it: every table is there with rows of every rate
// case it serves, every key value the rating families look up exists, and the demonstration
// prices keep their shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "testkit/process.hpp"

namespace {

using qm::tariff::RateTable;
using qm::tps::FieldType;

// Opens one table of the shipped file. The name has to be in the catalogue, because the result of
// findRateTable is dereferenced unchecked. A failed open is not reported here: the table comes
// back either way, so each caller tests isOpen before it moves or reads.
qm::tps::Table openShipped(const std::string& name) {
    qm::tps::Table t(*qm::tariff::findRateTable(name));
    t.open(qm::tps::makeAddress(qm::testkit::binFile("Schedula.Tps"), name));
    return t;
}

// One row with its values as doubles. prices and price_names are filled together, so index i names
// the same column in both, and rows of one table have the same columns at the same indexes.
struct Row {
    // 0 when rateCaseNumber finds no number in the row's code.
    int rate_case;
    std::vector<double> key;     // key fields after RTTBLCODE
    std::vector<double> prices;  // REAL fields that are not key fields, record order
    std::vector<std::string> price_names;
};

// Every row of a table in key order.
std::vector<Row> allRows(const RateTable& t) {
    auto table = openShipped(t.schema.name);
    std::vector<Row> rows;
    // A table that can't be opened or positioned counts as a failure but does not stop the run;
    // its rows stay empty, and the tests that look for rows in it then fail on their own account.
    if (!table.isOpen() || !table.setToStart()) {
        ADD_FAILURE() << t.schema.name << ": " << table.errorText() << " " << table.errorDetail();
        return rows;
    }
    const auto& fields = t.schema.fields;
    while (table.next()) {
        const auto& rec = table.record();
        Row r{qm::tariff::rateCaseNumber(rec.getString(0)).value_or(0), {}, {}, {}};
        // Starts at 1 because key field 0 is the rate case code, already held in rate_case. A
        // table keyed by the code alone therefore gets an empty key, which is how the PndPeriod
        // case below matches.
        for (size_t k = 1; k < t.schema.key.size(); ++k) {
            const int i = t.schema.fieldIndex(t.schema.key[k]);
            // Key fields that are not REAL, such as the entry codes, are read as whole numbers and
            // widened to double, so one vector type serves both and keys can be compared with ==.
            r.key.push_back(fields[static_cast<size_t>(i)].type == FieldType::Real
                                ? rec.getReal(i)
                                : rec.getLong(i));
        }
        // A REAL key field, such as a weight, must stay out of prices, or the checks on zero and
        // rising prices would treat it as money.
        for (size_t i = 0; i < fields.size(); ++i) {
            const bool in_key = std::find(t.schema.key.begin(), t.schema.key.end(),
                                          fields[i].name) != t.schema.key.end();
            if (fields[i].type == FieldType::Real && !in_key) {
                r.prices.push_back(rec.getReal(static_cast<int>(i)));
                r.price_names.push_back(fields[i].name);
            }
        }
        rows.push_back(std::move(r));
    }
    // The loop stops at any false from next(), whatever the cause, so the error code is looked at
    // afterwards: anything but 33 fails the test, while the rows read so far are still returned.
    EXPECT_EQ(table.errorCode(), 33) << t.schema.name;
    return rows;
}

// All rows of all tables by table name, read on the first call and kept until the program ends.
// Later tests share the same rows and may hold pointers into them. Failures while loading are
// counted against whichever test calls this first. Looking up an unknown name with at() throws.
const std::map<std::string, std::vector<Row>>& shipped() {
    static const auto all = [] {
        std::map<std::string, std::vector<Row>> m;
        for (const auto& t : qm::tariff::rateTables()) {
            m[t.schema.name] = allRows(t);
        }
        return m;
    }();
    return all;
}

TEST(ShippedRates, EveryTableHoldsEveryRateCaseOfItsRangeAndNoOther) {
    for (const auto& t : qm::tariff::rateTables()) {
        SCOPED_TRACE(t.schema.name);
        std::set<int> seen;
        for (const auto& r : shipped().at(t.schema.name)) {
            seen.insert(r.rate_case);
        }
        std::set<int> want;
        // Both ends of the range belong to it. Comparing whole sets catches a missing rate case as
        // well as one outside the range.
        for (int rc = t.rate_cases.first; rc <= t.rate_cases.last; ++rc) {
            want.insert(rc);
        }
        EXPECT_EQ(seen, want);
    }
}

// Walks the file from its end instead of using shipped(), so positioning backwards is exercised
// too. The rate case code leads the key, so the last row in key order must carry the highest code.
TEST(ShippedRates, TheLastRetailLetterRowIsOfTheNewestRateCase) {
    auto t = openShipped("FCM$RetlLetter");
    ASSERT_TRUE(t.isOpen()) << qm::testkit::binFile("Schedula.Tps");
    ASSERT_TRUE(t.setToEnd());
    ASSERT_TRUE(t.previous());
    EXPECT_EQ(t.record().getString("RTTBLCODE"), "RATE028");
}

// Counts from one end to the other, both included; the small margin keeps the last value in if the
// sum has drifted. Use only steps that add up exactly in binary, such as 1 or 0.5, because the
// results are looked up by exact equality. Adding 0.1 three times does not give the double 0.3, so
// the cubic tiers below have to be literals.
std::vector<double> range(double from, double to, double by = 1) {
    std::vector<double> v;
    for (double x = from; x <= to + 1e-9; x += by) {
        v.push_back(x);
    }
    return v;
}
std::vector<double> join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The steps each family rounds to (and its special rows), in every rate case of the table.
TEST(ShippedRates, EveryStepTheFamiliesRoundToIsARow) {
    const auto pounds = range(1, 70);
    const auto oversized = join(pounds, {999});
    const auto ounces13 = range(1, 13);
    // The top step is 15.999 in place of 16: fifteen whole ounces and that one make sixteen steps.
    const auto ounces16 = join(range(1, 15), {15.999});
    const std::vector<double> letters{1, 2, 3, 3.5};
    const auto cards = join(letters, {998});
    // Half pounds up to 5, then whole pounds: 1, 1.5, 2 to 5 are nine steps and 6 to 15 ten more,
    // nineteen in all.
    const auto bpm = join(range(1, 5, 0.5), range(6, 15));
    const struct {
        const char* table;
        std::vector<double> steps;
    } cases[] = {
        {"Expr$Retail", join({0.5}, pounds)},
        {"Expr$CommBase", join({0.5}, pounds)},
        {"Expr$CommPlus", join({0.5}, pounds)},
        {"Priority$Retail", pounds},
        {"Priority$CommBase", pounds},
        {"Priority$CommPlus", join({0.5}, pounds)},
        {"Priority$CommP$Cubic", {0.1, 0.2, 0.3, 0.4, 0.5}},
        {"PrclSel$Grnd$Cubic", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
        {"FCM$RetlLetter", letters},
        {"FCM$RetlFlatParcel", ounces13},
        {"FCM$CommFlats", ounces13},
        {"FCM$CommLtr", cards},
        {"FCM$019$CommLtr", cards},
        {"FCM$026$CommLtr", cards},
        {"Residual$SinglePc", letters},
        {"FCPS$CommBaseParcel", ounces13},
        {"FCPS$CommPlusParcel", ounces16},
        {"FCPS$017$Commercial", ounces16},
        {"FCPS$022$Retail", ounces13},
        {"FCPS$022$Commercial", ounces16},
        {"StdPost$Retail", oversized},
        {"StdPost$LOR", oversized},
        {"Media", pounds},
        {"Library", pounds},
        {"PrclSel$DestEntry", oversized},
        {"PrclSel$027$DestEntry", oversized},
        {"PrclSel$NdcPrst", oversized},
        {"PrclSel$OndcPrst", oversized},
        {"PrclSel$NonPrst", oversized},
        {"PrclSel$LiteIrreg", ounces16},
        {"PrclSel$LiteMach", join(range(4, 15), {15.999})},
        {"PSLW$017$CommPrcl", ounces16},
        {"BndPm$SingleFlat", bpm},
        {"BndPm$SingleParcel", bpm},
        {"Parcel$ReturnService", oversized},
        {"Parcel$ReturnService$FullNet", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const auto* t = qm::tariff::findRateTableEntry(c.table);
        // A name missing from the catalogue ends the whole test here, since the entry is
        // dereferenced below; the tables after it are then not checked.
        ASSERT_NE(t, nullptr);
        std::map<int, std::set<double>> present;
        for (const auto& r : shipped().at(c.table)) {
            // Only the first key value after the rate case counts as the step; further key fields
            // are ignored.
            present[r.rate_case].insert(r.key.at(0));
        }
        for (int rc = t->rate_cases.first; rc <= t->rate_cases.last; ++rc) {
            for (double step : c.steps) {
                // Indexing with a rate case that has no rows creates an empty set, so each of its
                // steps is reported as missing. Rows beyond the listed steps pass: the 3.5 row of
                // FCPS$CommPlusParcel is not asked for here but in the next test.
                EXPECT_TRUE(present[rc].count(step)) << qm::tariff::rateCaseId(rc) << " " << step;
            }
        }
    }
}

// The whole key must match in length, order and value: {613} does not find the row {613, 326}. An
// empty key matches only rows whose table is keyed by the rate case alone.
bool hasRow(const std::string& table, int rc, const std::vector<double>& key) {
    for (const auto& r : shipped().at(table)) {
        if (r.rate_case == rc && r.key == key) {
            return true;
        }
    }
    return false;
}

// Keys that only some rate cases or some families use.
TEST(ShippedRates, CodeRowsOfTheFamiliesExist) {
    // Each key lists the values after the rate case code, in the order of the table's key fields.
    const struct {
        const char* table;
        int rc;
        std::vector<double> key;
    } cases[] = {
        {"FCPS$CommPlusParcel", 15, {3.5}},      // the old Commercial Plus rounding keeps 3.5
        {"Residual$SinglePc", 20, {3.3}},        // presorted residual letters up to RATE020
        {"Priority$CommP$RegBox", 16, {315}},    // regional box C
        {"Priority$CommP$RegBox", 28, {314}},    // regional box B
        {"Priority$CommP$CritMail", 14, {321}},  // Critical Mail flat with signature
        {"Priority$CommP$PMOD", 28, {613, 326}},
        {"Priority$CommP$PMOD", 24, {604, 323}},
        {"BPM$Prcl$PrstCarRt", 28, {328}},  // DNDC zones 1 and 2
        {"BPM$Prcl$PrstCarRt", 14, {317}},  // DDU
        {"BPM$Flat$PrstCarRt", 15, {316}},  // DFSS flats
        {"BPM$Flat$016$PrstCarRt", 18, {316}},
        {"BPM$Flat$019$PrstCarRt", 19, {309}},
        {"PERIOD$PerPound", 18, {612}},
        {"PERIOD$PerPound", 28, {327}},
        {"PERIOD$PerPound", 28, {611}},
        {"PERIOD$PerPiece", 28, {538}},
        {"PERIOD$InCountyPerPiece", 28, {508}},
        {"PERIOD$PerBundle", 18, {530}},
        {"PERIOD$019$PerBundle", 28, {519}},
        {"PERIOD$PerContainer", 18, {612}},
        {"PERIOD$019$PerContainer", 25, {611}},
        {"STDM$MktP$NProf", 28, {603, 996}},
        {"STDM$MktP$Comm", 14, {601, 995}},
        {"STDM$Prcl$NProf", 21, {604, 997}},
        {"STDM$Ltr$Comm$CrAutom", 15, {602, 996}},
        {"Stdm$Ltr$019$NProf$CrAutom", 28, {604, 997}},
        {"Stdm$Ltr$NProf$NonAutom", 28, {601, 995}},
        {"Stdm$Flt$Comm$Regular", 15, {612, 996}},
        {"Stdm$Flt$016$Comm$CarRt", 18, {612, 995}},
        {"Stdm$Flt$016$NProf$CarRt", 25, {603, 995}},
        {"Stdm$Flt$019$NProf$Regular", 26, {602, 995}},
        {"Stdm$Flt$028$NProf$CarRt", 28, {604, 995}},
        {"SimpSamp$Fees", 28, {107}},
        {"SimpSamp$Fees", 14, {100}},
        {"SimpSamp$Prcl", 22, {6}},
        {"PndPeriod", 17, {}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(hasRow(c.table, c.rc, c.key)) << c.table << " " << qm::tariff::rateCaseId(c.rc);
    }
    // The pound-rated piece prices of flats are read under their own entry from RATE016 on,
    // under 601 alone before; letters and parcels always under 601.
    EXPECT_FALSE(hasRow("Stdm$Flt$Comm$Regular", 15, {603, 995}));
    EXPECT_FALSE(hasRow("STDM$Ltr$Comm$NonAutom", 28, {603, 995}));
}

// Zero means "no price" to the readers; only the combination without a charge has one.
TEST(ShippedRates, NoZeroPricesButWhereThereIsNone) {
    for (const auto& t : qm::tariff::rateTables()) {
        if (t.schema.name == "PndPeriod") {  // part of the format, read by nothing
            continue;
        }
        for (const auto& r : shipped().at(t.schema.name)) {
            for (size_t i = 0; i < r.prices.size(); ++i) {
                // The table name is tested first, so key.at(0), which throws on an empty key, is
                // reached only for PERIOD$PerBundle.
                const bool sanctioned = t.schema.name == "PERIOD$PerBundle" && r.key.at(0) == 530 &&
                                        r.price_names[i] == "POSTAGE::FSS:SCHEME";
                // Works in both directions: a zero anywhere else fails, and so does a nonzero
                // price in the one column that must have none.
                EXPECT_EQ(r.prices[i] == 0.0, sanctioned)
                    << t.schema.name << " " << r.rate_case << " " << r.price_names[i];
                // A negative price passes the comparison with zero above, so it needs its own
                // check.
                EXPECT_GE(r.prices[i], 0.0);
            }
        }
    }
}

// True for names such as POSTAGE:ZONE5 and POSTAGE:Z4, false for POSTAGE::SCF.
bool isZoneColumn(const std::string& name) {
    return name.find(":Z") != std::string::npos;
}

// Makes one pass over each table and relies on key order: the rows of a rate case lie together,
// rate cases ascend, and weights ascend within each.
TEST(ShippedRates, PricesRiseWithWeightZoneAndRateCase) {
    for (const auto& t : qm::tariff::rateTables()) {
        SCOPED_TRACE(t.schema.name);
        const auto& rows = shipped().at(t.schema.name);
        // Only tables keyed by rate case and one weight or tier are compared row against row. In
        // the others neighbouring rows differ by a code, whose order says nothing about price.
        const bool by_weight =
            t.schema.key.size() == 2 && (t.schema.key[1] == "WEIGHT" || t.schema.key[1] == "TIER");
        // The pointers stay valid because the rows belong to shipped() and are not changed.
        std::map<std::vector<double>, const Row*> previous_case;  // key -> row of rate case - 1
        std::map<std::vector<double>, const Row*> this_case;
        int rc = 0;
        const Row* lighter = nullptr;
        for (const auto& r : rows) {
            if (r.rate_case != rc) {
                // The finished rate case becomes the one to compare with. A map that has been
                // moved from has unspecified contents, so it is cleared before it is filled again.
                previous_case = std::move(this_case);
                this_case.clear();
                rc = r.rate_case;
                // Without this the lightest row of the new rate case would be compared with the
                // heaviest of the one before and fail.
                lighter = nullptr;
            }
            this_case[r.key] = &r;
            // A key that is new in this rate case has nothing to be compared with, and one that
            // was dropped is not missed here.
            if (const auto older = previous_case.find(r.key); older != previous_case.end()) {
                for (size_t i = 0; i < r.prices.size(); ++i) {
                    // An unchanged price is allowed between rate cases, unlike between zones and
                    // weights below.
                    EXPECT_GE(r.prices[i], older->second->prices[i]) << r.price_names[i];
                }
            }
            // Zone columns of one row: each zone costs at least the one before it.
            for (size_t i = 1; i < r.prices.size(); ++i) {
                // Neighbouring columns are compared only if their names agree up to the last
                // colon: POSTAGE:Z4 and POSTAGE:Z5 share POSTAGE. Where one group of zones ends
                // and another begins, the drop back to a low zone is not taken for an error.
                if (isZoneColumn(r.price_names[i]) && isZoneColumn(r.price_names[i - 1]) &&
                    r.price_names[i].substr(0, r.price_names[i].rfind(':')) ==
                        r.price_names[i - 1].substr(0, r.price_names[i - 1].rfind(':'))) {
                    // Strict: two neighbouring zones at the same price fail.
                    EXPECT_GT(r.prices[i], r.prices[i - 1]) << r.price_names[i];
                }
            }
            // Heavier steps cost more; the card row lies above every step, the oversized row
            // costs more than any weight.
            if (by_weight && r.key[0] != 998) {
                if (lighter != nullptr) {
                    for (size_t i = 0; i < r.prices.size(); ++i) {
                        EXPECT_GT(r.prices[i], lighter->prices[i])
                            << rc << " " << r.key[0] << " " << r.price_names[i];
                    }
                }
                lighter = &r;
            }
        }
    }
}

// Takes the first row in key order whose rate case and first key value match and which has the
// column; any further key fields are ignored. When nothing is found the failure is recorded and 0
// returned, so the calling test carries on.
double priceAt(const std::string& table, int rc, double key, const std::string& column) {
    for (const auto& r : shipped().at(table)) {
        if (r.rate_case == rc && r.key.at(0) == key) {
            for (size_t i = 0; i < r.price_names.size(); ++i) {
                if (r.price_names[i] == column) {
                    return r.prices[i];
                }
            }
        }
    }
    ADD_FAILURE() << table << " " << rc << " " << key << " " << column;
    return 0;
}

TEST(ShippedRates, CommercialAndNonprofitPricesLieBelowRetailAndRegular) {
    const struct {
        const char* lower;
        const char* higher;
        double key;
        const char* column;
    } pairs[] = {
        {"Priority$CommBase", "Priority$Retail", 5, "POSTAGE:ZONE5"},
        {"Priority$CommPlus", "Priority$CommBase", 5, "POSTAGE:ZONE5"},
        {"Expr$CommBase", "Expr$Retail", 2, "POSTAGE:ZONE8"},
        {"Expr$CommPlus", "Expr$CommBase", 2, "POSTAGE:ZONE8"},
        {"FCPS$022$Commercial", "FCPS$022$Retail", 8, "POSTAGE:Z4"},
        {"PrclSel$NdcPrst", "PrclSel$NonPrst", 10, "POSTAGE:Z6"},
        {"PrclSel$OndcPrst", "PrclSel$NdcPrst", 10, "POSTAGE:Z6"},
        {"Library", "Media", 3, "SINGLEPIECE"},
        {"STDM$MktP$NProf", "STDM$MktP$Comm", 601, "POSTAGE::SCF"},
        {"Stdm$Ltr$NProf$NonAutom", "STDM$Ltr$Comm$NonAutom", 602, "POSTAGE::NONMACH:5DIG"},
        {"Stdm$Flt$019$NProf$Regular", "Stdm$Flt$019$Comm$Regular", 603, "POSTAGE::AUTOM:ADC"},
    };
    for (const auto& p : pairs) {
        // Takes the later of the two first rate cases, so that neither table is asked for one
        // before its range: with starts at 14 and 19, the prices of 19 are compared.
        const int rc = std::max(qm::tariff::findRateTableEntry(p.lower)->rate_cases.first,
                                qm::tariff::findRateTableEntry(p.higher)->rate_cases.first);
        EXPECT_LT(priceAt(p.lower, rc, p.key, p.column), priceAt(p.higher, rc, p.key, p.column))
            << p.lower << " " << p.higher;
    }
    // Metered letters cost less than stamped ones; commercial letters less than retail.
    EXPECT_LT(priceAt("FCM$RetlLetter", 28, 1, "POSTAGE:METERED"),
              priceAt("FCM$RetlLetter", 28, 1, "POSTAGE:STAMPED"));
    // Together with the check above this orders three prices at weight 1 in RATE028: commercial
    // 5DIG below metered, metered below stamped.
    EXPECT_LT(priceAt("FCM$026$CommLtr", 28, 1, "POSTAGE:5DIG"),
              priceAt("FCM$RetlLetter", 28, 1, "POSTAGE:METERED"));
}

}  // namespace

// Simple Samples through TARIFF:COMPUTESIMPLESAMPLES and GET01SIMPSAMPPOSTAGE on a fixture:
// volume bands, rate types, piece sizes, containers and entries with their fee keys, the
// DAL/DML fee of each rate case, refusals with their statuses, failed reads, dates outside
// every rate case, and the group sizes of the caller.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_cases.hpp"
#include "testkit/rate_file.hpp"

namespace qm::tariff {
namespace {

using testkit::dateIn;
using testkit::day;
using testkit::rateCaseId;

// Only tables() makes this hole. A volume above 1000000 in RATE022 therefore passes each check and
// fails at the postage read.
constexpr int kMissingBandRateCase = 22;  // has no row for band 6
// Key 105 is the 5-Dig, DNDC, NonProfit key, so in RATE028 a mailing of type 509 with preparation
// 13 finds no fee row.
constexpr int kMissingFeeRateCase = 28;   // has no row for entry key 105

// Postage: the rate case, plus the band / 10, plus the column's place / 1000 (28.203 is
// RATE028, band 2, column 3). Fees: the rate case, plus (key - 100) / 10, plus the column's
// place / 1000 (28.704 is RATE028, key 107, CARTON:LARGE).
double postageOf(int rateCase, int band, int column) {
    // Bands stay below 10 and columns below 100, so the parts never carry into each other. Each
    // cell of the table has its own value, and a read from the wrong row, column or rate case
    // fails the comparison.
    return rateCase + band / 10.0 + column / 1000.0;
}
// Keys 100 to 107 give tenths 0 to 7, so a fee is as unique in its table as a postage.
double feeOf(int rateCase, int key, int column) {
    return rateCase + (key - 100) / 10.0 + column / 1000.0;
}

// Three decimals hold the whole value of postageOf and feeOf, so the text in the table reads back
// as the number the tests expect.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The rate file of the fixture as text: a header line, then one row per line with tabs between the
// cells. The rows are computed from the same formulas the tests use, so an expected amount needs
// no list of its own.
struct SamplesTables {
    static std::vector<testkit::TableText> tables() {
        // The column number in postageOf counts the POSTAGE columns from 1 in this order: the four
        // COMM columns are 1 to 4, the four NPROF columns 5 to 8. Moving a header changes what
        // each test expects.
        std::string prices =
            "RTTBLCODE\tVOLUMECODE\tMINQUANTITY\tPOSTAGE::TARGETEDSMALL:COMM\t"
            "POSTAGE::TARGETEDLARGE:COMM\tPOSTAGE::EVERYDOORSMALL:COMM\t"
            "POSTAGE::EVERYDOORLARGE:COMM\tPOSTAGE::TARGETEDSMALL:NPROF\t"
            "POSTAGE::TARGETEDLARGE:NPROF\tPOSTAGE::EVERYDOORSMALL:NPROF\t"
            "POSTAGE::EVERYDOORLARGE:NPROF\n";
        // Fee columns count from 1 after ENTRY: small pallet 1, small carton 2, large pallet 3,
        // large carton 4.
        std::string fees =
            "RTTBLCODE\tENTRY\tPALLET:SMALL\tCARTON:SMALL\tPALLTET:LARGE\tCARTON:LARGE\n";
        for (int n = testkit::kOldestRateCase; n <= testkit::kNewestRateCase; ++n) {
            for (int band = 1; band <= 6; ++band) {
                if (n == kMissingBandRateCase && band == 6) {
                    continue;
                }
                // The closing 1 fills MINQUANTITY, so the loop below starts at the first postage
                // column.
                prices += rateCaseId(n) + "\t" + std::to_string(band) + "\t1";
                for (int c = 1; c <= 8; ++c) {
                    prices += "\t" + number(postageOf(n, band, c));
                }
                prices += "\n";
            }
            for (int key = 100; key <= 107; ++key) {
                if (n == kMissingFeeRateCase && key == 105) {
                    continue;
                }
                fees += rateCaseId(n) + "\t" + std::to_string(key);
                for (int c = 1; c <= 4; ++c) {
                    fees += "\t" + number(feeOf(n, key, c));
                }
                fees += "\n";
            }
        }
        return {{"SimpSamp$Prcl", prices}, {"SimpSamp$Fees", fees}};
    }
};

class SimpleSamples : public testkit::RateFileSuite<SamplesTables> {};

// A mailing that prices without a change: RATE028, band 1, postage column 1, fee key 100, fee
// column 1. Tests name only the fields they vary, so a new default here shifts the expected
// amounts of nearly every test.
struct Mailing {
    int rateCase = 28;
    int16_t rateType = 507;
    int32_t volume = 1000;
    int16_t pieceSize = 1;
    int16_t preparation = 11;
    int16_t entry = 21;
    int32_t date = 0;  // 0: dateIn(rateCase)
};

TYPSIMPSAMPQUERY queryOf(const Mailing& m) {
    TYPSIMPSAMPQUERY q{};
    // Only 0 is replaced by the date of the rate case; a negative date such as -1 goes to the
    // engine as it is.
    q.NEFFECTIVEDATE = m.date != 0 ? m.date : dateIn(m.rateCase);
    q.BRATETYPE = m.rateType;
    q.NVOLUME = m.volume;
    q.NPIECETYPECODE = m.pieceSize;
    q.NPREPCODE = m.preparation;
    q.NENTRYCODE = m.entry;
    return q;
}

// result is the return value of the call, 1 for a priced mailing and 0 for a refused one; r is the
// group it filled.
struct Outcome {
    uint8_t result;
    TYPSIMPSAMPRESULT r;
};

Outcome price(const Mailing& m) {
    const TYPSIMPSAMPQUERY q = queryOf(m);
    TYPSIMPSAMPRESULT r{};
    const uint8_t result =
        TARIFF_COMPUTESIMPLESAMPLES(&q, TYPSIMPSAMPQUERY::kSize, &r, TYPSIMPSAMPRESULT::kSize);
    return {result, r};
}

// Labels a failed expectation inside a loop. It prints the rate case of the mailing, not a date
// that overrides it.
std::string nameOf(const Mailing& m) {
    return rateCaseId(m.rateCase) + " type " + std::to_string(m.rateType) + " volume " +
           std::to_string(m.volume) + " size " + std::to_string(m.pieceSize) + " prep " +
           std::to_string(m.preparation) + " entry " + std::to_string(m.entry);
}

// A refusal returns 0, gives its status and texts, and leaves all three amounts at 0. The
// description matters as much as the status, since it shows how far the checks came.
void expectRefused(const Outcome& o, int16_t status, std::string_view error,
                   std::string_view description) {
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(+o.r.NSTATUSCODE, status);
    EXPECT_EQ(o.r.SERRORDIAG.view(), error);
    EXPECT_EQ(o.r.SDESCRIPTION.view(), description);
    EXPECT_EQ(+o.r.RPOSTAGE, 0.0);
    EXPECT_EQ(+o.r.RHANDLINGFEE, 0.0);
    EXPECT_EQ(+o.r.RDALDMLFEE, 0.0);
}

TEST_F(SimpleSamples, PricesAMailingWithItsDescription) {
    const Outcome o = price({});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(+o.r.NSTATUSCODE, 0);
    EXPECT_EQ(o.r.SDESCRIPTION.view(),
              " Stdm.Simple Samples: Commercial,  Targeted,  Small,  3-Dig,  Pallet,  DNDC");
    EXPECT_TRUE(o.r.SERRORDIAG.blank());
    // Band 1, column 1 is 28.101; the fee of key 100, column 1 is 28.001.
    EXPECT_DOUBLE_EQ(+o.r.RPOSTAGE, postageOf(28, 1, 1));
    EXPECT_DOUBLE_EQ(+o.r.RHANDLINGFEE, feeOf(28, 100, 1));
    EXPECT_DOUBLE_EQ(+o.r.RDALDMLFEE, 0.0);

    const Outcome everyDoor =
        price({.rateType = 510, .pieceSize = 1, .preparation = 14, .entry = 22});
    EXPECT_EQ(everyDoor.r.SDESCRIPTION.view(),
              " Stdm.Simple Samples: NonProfit,  EveryDoor,  Small,  5-Dig,  Carton,  DSCF");
    // Type 510 with size 1 is column 7, so the postage is 28.107. The fee is 28.702: key 107 is
    // 100 plus 1 for 5-Dig, 2 for DSCF and 4 for NonProfit, and a small carton is column 2.
    EXPECT_DOUBLE_EQ(+everyDoor.r.RPOSTAGE, postageOf(28, 1, 7));
    EXPECT_DOUBLE_EQ(+everyDoor.r.RHANDLINGFEE, feeOf(28, 107, 2));
    EXPECT_DOUBLE_EQ(+everyDoor.r.RDALDMLFEE, 0.065);
}

TEST_F(SimpleSamples, VolumeBands) {
    // The pairs sit on the edges of the bands: 200000 is still band 1 and 200001 is band 2,
    // 1000000 is band 5 and 1000001 is band 6. The last band has no upper limit short of the
    // largest 32-bit number.
    const std::pair<int32_t, int> bands[] = {{1, 1},       {200000, 1},  {200001, 2},
                                             {400001, 3},  {600001, 4},  {800000, 4},
                                             {1000000, 5}, {1000001, 6}, {2147483647, 6}};
    for (const auto& [volume, band] : bands) {
        const Outcome o = price({.volume = volume});
        EXPECT_EQ(o.result, 1) << volume;
        EXPECT_DOUBLE_EQ(+o.r.RPOSTAGE, postageOf(28, band, 1)) << volume;
    }
}

// Every rate type and piece size has its postage column; every container and entry its fee
// key and column.
TEST_F(SimpleSamples, ColumnsAndFeeKeys) {
    // The postage column is twice the distance of the rate type from 507, plus the piece size:
    // type 510 with size 2 gives 6 + 2 = 8.
    struct Case {
        int16_t rateType, pieceSize, preparation, entry;
        int postageColumn, feeKey, feeColumn;
    };
    // The fee key is 100, plus 1 for preparations 13 and 14, plus 2 for entry 22, plus 4 for rate
    // types 509 and 510. Type 509, preparation 11, entry 22 gives 106. The fee column follows the
    // container and the size: preparation 12 with size 2 is a large carton, column 4.
    const Case cases[] = {
        {507, 2, 12, 21, 2, 100, 4}, {508, 1, 13, 21, 3, 101, 1}, {508, 2, 14, 22, 4, 103, 4},
        {509, 1, 11, 22, 5, 106, 1}, {509, 2, 12, 22, 6, 106, 4}, {510, 2, 13, 21, 8, 105, 3},
        {507, 1, 13, 22, 1, 103, 1}, {509, 1, 14, 21, 5, 105, 2},
    };
    for (const Case& c : cases) {
        // RATE027 has every fee row. Two of the cases use key 105, which RATE028 lacks, so the
        // default rate case would give them a fee of 0.
        const Mailing m{.rateCase = 27,
                        .rateType = c.rateType,
                        .pieceSize = c.pieceSize,
                        .preparation = c.preparation,
                        .entry = c.entry};
        const Outcome o = price(m);
        EXPECT_EQ(o.result, 1) << nameOf(m);
        EXPECT_DOUBLE_EQ(+o.r.RPOSTAGE, postageOf(27, 1, c.postageColumn)) << nameOf(m);
        EXPECT_DOUBLE_EQ(+o.r.RHANDLINGFEE, feeOf(27, c.feeKey, c.feeColumn)) << nameOf(m);
    }
}

TEST_F(SimpleSamples, DalDmlFeeOfEveryRateCase) {
    // The fee does not rise steadily: 0.036 falls to 0.035 at RATE018 and returns at RATE021, so a
    // rate case cannot be placed by its fee alone.
    const std::pair<int, double> fees[] = {
        {14, 0.034}, {15, 0.034}, {16, 0.036}, {17, 0.036}, {18, 0.035},
        {19, 0.035}, {20, 0.035}, {21, 0.036}, {22, 0.04},  {23, 0.04},
        {24, 0.045}, {25, 0.055}, {26, 0.065}, {27, 0.065}, {28, 0.065},
    };
    for (const auto& [rateCase, fee] : fees) {
        const Outcome everyDoor = price({.rateCase = rateCase, .rateType = 508});
        EXPECT_EQ(everyDoor.result, 1) << rateCase;
        EXPECT_DOUBLE_EQ(+everyDoor.r.RDALDMLFEE, fee) << rateCase;
        EXPECT_DOUBLE_EQ(+everyDoor.r.RPOSTAGE, postageOf(rateCase, 1, 3)) << rateCase;
        // Types 507 and 509 are the Targeted ones and carry no DAL/DML fee; only the EveryDoor
        // types 508 and 510 do.
        const Outcome targeted = price({.rateCase = rateCase, .rateType = 509});
        EXPECT_DOUBLE_EQ(+targeted.r.RDALDMLFEE, 0.0) << rateCase;
    }
    // The boundaries of the classes that share a fee.
    EXPECT_DOUBLE_EQ(+price({.rateType = 508, .date = day(9, 3, 2017)}).r.RDALDMLFEE, 0.035);
    EXPECT_DOUBLE_EQ(+price({.rateType = 508, .date = day(1, 21, 2018)}).r.RDALDMLFEE, 0.036);
    // This is the first day of RATE014; the day before it belongs to no rate case.
    EXPECT_DOUBLE_EQ(+price({.rateType = 508, .date = day(1, 26, 2014)}).r.RDALDMLFEE, 0.034);
}

TEST_F(SimpleSamples, RefusalsStopTheDescriptionWhereTheyStand) {
    // The checks run in the order volume, rate type, piece size, preparation, entry, each with its
    // own status. The volume comes before the heading is written, so its refusal leaves the
    // description empty.
    expectRefused(price({.volume = 0}), 1, "Bad volume number", "");
    expectRefused(price({.volume = -5}), 1, "Bad volume number", "");
    expectRefused(price({.rateType = 506}), 2, "Bad rate code", " Stdm.Simple Samples:");
    expectRefused(price({.pieceSize = 3}), 4, "Bad piece size",
                  " Stdm.Simple Samples: Commercial,  Targeted");
    expectRefused(price({.preparation = 15}), 8, "Bad preparation code",
                  " Stdm.Simple Samples: Commercial,  Targeted,  Small");
    expectRefused(price({.entry = 23}), 16, "Bad entry code",
                  " Stdm.Simple Samples: Commercial,  Targeted,  Small,  3-Dig,  Pallet");
}

TEST_F(SimpleSamples, DatesOutsideEveryRateCase) {
    // The first date is one day before RATE014 begins. Such a date gets status 10, and its message
    // stands in the description while the error text stays blank.
    for (const int32_t date : {day(1, 25, 2014), day(11, 23, 2023), -1}) {
        const Outcome o = price({.date = date});
        expectRefused(o, 10, "", "Not supported in selected rate");
    }
    const Outcome first = price({.rateType = 508, .date = day(1, 26, 2014)});
    EXPECT_EQ(first.result, 1);
    // RATE014 fills all seven characters and leaves no room for a closing zero, so the comparison
    // below passes the length.
    char current[7];
    GETCURRRATECASE(current);
    EXPECT_EQ(std::string(current, 7), "RATE014");
}

TEST_F(SimpleSamples, AFailedPostageReadGivesItsFileError) {
    // All the codes are good, so the description is complete; the status is the one of the file
    // read, not one of the check statuses.
    const Outcome o = price({.rateCase = kMissingBandRateCase, .volume = 1000001});
    expectRefused(o, qm::tps::kRecordNotFound, "",
                  " Stdm.Simple Samples: Commercial,  Targeted,  Small,  3-Dig,  Pallet,  DNDC");
    // A fee key without a row is no failure: the fee is 0.
    const Outcome noFee = price({.rateType = 509, .preparation = 13});
    // Type 509 with preparation 13 and entry 21 needs key 105, the row left out of RATE028.
    EXPECT_EQ(noFee.result, 1);
    EXPECT_DOUBLE_EQ(+noFee.r.RHANDLINGFEE, 0.0);
    EXPECT_DOUBLE_EQ(+noFee.r.RPOSTAGE, postageOf(28, 1, 5));
}

TEST_F(SimpleSamples, CallerGroupsOfOtherSizes) {
    const TYPSIMPSAMPQUERY q = queryOf({});
    // A larger result group is blank-filled beyond the result, a smaller one cut.
    std::vector<char> large(300, 'x');
    EXPECT_EQ(TARIFF_COMPUTESIMPLESAMPLES(&q, TYPSIMPSAMPQUERY::kSize,
                                          reinterpret_cast<TYPSIMPSAMPRESULT*>(large.data()), 300),
              1);
    // The result group is 282 bytes long, so a caller size of 300 leaves 18 bytes to blank.
    EXPECT_EQ(std::string(large.begin() + 282, large.end()), std::string(18, ' '));
    TYPSIMPSAMPRESULT whole;
    // Copying the bytes into a real group avoids reading the numbers through a character buffer
    // that may not be aligned for them.
    std::memcpy(&whole, large.data(), sizeof whole);
    EXPECT_DOUBLE_EQ(+whole.RPOSTAGE, postageOf(28, 1, 1));

    std::vector<char> small(10, 'x');
    // A guard byte just past the 10 bytes the call is told of; a write beyond the given size would
    // overwrite it.
    small.push_back('!');
    TARIFF_COMPUTESIMPLESAMPLES(&q, TYPSIMPSAMPQUERY::kSize,
                                reinterpret_cast<TYPSIMPSAMPRESULT*>(small.data()), 10);
    EXPECT_EQ(small.back(), '!');
    // The description begins at byte 2, so 8 of its characters fit into a group cut at 10.
    EXPECT_EQ(std::string(small.begin() + 2, small.begin() + 10), " Stdm.Si");

    // A shorter query counts as blank-filled: its piece size is no size.
    TYPSIMPSAMPRESULT r{};
    // The first 10 bytes hold the date, rate type and volume, which still pass; the piece size is
    // the first field cut off.
    EXPECT_EQ(TARIFF_COMPUTESIMPLESAMPLES(&q, 10, &r, TYPSIMPSAMPRESULT::kSize), 0);
    EXPECT_EQ(+r.NSTATUSCODE, 4);

    EXPECT_EQ(TARIFF_COMPUTESIMPLESAMPLES(nullptr, 16, &r, TYPSIMPSAMPRESULT::kSize), 0);
    EXPECT_EQ(TARIFF_COMPUTESIMPLESAMPLES(&q, 16, nullptr, TYPSIMPSAMPRESULT::kSize), 0);
}

TEST_F(SimpleSamples, PostageLookupExport) {
    // Starting at -1 tells an amount written as 0 from one not written at all.
    double fee = -1.0;
    double postage = -1.0;
    const int32_t date = dateIn(26);
    // Here 0 means success, unlike the return value of TARIFF_COMPUTESIMPLESAMPLES. Lower-case
    // codes count too: e and n with size 2 are column 8, so band 3 gives 26.308.
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, "e", "n", 2, 104, 11, 3, &fee, &postage), 0);
    EXPECT_DOUBLE_EQ(postage, postageOf(26, 3, 8));
    EXPECT_DOUBLE_EQ(fee, feeOf(26, 104, 3));
    // A trailing blank in a code is ignored. Preparation 14 is a carton, so key 102 reads column
    // 2, 26.202.
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, "T ", "C", 1, 102, 14, 1, &fee, &postage), 0);
    EXPECT_DOUBLE_EQ(postage, postageOf(26, 1, 1));
    EXPECT_DOUBLE_EQ(fee, feeOf(26, 102, 2));
    // Codes without a column price at 0; a key without a row has no fee.
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, "X", "C", 1, 100, 11, 1, &fee, &postage), 0);
    EXPECT_DOUBLE_EQ(postage, 0.0);
    // Size 3 has neither a postage column nor a fee column, so both amounts become 0.
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, "T", "C", 3, 100, 11, 1, &fee, &postage), 0);
    EXPECT_DOUBLE_EQ(postage, 0.0);
    EXPECT_DOUBLE_EQ(fee, 0.0);
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, "T", "C", 1, 100, 15, 1, &fee, &postage), 0);
    EXPECT_DOUBLE_EQ(fee, 0.0);
    // The two lookups are independent: key 99 has no row, yet the postage is still found.
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, "T", "C", 1, 99, 11, 1, &fee, &postage), 0);
    EXPECT_DOUBLE_EQ(fee, 0.0);
    EXPECT_DOUBLE_EQ(postage, postageOf(26, 1, 1));

    // A failed postage read and a date outside every rate case write neither amount.
    fee = postage = -1.0;
    EXPECT_EQ(
        GET01SIMPSAMPPOSTAGE(dateIn(kMissingBandRateCase), "T", "C", 1, 100, 11, 6, &fee, &postage),
        qm::tps::kRecordNotFound);
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(day(1, 1, 2013), "T", "C", 1, 100, 11, 1, &fee, &postage), 10);
    EXPECT_EQ(fee, -1.0);
    EXPECT_EQ(postage, -1.0);
    // Null codes and null amount pointers are accepted, and the call still reports success.
    EXPECT_EQ(GET01SIMPSAMPPOSTAGE(date, nullptr, nullptr, 1, 100, 11, 1, nullptr, nullptr), 0);
}

// The library as a host loads it: both calls are exported. Its own data file is not beside this
// program, so a date of a rate case fails at the postage read; a date of none says so.
TEST(SimpleSamplesExports, AreCallableThroughTheSharedLibrary) {
    // RTLD_NOW resolves the library's symbols at load, so a missing one fails here and not in a
    // later call.
    void* lib = dlopen(testkit::binFile("libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // dlsym checks only the name; taking the type from the header keeps the pointer in step with
    // the declaration.
    auto* compute = reinterpret_cast<decltype(TARIFF_COMPUTESIMPLESAMPLES)*>(
        dlsym(lib, "TARIFF_COMPUTESIMPLESAMPLES"));
    auto* lookUp =
        reinterpret_cast<decltype(GET01SIMPSAMPPOSTAGE)*>(dlsym(lib, "GET01SIMPSAMPPOSTAGE"));
    ASSERT_NE(compute, nullptr);
    ASSERT_NE(lookUp, nullptr);
    TYPSIMPSAMPQUERY q = queryOf({.date = day(1, 25, 2014)});
    TYPSIMPSAMPRESULT r{};
    EXPECT_EQ(compute(&q, TYPSIMPSAMPQUERY::kSize, &r, TYPSIMPSAMPRESULT::kSize), 0);
    EXPECT_EQ(+r.NSTATUSCODE, 10);
    EXPECT_EQ(r.SDESCRIPTION.view(), "Not supported in selected rate");
    q = queryOf({});
    EXPECT_EQ(compute(&q, TYPSIMPSAMPQUERY::kSize, &r, TYPSIMPSAMPRESULT::kSize), 0);
    // Neither 0 nor 10: the date was accepted, and the failure came from reading the rates.
    EXPECT_NE(+r.NSTATUSCODE, 0);
    EXPECT_NE(+r.NSTATUSCODE, 10);
    double fee = -1.0;
    double postage = -1.0;
    EXPECT_EQ(lookUp(day(1, 1, 2013), "T", "C", 1, 100, 11, 1, &fee, &postage), 10);
    EXPECT_EQ(fee, -1.0);
    // The function pointers are invalid after this, so it has to come last.
    EXPECT_EQ(dlclose(lib), 0);
}

}  // namespace
}  // namespace qm::tariff

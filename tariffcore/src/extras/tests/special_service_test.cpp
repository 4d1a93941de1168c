/*
 * Exercises SpecSvcRate, which prices one special service from a group holding a code, a mailing
 * date, an option and a value. Table rows pair an Ask with the Answer expected, and expectAnswer
 * turns each into a new group, makes the call and compares every output. The mailing date picks
 * the rate case, and the one last used stays behind as state that GetCurrRateCase reads, so the
 * rate case test depends on the order of its calls. The last test makes the same call through the
 * symbol exported from the shared library.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/runtime/dates.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/extras/special_service.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff::specsvc {
namespace {

using qm::rt::date;

// One request as a table row. Option and value fall back to empty strings, so a row names only
// what its service needs. The pointers own nothing, and their text must outlive the row.
struct Ask {
    int32_t date;
    const char* code;
    const char* option = "";
    const char* value = "";
};

// Builds a new group for each call, since the rating writes into its inputs as well: the code is
// normalised, a region replaces a ZIP code, and a mailing date of 0 becomes today.
SPECSVCRATETYP group(const Ask& a) {
    SPECSVCRATETYP s{};
    s.I_SERVICECODE = a.code;
    s.I_MAILINGDATE = a.date;
    s.I_OPTION = a.option;
    s.I_VALUE = a.value;
    s.O_FEE = 0.0;
    s.O_RESULT = 0;
    return s;
}

// The message defaults to empty, so a row without one demands that no message is set. This holds
// for refusals too: code M in 2023 gives result 0 and the name Fragile with no text.
struct Answer {
    double fee;
    const char* name;
    uint8_t result;
    const char* message = "";
};

// The result is checked twice because it is reported twice, as the return value and in O_RESULT.
void expectAnswer(const Ask& ask, const Answer& want) {
    SPECSVCRATETYP s = group(ask);
    // The label is built from the request, not the group, so a failure shows the code and option
    // as they were passed in.
    const std::string what = std::string(ask.code) + " " + ask.option + " " + ask.value + " on " +
                             std::to_string(qm::rt::month(ask.date)) + "/" +
                             std::to_string(qm::rt::year(ask.date));
    EXPECT_EQ(SpecSvcRate(s), want.result) << what;
    EXPECT_EQ(s.O_RESULT, want.result) << what;
    EXPECT_DOUBLE_EQ(s.O_FEE, want.fee) << what;
    EXPECT_EQ(s.O_SERVICENAME.view(), want.name) << what;
    EXPECT_EQ(s.O_MESSAGE.view(), want.message) << what;
}

const int32_t k2023 = date(3, 1, 2023);  // RATE028

// Value steps are tested on both sides of their edges. COD costs 9.20 at 50.00 and 11.40 at 50.01,
// and a third decimal, as in 50.005, is refused. Insurance from 600.01 to 700.00 costs 12.65, and
// each further hundred begun adds 1.65: 5000 is 43 hundreds above 700, so 12.65 + 43 * 1.65 =
// 83.60. Registered mail, unlike insurance, takes an empty or negative value and charges 14.65.
TEST(SpecialService, Rate028Schedule) {
    // L1 and S47 share this name but not their fee, 4.00 against 3.00.
    const char* inch22 = "Nonstandard Length fee > 22\"";
    const struct {
        Ask ask;
        Answer answer;
    } cases[] = {
        {{k2023, "s1", "firm book"}, {0.50, "Ceftificate of Mailing (Firm Book Mailing)", 1}},
        {{k2023, "K", "dup"}, {1.75, "Ceftificate of Mailing (Duplicate Copy)", 1}},
        {{k2023, "S01", "DUPLICATE"}, {1.75, "Ceftificate of Mailing (Basic)", 1}},
        {{k2023, "D"}, {4.00, "Certified Mail", 1}},
        {{k2023, "J", "", "50.00"}, {9.20, "Collect on Delivery", 1}},
        {{k2023, "J", "", "50.01"}, {11.40, "Collect on Delivery", 1}},
        {{k2023, "J", "", "1000.00"}, {33.90, "Collect on Delivery", 1}},
        {{k2023, "J", "", "1000.01"}, {0, "", 0, "COD amount not specified"}},
        {{k2023, "J", "", "50.005"}, {0, "", 0, "COD amount not specified"}},
        {{k2023, "E", "", "50"}, {2.60, "Insurance", 1}},
        {{k2023, "E", "", "600.01"}, {12.65, "Insurance", 1}},
        {{k2023, "E", "", "700.00"}, {12.65, "Insurance", 1}},
        {{k2023, "E", "", "700.01"}, {14.30, "Insurance", 1}},
        {{k2023, "E", "", "5000"}, {83.60, "Insurance", 1}},
        {{k2023, "E", "", "abc"}, {0, "", 0, "Insurance amount not specified"}},
        {{k2023, "F", "", "5000.01"}, {29.25, "Registered Mail", 1}},
        {{k2023, "F", "", "6000.00"}, {29.25, "Registered Mail", 1}},
        {{k2023, "F", "", "100"}, {15.25, "Registered Mail", 1}},
        {{k2023, "F", "", ""}, {14.65, "Registered Mail", 1}},
        {{k2023, "F", "", "-5"}, {14.65, "Registered Mail", 1}},
        {{k2023, "SC", "retail"}, {9.90, "Sig Confirm Restricted Delivery (Retail)", 1}},
        {{k2023, "S07"}, {9.35, "Sig Confirm Restricted Delivery (Electronic)", 1}},
        {{k2023, "X", "", "2"}, {1.05, "Parcel Airlift (Not over 2 lbs.)", 1}},
        {{k2023, "X", "", "2.01"}, {1.75, "Parcel Airlift (Not over 3 lbs.)", 1}},
        {{k2023, "X", "", "30"}, {3.10, "Parcel Airlift (Not over 30 lbs.)", 1}},
        {{k2023, "X", "", "31"}, {0, "Parcel Airlift", 0, "No weight specified for PAL"}},
        {{k2023, "M"}, {0, "Fragile", 0}},
        {{k2023, "PP", "MKT"}, {0.021, "Picture Permit Imprint (USPS Marketing Mail)", 1}},
        {{k2023, "CB", "ADDL"}, {1.30, "Ceftificate of Bulk Mailing (Additional 1000 pcs)", 1}},
        {{k2023, "S20"}, {12.50, "Sunday Delivery", 1}},
        {{k2023, "HZ"}, {0, "Hazardous Material Transportation", 1}},
        {{k2023, "S29"}, {0, "Perishables", 1}},
        {{k2023, "B"}, {0, "USPS Tracking", 1}},
        {{k2023, "B", "mkt"}, {0.26, "USPS Tracking", 1}},
        {{k2023, "E2"}, {6.25, "Insurance Restricted Delivery", 1}},
        {{k2023, "G"}, {0, "Return Receipt for Merchandise", 0, "Error - No longer valid"}},
        {{k2023, "S35", "", "B3-6M"}, {0, "Scan + Signature Retention", 0}},
        {{k2023, "B2", "", "B2 6M"}, {0.99, "Scan Retention 6 Months", 1}},
        {{k2023, "B3", "", "B3-AY"}, {6.75, "Scan + Signature Retention 10 Year", 1}},
        {{k2023, "S35", "", "X1-6M"}, {0, "", 0}},
        {{k2023, "L1"}, {4.00, inch22, 1}},
        {{k2023, "S47"}, {3.00, inch22, 1}},
        {{k2023, "L4"}, {15.00, "Nonstandard Volume fee > 2 cu. ft.", 1}},
        {{k2023, "S57"}, {15.00, "Nonstandard Fee > 2 Cubic Ft", 1}},
        {{k2023, "U"}, {0, "", 0, "Pass each component separately to get rate (U)"}},
        {{k2023, "S99"}, {0, "", 0, "Currently unsupported or unknown code (S99)"}},
        {{k2023, "S18"}, {0, "", 0, "Currently unsupported or unknown code (S18)"}},
        {{k2023, ""}, {0, "", 0, "Currently unsupported or unknown code ()"}},
    };
    for (const auto& c : cases) {
        expectAnswer(c.ask, c.answer);
    }
}

// Letters are raised to upper case and trailing blanks dropped. A zero is put in only where S is
// followed by a single digit, so s5 becomes S05, while S9x and s1- keep their length.
TEST(SpecialService, CodesComeBackNormalised) {
    const std::map<std::string, std::string> codes = {{"s5", "S05"}, {"S5 ", "S05"}, {"S12", "S12"},
                                                      {"sc", "SC"},  {"l1", "L1"},   {"S9x", "S9X"},
                                                      {"s1-", "S1-"}};
    for (const auto& [in, out] : codes) {
        SPECSVCRATETYP s = group({k2023, in.c_str()});
        // The result is not checked, because a code such as S9X is refused and still comes back
        // normalised.
        SpecSvcRate(s);
        EXPECT_EQ(s.I_SERVICECODE.view(), out) << in;
    }
}

// A refusal's text is whole in its field, and an unknown code is named as it was asked for.
TEST(SpecialService, RefusalTextsFitTheirFieldAndNameTheCodeAsked) {
    // Comparing the whole message shows that nothing was cut off. The code in the text is the
    // normalised one, S9X for S9x, and the slash in S0/ does not pass for a digit.
    const struct {
        Ask ask;
        Answer answer;
    } cases[] = {
        {{k2023, "F", "", "15000000.01"},
         {0, "Registered Mail", 0, "Registered value above the 15,000,000.00 limit"}},
        {{k2023, "S9x"}, {0, "", 0, "Currently unsupported or unknown code (S9X)"}},
        {{k2023, "S0/"}, {0, "", 0, "Currently unsupported or unknown code (S0/)"}},
    };
    for (const auto& c : cases) {
        expectAnswer(c.ask, c.answer);
    }
}

// The insured and registered limits of the rating hold here too.
TEST(SpecialService, ValuesAboveTheLimitsAreRefused) {
    // One cent above the limit gives the same answer as an amount that is not a number, with the
    // service name left empty. Registered mail keeps its name when it is refused.
    expectAnswer({k2023, "E", "", "5000.01"}, {0, "", 0, "Insurance amount not specified"});
    SPECSVCRATETYP s = group({k2023, "F", "", "15000000.01"});
    EXPECT_EQ(SpecSvcRate(s), 0);
    EXPECT_EQ(+s.O_FEE, 0.0);
    EXPECT_NE(s.O_MESSAGE.view().find("15,000,000.00"), std::string_view::npos);
    // The limit itself is still priced. Above 5,000 each thousand begun adds 1.95, and (15,000,000
    // - 5,000) / 1,000 gives the 14,995 steps.
    expectAnswer({k2023, "F", "", "15000000.00"}, {27.30 + 14995 * 1.95, "Registered Mail", 1});
}

// The option is either a region digit or a ZIP code, and a ZIP code is replaced in the group by
// its region: 60601 becomes 3, the Midwest. A ZIP code without a region leaves 0, while text such
// as ABC stays as it was. The fee starts on October 1, 2019; the day before is refused as an
// invalid date.
TEST(SpecialService, RegionalFee) {
    const struct {
        Ask ask;
        Answer answer;
        const char* optionAfter;
    } cases[] = {
        {{k2023, "A", "3"}, {0.095, "Midwest", 1}, "3"},
        {{k2023, "S36", "60601"}, {0.095, "Midwest", 1}, "3"},
        {{k2023, "A", "00501"}, {0.09, "Northeast", 1}, "1"},
        {{k2023, "A", "30301"}, {0.10, "South", 1}, "2"},
        {{k2023, "A", "98101"}, {0.085, "West", 1}, "4"},
        {{k2023, "A", "96201"}, {0, "", 0, "Error - Unknown region or zip code"}, "0"},
        {{k2023, "A", "ABC"}, {0, "", 0, "Error - Unknown region or zip code"}, "ABC"},
        {{date(9, 30, 2019), "A", "1"}, {0, "", 0, "Error - Invalid Mailing Date"}, "1"},
        {{date(10, 1, 2019), "A", "1"}, {0.09, "Northeast", 1}, "1"},
    };
    for (const auto& c : cases) {
        expectAnswer(c.ask, c.answer);
        // expectAnswer keeps its group to itself, so the call is repeated here to see what became
        // of the option.
        SPECSVCRATETYP s = group(c.ask);
        SpecSvcRate(s);
        EXPECT_EQ(s.I_OPTION.view(), c.optionAfter) << c.ask.option;
    }
}

// The five counts add up to 999, so every prefix from 1 to 999 falls in one of the four regions or
// in 0, no region. Moving a single prefix changes two counts.
TEST(SpecialService, RegionTableCounts) {
    std::map<char, int> count;
    for (int p = 1; p <= 999; ++p) {
        ++count[regionOfPrefix(p)];
    }
    EXPECT_EQ(count['1'], 276);
    EXPECT_EQ(count['2'], 223);
    EXPECT_EQ(count['3'], 218);
    EXPECT_EQ(count['4'], 200);
    EXPECT_EQ(count['0'], 82);
    // Counts alone would miss two prefixes trading regions, so a few are checked by name. 0 and
    // 1000 lie just outside the range and must give no region, as does 213 within it.
    EXPECT_EQ(regionOfPrefix(0), '0');
    EXPECT_EQ(regionOfPrefix(1000), '0');
    EXPECT_EQ(regionOfPrefix(213), '0');
    EXPECT_EQ(regionOfPrefix(679), '2');
}

// One case per difference of the earlier schedules.
TEST(SpecialService, EarlierSchedules) {
    // 2019 and 2021 each need two dates, because the rate case changes within the year.
    const int32_t k2019 = date(3, 1, 2019);    // RATE022
    const int32_t k2019b = date(6, 23, 2019);  // RATE023
    const int32_t k2020 = date(3, 1, 2020);    // RATE024
    const int32_t k2021 = date(3, 1, 2021);    // RATE025
    const int32_t k2021b = date(12, 1, 2021);  // RATE026
    const int32_t k2022 = date(3, 1, 2022);    // RATE027
    // Some fees are written as a base plus steps to show how they arise. Insurance of 700.01 in
    // March 2021 has begun two hundreds above 600, so 9.70 + 2 * 1.45 = 12.60. Registered mail of
    // 9000 in 2020 is four thousands above 5000, so 23.75 + 4 * 1.70 = 30.55. Other rows mark
    // where a code starts or ends: L1 is unknown in December 2021 and costs 4.00 in March 2022.
    const struct {
        Ask ask;
        Answer answer;
    } cases[] = {
        {{k2020, "S34"}, {4.30, "Return Receipt for Merchandise", 1}},
        {{k2019, "G"}, {4.30, "Return Receipt for Merchandise", 1}},
        {{k2021, "S34"}, {0, "Return Receipt for Merchandise", 0, "Error - No longer valid"}},
        {{k2019, "S35"}, {0, "", 0, "Currently unsupported  (S35)"}},
        {{k2021, "S35"}, {0, "", 0, "Currently unsupported or unknown code (S35)"}},
        {{k2020, "S35"}, {0, "", 0, "Currently unsupported or unknown code (S35)"}},
        {{k2021, "B2"}, {0, "", 0, "Currently unsupported or unknown code (B2)"}},
        {{k2021b, "L1"}, {0, "", 0, "Currently unsupported or unknown code (L1)"}},
        {{k2021b, "S46"}, {0, "", 0, "Currently unsupported or unknown code (S46)"}},
        {{k2022, "L1"}, {4.00, "Nonstandard Length fee > 22\"", 1}},
        {{k2019, "E", "", "700.01"}, {12.05, "Insurance", 1}},
        {{k2021, "E", "", "700.01"}, {9.70 + 2 * 1.45, "Insurance", 1}},
        {{k2021b, "F", "", "5000.01"}, {25.75 + 1.85, "Registered Mail", 1}},
        {{k2020, "F", "", "9000"}, {23.75 + 4 * 1.70, "Registered Mail", 1}},
        {{k2019, "B", "MKT"}, {0.40, "USPS Tracking", 1}},
        {{k2020, "B", "MKT"}, {0.20, "USPS Tracking", 1}},
        {{k2021, "B"}, {0, "USPS Tracking", 1}},
        {{k2019, "Z2"}, {6.66, "Adult Signature Restricted Delivery", 1}},
        {{k2019b, "Z2"}, {6.66, "Adult Signature Restricted Delivery", 1}},
        {{k2021b, "S15"}, {6.90, "Adult Signature Required", 1}},
        {{k2022, "S15"}, {8.50, "Adult Signature Required", 1}},
        {{k2022, "M"}, {12.15, "Fragile", 1}},
        {{k2022, "J", "", "75"}, {10.70, "Collect on Delivery", 1}},
        {{k2021, "NP"}, {0.25, "iMpb Non-Compliance Fee", 1}},
        {{k2020, "NP"}, {0.20, "iMpb Non-Compliance Fee", 1}},
        {{k2019, "X", "", "1"}, {0.80, "Parcel Airlift (Not over 2 lbs.)", 1}},
        {{k2021b, "CB"}, {9.35, "Ceftificate of Bulk Mailing (First 1000 pcs)", 1}},
        {{k2023, "S31"}, {6.25, "Insurance Restricted Delivery", 1}},
        {{k2022, "S31"}, {5.85, "Insurance Restricted Delivery", 1}},
    };
    for (const auto& c : cases) {
        expectAnswer(c.ask, c.answer);
    }
}

TEST(SpecialService, RateCaseByMailingDate) {
    // RATE021 is in force: no schedule, and the code is left as it came.
    SPECSVCRATETYP old = group({date(1, 26, 2019), "s5", "", "10"});
    // The refusal comes before the code is normalised, yet the current rate case has already moved
    // to RATE021.
    EXPECT_EQ(SpecSvcRate(old), 0);
    EXPECT_EQ(old.O_MESSAGE.view(), "Unsupported rate case");
    EXPECT_EQ(old.I_SERVICECODE.view(), "s5");
    EXPECT_EQ(+old.O_FEE, 0.0);
    EXPECT_EQ(GetCurrRateCase().view(), "RATE021");

    // A date outside the engine's range never prices with the thread's previous rate case.
    for (const int32_t outside : {date(11, 23, 2023), date(1, 25, 2014)}) {
        // Pricing a 2023 date first makes RATE028 current. Had the refused call fallen back on it,
        // D would cost 4.00 instead of 0. The refusal also leaves RATE028 in place, unlike the
        // RATE021 refusal above, which changed it.
        SPECSVCRATETYP first = group({k2023, "D"});
        ASSERT_EQ(SpecSvcRate(first), 1);
        SPECSVCRATETYP s = group({outside, "D"});
        EXPECT_EQ(SpecSvcRate(s), 0);
        EXPECT_EQ(s.O_MESSAGE.view(), "Unsupported rate case");
        EXPECT_EQ(+s.O_FEE, 0.0);
        EXPECT_EQ(GetCurrRateCase().view(), "RATE028");
    }

    // Mailing date 0 is today's date, written into the group.
    const qm::rt::FixedNow today(date(3, 1, 2019), 0);
    // The clock is held at March 1, 2019, so a date of 0 must select RATE022 whatever day the test
    // runs.
    SPECSVCRATETYP s = group({0, "S02"});
    EXPECT_EQ(SpecSvcRate(s), 1);
    EXPECT_EQ(+s.I_MAILINGDATE, date(3, 1, 2019));
    EXPECT_DOUBLE_EQ(s.O_FEE, 3.50);
    EXPECT_EQ(GetCurrRateCase().view(), "RATE022");
}

// Loads the library at run time and finds the function by its exported name, so a renamed or
// hidden symbol fails here even when the direct calls above pass.
TEST(SpecialService, ExportedFromTheSharedLibrary) {
    const char* bin = std::getenv("QM_TEST_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "QM_TEST_BIN_DIR is not set";
    // RTLD_NOW resolves the library's undefined functions during the load, so a missing one fails
    // at this line and not in the middle of a call.
    void* lib = dlopen((std::string(bin) + "/libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Rate = uint8_t (*)(SPECSVCRATETYP*);
    // dlsym returns an untyped address, so nothing checks that Rate matches the real signature;
    // the two must be kept in step by hand.
    const auto rate = reinterpret_cast<Rate>(dlsym(lib, "TARIFF_SPECSVCRATE"));
    ASSERT_NE(rate, nullptr);

    // The lower-case code comes back as E, which shows that the export writes into the caller's
    // own group.
    SPECSVCRATETYP s = group({k2023, "e", "", "75"});
    EXPECT_EQ(rate(&s), 1);
    EXPECT_DOUBLE_EQ(s.O_FEE, 3.35);
    EXPECT_EQ(s.O_SERVICENAME.view(), "Insurance");
    EXPECT_EQ(s.I_SERVICECODE.view(), "E");
    // The packed group as a host lays it out: the result byte at offset 105.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&s)[105], 1);

    SPECSVCRATETYP unknown = group({k2023, "S99"});
    EXPECT_EQ(rate(&unknown), 0);
    // A null group is answered with 0, the same result as a refusal.
    EXPECT_EQ(rate(nullptr), 0);
    // The library is closed last because rate points into it and must not be called afterwards.
    dlclose(lib);
}

}  // namespace
}  // namespace qm::tariff::specsvc

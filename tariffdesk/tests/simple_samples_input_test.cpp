// The Simple Samples steps: volume bands by mailing date, the rate type from two choices, the
// parameter rows and the input group with its text.

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"
#include "tariffdesk/simple_samples_input.hpp"

namespace qm::tariffdesk {
namespace {

// Drives the Simple Samples steps without a window. Volume bands are built for a mailing date, two
// choices become a rate type that is written into the option state, and the choices together with
// that state give the parameter rows, the query text and the query group. The last test makes the
// rate choice first and hands the same state on to the rows and the query.
TEST(SimpleSamplesInput, BandsChangeOn22January2017) {
    SimpleSamplesInput ss;
    ss.BuildVolumeBands(rt::date(1, 21, 2017));
    // Bands are counted from 1, so number 6 is the last; its upTo of 0 means no upper bound.
    ASSERT_EQ(ss.bands().count(), 6u);
    EXPECT_EQ(ss.bands().get(2)->from, 200001);
    EXPECT_EQ(ss.bands().get(2)->upTo, 400000);
    EXPECT_EQ(ss.bands().get(6)->upTo, 0);
    // The same object is built again: a count of 2 rather than 8 shows that the old bands are
    // replaced.
    ss.BuildVolumeBands(rt::date(1, 22, 2017));
    ASSERT_EQ(ss.bands().count(), 2u);
    EXPECT_EQ(ss.bands().get(1)->from, 1);
    EXPECT_EQ(ss.bands().get(2)->from, 200001);
    EXPECT_EQ(ss.bands().get(2)->upTo, 0);
}

TEST(SimpleSamplesInput, RateTypeFromTheTwoChoices) {
    struct Case {
        int rateType, hiLevel;
        // No pair yields 9, so a 9 afterwards means the state was left alone, as for {2, 0}; rate
        // types 0 and 3 write 0 instead.
        uint8_t before, after;
    } cases[] = {{1, 1, 9, 1}, {1, 2, 9, 2}, {2, 1, 9, 3}, {2, 2, 9, 4},
                 {0, 1, 9, 0}, {3, 2, 9, 0}, {2, 0, 9, 9}};
    const SimpleSamplesInput ss;
    for (const Case& c : cases) {
        OptionState s;
        s.simpSampRateType = c.before;
        ss.SimpleSamplesRateChoice({.rateType = c.rateType, .hiLevelPrep = c.hiLevel}, s);
        EXPECT_EQ(s.simpSampRateType, c.after) << c.rateType << "/" << c.hiLevel;
    }
}

TEST(SimpleSamplesInput, NonprofitEveryDoorRowsAndGroup) {
    SimpleSamplesInput ss;
    OptionState s;
    s.mailingDate = rt::date(3, 1, 2022);
    s.simpSampVolume = 200001;
    const SimpleSamplesChoices c{
        .rateType = 2, .hiLevelPrep = 2, .pieceType = 2, .preparation = 5, .entry = 3};
    ss.SimpleSamplesRateChoice(c, s);
    QueryParamList list;
    ss.SimpleSamplesParameterList(c, s, list);
    std::vector<int> codes;
    for (const QueryParamRow& r : list) {
        codes.push_back(r.code);
    }
    // "Other" preparation and entry add no row.
    EXPECT_EQ(codes, (std::vector<int>{102, 340, 206, 510, 2}));
    EXPECT_EQ(list.get(3)->description, "Mail Class: Standard Mail - Non-Profit");
    EXPECT_EQ(list.get(4)->description, "Every Door");

    EXPECT_EQ(ss.SimpleSamplesQuery(c, s), "Parameters passed: 200001 + 2 + 15 + 23 + 510");
    const TYPSIMPSAMPQUERY& g = ss.query();
    EXPECT_EQ(+g.NEFFECTIVEDATE, s.mailingDate);
    EXPECT_EQ(+g.BRATETYPE, 510);

    // With no choices made and rate type 0, nothing of the earlier 15, 23 and 510 may linger in
    // the text.
    const SimpleSamplesChoices none{};
    s.simpSampRateType = 0;
    EXPECT_EQ(ss.SimpleSamplesQuery(none, s), "Parameters passed: 200001 + 0 + 0 + 0 + 0");
}

}  // namespace
}  // namespace qm::tariffdesk

// The rate query class against the real engine on a small rate data file: the group it builds,
// the worked ratings, the completion codes as texts, the rate-table queue it owns, the extras
// walk and the formatters.

#include <gtest/gtest.h>

#include "tariffdesk/query_texts.hpp"
#include "tariffdesk/rate_query.hpp"
#include "tariffdesk/tests/desk_fixture.hpp"

namespace qm::tariffdesk {
namespace {

using testkit::dateIn;

// Each test gets a fresh fixture object and so its own RateQuery. The tests that rate start from
// mediaMail, a complete input the engine can price, and then change the one thing they are about;
// other tests write straight into the group and check only the code that reads it.
class RateQueryTest : public testkit::RateFileSuite<test::DeskTables> {
  protected:
    // Media Mail at retail, one pound, zone 4, in RATE028.
    void mediaMail(double pounds = 1) {
        // Needed because some tests call this more than once: it drops the outputs, the indicator
        // masks and any rate table of the round before.
        q.Reset();
        q.SetEffectiveDate(dateIn(28));
        q.SetZone(4);
        q.SetWeightPounds(pounds);
        q.SetPriceType("101");
        q.SetMailClass("209");
        q.SetMailPiece("304");
        q.SetMailPreparation("401");
        q.SetMailSort("506");
        q.SetMailEntry("601");
    }
    RateQuery q;
};

TEST_F(RateQueryTest, ResetGivesACleanGroupOfVersionSixAndItsSize) {
    // Puts something into the group first, since a fresh query is already reset and would prove
    // nothing.
    q.SetMailClass("209");
    q.SetIndicatorA(8);
    q.Reset();
    const TYPRTQUERYDATA& g = q.group();
    // The unary plus hands the macro a promoted copy of the field instead of a reference to it,
    // and makes a byte print as a number.
    EXPECT_EQ(+g.H_GROUPVERSIONCODE, 6);
    EXPECT_EQ(+g.H_GROUPSIZE, 1557);
    EXPECT_TRUE(g.I_MAILCLASS.blank());
    // Cleared text fields hold blanks, not zero bytes, over their full length of five.
    EXPECT_EQ(g.I_MAILCLASS.raw(), "     ");
    EXPECT_EQ(+g.I_BINARYINDICATORSA, 0);
}

TEST_F(RateQueryTest, SettersFillTheirFieldsAndKeepTheirRules) {
    q.SetMailClass("2091234");
    EXPECT_EQ(q.group().I_MAILCLASS.raw(), "20912");
    // Only the 7 lies within 0 to 9; the 10 and the -1 after it must leave both it and the zone
    // code alone.
    q.SetZone(7);
    q.SetZone(10);
    q.SetZone(-1);
    EXPECT_EQ(+q.group().I_ZONE, 7);
    EXPECT_EQ(q.group().I_ZONECODE, 2);
    // Masks add up: 8 | 131072 = 131080. GetQueryParam then cuts that six-digit text to five
    // characters, hence "13108" below.
    q.SetIndicatorA(8);
    q.SetIndicatorA(131072);
    EXPECT_EQ(+q.group().I_BINARYINDICATORSA, 131080);
    EXPECT_EQ(q.GetQueryParam(7), "13108");
    EXPECT_EQ(q.GetQueryParam(9), "7");
    // 14 is the last parameter, so 15 checks the blank answer just past the end.
    EXPECT_EQ(q.GetQueryParam(15), "");
    q.SetNoWeight();
    EXPECT_EQ(q.group().I_WEIGHTCODE, 1);
    EXPECT_EQ(q.GetQueryParam(10), "1");
    // Seven characters, but the two trailing blanks don't count, so five are stored.
    q.SetNsaCustId("ABC12  ");
    EXPECT_EQ(q.group().I_NSAPRICING_CUSTID.view(), "ABC12");
    // Seven real characters are too many. The field goes blank instead of keeping ABC12, so an id
    // that was refused can't be priced under the earlier one.
    q.SetNsaCustId("ABCDEFG");
    EXPECT_TRUE(q.group().I_NSAPRICING_CUSTID.blank());
}

TEST_F(RateQueryTest, AMediaMailRatingFromTheTable) {
    mediaMail();
    ASSERT_TRUE(q.Compute());
    EXPECT_EQ(q.GetRateCaseUsed(), "RATE028");
    EXPECT_DOUBLE_EQ(q.GetPostage(), 3.49);
    // Postage is padded to ten characters with three decimals, so amounts line up in the window.
    EXPECT_EQ(q.FormatPostage(), "     3.490");
    EXPECT_EQ(+q.group().H_COMPLETIONCODE, 2);  // neither price is missing
    EXPECT_EQ(q.GetErrorDiagnostic(), "");
    EXPECT_FALSE(q.GetDescription().empty());
    EXPECT_EQ(q.WeightUnitText(true), "Pounds");

    mediaMail(2);
    ASSERT_TRUE(q.Compute());
    EXPECT_DOUBLE_EQ(q.GetPostage(), 4.16);
}

TEST_F(RateQueryTest, AFailureOfTheEngineBecomesAReadableText) {
    mediaMail();
    // 105 is not a price type the engine accepts. The readable text shows the completion code
    // without its sign, -4 as "Error #4", followed by the value at issue.
    q.SetPriceType("105");
    EXPECT_FALSE(q.Compute());
    EXPECT_EQ(+q.group().H_COMPLETIONCODE, -4);
    EXPECT_EQ(q.GetErrorDiagnostic(), "Error #4: Bad price type: 105");

    mediaMail();
    q.SetEffectiveDate(testkit::day(1, 1, 2013));
    EXPECT_FALSE(q.Compute());
    EXPECT_EQ(q.GetErrorDiagnostic(), "Error #2: Bad effective date: 01/01/2013");
    // The rating failed over its date, so no rate case may be reported as used.
    EXPECT_EQ(q.GetRateCaseEffectiveDate(), 0);
}

TEST_F(RateQueryTest, TheEnginesOwnDiagnosticStaysWithoutThePrefix) {
    mediaMail(5);  // the fixture has no five-pound row
    EXPECT_FALSE(q.Compute());
    const std::string diag = q.GetErrorDiagnostic();
    EXPECT_FALSE(diag.empty());
    // rfind with position 0 can match only at the very start, so this fails just when the text
    // begins with the prefix; a plain find would also object to it further on.
    EXPECT_NE(diag.rfind("Error #", 0), 0u) << diag;
}

// Tests completionText alone: the codes are planted and no engine call is made. Each round starts
// from mediaMail, which supplies the 209, the zone 4 and the v6 s1557 that some texts quote.
TEST_F(RateQueryTest, CompletionCodesAsTexts) {
    struct Case {
        int32_t code;
        std::string expected;
    } cases[] = {
        {-54, "Error #54: COD: Amount to collect exceeds $1,000.00 upper limit"},
        {-53, "Error #53: Insurance: Declared value exceeds $5,000.00 upper limit"},
        {-55, "Error #55: Registered+Insured: Declared value exceeds $15,000,000.00 upper limit"},
        {-26, "Error #26: Unrecognized status code"},
        {0, "Error #0: \"Undefined error code\""},
        {-1, "Error #1: Bad parameter group v6 s1557"},
        {-7, "Error #7: Mail class 209 is presently unsupported"},
        {-16, "Error #16: Bad zone: 4"},
        {-19, "Error #19: Weight is below minimum of 0.5000"},
        {-3, "Error #3: Bad weight -- Pounds -2.5000"},
        {-50, "Error #50: the engine's own words"},
        {1, ""},
    };
    for (const Case& c : cases) {
        // The weight of -2.5 is there for the -3 row, and the two fields set below serve the -19
        // and -50 rows; the other rows ignore them.
        mediaMail(-2.5);
        TYPRTQUERYDATA& g = q.group();
        g.H_COMPLETIONCODE = c.code;
        g.O_MINIMUMWEIGHT = 0.5;
        g.O_ERR50MESSAGE = "the engine's own words";
        EXPECT_EQ(rt::clip(completionText(g)), c.expected) << c.code;
    }
    mediaMail();
    // Ounces are shown with two decimals, so 3.456 rounds to 3.46, while pounds have four.
    q.SetWeightOunces(3.456);
    q.group().H_COMPLETIONCODE = -3;
    EXPECT_EQ(completionText(q.group()), "Error #3: Bad weight -- Ounces 3.46");
}

// A zone the piece is not priced in: the advice never asks for the zone that was given.
TEST_F(RateQueryTest, TheAdviceForABadZoneNamesWhatToChange) {
    struct Case {
        int16_t zone;
        std::string advice;
    } cases[] = {
        {8,
         "The piece is not priced in zone 8: give another zone, or choose another entry or "
         "class."},
        {1,
         "The piece is not priced in zone 1: give another zone, or choose another entry or "
         "class."},
        {0, "The piece is priced by zone: give a zone from 1 to 9."},
        {12, "The piece is priced by zone: give a zone from 1 to 9."},
    };
    for (const Case& c : cases) {
        mediaMail();
        TYPRTQUERYDATA& g = q.group();
        // Written straight into the group because SetZone ignores 12 and would leave the 4 from
        // mediaMail in place.
        g.I_ZONE = c.zone;
        g.H_COMPLETIONCODE = tariff::result::kBadZone;
        EXPECT_EQ(adviceText(g), c.advice) << c.zone;
    }
}

TEST_F(RateQueryTest, RatingTwiceLeavesNoQueueAndAskingForATableTwiceLeavesOne) {
    mediaMail();
    ASSERT_TRUE(q.Compute());
    ASSERT_TRUE(q.Compute());
    // A plain rating names no queue: Compute clears the outputs first, which disposes of any
    // table, and only MakeRateTable builds a new one.
    EXPECT_EQ(q.rateTable(), nullptr);
    EXPECT_EQ(+q.group().O_RATETBLQUEUEREF, 0u);

    ASSERT_TRUE(q.MakeRateTable());
    // Kept as a bare handle, so that the registry can still be asked about the queue after the
    // query has let it go.
    const rt::QueueHandle first = static_cast<rt::QueueHandle>(q.group().O_RATETBLQUEUEREF);
    ASSERT_NE(first, 0);
    ASSERT_NE(q.rateTable(), nullptr);
    EXPECT_GT(q.rateTable()->queue().count(), 0u);
    EXPECT_NE(+q.group().O_RATETBLQUEUETYPE, 0);

    ASSERT_TRUE(q.MakeRateTable());
    const rt::QueueHandle second = static_cast<rt::QueueHandle>(q.group().O_RATETBLQUEUEREF);
    EXPECT_NE(second, first);
    // The old handle must no longer resolve. Otherwise each further request for a table would
    // leave one more queue registered.
    EXPECT_EQ(rt::lookupQueue<rt::Queue<RTTBL_QUEUE>>(first), nullptr);
    EXPECT_NE(rt::lookupQueue<rt::Queue<RTTBL_QUEUE>>(second), nullptr);

    // Reset has to dispose of the queue before it clears the group, since clearing alone would
    // wipe the reference and leave the queue behind.
    q.Reset();
    EXPECT_EQ(rt::lookupQueue<rt::Queue<RTTBL_QUEUE>>(second), nullptr);
    EXPECT_EQ(+q.group().O_RATETBLQUEUETYPE, 0);
}

TEST_F(RateQueryTest, AFailedRatingBuildsNoRateTable) {
    mediaMail();
    q.SetPriceType("105");
    // The rating inside MakeRateTable fails, so both the owned pointer and the reference in the
    // group must end up empty.
    EXPECT_FALSE(q.MakeRateTable());
    EXPECT_EQ(q.rateTable(), nullptr);
    EXPECT_EQ(+q.group().O_RATETBLQUEUEREF, 0u);
}

TEST_F(RateQueryTest, ResetOutputsKeepsInputsAndTheAvailableServices) {
    mediaMail();
    ASSERT_TRUE(q.Compute());
    // Two planted marks with opposite fates: the available services are the one output that
    // ResetOutputs spares, while the work field must go back to 0.
    q.group().O_EXSVC_AVAILINPUTSERVICES = 77;
    q.group().W_EXTRAINDEX = 3;
    q.ResetOutputs();
    EXPECT_EQ(q.GetPostage(), 0);
    EXPECT_TRUE(q.group().O_RATECASEUSED.blank());
    EXPECT_EQ(+q.group().W_EXTRAINDEX, 0);
    EXPECT_EQ(+q.group().O_EXSVC_AVAILINPUTSERVICES, 77);
    EXPECT_EQ(q.group().I_MAILCLASS.view(), "209");
    EXPECT_EQ(+q.group().H_EFFECTIVEDATE, dateIn(28));
}

TEST_F(RateQueryTest, TheExtrasWalkStopsAtTheCountAndAtTwentyOne) {
    TYPRTQUERYDATA& g = q.group();
    // Fills every slot, so that only the count or the end of the arrays can stop a walk. Codes
    // start at 30 because 0 means the end of the list, and fees in halves are exact in binary, so
    // the pairs can be compared with ==.
    for (int i = 0; i < TYPRTQUERYDATA::kExtraSlots; ++i) {
        g.O_EXTRACODE[i] = static_cast<int16_t>(30 + i);
        g.O_EXTRARATE[i] = i + 0.5;
    }
    const auto walk = [this] {
        std::vector<std::pair<int, double>> seen;
        // Starts at -1 so that the check after the loop proves that the end of the list wrote a
        // fee of 0, even when the list is empty.
        double fee = -1;
        for (int code = q.FirstExtra(fee); code != 0; code = q.NextExtra(fee)) {
            seen.emplace_back(code, fee);
        }
        EXPECT_EQ(fee, 0);
        return seen;
    };
    g.O_EXTRACOUNT = 0;
    EXPECT_TRUE(walk().empty());
    g.O_EXTRACOUNT = 2;
    EXPECT_EQ(walk(), (std::vector<std::pair<int, double>>{{30, 0.5}, {31, 1.5}}));
    g.O_EXTRACOUNT = 21;
    EXPECT_EQ(walk().size(), 21u);
    g.O_EXTRACOUNT = 30;  // never past the arrays
    EXPECT_EQ(walk().size(), 21u);
}

TEST_F(RateQueryTest, ExtrasTextsWithTheirAmounts) {
    TYPRTQUERYDATA& g = q.group();
    // Above the $25,000 that code 31 can show, so the two texts split the amount: 25,000 insured
    // and the remaining 5,000 under the handling fee.
    g.I_EXSVC_DECLAREDVALUE = 30000;
    g.I_EXSVC_CODAMOUNT = 125.5;
    g.I_MAILCLASS = "204";
    g.H_PRICETYPE = "102";
    EXPECT_EQ(q.ExtraServiceText(31), "Registered and Insured for $25,000.00");
    EXPECT_EQ(q.ExtraServiceText(32), "Additional Handling Fee for $5,000.00");
    EXPECT_EQ(q.ExtraServiceText(48), "COD - Collect $125.50");
    EXPECT_EQ(q.ExtraServiceText(35), "Insurance for $50.00 included");
    // The same code 35 reads differently by price type: with 101 the text gains the DMM reference
    // that 102 leaves out.
    g.H_PRICETYPE = "101";
    EXPECT_EQ(q.ExtraServiceText(35), "Insurance for $50.00 included (See DMM503.4.2)");
    EXPECT_EQ(q.ExtraServiceText(0), "None");
    EXPECT_EQ(q.ExtraServiceText(66), "USPS Tracking Plus");
    EXPECT_EQ(q.ExtraServiceText(99), "USPS Tracking - Electronic");
    EXPECT_EQ(q.ExtraServiceText(54), "Nonstandard Fee - L1 - DDU/DHub");
}

TEST_F(RateQueryTest, ParameterTexts) {
    EXPECT_EQ(RateQuery::ParameterText(101), "Price Type: Retail price");
    EXPECT_EQ(RateQuery::ParameterText(527), "Sort: Carrier Route Basic FSS Facilty");
    EXPECT_EQ(RateQuery::ParameterText(341), "Residual Ltrs. (from Standard Mail)");
    // 105 and 340 are gaps in the code list; such a code is named in the text instead of giving an
    // empty one.
    EXPECT_EQ(RateQuery::ParameterText(105), "Illegal/unrecognized parameter value: 105");
    EXPECT_EQ(RateQuery::ParameterText(340), "Illegal/unrecognized parameter value: 340");
    // A class that was renamed reads under the name of the mailing date.
    struct Named {
        int code;
        int32_t date;
        const char* text;
    };
    const Named named[] = {
        {205, testkit::day(3, 1, 2022), "Mail Class: Marketing Mail Regular"},
        {205, testkit::day(3, 1, 2016), "Mail Class: Standard Mail Regular"},
        {206, testkit::day(3, 1, 2022), "Mail Class: Marketing Mail Nonprofit"},
        {211, testkit::day(3, 1, 2016), "Mail Class: Retail Ground"},
        {211, testkit::day(3, 1, 2015), "Mail Class: Standard Post"},
        {204, testkit::day(3, 1, 2022), "Mail Class: Priority Mail"},
    };
    // Class 204 is the control: it has no other name to fall back to, so its text must come
    // through the dated lookup unchanged.
    for (const Named& n : named) {
        EXPECT_EQ(RateQuery::ParameterText(n.code, n.date), n.text) << n.code << " " << n.date;
    }
}

// The amounts are planted once and only the status bits change, which shows that a missing price
// hides an amount even when the field holds one.
TEST_F(RateQueryTest, FormattersByStatusBits) {
    TYPRTQUERYDATA& g = q.group();
    g.O_POSTAGE = 1234.5;
    g.O_PERPIECEPOSTAGE = 1.25;
    g.O_PERPOUNDPOSTAGE = 2.5;
    g.O_PERPIECERATE = 1.25;
    g.O_PERPOUNDRATE = 0.5;
    g.O_SURCHARGEPOSTAGE = -0.75;
    EXPECT_EQ(q.FormatPostage(), " 1,234.500");
    EXPECT_EQ(q.FormatPerPiecePostage(), "     1.250");
    EXPECT_EQ(q.FormatPerPieceRate(), "1.250");
    EXPECT_EQ(q.FormatPerPoundRate(), "0.500");
    EXPECT_EQ(q.FormatSurcharge(), "-0.750");
    // Without a piece price the total is unknown too, so both read "N/A", while the per-pound
    // postage still shows its number.
    g.O_STATUSINDICATORSA = status::kNoPiecePrice;
    EXPECT_EQ(q.FormatPostage(), "N/A");
    EXPECT_EQ(q.FormatPerPiecePostage(), "N/A");
    EXPECT_EQ(q.FormatPerPieceRate(), "-.--");
    EXPECT_EQ(q.FormatPerPoundPostage(), "     2.500");
    // Assigned, not OR-ed, so the earlier bit is gone and the per-piece postage shows again.
    g.O_STATUSINDICATORSA = status::kNoPoundPrice;
    EXPECT_EQ(q.FormatPostage(), "N/A");
    EXPECT_EQ(q.FormatPerPoundPostage(), "N/A");
    EXPECT_EQ(q.FormatPerPoundRate(), "-.--");
    EXPECT_EQ(q.FormatPerPiecePostage(), "     1.250");
    // The surcharge follows its amount, not the status bits: zero gives dashes, and a negative one
    // was formatted as a number above.
    g.O_SURCHARGEPOSTAGE = 0;
    EXPECT_EQ(q.FormatSurcharge(), "-.--");
}

// Bit 4 marks dimensional weight and bit 8 balloon. With both set, 4 + 8 = 12, the dimensional
// suffix wins, and ounces take no suffix whatever the bits say.
TEST_F(RateQueryTest, WeightUnitTexts) {
    struct Case {
        uint8_t code;
        int32_t status;
        bool suffix;
        const char* text;
    } cases[] = {{0, 0, true, "Undefined"},
                 {1, 0, true, "None"},
                 {2, 4, true, "Ounces"},
                 {3, 4, true, "Pounds (DimWeight)"},
                 {3, 12, true, "Pounds (DimWeight)"},
                 {3, 8, true, "Pounds (Balloon)"},
                 {3, 8, false, "Pounds"}};
    for (const Case& c : cases) {
        q.group().I_WEIGHTCODE = c.code;
        q.group().O_STATUSINDICATORSA = c.status;
        // The cast is for the message only, since a uint8_t would print as a character.
        EXPECT_EQ(q.WeightUnitText(c.suffix), c.text) << int(c.code) << " " << c.status;
    }
}

TEST_F(RateQueryTest, ASuccessWithoutAPiecePriceKeepsCompletionCodeOne) {
    // RATE028 three pounds has no Basic presort price in the fixture.
    mediaMail(3);
    q.SetPriceType("102");
    q.SetMailSort("508");
    // Compute reports success although there is no price to show, so a caller must look at the
    // status bits or the formatted text as well as the return value.
    ASSERT_TRUE(q.Compute()) << q.GetErrorDiagnostic();
    EXPECT_TRUE(q.IsStatus(status::kNoPiecePrice));
    // The code is raised to 2 only when neither price is missing; here it stays at 1.
    EXPECT_EQ(+q.group().H_COMPLETIONCODE, 1);
    EXPECT_EQ(q.FormatPostage(), "N/A");
}

}  // namespace
}  // namespace qm::tariffdesk

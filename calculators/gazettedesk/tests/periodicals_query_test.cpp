// The periodicals query class on its own, over an engine entry that answers as a test tells
// it: the group after Reset, the zone setters, what a success leaves, and the failure text of
// every kind of completion code.

#include <gtest/gtest.h>

#include <cstring>

#include "calculators/gazettedesk/periodicals_query.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::calculators {
namespace {

// What the scripted entry answers next.
struct Answer {
    // Compute returns true for 1 and false for 0, whatever the completion code says.
    uint8_t result = 1;
    int32_t code = 0;
    int32_t status = 0;
    const char* diagnostic = "";
    double piece = 0.0;
};
// Shared by the tests and scriptedEntry. A test assigns a whole new Answer before Compute, so a
// field it leaves out goes back to its default instead of keeping the value of the step before.
Answer next;
int32_t sizeSeen = 0;

uint8_t scriptedEntry(TYPPERIODQUERYDATA* q, int32_t size) {
    sizeSeen = size;
    q->H_COMPLETIONCODE = next.code;
    q->O_STATUSINDICATORSA = next.status;
    q->O_PERPIECERATE = next.piece;
    q->O_QUERYSTRINGFORM = "IC 218 303 402 509 604 $ 0.000";
    // Left unwritten when the script has no text, so what GetErrorDiagnostic then returns comes
    // from the query class and not from the entry.
    if (*next.diagnostic != '\0') {
        q->H_ERRORDIAGNOSTIC = next.diagnostic;
    }
    return next.result;
}

// The two setters run first so that Reset has something to clear.
TEST(PeriodicalsQuery, ResetLeavesOnlyVersionAndSize) {
    PeriodicalsQuery q(scriptedEntry);
    q.SetMailClass(218);
    q.SetIndicatorA(5);
    q.Reset();
    EXPECT_EQ(+q.M_PQD.H_GROUPVERSIONCODE, 1);
    EXPECT_EQ(+q.M_PQD.H_GROUPSIZE, 1033);
    EXPECT_TRUE(q.M_PQD.I_MAILCLASS.blank());
    EXPECT_EQ(+q.M_PQD.I_BINARYINDICATORSA, 0);
    EXPECT_EQ(+q.M_PQD.H_EFFECTIVEDATE, 0);
    EXPECT_EQ(+q.M_PQD.O_PERPIECERATE, 0.0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&q.M_PQD);
    // Starts past the version and size, whose 1033 has bytes that are neither zero nor a space.
    // Every later byte must be one or the other, which also covers fields not named above.
    for (size_t i = 8; i < sizeof q.M_PQD; ++i) {
        ASSERT_TRUE(bytes[i] == 0 || bytes[i] == ' ') << "byte " << i;
    }
}

TEST(PeriodicalsQuery, SettersWriteCodesAndZones) {
    PeriodicalsQuery q(scriptedEntry);
    q.SetPriceType(102);
    q.SetMailEntry(612);
    EXPECT_EQ(q.M_PQD.H_PRICETYPE.str(), "102");
    EXPECT_EQ(q.M_PQD.I_MAILENTRY.str(), "612");
    q.SetZone(4);
    EXPECT_EQ(+q.M_PQD.I_ZONE, 4);
    EXPECT_EQ(q.M_PQD.I_ZONECODE, 2);
    // 10 is refused, and both the zone and its code stay as SetZone(4) left them.
    q.SetZone(10);
    EXPECT_EQ(+q.M_PQD.I_ZONE, 4);
    EXPECT_EQ(q.M_PQD.I_ZONECODE, 2);
    q.SetNoZone();
    EXPECT_EQ(+q.M_PQD.I_ZONE, 0);
    EXPECT_EQ(q.M_PQD.I_ZONECODE, 1);
    // Zone 0 and no zone both store 0 in I_ZONE. Only the code tells them apart: 2 for a zone that
    // was set, 1 for none.
    q.SetZone(0);
    EXPECT_EQ(+q.M_PQD.I_ZONE, 0);
    EXPECT_EQ(q.M_PQD.I_ZONECODE, 2);
    // Indicators add up over calls: 4 and then 2 leave 6, so a group being reused needs
    // ClearIndicatorA first.
    q.SetIndicatorA(4);
    q.SetIndicatorA(2);
    EXPECT_EQ(+q.M_PQD.I_BINARYINDICATORSA, 6);
    q.ClearIndicatorA();
    EXPECT_EQ(+q.M_PQD.I_BINARYINDICATORSA, 0);
}

TEST(PeriodicalsQuery, Successes) {
    PeriodicalsQuery q(scriptedEntry);
    // With status 0 a completion code of 1 is turned into 2, and 0.1234 is shown to three
    // decimals.
    next = {.result = 1, .code = 1, .status = 0, .piece = 0.1234};
    ASSERT_TRUE(q.Compute());
    EXPECT_EQ(sizeSeen, 1033);
    EXPECT_EQ(q.GetCompletionCode(), 2);
    EXPECT_EQ(q.FormatPerPieceRate(), "0.123");
    EXPECT_EQ(q.GetErrorDiagnostic(), "");
    // Status 1 dashes out the piece rate and status 2 the pound rate. The dashes follow the
    // status, not a zero price: the pound rate is zero here too and still reads 0.000.
    next = {.result = 1, .code = 1, .status = 1, .piece = 0.0};
    ASSERT_TRUE(q.Compute());
    EXPECT_EQ(q.GetCompletionCode(), 1);  // the engine's own code is kept
    EXPECT_EQ(q.FormatPerPieceRate(), "-.--");
    EXPECT_EQ(q.FormatPerPoundRate(), "0.000");
    next = {.result = 1, .code = 1, .status = 2};
    ASSERT_TRUE(q.Compute());
    EXPECT_EQ(q.FormatPerPoundRate(), "-.--");
}

TEST(PeriodicalsQuery, FailureTexts) {
    struct Case {
        int32_t code;
        const char* text;
    };
    // The number in the text is the code without its sign, and many texts quote the input at
    // fault: -14 gives #14 and the entry 612. A code outside the known ones, such as -99, gets the
    // general text, and 1 gets none although the call failed.
    const Case cases[] = {
        {-14, "Error #14: Bad entry: 612"},
        {-15, "Error #15: Entry 612 is presently unsupported"},
        {-1, "Error #1: Bad parameter group v-1 s-1033"},
        {-2, "Error #2: Bad effective date: 01/25/2016"},
        {-4, "Error #4: Bad price type: 102"},
        {-5, "Error #5: Price type 102 is presently unsupported"},
        {-6, "Error #6: Bad mail class: 218"},
        {-8, "Error #8: Bad mailpiece: 303"},
        {-10, "Error #10: Bad preparation: 402"},
        {-13, "Error #13: Sort 509 is presently unsupported"},
        {-16, "Error #16: Bad zone: 3"},
        {-18, "Error #18: I/O failure"},
        {-21, "Error #21: Rates cannot be calculated in this version of the software"},
        {-39, "Error #39: VEDO Unsupported Rate Case"},
        {0, "Error #0: \"Undefined error code\""},
        {-99, "Error #99: Unrecognized status code"},
        {1, ""},
    };
    for (const Case& c : cases) {
        // A fresh query for each row, so a text left by one failure cannot pass for the next
        // one's.
        PeriodicalsQuery q(scriptedEntry);
        q.SetEffectiveDate(rt::date(1, 25, 2016));
        q.SetPriceType(102);
        q.SetMailClass(218);
        q.SetMailPiece(303);
        q.SetMailPreparation(402);
        q.SetMailSort(509);
        q.SetMailEntry(612);
        q.SetZone(3);
        next = {.result = 0, .code = c.code};
        EXPECT_FALSE(q.Compute());
        EXPECT_EQ(q.GetErrorDiagnostic(), c.text) << c.code;
    }
    // The engine's own text stands.
    PeriodicalsQuery q(scriptedEntry);
    // The same -18 reads "Error #18: I/O failure" in the table above; a text from the engine takes
    // its place.
    next = {.result = 0, .code = -18, .diagnostic = "PERIOD$PerPiece not found"};
    EXPECT_FALSE(q.Compute());
    EXPECT_EQ(q.GetErrorDiagnostic(), "PERIOD$PerPiece not found");
}

}  // namespace
}  // namespace qm::calculators

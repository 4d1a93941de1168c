/*
 * Exercises cRateCase one method at a time: code validation, predicates on the query, service
 * masks, the weight rules, zone text, the extras list and the building of descriptions. Each test
 * fills the few query fields a method reads, calls it on the object for a given rate case, and
 * checks what it changed in that query. Problems are reported through the completion code, so
 * tests that watch it start from 1. Rules that changed over time are tried with rate cases on both
 * sides of the change. The description test also compares against a reference implementation kept
 * here, byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff {
namespace {

// Dereferences without a check, so n must be a rate case that exists.
const cRateCase& rc(int n) {
    return *rateCase(n);
}

// A valid code gives 1. Price type, class and piece tell two failures apart: 105 and 107 give -5
// where an unlisted price type gives -4, and classes give -7 or -6 and pieces -9 or -8 in the same
// way. Trailing blanks are ignored, but a leading blank or another spelling such as "201.0" is
// refused.
TEST(CodeValidation, EachValidatorByRateCase) {
    struct Case {
        int rateCase;
        // A pointer to member lets one table drive all six validators, which share this signature.
        int32_t (cRateCase::*validate)(std::string_view) const;
        const char* code;
        int32_t expected;
    };
    const auto price = &cRateCase::ValidatePriceType;
    const auto cls = &cRateCase::ValidateMailClass;
    const auto piece = &cRateCase::ValidateMailPiece;
    const auto prep = &cRateCase::ValidateMailPreparation;
    // The accepted sorts depend on the rate case: 523 ends after 15, 531 is accepted at 16 but not
    // at 15, 539 starts at 26 and 540 at 27.
    const auto sort = &cRateCase::ValidateMailSort;
    const auto entry = &cRateCase::ValidateMailEntry;
    const Case cases[] = {
        {28, price, "101  ", 1},  {28, price, "104", 1},  {28, price, "105", -5},
        {28, price, "107", -5},   {28, price, "100", -4}, {28, price, " 101", -4},
        {28, price, "", -4},      {28, cls, "201  ", 1},  {28, cls, "217", 1},
        {28, cls, "218", -6},     {28, cls, "231", -7},   {28, cls, "235", -7},
        {28, cls, "0201", -6},    {28, cls, "201.0", -6}, {28, piece, "340", -8},
        {28, piece, "333", -9},   {28, piece, "330", -9}, {28, piece, "341", 1},
        {28, piece, "329", 1},    {28, piece, "342", -8}, {28, prep, "411", 1},
        {28, prep, "412", -10},   {28, prep, "400", -10}, {28, entry, "613", 1},
        {28, entry, "614", -14},  {28, entry, "601", 1},  {15, sort, "523", 1},
        {16, sort, "523", -12},   {15, sort, "531", -12}, {16, sort, "531", 1},
        {25, sort, "539", -12},   {26, sort, "539", 1},   {26, sort, "540", -12},
        {27, sort, "540", 1},     {28, sort, "540", 1},   {14, sort, "538", -12},
        {20, sort, "538", -12},   {26, sort, "538", -12}, {28, sort, "538", -12},
        {28, sort, "     ", -12}, {14, sort, "533", 1},   {16, sort, "528", -12},
        {28, sort, "501", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((rc(c.rateCase).*c.validate)(c.code), c.expected)
            << "RATE0" << c.rateCase << " code [" << c.code << "]";
    }
}

TEST(RateCaseBase, PredicatesCompareCodesAsText) {
    TYPRTQUERYDATA q{};
    q.I_MAILCLASS = "201  ";
    EXPECT_TRUE(rc(28).IsFirstClassMail(q));
    q.I_MAILCLASS = " 201";
    EXPECT_FALSE(rc(28).IsFirstClassMail(q));
    q.I_MAILCLASS = "0201";
    EXPECT_FALSE(rc(28).IsFirstClassMail(q));

    // Class and piece stay the same here and the price type decides: 104 makes it critical mail,
    // 103 makes it priority mail.
    q.I_MAILCLASS = "204";
    q.H_PRICETYPE = "104";
    q.I_MAILPIECE = "319";
    EXPECT_TRUE(rc(28).IsCriticalMail(q));
    EXPECT_FALSE(rc(28).IsPriorityMail(q));
    q.H_PRICETYPE = "103";
    EXPECT_FALSE(rc(28).IsCriticalMail(q));
    EXPECT_TRUE(rc(28).IsPriorityMail(q));
    EXPECT_TRUE(rc(28).IsCommercialBase(q));

    q.I_MAILCLASS = "202";
    q.I_MAILPIECE = "317";
    EXPECT_TRUE(rc(28).IsFirstClassParcel(q));
    // As text this is not "304", so it is no parcel piece, although the balloon rule accepts the
    // same spelling.
    q.I_MAILPIECE = "304.0";
    EXPECT_FALSE(rc(28).IsParcelPiece(q));
    q.I_MAILCLASS = "206";
    q.I_MAILPIECE = "304";
    EXPECT_TRUE(rc(28).IsStdmNonprofitParcel(q));
    EXPECT_TRUE(rc(28).IsStdmNonprofit(q));
    EXPECT_FALSE(rc(28).IsStdmRegular(q));
}

TEST(RateCaseBase, ServiceMasks) {
    TYPRTQUERYDATA q{};
    const cRateCase& r = rc(28);
    // Requested is binary 101 and allowed is 100, so the overlap is 4. Withdrawing 4 leaves 1,
    // which is not allowed, and the overlap becomes empty.
    r.RequestService(q, 0x5);
    r.AllowService(q, 0x4);
    EXPECT_EQ(r.GetAllowedRequestedServices(q), 0x4);
    EXPECT_TRUE(r.AnyRequestedServiceAllowed(q));
    r.WithdrawService(q, 0x2);  // not requested: nothing changes
    EXPECT_EQ(+q.W_EXSVC_REQUESTEDSERVICES, 0x5);
    r.WithdrawService(q, 0x4);
    EXPECT_EQ(+q.W_EXSVC_REQUESTEDSERVICES, 0x1);
    EXPECT_FALSE(r.AnyRequestedServiceAllowed(q));
    EXPECT_FALSE(r.IsBulkInsurance(q));
    // Bulk insurance is read from this one bit of the work indicators, not from the service masks.
    r.SetWorkIndicator(q, 1024);
    EXPECT_TRUE(r.IsBulkInsurance(q));
}

// A 304 piece with indicator bit 8 and a weight under 20 is charged as 20 and gets status bit 8.
// When refuse is set, some zones are turned down instead: the weight stays and the completion code
// becomes -25 or, for the older rate cases 14 and 20, -22.
TEST(RateCaseBase, BalloonRuleByRateCase) {
    struct Case {
        int rateCase;
        const char* piece;
        int32_t bits;
        int16_t zone;
        bool refuse;
        double weight;
        bool result;
        int32_t code;  // completion code afterwards (1 = untouched)
        double weightAfter;
        bool statusBit;
    };
    // The zones turned down depend on the rate case. At 22 zone 4 is accepted and zone 5 is not,
    // at 20 zone 3 is accepted and zone 7 is not, at 23 and 28 even zones 1 and 2 are turned down,
    // and at 21 zone 10 passes.
    const Case cases[] = {
        {28, "304", 8, 3, false, 12, true, 1, 20, true},
        {28, "304.0", 8, 3, false, 12, true, 1, 20, true},  // compared as a number
        {28, "304", 8, 3, false, 20, false, 1, 20, false},
        {28, "304", 8, 3, false, 25, false, 1, 25, false},
        {28, "304", 0, 3, false, 12, false, 1, 12, false},
        {28, "303", 8, 3, false, 12, false, 1, 12, false},
        {28, "304", 8, 2, true, 12, true, -25, 12, false},
        {23, "304", 8, 1, true, 12, true, -25, 12, false},
        {22, "304", 8, 5, true, 12, true, -25, 12, false},
        {22, "304", 8, 4, true, 12, true, 1, 20, true},
        {20, "304", 8, 7, true, 12, true, -22, 12, false},
        {20, "304", 8, 3, true, 12, true, 1, 20, true},
        {14, "304", 8, 9, true, 12, true, -22, 12, false},
        {21, "304", 8, 10, true, 12, true, 1, 20, true},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q{};
        q.H_COMPLETIONCODE = 1;
        q.I_MAILPIECE = c.piece;
        q.I_BINARYINDICATORSA = c.bits;
        q.I_ZONE = c.zone;
        q.O_EFFECTIVEWEIGHT = c.weight;
        // The result is true both when the weight was raised and when the piece was refused, so a
        // caller has to look at the completion code to tell the two apart.
        EXPECT_EQ(rc(c.rateCase).ApplyBalloonRule(q, c.refuse), c.result)
            << "RATE0" << c.rateCase << " zone " << c.zone;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << "RATE0" << c.rateCase << " zone " << c.zone;
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, c.weightAfter);
        EXPECT_EQ((+q.O_STATUSINDICATORSA & 8) != 0, c.statusBit);
    }
}

// Zone code 2 produces a text, with zone 0 read as local. A zone outside the range, or zone code 0
// or 1, gives an empty text without an error, whereas zone codes above 2 set -16.
TEST(RateCaseBase, ZoneText) {
    struct Case {
        uint8_t zoneCode;
        int16_t zone;
        const char* text;
        int32_t code;
    };
    const Case cases[] = {
        {2, 0, "Local zone", 1}, {2, 5, "Zone 5", 1}, {2, 9, "Zone 9", 1},
        {2, 10, "", 1},          {2, -1, "", 1},      {1, 5, "", 1},
        {0, 5, "", 1},           {3, 5, "", -16},     {255, 0, "", -16},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q{};
        q.H_COMPLETIONCODE = 1;
        q.I_ZONECODE = c.zoneCode;
        q.I_ZONE = c.zone;
        EXPECT_EQ(rc(28).ZoneText(q), c.text);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code);
    }
}

TEST(RateCaseBase, ExtrasListHoldsTwentyAndDropsTheTwentyFirst) {
    std::vector<std::string> traces;
    // The hooks are declared after the vectors they fill, so they are removed before those vectors
    // are destroyed.
    qm::rt::ScopedDebugHook hook([&traces](const std::string& line) { traces.push_back(line); });
    std::vector<std::string> stops;
    qm::rt::ScopedStopHook stopHook([&stops](const std::string& m) {
        stops.push_back(m);
        return qm::rt::StopChoice::GoOn;
    });
    TYPRTQUERYDATA q{};
    q.O_EXTRACODE[20] = 77;  // element 21: the caller's, never written
    q.O_EXTRARATE[20] = 7.5;
    // Code 0 means no extra, so nothing is added even though a rate is given.
    rc(28).AddExtra(q, 0, 9.99);
    EXPECT_EQ(+q.O_EXTRACOUNT, 0);
    for (int16_t code = 1; code <= 20; ++code) {
        // Extra 3 has a rate of 0 and must still take its place in the list; it is the code, not
        // the rate, that decides.
        rc(28).AddExtra(q, code, code == 3 ? 0.0 : code * 0.25);
    }
    EXPECT_EQ(+q.O_EXTRACOUNT, 20);
    EXPECT_EQ(+q.O_EXTRACODE[0], 1);
    EXPECT_EQ(+q.O_EXTRARATE[2], 0.0);
    EXPECT_EQ(+q.O_EXTRACODE[19], 20);
    EXPECT_EQ(+q.O_EXTRARATE[19], 5.0);
    EXPECT_TRUE(traces.empty());
    // The list is full now: the call leaves the count and the next element alone and writes one
    // trace line, without a stop.
    rc(28).AddExtra(q, 41, 4.4);
    EXPECT_EQ(+q.O_EXTRACOUNT, 20);
    EXPECT_EQ(+q.O_EXTRACODE[20], 77);
    EXPECT_EQ(+q.O_EXTRARATE[20], 7.5);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("Attempt to overflow Extras"), std::string::npos);
    EXPECT_TRUE(stops.empty());

    // A count the caller left out of range is never used as an index.
    q.O_EXTRACOUNT = -3;
    rc(28).AddExtra(q, 41, 4.4);
    EXPECT_EQ(+q.O_EXTRACOUNT, -3);
}

// A blank separator puts one blank before the text, "$" joins the text directly, and any other
// separator is written followed by a blank. That is why ", " produces two blanks before "two".
TEST(RateCaseBase, AppendDescriptionForms) {
    TYPRTQUERYDATA q{};
    const cRateCase& r = rc(28);
    r.AppendDescription(q, " ", "Retail", "");
    EXPECT_EQ(q.O_DESCRIPTION.view(), " Retail");

    q.O_DESCRIPTION = "First-Class Mail";
    r.AppendDescription(q, " ", "Retail", ":");
    r.AppendDescription(q, " ", "Letter", "");
    r.AppendDescription(q, ",", "Zone 5", "");
    EXPECT_EQ(q.O_DESCRIPTION.view(), "First-Class Mail Retail: Letter, Zone 5");
    r.AppendDescription(q, "$", "xx", "!");
    EXPECT_EQ(q.O_DESCRIPTION.view(), "First-Class Mail Retail: Letter, Zone 5xx!");
    // The blank suffix vanishes because trailing blanks are dropped from each piece. In the same
    // way the empty text below leaves just the comma, without its blank.
    r.AppendDescription(q, ", ", "two", "  ");
    EXPECT_EQ(q.O_DESCRIPTION.view(), "First-Class Mail Retail: Letter, Zone 5xx!,  two");
    r.AppendDescription(q, ",", "", "");
    EXPECT_EQ(q.O_DESCRIPTION.view(), "First-Class Mail Retail: Letter, Zone 5xx!,  two,");

    // The field holds 128 characters: 120 letters, the blank and seven of the ten digits.
    q.O_DESCRIPTION = std::string(120, 'a');
    r.AppendDescription(q, " ", "0123456789", "");
    EXPECT_EQ(q.O_DESCRIPTION.view(), std::string(120, 'a') + " 0123456");
}

// How a description was appended before it was written straight into the field: the piece
// built on the heap, cut at 256, without its trailing blanks and NULs, joined to the text so far
// and stored.
void appendedAsBefore(qm::rt::FixedText<128>& field, std::string_view separator,
                      std::string_view text, std::string_view suffix) {
    std::string piece;
    // The separator is compared without its trailing blanks and NULs, so "$ " joins directly as
    // well, and an empty or all-NUL separator counts as a blank.
    if (qm::rt::clipView(separator) == "$") {
        piece.append(text).append(suffix);
    } else if (qm::rt::clipView(separator).empty()) {
        piece.append(" ").append(text).append(suffix);
    } else {
        // The separator goes in as it was given, including the trailing blanks that the
        // comparisons above ignored.
        piece.append(separator).append(" ").append(text).append(suffix);
    }
    // The cut must come before the trimming. With a blank separator, 250 letters, six blanks and
    // "beyond", the first 256 bytes end in five blanks, which are then trimmed; trimming first
    // would find nothing to remove and leave those blanks in.
    if (piece.size() > 256) {
        piece.resize(256);
    }
    // Works on a copy, because set writes to the same field that the view points into.
    std::string whole(field.view());
    whole.append(qm::rt::clipView(piece));
    field.set(whole);
}

// Every byte of the field as the joined-and-stored form left it: descriptions empty, ending in
// NULs, one short of full and full; pieces that fill the rest exactly or overrun it by one,
// that end in blanks or NULs or hold them inside, and that reach past the cut at 256 bytes.
TEST(RateCaseBase, AppendDescriptionLeavesTheBytesOfJoiningAndStoring) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the strings; a plain literal would end at the first one.
    // The lengths 117 and 118 are paired with texts of 9 and 10: with one blank between, 118 and 9
    // fill the 128 bytes exactly and 118 and 10 run over by one.
    const std::string descriptions[] = {
        "",
        "First-Class Mail",
        "Priority\0\0"s,
        "Zone\0 5"s,
        std::string(100, 'd'),
        std::string(117, 'd'),
        std::string(118, 'd'),
        std::string(127, 'd'),
        std::string(128, 'd'),
    };
    const std::string separators[] = {" ", ",", "$", "", "  ", "$ ", ", ", "-\0"s, "\0"s};
    const std::string texts[] = {
        "",
        "Retail",
        "Zone 5  ",
        "ab\0\0"s,
        "a\0b"s,
        "  ",
        "\0"s,
        std::string(9, 't'),
        std::string(10, 't'),
        std::string(9, 't') + " x",
        std::string(9, 't') + "\0x"s,
        std::string(250, 't') + std::string(6, ' ') + "beyond",
        std::string(260, 't'),
        "ab" + std::string(298, '\0') + "x",
    };
    const std::string suffixes[] = {"", ":", "  ", "\0"s, " z"};
    // All combinations are tried, 9 by 9 by 14 by 5, which makes 5670 calls.
    for (const std::string& description : descriptions) {
        for (const std::string& separator : separators) {
            for (const std::string& text : texts) {
                for (const std::string& suffix : suffixes) {
                    TYPRTQUERYDATA q{};
                    std::memset(q.O_DESCRIPTION.data(), 0, 128);  // a group nobody cleared
                    // Copied straight into the field so that embedded and trailing NULs arrive
                    // unchanged. No description may be longer than 128 bytes, or this would write
                    // past the field.
                    std::memcpy(q.O_DESCRIPTION.data(), description.data(), description.size());
                    // Both forms start from the same bytes, so a difference afterwards can only
                    // come from the appending.
                    qm::rt::FixedText<128> expected = q.O_DESCRIPTION;
                    appendedAsBefore(expected, separator, text, suffix);
                    rc(28).AppendDescription(q, separator, text, suffix);
                    // Compares the raw bytes, so a difference behind the visible text counts too.
                    // Asserted so that the first mismatch ends the test instead of being repeated
                    // for thousands of combinations.
                    ASSERT_EQ(q.O_DESCRIPTION.raw(), expected.raw())
                        << "description of " << description.size() << ", separator \"" << separator
                        << "\", text of " << text.size() << ", suffix \"" << suffix << "\"";
                }
            }
        }
    }
}

// Weights go up to the next whole ounce and anything below one becomes 1, zero included. Letters
// have an extra stop at 3.5: 3.01 goes to 3.5, while 3.6 is past it and stays as it is; a piece
// that is not a letter goes to 4.
TEST(RateCaseBase, RoundUpOunces) {
    struct Case {
        int rateCase;
        const char* sort;
        bool letter;
        double weight;
        double rounded;
    };
    // Sort 507 adds a stop at 3.3 up to rate case 20, so 3.2 becomes 3.3 and 3.4 stays; at 21 the
    // same 3.2 becomes 3.5. The sort is compared as a number here, since "507.0" behaves like
    // "507". Even 2.0000001 goes up to 3, with no tolerance for tiny fractions.
    const Case cases[] = {
        {28, "506", true, 0.2, 1},
        {28, "506", true, 0.0, 1},
        {28, "506", true, 3.0, 3},
        {28, "506", true, 3.01, 3.5},
        {28, "506", true, 3.5, 3.5},
        {28, "506", true, 3.6, 3.6},
        {28, "506", false, 3.6, 4},
        {28, "507", true, 3.2, 3.5},
        {28, "506", false, 2.0000001, 3},
        {20, "507", true, 3.2, 3.3},
        {20, "507", true, 3.4, 3.4},
        {20, "507", true, 3.3, 3.3},
        {20, "506", true, 3.4, 3.5},
        {14, "507.0", true, 3.1, 3.3},
        {21, "507", true, 3.2, 3.5},
        {28, "506", false, -2.0, -2.0},  // left for the range check
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q{};
        q.I_MAILSORT = c.sort;
        q.O_EFFECTIVEWEIGHT = c.weight;
        rc(c.rateCase).RoundUpOunces(q, c.letter);
        EXPECT_DOUBLE_EQ(+q.O_EFFECTIVEWEIGHT, c.rounded)
            << "RATE0" << c.rateCase << " sort " << c.sort << " weight " << c.weight;
    }
}

TEST(RateCaseBase, RoundUpPounds) {
    struct Case {
        bool half;
        double weight;
        double rounded;
    };
    const Case cases[] = {{true, 0.3, 0.5}, {true, 0.0, 0.5},    {true, 0.6, 1},  {true, 1.0, 1},
                          {true, 1.01, 2},  {false, 0.3, 1},     {false, 0.0, 1}, {false, 69.2, 70},
                          {false, 70, 70},  {false, -0.5, -0.5}, {true, -1, -1}};
    for (const Case& c : cases) {
        TYPRTQUERYDATA q{};
        q.O_EFFECTIVEWEIGHT = c.weight;
        rc(28).RoundUpPounds(q, c.half);
        EXPECT_DOUBLE_EQ(+q.O_EFFECTIVEWEIGHT, c.rounded) << c.weight << " half " << c.half;
    }
}

// Both limits belong to the range, so 1 and 70 pass. A weight that is not above zero gives -3
// before the limits are looked at, even with a minimum of 0; below the minimum gives -19 and above
// the maximum -20.
TEST(RateCaseBase, WeightRange) {
    struct Case {
        double weight;
        double minimum;
        double maximum;
        bool inRange;
        int32_t code;
    };
    // NaN compares false with everything, so it is caught only if the check asks whether the
    // weight is above zero and refuses when it is not. Infinity is above zero and fails at the
    // maximum instead.
    const Case cases[] = {
        {5, 1, 70, true, 1},
        {70, 1, 70, true, 1},
        {1, 1, 70, true, 1},
        {0, 0, 70, false, -3},
        {-1, 0, 70, false, -3},
        {0.5, 1, 70, false, -19},
        {70.1, 1, 70, false, -20},
        {std::numeric_limits<double>::quiet_NaN(), 0, 70, false, -3},
        {std::numeric_limits<double>::infinity(), 0, 70, false, -20},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q{};
        q.H_COMPLETIONCODE = 1;
        q.O_EFFECTIVEWEIGHT = c.weight;
        q.O_MINIMUMWEIGHT = c.minimum;
        q.O_MAXIMUMWEIGHT = c.maximum;
        // The method answers true for a weight that is out of range, the opposite of the table's
        // inRange.
        EXPECT_EQ(rc(28).IsWeightOutOfRange(q), !c.inRange) << c.weight;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << c.weight;
    }
}

}  // namespace
}  // namespace qm::tariff

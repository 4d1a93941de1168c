/*
 * Checks the Grisdale and Varnholt drivers, first their answer parsers on raw text and then the
 * drivers on a simulated scale. The parser tests run tables of AnswerCase rows through
 * expectAnswers, which works for both because the two parse functions share one signature. A
 * separate test covers how Grisdale input is cut into messages before parsing. The driver tests
 * open on a Bench, change the simulator's state and compare the next poll, often reusing one open
 * driver so that an earlier reading is there to be kept or replaced.
 */
#include "weighstation/drivers/line_drivers.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "weighstation/drivers/tests/driver_bench.hpp"

using namespace qm::scale::testing::names;

namespace {

// The Grisdale message cutting, reached from a test.
class GrisdaleCutter : public scale::cGrisdaleDriver {
  public:
    using cGrisdaleDriver::NextMessage;
};

// One row of a parser table. The result tells how the parser classed the answer, separately from
// the reading code: in both tables 1 goes with a decimal pound weight, 3 with a reported fault or
// limit, and 5 and above with a rejected answer that has no reading. The fields after code are not
// compared when code is 0.
struct AnswerCase {
    std::string answer;
    int result;
    uint8_t code;  // 0: no reading
    int32_t status;
    uint8_t format;
    const char* pounds;
    const char* ounces;
    double converted;
};

// Runs each row with a limit of 157.5 lb, which the over-limit rows depend on. A mismatch in
// whether there is a reading ends the run at that row, since the fields below could not be read.
void expectAnswers(std::span<const AnswerCase> cases,
                   scale::ParsedAnswer (*parse)(std::string_view, double)) {
    for (const auto& c : cases) {
        const scale::ParsedAnswer p = parse(c.answer, 157.5);
        EXPECT_EQ(p.result, c.result) << c.answer;
        ASSERT_EQ(p.reading.has_value(), c.code != 0) << c.answer;
        if (!p.reading) {
            continue;
        }
        EXPECT_EQ(p.reading->READINGCODE, c.code) << c.answer;
        EXPECT_EQ(+p.reading->SCALESTATUS, c.status) << c.answer;
        EXPECT_EQ(p.reading->WEIGHTFORMATCODE, c.format) << c.answer;
        EXPECT_EQ(p.reading->POUNDSPARTREADING, c.pounds) << c.answer;
        EXPECT_EQ(p.reading->OUNCESPARTREADING, c.ounces) << c.answer;
        EXPECT_DOUBLE_EQ(p.reading->CONVERTEDDECIMALPOUNDS, c.converted) << c.answer;
    }
}

// Builds a complete line of 18 characters when the weight is padded to 7: weight, blank, unit,
// marker, two blanks, CR, LF, EOT. The marker brings its own leading blank. Callers must keep the
// padding, because the cutting test relies on that length.
std::string grisdale(const std::string& weight, const std::string& unit = "LB",
                     const std::string& marker = " GR") {
    return weight + " " + unit + marker + "  \r\n\x04";
}

}  // namespace

// The case of the marker tells whether the weight is stable: " gr" sets status 32, and mixed case
// is rejected with 10. Kilograms are converted for the decimal value, 5 * 1000 / 453.59237 or
// about 11.02 lb, while the text stays "5.00" and format 5 marks it. Results 5 to 8 go with a
// wrong character in the tail, from the EOT backwards to the blanks. The top bit of the EOT is
// ignored, so 0x84 passes as 0x04.
TEST(GrisdaleAnswers, Parse) {
    const AnswerCase cases[] = {
        {grisdale("  12.34"), 1, 4, 0, 1, "12.34", "", 12.34},
        {grisdale("  12.34", "lb", " gr"), 1, 4, 32, 1, "12.34", "", 12.34},
        {grisdale("   0.00"), 1, 4, 1, 1, "0.00", "", 0},
        {grisdale("   0.00", "LB", " gr"), 1, 4, 32, 1, "0.00", "", 0},  // zero only when stable
        {grisdale("   5.00", "KG"), 2, 4, 0, 5, "5.00", "", 5000 / 453.59237},
        {"OVERLOAD", 3, 6, 8, 0, "", "", 0},
        {grisdale("  -1.25"), 3, 5, 4, 0, "", "", 0},
        {grisdale("  160.0"), 3, 6, 8, 0, "", "", 0},  // above the limit of 157.5 lb
        {grisdale("  12.34", "LB", " Gr"), 10, 0, 0, 0, "", "", 0},
        {grisdale("  12.34", "OZ"), 11, 0, 0, 0, "", "", 0},
        {grisdale("  12.34", "LB", " XY"), 9, 0, 0, 0, "", "", 0},
        {"  12.34 LB GR x\r\n\x04", 8, 0, 0, 0, "", "", 0},
        {"  12.34 LB GR   \n\x04", 7, 0, 0, 0, "", "", 0},
        {"  12.34 LB GR  \r \x04", 6, 0, 0, 0, "", "", 0},
        {"  12.34 LB GR  \r\n ", 5, 0, 0, 0, "", "", 0},
        {"  12.34 LB GR  \r\n\x84", 1, 4, 0, 1, "12.34", "", 12.34},  // parity bit on the EOT
    };
    expectAnswers(cases, &scale::ParseGrisdaleAnswer);
}

// The place of the EOT decides. Alone it stands for an overload, and the cutter returns the text
// the parser knows for that. At position 10 it ends too short a line, which is dropped through the
// EOT while "abc" stays. At position 20 the last 18 characters form the message and the "xx"
// before them is lost.
TEST(GrisdaleAnswers, CutAtTheirEot) {
    const struct {
        std::string buffer;
        std::string message;
        std::string left;
    } cases[] = {
        {"\x04", "OVERLOAD", ""},
        {"123456789\x04"
         "abc",
         "", "abc"},  // an EOT at position 10: no message, ten dropped
        {"xx" + grisdale("   1.00"), grisdale("   1.00"), ""},
        {"   1.00 LB GR", "", "   1.00 LB GR"},  // kept until its EOT arrives
    };
    for (const auto& c : cases) {
        // A new cutter for each row, since what is left in the input would otherwise run into the
        // next row.
        GrisdaleCutter d;
        d.AppendInput(c.buffer, static_cast<scale::LONG>(c.buffer.size()));
        EXPECT_EQ(d.NextMessage(), c.message) << c.buffer;
        EXPECT_EQ(d.Input(), c.left) << c.buffer;
    }
}

// After the STX, a '?' announces one status byte; anything else up to the CR is a weight. The byte
// needs both 0x40 and 0x20 set: 0x21 fails with 9 and 0x41 with 10. Its low bits add up, so 0x63
// sets 32 and 8 together. 5LB 2.5OZ gives 5 + 2.5/16 = 5.15625. Literals are cut after \x02 where
// a digit follows, because the hex escape would take that digit in.
TEST(VarnholtAnswers, Parse) {
    const AnswerCase cases[] = {
        {"\x02?\x61\r", 0, 4, 32, 0, "", "", 0},
        {"\x02?\x62\r", 3, 6, 8, 0, "", "", 0},
        {"\x02?\x63\r", 0, 6, 32 | 8, 0, "", "", 0},  // the later row gives the code
        {"\x02?\x64\r", 3, 5, 4, 0, "", "", 0},
        {"\x02?\x68\r", 3, 7, 0x400000, 0, "", "", 0},
        {"\x02?\x70\r", 3, 3, 1, 0, "", "", 0},
        {"\x02?\x21\r", 9, 0, 0, 0, "", "", 0},  // without 0x40 first
        {"\x02?\x41\r", 10, 0, 0, 0, "", "", 0},
        {"\x02?ab\r", 8, 0, 0, 0, "", "", 0},
        {"\x02"
         "5LB 2.5OZ\r",
         2, 4, 0, 2, "5", "2.5", 5.15625},
        {"\x02"
         "5LB\r",
         2, 4, 0, 2, "5", "", 5},
        {"\x02"
         "1.234\r",
         1, 4, 0, 1, "1.234", "", 1.234},
        {"\x02"
         "200\r",
         3, 6, 8, 0, "", "", 0},
        {"\x02\r", 0, 0, 0, 0, "", "", 0},
        {"x1.234\r", 5, 0, 0, 0, "", "", 0},
        {"\x02"
         "1.234",
         6, 0, 0, 0, "", "", 0},
        {"\x02"
         "1\r2",
         7, 0, 0, 0, "", "", 0},
    };
    expectAnswers(cases, &scale::ParseVarnholtAnswer);
}

TEST(GrisdaleDriver, IdentifiesReadsAndReportsConditions) {
    Bench bench(sim::Protocol::Grisdale, {.pounds = 12.34});
    scale::cGrisdaleDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(d.M_MODELIDENTIFIED, 1);
    // The slot settings pass a STOPBIT of 0, so the 2 here comes from the driver itself.
    EXPECT_EQ(d.M_GRPCOMMPORTDEF.STOPBITS, 2);
    EXPECT_EQ(d.PortSettingsText(), "129 129 1 9600 1 7");
    SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 12.34);
    EXPECT_EQ(r.SCALEMODELDESCR, "GD Unspecified");
    EXPECT_EQ(+r.SCALEPROPERTIES, 32);
    EXPECT_EQ(+r.MAXWEIGHT, 150);
    const struct {
        sim::Condition condition;
        uint8_t code;
        int32_t status;
    } cases[] = {
        {sim::Condition::Zero, 4, 1},
        {sim::Condition::OverCapacity, 6, 8},
        {sim::Condition::Negative, 5, 4},
        {sim::Condition::Unstable, 4, 32},
    };
    // The driver stays open through all four conditions, so each poll has to replace the reading
    // left by the one before.
    for (const auto& c : cases) {
        bench.sim.set({.pounds = 3, .condition = c.condition});
        r = poll(d);
        EXPECT_EQ(r.READINGCODE, c.code) << int(c.condition);
        EXPECT_EQ(+r.SCALESTATUS, c.status) << int(c.condition);
    }
    // Garbage changes nothing; the scale has no zeroing.
    bench.sim.set({.pounds = 2});
    // This poll sets a known 2 lb, so the 7 lb behind the garbage would show if it got through.
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);
    bench.sim.set({.pounds = 7, .condition = sim::Condition::Garbage});
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);
    d.ZeroScale();
    EXPECT_EQ(bench.sim.received().find('Z'), std::string::npos);
}

// No poll comes before the split, so the 2 lb reported first was taken in while the driver was
// opened. The half line must survive in the input until the next poll brings its EOT.
TEST(GrisdaleDriver, ALineInPartsIsKeptUntilItsEot) {
    Bench bench(sim::Protocol::Grisdale, {.pounds = 2});
    scale::cGrisdaleDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    bench.sim.set(
        {.pounds = 8.5, .splitReplies = true, .splitPauseMs = scale::testing::kSplitPauseMs});
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);  // half a line so far
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 8.5);
}

TEST(GrisdaleDriver, SilenceAndGarbageAtIdentification) {
    using scale::testing::expectIdentification;
    // No answer, and garbage without an EOT: not identified; a line that is not Grisdale's:
    // another device.
    expectIdentification<scale::cGrisdaleDriver>(sim::Protocol::Grisdale,
                                                 {.condition = sim::Condition::Silent}, {}, 0,
                                                 scale::reading::kNoResponse);
    expectIdentification<scale::cGrisdaleDriver>(sim::Protocol::Grisdale,
                                                 {.condition = sim::Condition::Garbage}, {}, 0,
                                                 scale::reading::kNoResponse);
    // This line is complete but has the marker XX, which the parser rejects with 9, so the driver
    // settles on another device. Garbage without an EOT yields no message to judge and therefore
    // counts the same as silence.
    expectIdentification<scale::cGrisdaleDriver>(sim::Protocol::Grisdale, {},
                                                 {"  12.34 LB XX  \r\n\x04"}, 3,
                                                 scale::reading::kIncorrectResponse);
    scale::testing::expectSilenceReported<scale::cGrisdaleDriver>(sim::Protocol::Grisdale, 0);
}

// One command, L, is enough to identify this scale. A zero is reported here as code 3 with status
// 1, where the Grisdale driver gives code 4, an ordinary weight.
TEST(VarnholtDriver, IdentifiesReadsAndReportsConditions) {
    Bench bench(sim::Protocol::Varnholt, {.pounds = 1.234});
    scale::cVarnholtVQDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(d.M_MODELIDENTIFIED, 1);
    EXPECT_EQ(bench.sim.received(), "L\r");
    SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 1.234);
    EXPECT_EQ(r.SCALEMODELDESCR, "VH VQ-Series");
    EXPECT_EQ(+r.SCALEPROPERTIES, 1 | 16 | 32);
    const struct {
        sim::Condition condition;
        uint8_t code;
        int32_t status;
    } cases[] = {
        {sim::Condition::Zero, 3, 1},
        {sim::Condition::OverCapacity, 6, 8},
        {sim::Condition::Negative, 5, 4},
        {sim::Condition::HardwareError, 7, 0x400000},
    };
    for (const auto& c : cases) {
        bench.sim.set({.pounds = 3, .condition = c.condition});
        r = poll(d);
        EXPECT_EQ(r.READINGCODE, c.code) << int(c.condition);
        EXPECT_EQ(+r.SCALESTATUS, c.status) << int(c.condition);
    }
    // A plain status (in motion) and garbage change nothing.
    bench.sim.set({.pounds = 4.5, .poundsAndOunces = true});
    r = poll(d);
    EXPECT_EQ(r.WEIGHTFORMATCODE, 2);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 4.5);
    // The simulator holds 9 lb in both cases, so 4.5 can only be the reading kept from before.
    for (const auto c : {sim::Condition::Unstable, sim::Condition::Garbage}) {
        bench.sim.set({.pounds = 9, .condition = c});
        EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 4.5) << int(c);
    }
}

// Precision mode replaces L with H, and the property 32 with 64 and 128. Zeroing sends Z without a
// status request after it, and the next poll's H finds the zero. With a maximum of 200 set, 205 lb
// still passes and 211 lb is over capacity, so the limit lies between them, above the value set.
TEST(VarnholtDriver, ZeroingPrecisionAndTheUsersMaximum) {
    Bench bench(sim::Protocol::Varnholt, {.pounds = 3});
    bench.link.precisionMode = true;
    scale::cVarnholtVQDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(+poll(d).SCALEPROPERTIES, 1 | 16 | 64 | 128);
    d.ZeroScale();
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 0);
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kZeroFlagged);
    EXPECT_EQ(bench.sim.received(), "H\rH\rZ\rH\r");
    d.SetUserMaxWeight(200);
    bench.sim.set({.pounds = 205});
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kWeight);
    bench.sim.set({.pounds = 211});
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kOverCapacity);
}

// Garbage leaves the model at 0 here, while the KTP driver takes it for another device. A framed
// answer with a bad status byte does count as one, because the parser can judge and reject it.
TEST(VarnholtDriver, SilenceAndGarbageAtIdentification) {
    using scale::testing::expectIdentification;
    expectIdentification<scale::cVarnholtVQDriver>(sim::Protocol::Varnholt,
                                                   {.condition = sim::Condition::Silent}, {}, 0,
                                                   scale::reading::kNoResponse);
    expectIdentification<scale::cVarnholtVQDriver>(sim::Protocol::Varnholt,
                                                   {.condition = sim::Condition::Garbage}, {}, 0,
                                                   scale::reading::kNoResponse);
    // The status byte without bit 0x40.
    expectIdentification<scale::cVarnholtVQDriver>(sim::Protocol::Varnholt, {}, {"\x02?\x21\r"}, 3,
                                                   scale::reading::kIncorrectResponse);
    scale::testing::expectSilenceReported<scale::cVarnholtVQDriver>(sim::Protocol::Varnholt, 0);
}

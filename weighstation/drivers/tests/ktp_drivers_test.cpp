/*
 * Checks how KTP replies are taken apart and how the KTP and R465 drivers behave against a
 * simulated serial scale. The parser tests feed tables of raw messages to SplitReply, ParseStatus
 * and ParseWeight without any port. The driver tests build a Bench first, because it maps COM1 and
 * installs the short timings the driver opens with, then open the driver, change the simulator's
 * state or script an answer, and compare the polled record. The simulator's log of received
 * commands grows from the open onwards, so an expected command string depends on the exact calls
 * made before it.
 */
#include "weighstation/drivers/ktp_drivers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "weighstation/drivers/tests/driver_bench.hpp"

using namespace qm::scale::testing::names;
namespace ktp = qm::scale::ktp;

namespace {

// Frames a weight and a status the way SplitReply expects them in one message: LF, weight, CR,
// then LF, status, CR, ETX. The CR before the second LF matters, since a message lacking it counts
// as Invalid.
std::string weightReply(const std::string& text, const std::string& status) {
    return "\n" + text + "\r\n" + status + "\r\x03";
}

}  // namespace

// The parts keep their framing, so weight and status put together give the whole message again:
// "\n  1.25LB\r" and "\n00\r\x03". A status alone may have two or three characters. "12345" is too
// long for that and has no second LF to split at, so it is Invalid, and an Invalid reply leaves
// both parts empty.
TEST(KtpReplies, SplitIntoTheirParts) {
    const struct {
        std::string message;
        ktp::ReplyKind kind;
        std::string weight;
        std::string status;
    } cases[] = {
        {"\n?\r\x03", ktp::ReplyKind::UnknownCommand, "", ""},
        {"\n00\r\x03", ktp::ReplyKind::Status, "", "\n00\r\x03"},
        {"\n008\r\x03", ktp::ReplyKind::Status, "", "\n008\r\x03"},
        {weightReply("  1.25LB", "00"), ktp::ReplyKind::Weight, "\n  1.25LB\r", "\n00\r\x03"},
        {"\n  1.25LB\n00\r\x03", ktp::ReplyKind::Invalid, "", ""},  // no CR before the status
        {"\n00\r", ktp::ReplyKind::Invalid, "", ""},                // no ETX
        {"00\r\x03", ktp::ReplyKind::Invalid, "", ""},              // no LF first
        {"\n12345\r\x03", ktp::ReplyKind::Invalid, "", ""},         // no LF near the end
    };
    for (const auto& c : cases) {
        const ktp::Reply r = ktp::SplitReply(c.message);
        EXPECT_EQ(r.kind, c.kind) << c.message;
        EXPECT_EQ(r.weightPart, c.weight) << c.message;
        EXPECT_EQ(r.statusPart, c.status) << c.message;
    }
}

// Each character carries its flags in the low four bits, on top of 0x30, and the meaning depends
// on its position. '2' (0x32) in first place sets kZero, while '2' in second place sets
// kOverCapacity; an '8' means a calibration error in second place and an initial zero error in
// third. A count of 0 marks a part that could not be read, as with a lone character or with 0x40.
// The literal with \x40 is cut in two because a hex escape would otherwise take the following 0 as
// another digit.
TEST(KtpReplies, StatusBytes) {
    const struct {
        std::string part;
        int count;
        int32_t flags;
    } cases[] = {
        {"\n00\r\x03", 2, 0},
        {"\n20\r\x03", 2, scale::status::kZero},
        {"\n10\r\x03", 2, scale::status::kScaleState},
        {"\n01\r\x03", 2, scale::status::kUnderZero},
        {"\n02\r\x03", 2, scale::status::kOverCapacity},
        {"\n08\r\x03", 2, scale::status::kCalibrationError},
        {"\n40\r\x03", 2, scale::status::kFirmwareError},
        {"\n008\r\x03", 3, scale::status::kInitialZeroError},
        {"\n\x40"
         "0\r\x03",
         0, 0},  // bits 0x10 and 0x20 missing
        {"\n0\r\x03", 0, 0},
    };
    for (const auto& c : cases) {
        const ktp::Status s = ktp::ParseStatus(c.part);
        EXPECT_EQ(s.count, c.count) << c.part;
        EXPECT_EQ(s.flags, c.flags) << c.part;
    }
}

// The scale's flags outrank the text: 1.25 lb with kOverCapacity set gives code 6 and no weight.
// Without flags the text decides, so 106.00 is over the limit of 105, and 2LB 4.0OZ becomes 2 +
// 4.0/16 = 2.25. The minus column says whether a minus sign alone means under zero: -0.30 gives
// code 5 with it and an ordinary weight of -0.3 without it. A kilogram text yields no weight,
// though with kZero set it still reports code 3.
TEST(KtpReplies, WeightTexts) {
    const struct {
        const char* part;
        int32_t flags;
        bool minus;
        uint8_t code;
        uint8_t format;
        const char* pounds;
        const char* ounces;
        double converted;
        int32_t status;
    } cases[] = {
        {"\n  1.25LB\r", 0, true, 4, 1, "1.25", "", 1.25, 0},
        {"\n2LB 4.0OZ\r", 0, true, 4, 2, "2", "4.0", 2.25, 0},
        {"\n  1.25KG\r", 0, true, 0, 0, "", "", 0, 0},  // no other unit
        {"\n -0.30LB\r", 0, true, 5, 0, "", "", 0, scale::status::kUnderZero},
        {"\n -0.30LB\r", 0, false, 4, 1, "-0.30", "", -0.3, 0},
        {"\n  0.00LB\r", scale::status::kZero, true, 4, 1, "0.00", "", 0, scale::status::kZero},
        {"\n  0.00KG\r", scale::status::kZero, true, 3, 0, "", "", 0, scale::status::kZero},
        {"\n106.00LB\r", 0, true, 6, 0, "", "", 0, scale::status::kOverCapacity},
        {"\n  1.25LB\r", scale::status::kOverCapacity, true, 6, 0, "", "", 0,
         scale::status::kOverCapacity},
        {"\n  1.25LB\r", scale::status::kCalibrationError, true, 7, 0, "", "", 0,
         scale::status::kCalibrationError},
    };
    for (const auto& c : cases) {
        // The result is optional, so it must be checked before the fields are read. An unusable
        // unit still returns a record, with code 0; an empty result is kept for broken framing.
        const auto r = ktp::ParseWeight(c.part, c.flags, 105, c.minus);
        ASSERT_TRUE(r) << c.part;
        EXPECT_EQ(r->READINGCODE, c.code) << c.part;
        EXPECT_EQ(r->WEIGHTFORMATCODE, c.format) << c.part;
        EXPECT_EQ(r->POUNDSPARTREADING, c.pounds) << c.part;
        EXPECT_EQ(r->OUNCESPARTREADING, c.ounces) << c.part;
        EXPECT_DOUBLE_EQ(r->CONVERTEDDECIMALPOUNDS, c.converted) << c.part;
        EXPECT_EQ(+r->SCALESTATUS, c.status) << c.part;
    }
    // A part without its leading LF or its closing CR gives no record at all, which is why
    // SplitReply leaves both in the weight part.
    EXPECT_FALSE(ktp::ParseWeight("  1.25LB\r", 0, 105, true));
    EXPECT_FALSE(ktp::ParseWeight("\n  1.25LB", 0, 105, true));
}

TEST(KtpDriver, IdentifiesAndReadsTheScale) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 1.25});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(d.M_MODELIDENTIFIED, 2);
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 0);
    // Opening alone sends both commands, W and then A. The check stands before the first poll
    // because that poll would add another W to the log.
    EXPECT_EQ(bench.sim.received(), "W\rA\r");
    EXPECT_EQ(d.PortDescription(), "COM1 at 9600 baud.  7-bit byte, Parity: Even");
    // The last four numbers match the description above: port 1, 9600 baud, parity 2 for even, and
    // 7 data bits.
    EXPECT_EQ(d.PortSettingsText(), "67 68 1 9600 2 7");
    bool delivered = false;
    const SCALEREADING r = poll(d, &delivered);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_EQ(r.WEIGHTFORMATCODE, 1);
    EXPECT_EQ(r.POUNDSPARTREADING, "1.25");
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 1.25);
    EXPECT_EQ(r.SCALENO, 1);
    EXPECT_EQ(r.ISCONNECTEDSCALE, 1);
    EXPECT_EQ(r.SCALEMODELDESCR, "KN R400-Series");
    EXPECT_EQ(r.SCALETITLE, "Shipping");
    EXPECT_EQ(r.SCALEIDENTIFICATION, 2);
    EXPECT_EQ(+r.SCALEPROPERTIES, 1 | 16 | 32);
    EXPECT_EQ(+r.MAXWEIGHT, 70);
    // Pounds and ounces.
    bench.sim.set({.pounds = 2.25, .poundsAndOunces = true});
    // The pounds and ounces stay separate as text, while the decimal value joins them: 2 + 4.0/16
    // = 2.25. The same open driver follows the change of format without being reopened.
    const SCALEREADING oz = poll(d);
    EXPECT_EQ(oz.WEIGHTFORMATCODE, 2);
    EXPECT_EQ(oz.POUNDSPARTREADING, "2");
    EXPECT_EQ(oz.OUNCESPARTREADING, "4.0");
    EXPECT_DOUBLE_EQ(oz.CONVERTEDDECIMALPOUNDS, 2.25);
}

namespace {

// Both KTP-9 drivers read the scale's conditions from its status bytes alike.
template <class Driver>
void expectConditions(sim::Protocol protocol) {
    const struct {
        sim::Condition condition;
        uint8_t code;
        int32_t status;
        double pounds;
    } cases[] = {
        {sim::Condition::Zero, scale::reading::kWeight, scale::status::kZero, 0},
        {sim::Condition::OverCapacity, scale::reading::kOverCapacity, scale::status::kOverCapacity,
         0},
        {sim::Condition::Negative, scale::reading::kUnderZero, scale::status::kUnderZero, 0},
        {sim::Condition::Unstable, scale::reading::kWeight, scale::status::kScaleState, 4},
    };
    for (const auto& c : cases) {
        Bench bench(protocol, {.pounds = 4});
        Driver d;
        ASSERT_EQ(openOnCom1(d), 0);
        // The condition starts after the open, so the driver has identified a healthy scale and
        // meets the condition in an ordinary poll.
        bench.sim.set({.pounds = 4, .condition = c.condition});
        const SCALEREADING r = poll(d);
        EXPECT_EQ(r.READINGCODE, c.code) << int(c.condition);
        EXPECT_EQ(+r.SCALESTATUS, c.status) << int(c.condition);
        EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, c.pounds) << int(c.condition);
    }
}

}  // namespace

TEST(KtpDriver, ConditionsOfTheScale) {
    expectConditions<scale::cKestrelonKTPDriver>(sim::Protocol::Ktp9);
}

TEST(R465Driver, ConditionsOfTheScale) {
    expectConditions<scale::cKestrelonR465Driver>(sim::Protocol::R465);
}

// The limit lies somewhat above the user's maximum: with 100 set, 104 lb is still a weight and
// 105.5 lb is over capacity. This agrees with the limit of 105 used in the parser table. The
// record keeps showing the 100 that was set, not the limit.
TEST(KtpDriver, AWeightAboveTheUsersMaximum) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 104});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    d.SetUserMaxWeight(100);
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kWeight);
    bench.sim.set({.pounds = 105.5});
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kOverCapacity);
    EXPECT_EQ(+r.SCALESTATUS, scale::status::kOverCapacity);
    EXPECT_EQ(+r.MAXWEIGHT, 100);
}

// One missed answer is tolerated, so the first silent poll repeats the 3 lb already read. The
// second reports kNoResponse and sets kNoAnswer without the kReadError that the R465 driver adds.
// The next answer brings a new weight and puts the time-out count back to 0, so silent polls must
// follow one another to be reported.
TEST(KtpDriver, OneSilentPollKeepsTheReadingTheSecondReportsIt) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 3});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kWeight);
    bench.sim.set({.pounds = 3, .condition = sim::Condition::Silent});
    const SCALEREADING first = poll(d);
    EXPECT_EQ(first.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(first.CONVERTEDDECIMALPOUNDS, 3);
    const SCALEREADING second = poll(d);
    EXPECT_EQ(second.READINGCODE, scale::reading::kNoResponse);
    EXPECT_EQ(+second.SCALESTATUS, scale::status::kNoAnswer);
    bench.sim.set({.pounds = 5});
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 5);
    EXPECT_EQ(d.M_TIMEOUTCOUNT, 0);
}

// Identification ends at 0 when nothing came back and at 3 when something came back that does not
// fit. The open itself succeeds in both cases, so its result does not tell whether a scale was
// found.
TEST(KtpDriver, SilenceAndGarbageAtIdentification) {
    using scale::testing::expectIdentification;
    expectIdentification<scale::cKestrelonKTPDriver>(sim::Protocol::Ktp9,
                                                     {.condition = sim::Condition::Silent}, {}, 0,
                                                     scale::reading::kNoResponse);
    expectIdentification<scale::cKestrelonKTPDriver>(sim::Protocol::Ktp9,
                                                     {.condition = sim::Condition::Garbage}, {}, 3,
                                                     scale::reading::kIncorrectResponse);
    // An R465 answers "A\r" with its identity, which is not a KTP-9 scale's answer.
    expectIdentification<scale::cKestrelonKTPDriver>(sim::Protocol::R465, {}, {}, 3,
                                                     scale::reading::kIncorrectResponse);
}

// The open gives up after one unanswered command instead of going on to A, and leaves the port
// settings text blank. The poll afterwards must not add to the command count.
TEST(KtpDriver, ASilentScaleIsNotAskedAgainUntilReopened) {
    Bench bench(sim::Protocol::Ktp9, {.condition = sim::Condition::Silent});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_TRUE(d.PortSettingsText().blank());
    poll(d);
    EXPECT_EQ(bench.sim.commands(), 1);  // the reads report the state; no new command
}

// The simulator holds 9 lb while it sends garbage, so a result of 2 can only be the earlier
// reading. Once the scale is identified, an unreadable reply no longer counts as another device,
// as it does during the open.
TEST(KtpDriver, GarbageDuringPollingChangesNothing) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 2});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);
    bench.sim.set({.pounds = 9, .condition = sim::Condition::Garbage});
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 2);
}

// The poll before the split gives the driver a reading to fall back on. The half reply has to stay
// in the input buffer between polls; clearing it would leave the second poll with a tail that has
// no leading LF.
TEST(KtpDriver, APartialReplyIsCompletedByTheNextPoll) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 2});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);
    bench.sim.set(
        {.pounds = 6.5, .splitReplies = true, .splitPauseMs = scale::testing::kSplitPauseMs});
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);  // half a reply so far
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 6.5);
}

// The link is filled in before the open because precision mode already changes the first command,
// from W to H. The property bits change with it: 32 gives way to 64, 128 and 256.
TEST(KtpDriver, HighResolutionWeighingInPrecisionMode) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 0.5});
    bench.link.precisionMode = true;
    bench.link.postalClients = "1002";
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    const SCALEREADING r = poll(d);
    EXPECT_EQ(bench.sim.received(), "H\rA\rH\r");
    EXPECT_EQ(+r.SCALEPROPERTIES, 1 | 16 | 64 | 128 | 256);
}

// Zeroing sends Z and then asks for the status with S. The timer signal is back at 0 afterwards,
// so normal polling goes on and the next poll shows 0 lb with kZero.
TEST(KtpDriver, ZeroingTheScale) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 3});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 3);
    d.ZeroScale();
    EXPECT_EQ(bench.sim.received(), "W\rA\rW\rZ\rS\r");
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 0);
    const SCALEREADING r = poll(d);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 0);
    EXPECT_EQ(+r.SCALESTATUS, scale::status::kZero);
}

// The open still returns 0 with the error present; the latch and the timer signal are what show
// it. The status is tested with a mask because other bits may be set beside kInitialZeroError.
TEST(KtpDriver, AHardwareErrorIsLatchedAndReported) {
    Bench bench(sim::Protocol::Ktp9, {.condition = sim::Condition::HardwareError});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(d.M_INITIALZEROERRORDETECTED, 1);
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 1);  // kept out of normal reading
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kHardwareError);
    EXPECT_NE(r.SCALESTATUS & scale::status::kInitialZeroError, 0);
    // Reopening clears the latch, also the reopening a Reset asks of the next poll.
    bench.sim.set({.pounds = 1});
    // RequestReopen leaves the work to the next poll, whereas ReopenDriver does it at once. The
    // second round goes through an error and back, showing that a reopen sets the latch again if
    // the error is still there.
    d.RequestReopen();
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kWeight);
    EXPECT_EQ(d.M_INITIALZEROERRORDETECTED, 0);
    bench.sim.set({.condition = sim::Condition::HardwareError});
    d.ReopenDriver();
    EXPECT_EQ(d.M_INITIALZEROERRORDETECTED, 1);
    bench.sim.set({.pounds = 1});
    d.ReopenDriver();
    EXPECT_EQ(d.M_INITIALZEROERRORDETECTED, 0);
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kWeight);
}

// The request flag must be down again after one poll, or every later poll would identify the scale
// anew.
TEST(KtpDriver, AReopenRequestIsServedByTheNextPoll) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 1});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    d.RequestReopen();
    bool delivered = false;
    poll(d, &delivered);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(d.M_RESETCOMMREQUESTED, 0);
    // Identified afresh and read at once, so that no poll shows a reading without a weight.
    EXPECT_EQ(bench.sim.received(), "W\rA\rW\rA\rW\r");
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kWeight);
}

// This driver asks for the status first and the identity second, and runs without parity at 8 data
// bits, hence the 0 and 8 at the end of the settings text.
TEST(R465Driver, IdentifiesByStatusAndIdentityAndReads) {
    Bench bench(sim::Protocol::R465, {.pounds = 12.5});
    scale::cKestrelonR465Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(bench.sim.received(), "S\rA\r");
    EXPECT_EQ(d.M_MODELIDENTIFIED, 1);
    EXPECT_EQ(d.PortSettingsText(), "66 66 1 9600 0 8");
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 12.5);
    EXPECT_EQ(r.SCALEMODELDESCR, "KN R465");
    EXPECT_EQ(+r.SCALEPROPERTIES, 1 | 2 | 16 | 32);
    // A minus sign alone is a weight; the scale's under-zero flag is what counts.
    bench.sim.script(weightReply(" -0.30LB", "00"));
    const SCALEREADING minus = poll(d);
    EXPECT_EQ(minus.READINGCODE, scale::reading::kWeight);
    EXPECT_DOUBLE_EQ(minus.CONVERTEDDECIMALPOUNDS, -0.3);
    bench.sim.set({.pounds = 1, .condition = sim::Condition::Negative});
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kUnderZero);
    EXPECT_EQ(d.M_INITIALZEROERRORDETECTED, 0);  // under zero latches nothing on an R465
}

// The 0 means that no silent poll is tolerated: the first one already reports no answer, unlike
// the KTP driver, which lets one pass.
TEST(R465Driver, EverySilentPollReportsNoAnswer) {
    scale::testing::expectSilenceReported<scale::cKestrelonR465Driver>(sim::Protocol::R465, 0);
}

// The scripts are used up in order: the plain status answers S and the identity under test answers
// A. Both the model number and the tag must fit; the version text may be missing, as the last case
// shows. The two arrays are paired by index, so a new answer needs its expected value at the same
// place.
TEST(R465Driver, AWrongIdentityIsAnotherDevice) {
    const std::string answers[] = {
        "\n?\r\x03",                      // a KTP-9 scale
        "\nR400 v2.1\nKG9T000465\r\x03",  // another model number
        "\nR465 v2.1\nXXXX000465\r\x03",  // no tag
        "\nR465\nkg9t000465\r\x03",       // the tag in lower case counts
    };
    const scale::BYTE identified[] = {3, 3, 3, 1};
    for (size_t i = 0; i < std::size(answers); ++i) {
        Bench bench(sim::Protocol::R465, {.pounds = 1});
        bench.sim.script("\n00\r\x03");
        bench.sim.script(answers[i]);
        scale::cKestrelonR465Driver d;
        ASSERT_EQ(openOnCom1(d), 0);
        EXPECT_EQ(d.M_MODELIDENTIFIED, identified[i]) << answers[i];
    }
}

TEST(R465Driver, ZeroingAndCalibration) {
    Bench bench(sim::Protocol::R465, {.pounds = 3});
    scale::cKestrelonR465Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    d.ZeroScale();
    EXPECT_EQ(bench.sim.received(), "S\rA\rZ\rS\r");
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 0);
    // A zeroing that reports an initial zero error latches nothing on an R465 (the first
    // scripted answer is the zero command's: none).
    bench.sim.script("");
    bench.sim.script("\n008\r\x03");
    d.ZeroScale();
    EXPECT_EQ(d.HasHardwareError(), 0);
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 0);
    bench.sim.script("");
    bench.sim.script("\n08\r\x03");
    d.ZeroScale();
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 1);  // out of normal reading while it lasts
    EXPECT_EQ(d.M_CALIBRATIONERRORDETECTED, 1);

    // Both flags start at the opposite of what is expected, so the test fails if the wizard is not
    // called.
    bool delivered = true;
    bool calibrating = false;
    // The wizard runs inside Calibrate, while the driver marks the calibration as in progress, and
    // a poll made from there delivers no record.
    scale::setCalibrationWizard([&](scale::cScaleDriver& driver) {
        calibrating = driver.M_CALIBRATIONINPROGRESS == 1;
        poll(driver, &delivered);
    });
    d.Calibrate();
    // The lambda holds references to locals of this test, so it must be removed before they go out
    // of scope and another test calibrates.
    scale::setCalibrationWizard({});
    EXPECT_TRUE(calibrating);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(d.M_CALIBRATIONINPROGRESS, 0);
}

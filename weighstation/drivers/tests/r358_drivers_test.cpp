/*
 * Checks the R358 serial driver at two levels. R358FrameToReading is first fed hand-built frames
 * and its decoded reading compared field by field. The driver is then opened on a simulated scale
 * and polled, so that identification, joining of split frames, backlog handling and error states
 * run over a line. Changing the simulated state does not alter what is already on the line, so
 * several tests poll once to use up the older frames and judge the poll after it.
 */
#include "weighstation/drivers/r358_drivers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "weighstation/drivers/tests/driver_bench.hpp"

using namespace qm::scale::testing::names;

namespace {

// Builds STX, the status byte, two NULs, the digits and CR: ten characters when five digits are
// given. The NULs need the explicit length of 2, because a plain C string would end at the first
// of them.
std::string frame(char status, const char* digits) {
    return std::string("\x02") + status + std::string("\0\0", 2) + digits + "\r";
}

}  // namespace

// The status byte chooses how the digits are read. With 0x30, "01234" is 1 lb and 23.4 oz, so 1 +
// 23.4 / 16 = 2.4625 lb. With 0x50, "01122" is 1 lb and 12.50 oz, so 1 + 12.5 / 16 = 1.78125 lb,
// and an x as last digit counts as no fraction. The gram and kilogram rows are divided by
// 453.59237.
TEST(R358Frames, Parse) {
    const struct {
        std::string frame;
        uint8_t code;
        int32_t status;
        // Stays 0 in the rows that deliver no weight, where both texts are empty and the converted
        // value is 0 as well.
        uint8_t format;
        const char* weight;
        const char* ounces;
        double converted;
    } cases[] = {
        {frame(0x30, "01234"), 4, 2, 2, "1", "23.4", 2.4625},
        {frame(0x50, "01122"), 4, 2, 2, "1", "12.50", 1.78125},
        {frame(0x50, "0112x"), 4, 2, 2, "1", "12.00", 1.75},
        {frame(0x40, "00454"), 4, 2, 4, "454", "", 454 / 453.59237},
        {frame(0x20, "00001"), 4, 2, 5, "1", "", 1000 / 453.59237},
        {frame(0xB0, "01234"), 4, 2, 2, "1", "23.4", 2.4625},  // bit 7 does not count
        {frame(0x35, "01234"), 6, 8, 0, "", "", 0},
        {frame(0x37, "01234"), 5, 4, 0, "", "", 0},
        {frame(0x36, "01234"), 7, 0x400000, 0, "", "", 0},
        {frame(0x31, "01234"), 7, 0x800000, 0, "", "", 0},
        {frame(0x33, "01234"), 4, 16, 0, "", "", 0},
        {frame(0x30, "11000"), 6, 2 | 8, 0, "", "", 0},  // 11 lb, above 10.5
    };
    for (const auto& c : cases) {
        const auto r = scale::R358FrameToReading(c.frame, 10.5);
        // Stops the test on a refused frame, since the checks below dereference the result. The
        // status byte is printed as a number because it may not be a printable character.
        ASSERT_TRUE(r) << int(uint8_t(c.frame[1]));
        EXPECT_EQ(r->READINGCODE, c.code) << int(uint8_t(c.frame[1]));
        EXPECT_EQ(+r->SCALESTATUS, c.status) << int(uint8_t(c.frame[1]));
        EXPECT_EQ(r->WEIGHTFORMATCODE, c.format) << int(uint8_t(c.frame[1]));
        EXPECT_EQ(r->POUNDSPARTREADING, c.weight) << int(uint8_t(c.frame[1]));
        EXPECT_EQ(r->OUNCESPARTREADING, c.ounces) << int(uint8_t(c.frame[1]));
        EXPECT_NEAR(r->CONVERTEDDECIMALPOUNDS, c.converted, 1e-12) << int(uint8_t(c.frame[1]));
    }
    // Not frames: an invalid state or layout, a wrong start or end, a wrong length.
    for (const std::string& f : {frame(0x38, "01234"), frame(0x3B, "01234"), frame(0x10, "01234"),
                                 frame(0x70, "01234"), "x" + frame(0x30, "01234").substr(1),
                                 frame(0x30, "01234").substr(0, 9) + "x", frame(0x30, "0123")}) {
        // The wrong start and wrong end each replace one character and keep the length at ten, so
        // the length cannot be what refuses them. The last one has four digits and is nine
        // characters long.
        EXPECT_FALSE(scale::R358FrameToReading(f, 10.5)) << f;
    }
}

TEST(R358Driver, IdentifiesAndReadsTheStream) {
    Bench bench(sim::Protocol::R358, {.pounds = 1.25});
    scale::cKestrelonR358Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(d.M_MODELIDENTIFIED, 1);
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 0);
    // Compares the first six characters sent, so whatever the driver sends after its three
    // requests does not matter here.
    EXPECT_EQ(bench.sim.received().substr(0, 6), "H\rH\rH\r");
    EXPECT_EQ(d.PortSettingsText(), "65 65 1 2400 0 8");
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_EQ(+r.SCALESTATUS, scale::status::kFrameWeight);
    EXPECT_EQ(r.WEIGHTFORMATCODE, 2);
    EXPECT_DOUBLE_EQ(r.CONVERTEDDECIMALPOUNDS, 1.25);
    EXPECT_EQ(r.SCALEMODELDESCR, "KN R358");
    EXPECT_EQ(+r.MAXWEIGHT, 10);
    EXPECT_EQ(d.UsesFrameProtocol(), 1);

    scale::cOmbrevaleR358Driver ov;
    bench.sim.set({.pounds = 2.5});
    d.CloseDriver();  // the port is the other driver's now
    ASSERT_EQ(openOnCom1(ov), 0);
    const SCALEREADING o = poll(ov);
    EXPECT_DOUBLE_EQ(o.CONVERTEDDECIMALPOUNDS, 2.5);
    EXPECT_EQ(o.SCALEMODELDESCR, "OV R358OV");
}

TEST(R358Driver, ConditionsOfTheScale) {
    Bench bench(sim::Protocol::R358, {.pounds = 1.25});
    scale::cKestrelonR358Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    const struct {
        sim::Condition condition;
        uint8_t code;
        int32_t status;
    } cases[] = {
        {sim::Condition::OverCapacity, 6, 8},
        {sim::Condition::Negative, 5, 4},
        {sim::Condition::Zero, 4, 2},
    };
    for (const auto& c : cases) {
        bench.sim.set({.pounds = 3, .condition = c.condition});
        poll(d);  // what was on the line before the change
        const SCALEREADING r = poll(d);
        EXPECT_EQ(r.READINGCODE, c.code) << int(c.condition);
        EXPECT_EQ(+r.SCALESTATUS, c.status) << int(c.condition);
    }
    // Frames without a settled weight and garbage leave the last reading.
    bench.sim.set({.pounds = 2});
    poll(d);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);
    for (const auto c : {sim::Condition::Unstable, sim::Condition::Garbage}) {
        // The 6 lb differ from the 2 lb read before, so a frame taken by mistake would show in the
        // reading.
        bench.sim.set({.pounds = 6, .condition = c});
        poll(d);
        EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2) << int(c);
    }
    // A hardware error is latched.
    bench.sim.set({.condition = sim::Condition::HardwareError});
    poll(d);
    poll(d);
    EXPECT_EQ(d.M_INITIALZEROERRORDETECTED, 1);
    SCALEREADING copy;
    d.GetReadingCopy(sizeof copy, &copy);
    EXPECT_EQ(copy.READINGCODE, scale::reading::kHardwareError);
}

TEST(R358Driver, PartialFramesAreJoinedAcrossPolls) {
    Bench bench(sim::Protocol::R358, {.pounds = 1.25});
    scale::cKestrelonR358Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    bench.sim.set(
        {.pounds = 3, .splitReplies = true, .splitPauseMs = scale::testing::kSplitPauseMs});
    double pounds = 0;
    // One poll may find just a part of a frame, so the weight is awaited over up to eight polls.
    // The limit makes a driver that loses the first part fail the check below instead of looping
    // forever.
    for (int i = 0; i < 8 && pounds != 3; ++i) {
        pounds = poll(d).CONVERTEDDECIMALPOUNDS;
    }
    EXPECT_DOUBLE_EQ(pounds, 3);
}

TEST(R358Driver, ABacklogIsThrownAway) {
    Bench bench(sim::Protocol::R358, {.pounds = 1.25});
    scale::cKestrelonR358Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 1.25);
    bench.sim.set({.pounds = 5, .backlogFrames = 40});
    // The poll that meets the backlog keeps the old 1.25 lb and leaves the input buffer empty; the
    // 5 lb appear in a later poll, from fresh frames.
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 1.25);
    EXPECT_EQ(d.M_INPBUFFCHARCOUNT, 0);
    poll(d);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 5);
}

TEST(R358Driver, AShortFrameIsDropped) {
    Bench bench(sim::Protocol::R358, {.pounds = 1.25});
    scale::cKestrelonR358Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 1.25);
    bench.sim.set({.condition = sim::Condition::Silent});
    // With the trailing xx there are eleven characters, enough for a whole frame, so it is the
    // place of the CR that gets this one dropped. The complete frame sent next must still be found
    // and gives 2 lb.
    bench.sim.script(frame(0x30, "0200") + "xx");  // nine characters from STX to CR
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 1.25);
    bench.sim.script(frame(0x30, "02000") + "xx");
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 2);
}

TEST(R358Driver, SilenceAndGarbageAtIdentification) {
    using scale::testing::expectIdentification;
    // A silent line and a garbled one must stay distinguishable: the first ends in kNoResponse,
    // the second in kIncorrectResponse.
    expectIdentification<scale::cKestrelonR358Driver>(sim::Protocol::R358,
                                                      {.condition = sim::Condition::Silent}, {}, 0,
                                                      scale::reading::kNoResponse);
    expectIdentification<scale::cKestrelonR358Driver>(sim::Protocol::R358,
                                                      {.condition = sim::Condition::Garbage}, {}, 3,
                                                      scale::reading::kIncorrectResponse);
    // A stream that goes silent reports no answer.
    scale::testing::expectSilenceReported<scale::cKestrelonR358Driver>(sim::Protocol::R358, 1);
}

// The station's state on the bench: bindings, the restore and writing of a slot's settings,
// the settings' group checks, the port probe and the published area.
#include "weighstation/program/station.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/profile/profile.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/serial/pty.hpp"
#include "testkit/temp_folder.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"

namespace sim = qm::scalesim;
namespace st = qm::station;
using qm::scale::testing::Bench;

namespace {

// Every test gets a fresh fixture, so settings put into the file in one test are not there in the
// next. A test writes keys with put, lets a Station built on ini_ act on them, and reads the
// result back with get.
class StationBench : public ::testing::Test {
  protected:
    std::string get(const char* section, const char* key) {
        return qm::profile::QMINI_GET({.section = section, .key = key, .file = ini_}, "<none>");
    }
    void put(const char* section, const char* key, const std::string& value) {
        qm::profile::QMINI_PUT({.section = section, .key = key, .file = ini_}, value);
    }

    // Folders of its own, so that what the station publishes stays in this test's bridge.
    qm::testkit::TempEnv env_;
    // Built from env_, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string ini_ = env_.path("Steelyard.Ini");
    qm::rt::HookRecorder hooks_;
};

}  // namespace

TEST_F(StationBench, ModelCodesBindTheirDriverAndKeepTheClassCode) {
    st::Station s(ini_);
    const struct {
        st::ULONG requested;
        st::ULONG stored;
        // False where the slot ends up on another code than the one requested: 70 binds 67, 516
        // binds 513 and 131 binds 129. Code 0 counts as a full match.
        bool answer;
    } cases[] = {{65, 65, true},     {66, 66, true},     {67, 67, true},   {70, 67, false},
                 {2049, 2049, true}, {2050, 2050, true}, {513, 513, true}, {516, 513, false},
                 {129, 129, true},   {131, 129, false},  {0, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.SetSlotScale(1, c.requested) != 0, c.answer) << c.requested;
        EXPECT_EQ(s.binding(1).SCALECODE, c.stored) << c.requested;
        EXPECT_EQ(s.binding(1).CURRSCALE->M_SCALEMODELCLASSCODE, c.stored) << c.requested;
    }
    // Each slot has drivers of its own, but the USB driver is one for all.
    s.SetSlotScale(2, 67);
    EXPECT_NE(s.binding(2).CURRSCALE, s.binding(1).CURRSCALE);
    s.SetSlotScale(1, 2050);
    s.SetSlotScale(3, 2050);
    EXPECT_EQ(s.binding(3).CURRSCALE, s.binding(1).CURRSCALE);
    // Falling back from a model code to its class code is silent, unlike an unknown code such as
    // 68, which leaves a message.
    EXPECT_TRUE(hooks_.messages().empty());
}

TEST_F(StationBench, BadCodesAndSlotsAreRefusedWithAMessage) {
    st::Station s(ini_);
    // A real binding comes first, so that the 0 found after the bad code shows the slot being
    // unbound, not merely left untouched.
    s.SetSlotScale(1, 67);
    EXPECT_EQ(s.SetSlotScale(1, 68), 0);
    EXPECT_EQ(s.binding(1).SCALECODE, 0u);  // back to "No Scale"
    EXPECT_EQ(s.SetSlotScale(5, 67), 0);
    // ASSERT rather than EXPECT, because the next lines index the list and must not run when it is
    // shorter.
    ASSERT_EQ(hooks_.messages().size(), 2u);
    EXPECT_EQ(hooks_.messages()[0].text, "Bad Scale Code = 68");
    EXPECT_EQ(hooks_.messages()[1].text, "Bad Scale No = 5");
}

TEST_F(StationBench, SaveChecksTheGroupThenAsksSlotOnesDriver) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 2.5});
    st::Station s(ini_);
    s.SetSlotScale(1, 67);
    st::GSS g = qm::scale::testing::slotSettings(3, 1, 9600, 0, 8);
    // One field is spoiled at a time: version 2 gives kBadGroup, then version 1 with slot 5 gives
    // kBadSlot. Only a group that passes both checks reaches the driver.
    g.VERSIONNO = 2;
    EXPECT_EQ(s.SaveScaleSettings(&g, sizeof g), st::kBadGroup);
    g.VERSIONNO = 1;
    g.SCALENO = 5;
    EXPECT_EQ(s.SaveScaleSettings(&g, sizeof g), st::kBadSlot);
    // Slot 3's group goes to slot 1's driver, which answers for its own slot only.
    g.SCALENO = 3;
    EXPECT_EQ(s.SaveScaleSettings(&g, sizeof g), 2);
    g.SCALENO = 1;
    // The same group with only SCALENO changed is now accepted, and accepting it opens the port.
    EXPECT_EQ(s.SaveScaleSettings(&g, sizeof g), 0);
    EXPECT_EQ(s.binding(1).CURRSCALE->M_COMMIO.IsOpen(), 1);
}

TEST_F(StationBench, SerialScaleRestoresFromItsHookupAndWritesItBack) {
    Bench bench(sim::Protocol::Ktp9, {.pounds = 2.5});
    put("Scale1", "Hookup", "67 67 1 9600 0 8");
    put("Scale1", "Title", "Front desk");
    put("Scale1", "MaxLoad", "25.5");
    {
        // The inner block destroys this station before the second one is built, so the two never
        // compete for the same port.
        st::Station s(ini_);
        bench.link.pollInProgress = false;  // the station is the drivers' link now
        s.RestoreScales();
        ASSERT_EQ(s.binding(1).SCALECODE, 67u);
        s.setPollInProgress(true);
        ASSERT_EQ(s.readSlot(1), 1);
        EXPECT_EQ(s.reading(1).READINGCODE, 4);
        EXPECT_DOUBLE_EQ(s.reading(1).CONVERTEDDECIMALPOUNDS, 2.5);
        // Emptied first, so that the value found after the write can only have come from
        // WriteScaleSettings.
        put("Scale1", "Hookup", "");
        s.WriteScaleSettings(1);
        // Only the leading class code and its space are compared; the remaining words are left
        // open here.
        EXPECT_EQ(get("Scale1", "Hookup").substr(0, 3), "67 ");
        EXPECT_EQ(get("Scale1", "Title"), "Front desk");
        // The KTP-9 knows its own maximum, so none is kept as the user's.
        EXPECT_EQ(get("Scale1", "MaxLoad"), "");
    }
    // A second station restores what the first wrote.
    st::Station again(ini_);
    again.RestoreScales();
    EXPECT_EQ(again.binding(1).SCALECODE, 67u);
    EXPECT_EQ(again.binding(1).CURRSCALE->M_COMMIO.IsOpen(), 1);
}

TEST_F(StationBench, HookupsThatCannotRestoreLeaveSlotOneUnconnected) {
    // A simulated scale is present throughout, so a port that stays closed is due to the hookup
    // text and not to a missing device.
    Bench bench(sim::Protocol::Ktp9);
    const struct {
        const char* hookup;
        st::ULONG boundCode;
    } cases[] = {
        {"67 67 1 9600 0", 0},      // five words
        {"67 67 1 9600 0 8 1", 0},  // seven words
        {"70 70 1 9600 0 8", 67},   // a model code: bound, not connected
    };
    for (const auto& c : cases) {
        put("Scale1", "Hookup", c.hookup);
        // A new station for each case, so the 67 expected in the third case cannot be left over
        // from an earlier one.
        st::Station s(ini_);
        s.RestoreScales();
        EXPECT_EQ(s.binding(1).SCALECODE, c.boundCode) << c.hookup;
        EXPECT_EQ(s.binding(1).CURRSCALE->M_COMMIO.IsOpen(), 0) << c.hookup;
    }
}

TEST_F(StationBench, AScaleNotPluggedInAtStartKeepsItsSettingsAndIsTakenUpWhenItAnswers) {
    // Class code 67, model 70, port 2, 9600 baud, parity 2, 7 data bits. The write while away must
    // return exactly these six words, including model 70, which no scale has confirmed.
    put("Scale1", "Hookup", "67 70 2 9600 2 7");
    put("Scale1", "Title", "Front desk");
    qm::serial::PortNames names;
    names.set(2, "/dev/ttyUSB250");  // nothing there yet
    // Held by pointer so that the mapping can be ended and replaced in the middle of the test.
    auto use = std::make_unique<qm::serial::ScopedPortNames>(names);
    st::Station s(ini_);
    s.RestoreScales();
    // The same driver object is asked again after the scale is plugged in, so the change from away
    // to connected is seen on one object.
    qm::scale::cScaleDriver& d = *s.binding(1).CURRSCALE;
    ASSERT_EQ(s.binding(1).SCALECODE, 67u);
    EXPECT_TRUE(d.IsAway());
    EXPECT_EQ(d.CurrentPort(), 2);
    EXPECT_EQ(d.CurrentParity(), 2);
    s.setPollInProgress(true);
    s.readSlot(1);
    // The away state travels inside the reading itself, together with the device path that was
    // tried.
    EXPECT_TRUE(qm::scale::isAway(s.reading(1)));
    EXPECT_EQ(qm::scale::awayDevice(s.reading(1)), "/dev/ttyUSB250");
    // Writing the slot while it is away keeps what the user set up.
    s.WriteScaleSettings(1);
    EXPECT_EQ(get("Scale1", "Hookup"), "67 70 2 9600 2 7");
    EXPECT_EQ(get("Scale1", "Title"), "Front desk");
    // The scale is plugged in: the next poll finds it.
    Bench bench(sim::Protocol::Ktp9, {.pounds = 2.5});
    names.set(2, bench.sim.portPath());
    // Without this reset the assignment would build the new object first and destroy the old one
    // afterwards, so the old destructor would run last.
    use.reset();
    use = std::make_unique<qm::serial::ScopedPortNames>(names);
    // No restore or new binding comes in between: readSlot alone reconnects the slot.
    s.readSlot(1);
    EXPECT_FALSE(d.IsAway());
    EXPECT_EQ(s.reading(1).READINGCODE, 4);
    EXPECT_DOUBLE_EQ(s.reading(1).CONVERTEDDECIMALPOUNDS, 2.5);
}

TEST_F(StationBench, WritingAnUnidentifiedSlotEmptiesItsKeysButTheModel) {
    put("Scale1", "Hookup", "67 67 1 9600 0 8");
    put("Scale1", "Title", "Front desk");
    put("Scale1", "MaxLoad", "25");
    put("Scale1", "CorrectModel", "KTP-9");
    st::Station s(ini_);
    // RestoreScales has not been called, so the slot is still unbound although the file holds a
    // valid hookup.
    s.WriteScaleSettings(1);
    EXPECT_EQ(get("Scale1", "Hookup"), "");
    EXPECT_EQ(get("Scale1", "Title"), "");
    EXPECT_EQ(get("Scale1", "MaxLoad"), "");
    EXPECT_EQ(get("Scale1", "CorrectModel"), "KTP-9");
}

TEST_F(StationBench, PortsHeldByAnotherProgramAreInUse) {
    qm::serial::PseudoTerminal free;
    qm::serial::PseudoTerminal held;
    qm::serial::PortNames names;
    names.set(1, free.portPath());
    names.set(2, held.portPath());
    qm::serial::ScopedPortNames use(names);
    qm::scale::cSerialPort holder;
    qm::scale::CPD cpd{1, 13, 2, 0, 0, 0, 0};
    // Opened after the port names are in place, since port 2 is found through them. The holder
    // stays open until the end of the test, and port 3 has no name at all.
    ASSERT_EQ(holder.Open(&cpd, sizeof cpd, 1), 0);
    EXPECT_EQ(st::Station::ProbeComPort(1), st::kPortFree);
    EXPECT_EQ(st::Station::ProbeComPort(2), st::kPortInUse);
    EXPECT_EQ(st::Station::ProbeComPort(3), st::kPortAbsent);
}

TEST_F(StationBench, AnEmptyPollStillPublishesFourNoScaleReadings) {
    st::Station s(ini_);
    s.upload(true, 7);
    // The unary plus gives the macro a plain value instead of a reference to the field in the
    // area.
    EXPECT_EQ(+s.area().STEELYARDSHWND, 0);
    s.readSlot(1);
    s.upload(false, 7);
    s.upload(false, 7);
    // Passing true leaves the count at 0 and each of the two calls with false adds one, giving 2.
    EXPECT_EQ(+s.area().SEQUENCENUMBER, 2u);
    EXPECT_EQ(+s.area().STEELYARDSHWND, 7);
    EXPECT_EQ(s.area().NUMBEROFCONNECTEDSCALES, 0);
    for (const SCALEREADING& r : s.area().SCALEREADINGS) {
        EXPECT_EQ(r.READINGCODE, 0);
        EXPECT_EQ(r.ISCONNECTEDSCALE, 0);
    }
    s.upload(true, 7);
    EXPECT_EQ(+s.area().SEQUENCENUMBER, 0u);
}

// The main window's poll with a scale that is slow to answer: timer ticks that come while a
// read is out pass without a poll and leave nothing queued behind it; ticks under the
// configure dialog start no read of the driver it works. And what the opened window offers:
// no button that does nothing, no tabs over the pages the reading chooses.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "kit/program/program.hpp"
#include "platform/profile/profile.hpp"
#include "platform/window/user.hpp"
#include "switchboard/switchboard.h"
#include "testkit/temp_folder.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"
#include "weighstation/program/main_window.hpp"

namespace sim = qm::scalesim;
namespace st = qm::station;
namespace win = qm::win;
using namespace std::chrono_literals;

namespace {

// A held answer keeps the read waiting well past the bench's usual first-byte wait.
qm::scale::SerialTimings patientTimings() {
    return {.normal = {15, 0, 5000, 0, 0}, .readBytes = 2010, .silenceMs = 60};
}

// Runs the window's waiting events; with `await`, first waits for one to arrive.
void runEvents(st::MainWindow& w, bool await = false) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (await && !w.window().hasEvents() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    win::Event e;
    while (w.window().takeEvent(e)) {
        w.dispatch(e);
    }
}

}  // namespace

TEST(SlowScale, TicksDuringASlowReadAreDroppedNotQueued) {
    qm::testkit::TempEnv env;
    sim::Simulator scale(sim::Protocol::Ktp9, {.pounds = 2.5});
    ASSERT_TRUE(scale.valid());
    qm::serial::ScopedPortNames names(qm::scale::testing::com1(scale.portPath()));
    qm::scale::ScopedSerialTimings timings(patientTimings());
    qm::scale::testing::ScopedPauseHook pauses([](int) {});
    const std::string ini = env.path("Steelyard.Ini");
    qm::profile::QMINI_PUT({.section = "Scale1", .key = "Hookup", .file = ini}, "67 67 1 9600 0 8");
    st::Station station(ini);
    station.ProbeComPorts();
    qm::program::Context context("WeighStation", env.path("settings"), qm::rt::CommandLine());
    st::MainWindow w(context, station);
    ASSERT_EQ(w.Init(), win::Level::Benign);
    runEvents(w);  // opens: restores the KTP-9 on COM1
    ASSERT_EQ(station.binding(1).SCALECODE, 67u);

    // One plain poll shows what a poll sends.
    std::string sent = scale.received();
    ASSERT_TRUE(w.startPoll());
    runEvents(w, true);
    const std::string onePoll = scale.received().substr(sent.size());
    ASSERT_FALSE(onePoll.empty());
    EXPECT_EQ(+station.reading(1).CONVERTEDDECIMALPOUNDS, 2.5);

    sent = scale.received();
    const int32_t sequence = station.area().SEQUENCENUMBER;
    scale.holdNext();
    scale.set({.pounds = 4.0});
    ASSERT_TRUE(w.startPoll());
    ASSERT_TRUE(scale.waitHeld(5s));
    for (int i = 0; i < 5; ++i) {
        w.dispatch({.code = win::events::Timer});
        EXPECT_FALSE(w.startPoll());
    }
    EXPECT_EQ(+station.area().SEQUENCENUMBER, sequence);
    scale.release();
    runEvents(w, true);
    EXPECT_EQ(+station.reading(1).CONVERTEDDECIMALPOUNDS, 4.0);
    EXPECT_EQ(+station.area().SEQUENCENUMBER, sequence + 1);

    // A poll queued by a dropped tick would run before this one and show in what was sent.
    ASSERT_TRUE(w.startPoll());
    runEvents(w, true);
    EXPECT_EQ(scale.received().substr(sent.size()), onePoll + onePoll);
    EXPECT_EQ(+station.area().SEQUENCENUMBER, sequence + 2);
    w.Kill();
}

TEST(ConfigureDialog, TicksUnderItStartNoReadOfTheDriver) {
    qm::testkit::TempEnv env;
    st::Station station(env.path("Steelyard.Ini"));
    qm::program::Context context("WeighStation", env.path("settings"), qm::rt::CommandLine());
    st::MainWindow* self = nullptr;
    int configured = 0;
    st::MainWindow w(context, station, [&](st::Station&, uint8_t slot) {
        ++configured;
        EXPECT_EQ(slot, 1);
        // What the timer does while the dialog is open.
        self->dispatch({.code = win::events::Timer});
    });
    self = &w;
    ASSERT_EQ(w.Init(), win::Level::Benign);
    runEvents(w);
    w.ConfigureSlot(1);
    EXPECT_EQ(configured, 1);
    // A read started under the dialog would still be out, its result not yet taken.
    EXPECT_TRUE(w.startPoll()) << "a tick under the dialog started a read of its driver";
    runEvents(w, true);
    w.Kill();
}

// The main window with a KTP-9 behind COM1, restored from its settings, between polls.
class StationWithScale : public ::testing::Test {
  protected:
    void SetUp() override {
        qm::profile::QMINI_PUT({.section = "Scale1", .key = "Hookup", .file = ini_},
                               "67 70 1 9600 0 8");
        station_.ProbeComPorts();
        ASSERT_EQ(w_.Init(), win::Level::Benign);
        runEvents(w_);
        ASSERT_EQ(station_.binding(1).SCALECODE, 67u);
    }
    void TearDown() override { w_.Kill(); }
    void poll() {
        ASSERT_TRUE(w_.startPoll());
        runEvents(w_, true);
    }

    qm::testkit::TempEnv env_;
    std::unique_ptr<sim::Simulator> scale_ =
        std::make_unique<sim::Simulator>(sim::Protocol::Ktp9, sim::ScaleState{.pounds = 2.5});
    std::unique_ptr<qm::serial::ScopedPortNames> names_ =
        std::make_unique<qm::serial::ScopedPortNames>(qm::scale::testing::com1(scale_->portPath()));
    qm::scale::ScopedSerialTimings timings_{qm::scale::testing::fastTimings()};
    qm::scale::testing::ScopedPauseHook pauses_{[](int) {}};
    std::string ini_ = env_.path("Steelyard.Ini");
    st::Station station_{ini_};
    qm::program::Context context_{"WeighStation", env_.path("settings"), qm::rt::CommandLine()};
    st::MainWindow w_{context_, station_};
};

TEST_F(StationWithScale, OnlyASlotWhoseScaleCanZeroOffersZero) {
    EXPECT_FALSE(w_.window().disabled("?SINGLESCALEBTNZERO"));
    EXPECT_FALSE(w_.window().disabled("?SCALE1BTNZERO"));
    for (const char* empty : {"?SCALE2BTNZERO", "?SCALE3BTNZERO", "?SCALE4BTNZERO"}) {
        EXPECT_TRUE(w_.window().disabled(empty)) << empty;
    }
}

TEST_F(StationWithScale, AnUnpluggedScaleIsNamedAndTakenUpAgainWhenItIsBack) {
    poll();
    EXPECT_EQ(w_.window().text("?LOC:SINGLESCALEDISPLAY"), "2.50 lb");
    const std::string device = scale_->portPath();
    scale_->hangUp();
    poll();
    poll();
    EXPECT_EQ(w_.window().text("?LOC:SINGLESCALEDISPLAY"), "No Response");
    EXPECT_EQ(w_.window().text("?SINGLESCALEERRMSG"), "Scale not answering on " + device + ".");
    EXPECT_EQ(w_.window().text("?LOC:SINGLESCALEDIAGMSG").find('#'), std::string::npos);
    EXPECT_EQ(qm::scale::awayDevice(station_.area().SCALEREADINGS[0]), device);
    // Reset while it is away keeps its set-up.
    w_.ResetScale(1);
    poll();
    EXPECT_EQ(w_.window().text("?LOC:SINGLESCALEDISPLAY"), "No Response");
    EXPECT_EQ(station_.slotDriver().CurrentPort(), 1);
    // Back behind COM1: the next poll shows its weight.
    scale_ = std::make_unique<sim::Simulator>(sim::Protocol::Ktp9, sim::ScaleState{.pounds = 4});
    names_.reset();
    names_ =
        std::make_unique<qm::serial::ScopedPortNames>(qm::scale::testing::com1(scale_->portPath()));
    poll();
    EXPECT_EQ(w_.window().text("?LOC:SINGLESCALEDISPLAY"), "4.00 lb");
    EXPECT_EQ(w_.window().text("?SINGLESCALEERRMSG"), "");
}

// A scale under zero latches its zero error until the line is opened again: ZERO, from the
// window's button or from another program through the bridge, leaves it weighing.
TEST_F(StationWithScale, ZeroOfANegativeReadingWeighsAgainWhoeverAsksForIt) {
    const struct {
        const char* who;
        std::function<void(st::MainWindow&)> zero;
    } askers[] = {
        {"the window's button",
         [](st::MainWindow& w) {
             w.window().showWindow();
             ASSERT_TRUE(win::user::click(w.window(), "?SINGLESCALEBTNZERO"));
         }},
        {"another program",
         [](st::MainWindow& w) {
             ASSERT_EQ(BRIDGE_SENDTEXTTOAPPLICATION(20, "ZeroScale 1"), 1);
             runEvents(w, true);
         }},
    };
    for (const auto& a : askers) {
        scale_->set({.pounds = 0.4, .condition = sim::Condition::Negative});
        poll();
        ASSERT_EQ(w_.window().text("?LOC:SINGLESCALEDISPLAY"), "Under Wt") << a.who;
        const size_t sentBefore = scale_->received().size();
        a.zero(w_);
        runEvents(w_);
        poll();
        poll();
        runEvents(w_);
        const std::string sent = scale_->received().substr(sentBefore);
        size_t zeros = 0;
        for (size_t at = sent.find("Z\r"); at != std::string::npos; at = sent.find("Z\r", at + 1)) {
            ++zeros;
        }
        EXPECT_EQ(zeros, 1u) << a.who << ": one ZERO zeroes once";
        EXPECT_EQ(w_.window().text("?LOC:SINGLESCALEDISPLAY"), "0.00 lb") << a.who;
        EXPECT_EQ(w_.window().text("?SINGLESCALEERRMSG"), "") << a.who;
    }
}

TEST(MainWindow, OffersNoButtonThatDoesNothingAndNoTabsOverThePagesTheReadingChooses) {
    qm::testkit::TempEnv env;
    st::Station station(env.path("Steelyard.Ini"));
    qm::program::Context context("WeighStation", env.path("settings"), qm::rt::CommandLine());
    st::MainWindow w(context, station);
    ASSERT_EQ(w.Init(), win::Level::Benign);
    runEvents(w);
    w.window().showWindow();
    EXPECT_FALSE(w.window().reachable("?BTNRUNWIZARD"));
    EXPECT_TRUE(w.window().reachable("?CLOSE"));
    EXPECT_FALSE(w.window().control("?SHEETINFO").tabStrip);
    // The two views are the user's to choose: their tabs stay.
    EXPECT_TRUE(w.window().control("?MAINSHEET").tabStrip);
    EXPECT_EQ(w.window().choice("?SHEETINFO"), 3);  // no scale: how to connect one
    w.Kill();
}

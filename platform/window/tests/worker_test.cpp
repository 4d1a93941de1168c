// Worker jobs: blocking work off the GUI thread whose results come back as the window's
// events, in submission order, on the thread that runs the window, between its handlers; and
// what a closed window or a cancel does to work still in hand.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>

#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "platform/window/worker.hpp"

namespace qm::win {
namespace {

using namespace std::chrono_literals;

constexpr EventCode kDone = 1500;

// Submits its jobs when it opens and writes down every result with where it arrived.
class Fetcher : public WindowManager {
  public:
    struct Arrival {
        int result;
        std::thread::id thread;
        int depth;  // handlers in hand when it arrived, this one included
    };
    std::vector<Arrival> arrivals;
    std::vector<std::function<int(const std::stop_token&)>> jobs;
    size_t closeAfter = 0;
    WorkerJobs<int> work{*this, kDone};

    Level Init() override {
        window().setCaption("Fetcher");
        window().add({.kind = ControlKind::Button, .label = "?CLOSE"});
        setCloseControl("?CLOSE");
        Open();
        return Level::Benign;
    }
    Level TakeEvent() override {
        ++depth_;
        const Level l = WindowManager::TakeEvent();
        --depth_;
        return l;
    }
    Level TakeWindowEvent() override {
        if (eventCode() == events::OpenWindow) {
            for (auto& j : jobs) {
                work.submit(j);
            }
        }
        if (eventCode() == kDone) {
            if (const std::optional<int> r = work.take()) {
                arrivals.push_back({*r, std::this_thread::get_id(), depth_});
            }
            if (closeAfter != 0 && arrivals.size() == closeAfter) {
                post(events::CloseWindow);
            }
        }
        return WindowManager::TakeWindowEvent();
    }

  private:
    int depth_ = 0;
};

TEST(WorkerJobs, ResultsArriveInSubmissionOrderOnTheWindowsThreadBetweenHandlers) {
    HeadlessUi ui;
    Fetcher f;
    std::atomic<int> offThread{0};
    const std::thread::id gui = std::this_thread::get_id();
    auto job = [&, gui](int result, std::chrono::milliseconds lasting) {
        return [&, gui, result, lasting](const std::stop_token&) {
            offThread += std::this_thread::get_id() != gui ? 1 : 0;
            std::this_thread::sleep_for(lasting);
            return result;
        };
    };
    f.jobs = {job(1, 60ms), job(2, 0ms), job(3, 20ms)};
    f.closeAfter = 3;
    f.Run();
    ASSERT_EQ(f.arrivals.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.arrivals[i].result, static_cast<int>(i) + 1);
        EXPECT_EQ(f.arrivals[i].thread, gui);
        EXPECT_EQ(f.arrivals[i].depth, 1) << "delivered inside another handler";
    }
    EXPECT_EQ(offThread.load(), 3);
    EXPECT_EQ(ui.unscriptedCloses(), 0);  // the run waited for the work, not for a person
}

TEST(WorkerJobs, ClosingTheWindowStopsTheJobInHandAndDropsTheRest) {
    HeadlessUi ui;
    std::atomic<bool> sawStop{false};
    std::atomic<int> started{0};
    {
        Fetcher f;
        auto waitsForStop = [&](const std::stop_token& stop) {
            ++started;
            for (int i = 0; i < 500 && !stop.stop_requested(); ++i) {
                std::this_thread::sleep_for(10ms);
            }
            sawStop = stop.stop_requested();
            return 1;
        };
        f.jobs = {waitsForStop, waitsForStop};
        // The window closes while the first job runs; the test closes it from the GUI thread.
        f.Open();
        Event e;
        while (f.window().takeEvent(e)) {
            f.dispatch(e);
        }
        while (started.load() == 0) {
            std::this_thread::sleep_for(1ms);
        }
        f.Kill();
        EXPECT_TRUE(f.arrivals.empty());
        EXPECT_FALSE(f.window().hasEvents());
    }  // the helper waits for the job in hand here
    EXPECT_TRUE(sawStop.load());
    EXPECT_EQ(started.load(), 1);
}

TEST(WorkerJobs, CancelDiscardsResultsNotYetTakenAndLaterJobsStillDeliver) {
    HeadlessUi ui;
    Fetcher f;
    f.Open();
    std::latch release(1);
    f.work.submit([&](const std::stop_token&) {
        release.wait();
        return 10;  // finished after the cancel: discarded
    });
    f.work.submit([](const std::stop_token&) { return 11; });  // never started
    f.work.cancel();
    release.count_down();
    f.work.submit([](const std::stop_token&) -> int { throw std::runtime_error("no answer"); });
    f.work.submit([](const std::stop_token&) { return 12; });
    while (f.window().workInHand() > 0) {
        std::this_thread::sleep_for(1ms);
    }
    std::vector<int> delivered;
    Event e;
    while (f.window().takeEvent(e)) {
        if (e.code == kDone) {
            delivered.push_back(f.work.take().value_or(-1));
        }
    }
    EXPECT_EQ(delivered, std::vector<int>{12});
    EXPECT_FALSE(f.work.take().has_value());
}

}  // namespace
}  // namespace qm::win

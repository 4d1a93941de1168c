#pragma once
// Blocking work (an HTTP request, a serial read, a long build) run off the GUI thread. Each
// result comes back to the window as its event `done`, in the order the jobs were submitted;
// the window's own loop takes that event like any posted one, on the GUI thread, after the
// handler in hand, and the handler takes the result:
//
//   qm::win::WorkerJobs<Rates> rates_{*this, kRatesArrived};   // a member of the procedure
//   rates_.submit([q](const std::stop_token& stop) { return fetchRates(q, stop); });
//   // TakeWindowEvent:  if (eventCode() == kRatesArrived) if (auto r = rates_.take()) show(*r);
//
// The jobs of one helper run one after another on its own thread (two helpers for work that
// may overlap). When the window closes, or cancel() is called, the job in hand is asked to
// stop through its stop token, jobs not yet started are dropped, and results not yet taken
// are discarded; a result that a cancelled job still returns is discarded too. The helper
// waits for the job in hand when it is destroyed. A job that throws delivers no result (the
// failure is traced). Everything but the jobs themselves belongs to the GUI thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "platform/window/manager.hpp"

namespace qm::win {

// The thread under WorkerJobs: runs jobs in order, each with a stop token of its own.
class JobThread {
  public:
    using Job = std::function<void(const std::stop_token&)>;

    JobThread();
    ~JobThread();  // asks the job in hand to stop, drops the rest and waits
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void submit(Job job);
    // Drops the jobs not yet started and asks the one in hand to stop.
    void cancel();

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::stop_source current_;
    bool quitting_ = false;
    std::thread thread_;
};

template <class Result>
class WorkerJobs final : private WindowManager::CloseListener {
  public:
    WorkerJobs(WindowManager& owner, EventCode done) : owner_(owner), done_(done) {
        owner_.addCloseListener(this);
    }
    ~WorkerJobs() { owner_.removeCloseListener(this); }
    WorkerJobs(const WorkerJobs&) = delete;
    WorkerJobs& operator=(const WorkerJobs&) = delete;

    // Queues a job: a callable that takes the job's stop token and returns a Result.
    template <class F>
    void submit(F job) {
        uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            generation = generation_;
        }
        // The window owes the result until the job has run or been dropped.
        auto owed = std::make_shared<Owed>(owner_.window());
        thread_.submit([this, generation, owed, job = std::move(job)](const std::stop_token& stop) {
            Result r = job(stop);
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_ || stop.stop_requested()) {
                return;
            }
            results_.push_back(std::move(r));
            owner_.window().post(done_);
        });
    }

    // The oldest result not yet taken; none when it was discarded meanwhile.
    std::optional<Result> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (results_.empty()) {
            return std::nullopt;
        }
        std::optional<Result> r(std::move(results_.front()));
        results_.pop_front();
        return r;
    }

    void cancel() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++generation_;
            results_.clear();
        }
        thread_.cancel();
    }

  private:
    struct Owed {
        explicit Owed(Window& w) : window(w) { window.beginWork(); }
        ~Owed() { window.endWork(); }
        Owed(const Owed&) = delete;
        Owed& operator=(const Owed&) = delete;
        Window& window;
    };

    void windowClosed() override { cancel(); }

    WindowManager& owner_;
    const EventCode done_;
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::deque<Result> results_;
    JobThread thread_;  // last: it stops before the members its jobs use go
};

}  // namespace qm::win

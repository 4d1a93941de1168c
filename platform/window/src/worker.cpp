/*
 * Runs submitted jobs one at a time, in order, on a thread of its own. The mutex guards the queue,
 * the quit flag and the current job's stop source; a job itself runs outside the lock, so submit()
 * and cancel() do not wait for it.
 */
#include "platform/window/worker.hpp"

#include <exception>
#include <string>

#include "platform/runtime/hooks.hpp"

namespace qm::win {

JobThread::JobThread() : thread_([this] { loop(); }) {}

JobThread::~JobThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
        jobs_.clear();
        current_.request_stop();
    }
    wake_.notify_all();
    // Waits for a running job to return, so jobs should heed their stop token.
    thread_.join();
}

void JobThread::submit(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void JobThread::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.clear();
    current_.request_stop();
}

void JobThread::loop() {
    for (;;) {
        Job job;
        std::stop_token stop;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return quitting_ || !jobs_.empty(); });
            if (quitting_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // A stop request cannot be taken back, so each job gets a new source.
            current_ = std::stop_source();
            stop = current_.get_token();
        }
        try {
            job(stop);
        } catch (const std::exception& e) {
            rt::debugOut(std::string("worker job failed: ") + e.what());
        } catch (...) {
            rt::debugOut("worker job failed");
        }
    }
}

}  // namespace qm::win

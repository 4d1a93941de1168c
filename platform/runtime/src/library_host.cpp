/*
 * Keeps background jobs clear of fork, finds a help or version request among the arguments, and
 * guards the one-time init and kill of a library. A StartThread enters itself in one process-wide
 * list, and a handler run before fork joins those in the list, because a child process gets only
 * the thread that forked. Locks are taken in the order list, then object.
 */
#include "platform/runtime/library_host.hpp"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace qm::rt {

namespace {

// Every start thread of the process, which a fork joins first.
struct StartThreads {
    std::mutex mutex;
    std::vector<StartThread*> all;
};

StartThreads& startThreads() {
    // Never destroyed: a library's start thread may be joined at exit.
    static auto* const threads = new StartThreads();
    return *threads;
}

void joinBeforeFork() {
    StartThreads& t = startThreads();
    const std::lock_guard lock(t.mutex);
    for (StartThread* s : t.all) {
        s->join();
    }
}

}  // namespace

StartThread::StartThread() {
    [[maybe_unused]] static const int forks = pthread_atfork(joinBeforeFork, nullptr, nullptr);
    StartThreads& t = startThreads();
    const std::lock_guard lock(t.mutex);
    t.all.push_back(this);
}

// Leaving the list comes first and its lock is let go before the join, so that the fork handler
// never meets a dying object and a long job does not hold up other StartThreads.
StartThread::~StartThread() {
    {
        StartThreads& t = startThreads();
        const std::lock_guard lock(t.mutex);
        t.all.erase(std::remove(t.all.begin(), t.all.end(), this), t.all.end());
    }
    join();
}

void StartThread::start(std::function<void()> job) {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
    try {
        // The job is copied, not moved, so that it is still whole for the catch below, where it
        // runs with mutex_ held.
        thread_ = std::thread(job);
    } catch (const std::system_error&) {
        job();  // no thread to be had: at once
    }
}

void StartThread::join() {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string_view aboutRequest(int argc, const char* const* argv) {
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "--version") {
            return a;
        }
    }
    return {};
}

bool LibraryHost::init(void* errorObject, void* settingsObject) {
    std::lock_guard lock(mutex_);
    if (initDone_) {
        return false;
    }
    initDone_ = true;
    if (errorObject != nullptr) {
        error_ = errorObject;
    }
    if (settingsObject != nullptr) {
        settings_ = settingsObject;
    }
    return true;
}

bool LibraryHost::kill() {
    std::lock_guard lock(mutex_);
    if (killDone_) {
        return false;
    }
    killDone_ = true;
    return true;
}

// Leaves initDone_ alone: after one init, another still returns false and stores nothing.
void LibraryHost::forgetObjects() {
    std::lock_guard lock(mutex_);
    error_ = nullptr;
    settings_ = nullptr;
}

void* LibraryHost::errorObject() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void* LibraryHost::settingsObject() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace qm::rt

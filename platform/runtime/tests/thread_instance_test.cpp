/*
 * Checks that ThreadInstance gives a separate object per thread and per tag, value-initialised on
 * first use and destroyed when its thread ends. Worker threads fill locals captured by reference,
 * and the test body reads them after join, which orders those accesses. The lifetime test compares
 * a log that the constructors and destructors of Logged append to.
 */
#include "platform/runtime/thread_instance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using qm::rt::ThreadInstance;

namespace {

std::mutex logMutex;
std::vector<std::string> lifeLog;

// Runs on worker threads, also while their thread-local objects are being destroyed, so the log is
// locked.
void note(const std::string& s) {
    std::lock_guard lock(logMutex);
    lifeLog.push_back(s);
}

struct RateCaseState {
    std::string current = "       ";  // seven blanks until a selection
    int calls = 0;
};

template <char Name>
struct Logged {
    Logged() { note(std::string("make ") + Name); }
    ~Logged() { note(std::string("end ") + Name); }
};

// Serves only as a template argument, so a declaration without a definition is enough.
struct OtherTag;

}  // namespace

TEST(ThreadInstance, EachThreadHasItsOwnObject) {
    auto& mine = ThreadInstance<RateCaseState>::get();
    mine.current = "RATE028";
    mine.calls = 5;

    const RateCaseState* theirs = nullptr;
    std::string theirStart;
    std::thread t([&] {
        auto& s = ThreadInstance<RateCaseState>::get();
        theirs = &s;
        theirStart = s.current;
        s.current = "RATE014";
        ++ThreadInstance<RateCaseState>::get().calls;  // the same object on the second use
        EXPECT_EQ(s.calls, 1);
    });
    t.join();

    EXPECT_NE(theirs, &mine);
    EXPECT_EQ(theirStart, "       ") << "a new thread starts with a fresh object";
    EXPECT_EQ(mine.current, "RATE028") << "the other thread did not touch ours";
    EXPECT_EQ(mine.calls, 5);
    EXPECT_EQ(&ThreadInstance<RateCaseState>::get(), &mine);
}

TEST(ThreadInstance, TagsKeepObjectsOfOneTypeApart) {
    using Plain = ThreadInstance<int>;
    using Other = ThreadInstance<int, OtherTag>;
    Plain::get() = 3;
    Other::get() = 4;
    EXPECT_EQ(Plain::get(), 3);
    EXPECT_EQ(Other::get(), 4);
    int seen = -1;
    std::thread([&] { seen = Other::get(); }).join();
    EXPECT_EQ(seen, 0) << "plain types start at zero";
}

TEST(ThreadInstance, ObjectsEndWithTheirThreadInReverseOrder) {
    {
        std::lock_guard lock(logMutex);
        lifeLog.clear();
    }
    std::atomic<bool> madeBoth = false;
    std::thread t([&] {
        ThreadInstance<Logged<'A'>>::get();
        ThreadInstance<Logged<'B'>>::get();
        madeBoth = true;
    });
    // Thread-local destructors finish before join returns, so both end entries are in the log by
    // the time it is compared.
    t.join();
    ASSERT_TRUE(madeBoth);
    std::lock_guard lock(logMutex);
    EXPECT_EQ(lifeLog, (std::vector<std::string>{"make A", "make B", "end B", "end A"}));
}

TEST(ThreadInstance, ManyThreadsAtOnceNeverShare) {
    constexpr int kThreads = 16;
    std::vector<int> counts(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            auto& s = ThreadInstance<RateCaseState>::get();
            for (int k = 0; k < 1000; ++k) {
                ++ThreadInstance<RateCaseState>::get().calls;
            }
            // Each thread writes one element of a vector sized beforehand, so no lock is needed; i
            // is captured by value because the loop goes on changing it.
            counts[i] = s.calls;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(counts[i], 1000) << "thread " << i;
    }
}

/*
 * Checks that processWide gives one object per name, creates it on first use with its default
 * value, and hands the same object to threads that ask at once.
 */
#include "platform/runtime/process_wide.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {
struct Counter {
    int value = 0;
};
}  // namespace

TEST(ProcessWide, OneObjectPerNameMadeOnce) {
    auto& a = qm::rt::processWide<Counter>("test.process-wide.a");
    auto& b = qm::rt::processWide<Counter>("test.process-wide.b");
    EXPECT_NE(&a, &b);
    a.value = 7;
    EXPECT_EQ(qm::rt::processWide<Counter>("test.process-wide.a").value, 7);
    EXPECT_EQ(b.value, 0);

    // Threads asking for a new name at the same time all get the one object.
    std::vector<Counter*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back(
            [&, i] { seen[i] = &qm::rt::processWide<Counter>("test.process-wide.c"); });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Each thread wrote its own slot, so no lock was needed; the set folds equal addresses
    // together, and a size of 1 means all eight threads saw one object.
    EXPECT_EQ(std::set<Counter*>(seen.begin(), seen.end()).size(), 1u);
}

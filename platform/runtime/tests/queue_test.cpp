/*
 * Exercises the in-memory Queue and the registry that lets a queue be reached through a number.
 * The queue tests fill rows whose id records the order of adding, then compare the ids after
 * sorting, inserting, replacing or removing. The registry tests turn a queue's address into a
 * handle, look it up by handle and type, and release it. A handle stays usable until it is
 * released, by hand or when its RegisteredQueue is destroyed.
 */
#include "platform/runtime/queue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/fixed_text.hpp"

using qm::rt::FixedText;
using qm::rt::Queue;
using qm::rt::SortOrder;

namespace {

// Carries one field of each type the sorts use as a key: a number, a fixed-length text and a
// std::string.
struct Row {
    int id;  // order of adding, to see where rows went
    double col10;
    FixedText<6> label;
    std::string note;
};

using RowQueue = Queue<Row>;

Row row(int id, double col10 = 0, std::string_view label = {}, std::string note = {}) {
    return Row{id, col10, FixedText<6>(label), std::move(note)};
}

// Reduces a queue to its ids in current order, so that a whole ordering can be compared in one
// check.
std::vector<int> ids(const RowQueue& q) {
    std::vector<int> out;
    for (const auto& r : q) {
        out.push_back(r.id);
    }
    return out;
}

RowQueue sample() {
    RowQueue q;
    q.add(row(1, 2.0, "B", "x"));
    q.add(row(2, 1.0, "A", "y"));
    q.add(row(3, 2.0, "A", "x"));
    q.add(row(4, 1.0, "B", "y"));
    q.add(row(5, 2.0, "A", "x"));  // equal to row 3 on every key used below
    q.add(row(6, 1.0, "A", "y"));  // equal to row 2
    return q;
}

}  // namespace

// Rows that tie on all keys must keep the order they were added in, also when a key is descending:
// the direction turns the comparison round, not the ties.
TEST(Queue, SortsStablyByKeysWithTheirOwnDirections) {
    struct Case {
        const char* name;
        std::vector<qm::rt::SortKey<Row>> keys;
        std::vector<int> expected;
    };
    // Worked example for the third case: col10 descending puts rows 1, 3, 5 (2.0) before 2, 4, 6
    // (1.0). Within the first group the labels are B, A, A, giving 3, 5, 1; within the second they
    // are A, B, A, giving 2, 6, 4. The computed key negates col10, so sorting it ascending puts
    // the larger col10 first.
    const std::vector<Case> cases = {
        {"one key ascending keeps ties in added order",
         {RowQueue::key(&Row::col10)},
         {2, 4, 6, 1, 3, 5}},
        {"one key descending keeps ties in added order",
         {RowQueue::key(&Row::col10, SortOrder::Descending)},
         {1, 3, 5, 2, 4, 6}},
        {"descending then ascending text",
         {RowQueue::key(&Row::col10, SortOrder::Descending), RowQueue::key(&Row::label)},
         {3, 5, 1, 2, 6, 4}},
        {"ascending then descending text",
         {RowQueue::key(&Row::col10), RowQueue::key(&Row::label, SortOrder::Descending)},
         {4, 2, 6, 1, 3, 5}},
        {"text descending then computed key ascending",
         {RowQueue::key(&Row::label, SortOrder::Descending),
          RowQueue::key([](const Row& r) { return -r.col10; })},
         {1, 4, 3, 5, 2, 6}},
        {"no keys leaves the order alone", {}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        // A fresh queue for each case, because sort reorders the queue in place and a leftover
        // order would change how the ties fall.
        RowQueue q = sample();
        q.sort(c.keys);
        EXPECT_EQ(ids(q), c.expected) << c.name;
    }
}

TEST(Queue, TextKeysIgnoreTrailingBlanks) {
    RowQueue q;
    q.add(row(1, 0, "", "ab  "));
    q.add(row(2, 0, "", "aa"));
    q.add(row(3, 0, "", "ab"));
    q.add(row(4, 0, "", "ab "));
    q.sort({RowQueue::key(&Row::note)});
    // "aa" comes first; "ab  ", "ab" and "ab " compare as equal, so rows 1, 3 and 4 stay in the
    // order they were added.
    EXPECT_EQ(ids(q), (std::vector<int>{2, 1, 3, 4}));
}

TEST(Queue, StabilitySurvivesManyEqualRows) {
    // Enough rows that a sort which is not stable would very likely reorder them.
    RowQueue q;
    for (int i = 0; i < 500; ++i) {
        q.add(row(i, static_cast<double>(i % 3), "", ""));
    }
    q.sort({RowQueue::key(&Row::col10, SortOrder::Descending)});
    // The keys are 0, 1 and 2, so starting lastKey at 3 sends the first row to the else branch,
    // where its key only has to be smaller. After that, an equal key demands a rising id and a new
    // key must be lower.
    int lastId = -1;
    double lastKey = 3;
    for (const auto& r : q) {
        if (r.col10 == lastKey) {
            EXPECT_GT(r.id, lastId);
        } else {
            EXPECT_LT(r.col10, lastKey);
        }
        lastKey = r.col10;
        lastId = r.id;
    }
}

// Positions run from 1 to count. Outside that range get returns null, and put and remove return
// false and leave the rows alone. Adding is more lenient: position 0 is refused, but any position
// past the end appends.
TEST(Queue, PositionsAreOneBasedAndOutOfRangeChangesNothing) {
    RowQueue q;
    EXPECT_EQ(q.get(1), nullptr);
    EXPECT_FALSE(q.remove(1));
    EXPECT_FALSE(q.put(1, row(9, 0, "", "")));
    EXPECT_FALSE(q.add(row(9, 0, "", ""), 0));
    EXPECT_TRUE(q.empty());

    ASSERT_TRUE(q.add(row(2, 0, "", ""), 1));   // position 1 of an empty queue
    ASSERT_TRUE(q.add(row(1, 0, "", ""), 1));   // in front
    ASSERT_TRUE(q.add(row(4, 0, "", ""), 3));   // count + 1: at the end
    ASSERT_TRUE(q.add(row(3, 0, "", ""), 3));   // between
    ASSERT_TRUE(q.add(row(5, 0, "", ""), 99));  // far past the end: appended
    EXPECT_EQ(ids(q), (std::vector<int>{1, 2, 3, 4, 5}));

    EXPECT_EQ(q.get(0), nullptr);
    EXPECT_EQ(q.get(6), nullptr);
    ASSERT_NE(q.get(1), nullptr);
    EXPECT_EQ(q.get(1)->id, 1);
    EXPECT_EQ(q.get(5)->id, 5);
    EXPECT_EQ(q.atIndex(0).id, 1);
    // atIndex counts from 0, unlike get, and throws when out of range, so with five rows index 5
    // is the first bad one while position 5 is the last good one.
    EXPECT_THROW((void)q.atIndex(5), std::out_of_range);

    EXPECT_FALSE(q.put(0, row(9, 0, "", "")));
    EXPECT_FALSE(q.put(6, row(9, 0, "", "")));
    EXPECT_TRUE(q.put(5, row(50, 0, "", "")));
    EXPECT_FALSE(q.remove(0));
    EXPECT_FALSE(q.remove(6));
    EXPECT_EQ(ids(q), (std::vector<int>{1, 2, 3, 4, 50}));

    EXPECT_TRUE(q.remove(1));  // the first row: the others move up
    EXPECT_EQ(q.get(1)->id, 2);
    // Positions are one-based, so count() itself is the position of the last row. Four rows are
    // left here, and this removes the one with id 50.
    EXPECT_TRUE(q.remove(q.count()));  // the last row
    EXPECT_EQ(ids(q), (std::vector<int>{2, 3, 4}));

    q.free();
    EXPECT_EQ(q.count(), 0u);
    EXPECT_TRUE(q.add(row(7, 0, "", "")));  // still usable after free
    EXPECT_EQ(q.count(), 1u);
}

// A lookup must match both the handle and the queue's type. A wrong type gives null and not a
// pointer to the wrong kind of queue, and releasing one handle leaves the others working.
TEST(QueueRegistry, HandlesNameTheirQueueOfTheRightTypeOnly) {
    Queue<Row> rows;
    Queue<int> numbers;
    const auto hRows = qm::rt::registerQueue(&rows);
    const auto hNumbers = qm::rt::registerQueue(&numbers);
    EXPECT_NE(hRows, 0);
    EXPECT_NE(hNumbers, 0);
    EXPECT_NE(hRows, hNumbers);

    EXPECT_EQ(qm::rt::lookupQueue<Queue<Row>>(hRows), &rows);
    EXPECT_EQ(qm::rt::lookupQueue<Queue<int>>(hNumbers), &numbers);
    EXPECT_EQ(qm::rt::lookupQueue<Queue<int>>(hRows), nullptr) << "wrong type";
    EXPECT_EQ(qm::rt::lookupQueue<Queue<Row>>(hNumbers), nullptr) << "wrong type";

    // 0 is the value for no handle, -1 is never a valid one here, and the two large offsets lie
    // well beyond the handles given out so far.
    for (const qm::rt::QueueHandle unknown : {0, -1, hRows + 1000, hNumbers + 1000}) {
        EXPECT_EQ(qm::rt::lookupQueue<Queue<Row>>(unknown), nullptr) << unknown;
        EXPECT_FALSE(qm::rt::releaseQueue(unknown)) << unknown;
    }
    EXPECT_EQ(qm::rt::registerQueue<Queue<Row>>(nullptr), 0);

    EXPECT_TRUE(qm::rt::releaseQueue(hRows));
    EXPECT_EQ(qm::rt::lookupQueue<Queue<Row>>(hRows), nullptr) << "released";
    EXPECT_FALSE(qm::rt::releaseQueue(hRows)) << "released twice";
    EXPECT_EQ(qm::rt::lookupQueue<Queue<int>>(hNumbers), &numbers) << "others unaffected";

    const auto again = qm::rt::registerQueue(&rows);
    EXPECT_NE(again, hRows) << "a released handle is not handed out again at once";
    EXPECT_TRUE(qm::rt::releaseQueue(again));
    EXPECT_TRUE(qm::rt::releaseQueue(hNumbers));
}

TEST(QueueRegistry, RegisteredQueueReleasesItsHandleWhenItGoes) {
    // Declared outside the inner block so the number outlives its queue and can be looked up once
    // the owner has gone.
    qm::rt::QueueHandle h = 0;
    {
        qm::rt::RegisteredQueue<Row> owned;
        h = owned.handle();
        ASSERT_NE(h, 0);
        auto* seen = qm::rt::lookupQueue<Queue<Row>>(h);
        ASSERT_EQ(seen, &owned.queue());
        seen->add(row(1, 0, "", ""));  // a library fills the caller's queue through the handle
        EXPECT_EQ(owned.queue().count(), 1u);
    }
    EXPECT_EQ(qm::rt::lookupQueue<Queue<Row>>(h), nullptr);
}

TEST(QueueRegistry, ThreadsGetDistinctHandles) {
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    // Sized once, before the threads start, because the registry holds the addresses of these
    // queues and growing the vector would move them.
    std::vector<Queue<int>> queues(kThreads * kEach);
    std::vector<std::vector<qm::rt::QueueHandle>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop goes on changing it while the threads run. Each
        // thread appends to its own got[t], so the vectors need no lock and the registry alone is
        // under contention.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread takes its own stretch of 200 queues: thread 3 at i = 5 registers
                // queue 605.
                got[t].push_back(qm::rt::registerQueue(&queues[t * kEach + i]));
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::set<qm::rt::QueueHandle> all;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            const auto h = got[t][i];
            EXPECT_NE(h, 0);
            all.insert(h);
            EXPECT_EQ(qm::rt::lookupQueue<Queue<int>>(h), &queues[t * kEach + i]);
        }
    }
    // The set drops duplicates, so a size of 1600 proves that no handle was given out twice.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    for (const auto h : all) {
        EXPECT_TRUE(qm::rt::releaseQueue(h));
    }
}

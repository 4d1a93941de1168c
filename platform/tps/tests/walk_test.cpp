/*
 * Checks how a Table handle moves through keyed rows from either end, a key value, a one-field
 * prefix or a fetch. A test sets a place, then next or previous loads the neighbouring row into
 * the handle's record or returns false at the edge. The Walk tests each get a sample file with
 * eight letter rows; the Threads tests fetch, walk and update from two threads, each with its own
 * handle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/tps/tests/fixture.hpp"

namespace qm::tps {
namespace {

using namespace fixture;
using testkit::TempFolder;

// A fatal assertion in SetUp keeps the test body from running, so each test starts with letters_
// open on a file in its own folder.
class Walk : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = sampleFile(dir_);
        ASSERT_TRUE(letters_.open(makeAddress(path_, letters_.schema().name)));
    }

    // The rows met by calling step until it fails, as "RATE0nn/weight".
    template <class Step>
    std::vector<std::string> rows(Step step) {
        std::vector<std::string> out;
        // step runs before the size test, so an endless walk stops at its 101st successful step.
        // That leaves no error set, and the check for kRecordNotAvailable then fails instead of
        // the test hanging.
        while (step() && out.size() < 100) {
            out.push_back(letters_.record().getString("RTTBLCODE") + "/" +
                          letters_.record().getString("WEIGHT"));
        }
        EXPECT_EQ(letters_.errorCode(), kRecordNotAvailable);
        EXPECT_EQ(letters_.errorText(), "Record Not Available");
        return out;
    }
    std::vector<std::string> forward() {
        return rows([&] { return letters_.next(); });
    }
    std::vector<std::string> backward() {
        return rows([&] { return letters_.previous(); });
    }
    // Clearing first drops what the last step left behind, since next and previous fill the same
    // record that setToKey takes its key from. Without a weight the key is rc with 0.
    void key(std::string_view rc, double weight = 0) {
        letters_.record().clear();
        letters_.record().setString("RTTBLCODE", rc);
        letters_.record().setReal("WEIGHT", weight);
    }

    TempFolder dir_;
    std::string path_;
    Table letters_{letterSchema()};
};

using Rows = std::vector<std::string>;

// Both end positions lie outside the rows: previous from the start and next from the end find
// nothing, while the opposite step meets the first or last row.
TEST_F(Walk, FromStartAndFromEnd) {
    ASSERT_TRUE(letters_.setToStart());
    EXPECT_EQ(forward(), (Rows{"RATE026/1", "RATE026/2", "RATE027/1", "RATE027/2", "RATE028/1",
                               "RATE028/2", "RATE028/2.5", "RATE028/3.5"}));
    ASSERT_TRUE(letters_.setToStart());
    EXPECT_FALSE(letters_.previous());
    EXPECT_EQ(letters_.errorCode(), 33);
    ASSERT_TRUE(letters_.setToEnd());
    EXPECT_FALSE(letters_.next());
    ASSERT_TRUE(letters_.setToEnd());
    EXPECT_EQ(backward().size(), 8u);
}

TEST_F(Walk, LastRowOfTheKeyGivesTheFilesRateCase) {
    ASSERT_TRUE(letters_.setToEnd());
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(letters_.record().getString("RTTBLCODE"), "RATE028");
    EXPECT_EQ(letters_.record().getReal("WEIGHT"), 3.5);
    EXPECT_EQ(letters_.errorCode(), 0);
}

// setToKey succeeds whether or not a row has the key. RATE027/2 exists, so both directions return
// it first; RATE028/2.2 does not, so next gives 2.5 and previous gives 2. RATE029 sorts behind the
// last row, so only the step after it fails.
TEST_F(Walk, FromAKeyValueWithOrWithoutARow) {
    key("RATE027", 2.0);
    ASSERT_TRUE(letters_.setToKey());
    EXPECT_EQ(forward(),
              (Rows{"RATE027/2", "RATE028/1", "RATE028/2", "RATE028/2.5", "RATE028/3.5"}));
    key("RATE027", 2.0);
    ASSERT_TRUE(letters_.setToKey());
    EXPECT_EQ(backward(), (Rows{"RATE027/2", "RATE027/1", "RATE026/2", "RATE026/1"}));
    key("RATE028", 2.2);  // between rows
    ASSERT_TRUE(letters_.setToKey());
    ASSERT_TRUE(letters_.next());
    EXPECT_EQ(letters_.record().getReal("WEIGHT"), 2.5);
    key("RATE028", 2.2);
    ASSERT_TRUE(letters_.setToKey());
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(letters_.record().getReal("WEIGHT"), 2.0);
    key("RATE029");
    ASSERT_TRUE(letters_.setToKey());
    EXPECT_FALSE(letters_.next());
    EXPECT_EQ(letters_.errorCode(), 33);
}

TEST_F(Walk, APrefixOfTheKeyWalksOneRateCase) {
    key("RATE027", 99.0);  // the weight is no part of a one-field prefix
    // If the weight counted, 99 would put the place behind RATE027/2 and next would give
    // RATE028/1. In the same way -5 would make previous give RATE026/2.
    ASSERT_TRUE(letters_.setToKey(1));
    Rows seen;
    // The prefix sets the starting place but does not end the walk: after RATE027/2 next goes on
    // to RATE028/1, so the loop compares the code itself.
    while (letters_.next() && letters_.record().getString("RTTBLCODE") == "RATE027") {
        seen.push_back(letters_.record().getString("WEIGHT"));
    }
    EXPECT_EQ(seen, (Rows{"1", "2"}));
    // Backward from a prefix starts at that prefix's last row.
    key("RATE027", -5.0);
    ASSERT_TRUE(letters_.setToKey(1));
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(
        letters_.record().getString("RTTBLCODE") + "/" + letters_.record().getString("WEIGHT"),
        "RATE027/2");
    // A rate case with no rows in the table: backward finds the newest one before it.
    key("RATE029");
    ASSERT_TRUE(letters_.setToKey(1));
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(
        letters_.record().getString("RTTBLCODE") + "/" + letters_.record().getString("WEIGHT"),
        "RATE028/3.5");
}

TEST_F(Walk, TurnsAroundAndFollowsAFetch) {
    key("RATE027", 1.0);
    // A fetch sets the place too, so next goes on from RATE027/1 to RATE027/2. A turn moves one
    // row from the row last read and does not return that row again.
    ASSERT_TRUE(letters_.fetch());
    ASSERT_TRUE(letters_.next());
    EXPECT_EQ(letters_.record().getReal("WEIGHT"), 2.0);
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(letters_.record().getString("WEIGHT"), "1");
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(letters_.record().getString("RTTBLCODE"), "RATE026");
    // Running off the end keeps the place.
    ASSERT_TRUE(letters_.setToEnd());
    ASSERT_TRUE(letters_.previous());
    // The failed next leaves the place on RATE028/3.5, so the following previous gives 2.5.
    EXPECT_FALSE(letters_.next());
    ASSERT_TRUE(letters_.previous());
    EXPECT_EQ(letters_.record().getReal("WEIGHT"), 2.5);
}

// With no place set after open, the first step picks the end: next starts at the lowest key,
// previous at the highest.
TEST_F(Walk, AFreshHandleReadsFromEitherEnd) {
    Table a(letterSchema());
    ASSERT_TRUE(a.open(makeAddress(path_, a.schema().name)));
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.record().getString("RTTBLCODE"), "RATE026");
    Table b(letterSchema());
    ASSERT_TRUE(b.open(makeAddress(path_, b.schema().name)));
    ASSERT_TRUE(b.previous());
    EXPECT_EQ(b.record().getReal("WEIGHT"), 3.5);
}

// Steps on the two handles alternate, so a shared place would make the second letters_.next() miss
// RATE026/2, and a shared buffer would overwrite the 3.5 held by other.
TEST_F(Walk, HandlesOnOneTableKeepTheirOwnBuffersAndPlaces) {
    Table other(letterSchema());
    ASSERT_TRUE(other.open(makeAddress(path_, other.schema().name)));
    ASSERT_TRUE(letters_.setToStart());
    ASSERT_TRUE(other.setToEnd());
    ASSERT_TRUE(letters_.next());
    ASSERT_TRUE(other.previous());
    ASSERT_TRUE(letters_.next());
    EXPECT_EQ(
        letters_.record().getString("RTTBLCODE") + "/" + letters_.record().getString("WEIGHT"),
        "RATE026/2");
    EXPECT_EQ(other.record().getReal("WEIGHT"), 3.5);
}

TEST(WalkDescending, NewestFirst) {
    TempFolder dir;
    const std::string path = sampleFile(dir, "ZoneChart.tps");
    Table t(controlSchema());
    ASSERT_TRUE(t.open(makeAddress(path, "ZControl")));
    std::vector<int> starts;
    ASSERT_TRUE(t.setToStart());
    while (t.next()) {
        starts.push_back(t.record().getLong("STARTDATE"));
    }
    EXPECT_EQ(starts, (std::vector<int>{81000, 80500, 80000}));
    // From a date: the first publication in key order at or after it, i.e. on or before it.
    t.record().setLong("STARTDATE", 80700);
    // The key runs from high to low, so 80700 falls between 81000 and 80500 and next gives 80500.
    ASSERT_TRUE(t.setToKey());
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.record().getLong("STARTDATE"), 80500);
    EXPECT_EQ(t.record().getLong("ZCSETID"), 2);
    ASSERT_TRUE(t.setToEnd());
    ASSERT_TRUE(t.previous());
    EXPECT_EQ(t.record().getLong("STARTDATE"), 80000);
}

TEST(Threads, TwoThreadsFetchingAtOnceGetTheirOwnRows) {
    TempFolder dir;
    TableRows letters{letterSchema(), {}};
    for (int w = 1; w <= 200; ++w) {
        letters.rows.push_back(letterRow("RATE027", w, w * 0.01, w * 0.02));
        letters.rows.push_back(letterRow("RATE028", w, w * 0.03, w * 0.04));
    }
    const std::string path = dir.file("Schedula.Tps");
    ASSERT_TRUE(writeFile(path, {letters}).ok());

    // Each thread rates with its own handle, as each rating thread does.
    auto rate = [&](const char* rc, double factor, int& wrong) {
        Table t(letterSchema());
        if (!t.open(makeAddress(path, t.schema().name))) {
            wrong = -1;
            return;
        }
        for (int i = 0; i < 20000; ++i) {
            const int w = 1 + i % 200;
            t.record().setString("RTTBLCODE", rc);
            t.record().setReal("WEIGHT", w);
            // Comparing doubles exactly works because the expected postage is the same product,
            // weight times factor, that was stored. Weight 5 gives 5 * 0.01 or 5 * 0.03, so the
            // other thread's row would show.
            if (!t.fetch() || t.record().getString("RTTBLCODE") != rc ||
                t.record().getReal("WEIGHT") != w ||
                t.record().getReal("POSTAGE:STAMPED") != w * factor) {
                ++wrong;
            }
            if (i % 1000 == 0) {  // walks share the connection too
                // After the fetch the record holds this thread's code, which serves as the prefix;
                // next must then give a row of that rate case.
                t.setToKey(1);
                if (!t.next() || t.record().getString("RTTBLCODE") != rc) {
                    ++wrong;
                }
            }
        }
    };
    int wrong27 = 0;
    int wrong28 = 0;
    std::thread a(rate, "RATE027", 0.01, std::ref(wrong27));
    std::thread b(rate, "RATE028", 0.03, std::ref(wrong28));
    a.join();
    b.join();
    EXPECT_EQ(wrong27, 0);
    EXPECT_EQ(wrong28, 0);
}

TEST(Threads, ReadersKeepGoingWhileAnotherThreadStartsWriting) {
    TempFolder dir;
    const std::string path = sampleFile(dir);
    std::atomic<bool> writing_done{false};
    int failures = 0;
    int odd_values = 0;
    bool saw_change = false;
    std::thread reader([&] {
        Table t(letterSchema());
        if (!t.open(makeAddress(path, t.schema().name))) {
            failures = -1;
            return;
        }
        // writing_done is atomic because both threads use it; the plain variables belong to the
        // reader until it is joined. The loop runs on after the last write until a changed value
        // was read, for at most 200000 rounds.
        for (int i = 0; i < 200000 && !(writing_done && saw_change); ++i) {
            t.record().setString("RTTBLCODE", "RATE028");
            t.record().setReal("WEIGHT", 2.5);
            if (!t.fetch()) {
                ++failures;
                continue;
            }
            const double v = t.record().getReal("POSTAGE:STAMPED");
            if (v != 1.08 && v != 2.0 && v != 3.0) {
                ++odd_values;
            }
            saw_change = saw_change || v != 1.08;
        }
    });
    std::thread writer([&] {
        Table t(letterSchema());
        if (t.open(makeAddress(path, t.schema().name), Access::ReadWrite)) {
            for (int i = 0; i < 10; ++i) {
                t.record().setString("RTTBLCODE", "RATE028");
                t.record().setReal("WEIGHT", 2.5);
                if (t.fetch()) {
                    // Even rounds write 2.0 and odd ones 3.0. Round 9 comes last and leaves 3.0,
                    // so a fetch after all the writes still counts as a change.
                    t.record().setReal("POSTAGE:STAMPED", i % 2 ? 3.0 : 2.0);
                    t.put();
                }
            }
        }
        writing_done = true;
    });
    writer.join();
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(odd_values, 0);
    EXPECT_TRUE(saw_change);
}

}  // namespace
}  // namespace qm::tps

// Every recorded query is rated again on the shipped rate data file and must give back exactly
// the recorded answer: the result and every byte of the group.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/compress/codec.hpp"
#include "tariffcore/golden/golden_ratings.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case_rules.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff::golden {
namespace {

// Reads the corpus once for the whole suite and shares it between the tests, which only read it
// and rate copies.
class GoldenRatings : public qm::testkit::ShippedRateData {
  protected:
    static void SetUpTestSuite() {
        if (auto read = readGolden(QM_GOLDEN_FILE)) {
            corpus_ = std::move(read).value();
        } else {
            // Only the reason is kept here; each test then fails on its own ASSERT and shows it.
            unread_ = read.failure().text;
        }
    }
    static inline std::optional<std::vector<GoldenRating>> corpus_;
    static inline std::string unread_;  // why the corpus could not be read

    // Valid only after the test has asserted that corpus_ has a value.
    const std::vector<GoldenRating>& corpus() const { return *corpus_; }

    // The answers that differ from the record, each described.
    static std::vector<std::string> differences(const std::vector<GoldenRating>& corpus,
                                                size_t from, size_t step) {
        std::vector<std::string> out;
        // Takes every step-th rating from `from` on, so callers can split the corpus without
        // overlap: with step 8, start 3 checks 3, 11, 19 and so on. The step must not be zero.
        for (size_t i = from; i < corpus.size(); i += step) {
            // rate() overwrites the copied output with the input before rating, so nothing of the
            // recorded answer can pass for a new one.
            GoldenRating now = corpus[i];
            rate(now);
            const long at = firstDifference(corpus[i], now);
            // The result is not part of the group and needs its own check. If it alone differs,
            // the report says byte -1.
            if (now.result != corpus[i].result || at >= 0) {
                out.push_back("#" + std::to_string(i) + " byte " + std::to_string(at) +
                              "\n  recorded: " + describe(corpus[i]) +
                              "\n  now:      " + describe(now));
            }
        }
        return out;
    }
};

TEST_F(GoldenRatings, EveryAnswerIsAsRecorded) {
    ASSERT_TRUE(corpus_.has_value()) << unread_;
    const std::vector<std::string> wrong = differences(corpus(), 0, 1);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << corpus().size()
                               << " answers differ, the first: " << wrong.front();
}

// Ratings on several threads at once share the engine: none may see another's rows.
TEST_F(GoldenRatings, EveryAnswerIsAsRecordedOnEightThreadsAtOnce) {
    ASSERT_TRUE(corpus_.has_value()) << unread_;
    constexpr size_t kThreads = 8;
    // Each thread writes only its own element, and the outer vector keeps its size while they run,
    // so no lock is needed.
    std::vector<std::vector<std::string>> wrong(kThreads);
    {
        // The jthreads join when this block ends, so every list is complete before it is read
        // below.
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it while the thread runs.
            threads.emplace_back([&, t] { wrong[t] = differences(corpus(), t, kThreads); });
        }
    }
    for (const auto& w : wrong) {
        EXPECT_TRUE(w.empty()) << w.size() << " answers differ, the first: " << w.front();
    }
}

// A corpus that left out a family or a rate case would let a fault there pass unseen.
TEST_F(GoldenRatings, CoverEveryFamilyAndRateCasePricedAndRefused) {
    ASSERT_TRUE(corpus_.has_value()) << unread_;
    std::set<std::tuple<std::string, int>> priced;
    std::set<std::string> refusedIn;
    std::set<int32_t> refusals;
    std::set<std::string> periodicalsPriced;
    for (const GoldenRating& g : corpus()) {
        if (g.kind != Kind::Rate) {
            TYPPERIODQUERYDATA line{};
            std::memcpy(&line, g.output.data(), sizeof line);
            if (g.result == 1) {
                periodicalsPriced.insert(line.O_RATECASEUSED.str());
            }
            continue;
        }
        TYPRTQUERYDATA q{};
        std::memcpy(&q, g.output.data(), sizeof q);
        // Rate queries only: pricing is noted by rate case and class, but refusals by rate case
        // alone and by completion code.
        if (g.result == 1) {
            // std::stoi throws on a class without leading digits, so a priced query of that kind
            // would fail the test.
            priced.emplace(q.O_RATECASEUSED.str(), std::stoi(q.I_MAILCLASS.str()));
        } else {
            refusedIn.insert(q.O_RATECASEUSED.str());
            refusals.insert(q.H_COMPLETIONCODE);
        }
    }
    for (const RateCaseRules& r : rateCaseRules()) {
        EXPECT_TRUE(refusedIn.count(std::string(r.id))) << r.id;
        // Periodicals are rated from RATE018 on.
        EXPECT_EQ(periodicalsPriced.count(std::string(r.id)), r.number >= 18 ? 1u : 0u) << r.id;
        for (const int c : mail_class::kRated) {
            EXPECT_TRUE(priced.count({std::string(r.id), c})) << r.id << " class " << c;
        }
    }
    // Each of these codes must occur at least once among the refused rate queries; other codes may
    // occur too.
    for (const int32_t code : {-1, -2, -3, -4, -6, -8, -10, -12, -14, -16}) {
        EXPECT_TRUE(refusals.count(code)) << code;
    }
}

// A file that is not a corpus is refused with the reason, and a corpus reads back as written.
TEST(GoldenFile, ReadsBackWhatWasWrittenAndSaysWhyItRefusesAFile) {
    const qm::testkit::TempFolder dir;
    GoldenRating one;
    // The kind defaults to Rate, so both groups need that size. Different fill bytes would expose
    // a swap of input and output.
    one.input.assign(sizeof(TYPRTQUERYDATA), 7);
    one.result = 1;
    one.output.assign(sizeof(TYPRTQUERYDATA), 9);
    const std::string good = dir.file("good.golden");
    ASSERT_TRUE(writeGolden(good, {one}).ok());
    const auto back = readGolden(good);
    ASSERT_TRUE(back) << back.failure().text;
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front().input, one.input);
    EXPECT_EQ(back->front().output, one.output);
    EXPECT_EQ(back->front().result, 1);

    // Placed second, so the first record still reads well and the message names rating 1, counted
    // from zero.
    GoldenRating shortOne = one;
    shortOne.output.resize(10);
    ASSERT_TRUE(writeGolden(dir.file("short.golden"), {one, shortOne}).ok());
    qm::testkit::writeFile(dir.file("plain.golden"), "not packed at all");
    // Packs properly but holds 5 bytes, fewer than the 8 of the magic, so it gets past unpacking
    // and is refused after it.
    const std::vector<uint8_t> other{'o', 't', 'h', 'e', 'r'};
    const auto packed = qm::compress::pack(other);
    ASSERT_TRUE(packed);
    qm::testkit::writeFile(dir.file("other.golden"), std::string(packed->begin(), packed->end()));
    const struct {
        std::string file;
        std::string reason;
    } refusals[] = {
        {dir.file("missing.golden"), "cannot open"},
        {dir.file("plain.golden"), "is not a packed file"},
        {dir.file("other.golden"), "holds no recorded ratings"},
        {dir.file("short.golden"), "rating 1 of"},
    };
    for (const auto& r : refusals) {
        const auto read = readGolden(r.file);
        ASSERT_FALSE(read) << r.file;
        EXPECT_NE(read.failure().text.find(r.reason), std::string::npos)
            << r.file << ": " << read.failure().text;
    }
    // Opening a stream does not create missing folders, so the write has to report a failure.
    EXPECT_FALSE(writeGolden(dir.file("no/such/folder/x.golden"), {one}));
}

}  // namespace
}  // namespace qm::tariff::golden

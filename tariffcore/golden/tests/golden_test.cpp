// Every recorded query is rated again on the shipped rate data file and must give back exactly
// the recorded answer: the result and every byte of the group.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tariffcore/core/rate_case_rules.hpp"
#include "tariffcore/golden/golden_ratings.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_groups.h"
#include "testkit/engine_rates.hpp"

namespace qm::tariff::golden {
namespace {

class GoldenRatings : public qm::testkit::ShippedRateData {
  protected:
    static void SetUpTestSuite() { corpus_ = readGolden(QM_GOLDEN_FILE); }
    static inline std::optional<std::vector<GoldenRating>> corpus_;

    const std::vector<GoldenRating>& corpus() const { return *corpus_; }

    // The answers that differ from the record, each described.
    static std::vector<std::string> differences(const std::vector<GoldenRating>& corpus,
                                                size_t from, size_t step) {
        std::vector<std::string> out;
        for (size_t i = from; i < corpus.size(); i += step) {
            GoldenRating now = corpus[i];
            rate(now);
            const long at = firstDifference(corpus[i], now);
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
    ASSERT_TRUE(corpus_.has_value()) << QM_GOLDEN_FILE;
    const std::vector<std::string> wrong = differences(corpus(), 0, 1);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << corpus().size()
                               << " answers differ, the first: " << wrong.front();
}

// Ratings on several threads at once share the engine: none may see another's rows.
TEST_F(GoldenRatings, EveryAnswerIsAsRecordedOnEightThreadsAtOnce) {
    ASSERT_TRUE(corpus_.has_value()) << QM_GOLDEN_FILE;
    constexpr size_t kThreads = 8;
    std::vector<std::vector<std::string>> wrong(kThreads);
    {
        std::vector<std::jthread> threads;
        for (size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] { wrong[t] = differences(corpus(), t, kThreads); });
        }
    }
    for (const auto& w : wrong) {
        EXPECT_TRUE(w.empty()) << w.size() << " answers differ, the first: " << w.front();
    }
}

// A corpus that left out a family or a rate case would let a fault there pass unseen.
TEST_F(GoldenRatings, CoverEveryFamilyAndRateCasePricedAndRefused) {
    ASSERT_TRUE(corpus_.has_value()) << QM_GOLDEN_FILE;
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
        if (g.result == 1) {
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
    for (const int32_t code : {-1, -2, -3, -4, -6, -8, -10, -12, -14, -16}) {
        EXPECT_TRUE(refusals.count(code)) << code;
    }
}

}  // namespace
}  // namespace qm::tariff::golden

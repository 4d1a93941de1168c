// Random Priority Mail and Priority Mail Express queries on the fixture: every rating ends with a
// code of the families' list, says success only with code 1, and a success adds up.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/families/tests/priority_mail_fixture.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using namespace priority_fixture;

class PriorityRandomQueries : public testkit::RateFileSuite<Tables> {};

// The fixed seed makes a run repeat the same draws with a given standard library, so the index in
// a failure message identifies the query. Adding, removing or reordering a draw shifts all later
// ones.
TEST_F(PriorityRandomQueries, EndWithAKnownCodeAndAddUp) {
    qm::rt::ScopedDebugHook traces([](const std::string&) {});
    std::mt19937 rng(4101);
    auto pick = [&rng](std::initializer_list<const char*> codes) {
        std::uniform_int_distribution<size_t> d(0, codes.size() - 1);
        return *(codes.begin() + d(rng));
    };
    std::uniform_int_distribution<int> rateCase(14, 28);
    std::uniform_int_distribution<int> zone(-1, 11);
    std::uniform_int_distribution<int> small(0, 3);
    std::uniform_real_distribution<double> pounds(-2.0, 75.0);
    std::uniform_real_distribution<double> inches(-1.0, 40.0);
    // A code outside this set stops the test. The list is repeated in the loop at the end, which
    // demands that each code also occurs, so both need the same change.
    const std::set<int32_t> known{1, -3, -5, -9, -16, -18, -19, -20, -22, -23};

    std::set<int32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        PieceQuery p;
        p.rateCase = rateCase(rng);
        p.mailClass = pick({"203", "204"});
        p.priceType = pick({"101", "102", "103", "104"});
        p.piece = pick({"301", "304", "305", "306", "307", "308", "309", "310", "311",
                        "312", "313", "314", "315", "316", "317", "318", "319", "320",
                        "321", "323", "324", "325", "326", "337", "302"});
        p.entry = pick({"604", "613", "601"});
        const double edges[] = {0.004, 0.00004, 0.5, 1.0, 2.0, 70.0001};
        // About a quarter of the weights are whole pounds from -2 to 75, a quarter are edge values
        // such as 70.0001, just over the 70-pound limit, and half are arbitrary.
        switch (small(rng)) {
            case 0:
                p.weight = std::round(pounds(rng));
                break;
            case 1:
                p.weight = edges[std::uniform_int_distribution<size_t>(0, 5)(rng)];
                break;
            default:
                p.weight = pounds(rng);
                break;
        }
        p.weightCode = static_cast<uint8_t>(small(rng) == 0 ? 2 : 3);
        p.zone = static_cast<int16_t>(zone(rng));
        // The second draw may itself give 2, so about 13 of 16 queries have zone code 2, and codes
        // 0, 1 and 3 share the rest.
        p.zoneCode = static_cast<uint8_t>(small(rng) == 0 ? small(rng) : 2);
        // The mask 0x17e leaves bits 0 and 7 clear; 0x6 lets through 0, 2, 4 or 6.
        p.bitsA = static_cast<int32_t>(rng() & 0x17e);
        p.bitsB = static_cast<int32_t>(rng() & 0x6);
        p.dims = {inches(rng), inches(rng), inches(rng)};
        const double givens[] = {0.1, 0.3, 0.35, 0.5, 7, 80};
        p.given = givens[std::uniform_int_distribution<size_t>(0, 5)(rng)];

        TYPRTQUERYDATA q = query(p);
        const uint8_t ok = TARIFF_COMPUTERATE(&q, 0);
        const std::string what = std::to_string(i) + " " + q.O_DESCRIPTION.str();
        ASSERT_EQ(known.count(+q.H_COMPLETIONCODE), 1u) << what << " code " << q.H_COMPLETIONCODE;
        ASSERT_EQ(ok == 1, q.H_COMPLETIONCODE == 1) << what;
        seen.insert(q.H_COMPLETIONCODE);
        if (ok == 1) {
            ASSERT_EQ(+q.O_PERPIECEPOSTAGE, +q.O_PERPIECERATE) << what;
            ASSERT_DOUBLE_EQ(+q.O_POSTAGE, q.O_PERPIECEPOSTAGE + q.O_SURCHARGEPOSTAGE) << what;
            double items = 0;
            for (int k = 0; k < q.O_EXTRACOUNT; ++k) {
                items += q.O_EXTRARATE[k];
            }
            ASSERT_DOUBLE_EQ(items, +q.O_SURCHARGEPOSTAGE) << what;
            ASSERT_LE(+q.O_EXTRACOUNT, 3) << what;
            ASSERT_LE(+q.O_EFFECTIVEWEIGHT, 70.0) << what;
        } else {
            // A refused rating must not leave a partial price or extras behind.
            ASSERT_EQ(+q.O_POSTAGE, 0.0) << what;
            ASSERT_EQ(+q.O_EXTRACOUNT, 0) << what;
        }
    }
    // Each code has to turn up within the 20000 queries, so narrowing a range above or changing
    // the seed can fail here without any change in the rating code.
    for (const int32_t code : {1, -3, -5, -9, -16, -18, -19, -20, -22, -23}) {
        EXPECT_EQ(seen.count(code), 1u) << code;
    }
}

}  // namespace
}  // namespace qm::tariff

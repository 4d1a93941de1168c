// Random bytes in correctly sized groups: every call must come back with a completion code of
// the engine's list, never crash, and say success only with code 1.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff {
namespace {

bool knownCode(int32_t code) {
    static const std::set<int32_t> codes{1,   -1,  -2,  -3,  -4,  -5,  -6,  -7,  -8,  -9,
                                         -10, -12, -14, -16, -17, -18, -19, -20, -22, -23,
                                         -24, -25, -50, -51, -52, -53, -54, -55};
    return codes.count(code) == 1;
}

struct FuzzTables {
    static std::vector<testkit::TableText> tables() {
        return {testkit::mediaTable(), testkit::libraryTable(),
                testkit::retailLetterTable("RATE028")};
    }
};

class Fuzz : public testkit::RateFileSuite<FuzzTables> {};

// Codes from the engine's lists, or anything at all.
void putCode(std::mt19937& rng, qm::rt::FixedText<5>& field, std::initializer_list<int> codes) {
    std::uniform_int_distribution<int> coin(0, 3);
    if (coin(rng) == 0) {
        return;  // keep the random bytes
    }
    std::uniform_int_distribution<size_t> pick(0, codes.size() - 1);
    field = std::to_string(*(codes.begin() + pick(rng)));
}

TEST_F(Fuzz, RandomQueriesAlwaysEndWithACompletionCode) {
    qm::rt::ScopedStopHook stops([](const std::string&) { return qm::rt::StopChoice::GoOn; });
    qm::rt::ScopedDebugHook traces([](const std::string&) {});
    std::mt19937 rng(20240515);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<size_t> offset(8, sizeof(TYPRTQUERYDATA) - 1);
    std::uniform_int_distribution<int> few(1, 4);
    std::uniform_int_distribution<int32_t> date(testkit::day(1, 1, 2014),
                                                testkit::day(12, 31, 2023));
    std::uniform_real_distribution<double> pounds(-1.0, 80.0);
    testkit::Piece valid;  // a Media Mail parcel the fixture prices
    valid.weight = 2.0;

    std::set<int32_t> seen;
    int rated = 0;
    for (int i = 0; i < 30000; ++i) {
        TYPRTQUERYDATA q = testkit::query(valid);
        auto* bytes = reinterpret_cast<unsigned char*>(&q);
        switch (i % 3) {
            case 0:  // everything random but, mostly, the header
                for (size_t b = 0; b < sizeof q; ++b) {
                    bytes[b] = static_cast<unsigned char>(byte(rng));
                }
                q.H_GROUPVERSIONCODE = i % 50 == 0 ? byte(rng) : 6;
                q.H_GROUPSIZE = i % 70 == 0 ? byte(rng) : 1557;
                if (i % 2 == 0) {
                    q.H_EFFECTIVEDATE = date(rng);
                }
                break;
            case 1:  // a valid query with a few bytes changed anywhere after the header
                for (int k = few(rng); k > 0; --k) {
                    bytes[offset(rng)] = static_cast<unsigned char>(byte(rng));
                }
                break;
            default:  // codes from the engine's lists, any date and weight
                q.H_EFFECTIVEDATE = date(rng);
                q.I_WEIGHT = pounds(rng);
                putCode(rng, q.H_PRICETYPE, {101, 102, 103, 104, 105, 106});
                putCode(rng, q.I_MAILCLASS, {209, 210, 201, 216, 217, 231});
                putCode(rng, q.I_MAILPIECE, {303, 304, 301, 333});
                putCode(rng, q.I_MAILSORT, {506, 508, 509, 538});
                break;
        }
        const uint8_t flag = static_cast<uint8_t>(byte(rng) % 3);
        const uint8_t result = TARIFF_COMPUTERATE(&q, flag);
        ASSERT_TRUE(result == 0 || result == 1) << i;
        ASSERT_TRUE(knownCode(+q.H_COMPLETIONCODE)) << i << " code " << +q.H_COMPLETIONCODE;
        ASSERT_EQ(result == 1, +q.H_COMPLETIONCODE == 1) << i;
        seen.insert(q.H_COMPLETIONCODE);
        rated += result;
    }
    // The run reached deep into the rating, not only the header checks.
    EXPECT_GT(rated, 1000);
    for (const int32_t code : {-1, -2, -3, -4, -5, -6, -7, -9, -12, -18, -20}) {
        EXPECT_EQ(seen.count(code), 1u) << code;
    }
}

// Where a field of the query sits. Fields are reached through the group's bytes: the group is
// packed, so a reference to one of its numbers may be misaligned.
struct FieldBytes {
    size_t offset;
    size_t size;
};
#define QM_QUERY_FIELD(field) \
    { offsetof(TYPRTQUERYDATA, field), sizeof(TYPRTQUERYDATA::field) }

// Every field the engine writes, planted: a rating must come out byte for byte as it does on a
// cleared group. The caller's own fields (its rate-table queue and its cursor over the extras
// list) are left, and must come back as they went in.
constexpr FieldBytes kEngineFields[] = {
    QM_QUERY_FIELD(H_ERRORDIAGNOSTIC),
    QM_QUERY_FIELD(H_DEBUGMSG),
    QM_QUERY_FIELD(O_CALCULATIONMETHODFORM),
    QM_QUERY_FIELD(O_QUERYSTRINGFORM),
    QM_QUERY_FIELD(O_RATECASEUSED),
    QM_QUERY_FIELD(O_RATECASEEFFECTIVEDATE),
    QM_QUERY_FIELD(O_DESCRIPTION),
    QM_QUERY_FIELD(O_EFFECTIVEWEIGHT),
    QM_QUERY_FIELD(O_CUBICRANGE),
    QM_QUERY_FIELD(O_MINIMUMWEIGHT),
    QM_QUERY_FIELD(O_MAXIMUMWEIGHT),
    QM_QUERY_FIELD(O_DIM_EFFECTIVEVOLUME),
    QM_QUERY_FIELD(O_POSTAGE),
    QM_QUERY_FIELD(O_PERPIECEPOSTAGE),
    QM_QUERY_FIELD(O_PERPOUNDPOSTAGE),
    QM_QUERY_FIELD(O_SURCHARGEPOSTAGE),
    QM_QUERY_FIELD(O_EXSVC_CHARGES),
    QM_QUERY_FIELD(O_PERPIECERATE),
    QM_QUERY_FIELD(O_PERPOUNDRATE),
    QM_QUERY_FIELD(O_APPLICABLENSAPRICINGCONTRACT),
    QM_QUERY_FIELD(O_EXTRACOUNT),
    QM_QUERY_FIELD(O_EXTRACODE),
    QM_QUERY_FIELD(O_EXTRARATE),
    QM_QUERY_FIELD(O_STATUSINDICATORSA),
    QM_QUERY_FIELD(O_RATETBLDISPLAYNAME),
    QM_QUERY_FIELD(O_ERR50MESSAGE),
    QM_QUERY_FIELD(O_EXSVC_AVAILINPUTSERVICES),
    QM_QUERY_FIELD(W_TPSRATETABLEDESIGNATION),
    QM_QUERY_FIELD(W_BINARYWORKINDICATORS),
    QM_QUERY_FIELD(W_TABLELOOKUPVALUE),
    QM_QUERY_FIELD(W_EXSVC_REQUESTEDSERVICES),
    QM_QUERY_FIELD(W_EXSVC_ALLOWEDSERVICES),
    QM_QUERY_FIELD(W_EXSVC_APPLIEDSERVICES),
    QM_QUERY_FIELD(W_MK_ALTERNATEPOSTAGE),
    QM_QUERY_FIELD(W_MK_ALTERNATESURCHARGE),
};
#undef QM_QUERY_FIELD

// Fills every field the engine writes with random bytes, as a reused or hostile group brings it.
void plantEngineFields(std::mt19937& rng, TYPRTQUERYDATA& q) {
    auto* bytes = reinterpret_cast<unsigned char*>(&q);
    for (const FieldBytes& f : kEngineFields) {
        for (size_t b = 0; b < f.size; ++b) {
            bytes[f.offset + b] = static_cast<unsigned char>(rng());
        }
    }
}

TEST_F(Fuzz, PlantedOutputAndWorkFieldsNeverReachTheResult) {
    qm::rt::ScopedStopHook stops([](const std::string&) { return qm::rt::StopChoice::GoOn; });
    qm::rt::ScopedDebugHook traces([](const std::string&) {});
    testkit::Piece media;
    media.weight = 2.0;
    testkit::Piece letter;
    letter.mailClass = "201";
    letter.piece = "301";
    letter.weightCode = 2;
    letter.weight = 1.0;
    testkit::Piece refused = media;
    refused.weight = -1.0;

    std::mt19937 rng(31);
    std::uniform_int_distribution<int> bits(0, 4096);
    int priced = 0;
    for (int i = 0; i < 3000; ++i) {
        testkit::Piece p = i % 3 == 0 ? media : i % 3 == 1 ? letter : refused;
        TYPRTQUERYDATA clean = testkit::query(p);
        clean.I_BINARYINDICATORSA = i % 2 == 0 ? 512 : bits(rng);
        clean.O_RATETBLQUEUEREF = static_cast<uint32_t>(i);
        clean.O_RATETBLQUEUETYPE = 380;
        clean.W_EXTRAINDEX = static_cast<int16_t>(i % 21);
        TYPRTQUERYDATA reused = clean;
        plantEngineFields(rng, reused);

        const uint8_t flag = static_cast<uint8_t>(i % 2);
        const uint8_t want = TARIFF_COMPUTERATE(&clean, flag);
        ASSERT_EQ(TARIFF_COMPUTERATE(&reused, flag), want) << i;
        ASSERT_EQ(std::memcmp(&clean, &reused, sizeof clean), 0)
            << i << ": " << clean.O_DESCRIPTION.view() << " / " << reused.O_DESCRIPTION.view();
        priced += want;
    }
    EXPECT_GT(priced, 1000);
}

// The plants that once came back as prices: a surcharge of 1e24, a full extras count.
TEST_F(Fuzz, ALeftOverSurchargeOrExtrasCountIsNotReturned) {
    testkit::Piece media;
    media.weight = 2.0;
    TYPRTQUERYDATA clean = testkit::query(media);
    ASSERT_EQ(TARIFF_COMPUTERATE(&clean, 0), 1);

    TYPRTQUERYDATA reused = testkit::query(media);
    reused.O_SURCHARGEPOSTAGE = 1e24;
    reused.O_EXTRACOUNT = 255;
    reused.O_POSTAGE = 99.0;
    reused.O_STATUSINDICATORSA = -1;
    ASSERT_EQ(TARIFF_COMPUTERATE(&reused, 0), 1);
    EXPECT_EQ(+reused.O_POSTAGE, +clean.O_POSTAGE);
    EXPECT_EQ(+reused.O_SURCHARGEPOSTAGE, +clean.O_SURCHARGEPOSTAGE);
    EXPECT_EQ(+reused.O_EXTRACOUNT, +clean.O_EXTRACOUNT);
    EXPECT_EQ(+reused.O_STATUSINDICATORSA, +clean.O_STATUSINDICATORSA);
}

TEST_F(Fuzz, RandomGroupsAndTextsForTheOtherCalls) {
    qm::rt::ScopedStopHook stops([](const std::string&) { return qm::rt::StopChoice::GoOn; });
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(1, 255);
    // The fixture holds three tables only: the check fails the same way whatever the group held.
    RATECASECHECK clean{};
    ASSERT_EQ(TARIFF_CHECKRATECASE(&clean), 0);
    ASSERT_FALSE(clean.ERRORDIAGSTRING.blank());
    for (int i = 0; i < 500; ++i) {
        RATECASECHECK c;
        std::memset(static_cast<void*>(&c), byte(rng), sizeof c);
        const uint8_t ok = TARIFF_CHECKRATECASE(&c);
        ASSERT_EQ(ok, 0);
        ASSERT_EQ(std::memcmp(&c, &clean, sizeof c), 0) << i;

        std::string id(static_cast<size_t>(byte(rng) % 12), ' ');
        for (char& ch : id) {
            ch = static_cast<char>(byte(rng));
        }
        const int32_t d = TARIFF_EFFECTIVEDATEOFRATECASE(id.c_str());
        ASSERT_TRUE(d == 0 || d >= testkit::day(1, 26, 2014)) << id;
        char out[8] = "xxxxxxx";
        TARIFF_RATECASEFORDATE(out, static_cast<int32_t>(rng()));
        ASSERT_EQ(out[7], '\0');  // exactly seven bytes written
    }
    EXPECT_EQ(TARIFF_CHECKRATECASE(nullptr), 0);
    EXPECT_EQ(TARIFF_EFFECTIVEDATEOFRATECASE(nullptr), 0);
}

}  // namespace
}  // namespace qm::tariff

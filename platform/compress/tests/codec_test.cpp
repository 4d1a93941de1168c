/*
 * Tests packing by round trips and by damaging good bodies. The damaged cases start from the
 * output of pack, whose first four bytes hold the original length, with the compressed stream
 * after them. unpack must give nothing for each of them, while originalSize reports only what the
 * prefix states.
 */
#include "platform/compress/codec.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qm::compress {
namespace {

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) {
        x = static_cast<uint8_t>(rng());
    }
    return b;
}

TEST(Codec, RoundTripsEveryKindOfInput) {
    const std::vector<Bytes> inputs = {
        bytesOf("x"), bytesOf("<Doc>\r\n  <A>1</A>\r\n</Doc>\r\n"), Bytes(100000, 0),
        randomBytes(3 * 1024 * 1024 + 7, 1),  // incompressible, several megabytes
    };
    for (const auto& in : inputs) {
        const auto body = pack(in);
        ASSERT_TRUE(body);
        EXPECT_EQ(originalSize(*body), in.size());
        const auto back = unpack(*body);
        ASSERT_TRUE(back) << in.size();
        EXPECT_EQ(*back, in);
    }
}

TEST(Codec, TheLengthPrefixIsLittleEndian) {
    // 0x010203 is 66051 bytes; its bytes all differ, so a swapped order would show.
    const auto body = pack(Bytes(0x010203, 'a'));
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)[0], 0x03);
    EXPECT_EQ((*body)[1], 0x02);
    EXPECT_EQ((*body)[2], 0x01);
    EXPECT_EQ((*body)[3], 0x00);
}

TEST(Codec, DamagedBodiesAreRefused) {
    const Bytes in = bytesOf(std::string(5000, 'q') + "tail");
    const Bytes good = *pack(in);
    struct Case {
        const char* what;
        Bytes body;
    };
    const Bytes shortByOne(good.begin(), good.end() - 1);
    // The input has 5004 bytes, 0x138C, so the first byte is 0x8C and goes to 0x8D or 0x8B without
    // a carry into the next.
    Bytes statesMore = good;
    statesMore[0] += 1;
    Bytes statesLess = good;
    statesLess[0] -= 1;
    Bytes huge = good;
    huge[3] = 0x7F;
    Bytes garbage = good;
    garbage[good.size() / 2] ^= 0x5A;
    Bytes trailing = good;
    trailing.push_back(0);
    const Case cases[] = {
        {"empty", {}},
        {"prefix only", Bytes(good.begin(), good.begin() + 4)},
        {"truncated", shortByOne},
        {"states one byte more", statesMore},
        {"states one byte less", statesLess},
        {"states more than the cap", huge},
        {"corrupt stream", garbage},
        {"bytes after the stream", trailing},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(unpack(c.body)) << c.what;
    }
    // A length beyond the cap or an incomplete prefix reads as 0, so a 0 alone does not prove that
    // the original was empty.
    EXPECT_EQ(originalSize(huge), 0u);
    EXPECT_EQ(originalSize(Bytes{1, 2}), 0u);
}

// A reader's own cap refuses a body that states more, before it inflates anything; a cap above
// the codec's own is the codec's.
TEST(Codec, ABodyStatingMoreThanTheReadersCapIsRefused) {
    const Bytes in(5000, 'v');
    const Bytes body = *pack(in);
    EXPECT_FALSE(unpack(body, 4999));
    // A cap of 0 is a real limit, not a way to ask for none. The cap is inclusive, as 5000 for
    // 5000 bytes shows below.
    EXPECT_FALSE(unpack(body, 0));
    EXPECT_EQ(unpack(body, 5000), in);
    Bytes huge = body;
    huge[3] = 0x7F;  // states far more than the codec's own cap
    EXPECT_FALSE(unpack(huge, 0xFFFFFFFFu));
}

}  // namespace
}  // namespace qm::compress

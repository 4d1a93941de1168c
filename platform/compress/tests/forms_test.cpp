/*
 * Checks the two layouts kQmz and kQmx byte by byte, in both directions. Since the trailer is
 * scrambled, plainTrailer lifts the scramble to read it, and rescrambledWithTrailer swaps in
 * another trailer and scrambles again, so that open meets a wrong field under the correct key
 * stream. Both helpers set the end tag aside first, as it is not scrambled.
 */
#include "platform/compress/forms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qm::compress {
namespace {

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

std::string plainTrailer(const FormLayout& form, Bytes sealed) {
    // The end tag has to go first; the rest is then unscrambled from its first byte, because each
    // key byte depends on its position.
    sealed.resize(sealed.size() - form.endTag.size());
    scramblePass(form.key, sealed);
    return std::string(sealed.end() - static_cast<std::ptrdiff_t>(form.trailerSize()),
                       sealed.end());
}

TEST(Forms, QmzTrailerStatesTheWholeLengthLeftJustified) {
    // The trailer takes 23 bytes, 13 of tag and 10 of number, and this layout has no end tag, so
    // the stated 1000 is the whole size.
    const Bytes body(1000 - 23, 'b');
    const auto form = seal(kQmz, body);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->size(), 1000u);
    EXPECT_EQ(plainTrailer(kQmz, *form), "\r\nQMZ_v01.01_1000      ");
}

TEST(Forms, QmxTrailerHasTwelveDigitsAndAnUnscrambledEndTag) {
    const Bytes body(5, 'b');
    const auto form = seal(kQmx, body);
    ASSERT_TRUE(form);
    // 35 is 15 of tag, 12 digits and 8 of end tag; the trailer states 5 + 27 = 32 because the end
    // tag is not counted.
    ASSERT_EQ(form->size(), 5u + 35u);
    EXPECT_EQ(plainTrailer(kQmx, *form), "\r\n**QMX_v01.01_000000000032");
    EXPECT_EQ(std::string(form->end() - 8, form->end()),
              std::string("\x0D\x08\x02\x08\x13\x08\x27\x08", 8));
    EXPECT_TRUE(hasEndTag(kQmx, *form));
}

TEST(Forms, EveryByteButTheEndTagIsScrambled) {
    const Bytes body = bytesOf("plain body text");
    const auto form = seal(kQmz, body);
    ASSERT_TRUE(form);
    EXPECT_NE(Bytes(form->begin(), form->begin() + 15), body);
    EXPECT_EQ(std::string(form->begin(), form->end()).find("QMZ_v01.01_"), std::string::npos);
}

TEST(Forms, ScramblingTwiceGivesTheBlockBack) {
    for (const auto* form : {&kQmz, &kQmx}) {
        Bytes block = bytesOf(std::string(600, 'z') + "end");
        const Bytes before = block;
        scramblePass(form->key, block);
        EXPECT_NE(block, before);
        // Each pass starts a new generator from the key, so the second XORs the same bytes and
        // cancels the first.
        scramblePass(form->key, block);
        EXPECT_EQ(block, before);
    }
}

TEST(Forms, FormsOfOneLengthShareTheirScrambledTrailer) {
    const auto a = seal(kQmz, bytesOf("aaaaaaaa"));
    const auto b = seal(kQmz, bytesOf("bbbbbbbb"));
    // Both state 8 + 23 = 31 at the same offset, so the same text meets the same key bytes
    // whatever the body holds.
    EXPECT_EQ(Bytes(a->end() - 23, a->end()), Bytes(b->end() - 23, b->end()));
    EXPECT_NE(*a, *b);
}

TEST(Forms, TheKeyStreamSweepsManyValues) {
    // A stream stuck on a few values would leave the text nearly readable.
    for (const auto* form : {&kQmz, &kQmx}) {
        KeyGenerator g(form->key);
        std::vector<int> seen(256, 0);
        for (int i = 0; i < 2000; ++i) {
            ++seen[g.next()];
        }
        EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), 16);
    }
}

Bytes rescrambledWithTrailer(const FormLayout& form, const Bytes& sealed, std::string_view tr) {
    Bytes plain(sealed.begin(), sealed.end() - static_cast<std::ptrdiff_t>(form.endTag.size()));
    scramblePass(form.key, plain);
    // tr must have the trailer's full width, else its tag would not land where open looks for it.
    std::copy(tr.begin(), tr.end(), plain.end() - static_cast<std::ptrdiff_t>(tr.size()));
    scramblePass(form.key, plain);
    plain.insert(plain.end(), form.endTag.begin(), form.endTag.end());
    return plain;
}

TEST(Forms, OpenGivesTheBodyBackAndRefusesDamagedForms) {
    const Bytes body = bytesOf("compressed body stand-in");
    for (const auto* form : {&kQmz, &kQmx}) {
        const Bytes good = *seal(*form, body);
        EXPECT_EQ(open(*form, good), body);
        const size_t sealedLen = good.size() - form->endTag.size();
        const std::string n = std::to_string(sealedLen);
        // For the 24-byte body the true lengths are 47 and 51, so the altered fields say 48 and 52
        // with the padding still right.
        const std::string nPlus = std::to_string(sealedLen + 1);
        const bool qmz = form == &kQmz;
        const std::string tagV2 = qmz ? "\r\nQMZ_v01.02_" : "\r\n**QMX_v01.02_";
        const std::string okField =
            qmz ? n + std::string(10 - n.size(), ' ') : std::string(12 - n.size(), '0') + n;
        const std::string plusField = qmz ? nPlus + std::string(10 - nPlus.size(), ' ')
                                          : std::string(12 - nPlus.size(), '0') + nPlus;
        Bytes cutEnd = good;
        cutEnd.pop_back();
        // Losing the first byte shifts the rest against the key stream, so even the intact trailer
        // is read with the wrong key bytes.
        Bytes cutFront(good.begin() + 1, good.end());
        const std::vector<std::pair<const char*, Bytes>> bad = {
            {"empty", {}},
            {"shorter than its trailer",
             Bytes(good.end() - static_cast<std::ptrdiff_t>(form->overhead() - 1), good.end())},
            {"length off by one",
             rescrambledWithTrailer(*form, good, std::string(form->tag) + plusField)},
            {"another version", rescrambledWithTrailer(*form, good, tagV2 + okField)},
            {"first byte missing", cutFront},
            {"last byte missing", cutEnd},
        };
        for (const auto& [what, bytes] : bad) {
            EXPECT_FALSE(open(*form, bytes)) << what << (qmz ? " QMZ" : " QMX");
        }
    }
}

TEST(Forms, QmxEndTagOffByOneByteIsNoForm) {
    Bytes form = *seal(kQmx, bytesOf("x"));
    form[form.size() - 3] ^= 1;
    EXPECT_FALSE(hasEndTag(kQmx, form));
    EXPECT_FALSE(open(kQmx, form));
}

TEST(Forms, QmzLengthFieldMustBeDigitsThenBlanks) {
    const Bytes good = *seal(kQmz, bytesOf("abc"));
    // 3 + 23 = 26: the unchanged length shows that the helper itself does not spoil a form, so the
    // refusals below come from the stray x and the leading blank.
    EXPECT_TRUE(open(kQmz, rescrambledWithTrailer(kQmz, good, "\r\nQMZ_v01.01_26        ")));
    EXPECT_FALSE(open(kQmz, rescrambledWithTrailer(kQmz, good, "\r\nQMZ_v01.01_26   x    ")));
    EXPECT_FALSE(open(kQmz, rescrambledWithTrailer(kQmz, good, "\r\nQMZ_v01.01_ 26       ")));
}

}  // namespace
}  // namespace qm::compress

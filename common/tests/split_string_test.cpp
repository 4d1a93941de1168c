/*
 * Checks how cSplitString cuts a text into words, numbers them from 1 and joins a run of them into
 * a fixed-length text. Split replaces the word list, AddWord appends to it and FreeQueue empties
 * it, while NF, GetWord and Recombine read it. Numbers outside the list give blank results.
 */
#include "common/split_string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qm::common::cSplitString;

namespace {

std::vector<std::string> wordsOf(const cSplitString& s) {
    std::vector<std::string> out;
    for (int16_t i = 1; i <= s.NF(); ++i) {
        out.push_back(s.GetWord(i));
    }
    return out;
}

}  // namespace

TEST(SplitString, SplitsAtBlanksOnly) {
    // Tabs, commas, slashes and NULs stay inside a word, and runs of blanks make no empty words. A
    // non-zero upper turns the words into capitals.
    struct Case {
        std::string text;
        int32_t upper;
        std::vector<std::string> words;
    } cases[] = {
        {"", 0, {}},
        {"     ", 0, {}},
        {"  12 31  2021 ", 0, {"12", "31", "2021"}},
        {"A\tB C", 0, {"A\tB", "C"}},
        {"RegisteredPostalAppList a b", 1, {"REGISTEREDPOSTALAPPLIST", "A", "B"}},
        {"RegisteredPostalAppList a b", 0, {"RegisteredPostalAppList", "a", "b"}},
        {"07 10 2022", 0, {"07", "10", "2022"}},
        {"01/26/2014", 0, {"01/26/2014"}},
        {"a,b -c- d", 0, {"a,b", "-c-", "d"}},
        {std::string("x\0y z", 5), 0, {std::string("x\0y", 3), "z"}},
    };
    for (const Case& c : cases) {
        cSplitString s;
        s.Split(c.text, c.upper);
        EXPECT_EQ(s.NF(), static_cast<int16_t>(c.words.size())) << c.text;
        EXPECT_EQ(wordsOf(s), c.words) << c.text;
    }
}

TEST(SplitString, SecondSplitDiscardsTheFirst) {
    cSplitString s;
    s.Split("one two three", 0);
    ASSERT_EQ(s.NF(), 3);
    s.Split("four", 0);
    EXPECT_EQ(s.NF(), 1);
    EXPECT_EQ(s.GetWord(1), "four");
    EXPECT_EQ(s.GetWord(2), "");
    s.Split("   ", 0);
    EXPECT_EQ(s.NF(), 0);
    EXPECT_EQ(s.GetWord(1), "");
}

TEST(SplitString, WordNumbersOutsideTheListGiveEmptyText) {
    cSplitString s;
    s.Split("a b c", 0);
    EXPECT_EQ(s.GetWord(0), "");
    EXPECT_EQ(s.GetWord(-1), "");
    EXPECT_EQ(s.GetWord(3), "c");
    EXPECT_EQ(s.GetWord(4), "");
}

TEST(SplitString, AddWordAppendsAndKeepsOnlyWhatIsInTheText) {
    cSplitString s;
    s.Split("first", 0);
    // The numbers are a start counted from 1 and a length: 3 and 4 take characters 3 to 6. From 7
    // on, only two of the eight characters are left, whatever length is asked for.
    s.AddWord(3, 4, "abcdefgh", 1);   // "CDEF"
    s.AddWord(7, 10, "abcdefgh", 0);  // only "gh" is there
    s.AddWord(9, 2, "abcdefgh", 0);   // nothing is there: no word
    s.AddWord(1, 0, "abcdefgh", 0);   // no length: no word
    EXPECT_EQ(wordsOf(s), (std::vector<std::string>{"first", "CDEF", "gh"}));
    s.FreeQueue();
    EXPECT_EQ(s.NF(), 0);
    EXPECT_EQ(s.GetWord(1), "");
}

TEST(SplitString, RecombineChargesOneCharacterPerWord) {
    cSplitString s;
    s.Split("abc def gh", 0);
    qm::rt::FixedText<10> ten("junk");
    // A word charges its length plus one: abc and def take 4 each and gh takes 3. The total of 11
    // decides, so gh is left out here although "abc def gh" itself has just 10 characters.
    s.Recombine(ten, 1, 3);
    EXPECT_EQ(ten.raw(), "abc def   ");  // taking gh would charge 11
    qm::rt::FixedText<11> eleven;
    s.Recombine(eleven, 1, 3);
    EXPECT_EQ(eleven.raw(), "abc def gh ");
    qm::rt::FixedText<3> three;
    s.Recombine(three, 1, 1);
    EXPECT_EQ(three.raw(), "   ");  // "abc" charges 4
    qm::rt::FixedText<20> tail;
    s.Recombine(tail, 2, 3);
    EXPECT_EQ(tail.view(), "def gh");
    s.Recombine(tail, 2, 2);
    EXPECT_EQ(tail.view(), "def");
}

TEST(SplitString, RecombineOutOfRangeLeavesBlanks) {
    cSplitString s;
    s.Split("abc def gh", 0);
    // A range that is reversed, starts below 1 or ends past the third word is refused as a whole:
    // {1, 4} does not give the three words that exist.
    const std::pair<int16_t, int16_t> ranges[] = {{3, 2}, {0, 2}, {1, 4}, {4, 4}, {-1, 1}, {2, 0}};
    for (const auto& [from, to] : ranges) {
        qm::rt::FixedText<20> out("previous text");
        s.Recombine(out, from, to);
        EXPECT_TRUE(out.blank()) << from << ".." << to;
        EXPECT_EQ(out.raw(), std::string(20, ' '));
    }
    cSplitString empty;
    qm::rt::FixedText<5> out("xx");
    empty.Recombine(out, 1, 1);
    EXPECT_TRUE(out.blank());
}

TEST(SplitString, LongTextsAreCutAtTheSixteenBitLimit) {
    std::string text;
    // Stops at 70,002 characters, which hold 23,334 words. Without the cut, NF would have to count
    // them all.
    while (text.size() < 70'000) {
        text += "ab ";
    }
    cSplitString s;
    s.Split(text, 0);
    // 32,767 characters hold 10,922 full "ab " runs and one "a".
    EXPECT_EQ(s.NF(), 10'923);
    EXPECT_EQ(s.GetWord(10'923), "a");
    EXPECT_EQ(s.GetWord(10'922), "ab");
}

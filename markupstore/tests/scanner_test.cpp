/*
 * Pins down the rules by which cXmlScanner takes markup apart: attribute lists, names and values,
 * the next element in a span, and single tags. FindElement and IdentifyTag are static and leave
 * their findings in the struct they are given, with a sub code when they fail. The attribute walk
 * instead lives in a scanner object: FirstAttrib must come first, and NextAttrib goes on from
 * where the last call stopped. The final test holds findText against the standard search on random
 * texts.
 */
#include "markupstore/src/scanner.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "markupstore/src/text_search.hpp"

namespace qm::markup {
namespace {

// Holds two ways of reading a list against each other: the yes or no of ValidAttribList, and the
// walk over the pairs, whose last error code tells why it stopped.
TEST(Scanner, AttributeListRule) {
    struct Case {
        std::string text;
        bool valid;
        int32_t errCode;  // of the pair that ends the scan
    };
    const Case cases[] = {
        {" ", true, 0},
        {"", true, 0},
        {"a=\"1\"", true, 0},
        {"a='1' b=\"2\"", true, 0},
        {"a=\"1\"b=\"2\"", true, 0},  // no blank between pairs
        {"  a='say \"hi\"'  ", true, 0},
        {"a=\"it's\"", true, 0},
        {"=\"empty name\"", true, 0},
        {"a =\"1\"", false, kNoNameBeforeEquals},
        {"a= \"1\"", false, kNoQuotedValue},
        {"a", false, kNoNameBeforeEquals},
        {"a=1", false, kNoQuotedValue},
        {"a=\"open", false, kNoQuotedValue},
        {"a='1' b", false, kNoNameBeforeEquals},
        {std::string(2049, ' ') + "x", false, 0},
    };
    for (const auto& c : cases) {
        cXmlScanner scanner;
        EXPECT_EQ(scanner.ValidAttribList(c.text), c.valid) << "[" << c.text << "]";
        // The walk is tried just up to 2048 characters, the longest list accepted; the longer case
        // checks the refusal alone.
        if (c.text.size() <= 2048) {
            AttribPair pair;
            bool more = scanner.FirstAttrib(c.text, pair);
            while (more) {
                more = scanner.NextAttrib(pair);
            }
            // The walk ends with false both at the end of the list and at a bad pair, so the code
            // tells them apart: 0 after "a='1'", kNoNameBeforeEquals after "a='1' b".
            EXPECT_EQ(+pair.ERRCODE, c.errCode) << "[" << c.text << "]";
        }
    }
    EXPECT_FALSE(cXmlScanner().ValidAttribList(std::string(2049, 'x')))
        << "2049 characters, whatever they hold";
}

// Values keep the quotes they were written with, so a caller can write them back unchanged; an
// empty value is two characters long, not zero. No blank is needed between a closing quote and the
// next name.
TEST(Scanner, AttributePairsComeWithTheirQuotes) {
    cXmlScanner scanner;
    AttribPair pair;
    ASSERT_TRUE(scanner.FirstAttrib("id='7' name=\"A b\"x=\"\"", pair));
    EXPECT_EQ(pair.ATTRNAME, "id");
    EXPECT_EQ(pair.ATTRVALUE, "'7'");
    ASSERT_TRUE(scanner.NextAttrib(pair));
    EXPECT_EQ(pair.ATTRNAME, "name");
    EXPECT_EQ(pair.ATTRVALUE, "\"A b\"");
    ASSERT_TRUE(scanner.NextAttrib(pair));
    EXPECT_EQ(pair.ATTRNAME, "x");
    EXPECT_EQ(pair.ATTRVALUE, "\"\"");
    EXPECT_FALSE(scanner.NextAttrib(pair));
    EXPECT_EQ(+pair.ERRCODE, 0);
}

TEST(Scanner, TagNameAndValueRules) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The limit is 60 characters, and the first must be a letter. A blank is refused when it leads
    // or stands inside, but not when it trails; a name of nothing but blanks counts as empty.
    const Case names[] = {
        {std::string(60, 'n'), true},
        {"ns:tag", true},
        {"a-1\\<>", true},  // nothing else is refused
        {"Tag   ", true},   // trailing blanks do not count
        {std::string(61, 'n'), false},
        {"1abc", false},
        {" abc", false},
        {"a b", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : names) {
        EXPECT_EQ(cXmlScanner::ValidTagName(c.name), c.valid) << "[" << c.name << "]";
    }
    EXPECT_TRUE(cXmlScanner::ValidValue(""));
    EXPECT_TRUE(cXmlScanner::ValidValue("   "));
    // An ampersand passes, since values are stored and written as they are; the angle brackets are
    // refused because they would read as tags.
    EXPECT_TRUE(cXmlScanner::ValidValue("a & b"));
    EXPECT_FALSE(cXmlScanner::ValidValue("a<b"));
    EXPECT_FALSE(cXmlScanner::ValidValue("a>b"));
}

// Scans the whole text as one span. INX_B and INX_E count from 1 and include both ends, so the
// last index equals the size.
ContentScan scanOf(const std::string& text) {
    ContentScan scan;
    scan.XMLSTR = text;
    scan.INX_B = text.empty() ? 0 : 1;
    scan.INX_E = static_cast<int32_t>(text.size());
    cXmlScanner::FindElement(scan);
    return scan;
}

// Turns such a span into text, with a begin of 0 meaning that there is none. In "<a>1</a>xy" the
// rest runs from 9 to 10, which becomes substr(8, 2), "xy".
std::string spanText(const std::string& text, int32_t b, int32_t e) {
    return b == 0 ? std::string("<none>") : text.substr(b - 1, e - b + 1);
}

// The name, attribute, content and rest of a row are compared just for a found element; in the
// other rows they are not looked at. Content or rest made of blanks alone counts as none.
TEST(Scanner, FindElementCases) {
    struct Case {
        std::string text;
        bool ok;
        int ident;
        int32_t subCode;
        std::string name, attribute, content, rest;
    };
    const Case cases[] = {
        {"<a>1</a>  ", true, kScanElement, 0, "a", "", "1", "<none>"},
        {"<a>1</a>xy", true, kScanElement, 0, "a", "", "1", "xy"},
        {"<a>1</a>x", true, kScanElement, 0, "a", "", "1", "x"},
        {"<a k='v'>2</a>", true, kScanElement, 0, "a", "k='v'", "2", "<none>"},
        {"<a   k='v' >2</a>", true, kScanElement, 0, "a", "k='v'", "2", "<none>"},
        {"<a>   </a><b></b>", true, kScanElement, 0, "a", "", "<none>", "<b></b>"},
        {"  <a></a>", true, kScanElement, 0, "a", "", "<none>", "<none>"},
        {"head<a></a>", false, 0, kTextBesideElement, "", "", "", ""},
        {"   ", true, kScanNothing, 0, "", "", "", ""},
        {"just text", true, kScanText, 0, "", "", "", ""},
        {"<a/>", false, 0, kNoEndTag, "a/", "", "", ""},
        // An element ends at the end tag that closes it, however often its name comes back
        // inside it; a start tag's attribute text opens nothing.
        {"<a><a>1</a></a>", true, kScanElement, 0, "a", "", "<a>1</a>", "<none>"},
        {"<a><a><a></a></a><a k='1'>2</a></a><b></b>", true, kScanElement, 0, "a", "",
         "<a><a></a></a><a k='1'>2</a>", "<b></b>"},
        {"<a><b k='<a '>1</b></a>", true, kScanElement, 0, "a", "", "<b k='<a '>1</b>", "<none>"},
        {"<a><ab>1</ab><a >2</a></a>", true, kScanElement, 0, "a", "", "<ab>1</ab><a >2</a>",
         "<none>"},
        {"<a><a>1</a>", false, 0, kNoEndTag, "", "", "", ""},
        // The end tag is the whole name's, wherever a '/' or a shorter name's tag comes first.
        {"<ab>1/ab></a></ab>", true, kScanElement, 0, "ab", "", "1/ab></a>", "<none>"},
        {"<a>x</a", false, 0, kNoEndTag, "", "", "", ""},
        {"<1a></1a>", false, 0, kNoLetterAfterLess, "", "", "", ""},
        {"x<", false, 0, kNoLetterAfterLess, "", "", "", ""},
        {"<a<b></a>", false, 0, kLessInName, "", "", "", ""},
        {"<a\\b></a\\b>", false, 0, kBackslashInName, "", "", "", ""},
        {"<abc", false, 0, kTagOpenAtSpanEnd, "", "", "", ""},
        {"<abc k='v'", false, 0, kTagNotClosed, "", "", "", ""},
        {"<a " + std::string(1024, 'k') + "></a>", false, 0, kTagNotClosed, "", "", "", ""},
    };
    for (const auto& c : cases) {
        const ContentScan s = scanOf(c.text);
        SCOPED_TRACE(c.text);
        // Scans a second time to get the return value, which scanOf drops.
        const bool ok = [&] {
            ContentScan again;
            again.XMLSTR = c.text;
            again.INX_B = 1;
            again.INX_E = static_cast<int32_t>(c.text.size());
            return cXmlScanner::FindElement(again);
        }();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(s.ERRSUBCODE, c.subCode);
        // After a failure the sub code is the whole result, so the other fields are not compared.
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(s.IDENTCODE, c.ident);
        if (c.ident == kScanElement) {
            EXPECT_EQ(s.NAME, c.name);
            EXPECT_EQ(s.ATTRIBUTE, c.attribute);
            EXPECT_EQ(spanText(c.text, s.CONT_B, s.CONT_E), c.content);
            EXPECT_EQ(spanText(c.text, s.REM_B, s.REM_E), c.rest);
        }
    }
}

// The scan must stay within its span: the tags at 1 and 17 lie outside 4 to 16, so this is plain
// text. The blanks at both ends stay in the value, whose length is 16 - 4 + 1 = 13; trimming is
// left to the caller.
TEST(Scanner, TextSpanOfATextScan) {
    const std::string text = "<x>  value here </x>";
    ContentScan scan;
    scan.XMLSTR = text;
    scan.INX_B = 4;
    scan.INX_E = 16;
    EXPECT_TRUE(cXmlScanner::FindElement(scan));
    EXPECT_EQ(scan.IDENTCODE, kScanText);
    EXPECT_EQ(scan.VAL_B, 4);
    EXPECT_EQ(scan.VAL_E, 16);
    EXPECT_EQ(scan.VALLNG, 13);
}

// Reads one tag at the start of a text and ignores what follows it. Names may have up to 128
// characters here, more than the 60 that ValidTagName allows. A comment is recognised in the form
// "<--", without the exclamation mark; "<!--" fails with 2 like any tag that does not begin with a
// letter.
TEST(Scanner, IdentifyTagCases) {
    struct Case {
        std::string text;
        int kind;  // 0 failure
        int32_t subCode;
        std::string name, attribute;
    };
    const Case cases[] = {
        {"<Root>", kStartTag, 0, "Root", ""},
        {"<Root a='1' b=\"2\">rest", kStartTag, 0, "Root", "a='1' b=\"2\""},
        {"</Root>", kEndTag, 0, "Root", ""},
        {"<-- c -->", kComment, 0, "", ""},
        {"<---->", 0, 4, "", ""},
        {"<-- c ->", 0, 5, "", ""},
        {"Root>", 0, 1, "", ""},
        {"<!-- c -->", 0, 2, "", ""},
        {"<1>", 0, 2, "", ""},
        {"<Root", 0, 3, "", ""},
        {"<Ro<ot>", 0, 6, "", ""},
        {"<" + std::string(129, 'n') + ">", 0, 7, "", ""},
        {"<" + std::string(128, 'n') + ">", kStartTag, 0, std::string(128, 'n'), ""},
        {"<a\\b>", 0, 8, "", ""},
        {"<Root >", 0, 9, "", ""},
        {"</Root a='1'>", 0, 10, "", ""},
    };
    for (const auto& c : cases) {
        TagIdent tag;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cXmlScanner::IdentifyTag(c.text, tag), c.kind != 0);
        EXPECT_EQ(tag.IDENTCODE, c.kind);
        EXPECT_EQ(tag.ERRSUBCODE, c.subCode);
        if (c.kind == kStartTag || c.kind == kEndTag) {
            EXPECT_EQ(tag.NAME, c.name);
            EXPECT_EQ(tag.ATTRIBUTE, c.attribute);
            // The length counts the tag through its '>', so it is also the offset of what comes
            // next: 18 for the second case, where "rest" begins.
            EXPECT_EQ(tag.LEN, static_cast<int32_t>(c.text.find('>')) + 1);
        }
    }
}

TEST(Scanner, EnvelopeNames) {
    EXPECT_TRUE(cXmlScanner::IsWrapName("QMK-WRAP:Body  ", false));
    // With the flag set the prefix alone is not enough: Body is turned down while Details passes.
    EXPECT_FALSE(cXmlScanner::IsWrapName("QMK-WRAP:Body", true));
    EXPECT_TRUE(cXmlScanner::IsWrapName("QMK-WRAP:Details", true));
    EXPECT_TRUE(cXmlScanner::IsIdentEnvelopeName("QMK-IDENT:Envelope"));
    EXPECT_FALSE(cXmlScanner::IsIdentEnvelopeName("qmk-ident:envelope"));
    EXPECT_TRUE(cXmlScanner::IsReservedName("QMK-WRAP:Envelope"));
}

// The search every scan and line passes through must find what the plain search finds, at
// the start and end of a text and among near misses: texts of the few characters markup is
// made of, and needles of one to five of them.
TEST(Scanner, TextSearchFindsWhatThePlainSearchFinds) {
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20);
    const std::string_view alphabet = "</ab>";
    const auto draw = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) {
            s += alphabet[random() % alphabet.size()];
        }
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        // Texts have 0 to 11 characters and needles 1 to 5, so some needles are longer than their
        // text and must not be found.
        const std::string text = draw(random() % 12);
        const std::string what = draw(1 + random() % 5);
        EXPECT_EQ(findText(text, what), std::string_view(text).find(what))
            << "[" << what << "] in [" << text << "]";
    }
    // The drawn needles are never empty, so the empty one is checked here; it is found at 0, as
    // std::string_view finds it.
    EXPECT_EQ(findText("abc", ""), 0u);
}

}  // namespace
}  // namespace qm::markup

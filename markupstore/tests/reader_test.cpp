/*
 * Checks how cXmlReader turns a raw text into numbered lines: where it splits, what it trims or
 * blanks out, and how empty tags become a start and an end tag. linesOf loads a text and drains
 * the queue, and the table from lineCases runs twice, once through that queue and once through a
 * Recorder standing in as the sink, so that both routes answer to the same expected lines. The
 * later tests cover lines added one by one, the running text size and the tag rewrite called on
 * its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "markupstore/src/reader.hpp"

namespace qm::markup {
namespace {

struct Line {
    int32_t no;
    std::string text;
    friend bool operator==(const Line&, const Line&) = default;
    // Lets gtest print a line when a comparison fails; the brackets make a blank or a lone CR at
    // the end of the text visible.
    friend std::ostream& operator<<(std::ostream& os, const Line& l) {
        return os << l.no << ":[" << l.text << "]";
    }
};

// Walks the queue until the reader hands back line number 0, its end mark; stored lines count from
// 1. The texts are copied into strings because the reader is gone when the result is used.
std::vector<Line> linesOf(std::string_view text) {
    cXmlReader reader;
    EXPECT_TRUE(reader.ReadInXmlCString(text));
    std::vector<Line> out;
    for (LineAt l = reader.FirstInputLine(); l.lineNo != 0; l = reader.NextInputLine()) {
        out.push_back({l.lineNo, std::string(l.text)});
    }
    return out;
}

struct LineCase {
    const char* what;
    std::string text;
    std::vector<Line> lines;
};

// Line numbers count the splits at tag boundaries as well as the line ends: in
// "<r><a/><b>1</b>\n<c/>" the last tag stands on the second source line but gets number 4. The NUL
// case passes its length, 8 + 1 + 7 = 16, since a string built from the bare literal would already
// stop at the NUL.
std::vector<LineCase> lineCases() {
    return {
        {"tag boundaries split lines",
         "<r><c>1</c></r>",
         {{1, "<r>"}, {2, "<c>1</c>"}, {3, "</r>"}}},
        {"CR LF and LF end lines, a lone CR does not",
         "<a>\r\n<b>x\ry</b>\n</a>",
         {{1, "<a>"}, {2, "<b>x\ry</b>"}, {3, "</a>"}}},
        {"tabs become blanks, lines are left-justified", "\t<v>a\tb</v>\t", {{1, "<v>a b</v>"}}},
        {"blank lines go and leave gaps",
         "<a>\n\n   \n<b>1</b>\n</a>\n",
         {{1, "<a>"}, {4, "<b>1</b>"}, {5, "</a>"}}},
        {"a bare empty tag becomes start and end tag", "<a/>", {{1, "<a></a>"}}},
        {"two bare tags separated by a blank", "<a/> <b/>", {{1, "<a></a> <b></b>"}}},
        {"a bare tag between lines split at tag boundaries, and one on the last line",
         "<r><a/><b>1</b>\n<c/>",
         {{1, "<r>"}, {2, "<a></a>"}, {3, "<b>1</b>"}, {4, "<c></c>"}}},
        {"a comment that never closes blanks the rest of the text",
         "<a>1</a> <!-- open\n<b>2</b>",
         {{1, "<a>1</a>"}}},
        {"empty tag with attributes at the head of a line", "<a k='1'/>", {{1, "<a k='1'></a>"}}},
        {"a blank before the slash", "<a />", {{1, "<a ></a>"}}},
        {"what follows a rewritten head tag stays after one blank",
         "<a k='1'/>tail",
         {{1, "<a k='1'></a> tail"}}},
        {"a single following character stays too", "<a k='1'/>z", {{1, "<a k='1'></a> z"}}},
        {"a comment over three lines goes",
         "<a>\n<!-- one\ntwo\nthree -->\n</a>",
         {{1, "<a>"}, {5, "</a>"}}},
        {"only the first of two comments on a line",
         "<!--x--> text <!--y-->",
         {{1, "text <!--y-->"}}},
        {"a one-character line inside a comment stays", "<!-- open\nz\nclose -->", {{2, "z"}}},
        {"the declaration is a line like others",
         "<?xml version=\"1.0\"?>\n<r>v</r>",
         {{1, "<?xml version=\"1.0\"?>"}, {2, "<r>v</r>"}}},
        {"an empty text gives no line", "", {}},
        {"the text ends at its first NUL", std::string("<a>1</a>\0<b></b>", 16), {{1, "<a>1</a>"}}},
        {"a lone CR at the end of the text stays with its line, a CR LF goes",
         "<a>\r\n<b>1</b>\r",
         {{1, "<a>"}, {2, "<b>1</b>\r"}}},
        {"a bare tag after a tab, on a line of its own",
         "<r>\n\t<a />\n</r>",
         {{1, "<r>"}, {2, "<a ></a>"}, {3, "</r>"}}},
        {"a comment closed on the line of a bare tag",
         "<r>\n<!-- a\nb --> <c/>\n</r>",
         {{1, "<r>"}, {3, "<c></c>"}, {4, "</r>"}}},
    };
}

TEST(Reader, LineCases) {
    for (const auto& c : lineCases()) {
        EXPECT_EQ(linesOf(c.text), c.lines) << c.what;
    }
}

// Records the lines a reader sends, and wants no more after `limit` of them.
struct Recorder final : LineSink {
    explicit Recorder(size_t limit = SIZE_MAX) : limit(limit) {}
    void Begin(size_t textSize) override { begun = textSize; }
    bool Take(std::string_view line, int32_t lineNo) override {
        lines.push_back({lineNo, std::string(line)});
        // The line is stored before the count is compared, so the line that reaches the limit is
        // kept: with a limit of 2 the second call records its line and returns false.
        return lines.size() < limit;
    }
    size_t limit;
    // Starts at a value no text size takes, so a missing call of Begin differs from a Begin with
    // size 0.
    size_t begun = SIZE_MAX;
    std::vector<Line> lines;
};

TEST(Reader, LinesSentToASinkAreTheLinesTheQueueHolds) {
    for (const auto& c : lineCases()) {
        cXmlReader reader;
        Recorder sink;
        {
            // Lines go to the sink while this object lives, so the block must enclose the read.
            const SendingLines sending(reader, sink);
            EXPECT_TRUE(reader.ReadInXmlCString(c.text));
        }
        EXPECT_EQ(sink.lines, c.lines) << c.what;
        EXPECT_TRUE(reader.InputLines().empty()) << c.what;
        cXmlReader queued;
        queued.ReadInXmlCString(c.text);
        // The size is counted even when nothing is queued, and must not depend on the route the
        // lines took.
        EXPECT_EQ(reader.InputXmlTextSize(), queued.InputXmlTextSize()) << c.what;
    }
}

TEST(Reader, ASinkStopsTheSplitAndTheQueueTakesLinesAgainAfterIt) {
    // 26 is 4 + 9 + 8 characters up to the NUL, the NUL itself and the 4 of "<d/>"; Begin is told
    // the 21 before the NUL.
    const std::string text = std::string("<a>\n<b>1</b>\n<c>2</c>\0<d/>", 26);
    cXmlReader reader;
    Recorder sink(2);
    {
        const SendingLines sending(reader, sink);
        reader.ReadInXmlCString(text);
    }
    EXPECT_EQ(sink.begun, 21u);
    EXPECT_EQ(sink.lines, (std::vector<Line>{{1, "<a>"}, {2, "<b>1</b>"}}));
    // Counts the lines handed over, including the one at which the sink said stop; "<c>2</c>" is
    // not in the sum.
    EXPECT_EQ(reader.InputXmlTextSize(), 3 + 8);
    reader.ReadInXmlCString(text);
    EXPECT_EQ(reader.InputLines().size(), 3u);
    EXPECT_EQ(sink.lines.size(), 2u);
}

// A split text tells which rewrites its lines can need; lines added one by one afterwards
// (as an INI file's are) still get every rewrite.
TEST(Reader, LinesAddedAfterASplitTextAreStillRewritten) {
    cXmlReader reader;
    reader.LoadFileQFromCString("<r>plain</r>");
    reader.AddInpQLine("<!-- note --> <x>1</x>", 2);
    reader.AddInpQLine("<a />", 3);
    reader.SyntaxPreprocessing();
    std::vector<std::string> lines;
    for (LineAt l = reader.FirstInputLine(); l.lineNo != 0; l = reader.NextInputLine()) {
        lines.emplace_back(l.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"<r>plain</r>", "<x>1</x>", "<a ></a>"}));
}

TEST(Reader, TextSizeIsTheSumOfTheLines) {
    cXmlReader reader;
    reader.ReadInXmlCString("<r>\n  <a>1</a>  \n</r>");
    // The sum is taken over the trimmed lines, without their indentation, trailing blanks and line
    // ends.
    EXPECT_EQ(reader.InputXmlTextSize(), 3 + 8 + 4);
    reader.ClearInputQ();
    EXPECT_EQ(reader.InputXmlTextSize(), 0);
    EXPECT_EQ(reader.FirstInputLine().lineNo, 0);
}

// The function takes the position of a "/>" and rewrites the line in place when a plain name
// stands between it and the nearest '<'. Tags with a blank or attributes are left to another step:
// the line cases show them rewritten after a full load.
TEST(Reader, ExpandEmptyTagLeavesTagsWithAttributesAlone) {
    struct Case {
        std::string line;
        bool rewritten;
        std::string after;
    };
    const Case cases[] = {
        {"<br/>", true, "<br></br>"},
        {"x<br/>y", true, "x<br></br>y"},
        {"<a k='1'/>", false, "<a k='1'/>"},
        {"<a />", false, "<a />"},
        {"</>", false, "</>"},
        {"br/>", false, "br/>"},
        {"<a>/>", false, "<a>/>"},
        {"<a//>", false, "<a//>"},
        {"</a/>", true, "</a><//a>"},
    };
    for (const auto& c : cases) {
        // Works on a copy, because the untouched original is still needed for the messages.
        std::string line = c.line;
        EXPECT_EQ(cXmlReader::ExpandEmptyTag(line, line.find("/>")), c.rewritten) << c.line;
        EXPECT_EQ(line, c.after);
    }
}

// A name never ends in '/': a run of slashes before '>' is no empty-element tag, whatever its
// length, and the line stays as it was (the rewrite would otherwise make a new "/>" each time).
TEST(Reader, SlashesBeforeTheEndOfATagAreNoEmptyElementTag) {
    for (const size_t slashes : {2, 16, 64, 100000}) {
        const std::string run(slashes, '/');
        // Tries the run in an end tag and in a start tag with content, as both hold a "/>" after a
        // name.
        for (const std::string& line : {"</a" + run + ">", "<a" + run + ">x</a>"}) {
            const auto lines = linesOf(line);
            ASSERT_EQ(lines.size(), 1u) << slashes;
            EXPECT_EQ(lines[0].text, line) << slashes;
        }
    }
}

// Bare tags are rewritten from the left up to the first "/>" that is none, in one walk.
TEST(Reader, ALineOfManyBareTagsIsRewrittenWhole) {
    std::string line;
    std::string rewritten;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "t" + std::to_string(i);
        line += "<" + name + "/> ";
        rewritten += "<" + name + "></" + name + "> ";
    }
    cXmlReader reader;
    // The "/>" after x has no '<' of its own, so the walk ends there and <z/> stays as it is,
    // although it would be rewritten by itself.
    reader.AddInpQLine(line + "x/> <z/>", 1);
    EXPECT_EQ(reader.FirstInputLine().text, rewritten + "x/> <z/>");
}

TEST(Reader, LongLinesAreKeptWhole) {
    const std::string value(10000, 'v');
    const auto lines = linesOf("<a>" + value + "</a>");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "<a>" + value + "</a>");
}

TEST(Reader, DeclarationLine) {
    EXPECT_EQ(cXmlReader::XmlDeclaration(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(cXmlReader::XmlDeclaration().size(), 38u);
}

}  // namespace
}  // namespace qm::markup

// The answer parser: the worked example in both forms, the form differences that callers
// depend on (root in the path, empty elements, "start.structure." fields, line breaks in tags),
// the depth limit, what is ignored, entities decoded once, and a truncated answer.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "webtools/exchange/parse_xml.hpp"
#include "webtools/windows/parse_window.hpp"

namespace qm::webtools {
namespace {

// Feeds answer texts to cParseXML and compares the flat list of names and values it leaves in
// fields(). A name is the dotted path of the open tags in upper case, attributes included, and a
// value is the text after the last of them. The ParserForm given to the constructor decides
// whether the root is part of the path and whether nested and empty elements get fields of their
// own. Parse replaces the results of the call before it, and Kill empties them. decodeEntities and
// writeFieldsFile are tested alongside, the latter on a parsed answer.
const std::string kAddressAnswer =
    "<?xml version=\"1.0\"?><AddressValidateResponse><Address ID=\"0\">"
    "<Address2>12 MAIN ST</Address2><City>SPRINGFIELD</City></Address></AddressValidateResponse>";

// Returns a copy of the fields, because the parser that holds them ends with this function.
std::vector<ParsedField> parse(ParserForm form, std::string_view answer) {
    cParseXML p(form);
    p.Parse(answer);
    return p.fields();
}

TEST(ParseXml, TheNewerFormNamesFieldsFromTheRootAndMarksNestedStructures) {
    // A tag followed by another tag gets a field whose value names that tag alone, without its
    // path; a tag followed by text gets the text.
    const std::vector<ParsedField> expected = {
        {"ADDRESSVALIDATERESPONSE", "start.structure.ADDRESSVALIDATERESPONSE"},
        {"ADDRESSVALIDATERESPONSE.ADDRESS ID=\"0\"", "start.structure.ADDRESS ID=\"0\""},
        {"ADDRESSVALIDATERESPONSE.ADDRESS ID=\"0\".ADDRESS2", "12 MAIN ST"},
        {"ADDRESSVALIDATERESPONSE.ADDRESS ID=\"0\".CITY", "SPRINGFIELD"},
    };
    EXPECT_EQ(parse(ParserForm::Newer, kAddressAnswer), expected);
}

TEST(ParseXml, TheOlderFormLeavesTheRootOutAndAddsNoStructureFields) {
    const std::vector<ParsedField> expected = {
        {"ADDRESS ID=\"0\".ADDRESS2", "12 MAIN ST"},
        {"ADDRESS ID=\"0\".CITY", "SPRINGFIELD"},
    };
    EXPECT_EQ(parse(ParserForm::Older, kAddressAnswer), expected);
}

TEST(ParseXml, AnErrorDirectlyUnderTheRootHasNoLeadingDotInTheOlderForm) {
    const std::string answer =
        "<IntlRateResponse><Error><Number>-1</Number><Description>Bad</Description></Error>"
        "</IntlRateResponse>";
    const auto older = parse(ParserForm::Older, answer);
    ASSERT_EQ(older.size(), 2u);
    // With the root left out of the path, the dot after it has to go too, or callers looking for
    // ERROR.DESCRIPTION would miss it.
    EXPECT_EQ(older[1], (ParsedField{"ERROR.DESCRIPTION", "Bad"}));
    const auto newer = parse(ParserForm::Newer, answer);
    EXPECT_EQ(newer.back(), (ParsedField{"INTLRATERESPONSE.ERROR.DESCRIPTION", "Bad"}));
}

TEST(ParseXml, EmptyElementsGiveEmptyFieldsOnlyInTheNewerForm) {
    const std::string answer = "<R><Error><HelpFile/><Text>x</Text></Error></R>";
    const auto newer = parse(ParserForm::Newer, answer);
    // The slash of the self-closing tag does not become part of the name.
    const ParsedField empty{"R.ERROR.HELPFILE", ""};
    EXPECT_NE(std::find(newer.begin(), newer.end(), empty), newer.end());
    EXPECT_EQ(newer.back(), (ParsedField{"R.ERROR.TEXT", "x"}));
    const auto older = parse(ParserForm::Older, answer);
    EXPECT_EQ(older, (std::vector<ParsedField>{{"ERROR.TEXT", "x"}}));
}

TEST(ParseXml, TagsDeeperThanThirtyLevelsDoNotEnterThePath) {
    std::string answer;
    // The root counts as the first level, so T30 is the last tag to enter the path and T31 and T32
    // are left out.
    for (int i = 1; i <= 32; ++i) {
        answer += "<T" + std::to_string(i) + ">";
    }
    answer += "deep";
    for (int i = 32; i >= 1; --i) {
        answer += "</T" + std::to_string(i) + ">";
    }
    cParseXML p(ParserForm::Newer);
    p.Parse(answer);
    ASSERT_FALSE(p.fields().empty());
    const ParsedField& last = p.fields().back();
    EXPECT_EQ(last.value, "deep");
    // The text itself is not lost: it is filed under the deepest tag that the path can hold.
    EXPECT_TRUE(last.name.ends_with(".T30")) << last.name;
    EXPECT_EQ(last.name.find("T31"), std::string::npos);
}

TEST(ParseXml, MixedTextAfterAClosingTagAndTextBeforeTheFirstTagAreIgnored) {
    const auto f = parse(ParserForm::Newer, "junk<R><A>1</A>stray<B>2</B></R>");
    EXPECT_EQ(f,
              (std::vector<ParsedField>{{"R", "start.structure.R"}, {"R.A", "1"}, {"R.B", "2"}}));
}

TEST(ParseXml, TheRecordListFollowsTheTreeOptionInTheNewerForm) {
    cParseXML p(ParserForm::Newer);
    p.Parse("<R><A>1</A></R>");
    EXPECT_TRUE(p.records().empty());
    EXPECT_FALSE(p.fields().empty());
    // The option is read while parsing, so the answer has to be parsed again for the list to fill.
    p.displayResponseTree = true;
    p.Parse("<R><A>1</A></R>");
    // A record holds its depth, its text and whether it is a tag. The newer form counts the root
    // as 1 and puts its structure record one level below; the older form starts at 0 and fills the
    // list without the option.
    const std::vector<ParsedRecord> expected = {
        {1, "R", true}, {2, "start.structure.R", false}, {2, "A", true}, {3, "1", false}};
    EXPECT_EQ(p.records(), expected);
    cParseXML older(ParserForm::Older);
    older.Parse("<R><A>1</A></R>");
    EXPECT_EQ(older.records(),
              (std::vector<ParsedRecord>{{0, "R", true}, {1, "A", true}, {2, "1", false}}));
}

TEST(ParseXml, LineBreaksInsideATagReadAsOneSpaceInTheOlderForm) {
    const auto f =
        parse(ParserForm::Older, "<R><Service\r\n\r\nID=\"1\"><P>2\n3</P></Service></R>");
    // The two line breaks inside the Service tag become one space, while the one inside P's text
    // stays as it is.
    EXPECT_EQ(f, (std::vector<ParsedField>{{"SERVICE ID=\"1\".P", "2\n3"}}));
}

TEST(ParseXml, TheNewerFormStartsAfterTheLastDeclarationTheOlderAfterTheFirst) {
    const std::string answer = "<?xml?><X>x</X><?pi?><R><A>1</A></R>";
    // Starting after the last ?> skips the X element, so R is the root; the older form stops at
    // the first ?> and takes X for the root.
    const auto newer = parse(ParserForm::Newer, answer);
    EXPECT_EQ(newer.back(), (ParsedField{"R.A", "1"}));
    for (const ParsedField& f : newer) {
        EXPECT_EQ(f.name.find('X'), std::string::npos) << f.name;
    }
    cParseXML older(ParserForm::Older);
    older.Parse(answer);
    EXPECT_EQ(older.rootTag(), "X");
}

TEST(ParseXml, ElementTextsHaveTheirEntitiesDecodedOnce) {
    const auto f = parse(ParserForm::Older, "<R><D>A &amp; B &lt;sup&gt;&#174;&amp;amp;</D></R>");
    ASSERT_EQ(f.size(), 1u);
    // Decoding is a single pass: &amp;amp; becomes &amp; and is not decoded again to &. The
    // numeric reference comes out as UTF-8, two bytes for 174.
    EXPECT_EQ(f[0].value, "A & B <sup>\xC2\xAE&amp;");
}

TEST(DecodeEntities, ReferencesAndTextsThatAreNone) {
    // Names match in any letter case, and numbers may be decimal or hexadecimal. What is not a
    // usable reference stays as written, including number 0, which would otherwise put a null
    // character into the text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AT&T", "AT&T"},
        {"&AMP;", "&"},
        {"&#x26;", "&"},
        {"&bogus;", "&bogus;"},
        {"&#0;", "&#0;"},
        {"a &", "a &"},
        {"&#8482;", "\xE2\x84\xA2"},
        {"&quot;&apos;", "\"'"},
        {"&#xZZ;", "&#xZZ;"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(decodeEntities(in), out) << in;
    }
}

TEST(ParseXml, AnUnclosedTagEndsTheParseWithWhatWasFound) {
    // The tag B has no closing bracket and gives no field, but what was found before it stays.
    const auto f = parse(ParserForm::Newer, "<R><A>1</A><B");
    EXPECT_EQ(f.back(), (ParsedField{"R.A", "1"}));
    cParseXML p(ParserForm::Newer);
    p.Parse("<R><A>1</A></R>");
    // Kill drops the answer text as well as the fields, so nothing of the exchange stays in the
    // parser.
    p.Kill();
    EXPECT_TRUE(p.fields().empty());
    EXPECT_TRUE(p.answer().empty());
}

// The export holds the checked address: the user's own file, replaced whole.
TEST(ParseXml, TheFieldExportIsTheUsersOwnFileReplacedWhole) {
    testkit::TempFolder dir;
    const std::string path = dir.file("XMLFields.Txt");
    // The file starts out readable by others, so the mode checked below has to come from the
    // export and not from what was there.
    testkit::writeFile(path, "an older export that anyone could read\n");
    ::chmod(path.c_str(), 0644);
    cParseXML parsed(ParserForm::Older);
    parsed.Parse(kAddressAnswer);
    std::string error;
    ASSERT_TRUE(writeFieldsFile(parsed, path, error)) << error;
    EXPECT_EQ(testkit::fileMode(path), 0600u);
    const std::string text = testkit::readFile(path);
    EXPECT_TRUE(text.starts_with("Field Name")) << text;
    EXPECT_NE(text.find("SPRINGFIELD\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("older export"), std::string::npos) << text;

    // The folder does not exist, so the export fails and the error ends with the system's own
    // text.
    EXPECT_FALSE(writeFieldsFile(parsed, dir.file("no/such/XMLFields.Txt"), error));
    EXPECT_EQ(error, "Could not create XML Export File: No such file or directory");
    // Checked after one export that worked and one that failed, so neither may leave a second file
    // behind.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"XMLFields.Txt"})) << "no temporary file left";
}

}  // namespace
}  // namespace qm::webtools

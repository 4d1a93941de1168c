// The address check's logic: the lines of each attempt, the ampersand rule and the request
// text, the answer scan and placement, highlighting, the clipboard texts and the caller's
// record.

#include <gtest/gtest.h>

#include "webtools/exchange/query_encoding.hpp"
#include "webtools/pointverify/address_answer.hpp"
#include "webtools/pointverify/address_request.hpp"
#include "webtools/standin/standin.hpp"

namespace qm::webtools::pointverify {
namespace {

TEST(AddressLines, EachCaseOfTheAlgorithm) {
    struct Case {
        // a1 and a2 are the lines as entered, l1 and l2 the lines as sent; alone is set when the
        // entered first line was the only one and moved to the second.
        std::string a1, a2;
        int attempt;
        bool algorithm;
        std::string l1, l2;
        bool alone;
    };
    // With the algorithm on, a lone line goes out second, and only the flag tells a line moved
    // there from one typed there. A PO box also goes second; if it was typed second, attempts 2
    // and 3 send it without the street. Other pairs are trimmed and become one line: second before
    // first on attempt 1, the second alone on attempt 2, first before second on attempt 3.
    const std::vector<Case> cases = {
        {"12 MAIN ST", "STE 5", 1, false, "12 MAIN ST", "STE 5", false},
        {"", "", 1, true, "", "", false},
        {"12 MAIN ST", "", 2, true, "", "12 MAIN ST", true},
        {"", "12 MAIN ST", 1, true, "", "12 MAIN ST", false},
        {"PO BOX 100", "12 MAIN ST", 3, true, "12 MAIN ST", "PO BOX 100", false},
        {"12 MAIN ST", "P.O. BOX 9", 1, true, "12 MAIN ST", "P.O. BOX 9", false},
        {"12 MAIN ST", "PO BOX 9", 2, true, "", "PO BOX 9", false},
        {"12 MAIN ST", "PO BOX 9", 3, true, "", "PO BOX 9", false},
        {"12 MAIN ST  ", "SUITE 5", 1, true, "", "SUITE 5 12 MAIN ST", false},
        {"12 MAIN ST", "SUITE 5", 2, true, "", "SUITE 5", false},
        {"12 MAIN ST", "SUITE 5  ", 3, true, "", "12 MAIN ST SUITE 5", false},
        {"12 MAIN ST", "po box 9", 2, true, "", "po box 9", false},  // not a box: lower case
    };
    for (const Case& c : cases) {
        const LinesSent l =
            chooseLines({.address1 = c.a1, .address2 = c.a2}, c.attempt, c.algorithm);
        EXPECT_EQ(l.line1, c.l1) << c.a1 << "/" << c.a2 << " attempt " << c.attempt;
        EXPECT_EQ(l.line2, c.l2) << c.a1 << "/" << c.a2 << " attempt " << c.attempt;
        EXPECT_EQ(l.firstLineAlone, c.alone) << c.a1 << "/" << c.a2;
    }
}

TEST(AddressRequest, TheWorkedExample) {
    // The line typed as address1 goes out as Address2 though no setting asks for it, so the line
    // algorithm is on by default. Elements without a value are still sent, empty.
    const BuiltRequest r =
        buildAddressRequest({.address1 = "12 MAIN ST", .city = "SPRINGFIELD", .state = "IL"},
                            {.user = "u", .password = "p"}, 1);
    EXPECT_EQ(r.query,
              "API=Verify&XML=<AddressValidateRequest USERID=\"u\" PASSWORD=\"p\"><Address "
              "ID=\"0\"><Address1></Address1><Address2>12 MAIN ST</Address2><City>SPRINGFIELD"
              "</City><State>IL</State><Zip5></Zip5><Zip4></Zip4></Address>"
              "</AddressValidateRequest>");
    EXPECT_FALSE(r.refusal);
}

TEST(AddressRequest, AmpersandsAreSentAsEscapesUnlessTheValueWouldOutgrowItsRoom) {
    const BuiltRequest r = buildAddressRequest({.firm = "SMITH & SONS", .address2 = "12 MAIN ST"},
                                               {.user = "u", .password = "p"}, 1);
    // The & of the escape is itself written %26, because a bare & would end the XML parameter of a
    // form body.
    EXPECT_NE(r.query.find("<FirmName>SMITH %26amp; SONS</FirmName>"), std::string::npos);
    // This is 42 characters with six ampersands; each replacement adds six more, so the full text
    // would come to 78.
    const std::string crowded = "A&B&C&D&E&F&" + std::string(30, 'x');
    const BuiltRequest refused =
        buildAddressRequest({.firm = crowded, .address2 = "12 MAIN ST"}, {}, 1);
    // A refusal leaves no query at all, so a caller has to look at refusal before sending.
    EXPECT_TRUE(refused.query.empty());
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(*refused.refusal,
              "Replacement of \"&\" creates excessively long target; replacement aborted for: \"" +
                  crowded + "\"");
    std::string message;
    EXPECT_EQ(replaceAmpersands("A&" + std::string(36, 'b'), 45, message),
              "A%26amp;" + std::string(36, 'b'));  // 7 + 38 = 45 fits exactly
    // The check adds the escape's 7 characters to the length before the replacement: 39 + 7 = 46
    // is over 45, although the replaced & would leave a result of 45.
    EXPECT_FALSE(replaceAmpersands("A&" + std::string(37, 'b'), 45, message));
}

TEST(AddressRequest, TheShownFormHasALineBreakAfterEveryTag) {
    const BuiltRequest r = buildAddressRequest(
        {.address2 = "1 A ST"}, {.user = "u", .password = "p", .lineBreaks = true}, 1);
    // A break follows a structure's opening tag and an element's closing tag, but none comes
    // between an element's opening tag and its value, which would change the value.
    EXPECT_NE(r.query.find("ID=\"0\">\r\n<Address1></Address1>\r\n<Address2>1 A ST</Address2>\r\n"),
              std::string::npos);
    EXPECT_TRUE(r.query.ends_with("</AddressValidateRequest>\r\n"));
}

TEST(AddressRequest, MarkupInAValueIsEscaped) {
    const BuiltRequest r = buildAddressRequest({.address2 = "1 <A> ST", .city = "X\"Y"}, {}, 1);
    // Unescaped, <A> would reach the service as a tag inside Address2.
    EXPECT_NE(r.query.find("<Address2>1 &lt;A&gt; ST</Address2>"), std::string::npos);
    EXPECT_NE(r.query.find("<City>X&quot;Y</City>"), std::string::npos);
}

// The stand-in's answer to the request of an attempt, scanned.
AddressAnswer standInAnswer(const AddressEntries& e, int attempt) {
    net::ServedRequest r;
    r.path = "/shippingAPI.dll";
    r.body = formBody(buildAddressRequest(e, {.user = "u", .password = "p"}, attempt).query);
    cParseXML p(ParserForm::Newer);
    p.Parse(standin::answer(r).body);
    return scanAddressAnswer(p.fields());
}

TEST(AddressAnswerScan, AFoundAddressAndANotFoundOne) {
    const AddressEntries e{.firm = "Smith & Sons",
                           .address1 = "12 main st",
                           .address2 = "suite 5",
                           .city = "Springfield",
                           .state = "IL"};
    const AddressAnswer miss = standInAnswer(e, 1);
    EXPECT_FALSE(miss.found);
    // The two trailing blanks belong to the service's text and pass through the parser and the
    // scan untrimmed.
    EXPECT_EQ(miss.description, "Address Not Found.  ");
    EXPECT_EQ(miss.errorNumber, -2147219401);
    // Attempt 3 sends "12 main st suite 5", which matches; the answer splits the joined line into
    // unit and street again.
    const AddressAnswer hit = standInAnswer(e, 3);
    ASSERT_TRUE(hit.found);
    // The ampersand has gone through the request's escape, the form encoding and the answer's own
    // escape, and is a single & again.
    EXPECT_EQ(hit.firm, "SMITH & SONS");
    EXPECT_EQ(hit.address1, "STE 5");
    EXPECT_EQ(hit.address2, "12 MAIN ST");
    EXPECT_EQ(hit.zip5, "62701");
    EXPECT_EQ(hit.zip4, "1234");
    EXPECT_EQ(hit.description, "");
}

TEST(AddressAnswerScan, ALaterFieldOfAPatternWinsAndAReturnTextGivesTheDefaultNote) {
    cParseXML p(ParserForm::Newer);
    p.Parse(
        "<R><Address ID=\"0\"><City>SPRINGFIELD</City><CityAbbreviation>SPFLD"
        "</CityAbbreviation><ReturnText>more needed</ReturnText></Address></R>");
    const AddressAnswer a = scanAddressAnswer(p.fields());
    // City and CityAbbreviation both feed the city, in document order, so SPFLD replaces
    // SPRINGFIELD.
    EXPECT_EQ(a.city, "SPFLD");
    // The service's own words, "more needed", are not shown; that a ReturnText is there selects
    // this fixed note.
    EXPECT_EQ(responseDescription(a),
              "Default address: The address you entered was found but more information is "
              "needed...such as apt, suite, PO Box.");
}

// An answer that is XML but holds no address, nor the service's description of a failure, says
// so; one with a description keeps it.
TEST(AddressAnswerScan, AnAnswerWithoutAnAddressSaysSo) {
    // The second answer does yield fields, for the root and for Other, so a filled field list
    // alone does not mean that an address was found.
    const struct {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"<AddressValidateResponse></AddressValidateResponse>",
         "The service's answer held no address."},
        {"<AddressValidateResponse><Other>x</Other></AddressValidateResponse>",
         "The service's answer held no address."},
        {"<R><Address ID=\"0\"><Error><Description>Address Not Found.</Description></Error>"
         "</Address></R>",
         "Address Not Found."},
    };
    for (const auto& c : cases) {
        cParseXML p(ParserForm::Newer);
        p.Parse(c.answer);
        EXPECT_EQ(responseDescription(scanAddressAnswer(p.fields())), c.shown) << c.answer;
    }
}

TEST(Placement, TheLineSentAloneComesBackAsAddressOne) {
    const AddressEntries e{.address1 = "12 MAIN ST", .city = "SPRINGFIELD", .state = "IL"};
    const AddressAnswer a = standInAnswer(e, 1);
    ASSERT_TRUE(a.found);
    // The lines are chosen again from the same entries and attempt as the request; their
    // firstLineAlone is what sends the street back to address1.
    const CheckedAddress c = placeAnswer(a, chooseLines(e, 1, true), e, 1);
    EXPECT_EQ(c.address1, "12 MAIN ST");
    // The street is moved, not copied, so it does not show twice.
    EXPECT_EQ(c.address2, "");
    EXPECT_EQ(c.zip5, "62701");
}

TEST(Placement, TheSecondAttemptKeepsTheEnteredFirstLineWhenTheServiceGivesNone) {
    const AddressEntries e{
        .address1 = "12 MAIN ST", .address2 = "PO BOX 100", .city = "SPRINGFIELD"};
    const AddressAnswer a = standInAnswer(e, 2);
    ASSERT_TRUE(a.found);
    // Attempt 2 sent only the box, so the service had no first line to return.
    EXPECT_EQ(a.address1, "");
    EXPECT_EQ(placeAnswer(a, chooseLines(e, 2, true), e, 2).address1, "12 MAIN ST");
    // The lines are still those of attempt 2; the last argument alone decides whether the typed
    // first line is kept.
    EXPECT_EQ(placeAnswer(a, chooseLines(e, 2, true), e, 3).address1, "");
}

TEST(Highlighting, FilledFieldsThatDifferIgnoringCase) {
    const CheckedAddress c{.firm = "X",
                           .address1 = "STE 5",
                           .address2 = "12 MAIN ST",
                           .city = "SPRINGFIELD",
                           .state = "IL",
                           .zip5 = "62701",
                           .zip4 = ""};
    // The ZIP+4 is empty in the checked address, so the typed 9 is not marked, while the filled
    // ZIP differs from an empty entry and is. Firm and state differ too, but the expected value
    // marks neither.
    const AddressEntries e{.firm = "Y",
                           .address1 = "ste 5",
                           .address2 = "12 main street",
                           .city = "Springfield",
                           .state = "WI",
                           .zip5 = "",
                           .zip4 = "9"};
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(
        highlightOf(c, e),
        (Highlight{
            .address1 = false, .address2 = true, .city = false, .zip5 = true, .zip4 = false}));
}

TEST(Clipboard, TheCheckedAddressAsLines) {
    CheckedAddress c{.firm = "ACME",
                     .address1 = "",
                     .address2 = "12 MAIN ST",
                     .city = "SPRINGFIELD",
                     .state = "IL",
                     .zip5 = "62701",
                     .zip4 = "1234"};
    // The empty address1 leaves no blank line, and no line break follows the last line.
    EXPECT_EQ(clipboardText(c), "ACME\r\n12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701-1234");
    c.firm.clear();
    c.address1 = "STE 5";
    c.zip4.clear();
    EXPECT_EQ(clipboardText(c), "STE 5\r\n12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701");
}

TEST(Clipboard, AddressesReadFromClipboardTexts) {
    struct Case {
        std::string text;
        AddressEntries entries;
        std::string message;
    };
    // The number of lines decides what they mean: six fill every entry, four start at address2,
    // and two are city and state. The ZIP line is split at its hyphen if it has one.
    const std::vector<Case> cases = {
        {"ACME\r\nSTE 5\r\n12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701-1234",
         {"ACME", "STE 5", "12 MAIN ST", "SPRINGFIELD", "IL", "62701", "1234"},
         ""},
        {"12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701-1234",
         {"", "", "12 MAIN ST", "SPRINGFIELD", "IL", "62701", "1234"},
         ""},
        {"SPRINGFIELD\r\nIL", {"", "", "", "SPRINGFIELD", "IL", "", ""}, ""},
        {"12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701",
         {"", "", "12 MAIN ST", "SPRINGFIELD", "IL", "62701", ""},
         ""},
        {"", {}, "The Clipboard is empty"},
        {"12 MAIN ST SPRINGFIELD IL", {}, "The address lines are not delimited with a sCRLF"},
    };
    for (const Case& c : cases) {
        // A text that cannot be read gives a message and leaves the entries empty; a good one
        // gives an empty message.
        const FromClipboard r = entriesFromClipboard(c.text);
        EXPECT_EQ(r.entries, c.entries) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
    }
}

TEST(AddressRecordTest, TheEntriesOfARecordAndTheRecordAfterAccept) {
    struct NameCase {
        std::string first, mi, last, company, firm;
    };
    // A company name wins over the person's name. Otherwise the name parts that are filled are
    // joined by one blank, with a period after the initial.
    for (const NameCase& n : std::vector<NameCase>{{"Ann", "B", "Cole", "", "Ann B. Cole"},
                                                   {"Ann", "", "Cole", "", "Ann Cole"},
                                                   {"Ann", "", "", "", "Ann"},
                                                   {"", "", "Cole", "", "Cole"},
                                                   {"Ann", "B", "Cole", "ACME", "ACME"}}) {
        // Declared inside the loop so that a true from one row cannot carry into the next.
        bool fromCompany = false;
        const AddressEntries e = entriesFromRecord(
            {.lastName = n.last, .firstName = n.first, .mi = n.mi, .companyName = n.company},
            fromCompany);
        EXPECT_EQ(e.firm, n.firm);
        EXPECT_EQ(fromCompany, !n.company.empty());
    }
    bool fromCompany = false;
    // The ZIP+4 is found with or without the hyphen.
    EXPECT_EQ(entriesFromRecord({.postalCode = "62701-1234"}, fromCompany).zip4, "1234");
    EXPECT_EQ(entriesFromRecord({.postalCode = "627011234"}, fromCompany).zip4, "1234");

    AddressRecord r{.lastName = "cole", .firstName = "ann", .mi = "b", .companyName = "old"};
    const CheckedAddress c{.firm = "ACME",
                           .address2 = "12 MAIN ST",
                           .city = "SPRINGFIELD",
                           .state = "IL",
                           .zip5 = "62701"};
    // With false the firm ACME is not stored: the name fields are put in upper case and the old
    // company is blanked.
    EXPECT_EQ(acceptInto(r, c, false), 2);
    EXPECT_EQ(r.lastName, "COLE");
    EXPECT_EQ(r.firstName, "ANN");
    EXPECT_EQ(r.companyName, std::string(48, ' '));
    // The postal code is padded to 11 characters, here 5 digits and 6 blanks, as the company is to
    // 48.
    EXPECT_EQ(r.postalCode, "62701      ");  // no hyphen without a ZIP+4
    AddressRecord empty;
    // With true the firm goes into the company field, followed by blanks.
    EXPECT_EQ(acceptInto(empty, CheckedAddress{.firm = "X"}, true), 0);
    EXPECT_EQ(empty.companyName.substr(0, 2), "X ");
}

}  // namespace
}  // namespace qm::webtools::pointverify

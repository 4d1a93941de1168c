// International rates: the request text of a piece, and the scan of stand-in answers into
// rows keyed by service id, notes and error messages.

#include <gtest/gtest.h>

#include "webtools/exchange/query_encoding.hpp"
#include "webtools/overseas/rates.hpp"
#include "webtools/standin/standin.hpp"

namespace qm::webtools::overseas {
namespace {

// The stand-in's answer under a scenario folder, parsed as the rate window parses it.
cParseXML parsedAnswer(const RateQuery& q, const std::string& folder = "") {
    // No socket is involved: the query text is put through formBody, as for a real POST, and
    // handed straight to standin::answer. The scenario goes in through the path, so an empty
    // folder asks for "/shippingAPI.dll" and "/nomaxweight" for "/nomaxweight/shippingAPI.dll".
    net::ServedRequest r;
    r.method = "POST";
    r.path = folder + "/shippingAPI.dll";
    r.body = formBody(buildRateRequest(q));
    cParseXML p(ParserForm::Older);
    p.Parse(standin::answer(r).body);
    return p;
}

// The two pounds enter the postages expected below: service 1 costs 44.50 + 2 x 6.25 = 57.00.
// Changing the weight here breaks those sums.
const RateQuery kTwoPounds{.user = "u",
                           .password = "p",
                           .pounds = 2,
                           .ounces = 0,
                           .mailType = "Package",
                           .country = "Costa Rica"};

// The user is given as "u" with two trailing blanks and must come out as USERID="u". Blanks inside
// a tag are already %20 here, while those in the mail type and the country stay plain until
// formBody escapes the XML part.
TEST(RateRequest, ThePieceGoesInTheFixedTextWithOnlyTheTagBlanksEscaped) {
    EXPECT_EQ(buildRateRequest({.user = "u  ",
                                .password = "p",
                                .pounds = 0,
                                .ounces = 5,
                                .mailType = "Postcards or Aerogrammes",
                                .country = "Costa Rica"}),
              "API=IntlRate&XML=<IntlRateRequest%20USERID=\"u\"%20PASSWORD=\"p\"><Package%20ID="
              "\"0\"><Pounds>0</Pounds><Ounces>5</Ounces><MailType>Postcards or "
              "Aerogrammes</MailType><Country>Costa Rica</Country></Package></IntlRateRequest>");
}

TEST(RateRequest, ValuesAreEscapedAndCredentialsCutAt24) {
    const std::string q = buildRateRequest({.user = std::string(30, 'U'),
                                            .password = "a\"b<c",
                                            .pounds = 1,
                                            .country = "Trinidad & Tobago"});
    // The closing quote belongs to the searched text, so exactly 24 of the 30 letters must be
    // left; a cut at 23 or 25 would not match.
    EXPECT_NE(q.find("USERID=\"" + std::string(24, 'U') + "\""), std::string::npos);
    EXPECT_NE(q.find("PASSWORD=\"a&quot;b&lt;c\""), std::string::npos);
    EXPECT_NE(q.find("<Country>Trinidad &amp; Tobago</Country>"), std::string::npos);
}

TEST(RateScan, AMultiServiceAnswerGivesOneRowPerServiceInOrder) {
    const RateAnswer a = scanRateAnswer(parsedAnswer(kTwoPounds));
    // Both ASSERT lines stop the test before the rows are indexed, and a failure prints the error
    // the scan reported.
    ASSERT_FALSE(a.error) << *a.error;
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.rows[0].id, "1");
    EXPECT_EQ(a.rows[1].id, "2");
    EXPECT_EQ(a.rows[2].id, "15");
    EXPECT_DOUBLE_EQ(a.rows[0].postage, 44.50 + 2 * 6.25);
    EXPECT_DOUBLE_EQ(a.rows[2].postage, 14.25 + 2 * 3.60);
    // The service's markup is taken out; the mark it held stays.
    EXPECT_EQ(a.rows[1].description, "Priority Mail International\xC2\xAE");
    EXPECT_EQ(a.rows[1].commitment, "6 - 10 business days");
    EXPECT_EQ(a.rows[2].maxWeight, "4");
    EXPECT_EQ(a.rows[0].dimensions, "Max. length 42\", max. length plus girth 79\"");
    // The style alternates by row, 1, 2, 1; the rate window's test sees the same alternation as
    // background colours.
    EXPECT_EQ((std::vector<int>{a.rows[0].style, a.rows[1].style, a.rows[2].style}),
              (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(a.notes[Prohibitions], "Coins; bank notes.\n\r\nPerishable food.");
    EXPECT_EQ(a.notes[CustomsForms], "PS Form 2976 or 2976-A");
    EXPECT_EQ(a.notes[ExpressMail], "Country Code: CO");
}

TEST(RateScan, AServiceWithoutMaximumWeightAddsNoRowAndShiftsNothing) {
    const RateAnswer a = scanRateAnswer(parsedAnswer(kTwoPounds, "/nomaxweight"));
    // Service 2 is the one left out here, so service 15 moves up to the second row. Its style is
    // then 2, not the 1 it has in the full answer: the style follows the row's place among the
    // rows kept.
    ASSERT_EQ(a.rows.size(), 2u);
    EXPECT_EQ(a.rows[0].id, "1");
    EXPECT_EQ(a.rows[1].id, "15");
    // Service 15's own values, none of service 2's.
    EXPECT_DOUBLE_EQ(a.rows[1].postage, 14.25 + 2 * 3.60);
    EXPECT_EQ(a.rows[1].description.find("Priority Mail International"), std::string::npos);
    EXPECT_EQ(a.rows[1].style, 2);
}

TEST(RateScan, ErrorAnswersAreReportedWhereverTheErrorStands) {
    for (const std::string folder : {"/rooterror", "/packageerror", "/bareerror"}) {
        const RateAnswer a = scanRateAnswer(parsedAnswer(kTwoPounds, folder));
        ASSERT_TRUE(a.error) << folder;
        EXPECT_TRUE(a.error->starts_with(
            "An error was encountered attempting to get rate info.\n\nThe error is: "))
            << *a.error;
        EXPECT_TRUE(a.rows.empty());
    }
    // Nothing may follow the description, so the message has to end with the server's own words.
    EXPECT_TRUE(scanRateAnswer(parsedAnswer(kTwoPounds, "/rooterror"))
                    .error->ends_with("The error is: Invalid Country Name"));
}

TEST(RateScan, TheFirstNoteOfAKindCountsAndRowsBeforeAnErrorStay) {
    // The XML is written out here to fix the order of its elements: two notes of one kind, a
    // complete service, then an error whose description ends in blanks. The service must survive
    // the error, and the blanks must be gone from the message.
    cParseXML p(ParserForm::Older);
    p.Parse(
        "<R><Package ID=\"0\"><Prohibitions>first</Prohibitions><Prohibitions>second"
        "</Prohibitions><Service ID=\"4\"><Postage>1.5</Postage><MaxWeight>9</MaxWeight>"
        "</Service><Error><Description>late  </Description></Error></Package></R>");
    const RateAnswer a = scanRateAnswer(p);
    EXPECT_EQ(a.notes[Prohibitions], "first");
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_EQ(a.rows[0].id, "4");
    EXPECT_DOUBLE_EQ(a.rows[0].postage, 1.5);
    ASSERT_TRUE(a.error);
    EXPECT_TRUE(a.error->ends_with("is: late"));
}

TEST(WithoutTags, TagsGoAndWhatTheyHoldStays) {
    EXPECT_EQ(withoutTags("Express<sup>&#8482;</sup> <b>x</b>"), "Express&#8482; x");
    // A "<" followed by a blank or a digit opens no tag, and an empty pair of brackets is not one
    // either, so weight limits written with "<" are kept.
    EXPECT_EQ(withoutTags("under < 4 lb, 2<3 and <>"), "under < 4 lb, 2<3 and <>");
    EXPECT_EQ(withoutTags("cut <sup"), "cut <sup");
}

TEST(FormatNote, LineFeedsBeforeTextGetALineBreakAfterThem) {
    // Only the first line feed is directly followed by text and gains "\r\n". The second stands
    // before a blank and the last ends the note, so both stay as they are.
    EXPECT_EQ(formatNote("a\nb\n c\n"), "a\n\r\nb\n c\n");
    EXPECT_EQ(formatNote("x   "), "x");
    EXPECT_EQ(formatNote(std::string(12000, 'n')).size(), 10000u);
}

}  // namespace
}  // namespace qm::webtools::overseas

// The request text's escape rule: what is escaped, that escapes already made stay as they are
// (so nothing is escaped twice), and that the stand-in's decoding gives back the text built.

#include <gtest/gtest.h>

#include "webtools/exchange/query_encoding.hpp"

namespace qm::webtools {
namespace {

TEST(QueryEncoding, EscapesEverythingButUnreservedBytesAndExistingEscapes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc-._~XYZ09", "abc-._~XYZ09"},
        {"<A x=\"1\">", "%3CA%20x%3D%221%22%3E"},
        {"%20", "%20"},
        {"%26amp;", "%26amp%3B"},
        {"100% sure", "100%25%20sure"},
        {"%2", "%252"},
        {"&", "%26"},
        {"\xC3\xA9", "%C3%A9"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(encodeQueryValue(in), out) << in;
        EXPECT_EQ(encodeQueryValue(out), out) << "escaped twice: " << in;
    }
}

TEST(QueryEncoding, TheFormBodyEscapesTheXmlPartOnly) {
    EXPECT_EQ(formBody("API=Verify&XML=<A x=\"1\">%26amp;</A>"),
              "API=Verify&XML=%3CA%20x%3D%221%22%3E%26amp%3B%3C%2FA%3E");
    EXPECT_EQ(formBody("API=IntlRate&XML=<R%20U=\"u\"><Country>Costa Rica</Country></R>"),
              "API=IntlRate&XML=%3CR%20U%3D%22u%22%3E%3CCountry%3ECosta%20Rica%3C%2FCountry%3E"
              "%3C%2FR%3E");
    EXPECT_EQ(formBody("X=a b"), "X=a%20b");
}

TEST(QueryEncoding, DecodingGivesBackTheTextAsBuilt) {
    const std::string built = "<R%20USERID=\"u\"><Firm>A%26amp;B</Firm><C>Costa Rica</C></R>";
    EXPECT_EQ(decodeQueryValue(encodeQueryValue(built)),
              "<R USERID=\"u\"><Firm>A&amp;B</Firm><C>Costa Rica</C></R>");
}

}  // namespace
}  // namespace qm::webtools

// Which answers read as XML documents, and the status text of those that do not: garbage,
// an answer cut short (unless the client cut it itself), a second root, tags that cross,
// elements nested deeper than the fields can name.

#include <gtest/gtest.h>

#include "webtools/exchange/answer_check.hpp"

namespace qm::webtools {
namespace {

constexpr const char* kReads = "";

// An Error whose Description holds elements nested `levels` deep in all.
std::string nested(int levels, bool closed = true) {
    std::string open = "<Error><Description>";
    std::string close = "</Description></Error>";
    for (int i = 2; i < levels; ++i) {
        open += "<A>";
        close = "</A>" + close;
    }
    return closed ? open + "x" + close : open;
}

TEST(AnswerCheck, OnlyAWholeDocumentReads) {
    const std::string good =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<IntlRateResponse><Package ID=\"0\">"
        "<Prohibitions>Coins &amp; notes</Prohibitions><!-- a note -->"
        "<Service ID='1'><Postage>57.00</Postage><HelpFile/></Service></Package>"
        "</IntlRateResponse>\r\n";
    struct Case {
        std::string answer;
        bool cutByClient;
        std::string expected;  // empty: it reads
    };
    const Case cases[] = {
        {good, false, kReads},
        {"\xEF\xBB\xBF<a><![CDATA[<not a tag>]]></a>", false, kReads},
        {std::string("\0\xff", 2) + "this is <not xml", false,
         "The server's answer could not be read (not XML): \\x00\\xffthis is <not xml"},
        {good.substr(0, 90), false,
         "The server's answer could not be read (cut short): <?xml version=\"1.0\" "
         "encoding=\"UTF-8\"?>  ..."},
        {good.substr(0, 90), true, kReads},
        {good.substr(0, 30), true,
         "The server's answer could not be read (cut short): <?xml version=\"1.0\" encoding=\""},
        {"Service Unavailable", false,
         "The server's answer could not be read (not XML): Service Unavailable"},
        {"<a><b></a></b>", false,
         "The server's answer could not be read (not XML): <a><b></a></b>"},
        {"<a/><b/>", false, "The server's answer could not be read (not XML): <a/><b/>"},
        {"</a>", false, "The server's answer could not be read (not XML): </a>"},
        {"<a x=1/>", false, "The server's answer could not be read (not XML): <a x=1/>"},
        {"<a>tab\there\x01</a>", false,
         "The server's answer could not be read (not XML): <a>tab here\\x01</a>"},
        {" \r\n", false, "The server's answer was empty"},
        {nested(30), false, kReads},
        {nested(31), false,
         "The server's answer could not be read (its elements nest deeper than 30 levels): "
         "<Error><Description><A><A><A><A><A><A><A..."},
        {nested(70000, false), true,
         "The server's answer could not be read (its elements nest deeper than 30 levels): "
         "<Error><Description><A><A><A><A><A><A><A..."},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> why = unreadableAnswer(c.answer, c.cutByClient);
        EXPECT_EQ(why.value_or(kReads), c.expected) << c.answer;
    }
}

}  // namespace
}  // namespace qm::webtools

/*
 * Answers web-tools requests with canned XML, for rates and for address checks, and can misbehave
 * on demand. The first folder of the request path picks a scenario; answer() either returns a
 * fixed reply for it at once or reads the API and XML parameters, builds the matching answer and
 * then distorts it. Request XML is searched as text through elementText, not parsed. No state is
 * kept between requests: a reply depends only on the request and the constant tables here.
 */
#include "webtools/standin/standin.hpp"

#include "webtools/exchange/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "webtools/exchange/parse_xml.hpp"
#include "webtools/exchange/query_encoding.hpp"

namespace qm::webtools::standin {

namespace {

using namespace std::chrono_literals;

enum class Scenario {
    Good,
    RootError,
    BareError,
    PackageError,
    NoMaxWeight,
    Slow,
    Fail500,
    Overlong,
    Huge,
    Redirect,
    Garbage,
    CutShort,
    Deep,
    BigHead
};

struct ScenarioPath {
    std::string_view folder;
    Scenario scenario;
};

// Each folder starts and ends with a slash and none is a prefix of another, so the order of the
// rows does not matter. "/slow" without its closing slash matches nothing and is answered as Good.
constexpr ScenarioPath kScenarios[] = {
    {"/rooterror/", Scenario::RootError},
    {"/bareerror/", Scenario::BareError},
    {"/packageerror/", Scenario::PackageError},
    {"/nomaxweight/", Scenario::NoMaxWeight},
    {"/slow/", Scenario::Slow},
    {"/fail500/", Scenario::Fail500},
    {"/overlong/", Scenario::Overlong},
    {"/huge/", Scenario::Huge},
    {"/redirect/", Scenario::Redirect},
    {"/garbage/", Scenario::Garbage},
    {"/cutshort/", Scenario::CutShort},
    {"/deep/", Scenario::Deep},
    {"/bighead/", Scenario::BigHead},
};

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Serves twice: as the padding inside a rate answer's Observations and as the least body size that
// answer() enforces for Overlong.
constexpr size_t kOverlongSize = 40000;
constexpr size_t kHugeSize = 2 * 1024 * 1024;
constexpr int kDeepLevels = 70000;
constexpr int kBigHeadLines = 256;  // of a kilobyte each

// An Error whose Description nests kDeepLevels elements.
std::string deepAnswer() {
    std::string body(kDeclaration);
    body += "<Error><Number>1</Number><Description>";
    for (int i = 0; i < kDeepLevels; ++i) {
        body += "<A>";
    }
    body += "deep";
    for (int i = 0; i < kDeepLevels; ++i) {
        body += "</A>";
    }
    return body + "</Description></Error>";
}

Scenario scenarioOf(std::string_view path) {
    for (const ScenarioPath& s : kScenarios) {
        if (path.starts_with(s.folder)) {
            return s.scenario;
        }
    }
    return Scenario::Good;
}

// Escapes the text but not the name, so text that already holds markup or entities must be
// appended without this helper.
std::string element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + escapeXml(text) + "</" + std::string(name) + ">";
}

// Normalises text for comparison with the book: "  12  main st " becomes "12 MAIN ST". Only the
// space character counts as blank; a string of spaces comes out empty.
std::string upper(std::string_view s) {
    std::string out;
    bool blank = true;  // runs of blanks read as one
    for (char c : s) {
        if (c == ' ') {
            if (!blank) {
                out += ' ';
            }
            blank = true;
            continue;
        }
        blank = false;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string errorElement(std::string_view number, std::string_view description) {
    return "<Error>" + element("Number", number) + element("Source", "Stand-in") +
           element("Description", description) + "<HelpFile/><HelpContext/></Error>";
}

// The two request parameters out of the form body (or the query).
struct Parameters {
    std::string api;
    std::string xml;
};

// The query is read only when the body is empty; the two are never merged. Names are compared
// exactly and before decoding, other names are ignored, and the last of a repeated name wins.
Parameters parametersOf(const net::ServedRequest& r) {
    Parameters p;
    const std::string_view source = r.body.empty() ? std::string_view(r.query) : r.body;
    size_t at = 0;
    while (at <= source.size()) {
        size_t end = source.find('&', at);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        const std::string_view pair = source.substr(at, end - at);
        const size_t eq = pair.find('=');
        // Without an equals sign eq is npos, so the whole pair becomes the name and the value
        // stays empty.
        const std::string_view name = pair.substr(0, eq);
        const std::string value =
            eq == std::string_view::npos ? std::string() : decodeQueryValue(pair.substr(eq + 1));
        if (name == "API") {
            p.api = value;
        } else if (name == "XML") {
            p.xml = value;
        }
        // After the last pair end is the source's size, so this steps one past it and ends the
        // loop, even for an empty source.
        at = end + 1;
    }
    return p;
}

// ---- International rates ---------------------------------------------------------------

struct Service {
    int id;
    std::string_view description;  // as the service writes it, markup escaped once
    std::string_view commitment;
    double base;
    double perPound;
    double maxWeight;  // pounds
};

constexpr Service kServices[] = {
    {1, "Priority Mail Express International&lt;sup&gt;&#8482;&lt;/sup&gt;", "3 - 5 business days",
     44.50, 6.25, 66},
    {2, "Priority Mail International&lt;sup&gt;&#174;&lt;/sup&gt;", "6 - 10 business days", 31.75,
     4.10, 66},
    {15, "First-Class Package International Service&lt;sup&gt;&#8482;&lt;/sup&gt;",
     "Varies by destination", 14.25, 3.60, 4},
};

std::string money(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Drops trailing zeros, so a limit of 66.0 reads "66" where money() would write "66.00".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string notes(std::string_view country, size_t pad) {
    std::string observations = "Items sent to " + std::string(country) +
                               " must be sealed.\nA customs form is needed for dutiable goods.";
    // The padding goes inside the element, so the Overlong scenario yields one very long field in
    // well-formed XML.
    observations.append(pad, ' ');
    return element("Prohibitions", "Coins; bank notes.\nPerishable food.") +
           element("Restrictions", "Medicines need a prescription.") + "<Observations>" +
           escapeXml(observations) + "</Observations>" +
           element("CustomsForms", "PS Form 2976 or 2976-A") +
           element("ExpressMail", "Country Code: " + upper(country).substr(0, 2)) +
           element("AreasServed", "All");
}

// Repeats the request's weight and mail type as sent; the price comes from the pounds the caller
// worked out.
std::string serviceElement(const Service& s, const std::string& xml, double pounds,
                           bool withMaxWeight) {
    std::string out = "<Service ID=\"" + std::to_string(s.id) + "\">";
    out += element("Pounds", elementText(xml, "Pounds"));
    out += element("Ounces", elementText(xml, "Ounces"));
    out += element("MailType", elementText(xml, "MailType"));
    out += element("Country", upper(elementText(xml, "Country")));
    // A started pound is charged in full: 1 pound 8 ounces is 1.5, rounded up to 2, so service 1
    // costs 44.50 + 2 * 6.25 = 57.00.
    out += element("Postage", money(s.base + s.perPound * std::ceil(pounds)));
    out += "<SvcCommitments>" + std::string(s.commitment) + "</SvcCommitments>";
    // The table's description is already escaped; passing it through element() would escape its
    // ampersands a second time.
    out += "<SvcDescription>" + std::string(s.description) + "</SvcDescription>";
    out += element("MaxDimensions", "Max. length 42\", max. length plus girth 79\"");
    if (withMaxWeight) {
        out += element("MaxWeight", number(s.maxWeight));
    }
    return out + "</Service>";
}

// A RootError stands directly under the response element, while a PackageError or an empty country
// puts the error inside Package, so a client meets both places.
std::string rateAnswer(const std::string& xml, Scenario scenario) {
    const std::string country = elementText(xml, "Country");
    if (scenario == Scenario::RootError) {
        return std::string(kDeclaration) + "<IntlRateResponse>" +
               errorElement("-2147218046", "Invalid Country Name") + "</IntlRateResponse>";
    }
    std::string out = std::string(kDeclaration) + "<IntlRateResponse><Package ID=\"0\">";
    if (scenario == Scenario::PackageError || country.empty()) {
        return out + errorElement("-2147219080", "Country Name is required.") +
               "</Package></IntlRateResponse>";
    }
    // atof gives 0 for missing or unreadable text, so a request without a weight is rated at zero
    // pounds and pays just the base price.
    const double pounds = std::atof(elementText(xml, "Pounds").c_str()) +
                          std::atof(elementText(xml, "Ounces").c_str()) / 16.0;
    const size_t pad = scenario == Scenario::Overlong ? kOverlongSize : 0;
    out += notes(country, pad);
    int listed = 0;
    for (const Service& s : kServices) {
        // A weight equal to the limit still qualifies. At 5 pounds service 15, with its limit of
        // 4, is left out; above 66 pounds the answer holds the notes and no service.
        if (pounds > s.maxWeight) {
            continue;
        }
        ++listed;
        // Counts listed services, not table rows: NoMaxWeight drops the element from the second
        // one listed and leaves the others intact.
        out += serviceElement(s, xml, pounds, !(scenario == Scenario::NoMaxWeight && listed == 2));
    }
    return out + "</Package></IntlRateResponse>";
}

// ---- Address validation ------------------------------------------------------------------

struct BookEntry {
    std::string_view street;
    std::string_view city;
    std::string_view state;
    std::string_view zip5;
    std::string_view zip4;
    bool needsUnit;  // found, but more is needed for a single delivery point
};

constexpr BookEntry kBook[] = {
    {"12 MAIN ST", "SPRINGFIELD", "IL", "62701", "1234", false},
    {"400 OAK AVE", "SPRINGFIELD", "IL", "62702", "5500", true},
    {"PO BOX 100", "SPRINGFIELD", "IL", "62705", "0100", false},
    {"1600 PENNSYLVANIA AVE NW", "WASHINGTON", "DC", "20500", "0003", false},
};

struct UnitWord {
    std::string_view word;
    std::string_view abbreviation;
};
constexpr UnitWord kUnits[] = {{"SUITE", "STE"}, {"APARTMENT", "APT"}, {"UNIT", "UNIT"}};

// Replaces only a leading word: "SUITE 5" becomes "STE 5". Text that starts with none of the words
// is returned unchanged.
std::string abbreviateUnit(std::string text) {
    for (const UnitWord& u : kUnits) {
        if (text.starts_with(u.word)) {
            return std::string(u.abbreviation) + text.substr(u.word.size());
        }
    }
    return text;
}

// Expects line and city already passed through upper(). The city or the ZIP code is enough to
// place an entry, and the state is not compared. The first match wins, and the pointer refers to
// the constant table, so it stays valid.
const BookEntry* lookUp(const std::string& line, const std::string& city, const std::string& zip5) {
    for (const BookEntry& e : kBook) {
        const bool placed = city == e.city || zip5 == e.zip5;
        // The added space keeps the match on a word boundary: "12 MAIN ST APT 2" matches "12 MAIN
        // ST", but "12 MAIN STREET" does not.
        const bool street = line == e.street || line.starts_with(std::string(e.street) + " ");
        if (placed && street) {
            return &e;
        }
    }
    return nullptr;
}

std::string verifyAnswer(const std::string& xml, Scenario scenario) {
    const std::string head = std::string(kDeclaration) + "<AddressValidateResponse>";
    const std::string tail = "</AddressValidateResponse>";
    if (scenario == Scenario::RootError) {
        return head + errorElement("80040B1A", "Authorization failure.") + tail;
    }
    const std::string line = upper(elementText(xml, "Address2"));
    const std::string city = upper(elementText(xml, "City"));
    const BookEntry* e = lookUp(line, city, elementText(xml, "Zip5"));
    std::string out = head + "<Address ID=\"0\">";
    if (scenario == Scenario::PackageError || e == nullptr) {
        return out + errorElement("-2147219401", "Address Not Found.  ") + "</Address>" + tail;
    }
    const std::string firm = upper(elementText(xml, "FirmName"));
    if (!firm.empty()) {
        out += element("FirmName", firm);
    }
    // What follows the matched street is the unit: "400 OAK AVE SUITE 5" leaves " SUITE 5",
    // upper() drops the leading blank and the result is "STE 5". lookUp guarantees that line is at
    // least as long as the street.
    std::string unit = abbreviateUnit(upper(line.substr(e->street.size())));
    if (unit.empty()) {
        // Address1 is consulted only when the street line carried no unit.
        unit = upper(elementText(xml, "Address1"));
    }
    if (!unit.empty()) {
        out += element("Address1", unit);
    }
    out += element("Address2", e->street) + element("City", e->city) + element("State", e->state) +
           element("Zip5", e->zip5) + element("Zip4", e->zip4);
    // Tested after the Address1 fallback, so a unit given in either place suppresses the note. The
    // address itself is returned in both cases.
    if (e->needsUnit && unit.empty()) {
        out += element("ReturnText",
                       "Default address: The address you entered was found but more "
                       "information is needed (such as an apartment, suite, or box number) to "
                       "match to a specific address.");
    }
    return out + "</Address>" + tail;
}

}  // namespace

// Finds the first opening tag written exactly as <name>, so one with attributes is not seen. A
// missing element, an unclosed one and an empty one all give an empty string.
std::string elementText(std::string_view xml, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const size_t begin = xml.find(open);
    if (begin == std::string_view::npos) {
        return {};
    }
    const size_t from = begin + open.size();
    const size_t end = xml.find(close, from);
    if (end == std::string_view::npos) {
        return {};
    }
    return decodeEntities(xml.substr(from, end - from));
}

net::Reply answer(const net::ServedRequest& request) {
    const Scenario scenario = scenarioOf(request.path);
    // These scenarios reply without looking at the parameters, so they behave alike for any API
    // name. The rest fall through and shape the answer further down.
    switch (scenario) {
        case Scenario::Fail500:
            return {.status = 500, .reason = "Internal Server Error", .body = "Server Error"};
        case Scenario::Huge:
            // The declaration is followed by blanks alone, so the body is large and has no root
            // element.
            return {.body = std::string(kDeclaration) + std::string(kHugeSize, ' ')};
        case Scenario::Redirect:
            return {.status = 302, .reason = "Found", .body = "Moved"};
        case Scenario::Garbage:
            // The explicit length keeps the leading zero byte, which would otherwise end the
            // literal at once.
            return {.body = std::string("\0\xff", 2) + "this is <not xml"};
        case Scenario::Deep:
            return {.body = deepAnswer()};
        case Scenario::BigHead:
            return {.body = "<Error/>",
                    .headers = std::vector<net::Header>(
                        kBigHeadLines, net::Header{"X-Padding", std::string(1024, 'p')})};
        default:
            break;
    }
    const Parameters p = parametersOf(request);
    net::Reply reply;
    // Checked before the API name, so the bare Error comes back whatever was asked, with no
    // response element around it.
    if (scenario == Scenario::BareError) {
        reply.body = std::string(kDeclaration) + errorElement("80040B19", "XML Syntax Error");
    } else if (p.api == "IntlRate") {
        reply.body = rateAnswer(p.xml, scenario);
    } else if (p.api == "Verify") {
        reply.body = verifyAnswer(p.xml, scenario);
    } else {
        reply.body = std::string(kDeclaration) +
                     errorElement("80040B1A", "API Authorization failure. " + p.api +
                                                  " is not a valid API name.");
    }
    // Rate answers with notes are already past this size through their padded Observations.
    // Shorter ones, such as address answers, get trailing blanks after the root element.
    if (scenario == Scenario::Overlong && reply.body.size() < kOverlongSize) {
        reply.body.append(kOverlongSize - reply.body.size(), ' ');
    }
    if (scenario == Scenario::CutShort) {
        // Halving the finished body loses its closing tags, so the XML ends midway.
        reply.body.resize(reply.body.size() / 2);
    }
    if (scenario == Scenario::Slow) {
        // The delay is handed over with the reply rather than slept here; the body is the same as
        // for Good.
        reply.delay = 5s;
    }
    return reply;
}

std::unique_ptr<net::LoopbackServer> start(uint16_t port) {
    return std::make_unique<net::LoopbackServer>(
        answer, net::ServerBounds{.maxHeadBytes = 16 * 1024, .maxBodyBytes = 64 * 1024}, port);
}

}  // namespace qm::webtools::standin

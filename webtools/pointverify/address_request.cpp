/*
 * Builds the query text for one attempt at an address. buildAddressRequest() lets chooseLines()
 * arrange the lines, passes the firm and both lines through the ampersand rule and the markup
 * escaping, and then has BuildXMLClass append the tags to one buffer. A refused value ends the
 * work before any tag is written. The attempt number comes from the caller; nothing is kept here
 * between attempts.
 */
#include "webtools/pointverify/address_request.hpp"

#include "webtools/exchange/text.hpp"

#include <algorithm>

namespace qm::webtools::pointverify {

namespace {

constexpr size_t kLineWidth = 74;
constexpr size_t kFirmWidth = 44;
constexpr size_t kCredentialWidth = 24;
// Seven characters. With its URL escape decoded it reads "&amp;", while a bare "&" would end the
// XML parameter of the query.
constexpr std::string_view kAmpersand = "%26amp;";

// Two full entries make 38 + 1 + 38 = 77 characters, so the last three can be lost in the cut.
std::string joined(std::string_view a, std::string_view b) {
    return cut(std::string(trimRight(a)) + " " + std::string(trimRight(b)), kLineWidth);
}

// A value as it goes into the request: ampersands by their rule, then the markup.
std::optional<std::string> requestValue(std::string_view text, size_t capacity,
                                        std::string& refusal) {
    // Ampersands go first: entities written by the escaping contain ampersands of their own, which
    // the replacement would otherwise rewrite.
    const auto replaced = replaceAmpersands(text, capacity, refusal);
    if (!replaced) {
        return std::nullopt;
    }
    return escapeXml(*replaced, false);
}

}  // namespace

bool isPostOfficeBox(std::string_view line) {
    // The blank after "PO" keeps a street such as "POPLAR AVE" from matching.
    return line.starts_with("PO ") || line.starts_with("P.O.");
}

LinesSent chooseLines(const AddressEntries& e, int attempt, bool algorithm) {
    LinesSent l;
    l.firm = cut(e.firm, kFirmWidth);
    const std::string_view a1 = trimRight(e.address1);
    const std::string_view a2 = trimRight(e.address2);
    // Without the algorithm the lines go out as entered, the same on each attempt.
    if (!algorithm) {
        l.line1 = a1;
        l.line2 = a2;
    } else if (a1.empty()) {
        l.line2 = a2;
    } else if (a2.empty()) {
        l.line2 = a1;
        // Tells placeAnswer() to bring the answer's second line back to the first.
        l.firstLineAlone = true;
    } else if (isPostOfficeBox(a1)) {
        // The box always goes in the second line, whichever entry held it.
        l.line1 = a2;
        l.line2 = a1;
    } else if (isPostOfficeBox(a2)) {
        // Later attempts send the box alone, in case the other line kept it from being found.
        if (attempt == 1) {
            l.line1 = a1;
        }
        l.line2 = a2;
    } else if (attempt == 1) {
        // For "Suite 5" and "12 Main St" the attempts send "12 Main St Suite 5", then "12 Main
        // St", then "Suite 5 12 Main St", each in the second line with the first left empty.
        l.line2 = joined(a2, a1);
    } else if (attempt == 2) {
        l.line2 = a2;
    } else {
        l.line2 = joined(a1, a2);
    }
    return l;
}

std::optional<std::string> replaceAmpersands(std::string_view text, size_t capacity,
                                             std::string& refusal) {
    const std::string_view t = trimRight(text);
    const size_t count = static_cast<size_t>(std::count(t.begin(), t.end(), '&'));
    if (count == 0) {
        return std::string(t);
    }
    // The size still includes the ampersands themselves, so the test is stricter than the result
    // by one character for each. With capacity 45, a text of 38 characters and one ampersand
    // passes (7 + 38 = 45) and becomes 44 long; one of 39 is refused.
    if (count * 7 + t.size() > capacity) {
        refusal =
            "Replacement of \"&\" creates excessively long target; replacement aborted "
            "for: \"" +
            std::string(t) + "\"";
        return std::nullopt;
    }
    std::string out;
    for (char c : t) {
        if (c == '&') {
            out += kAmpersand;
        } else {
            out += c;
        }
    }
    return out;
}

void BuildXMLClass::append(std::string& buffer, std::string_view text) const {
    buffer += text;
    if (addCrLfAfterEachNode) {
        buffer += "\r\n";
    }
    // The line breaks and the text already in the buffer count too. Once it is full, later tags
    // are lost.
    if (buffer.size() > kBuilderCapacity) {
        buffer.resize(kBuilderCapacity);
    }
}

void BuildXMLClass::OpenElement(std::string& buffer, std::string_view name,
                                std::string_view attribute1, std::string_view value1,
                                std::string_view attribute2, std::string_view value2) const {
    std::string tag = "<" + std::string(trimRight(name)) + " " + std::string(attribute1) + "=\"" +
                      std::string(trimRight(value1)) + "\"";
    // The attribute's name decides whether it is written; an empty value still gives a pair of
    // quotes.
    if (!attribute2.empty()) {
        tag += " " + std::string(attribute2) + "=\"" + std::string(trimRight(value2)) + "\"";
    }
    append(buffer, tag + ">");
}

void BuildXMLClass::AddElement(std::string& buffer, std::string_view name,
                               std::string_view value) const {
    // The value is written without escaping, so callers have to pass it escaped.
    append(buffer, "<" + std::string(name) + ">" + std::string(trimRight(value)) + "</" +
                       std::string(name) + ">");
}

void BuildXMLClass::CloseElement(std::string& buffer, std::string_view name) const {
    append(buffer, "</" + std::string(name) + ">");
}

BuiltRequest buildAddressRequest(const AddressEntries& e, const RequestOptions& o, int attempt) {
    BuiltRequest r;
    r.lines = chooseLines(e, attempt, o.algorithm);
    std::string refusal;
    const auto firm = requestValue(r.lines.firm, 45, refusal);
    // Each value is tried only if the one before it passed, so `refusal` describes the first that
    // failed, and a filled line2 proves that all three can be read.
    const auto line1 = firm ? requestValue(r.lines.line1, 75, refusal) : std::nullopt;
    const auto line2 = line1 ? requestValue(r.lines.line2, 75, refusal) : std::nullopt;
    if (!line2) {
        r.refusal = refusal;
        return r;
    }
    // These values bypass the ampersand rule and so cannot cause a refusal.
    const auto plain = [&](std::string_view v) { return escapeXml(trimRight(v)); };
    BuildXMLClass xml;
    xml.addCrLfAfterEachNode = o.lineBreaks;
    std::string buffer = "API=Verify&XML=";
    xml.OpenElement(buffer, "AddressValidateRequest", "USERID",
                    plain(cut(o.user, kCredentialWidth)), "PASSWORD",
                    plain(cut(o.password, kCredentialWidth)));
    xml.OpenElement(buffer, "Address", "ID", "0");
    if (!trimRight(e.firm).empty()) {
        xml.AddElement(buffer, "FirmName", *firm);
    }
    xml.AddElement(buffer, "Address1", *line1);
    xml.AddElement(buffer, "Address2", *line2);
    xml.AddElement(buffer, "City", plain(e.city));
    xml.AddElement(buffer, "State", plain(e.state));
    xml.AddElement(buffer, "Zip5", plain(e.zip5));
    xml.AddElement(buffer, "Zip4", plain(e.zip4));
    xml.CloseElement(buffer, "Address");
    xml.CloseElement(buffer, "AddressValidateRequest");
    r.query = std::move(buffer);
    return r;
}

}  // namespace qm::webtools::pointverify

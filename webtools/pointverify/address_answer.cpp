/*
 * Turns the fields of a parsed answer into a checked address and moves addresses between the
 * entries, the clipboard and the caller's record. scanAddressAnswer() collects the values and
 * placeAnswer() puts them on lines, guided by the LinesSent of the same attempt; the highlighting,
 * the clipboard text and acceptInto() then work from that checked address. The flag set by
 * entriesFromRecord() has to be kept until acceptInto(), which decides by it which names to write.
 */
#include "webtools/pointverify/address_answer.hpp"

#include "webtools/exchange/text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

namespace qm::webtools::pointverify {

namespace {

struct AnswerRule {
    std::string_view pattern;
    std::function<void(AddressAnswer&, const std::string&)> take;
};

// The table is built at the first call and shared afterwards. Text values are cut to the width
// noted at their member.
const std::vector<AnswerRule>& answerRules() {
    static const std::vector<AnswerRule> rules = {
        {".FIRMNAME", [](AddressAnswer& a, const std::string& v) { a.firm = cut(v, 44); }},
        {".ADDRESS1", [](AddressAnswer& a, const std::string& v) { a.address1 = cut(v, 44); }},
        {".ADDRESS2", [](AddressAnswer& a, const std::string& v) { a.address2 = cut(v, 44); }},
        {".CITY", [](AddressAnswer& a, const std::string& v) { a.city = cut(v, 15); }},
        {".STATE", [](AddressAnswer& a, const std::string& v) { a.state = cut(v, 2); }},
        {".ZIP5", [](AddressAnswer& a, const std::string& v) { a.zip5 = cut(v, 5); }},
        {".ZIP4", [](AddressAnswer& a, const std::string& v) { a.zip4 = cut(v, 4); }},
        {".NUMBER",
         [](AddressAnswer& a, const std::string& v) {
             // Text without a leading number gives 0, the same as an answer that brought no
             // number.
             a.errorNumber = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
         }},
        {".DESCRIPTION",
         [](AddressAnswer& a, const std::string& v) { a.description = cut(v, 149); }},
        {".RETURNTEXT", [](AddressAnswer& a, const std::string& v) { a.returnText = cut(v, 149); }},
    };
    return rules;
}

// The lines of a clipboard text split at CR LF: at most six, 40 characters each.
std::vector<std::string> clipboardLines(std::string_view text) {
    std::vector<std::string> lines;
    // A text ending in CR LF yields an empty last line, and an empty text yields one empty line.
    // What follows the sixth line is dropped.
    while (lines.size() < 6) {
        const size_t end = text.find("\r\n");
        lines.push_back(cut(text.substr(0, end), 40));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 2);
    }
    return lines;
}

std::string padded(std::string_view s, size_t width) {
    std::string out = cut(s, width);
    out.resize(width, ' ');
    return out;
}

}  // namespace

std::string zipText(std::string_view zip5, std::string_view zip4) {
    const std::string_view plus4 = trimRight(zip4);
    return std::string(trimRight(zip5)) + (plus4.empty() ? "" : "-" + std::string(plus4));
}

AddressAnswer scanAddressAnswer(const std::vector<ParsedField>& fields) {
    AddressAnswer a;
    for (const ParsedField& f : fields) {
        // The search goes on after a match, so when two field names contain the same pattern, the
        // later field's value replaces the earlier one.
        for (const AnswerRule& r : answerRules()) {
            if (contains(f.name, r.pattern)) {
                r.take(a, f.value);
            }
        }
    }
    // A firm name alone is enough to count as found; the error number and the two message texts do
    // not count.
    a.found = !(a.firm.empty() && a.address1.empty() && a.address2.empty() && a.city.empty() &&
                a.state.empty() && a.zip5.empty() && a.zip4.empty());
    return a;
}

std::string responseDescription(const AddressAnswer& a) {
    // The return text is tested before `found`, since it can come together with an address. An
    // address found with neither text gives an empty description.
    if (a.description.empty() && !a.returnText.empty()) {
        return "Default address: The address you entered was found but more information is "
               "needed...such as apt, suite, PO Box.";
    }
    if (a.description.empty() && !a.found) {
        // A readable answer without an address and without the service's word on why.
        return std::string(kNoAddress);
    }
    return a.description;
}

bool CheckedAddress::empty() const {
    return firm.empty() && address1.empty() && address2.empty() && city.empty() && state.empty() &&
           zip5.empty() && zip4.empty();
}

CheckedAddress placeAnswer(const AddressAnswer& a, const LinesSent& sent,
                           const AddressEntries& entries, int attempt) {
    CheckedAddress c;
    // The single line entered was sent in Address2, so its checked form is taken from there and
    // shown on the first line.
    if (sent.firstLineAlone) {
        c.address1 = a.address2;
    } else {
        c.address1 = a.address1;
        c.address2 = a.address2;
    }
    // The second attempt can leave address 1 out of the request. When the answer then has no first
    // line, the user's own is kept, so that a suite or building name is not lost from the result.
    if (attempt == 2 && a.address1.empty() && !trimRight(entries.address1).empty() && a.found) {
        c.address1 = cut(trimRight(entries.address1), 44);
    }
    c.firm = a.firm;
    c.city = a.city;
    c.state = a.state;
    c.zip5 = a.zip5;
    c.zip4 = a.zip4;
    return c;
}

Highlight highlightOf(const CheckedAddress& c, const AddressEntries& e) {
    const auto differs = [](std::string_view checked, std::string_view entry) {
        // A blank checked value never differs, so a field the service did not fill stays unmarked.
        // Trailing blanks are ignored too: "MAIN ST  " equals "Main St".
        return !trimRight(checked).empty() && !equalNoCase(trimRight(checked), trimRight(entry));
    };
    return {.address1 = differs(c.address1, e.address1),
            .address2 = differs(c.address2, e.address2),
            .city = differs(c.city, e.city),
            .zip5 = differs(c.zip5, e.zip5),
            .zip4 = differs(c.zip4, e.zip4)};
}

std::string clipboardText(const CheckedAddress& c) {
    std::vector<std::string> lines;
    const std::string_view firm = trimRight(c.firm);
    const std::string_view a1 = trimRight(c.address1);
    const std::string_view a2 = trimRight(c.address2);
    if (!firm.empty()) {
        lines.emplace_back(firm);
    }
    // One filled address line is written alone, without a blank line beside it. With both filled
    // or both empty, two lines are written.
    if (a1.empty() != a2.empty()) {
        lines.emplace_back(a1.empty() ? a2 : a1);
    } else {
        lines.emplace_back(a1);
        lines.emplace_back(a2);
    }
    lines.emplace_back(trimRight(c.city));
    lines.emplace_back(trimRight(c.state));
    lines.push_back(zipText(c.zip5, c.zip4));
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += (i > 0 ? "\r\n" : "") + lines[i];
    }
    return out;
}

FromClipboard entriesFromClipboard(const std::string& text) {
    FromClipboard r;
    const std::string t = cut(text, 300);
    if (t.empty()) {
        r.message = "The Clipboard is empty";
        r.title = "Copy From Clipboard";
        return r;
    }
    if (t.find("\r\n") == std::string::npos) {
        r.message = "The address lines are not delimited with a sCRLF";
        r.title = "Copy From Clipboard";
        return r;
    }
    const std::vector<std::string> lines = clipboardLines(t);
    // Counts from 1, and gives an empty text for a line that does not exist.
    const auto line = [&](size_t n) { return n >= 1 && n <= lines.size() ? lines[n - 1] : ""; };
    size_t n = 0;
    for (size_t i = std::min<size_t>(6, lines.size()); i >= 2; --i) {
        if (trimRight(lines[i - 1]).size() == 2) {
            n = i;
            break;
        }
    }
    // Without a state line the entries stay empty and no message is set.
    if (n == 0) {
        return r;
    }
    AddressEntries& e = r.entries;
    e.state = cut(line(n), 2);
    e.city = cut(line(n - 1), 15);
    if (n >= 3) {
        e.address2 = cut(line(n - 2), 38);
    }
    if (n > 3) {
        e.address1 = cut(line(n - 3), 38);
    }
    if (n > 4) {
        e.firm = cut(line(n - 4), 44);
    }
    if (n < 6) {
        const std::string zip = line(n + 1);
        e.zip5 = cut(zip, 5);
        // In "62701-1234" the ZIP+4 starts at index 6, after the hyphen. Nine digits without a
        // hyphen fill zip5 alone.
        if (zip.size() > 5 && zip.find('-') != std::string::npos) {
            e.zip4 = cut(zip.substr(std::min<size_t>(6, zip.size())), 4);
        }
    }
    return r;
}

AddressEntries entriesFromRecord(const AddressRecord& r, bool& companyFromRecord) {
    AddressEntries e;
    const std::string_view company = trimRight(r.companyName);
    const std::string_view first = trimRight(r.firstName);
    const std::string_view last = trimRight(r.lastName);
    const std::string_view mi = trimRight(r.mi);
    companyFromRecord = !company.empty();
    std::string name;
    // A company name wins over the person's name. "Ann", "B" and "Smith" become "Ann B. Smith"; if
    // first or last name is missing, the other stands alone, without the initial.
    if (companyFromRecord) {
        name = company;
    } else if (!first.empty() && !last.empty()) {
        name = std::string(first) + " " + (mi.empty() ? std::string() : std::string(mi) + ". ") +
               std::string(last);
    } else {
        name = first.empty() ? last : first;
    }
    e.firm = cut(name, 44);
    e.address1 = cut(trimRight(r.address1), 38);
    e.address2 = cut(trimRight(r.address2), 38);
    e.city = cut(trimRight(r.city), 15);
    e.state = cut(trimRight(r.stateProvince), 2);
    const std::string_view zip = r.postalCode;
    e.zip5 = cut(trimRight(zip.substr(0, std::min<size_t>(5, zip.size()))), 5);
    // "62701-1234" and "627011234" both give "1234". The length test below is needed because
    // substr() throws when it starts beyond the end.
    const size_t from = zip.find('-') != std::string_view::npos ? 6 : 5;
    e.zip4 = from < zip.size() ? cut(trimRight(zip.substr(from, 4)), 4) : std::string();
    return e;
}

int32_t acceptInto(AddressRecord& r, const CheckedAddress& c, bool companyFromRecord) {
    // The firm field may have been filled with a person's name. In that case the name goes back to
    // its own members in capitals, and the company name is blanked rather than given a copy of it.
    if (companyFromRecord || trimRight(r.lastName).empty()) {
        r.companyName = padded(trimRight(c.firm), 48);
    } else {
        r.lastName = upperCase(r.lastName);
        r.firstName = upperCase(r.firstName);
        r.mi = upperCase(r.mi);
        r.companyName = padded("", 48);
    }
    r.address1 = padded(trimRight(c.address1), 48);
    r.address2 = padded(trimRight(c.address2), 48);
    r.city = padded(trimRight(c.city), 28);
    r.stateProvince = padded(trimRight(c.state), 28);
    r.postalCode = padded(zipText(c.zip5, c.zip4), 11);
    // Judged on the record as just written; a name or a postal code alone does not count as an
    // address.
    const bool left = !(trimRight(r.address1).empty() && trimRight(r.address2).empty() &&
                        trimRight(r.city).empty() && trimRight(r.stateProvince).empty());
    return left ? 2 : 0;
}

}  // namespace qm::webtools::pointverify

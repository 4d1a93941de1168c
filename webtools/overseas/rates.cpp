/*
 * Writes the rate request as text and turns the parsed answer into service rows and notes. The
 * scan is one pass over the fields in their order: each field first sets the current service from
 * its name, then is tried as an error, as a note or echoed input, and last as a value of that
 * service. One ScanState carries the half-built row and the flags of what has been taken, so the
 * order of the fields matters. A row joins the answer only when its maximum weight arrives.
 */
#include "webtools/overseas/rates.hpp"

#include "webtools/exchange/text.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

namespace qm::webtools::overseas {

namespace {

constexpr size_t kNoteWidth = 10000;
constexpr size_t kCredentialWidth = 24;
constexpr size_t kRowTextWidth = 100;

// The value goes in as it stands, so a caller with free text escapes it first.
std::string tag(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}

// Where the scan stands within one answer.
struct ScanState {
    RateAnswer answer;
    // One flag for each entry of kAnswerRules, at the same index; rowFlags stands in the same way
    // to rowRules(). A longer table needs a longer array.
    std::array<bool, 10> answerFlags{};  // the notes and the four echoed inputs, once each
    std::string qualifier;               // "\"1\"" with its quotes, or empty
    std::string rowOf;                   // the service whose values the row holds
    ServiceRow row;
    std::array<bool, 5> rowFlags{};
};

// The notes and the echoed inputs: the first of each in the answer counts.
struct AnswerRule {
    std::string_view pattern;
    int note;  // -1: taken and dropped
};
constexpr AnswerRule kAnswerRules[] = {
    {".PROHIBITIONS", Prohibitions},
    {".RESTRICTIONS", Restrictions},
    {".OBSERVATIONS", Observations},
    {".CUSTOMSFORMS", CustomsForms},
    {".EXPRESSMAIL", ExpressMail},
    {".AREASSERVED", AreasServed},
    {".POUNDS", -1},
    {".OUNCES", -1},
    {".MAILTYPE", -1},
    {".COUNTRY", -1},
};

// The values of one service, behind its qualifier; MaxWeight finishes the row.
struct RowRule {
    std::string_view pattern;
    std::function<void(ServiceRow&, const std::string&)> take;
};
// A service's other values must come before its .MAXWEIGHT, since that one closes the row. Postage
// that is not a number reads as 0.
const std::vector<RowRule>& rowRules() {
    static const std::vector<RowRule> rules = {
        {".POSTAGE", [](ServiceRow& r, const std::string& v) { r.postage = std::atof(v.c_str()); }},
        {".SVCCOMMITMENTS",
         [](ServiceRow& r, const std::string& v) { r.commitment = cut(v, kRowTextWidth); }},
        {".SVCDESCRIPTION",
         [](ServiceRow& r, const std::string& v) {
             // Tags are taken out before the cut, so they use up none of the width and are never
             // cut in half.
             r.description = cut(withoutTags(v), kRowTextWidth);
         }},
        {".MAXDIMENSIONS",
         [](ServiceRow& r, const std::string& v) { r.dimensions = cut(v, kRowTextWidth); }},
        {".MAXWEIGHT",
         [](ServiceRow& r, const std::string& v) { r.maxWeight = cut(v, kRowTextWidth); }},
    };
    return rules;
}
// The index of .MAXWEIGHT in rowRules(); it has to follow that rule if the table is reordered.
constexpr size_t kFinishingRule = 4;

// From a name such as PACKAGE.SERVICE ID="1".POSTAGE this keeps "1" with both quotes. The quotes
// keep service 1 from matching service 11 when the row patterns are appended. A name without a
// service clears the qualifier, so its field reaches no row.
void takeQualifier(ScanState& s, const std::string& name) {
    static constexpr std::string_view kService = ".SERVICE ID=\"";
    const size_t at = name.find(kService);
    if (at == std::string::npos) {
        s.qualifier.clear();
        return;
    }
    const size_t open = at + kService.size() - 1;
    const size_t close = name.find('"', open + 1);
    if (close != std::string::npos) {
        s.qualifier = name.substr(open, close - open + 1);
    }
}

// An error description: inside any element, directly under the root (no leading dot), or an
// answer that is an Error element itself.
bool isErrorDescription(const std::string& name, const std::string& rootTag) {
    return contains(name, ".ERROR.DESCRIPTION") || name.starts_with("ERROR.DESCRIPTION") ||
           (rootTag == "ERROR" && name == "DESCRIPTION");
}

// True means the field is used up. A repeat of one already taken is not, and goes on to
// takeRowField().
bool takeAnswerField(ScanState& s, const ParsedField& f) {
    for (size_t i = 0; i < std::size(kAnswerRules); ++i) {
        if (!s.answerFlags[i] && contains(f.name, kAnswerRules[i].pattern)) {
            s.answerFlags[i] = true;
            if (kAnswerRules[i].note >= 0) {
                s.answer.notes[static_cast<size_t>(kAnswerRules[i].note)] = formatNote(f.value);
            }
            return true;
        }
    }
    return false;
}

void finishRow(ScanState& s) {
    // The quotes come off here: "1" is three characters long and leaves 1. rowOf is never empty,
    // as takeRowField() returns early without a qualifier.
    s.row.id = cut(s.rowOf.substr(1, s.rowOf.size() - 2), 5);
    // Counted before the row is added: with 0 rows the style is 1, with 1 row 2, with 2 rows 1
    // again.
    s.row.style = s.answer.rows.size() % 2 == 0 ? 1 : 2;
    s.answer.rows.push_back(std::move(s.row));
    s.row = ServiceRow();
    s.rowFlags = {};
}

void takeRowField(ScanState& s, const ParsedField& f) {
    if (s.qualifier.empty()) {
        return;
    }
    if (s.qualifier != s.rowOf) {
        // Another service: what the last one left unfinished (no MaxWeight) is dropped, so it
        // never lands in this service's row.
        s.rowOf = s.qualifier;
        s.row = ServiceRow();
        s.rowFlags = {};
    }
    const std::vector<RowRule>& rules = rowRules();
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!s.rowFlags[i] && contains(f.name, s.qualifier + std::string(rules[i].pattern))) {
            s.rowFlags[i] = true;
            rules[i].take(s.row, f.value);
            if (i == kFinishingRule) {
                finishRow(s);
            }
            return;
        }
    }
}

}  // namespace

std::string buildRateRequest(const RateQuery& q) {
    // Cut before escaping, so the 24 characters are the user's own and no entity is split; "&"
    // counts as one though it is sent as "&amp;".
    const std::string user = escapeXml(cut(trimRight(q.user), kCredentialWidth));
    const std::string password = escapeXml(cut(trimRight(q.password), kCredentialWidth));
    return "API=IntlRate&XML=<IntlRateRequest%20USERID=\"" + user + "\"%20PASSWORD=\"" + password +
           "\"><Package%20ID=\"0\">" + tag("Pounds", std::to_string(q.pounds)) +
           tag("Ounces", std::to_string(q.ounces)) +
           tag("MailType", escapeXml(trimRight(q.mailType))) +
           tag("Country", escapeXml(trimRight(q.country))) + "</Package></IntlRateRequest>";
}

RateAnswer scanRateAnswer(const cParseXML& parsed) {
    ScanState s;
    for (const ParsedField& f : parsed.fields()) {
        takeQualifier(s, f.name);
        if (isErrorDescription(f.name, parsed.rootTag())) {
            s.answer.error =
                "An error was encountered attempting to get rate info.\n\nThe "
                "error is: " +
                std::string(trimRight(f.value));
            // The scan ends here: finished rows stay in the answer, an unfinished one is dropped.
            break;
        }
        if (!takeAnswerField(s, f)) {
            takeRowField(s, f);
        }
    }
    return std::move(s.answer);
}

std::string withoutTags(std::string_view text) {
    const auto letter = [&](size_t i) {
        return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The place where a tag's name would start, past the slash of a closing tag. In
        // "a<sup>b</sup>" the name is at 2, then at 9, and the result is "ab"; in "< 4" a blank
        // stands there, so the "<" is kept.
        const size_t name = i + 1 < text.size() && text[i + 1] == '/' ? i + 2 : i + 1;
        const size_t end = text.find('>', i);
        if (text[i] == '<' && letter(name) && end != std::string_view::npos) {
            i = end;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string formatNote(std::string_view value) {
    const std::string_view v = trimRight(value);
    std::string out;
    for (size_t i = 0; i < v.size() && out.size() < kNoteWidth; ++i) {
        out += v[i];
        // "a\nb" becomes "a\n\r\nb". A blank, a control character or the end of the note after the
        // line feed adds nothing.
        if (v[i] == '\n' && i + 1 < v.size() && v[i + 1] >= '!' && v[i + 1] <= '~') {
            out += "\r\n";
        }
    }
    // The last step of the loop can overshoot: from 9999 characters, a line feed and its CR LF
    // make 10002.
    return cut(out, kNoteWidth);
}

}  // namespace qm::webtools::overseas

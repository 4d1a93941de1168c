/*
 * Turns an answer into depth-stamped records and path-named fields in one pass from "<" to ">".
 * Parse walks the text, and addEntry files each tag or element text. In the newer form addEntry
 * keeps path_ current and adds the field at once; in the older form it only records, and
 * fieldsFromRecords replays the records after the scan. Both ways rely on document order, because
 * path_ holds just the latest tag seen at each depth.
 */
#include "webtools/exchange/parse_xml.hpp"

#include "webtools/exchange/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qm::webtools {

namespace {

constexpr int32_t kPathLevels = kAnswerDepthLimit;
constexpr size_t kUnlimited = std::string::npos;

// What differs between the two forms; everything else is shared.
struct FormRules {
    size_t recordWidth;
    size_t fieldNameWidth;
    size_t fieldValueWidth;
    size_t pathWidth;
    size_t answerWidth;
    bool startAfterLastDeclaration;
    // Depth of the root tag. Names are built from level 1, so 0 keeps the root out of every name
    // and 1 puts it first.
    int32_t rootDepth;
    bool emptyElements;
    bool startStructure;
    bool tagBreaksToSpace;
    bool alwaysRecords;
    // Needs alwaysRecords as well, since the fields are then built from the records.
    bool fieldsAfterScan;
};

// The rows stand in the order of the ParserForm enumerators, because rulesOf uses the enumerator's
// value as index.
constexpr FormRules kFormRules[] = {
    // Older
    {.recordWidth = 10000,
     .fieldNameWidth = 255,
     .fieldValueWidth = 10000,
     .pathWidth = 50,
     .answerWidth = 64000,
     .startAfterLastDeclaration = false,
     .rootDepth = 0,
     .emptyElements = false,
     .startStructure = false,
     .tagBreaksToSpace = true,
     .alwaysRecords = true,
     .fieldsAfterScan = true},
    // Newer
    {.recordWidth = 128000,
     .fieldNameWidth = 500,
     .fieldValueWidth = 128000,
     .pathWidth = 255,
     .answerWidth = kUnlimited,
     .startAfterLastDeclaration = true,
     .rootDepth = 1,
     .emptyElements = true,
     .startStructure = true,
     .tagBreaksToSpace = false,
     .alwaysRecords = false,
     .fieldsAfterScan = false},
};

const FormRules& rulesOf(ParserForm f) {
    return kFormRules[static_cast<size_t>(f)];
}

std::string upper(std::string_view s, size_t width) {
    std::string out(s.substr(0, std::min(width, s.size())));
    for (char& c : out) {
        // The cast matters: toupper is undefined for the negative values that bytes above 127 can
        // have as plain char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Every run of CR and LF characters becomes one space.
std::string breaksToSpace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            // Skips to the last break of the run, so "a\r\n\r\nb" gives "a b" with a single space.
            while (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n')) {
                ++i;
            }
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

// Expects a code point of at most 0x10FFFF, which referenceOf checks. For 0xE9 the second branch
// writes 0xC0|3 and 0x80|0x29, the bytes C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character a reference body ("#38", "#x26", "amp") stands for; false when none.
bool referenceOf(std::string_view body, std::string& out) {
    struct Named {
        std::string_view name;
        char c;
    };
    static constexpr Named kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const Named& n : kNamed) {
        if (equalNoCase(body, n.name)) {
            out += n.c;
            return true;
        }
    }
    if (body.size() < 2 || body[0] != '#') {
        return false;
    }
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    uint32_t cp = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so the comparison with the end
    // refuses "#38x". Overflow shows in ec, and zero is refused too.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || cp == 0 ||
        cp > 0x10FFFF) {
        return false;
    }
    appendUtf8(out, cp);
    return true;
}

}  // namespace

std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const size_t semi = text.find(';', i + 1);
            // At most nine characters may stand between "&" and ";", enough for "&#x10FFFF;". On
            // success i moves to the semicolon, so decoded characters are never scanned again.
            if (semi != std::string_view::npos && semi - i <= 10 &&
                referenceOf(text.substr(i + 1, semi - i - 1), out)) {
                i = semi;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void cParseXML::Kill() {
    answer_.clear();
    rootTag_.clear();
    records_.clear();
    fields_.clear();
    path_.clear();
}

void cParseXML::Parse(std::string_view answer) {
    const FormRules& rules = rulesOf(form_);
    Kill();
    // One slot more than the levels, so that a depth serves directly as index.
    path_.assign(kPathLevels + 1, std::string());
    const std::string_view text = trimRight(answer);
    answer_ = cut(text, rules.answerWidth);

    const size_t declaration = rules.startAfterLastDeclaration ? text.rfind("?>") : text.find("?>");
    size_t p = declaration == std::string_view::npos ? 0 : declaration + 2;
    // d is the depth of the element now open; it starts one above the root, whose opening tag
    // raises it to rootDepth.
    int32_t d = rules.rootDepth - 1;
    int consecutiveOpen = 0;
    std::string previousTag;
    for (;;) {
        const size_t lt = text.find('<', p);
        if (lt == std::string_view::npos) {
            break;
        }
        const bool closing = lt + 1 < text.size() && text[lt + 1] == '/';
        consecutiveOpen = closing ? 0 : consecutiveOpen + 1;
        const size_t gt = text.find('>', lt + 1);
        // A tag without ">" ends the scan, but what was gathered so far stays and the older form
        // still builds its fields.
        if (gt == std::string_view::npos) {
            break;
        }
        std::string t(text.substr(lt + 1, gt - lt - 1));
        if (rules.tagBreaksToSpace) {
            t = breaksToSpace(t);
        }
        // At the second opening tag in a row previousTag is the parent. For "<A><B>" this adds a
        // text "start.structure.A" at depth 2, hence a field named "A".
        if (rules.startStructure && consecutiveOpen >= 2) {
            addEntry(d + 1, cut("start.structure." + upper(previousTag, kUnlimited), 100), false);
        }
        previousTag = cut(t, 100);
        // An element closed in its own tag leaves d alone. Its tag goes in at d + 1 and an empty
        // text at d + 2, so the field's name includes the tag.
        if (!t.empty() && t.back() == '/') {
            if (rules.emptyElements) {
                if (t.size() > 1) {
                    t.pop_back();
                }
                addEntry(d + 1, t, true);
                addEntry(d + 2, "", false);
            }
            p = gt + 1;
            continue;
        }
        // Only the slash counts here; the closing name is not compared with the opening one.
        if (closing) {
            --d;
        } else {
            ++d;
            if (rootTag_.empty()) {
                rootTag_ = upper(t, kUnlimited);
            }
            addEntry(d, t, true);
        }
        const size_t next = text.find('<', gt + 1);
        if (next == std::string_view::npos) {
            break;
        }
        // Only text between an opening tag and a closing tag directly after it is kept, so blanks
        // between elements give no entry, while "<B></B>" gives an empty text. In
        // "<A><B>x</B></A>" the value x is named "A.B" in the newer form and "B" in the older.
        if (!closing && next + 1 < text.size() && text[next + 1] == '/') {
            std::string data(text.substr(gt + 1, next - gt - 1));
            if (dataBreaksToSpace && form_ == ParserForm::Older) {
                data = breaksToSpace(data);
            }
            addEntry(d + 1, decodeEntities(data), false);
        }
        p = next;
    }
    if (rules.fieldsAfterScan) {
        fieldsFromRecords();
    }
}

void cParseXML::addEntry(int32_t depth, std::string_view text, bool tag) {
    const FormRules& rules = rulesOf(form_);
    if (rules.alwaysRecords || displayResponseTree) {
        records_.push_back({depth, cut(text, rules.recordWidth), tag});
    }
    if (rules.fieldsAfterScan) {
        return;
    }
    if (tag) {
        // A skipped tag leaves its slot empty but its dot remains: with qualifierStartLevel 1 the
        // newer form names "A.B" as ".B". The upper bound keeps the index inside path_.
        if (depth > qualifierStartLevel && depth <= kPathLevels) {
            path_[static_cast<size_t>(depth)] = upper(text, rules.pathWidth);
        }
    } else {
        addField(depth, text);
    }
}

void cParseXML::addField(int32_t depth, std::string_view text) {
    const FormRules& rules = rulesOf(form_);
    std::string name;
    // A text lies one level below its tag, so the name ends at depth - 1 and leftovers from deeper
    // elements are not read. Text directly in an older-form root has depth 1 and gets an empty
    // name.
    const int32_t last = std::min(depth - 1, kPathLevels);
    for (int32_t k = 1; k <= last; ++k) {
        if (k > 1) {
            name += '.';
        }
        name += path_[static_cast<size_t>(k)];
    }
    fields_.push_back({cut(name, rules.fieldNameWidth), cut(text, rules.fieldValueWidth)});
}

void cParseXML::fieldsFromRecords() {
    const FormRules& rules = rulesOf(form_);
    for (const ParsedRecord& r : records_) {
        if (r.tag) {
            // The older form's root has level 0 and must not enter the path.
            if (r.level >= 1 && r.level <= kPathLevels && r.level > qualifierStartLevel) {
                path_[static_cast<size_t>(r.level)] = upper(r.value, rules.pathWidth);
            }
        } else {
            addField(r.level, r.value);
        }
    }
}

}  // namespace qm::webtools

/*
 * Finds tags, elements and attribute pairs in XML text held as views, and checks names and values.
 * Positions are 1-based with both ends included and 0 means none; small helpers turn them into
 * 0-based ranges cut to the text. FindElement drives a content scan: FindStartTag fills the
 * ContentScan, FindClosingTag finds the matching end, and the content and remainder spans are set
 * so that either can be scanned next. IdentifyTag stands apart and classifies one tag at the head
 * of a text. The attribute methods share a list, an end and a cursor, so FirstAttrib must precede
 * NextAttrib.
 */
#include "markupstore/src/scanner.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/split_string.hpp"
#include "markupstore/src/text_search.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

constexpr std::array<std::string_view, 4> kWrapNames = {"QMK-WRAP:Envelope", "QMK-WRAP:Body",
                                                        "QMK-WRAP:Identifier", "QMK-WRAP:Details"};
constexpr std::array<std::string_view, 2> kWrapParts = {"QMK-WRAP:Identifier", "QMK-WRAP:Details"};
constexpr std::string_view kIdentEnvelope = "QMK-IDENT:Envelope";

// The character at a 1-based position; NUL outside the text.
char at(std::string_view text, int32_t pos) {
    // Position 0 would pass the size test and index before the text, so the lower bound is tested
    // too.
    return pos >= 1 && static_cast<size_t>(pos) <= text.size() ? text[pos - 1] : '\0';
}

// The span first..last cut to the text, as 0-based [begin, end); empty when it holds nothing.
struct Range {
    size_t begin = 0;
    size_t end = 0;
};

Range rangeOf(std::string_view text, int32_t first, int32_t last) {
    // In a text of 5 characters, 3..9 becomes [2, 5), while 6..9 starts past the end and gives the
    // empty [0, 0).
    if (first < 1 || last < first || static_cast<size_t>(first) > text.size()) {
        return {};
    }
    return {static_cast<size_t>(first) - 1, std::min(text.size(), static_cast<size_t>(last))};
}

// The characters first..last, cut to the text.
std::string_view span(std::string_view text, int32_t first, int32_t last) {
    const Range r = rangeOf(text, first, last);
    return text.substr(r.begin, r.end - r.begin);
}

std::string cut(std::string_view s, size_t width) {
    return std::string(s.substr(0, std::min(s.size(), width)));
}

// First occurrence of what within the span, as a position; 0 when none lies wholly inside.
int32_t findIn(std::string_view text, std::string_view what, int32_t first, int32_t last) {
    // An empty what is found at first without a look at the span.
    if (what.empty()) {
        return first;
    }
    const Range r = rangeOf(text, first, last);
    const size_t p = findText(text.substr(r.begin, r.end - r.begin), what);
    // The hit counts from the start of the span: with first = 4 and a hit at index 2, the position
    // is 3 + 2 + 1 = 6.
    return p == std::string_view::npos ? 0 : static_cast<int32_t>(r.begin + p) + 1;
}

bool inList(std::string_view name, auto const& list) {
    // Trailing blanks are dropped before the comparison; leading blanks and a difference in case
    // still make it fail.
    const std::string_view n = rt::clipView(name);
    return std::find(list.begin(), list.end(), n) != list.end();
}

}  // namespace

bool cXmlScanner::IsAllBlank(std::string_view text, int32_t first, int32_t last) {
    // This comes before the bounds test, so an empty span just past the end of the text still
    // counts as blank.
    if (first > last) {
        return true;
    }
    // A position outside the text holds no blank.
    if (first < 1 || static_cast<size_t>(last) > text.size()) {
        return false;
    }
    const char* p = text.data() + (first - 1);
    const char* const end = text.data() + last;
    while (p != end && *p == ' ') {
        ++p;
    }
    return p == end;
}

bool cXmlScanner::StartsWithLetter(std::string_view text) {
    const std::string_view t = rt::clipView(text);
    return !t.empty() && IsLetter(t.front());
}

int32_t cXmlScanner::FindLessThan(std::string_view text, int32_t first, int32_t last) {
    return findIn(text, "<", first, last);
}

bool cXmlScanner::IsWrapName(std::string_view name, bool partsOnly) {
    return partsOnly ? inList(name, kWrapParts) : inList(name, kWrapNames);
}

bool cXmlScanner::IsIdentEnvelopeName(std::string_view name) {
    return rt::clipView(name) == kIdentEnvelope;
}

bool cXmlScanner::IsReservedName(std::string_view name) {
    return IsWrapName(name, false) || IsIdentEnvelopeName(name);
}

// ---- Attribute pairs --------------------------------------------------------------------

bool cXmlScanner::FirstAttrib(std::string_view attributes, AttribPair& pair) {
    // The list is kept as a view, so the caller's text must stay alive and unchanged until the
    // last NextAttrib.
    M_ATTRSTR = attributes;
    M_ATTR_E = static_cast<int32_t>(rt::clipView(attributes).size());
    M_ATTR_CURRX = 1;
    return NextAttrib(pair);
}

bool cXmlScanner::NextAttrib(AttribPair& pair) {
    // The pair is reset first, so nothing of the previous pair survives an error or the end of the
    // list.
    pair = AttribPair{};
    std::string_view name;
    std::string_view value;
    pair.ERRCODE = nextPair(name, value);
    pair.ATTRNAME = cut(name, kAttrNameWidth);
    // A value that was read has at least its two quotes, so an empty one can only mean the end of
    // the list or an error; ERRCODE tells the two apart.
    if (pair.ERRCODE != 0 || value.empty()) {
        return false;
    }
    // The cut touches the stored copy alone: the cursor has already moved past the whole value.
    pair.ATTRVALUE = cut(value, kAttrValueWidth);
    return true;
}

// The next pair as views into the list: empty views with 0 at the end of the list, else the
// pair's error code (the name stays when only the value is wrong).
int32_t cXmlScanner::nextPair(std::string_view& name, std::string_view& value) {
    if (M_ATTR_CURRX > M_ATTR_E || IsAllBlank(M_ATTRSTR, M_ATTR_CURRX, M_ATTR_E)) {
        return 0;
    }
    if (!ReadAttribName(name)) {
        return kNoNameBeforeEquals;
    }
    if (!ReadAttribValue(value)) {
        return kNoQuotedValue;
    }
    return 0;
}

// Every element's list passes here: the list is read by index, its end already cut to M_ATTR_E.
bool cXmlScanner::ReadAttribName(std::string_view& name) {
    const std::string_view text = M_ATTRSTR.substr(0, static_cast<size_t>(M_ATTR_E));
    size_t i = static_cast<size_t>(M_ATTR_CURRX) - 1;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    // The cursor stays on the first character of the name if no '=' is found.
    M_ATTR_CURRX = static_cast<int32_t>(i) + 1;
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] == '=') {
            name = text.substr(i, j - i);
            // Index j is position j + 1, so j + 2 is the character after '='. In id="7" the '='
            // has index 2 and the cursor becomes 4, the opening quote.
            M_ATTR_CURRX = static_cast<int32_t>(j) + 2;
            return true;
        }
        // A blank ends the search, so a pair written with a blank before its '=' is refused.
        if (IsBlank(text[j])) {
            return false;
        }
    }
    return false;
}

bool cXmlScanner::ReadAttribValue(std::string_view& value) {
    // At the end of the list this yields NUL, which fails the quote test.
    const char quote = at(M_ATTRSTR, M_ATTR_CURRX);
    if (quote != '"' && quote != '\'') {
        return false;
    }
    // Only the same kind of quote closes the value, so 'a"b' is one value.
    const int32_t close =
        findIn(M_ATTRSTR, std::string_view(&quote, 1), M_ATTR_CURRX + 1, M_ATTR_E);
    if (close == 0) {
        return false;
    }
    // Both quotes stay in the value. In id="7" they stand at 4 and 6, the value is "7" with its
    // quotes, and the cursor moves to 7, past the end.
    value = span(M_ATTRSTR, M_ATTR_CURRX, close);
    M_ATTR_CURRX = close + 1;
    return true;
}

// Checked on views alone: every element that is built passes here.
bool cXmlScanner::ValidAttribList(std::string_view attributes) {
    const size_t clipped = rt::clipView(attributes).size();
    if (clipped > kAttribListMax) {
        return false;
    }
    // This takes over the instance's cursor, so it ends any scan begun with FirstAttrib. The
    // length was checked before, which keeps the cast to int32_t in range.
    M_ATTRSTR = attributes;
    M_ATTR_E = static_cast<int32_t>(clipped);
    M_ATTR_CURRX = 1;
    // Each pair read moves the cursor forward, so the loop ends at the first error or at the end
    // of the list.
    for (;;) {
        std::string_view name;
        std::string_view value;
        if (const int32_t error = nextPair(name, value); error != 0) {
            return false;
        }
        if (value.empty()) {
            return true;
        }
    }
}

// ---- Names and values -------------------------------------------------------------------

bool cXmlScanner::ValidTagName(std::string_view name) {
    const std::string_view n = rt::clipView(name);
    // The limit of 60 is tighter than the 128 characters that a scan stores, so a name can be
    // scanned and still be refused here. A leading blank fails the letter test.
    if (n.empty() || n.size() > kTagNameMax || !IsLetter(n.front())) {
        return false;
    }
    common::cSplitString words;
    words.Split(n, 0);
    return words.NF() == 1;
}

bool cXmlScanner::ValidValue(std::string_view value) {
    // The scanner knows no entities, so either character in a value would be taken for markup when
    // read back. An empty value passes.
    return value.find_first_of("<>") == std::string_view::npos;
}

// ---- Elements in a span -----------------------------------------------------------------

namespace {

// A start tag whose name ends in one '/' is a bare empty-element tag that the reader's
// rewrite passed over (after a "/>" that ends none on its line). Its element would be written
// as such a tag at the head of a line, where it is rewritten and reads back as another
// element, so it is refused. A run of slashes is never rewritten and stays part of the name.
bool endsInBareTagSlash(std::string_view name) {
    // The name "br/" is refused, while "br//" and a lone "/" are not.
    return name.size() >= 2 && name.back() == '/' && name[name.size() - 2] != '/';
}

}  // namespace

bool cXmlScanner::FindStartTag(ContentScan& scan) {
    const std::string_view text = scan.XMLSTR;
    const int32_t lt = FindLessThan(text, scan.INX_B, scan.INX_E);
    if (lt == 0) {
        // Text is reported by IDENTCODE together with a false result, and FindElement turns that
        // into success. The error exits below leave IDENTCODE as it came in, so a scan that is
        // used again must not still carry kScanText.
        scan.IDENTCODE = kScanText;
        scan.VAL_B = scan.INX_B;
        scan.VAL_E = scan.INX_E;
        scan.VALLNG = scan.VAL_E - scan.VAL_B + 1;
        return false;
    }
    const int32_t nameB = lt + 1;
    if (nameB > scan.INX_E || !IsLetter(at(text, nameB))) {
        scan.ERRSUBCODE = kNoLetterAfterLess;
        scan.ERRINX = nameB;
        return false;
    }
    // The name runs to a blank or '>'; past the text's end there is neither.
    const size_t stop = std::min(text.size(), static_cast<size_t>(scan.INX_E));
    size_t i = static_cast<size_t>(nameB) - 1;
    for (; i < stop; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '>') {
            break;
        }
        if (c == '<') {
            scan.ERRSUBCODE = kLessInName;
            scan.ERRINX = static_cast<int32_t>(i) + 1;
            return false;
        }
    }
    // For <ab c="1"> scanned as 1..10, p is 4, the blank, and the name is 2..3. When the name
    // fills the span, p is one past its end.
    const int32_t p = i < stop ? static_cast<int32_t>(i) + 1 : scan.INX_E + 1;
    const std::string_view name = span(text, nameB, p - 1).substr(0, kScannedNameWidth);
    scan.NAME.assign(name);
    // Clipping the name's tail never takes a backslash away.
    if (name.find('\\') != std::string_view::npos) {
        scan.ERRSUBCODE = kBackslashInName;
        scan.ERRINX = nameB;
        return false;
    }
    // The span is tested first, because at() looks at the whole text and could see a '>' beyond
    // the span.
    if (p <= scan.INX_E && at(text, p) == '>') {
        scan.STARTTAG_B = lt;
        scan.STARTTAG_E = p;
        scan.CONT_B = p + 1;
        scan.ATTRIBUTE.clear();
        return true;
    }
    // Either the name ran to the end of the span or its blank is the last character, so no room is
    // left for a '>'.
    if (p >= scan.INX_E) {
        scan.ERRSUBCODE = kTagOpenAtSpanEnd;
        scan.ERRINX = p;
        return false;
    }
    const int32_t gt = findIn(text, ">", p, scan.INX_E);
    if (gt == 0) {
        scan.ERRSUBCODE = kTagNotClosed;
        scan.ERRINX = scan.INX_E + 1;
        return false;
    }
    // This counts the characters between the blank and the '>', so 1023 are the most accepted. The
    // code is the same as for a missing '>', but ERRINX points just before the '>' found.
    if (static_cast<size_t>(gt - p - 1) >= kScannedAttributeWidth) {
        scan.ERRSUBCODE = kTagNotClosed;
        scan.ERRINX = gt - 1;
        return false;
    }
    // An attribute part of blanks alone is stored as empty and accepted, whereas IdentifyTag
    // refuses it with code 9.
    scan.ATTRIBUTE.assign(rt::clipView(trimLeft(span(text, p, gt - 1))));
    scan.STARTTAG_B = lt;
    scan.STARTTAG_E = gt;
    scan.CONT_B = gt + 1;
    return true;
}

int32_t cXmlScanner::FindClosingTag(std::string_view text, std::string_view name, int32_t first,
                                    int32_t last) {
    const Range r = rangeOf(text, first, last);
    const std::string_view s = text.substr(0, r.end);  // positions stay the text's
    const size_t n = name.size();
    // The element itself counts as open. With name "a" and <a><a></a></a> searched from position
    // 4, the inner start tag makes it 2, the first end tag 1, and the second 0, which returns
    // position 11.
    size_t open = 1;
    size_t p = r.begin;
    while (p < s.size()) {
        const size_t lt = s.find('<', p);
        if (lt == std::string_view::npos) {
            return 0;
        }
        const std::string_view tag = s.substr(lt + 1);
        if (!tag.empty() && tag.front() == '/') {
            // The '>' must follow the name directly, so neither </ab> nor an end tag with a blank
            // in it closes "a". The size test keeps index n + 1 inside the text.
            if (tag.size() > n + 1 && tag[n + 1] == '>' && tag.substr(1, n) == name) {
                if (--open == 0) {
                    return static_cast<int32_t>(lt) + 1;
                }
                // An end tag is its name plus three characters, so this is the index just after
                // its '>'.
                p = lt + n + 3;
            } else {
                p = lt + 2;
            }
            continue;
        }
        // Only a start tag runs to its '>'; any other '<' is refused where its content is read.
        if (tag.empty() || !IsLetter(tag.front())) {
            p = lt + 1;
            continue;
        }
        // The character after the name must end it, or <ab> would count as another "a".
        if (tag.size() > n && (tag[n] == ' ' || tag[n] == '>') && tag.substr(0, n) == name) {
            ++open;
        }
        // The walk jumps past the whole start tag, so a '<' in its attribute text is not seen.
        // Without a '>' no end tag can follow either.
        const size_t gt = s.find('>', lt + 1);
        if (gt == std::string_view::npos) {
            return 0;
        }
        p = gt + 1;
    }
    return 0;
}

int32_t cXmlScanner::FindTagDeeperThan(std::string_view text, int32_t first, int32_t last,
                                       int32_t levels) {
    const Range r = rangeOf(text, first, last);
    const std::string_view s = text.substr(0, r.end);
    int32_t depth = 0;
    size_t p = r.begin;
    while (p < s.size()) {
        const size_t lt = s.find('<', p);
        if (lt == std::string_view::npos || lt + 1 == s.size()) {
            return 0;
        }
        const char next = s[lt + 1];
        if (next == '/') {
            // The name is not compared: each "</" goes up one level, and the depth may fall below
            // 0.
            --depth;
            p = lt + 2;
            continue;
        }
        if (!IsLetter(next)) {
            p = lt + 1;
            continue;
        }
        // With levels = 1, the content <b><c> puts b at depth 1 and c at depth 2, so the position
        // of c's '<' is returned.
        if (++depth > levels) {
            return static_cast<int32_t>(lt) + 1;
        }
        const size_t gt = s.find('>', lt + 1);
        if (gt == std::string_view::npos) {
            return 0;
        }
        p = gt + 1;
    }
    return 0;
}

bool cXmlScanner::FindElement(ContentScan& scan) {
    const std::string_view text = scan.XMLSTR;
    // The 0 is tested by itself because IsAllBlank answers false for 0..0. The empty content and
    // remainder spans set below are 0..0, so scanning one of them yields kScanNothing.
    if (scan.INX_B == 0 || IsAllBlank(text, scan.INX_B, scan.INX_E)) {
        scan.IDENTCODE = kScanNothing;
        return true;
    }
    if (!FindStartTag(scan)) {
        return scan.IDENTCODE == kScanText;
    }
    // Text before the element would have no place in the tree.
    if (!IsAllBlank(text, scan.INX_B, scan.STARTTAG_B - 1)) {
        scan.ERRSUBCODE = kTextBesideElement;
        scan.ERRINX = scan.INX_B;
        return false;
    }
    const std::string_view name = rt::clipView(scan.NAME);
    // The search starts after the start tag, as FindClosingTag expects the element to be open
    // already.
    const int32_t end = FindClosingTag(text, name, scan.STARTTAG_E + 1, scan.INX_E);
    if (end == 0) {
        scan.ERRSUBCODE = kNoEndTag;
        scan.ERRINX = scan.INX_E;
        return false;
    }
    // This is tested after the search, so a missing end tag is reported in preference to the
    // slash.
    if (endsInBareTagSlash(name)) {
        scan.ERRSUBCODE = kNameEndsInSlash;
        scan.ERRINX = scan.STARTTAG_B + 1;
        return false;
    }
    scan.IDENTCODE = kScanElement;
    scan.ERRSUBCODE = 0;
    scan.ERRINX = 0;
    // The end tag takes the name plus three characters. For "a" with its end tag at 11 the
    // remainder starts at 15.
    scan.REM_B = end + static_cast<int32_t>(name.size()) + 3;
    scan.REM_E = scan.INX_E;
    if (scan.REM_B > scan.INX_E || IsAllBlank(text, scan.REM_B, scan.REM_E)) {
        scan.REM_B = scan.REM_E = 0;
    }
    scan.CONT_B = scan.STARTTAG_E + 1;
    scan.CONT_E = end - 1;
    // Content of blanks alone is treated as no content, so its blanks are not kept.
    if (scan.CONT_B > scan.CONT_E || IsAllBlank(text, scan.CONT_B, scan.CONT_E)) {
        scan.CONT_B = scan.CONT_E = 0;
    }
    return true;
}

// ---- Tags at the head of a line ---------------------------------------------------------

bool cXmlScanner::IdentifyTag(std::string_view text, TagIdent& tag) {
    tag = TagIdent{};
    // Only the two codes are set, so LEN and whatever was stored before the failure stay in the
    // group.
    auto fail = [&tag](int32_t code) {
        tag.IDENTCODE = kNotATag;
        tag.ERRSUBCODE = code;
        return false;
    };
    if (at(text, 1) != '<') {
        return fail(1);
    }
    int32_t nameB = 0;
    uint8_t kind = kNotATag;
    // A comment here opens with "<--"; a '!' after the '<' matches no branch and fails with code
    // 2.
    if (at(text, 2) == '/') {
        kind = kEndTag;
        nameB = 3;
    } else if (at(text, 2) == '-' && at(text, 3) == '-') {
        kind = kComment;
    } else if (IsLetter(at(text, 2))) {
        kind = kStartTag;
        nameB = 2;
    } else {
        return fail(2);
    }
    // The first '>' ends the tag even when it stands inside a quoted value or a comment.
    const size_t gt = text.find('>');
    if (gt == std::string_view::npos) {
        return fail(3);
    }
    tag.LEN = static_cast<int32_t>(gt) + 1;
    if (kind == kComment) {
        // The opening and closing marks take 6 characters, so a comment needs at least one more
        // between them.
        if (tag.LEN < 7) {
            return fail(4);
        }
        if (at(text, tag.LEN - 1) != '-' || at(text, tag.LEN - 2) != '-') {
            return fail(5);
        }
        tag.IDENTCODE = kComment;
        return true;
    }
    int32_t p = nameB;
    while (p < tag.LEN && at(text, p) != ' ') {
        if (at(text, p) == '<') {
            return fail(6);
        }
        ++p;
    }
    const std::string_view name = span(text, nameB, p - 1);
    tag.NAME = cut(name, kScannedNameWidth);
    // A stored name shorter than the one read was cut at 128 characters, and a cut name could not
    // be matched with its other tag.
    if (rt::clipView(tag.NAME).size() != name.size()) {
        return fail(7);
    }
    if (name.find('\\') != std::string_view::npos) {
        return fail(8);
    }
    if (kind == kStartTag && endsInBareTagSlash(name)) {
        return fail(11);
    }
    // A position before the '>' means that the name ended at a blank. An end tag with only blanks
    // there fails with code 9, one with text with code 10.
    if (p < tag.LEN) {
        tag.ATTRIBUTE = cut(trimLeft(span(text, p, tag.LEN - 1)), kScannedAttributeWidth);
        if (rt::clipView(tag.ATTRIBUTE).empty()) {
            return fail(9);
        }
        if (kind == kEndTag) {
            return fail(10);
        }
    }
    tag.IDENTCODE = kind;
    return true;
}

}  // namespace qm::markup

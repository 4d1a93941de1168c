// The reader's line queue: splitting text into lines and normalising them.
#include <algorithm>
#include <cstring>
#include <optional>

#include "markupstore/src/reader.hpp"
#include "markupstore/src/text_search.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

bool endsTagName(char c) {
    return c == ' ' || c == '>';
}

// Where a comment's blanked range runs in a line; `inside` carries the state across lines.
struct CommentRange {
    size_t first = 0;  // 0-based, inclusive
    size_t last = 0;
    bool found = false;
};

CommentRange commentRange(std::string_view line, bool& inside) {
    if (inside) {
        const size_t end = line.find("-->");
        if (end == std::string_view::npos) {
            return {0, line.empty() ? 0 : line.size() - 1, !line.empty()};
        }
        inside = false;
        return {0, end + 2, true};
    }
    const size_t start = line.find("<!--");
    if (start == std::string_view::npos) {
        return {};
    }
    const size_t end = line.find("-->", start + 4);
    if (end == std::string_view::npos) {
        inside = true;
        return {start, line.size() - 1, true};
    }
    return {start, end + 2, true};
}

// A range of one character is left alone: a range is blanked when it starts before it ends.
bool blanks(const CommentRange& r, size_t lineSize) {
    return r.found && r.first < r.last && r.last < lineSize;
}

void blankOutRange(std::string& line, const CommentRange& r) {
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(r.first),
              line.begin() + static_cast<std::ptrdiff_t>(r.last) + 1, ' ');
    line = std::string(trimmed(line));
}

// The line with the part of a comment it holds blanked out, into `out`; false when it holds
// none to blank. `inside` carries the state across lines.
bool withoutComment(std::string_view line, bool& inside, std::string& out) {
    const CommentRange range = commentRange(rt::clipView(line), inside);
    if (!blanks(range, line.size())) {
        return false;
    }
    out.assign(line);
    blankOutRange(out, range);
    return true;
}

// A start tag that closes itself at the head of a line ("<a x='1'/>" or "<a />"); a run of
// slashes before the '>' closes nothing (a name never ends in '/').
bool closesItselfAtHead(std::string_view line) {
    if (line.size() < 2 || line[0] != '<' || line[1] == '/') {
        return false;
    }
    const size_t gt = line.find('>');
    return gt != std::string_view::npos && gt >= 2 && line[gt - 1] == '/' && line[gt - 2] != '/';
}

// Such a tag becomes a start tag and its end tag.
void normalizeHeadTag(std::string& line) {
    const size_t gt = line.find('>');
    const size_t nameEnd = std::min(line.find(' ', 1), line.size());
    const std::string name = line.substr(1, std::min<size_t>(nameEnd - 1, 500));
    std::string rebuilt = line.substr(0, gt - 1) + "></" + name + ">";
    // What follows the tag stays, after one blank (also a single character, which a
    // document would otherwise lose).
    if (gt + 1 < line.size()) {
        rebuilt += ' ';
        rebuilt.append(line, gt + 1);
    }
    line = std::move(rebuilt);
}

// Whether a tag is open where a line ends: a '<' that starts a start or an end tag lies in the
// part of the line after its last '>'.
bool tagOpenAt(std::string_view text, size_t from, size_t lineEnd) {
    if (from >= lineEnd) {
        return false;
    }
    const void* p = memrchr(text.data() + from, '<', lineEnd - from);
    if (p == nullptr) {
        return false;
    }
    const size_t lt = static_cast<size_t>(static_cast<const char*>(p) - text.data());
    const char c = lt + 1 < text.size() ? text[lt + 1] : '\0';
    return c == '/' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Lines end at LF (a CR in front of it goes too) and between the two characters of "><". A
// tag that goes on over lines is one line: its line breaks are white space inside it, as in
// any XML reader, and become blanks (see normalizedLine). The breaks are found with memchr,
// which passes over the text far faster than a loop by character. On the way the text tells
// which rewrites its lines can need: a line is looked at for tabs only when the text has one,
// and for "/>" only when one of its '>' follows a '/'. Each line goes to emit(line, lineNo,
// mayRewrite), which answers false to stop; the answer is whether a line held "/>".
template <typename Emit>
bool splitLines(std::string_view text, Emit&& emit) {
    const size_t n = text.size();
    // An empty text may come without any bytes (a null pointer), which memchr must not see.
    const bool tabs = n > 0 && std::memchr(text.data(), '\t', n) != nullptr;
    bool bareTags = false;
    bool bareTagInLine = false;
    const auto next = [&text, n](char c, size_t from) {
        if (from >= n) {
            return std::string_view::npos;
        }
        const void* p = std::memchr(text.data() + from, c, n - from);
        return p != nullptr ? static_cast<size_t>(static_cast<const char*>(p) - text.data())
                            : std::string_view::npos;
    };
    int32_t counter = 0;
    int32_t breaksInLine = 0;  // line breaks inside a tag of the line
    size_t lineStart = 0;
    size_t afterTags = 0;  // past the line's last '>' so far
    const auto send = [&](size_t end) {
        const bool ok = emit(text.substr(lineStart, end - lineStart), counter + 1,
                             tabs || bareTagInLine || breaksInLine > 0);
        counter += 1 + breaksInLine;
        breaksInLine = 0;
        bareTagInLine = false;
        return ok;
    };
    size_t gt = next('>', 0);
    size_t lf = next('\n', 0);
    while (gt != std::string_view::npos || lf != std::string_view::npos) {
        if (gt < lf) {
            if (gt > lineStart && text[gt - 1] == '/') {
                bareTagInLine = bareTags = true;
            }
            afterTags = gt + 1;
            if (gt + 1 < n && text[gt + 1] == '<') {
                if (!send(gt + 1)) {
                    return bareTags;
                }
                lineStart = gt + 1;
            }
            gt = next('>', gt + 1);
            continue;
        }
        if (tagOpenAt(text, std::max(lineStart, afterTags), lf)) {
            ++breaksInLine;
            lf = next('\n', lf + 1);
            continue;
        }
        const size_t end = lf > lineStart && text[lf - 1] == '\r' ? lf - 1 : lf;
        if (!send(end)) {
            return bareTags;
        }
        lineStart = afterTags = lf + 1;
        lf = next('\n', lf + 1);
    }
    send(n);
    return bareTags;
}

// Where the name of the bare empty-element tag whose "/>" starts at `slash` begins; none when
// the "/>" ends no such tag. Nothing before `floor` is looked at: there the line holds a rewritten
// tag, which ends in '>'. A name never ends in '/': otherwise the rewritten tag would end in a
// new "/>" and every rewrite would make the next, without end.
std::optional<size_t> bareTagNameStart(std::string_view line, size_t slash, size_t floor) {
    if (slash <= floor) {
        return std::nullopt;
    }
    const char before = line[slash - 1];
    if (before == ' ' || before == '<' || before == '>' || before == '/') {
        return std::nullopt;
    }
    size_t k = slash - 1;
    while (line[k] != '<') {
        if (endsTagName(line[k]) || k == floor) {
            return std::nullopt;
        }
        --k;
    }
    return k + 1;
}

// The line's bare empty-element tags from the left, each as a start and an end tag, up to the
// first "/>" that ends none. A rewrite leaves the text before it as it was and ends in '>', so
// no "/>" lies before the next one: the line is walked once, and copied once.
void expandEmptyTags(std::string& line) {
    std::string out;
    size_t done = 0;  // line[0, done) is in out
    for (size_t slash = line.find("/>"); slash != std::string::npos;
         slash = line.find("/>", done)) {
        const std::optional<size_t> name = bareTagNameStart(line, slash, done);
        if (!name) {
            break;
        }
        out.append(line, done, slash - done).append("></");
        out.append(line, *name, slash - *name).append(">");
        done = slash + 2;
    }
    if (done > 0) {
        out.append(line, done);
        line = std::move(out);
    }
}

// An end tag keeps no blank before its '>' ("</a >", an end tag over lines once its breaks
// are blanks): the scanner knows an end tag by its name and the '>' right after it.
void closeUpEndTags(std::string& line) {
    for (size_t lt = line.find("</"); lt != std::string::npos; lt = line.find("</", lt + 2)) {
        const size_t gt = line.find('>', lt);
        if (gt == std::string::npos) {
            return;
        }
        size_t blanks = gt;
        while (blanks > lt + 2 && line[blanks - 1] == ' ') {
            --blanks;
        }
        line.erase(blanks, gt - blanks);
    }
}

bool isBreakOrTab(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// A line as the queue first holds it: clipped, tabs and the line breaks inside its tags
// blanked, bare empty-element tags expanded, left-justified. Most lines need no rewriting and
// are a view of the text; the others are rewritten in `work`.
std::string_view normalizedLine(std::string_view line, bool mayRewrite, std::string& work) {
    line = rt::clipView(line);
    if (!mayRewrite ||
        (std::none_of(line.begin(), line.end(), isBreakOrTab) && !containsText(line, "/>"))) {
        return trimLeft(line);
    }
    work.assign(line);
    std::replace_if(work.begin(), work.end(), isBreakOrTab, ' ');
    closeUpEndTags(work);
    expandEmptyTags(work);
    return trimmed(work);
}

std::string_view beforeNul(std::string_view text) {
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

}  // namespace

std::string_view cXmlReader::XmlDeclaration() {
    return kDeclaration;
}

void cXmlReader::ClearInputQ() {
    M_INPFILEQ.clear();
    M_INPFILEQ.shrink_to_fit();
    M_LINEBUFFER.clear();
    M_LINEBUFFER.shrink_to_fit();
    M_INPUTXMLTEXTSIZE = 0;
    M_MAYHOLDCOMMENTS = true;
    M_MAYHOLDBARETAGS = true;
}

LineAt cXmlReader::FirstInputLine() {
    M_INPQINX = 0;
    return NextInputLine();
}

LineAt cXmlReader::NextInputLine() {
    if (M_INPQINX >= M_INPFILEQ.size()) {
        M_INPQINX = M_INPFILEQ.size() + 1;
        return {};
    }
    const InputLine& row = M_INPFILEQ[M_INPQINX++];
    return {LineText(row), row.LINENO};
}

bool cXmlReader::ReadInXmlCString(std::string_view text) {
    if (M_SINK != nullptr) {
        sendLines(text, *M_SINK);
        return true;
    }
    LoadFileQFromCString(text);
    SyntaxPreprocessing();
    return true;
}

void cXmlReader::LoadFileQFromCString(std::string_view text) {
    ClearInputQ();
    text = beforeNul(text);
    M_MAYHOLDCOMMENTS = containsText(text, "<!--");
    M_INPFILEQ.reserve(text.size() / 12 + 1);
    M_LINEBUFFER.reserve(text.size());
    M_MAYHOLDBARETAGS = splitLines(text, [this](std::string_view line, int32_t no, bool rewrite) {
        addLine(line, no, rewrite);
        return true;
    });
}

// The queue's rewrites in the order SyntaxPreprocessing makes them, each on one line: a
// comment's state is the only thing that runs from line to line, and only a line that held
// "/>" can close itself at its head.
void cXmlReader::sendLines(std::string_view text, LineSink& sink) {
    ClearInputQ();
    text = beforeNul(text);
    const bool comments = containsText(text, "<!--");
    bool inside = false;
    std::string work;
    std::string uncommented;
    std::string headWork;
    int64_t size = 0;
    sink.Begin(text.size());
    splitLines(text, [&](std::string_view raw, int32_t no, bool rewrite) {
        std::string_view line = normalizedLine(raw, rewrite, work);
        if (line.empty()) {
            return true;
        }
        if (comments && withoutComment(line, inside, uncommented)) {
            line = uncommented;
            if (line.empty()) {
                return true;
            }
        }
        if (rewrite && closesItselfAtHead(line)) {
            headWork.assign(line);
            normalizeHeadTag(headWork);
            line = headWork;
        }
        size += static_cast<int64_t>(line.size());  // every step leaves a clipped line
        return sink.Take(line, no);
    });
    M_INPUTXMLTEXTSIZE = size;
}

void cXmlReader::AddInpQLine(std::string_view line, int32_t lineNo) {
    M_MAYHOLDCOMMENTS = true;
    M_MAYHOLDBARETAGS = true;
    addLine(line, lineNo, true);
}

void cXmlReader::storeLine(std::string_view text, int32_t lineNo) {
    if (!text.empty()) {
        M_INPFILEQ.push_back({lineNo, M_LINEBUFFER.size(), text.size()});
        M_LINEBUFFER.append(text);
    }
}

void cXmlReader::addLine(std::string_view line, int32_t lineNo, bool mayRewrite) {
    std::string work;
    storeLine(normalizedLine(line, mayRewrite, work), lineNo);
}

void cXmlReader::replaceLine(InputLine& line, std::string_view text) {
    if (text.size() <= line.length) {
        M_LINEBUFFER.replace(line.begin, text.size(), text);
    } else {
        line.begin = M_LINEBUFFER.size();
        M_LINEBUFFER.append(text);
    }
    line.length = text.size();
}

bool cXmlReader::ExpandEmptyTag(std::string& line, size_t slash) {
    if (line.size() < 2 || slash > line.size() - 2 || line[slash] != '/' ||
        line[slash + 1] != '>') {
        return false;
    }
    const std::optional<size_t> name = bareTagNameStart(line, slash, 0);
    if (!name) {
        return false;
    }
    const std::string_view text = line;
    std::string rebuilt;
    rebuilt.reserve(line.size() + (slash - *name) + 3);
    rebuilt.append(text.substr(0, slash)).append("></");
    rebuilt.append(text.substr(*name, slash - *name)).append(">").append(text.substr(slash + 2));
    line = std::move(rebuilt);
    return true;
}

// Lines are stored never empty: only a blanked comment can leave one so.
void cXmlReader::SyntaxPreprocessing() {
    bool inside = false;
    bool blanked = false;
    for (auto& row : M_INPFILEQ) {
        if (!M_MAYHOLDCOMMENTS) {
            break;
        }
        std::string line;
        if (withoutComment(LineText(row), inside, line)) {
            replaceLine(row, line);
            blanked = true;
        }
    }
    if (blanked) {
        std::erase_if(M_INPFILEQ,
                      [this](const InputLine& row) { return rt::clipView(LineText(row)).empty(); });
    }
    // Rewriting a line never makes a "/>" where the text had none.
    if (M_MAYHOLDBARETAGS) {
        NormalizeEndTags();
    }
    M_INPUTXMLTEXTSIZE = 0;
    for (const auto& row : M_INPFILEQ) {
        M_INPUTXMLTEXTSIZE += static_cast<int64_t>(rt::clipView(LineText(row)).size());
    }
}

void cXmlReader::NormalizeEndTags() {
    for (auto& row : M_INPFILEQ) {
        if (closesItselfAtHead(LineText(row))) {
            std::string line(LineText(row));
            normalizeHeadTag(line);
            replaceLine(row, line);
        }
    }
}

}  // namespace qm::markup

#include "platform/window/wrap.hpp"

namespace qm::win {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool startsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Where a word too wide for the column breaks: after the last separator that fits, else
// (unless only a separator will do: 0 when there is none) after the last whole character
// that fits, and never before its first character.
size_t breakInWord(std::string_view word, int width, const TextAdvance& advance,
                   bool separatorsOnly = false) {
    size_t fits = 0;
    size_t separator = 0;
    for (size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && !startsCharacter(word[end])) {
            continue;
        }
        if (advance(word.substr(0, end)) > width) {
            break;
        }
        fits = end;
        const char last = word[end - 1];
        if (last == '+' || last == '/' || last == ',' || last == ';') {
            separator = end;
        }
    }
    if (fits == word.size()) {
        return fits;
    }
    if (separator != 0 || separatorsOnly) {
        return separator;
    }
    if (fits != 0) {
        return fits;
    }
    size_t one = 1;  // not even one character fits: it stands alone
    while (one < word.size() && !startsCharacter(word[one])) {
        ++one;
    }
    return one;
}

// One paragraph (no line break in it) into lines.
void wrapParagraph(std::string_view text, int width, const TextAdvance& advance,
                   std::vector<std::string>& out) {
    std::string line;
    bool lineHasWord = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t gapEnd = at;
        while (gapEnd < text.size() && isBlank(text[gapEnd])) {
            ++gapEnd;
        }
        if (gapEnd == text.size()) {
            break;  // blanks at the end of a paragraph show nothing
        }
        size_t wordEnd = gapEnd;
        while (wordEnd < text.size() && !isBlank(text[wordEnd])) {
            ++wordEnd;
        }
        const std::string_view gap = text.substr(at, gapEnd - at);
        std::string_view word = text.substr(gapEnd, wordEnd - gapEnd);
        at = wordEnd;
        std::string joined = line;
        joined.append(gap).append(word);
        if (!lineHasWord || advance(joined) <= width) {
            if (!lineHasWord && advance(joined) > width) {
                // The first word of a line is wider than the column by itself.
                std::string lead(gap);
                while (advance(lead + std::string(word)) > width) {
                    const size_t cut =
                        breakInWord(word, width - (lead.empty() ? 0 : advance(lead)), advance);
                    if (cut >= word.size()) {
                        break;
                    }
                    out.push_back(lead + std::string(word.substr(0, cut)));
                    lead.clear();
                    word.remove_prefix(cut);
                }
                joined = lead + std::string(word);
            }
            line = std::move(joined);
            lineHasWord = true;
            continue;
        }
        // A word too wide for any line begins where the line stands, when a separator of it
        // fits there ("Query Parameters: 103+204+" / "301+401").
        const std::string before = line + std::string(gap);
        if (advance(word) > width) {
            if (const size_t cut = breakInWord(word, width - advance(before), advance, true);
                cut != 0 && advance(before + std::string(word.substr(0, cut))) <= width) {
                out.push_back(before + std::string(word.substr(0, cut)));
                line.clear();
                lineHasWord = false;
                at = gapEnd + cut;
                continue;
            }
        }
        out.push_back(line);
        line.clear();
        lineHasWord = false;
        at = gapEnd;  // the word starts the next line, without the blanks before it
    }
    out.push_back(line);
}

}  // namespace

std::vector<std::string> wrapLines(std::string_view text, int width, const TextAdvance& advance) {
    std::vector<std::string> out;
    for (;;) {
        const size_t end = text.find('\n');
        wrapParagraph(text.substr(0, end), width, advance, out);
        if (end == std::string_view::npos) {
            return out;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace qm::win

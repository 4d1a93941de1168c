/*
 * Decides whether a server's answer can be read as XML and, if not, words the message for the
 * user. unreadableAnswer settles the blank answer itself and gives the rest to a Walk, which moves
 * one position through the text: outside() works while no element is open, inside() while one is,
 * and both pass tags to element(), which keeps the stack of open names. Where the text runs out,
 * it matters who cut it: an answer the client itself cut counts as readable once its root has
 * begun.
 */
#include "webtools/exchange/answer_check.hpp"

#include <cstdio>
#include <vector>

#include "webtools/exchange/parse_xml.hpp"

namespace qm::webtools {

namespace {

// Counts bytes of the answer, not of the message: a byte shown in hex takes four characters.
constexpr size_t kShownBytes = 40;

enum class Verdict { Reads, NotXml, CutShort, TooDeep };

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// XML allows no control character but tab, line feed and carriage return.
bool forbidden(char c) {
    // Plain char may be signed, and a byte from 0x80 up would then be negative and fall below
    // 0x20.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && !blank(c);
}

bool nameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}

bool nameChar(char c) {
    return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Walks the markup of one document; every step either moves on or gives the verdict.
class Walk {
  public:
    Walk(std::string_view text, bool cutByClient) : t_(text), cut_(cutByClient) {}

    Verdict run() {
        // A byte order mark is stepped over, as outside() would take its first byte for stray text
        // and refuse the answer.
        if (t_.starts_with("\xEF\xBB\xBF")) {
            at_ = 3;
        }
        // The whole text is searched before the walk, so a control character makes the answer
        // NotXml wherever it stands, even in a comment or after a cut tag.
        for (const char c : t_) {
            if (forbidden(c)) {
                return Verdict::NotXml;
            }
        }
        while (at_ < t_.size()) {
            const std::optional<Verdict> v = open_.empty() ? outside() : inside();
            if (v) {
                return *v;
            }
        }
        if (!open_.empty()) {
            return cut_ ? Verdict::Reads : Verdict::CutShort;
        }
        // Nothing but blanks, comments or declarations means there was no root, and being cut does
        // not excuse that.
        return rootClosed_ ? Verdict::Reads : Verdict::NotXml;
    }

  private:
    // The text ran out before a construct ended.
    Verdict ranOut() const { return cut_ && rootOpened_ ? Verdict::Reads : Verdict::CutShort; }

    // Before and after the root: blanks, declarations, comments, the root itself.
    std::optional<Verdict> outside() {
        while (at_ < t_.size() && blank(t_[at_])) {
            ++at_;
        }
        if (at_ == t_.size()) {
            return std::nullopt;
        }
        if (t_[at_] != '<') {
            return Verdict::NotXml;
        }
        if (t_.substr(at_).starts_with("<!DOCTYPE")) {
            return rootOpened_ ? Verdict::NotXml : skipPast(">");
        }
        if (t_.substr(at_).starts_with("<?") || t_.substr(at_).starts_with("<!--")) {
            return markup();
        }
        if (rootClosed_) {
            return Verdict::NotXml;  // a second root
        }
        return element();
    }

    // Within the root: text up to the next markup, then the markup.
    std::optional<Verdict> inside() {
        const size_t lt = t_.find('<', at_);
        if (lt == std::string_view::npos) {
            at_ = t_.size();
            return std::nullopt;
        }
        at_ = lt;
        // Only here: outside the root the same text reaches element(), which finds no name at the
        // '!' and refuses it.
        if (t_.substr(at_).starts_with("<![CDATA[")) {
            return skipPast("]]>");
        }
        if (t_.substr(at_).starts_with("<?") || t_.substr(at_).starts_with("<!--")) {
            return markup();
        }
        return element();
    }

    std::optional<Verdict> markup() {
        return skipPast(t_.substr(at_).starts_with("<?") ? "?>" : "-->");
    }

    std::optional<Verdict> skipPast(std::string_view end) {
        // Starts behind the two opening characters, so the '?' of "<?>" does not count for the end
        // as well.
        const size_t e = t_.find(end, at_ + 2);
        if (e == std::string_view::npos) {
            return ranOut();
        }
        at_ = e + end.size();
        return std::nullopt;
    }

    std::string_view name() {
        const size_t from = at_;
        if (at_ < t_.size() && nameStart(t_[at_])) {
            ++at_;
            while (at_ < t_.size() && nameChar(t_[at_])) {
                ++at_;
            }
        }
        return t_.substr(from, at_ - from);
    }

    void skipBlanks() {
        while (at_ < t_.size() && blank(t_[at_])) {
            ++at_;
        }
    }

    // A start tag (with its attributes), an empty-element tag or an end tag.
    std::optional<Verdict> element() {
        ++at_;  // the '<'
        const bool closing = at_ < t_.size() && t_[at_] == '/';
        if (closing) {
            ++at_;
        }
        const std::string_view n = name();
        // Checked before the empty name: a text that ends in "<" or "</" is cut short, not
        // malformed.
        if (at_ == t_.size()) {
            return ranOut();
        }
        if (n.empty()) {
            return Verdict::NotXml;
        }
        if (closing) {
            skipBlanks();
            if (at_ == t_.size()) {
                return ranOut();
            }
            if (t_[at_] != '>' || open_.empty() || open_.back() != n) {
                return Verdict::NotXml;
            }
            ++at_;
            open_.pop_back();
            rootClosed_ = open_.empty();
            return std::nullopt;
        }
        // Set as soon as the name is read, so an answer cut by the client within its root's first
        // tag still counts as readable.
        rootOpened_ = true;
        for (;;) {
            // An attribute needs a blank before it: in a="1"b="2" the second is refused.
            const bool separated = at_ < t_.size() && blank(t_[at_]);
            skipBlanks();
            if (at_ == t_.size()) {
                return ranOut();
            }
            if (t_[at_] == '>' || t_.substr(at_).starts_with("/>")) {
                const bool empty = t_[at_] == '/';
                at_ += empty ? 2 : 1;
                if (!empty) {
                    // Compared before the push, so kAnswerDepthLimit elements may be open at once
                    // and the next one is too deep.
                    if (open_.size() >= static_cast<size_t>(kAnswerDepthLimit)) {
                        return Verdict::TooDeep;
                    }
                    open_.emplace_back(n);
                } else if (open_.empty()) {
                    rootClosed_ = true;
                }
                return std::nullopt;
            }
            if (!separated || name().empty()) {
                return Verdict::NotXml;
            }
            skipBlanks();
            if (at_ < t_.size() && t_[at_] != '=') {
                return Verdict::NotXml;
            }
            ++at_;
            skipBlanks();
            // A text ending right after an attribute name lets the step over '=' go one past the
            // end, hence >= where other checks use ==.
            if (at_ >= t_.size()) {
                return ranOut();
            }
            const char quote = t_[at_];
            if (quote != '"' && quote != '\'') {
                return Verdict::NotXml;
            }
            const size_t close = t_.find(quote, at_ + 1);
            if (close == std::string_view::npos) {
                return ranOut();
            }
            // XML forbids '<' in a value. This also catches a forgotten quote that pairs with one
            // in a later tag, as in <a b="x><c d="y">.
            if (t_.substr(at_ + 1, close - at_ - 1).find('<') != std::string_view::npos) {
                return Verdict::NotXml;
            }
            at_ = close + 1;
        }
    }

    std::string_view t_;
    bool cut_;
    size_t at_ = 0;
    // Names of the open elements, innermost last, as views into the answer, which has to outlive
    // the walk.
    std::vector<std::string_view> open_;
    bool rootOpened_ = false;
    bool rootClosed_ = false;
};

// The first bytes of the answer as a user can read them, on one line.
std::string beginning(std::string_view answer) {
    std::string out;
    for (const char c : answer.substr(0, std::min(answer.size(), kShownBytes))) {
        const auto u = static_cast<unsigned char>(c);
        if (blank(c)) {
            out += ' ';
        } else if (u < 0x20 || u >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return answer.size() > kShownBytes ? out + "..." : out;
}

}  // namespace

std::optional<std::string> unreadableAnswer(std::string_view answer, bool cutByClient) {
    // Without this a blank answer would come out of the walk as "not XML", since it has no root.
    if (answer.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return std::string("The server's answer was empty");
    }
    const Verdict v = Walk(answer, cutByClient).run();
    if (v == Verdict::Reads) {
        return std::nullopt;
    }
    const std::string why =
        v == Verdict::CutShort ? "cut short"
        : v == Verdict::TooDeep
            ? "its elements nest deeper than " + std::to_string(kAnswerDepthLimit) + " levels"
            : "not XML";
    return "The server's answer could not be read (" + why + "): " + beginning(answer);
}

}  // namespace qm::webtools

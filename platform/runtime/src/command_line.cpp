/*
 * Turns a command line into a program name and a list of words, and answers case-blind questions
 * about the switches and name=value pairs among them. Words come ready split from argv or the
 * kernel, or are split here from one text by blanks and quotes. The process keeps one command line
 * behind a mutex: the first reader fills it from /proc unless a setter has stored one before, and
 * readers get a copy.
 */
#include "platform/runtime/command_line.hpp"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/runtime/file_replace.hpp"

namespace qm::rt {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameText(std::string_view a, std::string_view b) {
    // The size test must come first, because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// The name of a "name=value" word and whether it has the '='.
std::string_view nameOf(std::string_view word) {
    // Without '=' find gives npos and substr keeps the whole word, so a bare switch is its own
    // name.
    return word.substr(0, word.find('='));
}

CommandLine fromProcess() {
    std::string raw;
    if (readWholeFile("/proc/self/cmdline", raw) != ReadResult::Ok || raw.empty()) {
        return {};
    }
    std::vector<std::string> words;
    size_t start = 0;
    // The kernel ends each argument with a NUL: "prog\0a\0\0" gives prog, a and an empty word. A
    // last word without its NUL is kept too.
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) {
            end = raw.size();
        }
        words.emplace_back(raw, start, end - start);
        start = end + 1;
    }
    std::string program = std::move(words.front());
    words.erase(words.begin());
    return CommandLine(std::move(program), std::move(words));
}

struct ProcessCommandLine {
    std::mutex mutex;
    std::optional<CommandLine> line;
};

ProcessCommandLine& state() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new ProcessCommandLine();
    return *object;
}
}  // namespace

std::vector<std::string> splitCommandWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            // The quote itself is dropped, so a"b c"d gives the one word ab cd. Setting inWord
            // lets a bare "" give an empty word.
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

CommandLine::CommandLine(std::string program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

CommandLine CommandLine::fromArgs(int argc, const char* const* argv) {
    if (argc <= 0 || argv == nullptr) {
        return {};
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty word, so that the later words keep their positions.
        args.emplace_back(argv[i] ? argv[i] : "");
    }
    return CommandLine(argv[0] ? argv[0] : "", std::move(args));
}

CommandLine CommandLine::fromTail(std::string_view tail) {
    return CommandLine({}, splitCommandWords(tail));
}

bool CommandLine::hasSwitch(std::string_view sw) const {
    return std::any_of(arguments_.begin(), arguments_.end(),
                       [sw](const std::string& a) { return sameText(nameOf(a), sw); });
}

const std::string* CommandLine::findNamed(std::string_view name) const {
    for (const auto& a : arguments_) {
        // The first match wins. Words without '=' are passed over, which is why value() can cut
        // after the '=' unchecked.
        if (a.find('=') != std::string::npos && sameText(nameOf(a), name)) {
            return &a;
        }
    }
    return nullptr;
}

std::string CommandLine::value(std::string_view name) const {
    const std::string* a = findNamed(name);
    // Only the first '=' splits, so a=b=c gives b=c. A missing name and an empty value both give
    // ""; hasValue() tells them apart.
    return a ? a->substr(a->find('=') + 1) : std::string();
}

bool CommandLine::hasValue(std::string_view name) const {
    return findNamed(name) != nullptr;
}

CommandLine programCommandLine() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.line) {
        // A failed read stores an empty command line, which is then kept and not read again.
        s.line = fromProcess();
    }
    return *s.line;
}

void setProgramCommandLine(CommandLine commandLine) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.line = std::move(commandLine);
}

void setProgramCommandLine(int argc, const char* const* argv) {
    setProgramCommandLine(CommandLine::fromArgs(argc, argv));
}

}  // namespace qm::rt

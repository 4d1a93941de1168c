#pragma once
// The program's command line: switches such as "/debug", "name=value" items such as the tail
// " CalledBy=12 CallersName="Postal Shell"" with which the shells start the tools, and the
// split of such a tail into words.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::rt {

// Splits a text into words at blanks and tabs. Double quotes group blanks into a word and are
// taken off: ` CalledBy=12 CallersName="Postal Shell"` gives `CalledBy=12` and
// `CallersName=Postal Shell`; `""` gives an empty word.
std::vector<std::string> splitCommandWords(std::string_view text);

class CommandLine {
  public:
    CommandLine() = default;
    CommandLine(std::string program, std::vector<std::string> arguments);

    // From main's arguments: argv[0] is the program.
    static CommandLine fromArgs(int argc, const char* const* argv);
    // From the text that follows the program name.
    static CommandLine fromTail(std::string_view tail);

    const std::string& program() const { return program_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

    // True when an argument is the switch (compared ignoring case), alone or followed by '='
    // and a value: "/debug", "/DEBUG" and "/debug=1" all count for "/debug".
    bool hasSwitch(std::string_view sw) const;

    // The value of the first "name=value" argument whose name matches ignoring case; empty
    // when there is none. "debug=Y" gives "Y" for "debug".
    std::string value(std::string_view name) const;
    // Whether a "name=value" argument with that name exists (its value may be empty).
    bool hasValue(std::string_view name) const;

  private:
    const std::string* findNamed(std::string_view name) const;

    std::string program_;
    std::vector<std::string> arguments_;
};

// The command line of this process: the one set by the program's start-up, or else the one
// the process was started with (read from the system, so that a library sees it too).
CommandLine programCommandLine();
void setProgramCommandLine(CommandLine commandLine);
void setProgramCommandLine(int argc, const char* const* argv);

}  // namespace qm::rt

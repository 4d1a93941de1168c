// ScaleSim: a serial scale on a pseudo-terminal, for trying the scale service without
// hardware. It prints the port's device path (and links it where --link says), then answers as
// the model does until its input ends; lines on standard input change the scale (--help
// lists them, from the table below).
//
//   ScaleSim --model ktp9|r465|grisdale|varnholt|r358 [--weight POUNDS] [--link PATH]

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/scalesim/scale_sim.hpp"

namespace sim = qm::scalesim;

namespace {

constexpr const char* kUsage =
    "usage: ScaleSim --model ktp9|r465|grisdale|varnholt|r358 [--weight POUNDS] "
    "[--link PATH]\n";

// The commands read from standard input, one a line, as --help lists them.
struct Command {
    const char* form;
    const char* meaning;
};
const Command kCommands[] = {
    {"weight POUNDS", "the load on the scale, in pounds"},
    {"condition NAME", "the scale's state: "},
    {"ounces on|off", "pounds and ounces where the model has them"},
    {"split on|off", "replies in two parts"},
    {"backlog N", "(r358) N old frames at once, once"},
    {"send TEXT", "the next answer, with \\r \\n \\x02-style escapes"},
    {"quit", "ends the simulator (so does the end of the input)"},
};

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Builds the whole text first and prints it to stdout, while usage() writes to stderr and gives
// exit code 2 for a wrong call.
int help() {
    std::string text = std::string(kUsage) +
                       "\nA serial scale on a pseudo-terminal: prints the port's device path "
                       "(and links it at PATH),\nthen answers as the model does. Lines on "
                       "standard input change the scale:\n\n";
    for (const Command& c : kCommands) {
        std::string line = std::string("  ") + c.form;
        // Two blanks and the form, filled up to column 20 so that the meanings line up. resize
        // also cuts, so a form longer than 18 characters would lose its end.
        line.resize(20, ' ');
        text += line + c.meaning;
        // The names come from the simulator's own table, so a condition added there shows up here
        // without a change to kCommands.
        if (std::string_view(c.form).starts_with("condition")) {
            text += sim::conditionNames();
        }
        text += "\n";
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

// Turns the escapes of a "send" line into bytes. An escape with no meaning of its own gives the
// character itself, so a doubled backslash gives one.
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept; the test also keeps the
        // ++i below inside the text.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'r') {
            out += '\r';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'x' && i + 2 < text.size()) {
            // For \x02W, i stands on the x, substr takes "02", and i moves to the 2, so the loop
            // goes on at W. stoi throws when the two characters are no hex number, and main ends
            // the program.
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// One line of standard input; false to end.
bool obey(sim::Simulator& s, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    // A copy: one field is changed and the whole state handed back, so the other fields keep their
    // values.
    sim::ScaleState st = s.state();
    std::string arg;
    // Takes the rest of the line, so blanks inside a "send" text survive; those before it are
    // dropped.
    std::getline(words >> std::ws, arg);
    if (verb == "quit") {
        return false;
    }
    if (verb == "weight") {
        st.pounds = std::stod(arg);
    } else if (verb == "condition") {
        const auto c = sim::conditionNamed(arg);
        if (!c) {
            std::cerr << "unknown condition " << arg << "\n";
            return true;
        }
        st.condition = *c;
    } else if (verb == "ounces") {
        // Anything but exactly "on" switches it off, a missing word too.
        st.poundsAndOunces = arg == "on";
    } else if (verb == "split") {
        st.splitReplies = arg == "on";
    } else if (verb == "backlog") {
        st.backlogFrames = std::stoi(arg);
    } else if (verb == "send") {
        // Returns without set(), since scripting leaves the state alone. With r358, script() waits
        // for the write, which holds up the next input line.
        s.script(unescape(arg));
        return true;
    } else if (!verb.empty()) {
        std::cerr << "unknown command " << verb << "\n";
        return true;
    }
    s.set(st);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<sim::Protocol> protocol;
    sim::ScaleState state;
    std::string link;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help") {
            return help();
        }
        // Past --help, an option needs a value, so one standing last is a wrong call.
        if (i + 1 >= argc) {
            return usage();
        }
        const std::string value = argv[++i];
        if (a == "--model") {
            // An unknown name leaves this empty, and the check after the loop treats it like a
            // missing --model.
            protocol = sim::protocolNamed(value);
        } else if (a == "--weight") {
            state.pounds = std::stod(value);
        } else if (a == "--link") {
            link = value;
        } else {
            return usage();
        }
    }
    if (!protocol) {
        return usage();
    }
    sim::Simulator s(*protocol, state);
    if (!s.valid()) {
        std::perror("ScaleSim: no pseudo-terminal");
        return 1;
    }
    // symlink fails if the path exists, so whatever link an earlier run left there is removed
    // first. The result of unlink is ignored, as the path may well not exist.
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(s.portPath().c_str(), link.c_str()) != 0) {
            std::perror("ScaleSim: cannot link the port");
            return 1;
        }
    }
    // Comes after linking, so whoever reads the path can use the link too. endl flushes, which a
    // reader on a pipe needs to get the path at once.
    std::cout << s.portPath() << std::endl;
    try {
        for (std::string line; std::getline(std::cin, line) && obey(s, line);) {
        }
    } catch (const std::exception& e) {
        // A number that stod or stoi cannot read in obey() or unescape() ends up here.
        std::cerr << "ScaleSim: " << e.what() << "\n";
        return 1;
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
    }
    return 0;
}

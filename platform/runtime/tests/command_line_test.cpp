/*
 * Pins down how a command line is cut into words and how named values and switches are found among
 * them, mostly through tables of cases. A line comes in either as one string, split at blanks
 * outside quotes, or as main's arguments, which stay whole. The last test replaces the line held
 * for the whole process and puts it back.
 */
#include "platform/runtime/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qm::rt::CommandLine;
using qm::rt::splitCommandWords;
using Words = std::vector<std::string>;

// Quotes only shield blanks: they are dropped and do not end a word, so x"y z"w is the single word
// "xy zw". An empty pair still makes a word, and a backslash is an ordinary character.
TEST(CommandLine, SplitsAtBlanksOutsideQuotes) {
    struct Case {
        const char* text;
        Words words;
    };
    const std::vector<Case> cases = {
        {" CalledBy=12 CallersName=\"Postal Shell\"", {"CalledBy=12", "CallersName=Postal Shell"}},
        {"", {}},
        {"   \t ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"\"", {""}},
        {"x \"\" y", {"x", "", "y"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"unclosed quote  runs on", {"unclosed quote  runs on"}},
        {"/debug EffDateOption=2", {"/debug", "EffDateOption=2"}},
        {"C:\\Suite\\Prog.exe \"C:\\My Files\\a.ini\"",
         {"C:\\Suite\\Prog.exe", "C:\\My Files\\a.ini"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandWords(c.text), c.words) << "[" << c.text << "]";
    }
}

TEST(CommandLine, FindsNamedValuesIgnoringCase) {
    const CommandLine cl =
        CommandLine::fromTail(" CalledBy=12 CallersName=\"Postal Shell\" debug=Y Empty=");
    // "Empty=" is present with an empty value, so value() alone cannot tell it from a missing
    // name; hasValue() does. "Called" must not match as the beginning of "CalledBy".
    struct Case {
        const char* name;
        const char* value;
        bool present;
    };
    const std::vector<Case> cases = {
        {"CalledBy", "12", true},   {"calledby", "12", true}, {"CALLERSNAME", "Postal Shell", true},
        {"debug", "Y", true},       {"Empty", "", true},      {"Called", "", false},
        {"CalledBy=12", "", false}, {"Missing", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cl.value(c.name), c.value) << c.name;
        EXPECT_EQ(cl.hasValue(c.name), c.present) << c.name;
    }
    EXPECT_TRUE(cl.program().empty());
}

// The word may carry "=" and a value, as "/Debug=1" does, but nothing else: a longer name or a
// blank kept by quotes makes it another word.
TEST(CommandLine, SwitchesMatchWholeWordsIgnoringCase) {
    struct Case {
        const char* tail;
        bool debug;
    };
    const std::vector<Case> cases = {
        {"/debug", true},       {"x /DEBUG y", true}, {"/Debug=1", true},
        {"/debugger", false},   {"debug", false},     {"debug=y", false},
        {"\"/debug \"", false}, {"", false},          {"//debug", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandLine::fromTail(c.tail).hasSwitch("/debug"), c.debug) << c.tail;
    }
}

TEST(CommandLine, TakesMainsArguments) {
    const char* argv[] = {"/opt/suite/TariffDesk", "CallersName=Postal Shell", "/debug"};
    const CommandLine cl = CommandLine::fromArgs(3, argv);
    EXPECT_EQ(cl.program(), "/opt/suite/TariffDesk");
    EXPECT_EQ(cl.arguments(), (Words{"CallersName=Postal Shell", "/debug"}));
    EXPECT_EQ(cl.value("callersname"), "Postal Shell") << "an argument is one word, blanks or not";
    EXPECT_TRUE(cl.hasSwitch("/debug"));
    // The count rules, not the array: with 1 only the program name is read, though "/debug"
    // follows.
    EXPECT_FALSE(CommandLine::fromArgs(1, argv).hasSwitch("/debug"));
    EXPECT_TRUE(CommandLine::fromArgs(0, nullptr).arguments().empty());
}

TEST(CommandLine, TheProcessLineIsTheSystemsUntilTheProgramSetsOne) {
    // Read before anything is set, and kept so that it can be put back at the end.
    const CommandLine own = qm::rt::programCommandLine();
    EXPECT_NE(own.program().find("runtime_tests"), std::string::npos) << own.program();

    const char* argv[] = {"prog", "CalledBy=7"};
    qm::rt::setProgramCommandLine(2, argv);
    EXPECT_EQ(qm::rt::programCommandLine().program(), "prog");
    EXPECT_EQ(qm::rt::programCommandLine().value("CalledBy"), "7");
    qm::rt::setProgramCommandLine(own);
    EXPECT_EQ(qm::rt::programCommandLine().arguments(), own.arguments());
}

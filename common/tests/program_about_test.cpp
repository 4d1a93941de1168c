/*
 * Checks how a program answers requests for help and version before doing its own work. The
 * argument list is searched for the two exact switches; the first one found decides which text
 * goes to standard output, and the return value tells whether anything was answered. The texts are
 * built from the program's description together with the suite's version and build date. Expected
 * outputs are composed from the same library functions where they depend on the build, so a new
 * version or date does not break them.
 */
#include "common/program_about.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

using qm::common::answerAboutRequest;
using qm::common::ProgramAbout;

namespace {

const ProgramAbout kAbout{.name = "GazetteDesk",
                          .summary = "Prices periodicals",
                          .usage = "[CalledBy=N] [EffDateOption=N]",
                          .details = "  CalledBy=N  the program that started it\n"};

struct Answer {
    bool answered;
    std::string out;
};

// Takes the arguments by value because it puts the program name in front, the place it has in
// argv. The result pairs the return value with everything printed during the call.
Answer ask(std::vector<const char*> args) {
    args.insert(args.begin(), "GazetteDesk");
    ::testing::internal::CaptureStdout();
    const bool answered = answerAboutRequest(static_cast<int>(args.size()), args.data(), kAbout);
    // Reading the captured text also ends the capture, so it happens exactly once for each call.
    return {answered, ::testing::internal::GetCapturedStdout()};
}

}  // namespace

// The build is named by the suite's version and the day it was built, as a date.
TEST(ProgramAbout, TheBuildIsNamedByTheSuitesVersionAndItsDate) {
    const std::string date = qm::common::suiteBuildDate();
    ASSERT_EQ(date.size(), 10u) << date;
    // The expected form is four digits, two and two with hyphens at positions 4 and 7, as in
    // 2026-01-31.
    for (size_t i = 0; i < date.size(); ++i) {
        EXPECT_EQ(i == 4 || i == 7 ? date[i] == '-'
                                   : std::isdigit(static_cast<unsigned char>(date[i])) != 0,
                  true)
            << date;
    }
    EXPECT_GE(std::stoi(date.substr(0, 4)), 2026);
    EXPECT_EQ(qm::common::suiteBuild(),
              "Quillmark " + std::string(qm::common::suiteVersion()) + ", built " + date);
}

TEST(ProgramAbout, HelpAndVersionAreAnsweredWhereverTheyStand) {
    struct Case {
        std::vector<const char*> args;
        std::string expected;  // the whole output
    };
    const std::string help = qm::common::helpText(kAbout);
    const std::string version = std::string("GazetteDesk (Quillmark) ") +
                                qm::common::suiteVersion() + ", built " +
                                qm::common::suiteBuildDate() + "\n";
    const Case cases[] = {
        {{"--help"}, help},
        {{"--version"}, version},
        {{"CalledBy=5", "--version"}, version},
        {{"--version", "--help"}, version},  // the first one counts
    };
    for (const Case& c : cases) {
        const Answer a = ask(c.args);
        EXPECT_TRUE(a.answered) << c.args.back();
        EXPECT_EQ(a.out, c.expected) << c.args.back();
    }
    // The first dot at position 1 means the major number has a single digit, as in 1.2.3.
    EXPECT_EQ(std::string(qm::common::suiteVersion()).find('.'), 1u) << "major.minor.patch";
}

// A program with a version of its own says it on a line of its own, below the suite's.
TEST(ProgramAbout, TheVersionNamesTheProgramsOwnVersionBesideTheSuites) {
    const std::string suite = std::string(" (Quillmark) ") + qm::common::suiteVersion() +
                              ", built " + qm::common::suiteBuildDate() + "\n";
    // The last case has no version of its own, so its text must end after the suite's line with no
    // empty second line.
    const struct {
        qm::common::ProgramAbout about;
        std::string expected;
    } cases[] = {
        {{.name = "Concierge", .version = "20.22.07.10"},
         "Concierge" + suite + "Concierge 20.22.07.10\n"},
        {{.name = "WeighStation", .version = "v2018-07-30"},
         "WeighStation" + suite + "WeighStation v2018-07-30\n"},
        {{.name = "TariffDesk"}, "TariffDesk" + suite},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::common::versionText(c.about), c.expected) << c.about.name;
    }
}

TEST(ProgramAbout, TheProgramsOwnArgumentsAreLeftAlone) {
    // These come close to the switches without matching: a longer word, a single hyphen, no
    // hyphen. Each must be left unanswered and print nothing, as the program may read it itself.
    for (const std::vector<const char*>& args : {std::vector<const char*>{},
                                                 {"CalledBy=5"},
                                                 {"/debug", "debug=y"},
                                                 {"--helpme"},
                                                 {"-help"},
                                                 {"EffDateOption=2", "help"}}) {
        const Answer a = ask(args);
        EXPECT_FALSE(a.answered) << (args.empty() ? "(none)" : args.front());
        EXPECT_EQ(a.out, "");
    }
}

TEST(ProgramAbout, TheHelpNamesTheProgramItsArgumentsAndHowToAskForTraceLines) {
    const std::string help = qm::common::helpText(kAbout);
    for (const char* part :
         {"Usage: GazetteDesk [CalledBy=N] [EffDateOption=N]\n", "GazetteDesk --help | --version\n",
          "Prices periodicals\n", "  CalledBy=N  the program that started it\n", "QM_TRACE=1"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
    }
    const std::string bare = qm::common::helpText({.name = "Tool"});
    // A result of 0 from rfind with start 0 means the text begins with this part. With only a name
    // given, no blank trails the usage line, and the trace lines follow the empty line directly,
    // with no gap for the absent summary and details.
    EXPECT_EQ(bare.rfind("Usage: Tool\n       Tool --help | --version\n\nTrace lines", 0), 0u)
        << bare;
}

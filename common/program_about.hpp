#pragma once
// What a program of the suite says about itself on its command line: `--help` prints how to
// start it and `--version` the suite's version and build date, to standard output, and the program
// ends there (status 0) before it opens a window or touches a file. Every other argument is the
// program's own and is left as it is.
//
//   if (qm::common::answerAboutRequest(argc, argv, QM_PROGRAM_ABOUT)) return 0;

#include <string>

namespace qm::common {

struct ProgramAbout {
    std::string name;       // the program's file name
    std::string summary{};  // one line: what it does
    std::string usage{};    // its own arguments, as they follow the name ("[CalledBy=N]")
    std::string details{};  // more lines about them, each ending in a line end
    // The program's own version text, where it has one ("20.22.07.10"): --version prints it
    // beside the suite's.
    std::string version{};
};

// The suite's version ("1.0.0") and the date of its build ("2026-12-16").
const char* suiteVersion();
const char* suiteBuildDate();
// The one text that names the build, shown beside each part's own version texts wherever a
// user reads them: "Quillmark 1.0.0, built 2026-12-16".
std::string suiteBuild();

// The texts that --help and --version print: "TariffDesk (Quillmark) 1.0.0, built 2026-12-16",
// and a line "Concierge 20.22.07.10" for a program with a version of its own.
std::string helpText(const ProgramAbout& about);
std::string versionText(const ProgramAbout& about);

// True when the command line asked for --help or --version: the text is printed to standard
// output and the caller ends with status 0.
bool answerAboutRequest(int argc, const char* const* argv, const ProgramAbout& about);

}  // namespace qm::common

// What the build records about the program being compiled (qm_install_program defines the
// QM_ABOUT_ texts on its target), as a ProgramAbout.
#define QM_PROGRAM_ABOUT                                     \
    (::qm::common::ProgramAbout{.name = QM_ABOUT_NAME,       \
                                .summary = QM_ABOUT_SUMMARY, \
                                .usage = QM_ABOUT_USAGE,     \
                                .details = QM_ABOUT_DETAILS})

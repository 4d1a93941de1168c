#pragma once
// What a user is told when a file that the suite ships or sets up cannot be used: which file,
// what is wrong with it, what cannot be done without it, and what to do about it (the remedy
// the README gives). Said once per program, in a message box (standard error without a window
// system); the program goes on without the file.
//
//   common::tellFileProblem({.kind = "rate data file", .path = path, .fault = "is missing",
//                            .consequence = "No postage can be computed.",
//                            .remedy = common::kShippedFileRemedy});

#include <string>
#include <string_view>

namespace qm::common {

// The remedy for a data file that comes with the suite (Schedula.Tps, ZoneChart.tps, ...).
inline constexpr std::string_view kShippedFileRemedy =
    "Install the suite again (sudo apt install --reinstall quillmark), or build it again "
    "(cmake --build build), to put a sound copy in its place; see \"A missing or damaged data "
    "file\" in the README.";

struct FileProblem {
    std::string_view kind;  // "rate data file"
    std::string path;
    std::string fault;  // follows the path: "is missing", "is cut short"
    std::string_view consequence;
    std::string_view remedy;
};

// "The rate data file /x/Schedula.Tps is missing.\n\nNo postage ...\n\nInstall ..."
std::string fileProblemText(const FileProblem& problem);

// Shows the text once per program (see the file comment).
void tellFileProblem(const FileProblem& problem);

}  // namespace qm::common

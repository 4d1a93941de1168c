#pragma once
// What a user is told when a file that the suite ships or sets up cannot be used: which file,
// what is wrong with it, what cannot be done without it, and what to do about it (the remedy
// the README gives). Said once per program, in a message box (standard error without a window
// system); the program goes on without the file.
//
//   common::tellFileProblem({.kind = "rate data file", .path = path, .fault = "is missing",
//                            .consequence = "No postage can be computed.",
//                            .remedy = common::shippedFileRemedy(path)});

#include <string>
#include <string_view>

namespace qm::common {

// The README that an installation holds beside its program folder (PREFIX/lib/quillmark):
// "/usr/share/doc/quillmark/README.md"; a build's program folder has none, which is said as
// the README of the sources.
std::string readmeLocation(std::string_view programFolder);

// What puts a sound copy of the suite's own files back, for every way it is installed: the
// package (from a package file or from a repository, which apt install --reinstall tells
// apart), an install from source and a build; and where the README says more.
std::string reinstallRemedy(std::string_view programFolder);

// The remedy for a data file that comes with the suite (Schedula.Tps, ZoneChart.tps, ...),
// which lies in the program folder.
std::string shippedFileRemedy(std::string_view file);

struct FileProblem {
    std::string_view kind;  // "rate data file"
    std::string path;
    std::string fault;  // follows the path: "is missing", "is cut short"
    std::string_view consequence;
    std::string remedy;
};

// "The rate data file /x/Schedula.Tps is missing.\n\nNo postage ...\n\nInstall ..."
std::string fileProblemText(const FileProblem& problem);

// Shows the text once per program (see the file comment).
void tellFileProblem(const FileProblem& problem);

}  // namespace qm::common

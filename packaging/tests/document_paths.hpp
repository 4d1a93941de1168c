#pragma once
// The paths that the installed documents (the README, the user's guide, the manual pages)
// name, and whether each names what the installation holds or what the programs use: a file
// under the prefix that is there, a folder of the user that the programs keep things in (and
// the files said to lie there among those they keep there), a file of the build or of the
// source tree, or one of the few known paths of the system (devices, examples).
//
//   for (const NamedPath& p : pathsInManPage(text, "TariffDesk.1")) {
//       EXPECT_EQ(pathFault(p, installation), "") << p.document << ": " << p.context;
//   }

#include <filesystem>
#include <string>
#include <vector>

namespace qm::installtest {

// Where the installed programs keep things for one user, as an installed program finds them.
struct UserFolders {
    std::string home;
    std::string settings;       // the programs' INI files
    std::string privateFolder;  // Private
    std::string shelf;          // the customer file, the bridge's module list
    std::string productData;    // Data: the usage statistics, the user's own guides
    std::string documents;      // prints saved without a printer
    std::string runtime;        // the bridge's locks and sockets
};

struct Installation {
    std::filesystem::path prefix;  // what the documents call /usr, PREFIX, "the prefix"
    std::filesystem::path build;   // what they call build/
    std::filesystem::path source;  // the source tree, which the README describes
    UserFolders user;
};

// A path as a document writes it, with what surrounds it: the table row, the manual page's
// item or the paragraph it stands in, and for a row or an item the folder it is about (its
// "where" cell, its tag), whose files the row or item names.
struct NamedPath {
    std::string path;
    std::string document;
    std::string context;
    bool aboutAFolder = false;  // the row's "where" cell or the item's tag
};

std::vector<NamedPath> pathsInMarkdown(const std::string& text, const std::string& document);
std::vector<NamedPath> pathsInHtml(const std::string& text, const std::string& document);
std::vector<NamedPath> pathsInManPage(const std::string& text, const std::string& document);

// What is wrong with the named path, in words; empty when it names what the installation holds
// or what its programs use.
std::string pathFault(const NamedPath& named, const Installation& at);

// The paths of one row or item that name folders of the user (aboutAFolder) must all name the
// same one: what is wrong, or empty.
std::string rowFault(const std::vector<NamedPath>& row, const Installation& at);

// The files the known-file table places in the program folder that the folder does not hold.
std::vector<std::string> knownProgramFilesMissing(const std::filesystem::path& programFolder);

}  // namespace qm::installtest

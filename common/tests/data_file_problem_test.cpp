#include "common/data_file_problem.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/program_about.hpp"

namespace {

using qm::common::readmeLocation;

// Where the README lies for the program folder an installation or a build runs from.
TEST(DataFileProblem, TheReadmeIsNamedInFullBesideTheInstalledProgramFolder) {
    const struct {
        const char* programFolder;
        const char* readme;
    } cases[] = {
        {"/usr/lib/quillmark", "/usr/share/doc/quillmark/README.md"},
        {"/usr/lib/quillmark/", "/usr/share/doc/quillmark/README.md"},
        {"/usr/local/lib/quillmark", "/usr/local/share/doc/quillmark/README.md"},
        {"/opt/qm/./lib/quillmark", "/opt/qm/share/doc/quillmark/README.md"},
        // A build's program folder, or one that only ends like an installed one.
        {"/work/build/bin", "README.md of the sources"},
        {"/srv/quillmark", "README.md of the sources"},
        {"/usr/lib/quillmark-old", "README.md of the sources"},
        {"", "README.md of the sources"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readmeLocation(c.programFolder), c.readme) << c.programFolder;
    }
}

// apt install --reinstall with the package's name does nothing for a package installed from a
// package file, so the remedy names both ways, how to find the damaged file, and the README.
TEST(DataFileProblem, TheShippedFilesRemedyServesEveryWayTheSuiteIsInstalled) {
    const std::string remedy = qm::common::shippedFileRemedy("/usr/lib/quillmark/Schedula.Tps");
    for (const std::string& says :
         {std::string("dpkg --verify quillmark"),
          "\n    sudo apt install --reinstall ./quillmark_" +
              std::string(qm::common::suiteVersion()) + "_*.deb\n",
          std::string("repository:\n    sudo apt install --reinstall quillmark\n"),
          std::string("sudo cmake --install build-release"), std::string("cmake --build build"),
          std::string("\"A missing or damaged data file\" in "
                      "/usr/share/doc/quillmark/README.md.")}) {
        EXPECT_NE(remedy.find(says), std::string::npos) << says << "\n" << remedy;
    }
    EXPECT_EQ(qm::common::fileProblemText({.kind = "rate data file",
                                           .path = "/usr/lib/quillmark/Schedula.Tps",
                                           .fault = "is missing",
                                           .consequence = "No postage can be computed.",
                                           .remedy = remedy}),
              "The rate data file /usr/lib/quillmark/Schedula.Tps is missing.\n\nNo postage can "
              "be computed.\n\n" +
                  remedy);
}

}  // namespace

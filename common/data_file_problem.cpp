/*
 * Composes the message about an unusable data file and shows it. For a shipped file,
 * shippedFileRemedy passes the file's folder to reinstallRemedy, which writes the commands and has
 * readmeLocation work out from that folder where the README lies. The caller puts the remedy into
 * a FileProblem, which tellFileProblem turns into text.
 */
#include "common/data_file_problem.hpp"

#include <filesystem>

#include "common/program_about.hpp"
#include "platform/runtime/hooks.hpp"

#if !defined(QM_INSTALL_DIR) || !defined(QM_DOC_DIR)
#error "the build names the installation's program and document folders"
#endif

namespace qm::common {

namespace fs = std::filesystem;

std::string readmeLocation(std::string_view programFolder) {
    fs::path folder = fs::path(programFolder).lexically_normal();
    // With a trailing slash the last name is empty and would match nothing below, so parent_path
    // drops the slash.
    if (!folder.has_filename()) {
        folder = folder.parent_path();  // "/usr/lib/quillmark/"
    }
    // The prefix is what lies above the installed program folder.
    const fs::path installed(QM_INSTALL_DIR);
    fs::path prefix = folder;
    // Compares from the last part back, moving prefix up one folder per match: with lib/quillmark,
    // /usr/lib/quillmark leaves /usr. QM_INSTALL_DIR must be relative, as a root part equals no
    // folder name.
    for (auto part = installed.end(); part != installed.begin();) {
        --part;
        if (prefix.filename() != *part) {
            return "README.md of the sources";
        }
        prefix = prefix.parent_path();
    }
    return (prefix / QM_DOC_DIR / "README.md").string();
}

std::string reinstallRemedy(std::string_view programFolder) {
    // A command on a line of its own, so that the box never breaks one.
    const std::string version = suiteVersion();
    return "Install the suite again to put a sound copy in its place. Installed as a package "
           "(dpkg --verify quillmark names its files that differ), from the package file it "
           "came from, in its folder:\n"
           "    sudo apt install --reinstall ./quillmark_" +
           version +
           "_*.deb\n"
           "or from a repository:\n"
           "    sudo apt install --reinstall quillmark\n"
           "Installed from source:\n"
           "    sudo cmake --install build-release\n"
           "In a build:\n"
           "    cmake --build build\n\n"
           "See \"A missing or damaged data file\" in " +
           readmeLocation(programFolder) + ".";
}

std::string shippedFileRemedy(std::string_view file) {
    return reinstallRemedy(fs::path(file).parent_path().string());
}

std::string fileProblemText(const FileProblem& problem) {
    // The full stop after fault is added here, so fault comes without one; consequence brings its
    // own.
    return "The " + std::string(problem.kind) + " " + problem.path + " " + problem.fault + ".\n\n" +
           std::string(problem.consequence) + "\n\n" + problem.remedy;
}

void tellFileProblem(const FileProblem& problem) {
    rt::messageOnce(fileProblemText(problem), "Data file", rt::Icon::Stop);
}

}  // namespace qm::common

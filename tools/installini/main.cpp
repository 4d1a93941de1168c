// QmInstallIni: writes the install INI for a program folder, as the suite's set-up does.
//
//   QmInstallIni [--program-dir DIR] [--private-dir DIR] [--output FILE]
//                [--admin-settings FILE [--admin-output FILE]]
//
// The program folder defaults to this program's own folder. Without --private-dir the file is
// a system install's: every user's private folder, shelves and product data lie in his own
// data folder, and nothing is ever written to the program folder. With --private-dir the
// private folder is that one and the shelves are the program folder (a build's folder of its
// own). Without --output the file goes to the Windows folder of the user who runs it (the
// settings folder, $XDG_CONFIG_HOME/quillmark), where every program of the suite looks first.
// Folders are not made here: the programs make each user's folders when they first need them.
//
// A system install may name the administrator's settings (--admin-settings, a conffile in
// /etc/quillmark): the file written names it, and the programs read each setting it holds
// there first. It is written too (at --admin-output when the installation is staged
// elsewhere) with the users' folders, unless it is there already: an administrator's is kept.

#include <cstdio>
#include <string>
#include <string_view>

#include "common/install_ini.hpp"
#include "common/program_about.hpp"
#include "platform/os/folders.hpp"
#include "platform/profile/profile.hpp"

namespace {

int usage() {
    std::fputs(
        "usage: QmInstallIni [--program-dir DIR] [--private-dir DIR] [--output FILE]\n"
        "                    [--admin-settings FILE [--admin-output FILE]]\n",
        stderr);
    return 2;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    if (qm::common::answerAboutRequest(argc, argv, QM_PROGRAM_ABOUT)) {
        return 0;
    }
    std::string programDir;
    std::string privateDir;
    std::string output;
    std::string adminSettings;
    std::string adminOutput;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        if (a == "--program-dir") {
            programDir = argv[++i];
        } else if (a == "--private-dir") {
            privateDir = argv[++i];
        } else if (a == "--output") {
            output = argv[++i];
        } else if (a == "--admin-settings") {
            adminSettings = argv[++i];
        } else if (a == "--admin-output") {
            adminOutput = argv[++i];
        } else {
            return usage();
        }
    }
    if (programDir.empty()) {
        programDir = folderOf(qm::os::programPath());
    }
    if (output.empty()) {
        output = qm::profile::joinPath(qm::profile::QMINI_GETQMFOLDER(), "QMKInstall.Ini");
    }
    if (adminSettings.empty() && !adminOutput.empty()) {
        return usage();
    }
    if (!qm::common::writeInstallIni(output, {programDir, privateDir, adminSettings})) {
        std::fprintf(stderr, "QmInstallIni: cannot write %s\n", output.c_str());
        return 1;
    }
    if (adminOutput.empty()) {
        adminOutput = adminSettings;
    }
    if (!adminOutput.empty() && !qm::common::writeAdminSettings(adminOutput)) {
        std::fprintf(stderr, "QmInstallIni: cannot write %s\n", adminOutput.c_str());
        return 1;
    }
    return 0;
}

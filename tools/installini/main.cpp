// QmInstallIni: writes the install INI for a program folder, as the suite's set-up does.
//
//   QmInstallIni [--program-dir DIR] [--private-dir DIR] [--output FILE]
//
// The program folder defaults to this program's own folder. Without --output the file goes to
// the Windows folder of the user who runs it (the settings folder, $XDG_CONFIG_HOME/quillmark),
// where every program of the suite looks first; the private folder then defaults to "Private"
// in that folder, otherwise to "Private" beside the output file. Without --output the private
// folder (mode 0700) and the program folder's "Data" folder are made as well, as a set-up
// does; with --output the caller makes them where the installation will have them.

#include <cstdio>
#include <string>
#include <string_view>

#include "common/install_ini.hpp"
#include "platform/os/folders.hpp"
#include "platform/profile/profile.hpp"

namespace {

int usage() {
    std::fputs("usage: QmInstallIni [--program-dir DIR] [--private-dir DIR] [--output FILE]\n",
               stderr);
    return 2;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    std::string programDir;
    std::string privateDir;
    std::string output;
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
        } else {
            return usage();
        }
    }
    if (programDir.empty()) {
        programDir = folderOf(qm::os::programPath());
    }
    const bool forThisUser = output.empty();
    if (forThisUser) {
        output = qm::profile::joinPath(qm::profile::QMINI_GETQMFOLDER(), "QMKInstall.Ini");
    }
    if (privateDir.empty()) {
        privateDir = folderOf(output) + "/Private";
    }
    if (forThisUser && (!qm::common::makeFolders(privateDir, 0700) ||
                        !qm::common::makeFolders(programDir + "/Data", 0755))) {
        std::fprintf(stderr, "QmInstallIni: cannot make the folders of %s\n", output.c_str());
        return 1;
    }
    if (!qm::common::writeInstallIni(output, {programDir, privateDir})) {
        std::fprintf(stderr, "QmInstallIni: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

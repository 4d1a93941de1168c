/*
 * Gathers one shell's identity from its constants, the version and build in its program
 * information, the folders handed in and the system itself.
 */
#include "shells/kit/link_identity.hpp"

#include "common/win_api.hpp"

namespace qm::shells {

LinkIdentity shellLinkIdentity(const ShellConstants& shell, const PIG& programInformation,
                               std::string dataFolder, std::string programFolder) {
    // The folders come by value and are moved on; the other texts are copied out of views.
    return {.productName = std::string(shell.productName),
            .versionKey = std::string(shell.versionKey),
            .version = std::string(programInformation.PROGVERSION.view()),
            .buildNumber = programInformation.PROGBUILDNO,
            .dataFolder = std::move(dataFolder),
            .programFolder = std::move(programFolder),
            .systemVersion = common::cWinAPI().WindowsVersionText(0).str()};
}

}  // namespace qm::shells

/*
 * Turns one shell's constants into a runnable program: its settings file, an early start step, the
 * start and stop of the libraries, and the main window. runShell deals with the information
 * options first and otherwise runs the spec that shellProgram builds. What the early step finds
 * reaches the window through one shared ShellStart, so that step has to run before the window is
 * made.
 */
#include "shells/kit/shell_program.hpp"

#include "shells/links/support_pages.hpp"
#include "shells/support/page_module.hpp"
#include "switchboard/switchboard.h"
#include "tether/tether.h"

namespace qm::shells {

namespace {

class TetherIdentity final : public ShellIdentity {
  public:
    bool initialize(const ASG& group, bool& fatal) override {
        // A fatal failure comes back through f, apart from the return value: with 0 returned and f
        // still 0 the start goes on, and the window asks for the customer information instead.
        uint8_t f = 0;
        const uint8_t readable = APPINFO_INITIALIZE(&group, ASG::kSize, &f);
        fatal = f != 0;
        return readable != 0;
    }
    bool validateCustomerInfo() override { return APPINFO_VALIDATECUSTOMERINFO() != 0; }
    bool customerInfoWindow() override { return APPINFO_CUSTOMERINFOWINDOW(0) != 0; }
    bool customerInfoRefused() override { return APPINFO_CUSTOMERINFOREFUSED() != 0; }
    GCI customerDetails() override {
        GCI details{};  // texts blank, numbers 0
        details.VERSIONNO = 1;
        details.GROUPSIZE = GCI::kSize;
        APPINFO_GETCUSTOMERINFODETAILS(&details, GCI::kSize);
        return details;
    }
    void aboutBox() override { APPINFO_ABOUTBOX(); }
};

void startLibraries(void* error, void* settings) {
    SWITCHBOARD_INIT(error, settings);
    TETHER_INIT(error, settings);
}

// Not the kit's reverse order: the bridge stops first, and the sign-off comes last.
void stopLibraries() {
    SWITCHBOARD_KILL();
    TETHER_KILL();
    BRIDGE_SIGNOFF();
}

}  // namespace

std::shared_ptr<ShellIdentity> tetherIdentity() {
    return std::make_shared<TetherIdentity>();
}

program::ProgramSpec shellProgram(const ShellConstants& shell, ShellServices services) {
    if (!services.identity) {
        services.identity = tetherIdentity();
    }
    if (!services.viewer) {
        services.viewer = std::make_shared<support::ModulePageViewer>();
    }
    // Both callbacks hold this one object: beforeLibraries fills it and mainWindow copies it into
    // the window. The shell itself is captured by reference, so it must outlive the returned spec.
    auto start = std::make_shared<ShellStart>();
    return {
        .name = std::string(shell.productName),
        .iniName = kCoreSettingsFile,
        .beforeLibraries = [&shell,
                            start](program::Context& c) { return startShell(shell, c, *start); },
        .libraries = {{"Switchboard and Tether", startLibraries, stopLibraries}},
        .mainWindow =
            [&shell, start, services](program::Context& c) {
                return std::make_unique<ShellWindow>(shell, *start, c, services);
            },
    };
}

int runShell(int argc, char** argv, const ShellConstants& shell) {
    // The inner versionText gives the shell's version, the outer one joins the build number to it.
    if (program::answeredAbout(argc, argv, versionText(versionText(shell), shell.buildNumber))) {
        return program::kExitOk;  // before the program's parts are made
    }
    return program::run(argc, argv, shellProgram(shell));
}

}  // namespace qm::shells

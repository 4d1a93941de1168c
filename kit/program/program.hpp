#pragma once
// The program start-up kit: what every program of the suite does around its main window, so
// that its main() is one call. In order: the QApplication (unless one exists), the program's
// command line, the desktop (Qt windows, real message boxes and clipboard), the real printer
// (the print dialog, or a PDF file the user is told of when no printer is set up), the
// single-instance guard (a second start brings the first to the front and ends), the settings
// folder and the program's own INI, the program's own work before its libraries (when it has any),
// the start-up of the libraries it links (in the order given), its main window run until it closes,
// the close-down of any modeless window still open, and the libraries' shut-down (in reverse
// order). A termination request (SIGTERM, the end of the desktop session) ends the program at
// any point of that, also while a start-up message box waits: the box closes, no box after it
// is shown, no window opens after it, and what has started shuts down in order.
//
//   int main(int argc, char** argv) {
//       return qm::program::run(argc, argv, {
//           .name = "TariffDesk",
//           .instanceGuard = "__$$$-NewTariffDeskWindow-$$$__",
//           .libraries = {{"TariffCore", TARIFFCORE_INIT, TARIFFCORE_KILL}},
//           .mainWindow = [](qm::program::Context& c) { return std::make_unique<Main>(c); },
//       });
//   }
//
// GUI thread only (the thread of main).

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_about.hpp"
#include "platform/runtime/command_line.hpp"
#include "platform/window/error_class.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::program {

// One library the program links: its exported start-up and shut-down calls.
struct Library {
    const char* name = "";
    void (*start)(void* errorObject, void* settingsObject) = nullptr;
    void (*stop)() = nullptr;
};

// What the program's windows share: the objects the libraries are started with.
class Context {
  public:
    // iniName: the program's own INI in the settings folder; empty for "Name.ini".
    Context(std::string name, std::string settingsFolder, rt::CommandLine commandLine,
            std::string iniName = {});

    const std::string& name() const { return name_; }
    // The settings folder (made when missing) and the program's own INI in it ("Name.ini"
    // unless the program names another), where its windows keep their places per procedure.
    const std::string& settingsFolder() const { return folder_; }
    std::string iniPath() const { return settings_.path(); }
    win::ErrorClass& error() { return error_; }
    win::WindowSettings& settings() { return settings_; }
    const rt::CommandLine& commandLine() const { return commandLine_; }

  private:
    std::string name_;
    std::string folder_;
    rt::CommandLine commandLine_;
    win::ErrorClass error_;
    win::WindowSettings settings_;
};

struct ProgramSpec {
    std::string name;  // the application's name and its INI's ("TariffDesk")
    // Its own version text, which --version prints beside the suite's ("v2018-07-30"); empty
    // for a program that has none.
    std::string version{};
    // The INI its windows keep their places in, when it is not "Name.ini": a program that
    // shares the settings file of the library it is built around ("TariffCore.ini").
    std::string iniName{};
    // The single-instance guard's name; empty for a program that may run several times.
    std::string instanceGuard{};
    bool bringFirstToFront = true;  // a second start shows the first instance's window
    // The program's own start-up work before any library starts (its folders, the settings
    // object's file): false ends the program with kExitNotOpened, no library started.
    std::function<bool(Context&)> beforeLibraries{};
    std::vector<Library> libraries{};
    // Makes the main window's procedure; run() runs it until its window closes.
    std::function<std::unique_ptr<win::WindowManager>(Context&)> mainWindow{};
    // For a program that runs with its window hidden (a service of the other programs): what
    // it tells a person who started it from a terminal, where it would otherwise say nothing,
    // with its process number, once its main window has opened. A main window whose Init
    // gives Notify found the service running already (the bridge refused a second sign-on):
    // that start says only that the service already runs.
    std::string backgroundNote{};
};

// What the build records about a program beside its code (qm_program): what --help says, and
// the desktop entry its windows belong to, so that docks and task bars tie them to the entry.
struct ProgramIdentity {
    common::ProgramAbout about;
    std::string desktopEntry{};  // the entry's file name without ".desktop"
};

// Made once, before main, by the source the build generates for each program.
class ProgramRegistration {
  public:
    explicit ProgramRegistration(ProgramIdentity identity);
};

// What the running program recorded; a program that recorded nothing (a test) is described by
// the name in its ProgramSpec alone.
ProgramIdentity programIdentity(const ProgramSpec& spec);

// The class of the program's windows (their WM_CLASS on X11, and the entry's StartupWMClass):
// the program its desktop entry is named after ("Concierge" for quillmark-Concierge), so that
// docks group a launcher's windows and its shell's under the one entry.
std::string windowClass(const ProgramIdentity& identity);

// Whether a person started the program from a terminal: its input and its standard error are
// a terminal, and no program of the suite (CalledBy=) nor the bridge (BridgeStartup=) started
// it.
bool startedFromATerminal(const rt::CommandLine& commandLine, bool inputIsATerminal,
                          bool errorIsATerminal);

// Answers --help or --version from what the program recorded (its file name when nothing),
// with its own VERSION text; true when it did. For a main() with work of its own before run(),
// which answers them too.
bool answeredAbout(int argc, char** argv, std::string_view version = {});

// The files a program of the suite may have open at once for its windows, libraries, data
// files and exchanges: run() first raises a lower limit of the process (ulimit -n) as far as
// the system allows, and a program held below it does not start.
inline constexpr rlim_t kFilesNeeded = 256;

// Raises the limit of open files towards kFilesNeeded; when the system's own limit is lower,
// says why the program cannot start, naming both figures and the remedy.
std::optional<std::string> openFilesShortage(std::string_view program);

// Exit codes of run().
inline constexpr int kExitOk = 0;             // the main window ran and closed
inline constexpr int kExitNotOpened = 1;      // the main window's Init failed
inline constexpr int kExitOtherInstance = 0;  // another instance runs: it was asked to show

// Runs the program as described above; its exit code. --help and --version are answered
// first, and the program ends there without a window (kExitOk).
int run(int argc, char** argv, const ProgramSpec& spec);

}  // namespace qm::program

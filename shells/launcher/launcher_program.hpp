#pragma once
// A launcher as a program of the suite: its runner window as the main window on the program
// kit, the identity library started and stopped around it, one launcher per shell (a second
// one ends without showing anything of the first), window places in CoreData707.ini.
//
//   int main(int argc, char** argv) { return runLauncher(argc, argv, kAlmanacStarter); }

#include "kit/program/program.hpp"
#include "shells/launcher/launch.hpp"

namespace qm::shells::launcher {

class Launcher {
  public:
    Launcher(const LauncherSpec& spec, LaunchServices services);

    // The program for qm::program::run; it refers to this object, which must outlive the run.
    program::ProgramSpec program();
    const Launch& launch() const { return launch_; }

  private:
    Launch launch_;
};

// Runs the launcher with the system's process starter, the support pages in windows of the
// program and the customer's details from the customer settings file.
int runLauncher(int argc, char** argv, const LauncherSpec& spec);

}  // namespace qm::shells::launcher

#pragma once
// How the shells and launchers start what they start: a program by its path with an argument
// vector, and a document or web address with the desktop's opener (xdg-open, the target as its
// one argument). Nothing goes through a shell's command line, so no text a setting or a file
// name brings can change what runs.
//
//   std::shared_ptr<ProcessStarter> starter = systemStarter();
//   starter->start({folder + "/" + suiteProgramFile("TariffDesk.Exe"), "CalledBy=5"});
//   starter->open("https://www.quillmark.example/Learning");

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::shells {

class ProcessStarter {
  public:
    virtual ~ProcessStarter() = default;
    // argv[0] is the program's path. True when the program started; it is not waited for.
    virtual bool start(const std::vector<std::string>& argv) = 0;
    // True when the opener could be started; what it then does is its own affair.
    virtual bool open(const std::string& target) = 0;
};

// The system's: a child process (posix_spawn; reaped when it ends) and the desktop's opener.
std::shared_ptr<ProcessStarter> systemStarter();

// The file name of a program of the suite as the shells' tables write it ("TariffDesk.Exe",
// "PointVerify.exe", "Almanac.EXE"): the build names each program by its name alone, in the
// case the tables give it, so an ending ".exe" in any case is dropped and nothing else changes.
std::string suiteProgramFile(std::string_view tableName);

}  // namespace qm::shells

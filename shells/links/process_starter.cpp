/*
 * Starts programs and opens documents through the platform's process layer, and turns a program
 * name from a table into the file name a caller puts in argv[0].
 */
#include "shells/links/process_starter.hpp"

#include <algorithm>
#include <cctype>

#include "platform/os/process.hpp"

namespace qm::shells {

namespace {

class SystemStarter final : public ProcessStarter {
  public:
    bool start(const std::vector<std::string>& argv) override {
        // An empty argv names no program, so it fails before a process is tried.
        return !argv.empty() && os::Process::start(argv).has_value();
    }
    bool open(const std::string& target) override { return os::openDocument(target); }
};

}  // namespace

std::shared_ptr<ProcessStarter> systemStarter() {
    return std::make_shared<SystemStarter>();
}

std::string suiteProgramFile(std::string_view tableName) {
    constexpr std::string_view kEnding = ".exe";
    // The name must be longer than the ending: "Almanac.EXE" gives "Almanac", but a bare ".exe"
    // stays whole instead of becoming empty.
    if (tableName.size() > kEnding.size()) {
        const std::string_view tail = tableName.substr(tableName.size() - kEnding.size());
        const bool isExe = std::equal(
            tail.begin(), tail.end(), kEnding.begin(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
        if (isExe) {
            tableName.remove_suffix(kEnding.size());
        }
    }
    return std::string(tableName);
}

}  // namespace qm::shells

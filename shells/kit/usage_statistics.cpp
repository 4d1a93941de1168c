#include "shells/kit/usage_statistics.hpp"

#include <filesystem>
#include <system_error>

#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::shells {

namespace {

constexpr std::string_view kPeriod = "Period";
constexpr std::string_view kCount = "BtnCount";
constexpr size_t kSectionChars = 40;

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int32_t readNumber(const std::string& file, std::string_view section, std::string_view key) {
    return rt::toLong(profile::QMINI_GET({.section = section, .key = key, .file = file}, "0"));
}

void writeNumber(const std::string& file, std::string_view section, std::string_view key,
                 int64_t value) {
    profile::QMINI_PUT({.section = section, .key = key, .file = file}, std::to_string(value));
}

}  // namespace

UsageStatistics::UsageStatistics(const ShellConstants& shell, std::string_view dataFolder)
    : prefix_(shell.statisticsPrefix) {
    const std::string folder = rt::clip(dataFolder);
    if (!folder.empty()) {
        path_ = profile::joinPath(folder, shell.statisticsFile);
    }
}

std::string UsageStatistics::section(std::string_view statsName) const {
    return (prefix_ + std::string(statsName)).substr(0, kSectionChars);
}

void UsageStatistics::count(std::string_view statsName) const {
    if (path_.empty()) {
        return;
    }
    if (!fileExists(path_)) {
        writeNumber(path_, kPeriod, "StartDate", rt::today());
        writeNumber(path_, kPeriod, "StartTime", rt::clock());
    }
    writeNumber(path_, kPeriod, "EndDate", rt::today());
    writeNumber(path_, kPeriod, "EndTime", rt::clock());
    const std::string s = section(statsName);
    writeNumber(path_, s, kCount, int64_t{readNumber(path_, s, kCount)} + 1);
}

void UsageStatistics::checkPeriod() const {
    if (!fileExists(path_)) {
        return;
    }
    const int32_t start = readNumber(path_, kPeriod, "StartDate");
    const int32_t end = readNumber(path_, kPeriod, "EndDate");
    if (start != 0 && end != 0 && end < start) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

}  // namespace qm::shells

/*
 * Keeps the press counts and the period they cover in one INI file. count() raises a button's
 * counter and moves the period's end in a single update, and writes the period's start only into
 * an empty document. checkPeriod() deletes a file whose end date lies before its start date, and
 * the next count() then begins a new period. The path is fixed by the constructor, and an empty
 * one switches both methods off.
 */
#include "shells/kit/usage_statistics.hpp"

#include <filesystem>
#include <system_error>

#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/ini.hpp"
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

// Reads the document being updated, not the file on disk, so count() adds to the same number that
// it replaces.
int32_t numberIn(const rt::IniDocument& ini, std::string_view section, std::string_view key) {
    return rt::toLong(ini.value(section, key).value_or("0"));
}

bool setNumber(rt::IniDocument& ini, std::string_view section, std::string_view key,
               int64_t value) {
    return ini.set(section, key, std::to_string(value));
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
    // The cut applies to prefix and name together: INT_CONCIERGE_ takes 14 characters and leaves
    // 26 for the name. Longer names that differ only after that share one section and one counter.
    return (prefix_ + std::string(statsName)).substr(0, kSectionChars);
}

// One press is one replacement of the file: a program stopped at any point leaves the
// statistics of the press before or after it, never a new end date with an old end time.
void UsageStatistics::count(std::string_view statsName) const {
    if (path_.empty()) {
        return;
    }
    const std::string s = section(statsName);
    // Date and time are read once, before the update, so a new file gets the same moment as start
    // and end.
    const int32_t today = rt::today();
    const int32_t now = rt::clock();
    rt::iniUpdate(profile::resolveFile(path_), [&](rt::IniDocument& ini) {
        if (ini.empty()) {
            setNumber(ini, kPeriod, "StartDate", today);
            setNumber(ini, kPeriod, "StartTime", now);
        }
        // A failed set stops the chain and makes the result false. The count is widened before the
        // addition, so 2147483647 + 1 does not overflow.
        return setNumber(ini, kPeriod, "EndDate", today) &&
               setNumber(ini, kPeriod, "EndTime", now) &&
               setNumber(ini, s, kCount, int64_t{numberIn(ini, s, kCount)} + 1);
    });
}

void UsageStatistics::checkPeriod() const {
    if (!fileExists(path_)) {
        return;
    }
    const int32_t start = readNumber(path_, kPeriod, "StartDate");
    const int32_t end = readNumber(path_, kPeriod, "EndDate");
    // A date of 0 stands for a missing one and keeps the file. Only dates are compared: start
    // 80000 with end 79999 removes the file, while equal dates keep it whatever the times are.
    if (start != 0 && end != 0 && end < start) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

}  // namespace qm::shells

#pragma once
// The shell's usage statistics: how often each tool button was pressed and over which period,
// in an INI file in the product data folder ("ConciergeStatistics.Ini"). A press is counted
// before the button acts; the window's timer checks the period on every tick and removes a
// file whose period runs backwards (the clock was set back), so a new period starts.
//
//   UsageStatistics stats(concierge(), dataFolder);
//   stats.count("BtnDomRatesCalc");   // [INT_CONCIERGE_BtnDomRatesCalc] BtnCount += 1
//   stats.checkPeriod();              // each timer tick
//
// GUI thread only. Write failures are not reported: the press's own action goes on.

#include <string>
#include <string_view>

#include "shells/kit/shell_constants.hpp"

namespace qm::shells {

class UsageStatistics {
  public:
    // An empty data folder gives an empty path: nothing is counted or checked.
    UsageStatistics(const ShellConstants& shell, std::string_view dataFolder);

    const std::string& path() const { return path_; }
    // The section of a button's statistics name: the shell's prefix and the name, at most 40.
    std::string section(std::string_view statsName) const;

    void count(std::string_view statsName) const;
    void checkPeriod() const;

  private:
    std::string prefix_;
    std::string path_;
};

}  // namespace qm::shells

#pragma once
// Dates as the calculators write them, and the earliest mailing date a calculator takes.
//
//   writtenDate(rt::date(1, 27, 2019))   // "January 27, 2019"

#include <cstdint>
#include <string>

namespace qm::desktop {

// "January 27, 2019": the month name written out; empty for no date (0).
std::string writtenDate(int32_t date);
// A date in a runtime picture ("@D3" "Jul 10, 2022", "@D2" "07/10/2022"), left-justified.
std::string pictureDate(int32_t date, const char* picture);

// The earliest mailing date that a window's date field and its calendar take alike: a date
// before it is refused, with the one rule for both ways in.
class EarliestDate {
  public:
    explicit EarliestDate(int32_t earliest) : earliest_(earliest) {}
    int32_t earliest() const { return earliest_; }
    bool accepts(int32_t date) const { return date >= earliest_; }

  private:
    int32_t earliest_;
};

}  // namespace qm::desktop

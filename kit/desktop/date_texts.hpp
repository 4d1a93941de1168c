#pragma once
// Dates as the calculators write them.
//
//   writtenDate(rt::date(1, 27, 2019))   // "January 27, 2019"

#include <cstdint>
#include <string>

namespace qm::desktop {

// "January 27, 2019": the month name written out; empty for no date (0).
std::string writtenDate(int32_t date);
// A date in a runtime picture ("@D3" "Jul 10, 2022", "@D2" "07/10/2022"), left-justified.
std::string pictureDate(int32_t date, const char* picture);

}  // namespace qm::desktop

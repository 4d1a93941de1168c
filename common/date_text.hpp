#pragma once
// cDateText: month and weekday names of a day number, and the long English date-and-time text
// printed after "Printed on " ("Sunday, January 26, 2014, at 5:30pm").

#include <cstdint>

#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

class cDateText {
  public:
    // Nine characters, blank-padded ("May" and six blanks); all blanks for date 0.
    rt::FixedText<9> MonthName(int32_t date) const;
    // Nine characters, Sunday for date % 7 == 0 (negative dates too); all blanks for date 0.
    rt::FixedText<9> DayName(int32_t date) const;
    // "<weekday>, <month> <day>, <year>, at <time in T3, lower case>", cut or padded to 102.
    rt::FixedText<102> LongDateText(int32_t date, int32_t time) const;
};

}  // namespace qm::common

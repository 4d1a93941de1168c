#pragma once
// A queue row from its leading prices and its two labels.

#include <initializer_list>
#include <string_view>

#include "tariffcore/src/display/rate_table.hpp"

namespace qm::tariff::display::test {

inline RTTBL_QUEUE row(std::initializer_list<double> prices, std::string_view c13 = {},
                       std::string_view c14 = {}) {
    RTTBL_QUEUE r = blankRow();
    int c = 1;
    for (const double p : prices) {
        setCol(r, c++, p);
    }
    r.RTQ_QCOL_13 = c13;
    r.RTQ_QCOL_14 = c14;
    return r;
}

}  // namespace qm::tariff::display::test

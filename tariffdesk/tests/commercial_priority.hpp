#pragma once
// A rating the shipped rate data prices, for the tests that run the whole program: a
// Commercial Base Priority Mail piece on 1 March 2023, its piece code given.

#include <string>

#include "platform/runtime/dates.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"

namespace qm::tariffdesk::test {

inline void rateCommercialPriority(TariffDeskWindow& desk, std::string piece) {
    OptionState& s = desk.state();
    s.mailingDate = rt::date(3, 1, 2023);
    s.priceType = "101";
    s.mailClass = "204";
    s.mailPiece = std::move(piece);
    s.mailPrep = "401";
    s.mailSort = "506";
    s.mailEntry = "601";
    desk.requestRate();
}

}  // namespace qm::tariffdesk::test

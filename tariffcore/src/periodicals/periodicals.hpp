#pragma once
// cPeriodicals: the rating of one line of a Periodicals mailing (TYPPERIODQUERYDATA) under one
// rate case from RATE018 on. It returns per-piece and per-pound prices and the rate case's
// constants; the postage of the line is the caller's. One object per rate case, built from
// its row of periodicals_rate_cases; it holds nothing, so all threads share it.
//
// Every method returns true when the line was priced, false with the negative code in
// H_COMPLETIONCODE; none writes a success code. A price of 0.0 read from a table is no price:
// the line is still priced and status bit 1 (piece) or 2 (pound) says so.

#include <cstdint>

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/periodicals/periodicals_rate_cases.hpp"

namespace qm::tariff {

class cPeriodicals {
  public:
    explicit constexpr cPeriodicals(const PeriodicalsRateCase& rules) : rules_(&rules) {}

    int number() const { return rules_->number; }

    // The whole line: query text, rate case used and its constants (written even when a check
    // then fails), price type (-4), piece (-8), then the method of the mail class (-6 for any
    // class but 217 to 220).
    bool Rate(TYPPERIODQUERYDATA& q) const;
    // 217 outside county: the pound price by entry or zone, then the piece price by sort.
    bool RatePiecePound(TYPPERIODQUERYDATA& q) const;
    // 218 in county: the piece price by sort, the pound price by entry.
    bool RateInCounty(TYPPERIODQUERYDATA& q) const;
    // 219: one bundle by its level (I_MAILSORT) and its container's level (I_MAILPREPARATION).
    bool RateBundles(TYPPERIODQUERYDATA& q) const;
    // 220: one container by its unit, level (I_MAILSORT) and entry.
    bool RateContainers(TYPPERIODQUERYDATA& q) const;
    // Hands the query to the periodicals table handler and returns its result.
    bool LookupRate(TYPPERIODQUERYDATA& q) const;

  private:
    const PeriodicalsRateCase* rules_;
};

// The periodicals class of rate case `number` (18 ... 28), or nullptr.
const cPeriodicals* periodicalsOf(int number);

// The text form of a line: the codes, "/" the indicators, zone and weight code, then "$" and
// the weight ("102+217+303+404+509+601/5+0+4+3$1.25"), cut at 100 characters.
void storePeriodicalsKeyText(TYPPERIODQUERYDATA& q);

}  // namespace qm::tariff

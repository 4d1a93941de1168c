// The number helpers as exported to host programs. The C boundary has no failure channel, so
// a value beyond decimal rounding comes back converted but unrounded.

#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/tariffcore.h"

double TARIFF_CONVERTOUNCESTOPOUNDS(double ounces) {
    return qm::tariff::OuncesToPounds(ounces).value_or(ounces / 16.0);
}

double TARIFF_CONVERTPOUNDSTOOUNCES(double pounds, int32_t precision, uint8_t fixedValues) {
    return qm::tariff::PoundsToOunces(precision, fixedValues, pounds).value_or(pounds * 16.0);
}

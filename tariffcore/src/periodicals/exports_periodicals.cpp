// The exported periodicals call: a thin C boundary over qm::tariff.

#include "tariffcore/src/periodicals/periodicals_entry.hpp"
#include "tariffcore/tariffcore.h"

extern "C" {

QM_EXPORT uint8_t TARIFF_COMPUTEPERIODICALS(TYPPERIODQUERYDATA* query, int32_t size) {
    return query == nullptr ? 0 : qm::tariff::ComputePeriodicals(*query, size);
}

}  // extern "C"

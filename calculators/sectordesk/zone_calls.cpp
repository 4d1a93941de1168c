/*
 * Forwards each zone request to the matching C function of sectorgrid, keeping no state and
 * returning its result unchanged.
 */
#include "calculators/sectordesk/zone_calls.hpp"

#include "sectorgrid/sectorgrid.h"

namespace qm::calculators {

uint8_t ExportedZoneLibrary::computeZone(TYPZCQUERY& query) {
    return ZC_COMPUTEZONE(&query);
}

uint8_t ExportedZoneLibrary::getSetId(TYPSETID& setId) {
    return ZC_GETSETID(&setId);
}

int32_t ExportedZoneLibrary::publicationDate(int32_t date) {
    return ZC_PUBLICATIONDATE(date);
}

void ExportedZoneLibrary::showZoneChart(int32_t date, const std::string& callerName,
                                        int32_t zipCode) {
    // The character pointer stays valid only while callerName is neither changed nor destroyed.
    ZC_SHOWZONECHART(date, callerName.c_str(), zipCode);
}

}  // namespace qm::calculators

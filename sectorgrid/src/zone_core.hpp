#pragma once
// ZoneChartCore: the zone between two ZIP Codes under one publication. It checks both ZIP
// Codes, names their prefixes, reads zone and matrix indicator from the publication's matrix
// and applies the exceptions the indicator calls for. Every failure is a status (see
// zone_status.hpp), never an exception; the result is written into the caller's query group.

#include <cstdint>
#include <string>

#include "sectorgrid/src/exceptions.hpp"
#include "sectorgrid/src/zone_store.hpp"
#include "sectorgrid/zone_groups.h"

namespace qm::sectorgrid {

class ZoneChartCore {
  public:
    ZoneChartCore();

    // Fills the query from the publication where the walk of the control table stopped:
    // 1 on success (zone, eligibility and indicator written), 0 on failure (those three left
    // as they were). Names, legal flags, failure text and publication date are written always.
    uint8_t ComputeZone(TYPZCQUERY& query, const PublicationInForce& publication,
                        const ZoneStore& store, const ExceptionList& exceptions) const;

    uint8_t M_INBUSINESS = 0;
    std::string M_TPSFILENAME;
    int32_t M_TPSSTARTDATE = 0;  // the oldest mailing date that is computed
    int32_t M_TABLESPECSDATE = 0;
    uint8_t M_MESSAGESHOWN = 0;
};

}  // namespace qm::sectorgrid

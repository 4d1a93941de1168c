#pragma once
// What the zone calculator asks of the zone chart library: the zone computation and the set
// ids (through the zone query class), the publication in force on a date, and the zone chart
// window. The program reaches them through libSectorGrid.so's exports; tests may hand a
// library of their own.

#include <cstdint>
#include <string>

#include "sectorgrid/zone_query.hpp"

namespace qm::calculators {

class ZoneCalls : public sectorgrid::ZoneService {
  public:
    // The start of the zone matrix publication in force on the date; 0 when none applies.
    virtual int32_t publicationDate(int32_t date) = 0;
    // Shows the zone chart of the ZIP Code's three-digit prefix, modally.
    virtual void showZoneChart(int32_t date, const std::string& callerName, int32_t zipCode) = 0;
};

// The exports of the library the program links.
class ExportedZoneLibrary final : public ZoneCalls {
  public:
    uint8_t computeZone(TYPZCQUERY& query) override;
    uint8_t getSetId(TYPSETID& setId) override;
    int32_t publicationDate(int32_t date) override;
    void showZoneChart(int32_t date, const std::string& callerName, int32_t zipCode) override;
};

}  // namespace qm::calculators

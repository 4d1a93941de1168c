#pragma once
// The zone calculator's tests: the zone library's own code over a small zone data file, with
// the zone charts it was asked to show recorded.

#include <string>
#include <vector>

#include "calculators/sectordesk/zone_calls.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "sectorgrid/tests/zone_fixture.hpp"

namespace qm::calculators::testing {

class FixtureZones final : public ZoneCalls {
  public:
    explicit FixtureZones(sectorgrid::ZoneLibrary& library) : library_(library) {}
    uint8_t computeZone(TYPZCQUERY& q) override { return library_.computeZone(q); }
    uint8_t getSetId(TYPSETID& s) override { return library_.getSetId(s); }
    int32_t publicationDate(int32_t date) override { return library_.publicationDate(date); }
    void showZoneChart(int32_t date, const std::string& caller, int32_t zip) override {
        charts.push_back(rt::clip(rt::format(date, "@D2")) + " " + caller + " " +
                         std::to_string(zip));
    }
    std::vector<std::string> charts;

  private:
    sectorgrid::ZoneLibrary& library_;
};

// Chicago, Los Angeles and Holtsville named; from 606: 900 zone 8 (indicator 2), 005 zone 5
// (indicator 5), 606 zone 1; one publication from 1 August 2019.
inline sectorgrid::fixture::ZoneFiles zoneFiles() {
    sectorgrid::fixture::ZoneFiles f;
    f.name("606", 0, "CHICAGO").name("900", 0, "LOS ANGELES").name("005", 0, "HOLTSVILLE");
    f.matrix("606").put(900, 8, 2);
    f.matrix("606").put(5, 5, 5);
    f.matrix("606").put(606, 1);
    f.exceptions = "Set 1\r\n";  // as shipped: set 1 without exceptions
    return f;
}

}  // namespace qm::calculators::testing

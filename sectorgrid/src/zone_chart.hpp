#pragma once
// ZC:MAKECHART: the zone chart of one origin on one date: the zone to every destination prefix
// 005 to 999 in runs of consecutive prefixes that share zone and matrix indicator, laid out in
// four columns, top to bottom and then left to right. A prefix whose computation fails is not
// charted and ends the run before it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/queue.hpp"
#include "sectorgrid/zone_groups.h"
#include "sectorgrid/zone_query.hpp"

namespace qm::sectorgrid {

struct ChartRun {
    int16_t first = 0;
    int16_t last = 0;
    int16_t zone = 0;  // never 0
    char indicator = '0';
};

// The four columns of a chart row, as the window lists them and the report prints them.
struct ChartColumn {
    const char* cellName;
    const char* zoneName;
    rt::FixedText<40> ZCCHARTROW::*cell;
    rt::FixedText<2> ZCCHARTROW::*zone;
};
inline constexpr ChartColumn kChartColumns[] = {
    {"ZIP1", "ZONE1", &ZCCHARTROW::ZIP1, &ZCCHARTROW::ZONE1},
    {"ZIP2", "ZONE2", &ZCCHARTROW::ZIP2, &ZCCHARTROW::ZONE2},
    {"ZIP3", "ZONE3", &ZCCHARTROW::ZIP3, &ZCCHARTROW::ZONE3},
    {"ZIP4", "ZONE4", &ZCCHARTROW::ZIP4, &ZCCHARTROW::ZONE4},
};

// "005-009 . . . ." (or "606 . . . ." for a single prefix), 40 characters.
std::string cellText(const ChartRun& run);
// Zone and indicator: "50", "81".
std::string zoneText(const ChartRun& run);
// The runs of the chart queue's rows.
void layOut(const std::vector<ChartRun>& runs, rt::Queue<ZCCHARTROW>& rows);

// The runs from an origin prefix on a date.
std::vector<ChartRun> chartRuns(ZoneService& service, int32_t date, int originPrefix);

// Empties rows and blanks the header, then builds the chart of the ZIP Code (a number: 5401 is
// 05401): true with the header "054 -- <area name>", false when the ZIP Code is no legal origin
// (the chart then stays empty).
bool makeChart(ZoneService& service, int32_t date, int32_t zipCode, std::string& header,
               rt::Queue<ZCCHARTROW>& rows);

}  // namespace qm::sectorgrid

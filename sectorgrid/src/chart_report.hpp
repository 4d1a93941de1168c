#pragma once
// The printed zone chart: the printed title and the mailing date in a box at the top of every
// page, the legend of the matrix indicators, the chart's rows in the four column pairs of the
// window, and the "Printed on" line at the foot.

#include <string>
#include <string_view>
#include <utility>

#include "platform/report/report.hpp"
#include "platform/runtime/queue.hpp"
#include "sectorgrid/zone_groups.h"

namespace qm::sectorgrid {

// A chart cell's zone as it is read, on paper and on screen: "50" (zone 5, indicator 0) is
// "5" and "(0)"; a blank cell is blank in both. zoneText joins them: "5 (0)".
std::pair<std::string, std::string> zoneAndIndicator(const std::string& text);
std::string zoneText(const std::string& text);

// The two lines of the legend of the matrix indicators.
inline constexpr const char* kIndicatorLegend[] = {
    "Each run of prefixes shows its zone, then its matrix indicator in parentheses:",
    "(0) the zone as charted   (1) NDC discount eligible   (2) an exception may replace the "
    "zone   (3) both   (4), (5) exceptions for some destinations"};

report::Layout zoneChartLayout();

// Builds the whole job and sends it to the process's printer; false when it could not be
// printed. `mailing` is the header's line of the mailing date the zones are for; the zones
// print apart from their matrix indicators, with a legend of the indicators over the chart.
bool printZoneChart(const rt::Queue<ZCCHARTROW>& rows, std::string_view title,
                    std::string_view footer, std::string_view mailing = {});

}  // namespace qm::sectorgrid

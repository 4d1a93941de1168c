#pragma once
// The printed zone chart: the printed title and the mailing date in a box at the top of every
// page, the legend of the matrix indicators, the chart's rows in the four column pairs of the
// window, and the "Printed on" line at the foot.

#include <string_view>

#include "platform/report/report.hpp"
#include "platform/runtime/queue.hpp"
#include "sectorgrid/zone_groups.h"

namespace qm::sectorgrid {

report::Layout zoneChartLayout();

// Builds the whole job and sends it to the process's printer; false when it could not be
// printed. `mailing` is the header's line of the mailing date the zones are for; the zones
// print apart from their matrix indicators, with a legend of the indicators over the chart.
bool printZoneChart(const rt::Queue<ZCCHARTROW>& rows, std::string_view title,
                    std::string_view footer, std::string_view mailing = {});

}  // namespace qm::sectorgrid

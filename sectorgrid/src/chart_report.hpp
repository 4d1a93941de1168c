#pragma once
// The printed zone chart: the printed title in a box at the top of every page, the chart's
// rows in the four column pairs of the window, and the "Printed on" line at the foot.

#include <string_view>

#include "platform/report/report.hpp"
#include "platform/runtime/queue.hpp"
#include "sectorgrid/zone_groups.h"

namespace qm::sectorgrid {

report::Layout zoneChartLayout();

// Builds the whole job and sends it to the process's printer; false when it could not be
// printed.
bool printZoneChart(const rt::Queue<ZCCHARTROW>& rows, std::string_view title,
                    std::string_view footer);

}  // namespace qm::sectorgrid

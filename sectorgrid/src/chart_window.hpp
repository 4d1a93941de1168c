#pragma once
// ZC:ShowZoneChart: the zone chart window of one origin ZIP Code on one mailing date. The chart
// is built once, when the window has opened; "Print This Zone Chart" prints the rows built.
// The window keeps its place under its procedure name in the library's settings object.

#include <cstdint>
#include <string>

#include "common/date_text.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "sectorgrid/src/zone_library.hpp"
#include "sectorgrid/zone_groups.h"

namespace qm::sectorgrid {

inline constexpr std::string_view kChartProcedure = "ZC:ShowZoneChart";

class ZoneChartWindow final : public win::WindowManager {
  public:
    ZoneChartWindow(ZoneLibrary& library, int32_t date, std::string_view callerName,
                    int32_t zipCode);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;

    // Prints the chart's rows as they stand; false when the job could not be printed.
    bool PrintChart();

    const rt::Queue<ZCCHARTROW>& chart() const { return chart_; }
    std::string_view printedTitle() const { return printedTitle_.view(); }
    std::string_view footer() const { return footer_.view(); }

  private:
    void buildChart();

    ZoneLibrary& library_;
    int32_t date_;
    std::string callerName_;
    int32_t zipCode_;
    rt::FixedText<200> chartTitle_;
    rt::FixedText<200> printedTitle_;
    rt::FixedText<255> footer_;
    rt::Queue<ZCCHARTROW> chart_;
    common::cDateText dateText_;
};

}  // namespace qm::sectorgrid

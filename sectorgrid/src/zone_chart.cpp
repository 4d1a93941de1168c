/*
 * Builds a zone chart by computing the zone from one origin to each destination prefix in turn.
 * Neighbouring prefixes with equal zone and indicator are merged into runs, and the runs are then
 * laid out as rows of four columns. makeChart checks the origin first and ties these steps
 * together.
 */
#include "sectorgrid/src/zone_chart.hpp"

#include <cstdio>

#include "platform/runtime/fixed_text.hpp"

namespace qm::sectorgrid {

namespace {

constexpr int kFirstCharted = 5;
constexpr int kLastCharted = 999;
constexpr size_t kColumns = std::size(kChartColumns);
constexpr size_t kCellWidth = 40;
constexpr size_t kZoneWidth = 2;
constexpr int32_t kHighestZip = 99999;

std::string threeDigits(int prefix) {
    char s[8];
    std::snprintf(s, sizeof s, "%03d", prefix);
    return s;
}

// The run being built while the prefixes are walked.
class RunBuilder {
  public:
    void take(int prefix, int16_t zone, char indicator) {
        // A first prefix of 0 marks "no run open", which works because charted prefixes begin at
        // 5.
        if (current_.first == 0 || zone != current_.zone || indicator != current_.indicator) {
            close();
            current_ = {static_cast<int16_t>(prefix), static_cast<int16_t>(prefix), zone,
                        indicator};
            return;
        }
        current_.last = static_cast<int16_t>(prefix);
    }
    void close() {
        if (current_.first != 0) {
            runs_.push_back(current_);
        }
        current_ = {};
    }
    std::vector<ChartRun> done() {
        close();
        return std::move(runs_);
    }

  private:
    ChartRun current_;
    std::vector<ChartRun> runs_;
};

void prepare(ZoneQuery& q, int32_t date, int32_t from, int32_t to) {
    q.Reset();
    q.SetEffectiveDate(date);
    q.SetFromZip(std::to_string(from));
    q.SetToZip(std::to_string(to));
}

}  // namespace

std::string cellText(const ChartRun& run) {
    std::string text = threeDigits(run.first);
    if (run.last != run.first) {
        text += "-" + threeDigits(run.last);
    }
    // Filler goes on two characters at a time and may overshoot: "005-009" grows from 7 to 41
    // characters, and the cut below brings it to 40.
    while (text.size() < kCellWidth) {
        text += " .";
    }
    return text.substr(0, kCellWidth);
}

std::string zoneText(const ChartRun& run) {
    return (std::to_string(run.zone) + run.indicator).substr(0, kZoneWidth);
}

void layOut(const std::vector<ChartRun>& runs, rt::Queue<ZCCHARTROW>& rows) {
    const size_t n = runs.size();
    // Rounds up: 10 runs need 3 rows. Row 0 then takes runs 0, 3, 6 and 9, while rows 1 and 2
    // leave the fourth column blank.
    const size_t rowCount = (n + kColumns - 1) / kColumns;
    for (size_t r = 0; r < rowCount; ++r) {
        ZCCHARTROW row;
        for (size_t k = 0; k < kColumns; ++k) {
            if (const size_t i = r + k * rowCount; i < n) {
                row.*kChartColumns[k].cell = cellText(runs[i]);
                row.*kChartColumns[k].zone = zoneText(runs[i]);
            }
        }
        rows.add(row);
    }
}

std::vector<ChartRun> chartRuns(ZoneService& service, int32_t date, int originPrefix) {
    ZoneQuery q(service);
    RunBuilder runs;
    for (int p = kFirstCharted; p <= kLastCharted; ++p) {
        // Each prefix is represented by its lowest ZIP Code: 5 becomes 500, and 54 becomes 5400.
        prepare(q, date, originPrefix * 100, p * 100);
        if (q.Compute() == 0) {
            // Closing here keeps a run from bridging a prefix that has no zone.
            runs.close();
            continue;
        }
        // The core gives zone 0 when both ZIP Codes are written alike, as they are here when p
        // equals the origin prefix; the chart shows that as zone 1.
        const int16_t zone = q.GetZone() == 0 ? int16_t{1} : q.GetZone();
        runs.take(p, zone, q.GetExceptionIndicator().front());
    }
    return runs.done();
}

bool makeChart(ZoneService& service, int32_t date, int32_t zipCode, std::string& header,
               rt::Queue<ZCCHARTROW>& rows) {
    header.clear();
    rows.free();
    if (zipCode < 0 || zipCode > kHighestZip) {
        return false;
    }
    ZoneQuery q(service);
    // The origin serves as its own destination, since only its legality and area name are wanted.
    prepare(q, date, zipCode, zipCode);
    q.Compute();
    // Compute's own result is not used: it can fail for want of a matrix entry while the origin is
    // still legal.
    if (q.GetHaveLegalFromZip() == 0) {
        return false;
    }
    const int origin = zipCode / 100;
    header = threeDigits(origin) + " -- " + rt::clip(q.GetFromScfName());
    layOut(chartRuns(service, date, origin), rows);
    return true;
}

}  // namespace qm::sectorgrid

#include "sectorgrid/src/chart_report.hpp"

#include "sectorgrid/src/zone_chart.hpp"

namespace qm::sectorgrid {

namespace {

// Thousandths of an inch on a US Letter page.
constexpr int kLeft = 350;
constexpr int kWidth = 7800;
constexpr int kPairWidth = kWidth / 4;
constexpr int kZoneWidth = 300;
constexpr int kCellWidth = kPairWidth - kZoneWidth;
constexpr int kRowHeight = 170;

constexpr const char* kTitleField = "TITLE";
constexpr const char* kFooterField = "FOOTER";

report::Band headerBand() {
    report::Band b{kLeft, 400, kWidth, 650, {}, {}};
    b.boxes.push_back({0, 0, kWidth, 500, false});
    b.fields.push_back({.name = kTitleField,
                        .x = 100,
                        .y = 130,
                        .width = kWidth - 200,
                        .height = 250,
                        .align = report::Align::Centre,
                        .font = report::Font{"Arial", 12, true}});
    return b;
}

report::Band detailBand() {
    report::Band b{0, 0, kWidth, kRowHeight, {}, {}};
    int x = 0;
    for (const ChartColumn& c : kChartColumns) {
        b.fields.push_back({.name = c.cellName, .x = x, .width = kCellWidth, .height = kRowHeight});
        b.fields.push_back(
            {.name = c.zoneName, .x = x + kCellWidth, .width = kZoneWidth, .height = kRowHeight});
        x += kPairWidth;
    }
    return b;
}

report::Band footerBand() {
    report::Band b{kLeft, 10400, kWidth, 250, {}, {}};
    b.fields.push_back({.name = kFooterField, .width = kWidth, .height = 200});
    return b;
}

}  // namespace

report::Layout zoneChartLayout() {
    report::Layout l;
    l.jobTitle = "Zone Chart";
    l.bodyX = kLeft;
    l.bodyY = 1150;
    l.bodyWidth = kWidth;
    l.bodyHeight = 9150;
    l.font = {"Arial", 7, false};
    l.header = headerBand();
    l.detail = detailBand();
    l.footer = footerBand();
    return l;
}

bool printZoneChart(const rt::Queue<ZCCHARTROW>& rows, std::string_view title,
                    std::string_view footer) {
    report::Report r(zoneChartLayout());
    r.set(kTitleField, std::string(title));
    r.set(kFooterField, std::string(footer));
    r.open();
    for (const ZCCHARTROW& row : rows) {
        for (const ChartColumn& c : kChartColumns) {
            r.set(c.cellName, (row.*c.cell).str());
            r.set(c.zoneName, (row.*c.zone).str());
        }
        r.printDetail();
    }
    return r.close();
}

}  // namespace qm::sectorgrid

/*
 * Describes the printed zone chart as header, detail and footer bands and fills it from the
 * chart's rows. printZoneChart sets the header and footer texts, opens the job, then sets the
 * cells of one row at a time and prints a detail band for it. Layout and data meet only through
 * field names, so a field has to be named alike in its band and in printZoneChart. The split of a
 * cell into zone and indicator is shared with the window through zoneText.
 */
#include "sectorgrid/src/chart_report.hpp"

#include <string>
#include <utility>

#include "platform/runtime/text.hpp"
#include "sectorgrid/src/zone_chart.hpp"

namespace qm::sectorgrid {

namespace {

// Thousandths of an inch on a US Letter page.
constexpr int kLeft = 350;
constexpr int kWidth = 7800;
constexpr int kPairWidth = kWidth / 4;
constexpr int kZoneWidth = 300;
// Room between a column's indicator and the next column's prefixes, so that a zone is read
// with its own prefixes and not with the next column's.
constexpr int kGutter = 250;
// 1950 for the pair, less 300 for the zone and 250 for the gutter, leaves 1400 for the prefixes.
constexpr int kCellWidth = kPairWidth - kZoneWidth - kGutter;
constexpr int kRowHeight = 170;

// The zone, then its matrix indicator apart from it, in parentheses.
constexpr int kZoneDigitWidth = 110;
// Counted from the left edge of the zone field: the digit ends at 110, so 30 stay clear before the
// parenthesis, and 160 remain for the indicator.
constexpr int kIndicatorX = 140;

constexpr const char* kTitleField = "TITLE";
constexpr const char* kMailingField = "MAILING";
constexpr const char* kFooterField = "FOOTER";

// The legend of the indicators, in two lines under the title's box.
constexpr const char* kLegendFields[] = {"LEGEND1", "LEGEND2"};

// The chart's columns name only a cell and a zone, so the indicator's field name is derived. Both
// detailBand and printZoneChart take it from here, which keeps the two in step.
std::string indicatorField(const char* zoneName) {
    return std::string(zoneName) + ":INDICATOR";
}

report::Band headerBand() {
    report::Band b{kLeft, 400, kWidth, 650, {}, {}};
    b.boxes.push_back({0, 0, kWidth, 500, false});
    b.fields.push_back({.name = kTitleField,
                        .x = 100,
                        .y = 100,
                        .width = kWidth - 200,
                        .height = 250,
                        .align = report::Align::Centre,
                        .font = report::Font{"Arial", 12, true}});
    b.fields.push_back({.name = kMailingField,
                        .x = 100,
                        .y = 350,
                        .width = kWidth - 200,
                        .height = 130,
                        .align = report::Align::Centre});
    for (int i = 0; i < 2; ++i) {
        b.fields.push_back(
            {.name = kLegendFields[i], .y = 510 + 105 * i, .width = kWidth, .height = 105});
    }
    return b;
}

// One printed row. The pairs start at 0, 1950, 3900 and 5850; in the first, the prefixes start at
// 0, the zone at 1400 and the indicator at 1540.
report::Band detailBand() {
    report::Band b{0, 0, kWidth, kRowHeight, {}, {}};
    int x = 0;
    for (const ChartColumn& c : kChartColumns) {
        b.fields.push_back({.name = c.cellName, .x = x, .width = kCellWidth, .height = kRowHeight});
        b.fields.push_back({.name = c.zoneName,
                            .x = x + kCellWidth,
                            .width = kZoneDigitWidth,
                            .height = kRowHeight,
                            .align = report::Align::Right});
        b.fields.push_back({.name = indicatorField(c.zoneName),
                            .x = x + kCellWidth + kIndicatorX,
                            .width = kZoneWidth - kIndicatorX,
                            .height = kRowHeight});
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
    // The body runs from 1150 to 10300, which leaves 100 above the footer at 10400 and holds 53
    // whole rows of 170. A change to one of these bounds needs the others checked.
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
                    std::string_view footer, std::string_view mailing) {
    report::Report r(zoneChartLayout());
    r.set(kTitleField, std::string(title));
    r.set(kMailingField, std::string(mailing));
    // A chart without rows prints with blank legend lines, since there are no indicators to
    // explain.
    for (int i = 0; i < 2; ++i) {
        r.set(kLegendFields[i], rows.count() > 0 ? kIndicatorLegend[i] : "");
    }
    r.set(kFooterField, std::string(footer));
    r.open();
    for (const ZCCHARTROW& row : rows) {
        for (const ChartColumn& c : kChartColumns) {
            r.set(c.cellName, (row.*c.cell).str());
            // The last character is taken as the indicator, so the cell's padding has to be
            // clipped off before the split.
            auto [zone, indicator] = zoneAndIndicator(rt::clip((row.*c.zone).str()));
            r.set(c.zoneName, std::move(zone));
            r.set(indicatorField(c.zoneName), std::move(indicator));
        }
        r.printDetail();
    }
    return r.close();
}

// The last character is the indicator and all before it the zone, so "82" gives "8" and "(2)". A
// text of one character or none comes back whole, with an empty indicator.
std::pair<std::string, std::string> zoneAndIndicator(const std::string& text) {
    if (text.size() < 2) {
        return {text, {}};
    }
    return {text.substr(0, text.size() - 1), "(" + text.substr(text.size() - 1) + ")"};
}

// Without an indicator no blank is appended, so an empty cell stays empty.
std::string zoneText(const std::string& text) {
    const auto [zone, indicator] = zoneAndIndicator(text);
    return indicator.empty() ? zone : zone + " " + indicator;
}

}  // namespace qm::sectorgrid

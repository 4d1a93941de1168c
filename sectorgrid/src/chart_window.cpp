/*
 * Shows the zone chart of one origin in a window and prints it on request. Init creates the
 * controls and ties the list to chart_; the open event then runs buildChart, which fills that
 * queue and the title and footer texts that PrintChart uses later. The list's format and its field
 * readers both walk kChartColumns, so they have to stay in the same order. Kill stores the
 * window's settings under the same procedure name that Init fetches them with.
 */
#include "sectorgrid/src/chart_window.hpp"

#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/list_source.hpp"
#include "platform/window/ui.hpp"
#include "sectorgrid/src/chart_report.hpp"
#include "sectorgrid/src/zone_chart.hpp"

namespace qm::sectorgrid {

namespace {

using win::ControlKind;

// Controls are looked up again by these labels, in the smoke test as well, so a renamed label has
// to change there too.
constexpr const char* kTitle = "?ChartTitle";
constexpr const char* kList = "?ChartList";
constexpr const char* kClose = "?CloseButton";
constexpr const char* kPrint = "?PrintButton";

// Besides its columns the window holds the list's frame and vertical scroll bar and the
// margins around the list, in dialog units.
constexpr int kListSurround = 64;

// Numbers the fields in the order chartFields supplies them: 1 is the first group's prefixes, 2
// its zone, 3 the second group's prefixes, and so on.
win::ListFormat chartFormat() {
    win::ListFormat f;
    int field = 1;
    for (size_t k = 0; k < std::size(kChartColumns); ++k) {
        f.columns.push_back({.field = field++, .width = 70, .indent = 8});
        f.columns.push_back({.field = field++, .width = 16});
    }
    return f;
}

// Wide enough for every column group, the last one included.
int windowWidth(const win::ListFormat& f) {
    // With four groups of 70 + 16 the width is 64 + 344 = 408 dialog units.
    int width = kListSurround;
    for (const win::ListColumn& c : f.columns) {
        width += c.width;
    }
    return width;
}

std::vector<win::FieldReader<ZCCHARTROW>> chartFields() {
    std::vector<win::FieldReader<ZCCHARTROW>> fields;
    for (const ChartColumn& c : kChartColumns) {
        fields.push_back(win::field(c.cell));
        // Copied so that the reader holds the member pointer itself and does not depend on the
        // loop variable.
        const auto zone = c.zone;
        fields.push_back([zone](const ZCCHARTROW& row) {
            return win::Value(zoneText(rt::clip((row.*zone).str())));
        });
    }
    return fields;
}

}  // namespace

// Only stores its arguments; the chart is computed after the window has opened. The library is
// held by reference and has to outlive the window.
ZoneChartWindow::ZoneChartWindow(ZoneLibrary& library, int32_t date, std::string_view callerName,
                                 int32_t zipCode)
    : library_(library), date_(date), callerName_(callerName), zipCode_(zipCode) {}

win::Level ZoneChartWindow::Init() {
    library_.errorObject().SetProcedureName(kChartProcedure);
    // The base class goes first, and any level other than Benign ends Init before a control is
    // added.
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    win::Window& w = window();
    w.setCaption("Zone Chart");
    w.add({
        {.kind = ControlKind::String, .label = kTitle, .cell = {0, 0, 1, 2}},
        {.kind = ControlKind::List, .label = kList, .cell = {1, 0, 1, 2}, .format = chartFormat()},
        // The legend the printed chart carries.
        {.kind = ControlKind::String,
         .label = "?ChartLegend1",
         .text = kIndicatorLegend[0],
         .cell = {2, 0, 1, 2}},
        {.kind = ControlKind::String,
         .label = "?ChartLegend2",
         .text = kIndicatorLegend[1],
         .cell = {3, 0, 1, 2}},
        {.kind = ControlKind::Button,
         .label = kPrint,
         .text = "Print This Zone Chart",
         .cell = {4, 0}},
        {.kind = ControlKind::Button, .label = kClose, .text = "Close", .cell = {4, 1}},
    });
    // The list shows chart_ itself, so buildChart fills that queue and then needs only a refresh.
    w.setSource(kList, win::queueSource(chart_, chartFields()));
    w.setWindowSize(windowWidth(chartFormat()), 260);
    setCloseControl(kClose);
    Open();
    // An empty path means there is no settings store, and the default size set above remains.
    if (const win::WindowSettings& s = library_.settingsObject(); !s.path().empty()) {
        s.Fetch(kChartProcedure, w);
    }
    return win::Level::Benign;
}

// The base class handles each event first; the chart is built on the open event alone, so other
// window events do not recompute it.
win::Level ZoneChartWindow::TakeWindowEvent() {
    const win::Level l = WindowManager::TakeWindowEvent();
    if (eventCode() == win::events::OpenWindow) {
        buildChart();
    }
    return l;
}

// On failure it returns before setting any text, so the printed title stays blank, which
// PrintChart tests for.
void ZoneChartWindow::buildChart() {
    const win::BusyCursor busy;
    std::string header;
    if (!makeChart(library_, date_, zipCode_, header, chart_)) {
        return;
    }
    chartTitle_ = header;
    printedTitle_ = "Zone Chart for ZIP " + chartTitle_.str();
    // Date and time come from a single reading, so the footer cannot pair one day's date with the
    // next day's time.
    const rt::Moment at = rt::now();
    footer_ = "Printed on " + dateText_.LongDateText(at.date, at.time).str() + " from " +
              rt::clip(callerName_);
    window().setText(kTitle, chartTitle_.str());
    window().refresh(kList);
}

// Only the print button is handled here; the close button was handed to the base class through
// setCloseControl.
win::Level ZoneChartWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    if (field() == window().id(kPrint)) {
        PrintChart();
    }
    return l;
}

// A blank printed title means no chart was built, and the mailing line is then left empty so that
// it does not claim a date for missing zones.
bool ZoneChartWindow::PrintChart() {
    const win::BusyCursor busy;
    const std::string mailing =
        printedTitle_.blank()
            ? std::string()
            : "Zones for the mailing date " + rt::clip(rt::left(rt::format(date_, "D2")));
    return printZoneChart(chart_, printedTitle_.view(), footer_.view(), mailing);
}

// The base class decides first: unless it answers Benign, nothing is stored or reset. Settings are
// stored only for a window that was opened, so a failed Init cannot overwrite them.
win::Level ZoneChartWindow::Kill() {
    const win::Level l = WindowManager::Kill();
    if (l != win::Level::Benign) {
        return l;
    }
    if (const win::WindowSettings& s = library_.settingsObject();
        wasOpened() && !s.path().empty()) {
        s.Update(kChartProcedure, window());
    }
    // Called without a name to undo the procedure name set in Init.
    library_.errorObject().SetProcedureName();
    return l;
}

}  // namespace qm::sectorgrid

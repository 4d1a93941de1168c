// The zone chart window headless: the chart is built once when the window opens, shown under
// its title, printed (twice the same) with its printed title and footer, and the window keeps
// its place under its procedure name.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/report/report.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "sectorgrid/src/chart_report.hpp"
#include "sectorgrid/src/chart_window.hpp"
#include "sectorgrid/src/zone_chart.hpp"
#include "sectorgrid/tests/zone_fixture.hpp"

namespace qm::sectorgrid {
namespace {

using fixture::aug2019;
using fixture::LoadedFiles;
using fixture::ZoneFiles;

// Feeds a small in-memory zone data set through the chart window and the printed report, using
// scripted user actions and a recording printer in place of a screen and paper. The window tests
// queue their handlers first, and window.Run() then plays them in order, so what the handlers
// captured is checked only afterwards. The report tests skip the window and hand rows straight to
// printZoneChart. This fixture gives origin 606 three destinations that differ in zone or
// indicator, which makes three runs and so a single chart row with its fourth column pair empty.
ZoneFiles windowFiles() {
    ZoneFiles f;
    f.name("005").name("006").name("606", 0, "CHICAGO");
    f.matrix("606").put(5, 5);
    f.matrix("606").put(6, 7, 1);
    f.matrix("606").put(606, 1);
    return f;
}

TEST(ZoneChartWindowTest, ShowsThePrintsAndKeepsItsPlace) {
    LoadedFiles lf(windowFiles());
    win::ErrorClass error;
    win::WindowSettings settings(lf.dir.file("Host.ini"));
    // The error class and the settings must reach the library before the window opens: the test
    // reads the procedure name from the one and the saved position from the other.
    lf.library->hostInit(&error, &settings);
    // The footer prints the current date and time, so the clock is pinned: 17:30 must come out as
    // 5:30pm.
    const rt::FixedNow now(rt::date(1, 26, 2014), rt::timeOf(17, 30));
    report::ScopedRecordingPrinter printer;
    win::HeadlessUi ui;
    std::string procedure;
    ui.then("Zone Chart", [&](win::Window& w) {
        // Copied while the window is open, because the name is blank again once Run() has
        // returned.
        procedure = error.procedureName();
        EXPECT_EQ(w.text("?ChartTitle"), "606 -- CHICAGO, ST");
        ASSERT_EQ(w.rows("?ChartList"), 1u);
        EXPECT_EQ(w.cell("?ChartList", 1, 1), rt::clip(cellText({5, 5, 5, '0'})));
        // The zone and its matrix indicator read as on paper, with the same legend.
        EXPECT_EQ(w.cell("?ChartList", 1, 2), "5 (0)");
        // List columns alternate prefixes and zone, so the second run, prefix 006 with zone 7 and
        // indicator 1, has its zone in column 4.
        EXPECT_EQ(w.cell("?ChartList", 1, 4), "7 (1)");
        EXPECT_EQ(w.cell("?ChartList", 1, 6), "1 (0)");
        EXPECT_EQ(w.text("?ChartLegend1"), kIndicatorLegend[0]);
        EXPECT_EQ(w.text("?ChartLegend2"), kIndicatorLegend[1]);
        // Column 7 holds the prefixes of the fourth pair, which three runs leave empty.
        EXPECT_EQ(w.cell("?ChartList", 1, 7), "");
        EXPECT_EQ(w.format("?ChartList").columns.size(), 8u);
        EXPECT_EQ(w.format("?ChartList").columns[0].width, 70);
        EXPECT_EQ(w.format("?ChartList").columns[0].indent, 8);
        EXPECT_EQ(w.format("?ChartList").columns[1].width, 16);
        EXPECT_TRUE(win::user::click(w, "?PrintButton"));
    });
    ui.then("Zone Chart",
            [&](win::Window& w) { EXPECT_TRUE(win::user::click(w, "?PrintButton")); });
    ui.then("Zone Chart", [&](win::Window& w) {
        // The move has to come before the close for the new place to be saved; its first number,
        // 40, is the X read back from the settings file below.
        w.userMovedTo({40, 30, 330, 260});
        EXPECT_TRUE(win::user::click(w, "?CloseButton"));
    });
    ZoneChartWindow window(*lf.library, aug2019(), "Zone Calculator", 60601);
    window.Run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(procedure, "ZC:ShowZoneChart");
    EXPECT_EQ(error.procedureName(), "");
    // The default is blank, so a position that was not saved fails here instead of passing by
    // accident.
    EXPECT_EQ(rt::iniRead(settings.path(), "ZC:ShowZoneChart", "X", ""), "40");
    EXPECT_EQ(window.printedTitle(), "Zone Chart for ZIP 606 -- CHICAGO, ST");
    EXPECT_EQ(window.footer(),
              "Printed on Sunday, January 26, 2014, at 5:30pm from Zone Calculator");

    // One job for each of the two clicks on the print button.
    ASSERT_EQ(printer.jobs().size(), 2u);
    const report::Document& job = printer.jobs()[0];
    ASSERT_EQ(job.pages.size(), 1u);
    const report::Page& page = job.pages[0];
    const report::PlacedText* title = page.find("Zone Chart for ZIP 606 -- CHICAGO, ST");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.face, "Arial");
    EXPECT_NE(page.find(window.footer()), nullptr);
    // Each zone apart from its indicator, the legend above them, the mailing date under the
    // title.
    EXPECT_EQ(page.find("71"), nullptr);
    // A row's zone field joins zone and indicator, as in "71" for zone 7 with indicator 1. On
    // paper that would read as zone seventy-one, so neither joined text may appear.
    EXPECT_EQ(page.find("50"), nullptr);
    ASSERT_NE(page.find("7"), nullptr);
    ASSERT_NE(page.find("(1)"), nullptr);
    // The indicator must start to the right of where the zone's text ends, not merely after its
    // left edge.
    EXPECT_GT(page.find("(1)")->x, page.find("7")->x + page.find("7")->width);
    EXPECT_NE(page.find("(0)"), nullptr);
    const report::PlacedText* legend = nullptr;
    for (const report::PlacedText& t : page.texts) {
        if (t.text.starts_with("Each run of prefixes shows its zone, then its matrix indicator")) {
            legend = &t;
        }
    }
    ASSERT_NE(legend, nullptr);
    // Vertical positions grow down the page, so the smaller y is the higher line.
    EXPECT_LT(legend->y, page.find("7")->y);
    EXPECT_NE(page.find("Zones for the mailing date 08/01/2019"), nullptr);
    EXPECT_EQ(page.boxes.size(), 1u);  // the box around the printed title
    ASSERT_EQ(printer.jobs()[1].pages.size(), 1u);
    // The second print is compared by its number of texts; rows added twice or lost between the
    // prints would change it.
    EXPECT_EQ(printer.jobs()[1].pages[0].texts.size(), page.texts.size());
}

TEST(ZoneChartWindowTest, AnIllegalOriginLeavesAnEmptyChartUnderABlankTitle) {
    // Prefix 213 has no name in these files, which makes the origin 21301 below illegal.
    LoadedFiles lf(windowFiles());
    report::ScopedRecordingPrinter printer;
    win::HeadlessUi ui;
    ui.then("Zone Chart", [&](win::Window& w) {
        EXPECT_EQ(w.text("?ChartTitle"), "");
        EXPECT_EQ(w.rows("?ChartList"), 0u);
        // Printing stays possible with no chart: the click still yields one job, whose page holds
        // nothing but blank text.
        EXPECT_TRUE(win::user::click(w, "?PrintButton"));
    });
    ZoneChartWindow window(*lf.library, aug2019(), "Zone Calculator", 21301);
    window.Run();
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(window.printedTitle(), "");
    EXPECT_EQ(window.footer(), "");
    const report::Page& page = printer.jobs()[0].pages.at(0);
    for (const auto& t : page.texts) {
        EXPECT_TRUE(rt::clip(t.text).empty()) << t.text;
    }
}

TEST(ZoneChartReport, ALongChartRunsOntoMorePagesWithHeaderAndFooterOnEach) {
    rt::Queue<ZCCHARTROW> rows;
    // 120 rows are more than one page holds. Each fills only the first column pair, with single
    // prefixes running from 005 to 124.
    for (int i = 0; i < 120; ++i) {
        ZCCHARTROW r;
        r.ZIP1 = cellText({static_cast<int16_t>(i + 5), static_cast<int16_t>(i + 5), 3, '0'});
        r.ZONE1 = "30";
        rows.add(r);
    }
    report::ScopedRecordingPrinter printer;
    ASSERT_TRUE(printZoneChart(rows, "Zone Chart for ZIP 005 -- X", "Printed on today"));
    ASSERT_EQ(printer.jobs().size(), 1u);
    const auto& pages = printer.jobs()[0].pages;
    ASSERT_GE(pages.size(), 2u);
    for (const auto& p : pages) {
        EXPECT_NE(p.find("Zone Chart for ZIP 005 -- X"), nullptr);
        EXPECT_NE(p.find("Printed on today"), nullptr);
    }
}

// On a printed line every column's indicator ends well before the next column's prefixes, at
// least a fifth of an inch: a zone that stood a blank before them was read with them.
TEST(ZoneChartReport, EveryZoneStandsApartFromTheNextColumnsPrefixes) {
    rt::Queue<ZCCHARTROW> rows;
    ZCCHARTROW r;
    // The zone given to cellText does not show in its text, so it need not agree with the zone
    // field set beside it.
    r.ZIP1 = cellText({5, 9, 3, '0'});
    r.ZONE1 = "80";
    r.ZIP2 = cellText({362, 362, 3, '0'});
    r.ZONE2 = "41";
    r.ZIP3 = cellText({547, 548, 3, '0'});
    r.ZONE3 = "32";
    r.ZIP4 = cellText({750, 770, 3, '0'});
    r.ZONE4 = "53";
    rows.add(r);
    report::ScopedRecordingPrinter printer;
    ASSERT_TRUE(printZoneChart(rows, "Zone Chart for ZIP 005 -- X", "Printed on today"));
    const report::Page& page = printer.jobs().at(0).pages.at(0);
    const report::PlacedText* first = page.find(rt::clip(r.ZIP1.str()));
    ASSERT_NE(first, nullptr);
    std::vector<const report::PlacedText*> line;
    for (const report::PlacedText& t : page.texts) {
        // Texts of one printed line share their y; blank ones are dropped so that they cannot
        // upset the count of twelve.
        if (t.y == first->y && !rt::clip(t.text).empty()) {
            line.push_back(&t);
        }
    }
    std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->x < b->x; });
    ASSERT_EQ(line.size(), 12u);  // prefixes, zone and indicator of four columns
    // Sorted from left to right, each column gives prefixes, zone and indicator, so the indicators
    // lie at 2, 5, 8 and 11. The last has no right neighbour, and the loop's bound leaves it out.
    for (size_t i = 2; i + 1 < line.size(); i += 3) {
        EXPECT_TRUE(line[i]->text.starts_with("(")) << line[i]->text;
        // Measured from the indicator's right edge; 200 is the fifth of an inch, in thousandths.
        EXPECT_GE(line[i + 1]->x - (line[i]->x + line[i]->width), 200)
            << line[i]->text << " before " << line[i + 1]->text;
    }
}

}  // namespace
}  // namespace qm::sectorgrid

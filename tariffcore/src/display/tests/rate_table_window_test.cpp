// The rate table window, headless: widths and list layout by kind, the title, printing from
// the window, the placement kept in TariffCore.ini and the procedure name on the error object.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/report/report.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/error_class.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/placement.hpp"
#include "platform/window/user.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/display/list_layouts.hpp"
#include "tariffcore/src/display/rate_table.hpp"
#include "tariffcore/src/display/rate_table_print.hpp"
#include "tariffcore/src/display/tests/table_rows.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff::display {
namespace {

using test::row;

class RateTableWindowTest : public ::testing::Test {
  protected:
    // Shows the table and runs `look` on the open window, then closes it.
    void show(int32_t kind, std::string_view title, std::function<void(win::Window&)> look) {
        win::HeadlessUi ui;
        ui.then("Rate Table", std::move(look));
        ShowRateTable(rows, kind, title);
        EXPECT_TRUE(ui.problems().empty());
    }
    testkit::TempEnv env;  // the settings folder of TariffCore.ini
    rt::HookRecorder hooks;
    RateTableQueue rows;
};

TEST_F(RateTableWindowTest, WidthsByKind) {
    struct Case {
        int32_t kind;
        int window, list, closeX;
    } cases[] = {{401, 559, 534, 486},
                 {402, 559, 534, 486},
                 {403, 609, 584, 536},
                 // Twelve columns of 40 and the bar's room: wider than the 434 of its kind.
                 {381, 517, 492, 444},
                 {999, 459, 434, 386}};
    for (const Case& c : cases) {
        std::filesystem::remove(Engine::instance().settingsFilePath());
        show(c.kind, "T", [&](win::Window& w) {
            EXPECT_EQ(w.windowRect().width, c.window) << c.kind;
            EXPECT_EQ(w.rect("?LIST1").width, c.list);
            EXPECT_EQ(w.rect("?PRMP:TABLENAME").width, c.list);
            EXPECT_EQ(w.rect("?OKBUTTON").x, c.closeX);
        });
    }
}

// Every kind's list holds its columns and its vertical bar, so that no table scrolls sideways;
// the window and Close keep their distances from the list's right edge.
TEST_F(RateTableWindowTest, EveryKindsListHoldsItsColumnsAndItsBar) {
    int widened = 0;
    for (int32_t kind = table_kind::kFirst; kind <= table_kind::kLast; ++kind) {
        const win::ListFormat f = *listLayout(kind);
        std::filesystem::remove(Engine::instance().settingsFilePath());
        show(kind, "T", [&](win::Window& w) {
            const int list = w.rect("?LIST1").width;
            EXPECT_GE(list, columnsWidth(f) + kListBarRoom) << kind;
            EXPECT_EQ(w.windowRect().width - list, 25) << kind;
            EXPECT_EQ(list - w.rect("?OKBUTTON").x, 48) << kind;
            widened += list > 434 && kind != 401 && kind != 402 && kind != 403 ? 1 : 0;
        });
    }
    EXPECT_GT(widened, 0);  // the zone tables of Priority Mail Express among them
}

TEST_F(RateTableWindowTest, TitleWithoutTrailingBlanksAndTheFirstRowSelected) {
    rows.add(row({1, 2.5, 2.5}));
    rows.add(row({2, 3.5, 3.5}));
    show(381, "Priority Mail - Retail    ", [](win::Window& w) {
        EXPECT_EQ(w.caption(), "Rate Table");
        EXPECT_EQ(w.text("?PRMP:TABLENAME"), "Priority Mail - Retail");
        EXPECT_EQ(w.selectedRow("?LIST1"), 1);
        EXPECT_EQ(w.focus(), w.id("?LIST1"));
        EXPECT_EQ(w.rows("?LIST1"), 2u);
        EXPECT_EQ(w.cell("?LIST1", 2, 1), "  2.00");
        EXPECT_EQ(w.cell("?LIST1", 2, 3), "  3.50");
        EXPECT_EQ(w.cell("?LIST1", 2, 11), "      ");  // zero is blank
    });
}

TEST_F(RateTableWindowTest, LayoutsOfSomeKinds) {
    const win::ListFormat f399 = *listLayout(399);
    ASSERT_EQ(f399.columns.size(), 3u);
    EXPECT_EQ(f399.columns[0].heading, "Ozs.");
    EXPECT_EQ(f399.columns[2].heading, "XRef");

    // 411 skips col03.
    const win::ListFormat f411 = *listLayout(411);
    std::vector<int> fields;
    for (const win::ListColumn& c : f411.columns) {
        fields.push_back(c.field);
    }
    EXPECT_EQ(fields, (std::vector<int>{13, 2, 4, 5, 6, 7}));

    // 417: two groups over col05-col06 and col07-col09.
    const win::ListFormat f417 = *listLayout(417);
    ASSERT_EQ(f417.groups.size(), 2u);
    EXPECT_EQ(f417.groups[0].heading, "Nonautomation Machinable");
    EXPECT_EQ(f417.columns[static_cast<size_t>(f417.groups[0].firstColumn - 1)].field, 5);
    EXPECT_EQ(f417.groups[0].columns, 2);
    EXPECT_EQ(f417.groups[1].heading, "Nonautomation Nonmachinable");
    EXPECT_EQ(f417.groups[1].columns, 3);

    // Two-line headings and the constant plus column.
    const win::ListFormat f397 = *listLayout(397);
    EXPECT_EQ(f397.columns[2].heading, "Carrier Route\nPer Piece");
    EXPECT_EQ(f397.columns[6].constant, "+");

    // Rows of two lines: each group opens with the first character of col14 alone on the
    // first line, over the group's first column; the group's columns make the second line.
    struct TwoLines {
        int32_t kind;
        std::vector<int> lastLine;  // fields of the second line
        size_t groups;
    };
    const TwoLines twoLines[] = {
        {385, {1, 2, 3, 4}, 2},           {392, {13, 2, 3, 4, 5, 6, 7}, 2},
        {393, {13, 2, 3, 4, 5, 6, 7}, 3}, {394, {13, 2, 3, 4, 5, 6, 7, 8, 9}, 3},
        {395, {1, 2, 3, 4, 5, 6, 7}, 2},  {396, {13, 2, 3, 4, 5, 6, 7, 8}, 3},
    };
    for (const TwoLines& t : twoLines) {
        const win::ListFormat f = *listLayout(t.kind);
        const win::RowLines lines = win::rowLines(f);
        EXPECT_EQ(lines.lines, 2) << t.kind;
        std::vector<int> shown;
        for (int c : lines.columns) {
            shown.push_back(f.columns[static_cast<size_t>(c - 1)].field);
        }
        EXPECT_EQ(shown, t.lastLine) << t.kind;
        ASSERT_EQ(f.groups.size(), t.groups) << t.kind;
        for (const win::ListGroup& g : f.groups) {
            const win::ListColumn& first = f.columns[static_cast<size_t>(g.firstColumn - 1)];
            EXPECT_TRUE(first.endsLine) << t.kind << " " << g.heading;
            EXPECT_EQ(first.field, 14);
            EXPECT_EQ(first.picture, "@s1");
        }
    }
    for (int32_t kind : {381, 397, 400, 417}) {
        EXPECT_EQ(win::rowLines(*listLayout(kind)).lines, 1) << kind;
    }

    EXPECT_FALSE(listLayout(418).has_value());
    EXPECT_FALSE(listLayout(379).has_value());
    for (int32_t k = table_kind::kFirst; k <= table_kind::kLast; ++k) {
        EXPECT_TRUE(listLayout(k).has_value()) << k;
    }
}

TEST_F(RateTableWindowTest, ZeroPricesBlankButWeightAndPostageShown) {
    rows.add(row({3, 0}, "RES 1"));
    show(399, "STDM - Residual Pieces", [](win::Window& w) {
        EXPECT_EQ(w.cell("?LIST1", 1, 1), "3.0");
        EXPECT_EQ(w.cell("?LIST1", 1, 2), "  0.00");
        EXPECT_EQ(w.cell("?LIST1", 1, 3), "RES 1");
    });
    show(391, "First Class Mail - Commercial Flats", [](win::Window& w) {
        EXPECT_EQ(w.cell("?LIST1", 1, 1), " 3.0");
        EXPECT_EQ(w.cell("?LIST1", 1, 2), "      ");
    });
}

// First-Class Package rows carry their weight in ounces in col01 and a shorter one (none for
// the last ounce step) in col13: the list shows the page's label of each.
TEST_F(RateTableWindowTest, FirstClassPackageWeightsReadAsOnThePage) {
    rows.add(row({1.5, 4.1}, " 1.5"));
    rows.add(row({15.99, 5.2}));
    rows.add(row({999, 9.9}, "Oversized"));
    show(415, "First Class Parcel - Retail", [](win::Window& w) {
        EXPECT_EQ(w.format("?LIST1").columns[0].heading, "Ozs.");
        EXPECT_EQ(w.cell("?LIST1", 1, 1), "  1.50");
        EXPECT_EQ(w.cell("?LIST1", 2, 1), " 15.99");
        EXPECT_EQ(w.cell("?LIST1", 3, 1), "Oversized");
        EXPECT_EQ(w.cell("?LIST1", 3, 2), "  9.90");
    });
    EXPECT_EQ(printRow(415, rows.atIndex(0)).label, "  1.50");
    EXPECT_EQ(printRow(415, rows.atIndex(1)).label, " 15.99");
    EXPECT_EQ(printRow(415, rows.atIndex(2)).label, "Oversized");
}

TEST_F(RateTableWindowTest, PrintTwiceKeepsTheListAndItsSelection) {
    rows.add(row({1, 2.5, 2.5}));
    rows.add(row({2, 3.5, 3.5}));
    report::ScopedRecordingPrinter printer;
    show(381, "Priority Mail - Retail", [](win::Window& w) {
        win::user::selectRow(w, "?LIST1", 2);
        EXPECT_TRUE(win::user::click(w, "?BTNPRINT"));
        EXPECT_TRUE(win::user::click(w, "?BTNPRINT"));
        EXPECT_EQ(w.selectedRow("?LIST1"), 2);
        EXPECT_EQ(w.rows("?LIST1"), 2u);
    });
    ASSERT_EQ(printer.jobs().size(), 2u);
    EXPECT_NE(printer.jobs()[0].pages.at(0).find("Priority Mail - Retail"), nullptr);
    EXPECT_EQ(rows.count(), 2u);
}

TEST_F(RateTableWindowTest, PlacementRestoredAfterTheWidthsAndSavedOnClose) {
    const std::string ini = Engine::instance().settingsFilePath();
    win::WindowSettings settings(ini);
    {
        win::Window stored;
        stored.setWindowRect({30, 40, 500, 300});
        ASSERT_TRUE(settings.Update("Tariff:ShowRateTable", stored));
    }
    show(403, "T", [](win::Window& w) {
        EXPECT_EQ(w.windowRect().x, 30);
        EXPECT_EQ(w.windowRect().width, 500);  // the stored size wins over the kind's
        w.userMovedTo({70, 80, 520, 310});
    });
    win::Window again;
    settings.Fetch("Tariff:ShowRateTable", again);
    EXPECT_EQ(again.windowRect().x, 70);
    EXPECT_EQ(again.windowRect().width, 520);
}

TEST_F(RateTableWindowTest, TheProcedureNameIsEnteredAndLeftOnTheHostsErrorObject) {
    // Once per process, as a host does it: the object outlives every later test.
    static win::ErrorClass error;
    error.SetProcedureName("Main");
    Engine::instance().hostInit(&error, nullptr);
    std::string during;
    show(381, "T", [&](win::Window&) { during = error.procedureName(); });
    EXPECT_EQ(during, "Tariff:ShowRateTable");
    EXPECT_EQ(error.procedureName(), "Main");
}

}  // namespace
}  // namespace qm::tariff::display

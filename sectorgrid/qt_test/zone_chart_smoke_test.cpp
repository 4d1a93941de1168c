// The zone chart window for real: the chart of an origin on the shipped zone chart, shown with
// Qt offscreen, printed with its print button through the Qt printer (a PDF file when no printer
// is set up), closed; the PDF holds the printed title, the chart's cells and the footer.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include "platform/qtui/desktop.hpp"
#include "platform/report/qt/qt_printer.hpp"
#include "platform/runtime/dates.hpp"
#include "sectorgrid/src/chart_window.hpp"
#include "sectorgrid/src/zone_library.hpp"
#include "testkit/pdf_capture.hpp"
#include "testkit/process.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::sectorgrid {
namespace {

QAbstractButton* button(qtui::QtUi& ui, win::Window& w, const char* label) {
    return qobject_cast<QAbstractButton*>(ui.widget(w, label));
}

TEST(ZoneChartSmoke, ShowsTheChartOfAnOriginAndPrintsItToPdf) {
    testkit::qtApp();
    if (report::hasPrinter()) {
        GTEST_SKIP() << "a printer is set up: the job would go to paper";
    }
    testkit::TempEnv env;
    ZoneLibrary library(Folders{testkit::binDir() + "/", ""});
    library.setup(rt::CommandLine());
    qtui::Desktop desktop;
    testkit::PdfCapture pdf;
    const rt::FixedNow now(rt::date(1, 26, 2024), rt::timeOf(9, 15));

    std::string shown;
    int listRows = -1;
    int columnsWide = -1;
    int viewWide = -1;
    bool shot = false;
    ZoneChartWindow window(library, rt::date(11, 1, 2023), "Zone Calculator", 60601);
    QTimer::singleShot(300, qApp, [&] {
        ASSERT_EQ(desktop.ui().windows().size(), 1u);
        win::Window& w = *desktop.ui().windows().front();
        shown = qobject_cast<QLabel*>(desktop.ui().widget(w, "?ChartTitle"))->text().toStdString();
        auto* list = qobject_cast<QAbstractItemView*>(desktop.ui().widget(w, "?ChartList"));
        listRows = list != nullptr ? list->model()->rowCount() : -1;
        // Every column group within the list's view, the fourth one too.
        if (auto* tree = qobject_cast<QTreeView*>(list)) {
            columnsWide = tree->header()->length();
            viewWide = tree->viewport()->width();
        }
        QDir().mkpath(QM_SCREENSHOT_DIR);
        shot = desktop.ui().topWidget(w)->grab().save(QM_SCREENSHOT_DIR "/zone-chart.png");
        button(desktop.ui(), w, "?PrintButton")->click();
        QTimer::singleShot(300, qApp,
                           [&desktop, &w] { button(desktop.ui(), w, "?CloseButton")->click(); });
    });
    window.Run();

    EXPECT_EQ(shown, "606 -- ZIP 606");
    ASSERT_GT(window.chart().count(), 10u);  // the runs of 930 prefixes, four runs a row
    EXPECT_EQ(listRows, static_cast<int>(window.chart().count()));
    EXPECT_GT(columnsWide, 0);
    EXPECT_LE(columnsWide, viewWide);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(desktop.ui().windows().empty());
    const std::string text = pdf.lastText();
    EXPECT_NE(text.find("Zone Chart for ZIP 606 -- ZIP 606"), std::string::npos) << text;
    // The first and last rows' cells, as the window shows them.
    const ZCCHARTROW& first = *window.chart().begin();
    const ZCCHARTROW& last = *(window.chart().end() - 1);
    for (const std::string& cell : {first.ZIP1.str(), first.ZIP4.str(), last.ZIP1.str()}) {
        EXPECT_NE(text.find(rt::clip(cell)), std::string::npos) << cell << "\n" << text;
    }
    EXPECT_NE(text.find("Printed on Friday, January 26, 2024, at 9:15am from Zone Calculator"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace qm::sectorgrid

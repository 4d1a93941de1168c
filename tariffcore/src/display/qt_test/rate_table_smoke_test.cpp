// The rate table window for real: a piece rated on the shipped rate data, its table shown with
// Qt offscreen, printed with the print button through the Qt printer (a PDF file when no
// printer is set up), closed; the PDF holds the title, the headings and the footer.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include "platform/qtui/desktop.hpp"
#include "platform/report/qt/qt_printer.hpp"
#include "tariffcore/src/display/rate_table.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"
#include "testkit/pdf_capture.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff::display {
namespace {

QAbstractButton* button(qtui::QtUi& ui, win::Window& w, const char* label) {
    return qobject_cast<QAbstractButton*>(ui.widget(w, label));
}

class RateTableSmoke : public testkit::ShippedRateData {};

TEST_F(RateTableSmoke, ShowsARateTableAndPrintsItToPdf) {
    testkit::qtApp();
    if (report::hasPrinter()) {
        GTEST_SKIP() << "a printer is set up: the job would go to paper";
    }
    testkit::TempEnv env;
    qtui::Desktop desktop;
    testkit::PdfCapture pdf;

    testkit::Piece piece;  // Media Mail, 1 pound
    TYPRTQUERYDATA q = testkit::query(piece);
    ASSERT_EQ(TARIFF_COMPUTERATE(&q, 0), 1) << q.H_ERRORDIAGNOSTIC.str();
    rt::RegisteredQueue<RTTBL_QUEUE> rows;
    q.O_RATETBLQUEUEREF = static_cast<uint32_t>(rows.handle());
    ASSERT_EQ(TARIFF_MAKERTTBLQUEUE(&q), 1);
    ASSERT_GT(rows.queue().count(), 10u);
    const std::string title(q.O_RATETBLDISPLAYNAME.view());

    std::string shown;
    int listRows = 0;
    bool shot = false;
    QTimer::singleShot(300, qApp, [&] {
        ASSERT_EQ(desktop.ui().windows().size(), 1u);
        win::Window& w = *desktop.ui().windows().front();
        shown =
            qobject_cast<QLabel*>(desktop.ui().widget(w, "?PRMP:TABLENAME"))->text().toStdString();
        auto* list = qobject_cast<QTreeView*>(desktop.ui().widget(w, "?LIST1"));
        listRows = list != nullptr ? list->model()->rowCount() : -1;
        QDir().mkpath(QM_SCREENSHOT_DIR);
        shot = desktop.ui().topWidget(w)->grab().save(QM_SCREENSHOT_DIR "/rate-table.png");
        button(desktop.ui(), w, "?BTNPRINT")->click();
        QTimer::singleShot(300, qApp,
                           [&desktop, &w] { button(desktop.ui(), w, "?OKBUTTON")->click(); });
    });
    EXPECT_EQ(TARIFF_SHOWRATETABLE(rows.handle(), q.O_RATETBLQUEUETYPE, title.c_str()), 0);

    EXPECT_EQ(shown, title);
    EXPECT_EQ(listRows, static_cast<int>(rows.queue().count()));
    EXPECT_TRUE(shot);
    EXPECT_TRUE(desktop.ui().windows().empty());
    const std::string text = pdf.lastText();
    EXPECT_NE(text.find(title), std::string::npos) << text;
    EXPECT_NE(text.find("Singl PC"), std::string::npos);
    EXPECT_NE(text.find("Commercial"), std::string::npos);
    EXPECT_NE(text.find("Printed on"), std::string::npos);
    EXPECT_NE(text.find(" from Tari"), std::string::npos)
        << text;  // "ff" may come back as a ligature
}

}  // namespace
}  // namespace qm::tariff::display

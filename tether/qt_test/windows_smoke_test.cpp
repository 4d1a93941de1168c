// The library's windows for real, offscreen: the customer window filled in and saved through
// its widgets, the About box with its notes button, the new-version notice opening the home
// page. Each saves a screenshot.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>

#include "testkit/program/smoke.hpp"
#include "platform/os/process.hpp"
#include "platform/qtui/desktop.hpp"
#include "testkit/qt_app.hpp"
#include "tether/src/about_box.hpp"
#include "tether/src/customer_window.hpp"
#include "tether/src/version_notice.hpp"
#include "tether/tests/customer_steps.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

using test::HostProgram;
using test::Workstation;

// Joins folder, name, optional suffix and extension: "tether-about" with QM_SCREENSHOT_SUFFIX set
// to "-b" gives "tether-about-b.png" in QM_SCREENSHOT_DIR. The folder is made first, with its
// missing parents.
std::string screenshotPath(const char* name) {
    // getenv() gives a null pointer when the variable is unset, and a std::string may not be built
    // from null, hence the test where the suffix is joined on.
    const char* suffix = std::getenv("QM_SCREENSHOT_SUFFIX");
    QDir().mkpath(QM_SCREENSHOT_DIR);
    return std::string(QM_SCREENSHOT_DIR) + "/" + name + (suffix != nullptr ? suffix : "") + ".png";
}

TEST(TetherSmoke, TheCustomerWindowIsFilledInAndSaved) {
    testkit::qtApp();
    rt::HookRecorder hooks;
    Workstation ws;
    qtui::Desktop desktop;
    CustomerFile file;
    // With no network folder named, open() takes the local folder as the shelf, so the customer
    // file lies in the workstation's own shelf.
    file.open({.local = ws.shelf()}, {});
    const std::string c = CustomerWindow::kCaption;
    // The fixture keeps its own copy of the caption; a difference ends the test here, before any
    // step is aimed at a window under the wrong name.
    ASSERT_EQ(c, test::kCustomerWindowCaption);
    std::string zipShown;
    program::Smoke smoke;
    test::fillCustomerFields(smoke)
        .then(c,
              [&](win::Window& w, qtui::QtUi& ui) {
                  // Read before OK is pressed, while the entry still exists; the text is copied
                  // out because the widget does not outlive the window.
                  zipShown = qobject_cast<QLineEdit*>(ui.widget(w, "?LOC:ENTEREDZIPCODE"))
                                 ->text()
                                 .toStdString();
              })
        .screenshot(c, screenshotPath("tether-customer"))
        .press(c, "?OK");
    uint8_t saved = 0;
    smoke.during([&] { saved = customerInfoWindow(file, "Concierge", "R4 v8.16.03.09", "long"); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_EQ(saved, 1);
    // The hyphen belongs to the display: validate() accepts a domestic ZIP of exactly nine
    // characters, and this text has ten.
    EXPECT_EQ(zipShown, "30301-0000");
    EXPECT_TRUE(hooks.messages().empty());
    // validate() first reads the row back from the table into the record, so the contact checked
    // after it is the one stored in the file, not one left in memory by the window.
    EXPECT_TRUE(file.validate());
    EXPECT_EQ(file.record().getString("PURCHASECONTACT"), "Pat");
}

TEST(TetherSmoke, TheAboutBoxOpensTheReleaseNotes) {
    testkit::qtApp();
    rt::HookRecorder hooks;
    Workstation ws;
    // The settings file is written whole, so its old content is read and put in front of the new
    // entry, which thereby falls into whichever section comes last.
    testkit::writeFile(ws.env().settings() + "/QMKInstall.Ini",
                       testkit::readFile(ws.env().settings() + "/QMKInstall.Ini") +
                           "CONCIERGE707ProgPath=" + ws.shelf() + "/Concierge\n");
    // Only the data notes get a file. AboutBox::Init() shows a notes button only when its document
    // exists, so the program notes button must stay hidden.
    testkit::writeFile(ws.shelf() + "/CONCIERGE707CReadme_D.Txt", "data notes");
    test::OpenedDocuments opened;
    qtui::Desktop desktop;
    HostProgram host;
    Identity id;
    id.take(host.group(), "Concierge");
    common::cProdLocator products;
    // Starts as the opposite of what is expected, so that the test cannot pass unless the step
    // really ran and looked.
    bool programShown = true;
    const std::string c = "  About Concierge";
    program::Smoke smoke;
    smoke
        .then(c,
              [&](win::Window& w, qtui::QtUi& ui) {
                  programShown = ui.widget(w, "?BTNPROGRAMREADME")->isVisible();
              })
        .screenshot(c, screenshotPath("tether-about"))
        .press(c, "?BTNDATAREADME")
        .press(c, "?CLOSE");
    // The box keeps references to id and products, so both are declared outside and outlive it.
    smoke.during([&] {
        AboutBox box(id, products);
        box.Run();
    });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_FALSE(programShown) << "a button with no notes to open is not shown";
    // The whole list is compared: a second document opened, or the same one opened twice, would
    // fail as well.
    EXPECT_EQ(opened.targets, std::vector<std::string>{ws.shelf() + "/CONCIERGE707CReadme_D.Txt"});
}

// With nothing to open beside the statement, the About box has one page: it reads as a page
// under its heading, not as a lone tab that looks like a button; with notes there are two tabs.
TEST(TetherSmoke, TheAboutBoxShowsTabsOnlyWhenItHasMoreThanOnePage) {
    testkit::qtApp();
    // Each pass builds its workstation, desktop and identity afresh, so the notes written for the
    // second pass cannot reach the first.
    for (const bool notes : {false, true}) {
        rt::HookRecorder hooks;
        Workstation ws;
        if (notes) {
            testkit::writeFile(ws.env().settings() + "/QMKInstall.Ini",
                               testkit::readFile(ws.env().settings() + "/QMKInstall.Ini") +
                                   "CONCIERGE707ProgPath=" + ws.shelf() + "/Concierge\n");
            testkit::writeFile(ws.shelf() + "/CONCIERGE707CReadme_D.Txt", "data notes");
        }
        qtui::Desktop desktop;
        HostProgram host;
        Identity id;
        id.take(host.group(), "Concierge");
        common::cProdLocator products;
        // Set to the wrong answer for this pass: without notes it starts true and must become
        // false. A failed ASSERT inside the step leaves only the lambda, and this value then still
        // fails the test.
        bool strip = !notes;
        std::vector<std::string> headings;
        const std::string c = "  About Concierge";
        program::Smoke smoke;
        smoke
            .then(c,
                  [&](win::Window& w, qtui::QtUi& ui) {
                      auto* sheet = qobject_cast<QTabWidget*>(ui.widget(w, "?SHEET1"));
                      ASSERT_NE(sheet, nullptr);
                      strip = sheet->tabBar()->isVisible();
                      // Only labels that are direct children of the tab widget count. The heading
                      // is one; labels deeper down, inside the pages, are left out.
                      for (const QLabel* l :
                           sheet->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
                          if (l->isVisible()) {
                              headings.push_back(l->text().toStdString());
                          }
                      }
                  })
            .screenshot(c, screenshotPath(notes ? "tether-about-tabs" : "tether-about-page"))
            .press(c, "?CLOSE");
        smoke.during([&] {
            AboutBox box(id, products);
            box.Run();
        });
        EXPECT_EQ(smoke.problems(), std::vector<std::string>{}) << notes;
        EXPECT_EQ(strip, notes);
        // The heading is the tab's text without its leading blank; the double blank before
        // "Statement" stays. With two tabs no heading may be visible.
        const std::vector<std::string> heading =
            notes ? std::vector<std::string>{}
                  : std::vector<std::string>{"General License/Trademark/Copyright  Statement"};
        EXPECT_EQ(headings, heading) << notes;
    }
}

TEST(TetherSmoke, TheNoticeOpensTheHomePage) {
    testkit::qtApp();
    rt::HookRecorder hooks;
    Workstation ws;
    // The clock is held at 1 April 2022, so the reminder date worked out from it can be compared
    // exactly.
    rt::FixedNow now(rt::date(4, 1, 2022), 0);
    test::OpenedDocuments opened;
    qtui::Desktop desktop;
    // The scheme is in capitals on purpose of the comparison below: the address must reach the
    // opener letter for letter.
    const GRPDOWNLOADEDVERSIONTYPE newest =
        test::newerVersion("4.00.00.01", 4, "HTTPS://www.quillmark.example/concierge");
    const std::string c = NewVersionScreen::caption("Concierge");
    program::Smoke smoke;
    // The waiting period is entered before the window is closed, so that the reminder read back
    // afterwards reflects it.
    smoke.screenshot(c, screenshotPath("tether-notice"))
        .press(c, "?BTNOPENHOMEPAGE")
        .set(c, "?LREMINDWAITPERIOD", "3")
        .press(c, "?CLOSE");
    // The same settings serve the notice and readReminder() below, so the date is checked by way
    // of Tether.Ini.
    const NoticeSettings settings{.file = ws.env().settings() + "/Tether.Ini"};
    bool shown = false;
    common::cGenLib genLib;
    smoke.during(
        [&] { shown = showNewVersionNotice(settings, newest, true, "Concierge", genLib); });
    EXPECT_EQ(smoke.problems(), std::vector<std::string>{});
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened.targets, std::vector<std::string>{"HTTPS://www.quillmark.example/concierge"});
    // 1 April plus the 3 days entered gives 4 April.
    EXPECT_EQ(readReminder(settings).againDate, rt::date(4, 4, 2022));
}

}  // namespace
}  // namespace qm::tether

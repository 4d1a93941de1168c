// The About box and the new-version notice driven headless: buttons by callbacks and files,
// the legal statement, the notice's conditions, its reminder keys and its home page.

#include <gtest/gtest.h>

#include <vector>

#include "common/program_about.hpp"
#include "platform/os/process.hpp"
#include "platform/profile/profile.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "tether/src/about_box.hpp"
#include "tether/src/version_file.hpp"
#include "tether/src/version_notice.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

using test::HostProgram;
using test::Workstation;
using win::HeadlessUi;
using win::Window;
namespace user = win::user;

using test::OpenedDocuments;

// The callbacks that use these are lambdas without captures, so what they record and hand out must
// live outside the test. The test sets both itself before the box runs.
std::vector<int32_t> moreAboutCalls;
std::string licencePath;

// Everything the box can offer is present except the data notes, so one run shows the buttons that
// appear and the one that stays hidden.
TEST(AboutBox, ButtonsFollowTheCallbacksAndTheFilesThatExist) {
    rt::HookRecorder hooks;
    Workstation ws;
    rt::FixedNow now(rt::date(3, 1, 2026), 0);
    // The file's present text is written back with one line added, so the settings the workstation
    // already has there survive.
    testkit::writeFile(ws.env().settings() + "/QMKInstall.Ini",
                       testkit::readFile(ws.env().settings() + "/QMKInstall.Ini") +
                           "CONCIERGE707ProgPath=" + ws.shelf() + "/Concierge\n");
    testkit::writeFile(ws.shelf() + "/CONCIERGE707Readme_F.Txt", "notes");
    licencePath = ws.shelf() + "/Licence.pdf";
    testkit::writeFile(licencePath, "%PDF");
    APPINFOMOREABOUT more{[](int32_t action) { moreAboutCalls.push_back(action); }};
    APPINFOLICENSEPATH licence{[](char* out) { rt::putPadded(out, 255, licencePath); }};
    // The group carries handles, not pointers, so the callback objects are registered first. They
    // are locals of the test and stay alive until the handles are released at its end.
    const rt::QueueHandle moreRef = rt::registerQueue(&more);
    const rt::QueueHandle licenceRef = rt::registerQueue(&licence);

    HostProgram host;
    ASG g = host.group();
    g.CALLBACKMOREABOUTBOX = moreRef;
    g.CALLBACKLICENSEPDFPATH = licenceRef;
    Identity id;
    id.take(g, "Concierge");
    // The display name differs from the name given to take() on purpose: the caption must still
    // say Concierge while the program line says Concierge Deluxe.
    id.setDisplayName("Concierge Deluxe");
    common::cProdLocator products;
    OpenedDocuments opened;
    moreAboutCalls.clear();

    HeadlessUi ui;
    // The user's steps are queued before Run() and carried out while the box is open, so they must
    // end by closing it.
    ui.then("  About Concierge", [&](Window& w) {
        EXPECT_EQ(w.text("?LOC:PROGNAME:2"), "Concierge Deluxe");
        EXPECT_EQ(w.text("?LOC:PROGVERSION"), "Version: 3.02.05.09 Compiled 6/23/22");
        EXPECT_NE(w.text("?LOC:COPYRIGHT").find("2026"), std::string::npos) << "this year";
        EXPECT_EQ(w.text("?LOC:SUITEBUILD"), common::suiteBuild()) << "the build's one number";
        EXPECT_FALSE(w.hidden("?BTNMOREABOUT"));
        EXPECT_FALSE(w.hidden("?BTNPROGRAMREADME"));
        EXPECT_TRUE(w.hidden("?BTNDATAREADME")) << "no data notes file: nothing to open";
        EXPECT_FALSE(w.hidden("?TAB2"));
        EXPECT_FALSE(w.hidden("?BTNLICENSEAGREEMENT"));
        EXPECT_NE(w.text("?LOC:BOILERPLATE").find("button below"), std::string::npos);
        EXPECT_EQ(w.text("?LOC:PHONE").rfind("Tel. ", 0), 0u);
        EXPECT_EQ(w.text("?LOC:FAX").rfind("FAX ", 0), 0u);
        user::click(w, "?BTNMOREABOUT");
        user::click(w, "?BTNPROGRAMREADME");
        // The licence button sits on the second tab, which is chosen before the click.
        user::chooseTab(w, "?SHEET1", 2);
        user::click(w, "?BTNLICENSEAGREEMENT");
        user::click(w, "?CLOSE");
    });
    AboutBox box(id, products);
    box.Run();
    EXPECT_TRUE(ui.problems().empty());
    // One click makes one call, with action 0.
    EXPECT_EQ(moreAboutCalls, std::vector<int32_t>{0});
    // Targets are recorded in click order, the program notes before the licence, whose path came
    // from the callback.
    EXPECT_EQ(opened.targets,
              (std::vector<std::string>{ws.shelf() + "/CONCIERGE707Readme_F.Txt", licencePath}));
    rt::releaseQueue(moreRef);
    rt::releaseQueue(licenceRef);
}

// Notes that no viewer opens are not lost silently: one box says so and gives the file's whole
// path.
TEST(AboutBox, NotesThatNoViewerOpensAreNamedWholeInABox) {
    rt::HookRecorder hooks;
    Workstation ws;
    testkit::writeFile(ws.env().settings() + "/QMKInstall.Ini",
                       testkit::readFile(ws.env().settings() + "/QMKInstall.Ini") +
                           "CONCIERGE707ProgPath=" + ws.shelf() + "/Concierge\n");
    const std::string notes = ws.shelf() + "/CONCIERGE707Readme_F.Txt";
    testkit::writeFile(notes, "notes");
    HostProgram host;
    Identity id;
    id.take(host.group(), "Concierge");
    common::cProdLocator products;
    // With false, opening is refused, yet the target is still recorded, so the test can check both
    // the attempt and the message that follows.
    OpenedDocuments refused(false);
    HeadlessUi ui;
    ui.then("  About Concierge", [&](Window& w) {
        user::click(w, "?BTNPROGRAMREADME");
        user::click(w, "?CLOSE");
    });
    AboutBox box(id, products);
    box.Run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(refused.targets, std::vector<std::string>{notes});
    // An ASSERT, because the lines below index the first message and must not run without one.
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].caption, "  About Concierge");
    // The line breaks on both sides prove that the path stands uncut on a line of its own.
    EXPECT_NE(hooks.messages()[0].text.find("\n" + notes + "\n"), std::string::npos)
        << hooks.messages()[0].text;
}

// A version 3 group is read with its old size and yields an identity without callbacks. With no
// notes files written either, the box has nothing to offer beyond its texts and Close.
TEST(AboutBox, AVersionThreeGroupHasNeitherCallback) {
    rt::HookRecorder hooks;
    Workstation ws;
    HostProgram host;
    Identity id;
    const ASG v3 = host.group(3);
    id.take(*Identity::readStartUpGroup(&v3, ASG::kOldSize), "Concierge");
    common::cProdLocator products;
    HeadlessUi ui;
    ui.then("  About Concierge", [&](Window& w) {
        // No callback and no notes: no button that could never act, nor their empty tab.
        for (const char* b : {"?BTNMOREABOUT", "?BTNPROGRAMREADME", "?BTNDATAREADME", "?TAB2",
                              "?BTNLICENSEAGREEMENT"}) {
            EXPECT_TRUE(w.hidden(b)) << b;
        }
        // The simulated user cannot press a hidden button; the click reports false.
        EXPECT_FALSE(user::click(w, "?BTNMOREABOUT"));
        const std::string legal = w.text("?LOC:BOILERPLATE");
        // The first paragraph, up to the blank line, must end as a full sentence, since the words
        // about the button below are left out here.
        EXPECT_EQ(legal.substr(0, legal.find("\n\n")).back(), '.');
        EXPECT_EQ(legal.find("button below"), std::string::npos);
        user::click(w, "?CLOSE");
    });
    AboutBox box(id, products);
    box.Run();
    EXPECT_TRUE(ui.problems().empty());
}

// The notice on a workstation with its settings file.
class Notice : public testing::Test {
  protected:
    // The default "missing" tells a key that was never written from one that holds 0.
    std::string get(std::string_view key) const {
        return profile::QMINI_GET({.section = "VersionControl", .key = key, .file = settings_.file},
                                  "missing");
    }
    void put(std::string_view key, std::string_view value) const {
        profile::QMINI_PUT({.section = "VersionControl", .key = key, .file = settings_.file},
                           value);
    }
    // Passing false for known stands for a workstation with no version information, whatever
    // newest_ holds.
    bool show(bool known = true) {
        return showNewVersionNotice(settings_, newest_, known, "Concierge", genLib_);
    }

    rt::HookRecorder hooks_;
    Workstation ws_;
    // Built from ws_, so it must stay declared after it: members are initialized in the order of
    // declaration.
    NoticeSettings settings_{.file = ws_.env().settings() + "/Tether.Ini"};
    GRPDOWNLOADEDVERSIONTYPE newest_ =
        test::newerVersion("3.02.06.01", 2, "www.quillmark.example/concierge");
    common::cGenLib genLib_;
};

TEST_F(Notice, ShowsTheVersionsOpensTheHomePageAndStoresTheReminder) {
    // The date is fixed so the stored reminder can be checked exactly: April 1 and the 7 days
    // entered below give April 8.
    rt::FixedNow now(rt::date(4, 1, 2022), 0);
    OpenedDocuments opened;
    HeadlessUi ui;
    ui.then("  A newer version of Concierge is available", [&](Window& w) {
        EXPECT_EQ(w.text("?STRCURRENTVERSION"), "You are running Concierge Version 3.02.05.09");
        EXPECT_EQ(w.text("?STRNEWVERSION"), "A newer Version 3.02.06.01 is now available");
        EXPECT_EQ(w.value("?LREMINDWAITPERIOD").toLong(), 1) << "no key counts as one day";
        user::click(w, "?BTNOPENHOMEPAGE");
        // Entered before Close, because the period is taken from the entry when the window closes.
        user::enter(w, "?LREMINDWAITPERIOD", "7");
        user::click(w, "?CLOSE");
    });
    EXPECT_TRUE(show());
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(opened.targets, std::vector<std::string>{"http://www.quillmark.example/concierge"});
    EXPECT_EQ(get("RemindWaitPeriod"), "7");
    EXPECT_EQ(get("RemindMeAgainDate"), std::to_string(rt::date(4, 8, 2022)));
    // The key was not set beforehand; the 0 was written by the notice itself.
    EXPECT_EQ(get("DisableVersionControl"), "0");
}

// Where no browser starts, the home page is not lost silently: one box says so and gives the
// whole address.
TEST_F(Notice, AHomePageThatNoBrowserOpensIsGivenWholeInABox) {
    rt::FixedNow now(rt::date(4, 1, 2022), 0);
    OpenedDocuments refused(false);
    HeadlessUi ui;
    ui.then("  A newer version of Concierge is available", [&](Window& w) {
        user::click(w, "?BTNOPENHOMEPAGE");
        user::click(w, "?CLOSE");
    });
    // A page that could not be opened does not undo the notice: the window was shown, so the
    // result is still true.
    EXPECT_TRUE(show());
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(refused.targets, std::vector<std::string>{"http://www.quillmark.example/concierge"});
    ASSERT_EQ(hooks_.messages().size(), 1u);
    EXPECT_EQ(hooks_.messages()[0].caption, "Open Home Page");
    EXPECT_NE(hooks_.messages()[0].text.find("\nhttp://www.quillmark.example/concierge\n"),
              std::string::npos)
        << hooks_.messages()[0].text;
}

// Days that do not read as a number are refused, and the period stored stays the one shown
// before.
TEST_F(Notice, AReminderPeriodThatIsNoNumberIsRefusedAndNotStored) {
    // A stored 7 differs from the default of 1, so the checks below can tell a kept period from a
    // reset one.
    put("RemindWaitPeriod", "7");
    rt::FixedNow now(rt::date(4, 1, 2022), 0);
    HeadlessUi ui;
    ui.then([](Window& w) { user::enter(w, "?LREMINDWAITPERIOD", "abc"); });
    // A second step on the same window: the refused text is still displayed, and Close works all
    // the same.
    ui.then([](Window& w) {
        EXPECT_EQ(w.displayText("?LREMINDWAITPERIOD"), "abc");
        user::click(w, "?CLOSE");
    });
    EXPECT_TRUE(show());
    EXPECT_TRUE(ui.problems().empty());
    ASSERT_EQ(hooks_.messages().size(), 1U);
    // The message names the entry by its prompt.
    EXPECT_EQ(hooks_.messages()[0].text, "Do not remind me again for: \"abc\" is not a number.");
    EXPECT_EQ(get("RemindWaitPeriod"), "7");
    // The date too is worked out from the 7 that was kept, not from the refused text.
    EXPECT_EQ(get("RemindMeAgainDate"), std::to_string(rt::date(4, 8, 2022)));
}

// Walks one reminder through three moments: the first showing, a second try on the same day, and
// the day it falls due.
TEST_F(Notice, TheReminderPeriodKeepsItClosedUntilItsDate) {
    put("RemindWaitPeriod", "0");
    {
        // The inner blocks end this clock and this user before the next ones are set up.
        rt::FixedNow now(rt::date(4, 1, 2022), 0);
        HeadlessUi ui;
        ui.then([](Window& w) { user::click(w, "?CLOSE"); });
        EXPECT_TRUE(show());
    }
    EXPECT_EQ(get("RemindWaitPeriod"), "1") << "0 counts as one day";
    EXPECT_EQ(get("RemindMeAgainDate"), std::to_string(rt::date(4, 2, 2022)));
    {
        rt::FixedNow sameDay(rt::date(4, 1, 2022), 0);
        // No step is queued, since no window may open; opened() confirms that below.
        HeadlessUi ui;
        EXPECT_FALSE(show());
        EXPECT_TRUE(ui.opened().empty());
    }
    // On the reminder date itself the notice shows again, which pins the comparison as "before",
    // not "up to".
    rt::FixedNow nextDay(rt::date(4, 2, 2022), 0);
    HeadlessUi ui;
    ui.then([](Window& w) { user::click(w, "?CLOSE"); });
    EXPECT_TRUE(show());
}

// Takes the three reasons one at a time, with the others out of the way, so each refusal has a
// single cause.
TEST_F(Notice, StaysClosedWhenDisabledNotNewerOrUnknown) {
    rt::FixedNow now(rt::date(4, 1, 2022), 0);
    HeadlessUi ui;
    put("DisableVersionControl", "1");
    EXPECT_FALSE(show());
    // The switch is checked before the 0 is written back, so a 1 set by the user is not
    // overwritten.
    EXPECT_EQ(get("DisableVersionControl"), "1");
    put("DisableVersionControl", "0");
    // The version is known but not newer.
    newest_.ISSUPERSEDED = 0;
    EXPECT_FALSE(show());
    // Now the level says newer, so the refusal can come from known being false alone.
    newest_.ISSUPERSEDED = 1;
    EXPECT_FALSE(show(false));
    EXPECT_TRUE(ui.opened().empty());
    EXPECT_EQ(get("RemindMeAgainDate"), "missing") << "nothing shown, nothing stored";
}

}  // namespace
}  // namespace qm::tether

// The customer window driven headless: entries checked as they are accepted, the country
// state, Save's gaps and the same-contact copy, the record stored; the update window instead
// while a newer library owns the file.

#include <gtest/gtest.h>

#include <set>

#include "platform/tps/address.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/layout_rules.hpp"
#include "platform/window/user.hpp"
#include "testkit/labels.hpp"
#include "tether/src/customer_layouts.hpp"
#include "tether/src/customer_window.hpp"
#include "tether/src/update_window.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

using test::Workstation;
using win::HeadlessUi;
using win::Window;
namespace user = win::user;

// Scripts the customer window through HeadlessUi: a test queues steps under a window's caption,
// then opens the window, and the steps act on it one after another. A step types or clicks, and
// the following step looks at the result, because the window handles the events in between. The
// last step closes the window, by Save, Cancel or the close box, and the call that opened it
// returns. Messages and beeps gather in the hook recorder over the whole test, so their counts
// grow from step to step. After the window is closed, the tests look at the record or open the
// file anew.
const std::string kCaption = CustomerWindow::kCaption;

// Gives each test its own workstation and an open customer file on it. Steps may read file_ while
// the window is up, since the window works on that file's record.
class CustomerWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        file_.open({.local = ws_.shelf()},
                   {.versionText = "Identity Dll (R4): v8", .programName = "Concierge"});
        // Without an open file the window would have no record to work on, so the test stops here
        // instead of failing in some later step.
        ASSERT_TRUE(file_.fileOpen());
    }
    // Returns once a step has closed the window: 1 when Save stored the record, 0 after Cancel.
    // Queue the steps before calling it.
    uint8_t run() {
        return customerInfoWindow(file_, "Concierge Plus", "R4 v8.16.03.09 -- 3/18/2010", "long");
    }
    // Fills every required domestic entry through the window.
    static void fillDomestic(Window& w) {
        // The purchasing contact is filled in too, so Save finds no gap without the same-contact
        // box. The country and the facility box keep their opening state. The telephone is typed
        // with blanks and ends up in the record as 4045551234.
        user::enter(w, "?CUS:COMPANY", "Acme Mail");
        user::enter(w, "?CUS:ADD1", "1 Main St");
        user::enter(w, "?CUS:CITY", "Atlanta");
        user::enter(w, "?CUS:STATE", "GA");
        user::enter(w, "?LOC:ENTEREDZIPCODE", "30301");
        user::enter(w, "?CUS:CONTACT", "Pat");
        user::enter(w, "?LOC:PHONE", "404 555 1234");
        user::enter(w, "?CUS:EMAILADDRESS", "pat@acme.com");
        user::enter(w, "?CUS:PURCHASECONTACT", "Lee");
        user::enter(w, "?LOC:PURCHASEPHONE", "4045550000");
    }

    // Members are destroyed in reverse order, so the file goes before the workstation whose shelf
    // it was opened on, and the hooks go last.
    rt::HookRecorder hooks_;
    Workstation ws_;
    CustomerFile file_;
};

// The form's legend "*  Required" stands for a mark on the prompt of every entry that Save or
// the entry's own check wants filled, in either country state, and on no other.
TEST_F(CustomerWindowTest, ThePromptOfEveryRequiredEntryCarriesTheMark) {
    // The country and the postmaster's two entries belong here although they are disabled or
    // hidden when the window opens: the marks are checked on all prompts, whatever their state.
    const std::set<std::string> required = {"?CUS:COMPANY",        "?CUS:FOREIGNCOUNTRY",
                                            "?CUS:ADD1",           "?CUS:CITY",
                                            "?CUS:STATE",          "?LOC:ENTEREDZIPCODE",
                                            "?CUS:CONTACT",        "?LOC:PHONE",
                                            "?CUS:EMAILADDRESS",   "?CUS:PURCHASECONTACT",
                                            "?LOC:PURCHASEPHONE",  "?CUS:POSTMASTERCONTACT",
                                            "?LOC:POSTMASTERPHONE"};
    // Pairs each entry with the control created just before it, so a prompt must directly precede
    // its entry in the window's layout. The loop starts at 2 because control 1 has nothing before
    // it.
    const auto marks = [&](Window& w) {
        size_t marked = 0;
        for (win::ControlId id = 2; static_cast<size_t>(id) <= w.count(); ++id) {
            if (w.kind(id) != win::ControlKind::Entry ||
                w.kind(id - 1) != win::ControlKind::Prompt) {
                continue;
            }
            const std::string label = w.label(id);
            const std::string prompt = w.text(id - 1);
            // Compares in both directions: a required entry without the mark fails, and so does an
            // optional one that has it.
            EXPECT_EQ(prompt.ends_with(" *"), required.contains(label)) << label << ": " << prompt;
            marked += prompt.ends_with(" *") ? 1 : 0;
        }
        // An entry without a prompt directly before it is skipped above; the count makes the test
        // fail if that happens to a required one.
        EXPECT_EQ(marked, required.size());
    };
    HeadlessUi ui;
    ui.then(kCaption, [&](Window& w) {
        marks(w);
        EXPECT_EQ(w.text("?ZIPPROMPT"), "ZIP+4 Code: *");
        EXPECT_EQ(w.text("?STATEPROMPT"), "State: *");
        // Changes the country state, so the next step repeats the same check on the foreign form,
        // where prompts have other texts.
        user::click(w, "?CUS:ISFOREIGNCOUNTRY");
    });
    ui.then(kCaption, [&](Window& w) {
        marks(w);
        user::click(w, "?CANCEL");
    });
    run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(ui.stepsLeft(), 0u);
}

// A mistyped label in the window's sources fails here instead of doing nothing.
TEST_F(CustomerWindowTest, EveryLabelOfItsSourcesIsAControlOfTheWindow) {
    HeadlessUi ui;
    ui.then(kCaption, [](Window& w) {
        // The rules source is searched as well because a gap names the control to go to by its
        // label, as in "?CUS:COMPANY".
        EXPECT_EQ(testkit::labelsNotIn(
                      w, {"tether/src/customer_window.cpp", "tether/src/customer_window.hpp",
                          "tether/src/customer_rules.cpp"}),
                  std::vector<std::string>{});
        user::closeBox(w);
    });
    run();
}

// The address is filled in as it is written on an envelope, its ZIP Code and the postmaster
// included, before the contacts beside it; Tab went from the State to the contacts once.
TEST_F(CustomerWindowTest, TabFinishesTheAddressBeforeTheContacts) {
    // Reduces the tab order to the controls a person stops at; prompts and groups are left out, so
    // the list below stays readable.
    const auto stops = [](const Window& w) {
        std::vector<std::string> out;
        for (const win::ControlId id : win::layout::tabOrder(w)) {
            const win::ControlKind kind = w.kind(id);
            if (kind == win::ControlKind::Entry || kind == win::ControlKind::Check ||
                kind == win::ControlKind::Button) {
                out.push_back(w.label(id));
            }
        }
        return out;
    };
    HeadlessUi ui;
    // Ticking the facility box brings up the postmaster's group. The order is read in the next
    // step, once the window has handled the click.
    ui.then(kCaption, [](Window& w) { user::click(w, "?CUS:USPSFACILITY"); });
    ui.then(kCaption, [&](Window& w) {
        // The country entry is in the list although it is disabled in the domestic state, so the
        // order read here includes entries that Tab may not reach at the moment.
        EXPECT_EQ(stops(w), (std::vector<std::string>{"?CUS:COMPANY",
                                                      "?CUS:FOREIGNCOUNTRY",
                                                      "?CUS:ISFOREIGNCOUNTRY",
                                                      "?CUS:ADD1",
                                                      "?CUS:ADD2",
                                                      "?CUS:CITY",
                                                      "?CUS:STATE",
                                                      "?LOC:ENTEREDZIPCODE",
                                                      "?CUS:USPSFACILITY",
                                                      "?CUS:POSTMASTERCONTACT",
                                                      "?LOC:POSTMASTERPHONE",
                                                      "?CUS:POSTMASTEREXTENSION",
                                                      "?CUS:CONTACT",
                                                      "?LOC:PHONE",
                                                      "?CUS:EXTENSION",
                                                      "?LOC:FAX",
                                                      "?CUS:EMAILADDRESS",
                                                      "?LOC:SAMECONTACTINFO",
                                                      "?CUS:PURCHASECONTACT",
                                                      "?LOC:PURCHASEPHONE",
                                                      "?CUS:PURCHASEEXTENSION",
                                                      "?LOC:PURCHASEFAX",
                                                      "?CUS:PURCHASEEMAILADDRESS",
                                                      "?CUS:COMMENTS",
                                                      "?OK",
                                                      "?CANCEL"}));
        user::click(w, "?CANCEL");
    });
    run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(ui.stepsLeft(), 0u);
}

TEST_F(CustomerWindowTest, EntriesAreCheckedAsTheyAreAccepted) {
    HeadlessUi ui;
    ui.then(kCaption, [&](Window& w) {
        // On a file without a stored record the window opens in the domestic state: U.S.A. is
        // filled in and locked, and the postmaster's group is hidden.
        EXPECT_EQ(w.text("?LOC:PROGRAMNAME"), "Concierge Plus");
        EXPECT_EQ(w.text("?GLO:DLLVERSIONDISPLAYMSG"), "R4 v8.16.03.09 -- 3/18/2010");
        EXPECT_EQ(w.value("?CUS:FOREIGNCOUNTRY").text(), "U.S.A.");
        EXPECT_FALSE(w.enabled("?CUS:FOREIGNCOUNTRY"));
        EXPECT_FALSE(w.shown("?GROUPUSPS"));
        user::enter(w, "?LOC:ENTEREDZIPCODE", "30301");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_EQ(w.value("?LOC:ENTEREDZIPCODE").text(), "30301-0000");
        // The entry shows the ZIP Code with its hyphen while the record holds the nine bare
        // digits. It is in the record as soon as it is accepted, before any Save.
        EXPECT_EQ(file_.record().getString("ZIP"), "303010000");
        EXPECT_TRUE(hooks_.messages().empty());
        user::enter(w, "?LOC:ENTEREDZIPCODE", "00412");
    });
    ui.then(kCaption, [&](Window& w) {
        ASSERT_EQ(hooks_.messages().size(), 1u);
        EXPECT_EQ(hooks_.messages()[0].text, "Please enter either 5- or 9-digit zip code");
        EXPECT_EQ(hooks_.messages()[0].icon, rt::Icon::Exclamation);
        // A refused ZIP Code also empties the stored one; the 303010000 accepted a step earlier
        // must not survive behind an entry that shows something else.
        EXPECT_EQ(file_.record().getString("ZIP"), "");
        EXPECT_EQ(w.focus(), w.id("?LOC:ENTEREDZIPCODE"));
        EXPECT_EQ(hooks_.beeps(), 1) << "the ZIP Code's failure beeps";
        user::enter(w, "?LOC:PHONE", "212 555 12");
    });
    ui.then(kCaption, [&](Window& w) {
        // Two messages in all: the ZIP Code's from before and the telephone's.
        ASSERT_EQ(hooks_.messages().size(), 2u);
        EXPECT_EQ(hooks_.messages()[1].caption, "BAD PHONE NUMBER");
        EXPECT_EQ(hooks_.messages()[1].text, "Please enter the contact's phone number");
        EXPECT_EQ(w.value("?LOC:PHONE").text(), "212 555 12");
        EXPECT_EQ(hooks_.beeps(), 1) << "the telephone's does not";
        // Thirteen digits: too many is refused like too few, and the entry keeps every digit,
        // grouped as 212 555 1212 and then 999, so that the person can correct it.
        user::enter(w, "?LOC:PHONE", "2125551212999");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_EQ(w.value("?LOC:PHONE").text(), "212 555 1212 999");
        user::click(w, "?CUS:USPSFACILITY");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_TRUE(w.shown("?GROUPUSPS"));
        user::click(w, "?CANCEL");
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(ui.stepsLeft(), 0u);
}

TEST_F(CustomerWindowTest, NotUsaBlanksTheAddressCodesAndHidesTheFacilityBox) {
    // The record is stored before the window opens, so that there is a domestic address and a
    // ticked facility box for the change of country to clear.
    file_.record().setString("FOREIGNCOUNTRY", "U.S.A.");
    file_.record().setString("STATE", "GA");
    file_.record().setString("ZIP", "303010000");
    file_.record().setLong("USPSFACILITY", 1);
    // store() returns an error if there is one; an empty result means that the record was written.
    ASSERT_FALSE(file_.store().has_value());
    HeadlessUi ui;
    ui.then(kCaption, [&](Window& w) {
        EXPECT_EQ(w.value("?LOC:ENTEREDZIPCODE").text(), "30301-0000");
        EXPECT_TRUE(w.shown("?GROUPUSPS"));
        user::click(w, "?CUS:ISFOREIGNCOUNTRY");
    });
    ui.then(kCaption, [&](Window& w) {
        // Entries and record must be emptied together. A ZIP Code left in the record alone would
        // be saved with a foreign address without being seen.
        EXPECT_EQ(w.value("?CUS:FOREIGNCOUNTRY").text(), "");
        EXPECT_EQ(w.value("?CUS:STATE").text(), "");
        EXPECT_EQ(w.value("?LOC:ENTEREDZIPCODE").text(), "");
        EXPECT_EQ(file_.record().getString("ZIP"), "");
        EXPECT_FALSE(w.shown("?CUS:USPSFACILITY"));
        // The group is hidden although the facility box was ticked: a foreign address has no
        // postmaster to ask for.
        EXPECT_FALSE(w.shown("?GROUPUSPS"));
        EXPECT_TRUE(w.enabled("?CUS:FOREIGNCOUNTRY"));
        // The country entry has just been unlocked and emptied, and it is required, so the focus
        // goes there.
        EXPECT_EQ(w.focus(), w.id("?CUS:FOREIGNCOUNTRY"));
        EXPECT_EQ(w.text("?ZIPPROMPT"), "Postal Code: *");
        EXPECT_EQ(w.text("?STATEPROMPT"), "State/Terr: *");
        // Both would be refused in the domestic state, the code for its letters and the telephone
        // for having seven digits. In the foreign state they reach the record exactly as typed,
        // without a message.
        user::enter(w, "?LOC:ENTEREDZIPCODE", "K1A 0B1");
        user::enter(w, "?LOC:PHONE", "+1 613 555");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_TRUE(hooks_.messages().empty());
        EXPECT_EQ(file_.record().getString("ZIP"), "K1A 0B1");
        EXPECT_EQ(file_.record().getString("PHONE"), "+1 613 555");
        user::click(w, "?CUS:ISFOREIGNCOUNTRY");  // back home: the foreign codes go
    });
    ui.then(kCaption, [&](Window& w) {
        // Going back restores the country's name and the facility box but not the ZIP Code blanked
        // earlier, which has to be typed again.
        EXPECT_EQ(w.value("?CUS:FOREIGNCOUNTRY").text(), "U.S.A.");
        EXPECT_EQ(w.value("?LOC:ENTEREDZIPCODE").text(), "");
        EXPECT_TRUE(w.shown("?CUS:USPSFACILITY"));
        EXPECT_EQ(w.background("?CUS:FOREIGNCOUNTRY"), 0xC0C0C0);
        user::click(w, "?CANCEL");
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ui.problems().empty());
}

TEST_F(CustomerWindowTest, SaveReportsTheLastGroupsGapThenStoresTheRecord) {
    HeadlessUi ui;
    ui.then(kCaption, [&](Window& w) {
        fillDomestic(w);
        // Emptying one entry in the first group and one in a later group makes two gaps. Save
        // reports one at a time, beginning with the later group, so the purchase contact comes up
        // before the company.
        user::enter(w, "?CUS:COMPANY", "");
        user::enter(w, "?CUS:PURCHASECONTACT", "");
        user::click(w, "?OK");
    });
    ui.then(kCaption, [&](Window& w) {
        ASSERT_FALSE(hooks_.messages().empty());
        EXPECT_EQ(hooks_.messages().back().text, "Please enter the purchase contact name");
        EXPECT_EQ(hooks_.messages().back().caption, "INFORMATION MISSING");
        // The count of one also shows that emptying a required entry does not beep by itself; it
        // is Save that complains.
        EXPECT_EQ(hooks_.beeps(), 1) << "a gap on Save beeps";
        EXPECT_EQ(w.focus(), w.id("?CUS:PURCHASECONTACT"));
        user::enter(w, "?CUS:PURCHASECONTACT", "Lee");
        user::click(w, "?OK");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_EQ(hooks_.messages().back().text, "Please enter the company/user name");
        EXPECT_EQ(w.focus(), w.id("?CUS:COMPANY"));
        user::enter(w, "?CUS:COMPANY", "0");  // a lone zero counts as nothing
        user::click(w, "?OK");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_EQ(hooks_.messages().back().text, "Please enter the company/user name");
        user::enter(w, "?CUS:COMPANY", "Acme Mail");
        // The fax is optional but must be a whole number once something is typed. Six digits give
        // a message when the entry is accepted and another when Save checks it again.
        user::enter(w, "?LOC:FAX", "404555");  // a fax of six digits stops Save at the fax
        user::click(w, "?OK");
    });
    ui.then(kCaption, [&](Window& w) {
        EXPECT_EQ(hooks_.messages().back().text, "Check the contact's fax number");
        EXPECT_EQ(w.focus(), w.id("?LOC:FAX"));
        // An empty fax passes, and the record read back below holds "" for it.
        user::enter(w, "?LOC:FAX", "");
        user::click(w, "?OK");
    });
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(ui.stepsLeft(), 0u);
    // Purchase contact, company twice, the fax on its own accept and on Save; then none.
    EXPECT_EQ(hooks_.messages().size(), 5u);
    // A second CustomerFile on the same shelf reads what was written to the file, not the record
    // that file_ still holds in memory.
    CustomerFile reread;
    // 1 here stands against the 0 that the same call gives after Cancel, when no customer record
    // has been stored.
    EXPECT_EQ(reread.open({.local = ws_.shelf()}, {}), 1);
    EXPECT_TRUE(reread.validate());
    EXPECT_EQ(reread.record().getString("COMPANY"), "Acme Mail");
    EXPECT_EQ(reread.record().getString("PHONE"), "4045551234");
    EXPECT_EQ(reread.record().getString("FAX"), "");
}

TEST_F(CustomerWindowTest, TheSameContactFillsThePurchasingFieldsOnSave) {
    HeadlessUi ui;
    ui.then(kCaption, [&](Window& w) {
        fillDomestic(w);
        // The purchasing contact and telephone are emptied so that the values found after Save can
        // come only from the copy. Save does not report them as gaps because the same-contact box
        // is ticked.
        user::enter(w, "?CUS:PURCHASECONTACT", "");
        user::enter(w, "?LOC:PURCHASEPHONE", "");
        user::enter(w, "?CUS:EXTENSION", "12");
        user::enter(w, "?LOC:FAX", "4045559999");
        user::click(w, "?LOC:SAMECONTACTINFO");
        user::click(w, "?OK");
    });
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(ui.problems().empty());
    const tps::Record& r = file_.record();
    // The copy covers contact, extension, e-mail address, telephone and fax. An entry added to
    // both groups needs a place in the copy and a line here.
    EXPECT_EQ(r.getString("PURCHASECONTACT"), "Pat");
    EXPECT_EQ(r.getString("PURCHASEEXTENSION"), "12");
    EXPECT_EQ(r.getString("PURCHASEEMAILADDRESS"), "pat@acme.com");
    EXPECT_EQ(r.getString("PURCHASEPHONE"), "4045551234");
    EXPECT_EQ(r.getString("PURCHASEFAX"), "4045559999");
}

TEST_F(CustomerWindowTest, CancelStoresNothing) {
    HeadlessUi ui;
    ui.then(kCaption, [&](Window& w) {
        fillDomestic(w);
        user::click(w, "?CANCEL");
    });
    EXPECT_EQ(run(), 0);
    CustomerFile reread;
    // The file opens with 0 and an empty company although all entries had been typed: accepting an
    // entry changes the record in memory, and it takes Save to write it.
    EXPECT_EQ(reread.open({.local = ws_.shelf()}, {}), 0);
    EXPECT_EQ(reread.record().getString("COMPANY"), "");
}

TEST(UpdateWindow, TheMessagesOfBothNewerFileStates) {
    // Each pass builds its own workstation; otherwise the saved copy made in the first pass would
    // still lie on the shelf in the second and hide the other state.
    for (bool withCopy : {true, false}) {
        rt::HookRecorder hooks;
        Workstation ws;
        {
            // Creates the customer file with its tables. The block ends this CustomerFile before
            // the version table in the same file is opened for writing.
            CustomerFile first;
            first.open({.local = ws.shelf()}, {});
            first.record().setString("ZIP", "303010000");
            ASSERT_FALSE(first.store().has_value());
        }
        // Plays the part of a newer library: it rewrites the version record in place with a higher
        // number and its own texts. The table must stand on the first record before put() can
        // replace it.
        tps::Table stamp(versionLayout());
        ASSERT_TRUE(stamp.open(tps::makeAddress(ws.customerFile(), "CustInfoVersionCtrl"),
                               tps::Access::ReadWrite));
        ASSERT_TRUE(stamp.setToStart() && stamp.next());
        stamp.record().setLong("VERSIONNUMBER", 4);
        stamp.record().setString("DLLVERSIONMSG", "Identity Dll (R5): v9");
        stamp.record().setLong("DATESTAMP", rt::date(1, 2, 2023));
        stamp.record().setString("PROGRAMNAME", "Almanac");
        ASSERT_TRUE(stamp.put());
        // The copy kept for the older library decides the outcome. With it the program can go on
        // and the window returns 1; without it the return is 0 and the text says that the program
        // must be updated.
        if (withCopy) {
            std::filesystem::copy_file(ws.customerFile(), ws.shelf() + "/CustInfoSaved003.Tps");
        }
        CustomerFile file;
        file.open({.local = ws.shelf()}, {});
        std::string shown;
        HeadlessUi ui;
        // The step waits for the update window's caption. If the customer window came up instead,
        // the step would not fit it, and problems() below would not be empty.
        ui.then(kUpdateCaption, [&](Window& w) {
            shown = w.text("?LOC:OTHERPROGRAMMSG");
            // rfind with position 0 looks at the start of the text alone, so this asks whether the
            // message begins with these words; what follows them is left open.
            EXPECT_EQ(w.text("?LOC:SUPPORTMESSAGE").rfind("Or call Quillmark Support at ", 0), 0u);
            user::click(w, "?CLOSE");
        });
        EXPECT_EQ(customerInfoWindow(file, "Concierge", "short", "Identity Dll (R4): v8"),
                  withCopy ? 1 : 0);
        EXPECT_TRUE(ui.problems().empty());
        if (withCopy) {
            // Date, version and program name come from the version record stamped above, with
            // January 2 shown as 1/02/2023. The older version is the last argument of
            // customerInfoWindow.
            EXPECT_EQ(
                shown,
                "On 1/02/2023 the Identity DLL was updated to\n        Version Identity Dll "
                "(R5): v9\nwhile this program is still running the older DLL\n        Version "
                "Identity Dll (R4): v8.\n\nThe update was performed by Application\n        "
                "Almanac");
        } else {
            // Without the copy the text names just the version this program runs; nothing from the
            // version record appears in it.
            EXPECT_EQ(shown,
                      "This program is running an older Identity DLL\n        Version Identity Dll "
                      "(R4): v8.\n\nUnfortunately, it cannot continue running in this incompatible "
                      "mode and will need to be updated before it can run again.");
        }
    }
}

}  // namespace
}  // namespace qm::tether

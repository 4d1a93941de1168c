// The windows of both programs driven headless against the web-tools stand-in: Get Rates on
// its worker thread with the rows and notes shown, the weight check, error messages and
// exchange failures on the status line; the address check's three attempts with the answer
// placed and highlighted, the ampersand refusal sending nothing, the clipboard touched only on
// request, and Accept.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/net/loopback_server.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"
#include "testkit/broken_files.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "webtools/overseas/countries.hpp"
#include "webtools/overseas/windows/country_window.hpp"
#include "webtools/overseas/windows/rate_window.hpp"
#include "webtools/pointverify/windows/check_window.hpp"
#include "webtools/pointverify/windows/request_window.hpp"
#include "webtools/standin/standin.hpp"

namespace qm::webtools {
namespace {

using win::user::click;

// The stand-in, counting the requests it answers; it can be told to answer the next ones as
// under one of its scenario folders.
class CountingStandIn {
  public:
    // The counter is atomic and the folder is guarded by a mutex, so that a test step may read or
    // set them on its own thread while the server is answering on another.
    int requests() const { return requests_.load(); }
    uint16_t port() const { return server_.port(); }
    // The folder stays in force for each later request until it is set again. It is put in front
    // of the path received, so a test uses either this or the folder argument of aim, not both
    // together.
    void answerAs(std::string folder) {
        const std::lock_guard lock(mutex_);
        folder_ = std::move(folder);
    }

  private:
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::string folder_;
    // The server is the last member on purpose: the counter, the mutex and the folder exist before
    // it can call the handler, and it is destroyed before they are.
    net::LoopbackServer server_{[this](const net::ServedRequest& r) {
        // Each request that arrives is counted, repeated attempts included. This lets the tests
        // tell one attempt from three, and prove that a refused input sent nothing.
        ++requests_;
        net::ServedRequest as = r;
        const std::lock_guard lock(mutex_);
        as.path = folder_ + r.path;
        return standin::answer(as);
    }};
};

// The status line shows unprintable bytes in written form, hence the doubled backslashes: the
// expected text holds the four characters \x00 and not a zero byte. This text is compared whole,
// while those below are compared as beginnings.
const std::string kGarbageStatus =
    "The server's answer could not be read (not XML): \\x00\\xffthis is <not xml";
constexpr const char* kRedirectStatus =
    "Error while Reading data from server: 302 - The server redirected the request (302 Found); "
    "redirects are not followed";
constexpr const char* kBigHeadStatus =
    "Error while Reading data from server: 23 - The server's header is larger than 65536 bytes";
constexpr const char* kDeepStatus =
    "The server's answer could not be read (its elements nest deeper than 30 levels): <?xml";

class WindowsTest : public ::testing::Test {
  protected:
    // The shipped list starts each test with two countries, Canada in row 1 and Costa Rica in row
    // 2; the row numbers in the tests count on that. A failed ASSERT in SetUp keeps the test body
    // from running.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(
            overseas::buildCountriesFile(countries.shipped, "Canada|CA\nCosta Rica|CR\n", error));
    }
    void aim(const SettingsPlace& place, const std::string& folder = "", int port = 0) {
        WebToolsSettings s = loadSettings(place);
        s.host = "http://127.0.0.1";
        s.port = port != 0 ? port : standIn.port();
        s.resource = folder + "/shippingAPI.dll";
        s.user = "someone";
        s.password = "secret";
        s.timeOut = 2;
        ASSERT_TRUE(saveSettings(place, s));
    }

    // The environment comes first because the paths of the members below are made from it, and
    // members are initialised in the order of their declaration.
    testkit::TempEnv env;
    overseas::CountryFiles countries{.shipped = env.path("COU.TPS"),
                                     .own = env.path("Private/COU.TPS")};
    win::WindowSettings places{env.path("places.ini")};
    CountingStandIn standIn;
    std::vector<rt::MessageRequest> messages;
    // The hook reads this each time a box comes up, so a step can change the answer just before
    // the click that brings the box.
    rt::Button answer = rt::Button::Ok;  // what every box is answered
    rt::ScopedMessageHook messageHook{[this](const rt::MessageRequest& m) {
        messages.push_back(m);
        return answer;
    }};
    // Each text put on the clipboard is added here, so an empty list proves that nothing was
    // written, and a list of one that it was written once.
    std::vector<std::string> clipboard;
    rt::ScopedClipboardHook clipboardHook{
        {.set = [this](const std::string& t) { clipboard.push_back(t); },
         .get = [this] { return clipboardIn; }}};
    std::string clipboardIn;
};

constexpr const char* kRates = "International Rates";

TEST_F(WindowsTest, GetRatesShowsEveryServiceAndTheNotesOfTheDestination) {
    aim(kOverseasDeskSettings);
    win::HeadlessUi ui;
    size_t rows = 0;
    std::string first, third, description, status, prohibitions;
    int dimensionsUnder = 0;
    std::vector<win::Colour> backgrounds, selected;
    // The steps are queued before the window exists and carried out in order inside Run. The click
    // on OK starts the exchange and ends this step; the next step can read the rows without a wait
    // of its own.
    ui.then(kRates, [](win::Window& w) {
        // Nothing has been chosen yet: the window opens on the first country of the list.
        EXPECT_EQ(w.value("?COU:COUNTRY").text(), "Canada");
        EXPECT_TRUE(win::user::choose(w, "?COU:COUNTRY", "Costa Rica"));
        EXPECT_TRUE(win::user::choose(w, "?POSTAGETYPE", "Package"));
        EXPECT_TRUE(win::user::enter(w, "?POUNDS", "2"));
        EXPECT_TRUE(click(w, "?OK:BUTTON"));
    });
    ui.then(kRates, [&](win::Window& w) {
        rows = w.rows("?SERVICELIST");
        first = w.cell("?SERVICELIST", 1, 1) + "|" + w.cell("?SERVICELIST", 1, 2);
        third = w.cell("?SERVICELIST", 3, 1);
        description = w.cell("?SERVICELIST", 2, 5);
        // A row here takes two lines. The last entry of over names the column above the last one,
        // and 5 is the description, so the dimensions stand beneath it. A format that no longer
        // has two lines gives 0 and fails the check.
        const win::RowLines lines = win::rowLines(w.format("?SERVICELIST"));
        dimensionsUnder = lines.lines == 2 ? lines.over.back() : 0;
        status = w.text("?RETURNMESSAGE");
        prohibitions = w.text("?RESPONSEPROHIBITIONS");
        // Rows and columns count from 1. The first and the sixth column are sampled in each row,
        // so three rows give six colours in pairs, and a pair that differs would show a row
        // coloured only in part.
        for (size_t row = 1; row <= w.rows("?SERVICELIST"); ++row) {
            for (const int column : {1, 6}) {
                const win::ListStyle* style = w.cellStyle("?SERVICELIST", row, column);
                backgrounds.push_back(style != nullptr ? style->background : win::kNoColour);
                selected.push_back(style != nullptr ? style->selectedBackground : win::kNoColour);
            }
        }
        click(w, "?CLOSE:BUTTON");
    });
    overseas::RateWindow window(countries, places);
    window.Run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(rows, 3u);
    // The postage is 44.50 + 2 x 6.25 = 57.00, right-aligned in ten characters, which is where the
    // four blanks come from.
    EXPECT_EQ(first, "1|    $57.00");
    EXPECT_EQ(description, "Priority Mail International\xC2\xAE");
    EXPECT_EQ(dimensionsUnder, 5) << "the description stands over the dimensions";
    EXPECT_EQ(third, "15");
    EXPECT_EQ(status, "");
    EXPECT_EQ(prohibitions, "Coins; bank notes.\n\r\nPerishable food.");
    // Successive services alternate between their two styles, the first in light yellow.
    const win::Colour yellow = win::rgb(255, 255, 219), green = win::rgb(139, 207, 136);
    const win::Colour navy = win::rgb(0, 0, 128), darkGreen = win::rgb(0, 128, 0);
    EXPECT_EQ(backgrounds,
              (std::vector<win::Colour>{yellow, yellow, green, green, yellow, yellow}));
    // The colours of a selected row alternate in the same rhythm as the plain ones, navy with
    // yellow and dark green with green.
    EXPECT_EQ(selected, (std::vector<win::Colour>{navy, navy, darkGreen, darkGreen, navy, navy}));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(clipboard.empty()) << "the clipboard is only touched on request";
    EXPECT_EQ(standIn.requests(), 1);
}

// The countries are edited in place in the list: Add opens an empty row at its end, Change the
// selected row; the typed name and code go to the user's own copy of the list (the shipped
// list stays as installed), Delete asks first, a row without a name stays
// open, Escape drops the edit, and the rate windows hear of the change when the list closes.
TEST_F(WindowsTest, TheCountriesAreAddedChangedAndDeletedInPlaceInTheList) {
    win::HeadlessUi ui;
    constexpr const char* kList = "?LIST";
    // Each row is written as name and code with a bar between them. An open row is included with
    // whatever it holds at that moment, so one without a name shows up as "|XX".
    const auto names = [&](win::Window& w) {
        std::vector<std::string> out;
        for (size_t row = 1; row <= w.rows(kList); ++row) {
            out.push_back(w.cell(kList, row, 1) + "|" + w.cell(kList, row, 2));
        }
        return out;
    };
    std::vector<std::string> afterAdd, afterChange, whileNameless, afterCancel, afterDelete;
    ui.then("Countries", [&](win::Window& w) { ASSERT_TRUE(click(w, "?INSERT")); });
    ui.then("Countries", [&](win::Window& w) {
        // The two countries of the list take rows 1 and 2, so the empty row opened by Add is row
        // 3. The name is typed with a trailing blank and must be stored without it.
        ASSERT_EQ(w.rows(kList), 3u);
        EXPECT_EQ(w.editingRow(kList), 3);
        ASSERT_TRUE(win::user::completeEdit(w, kList, {"Brazil ", "BR"}));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterAdd = names(w);
        EXPECT_EQ(w.selectedRow(kList), 1);  // the new country, in name order
        // The list now reads Brazil, Canada, Costa Rica, so row 3 is Costa Rica. Renamed to Aruba
        // it moves to the front, which shows that the list is put in order again after a change
        // too.
        ASSERT_TRUE(win::user::selectRow(w, kList, 3));
        ASSERT_TRUE(click(w, "?CHANGE"));
    });
    ui.then("Countries", [&](win::Window& w) {
        EXPECT_EQ(w.editingRow(kList), 3);
        ASSERT_TRUE(win::user::completeEdit(w, kList, {"Aruba", "AW"}));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterChange = names(w);
        ASSERT_TRUE(click(w, "?INSERT"));
    });
    ui.then("Countries", [&](win::Window& w) {
        // Only the code is typed. The edit must be refused with a message, and the row must stay
        // open with "XX" in it instead of being dropped or stored.
        ASSERT_TRUE(win::user::completeEdit(w, kList, {"", "XX"}));
    });
    ui.then("Countries", [&](win::Window& w) {
        EXPECT_EQ(w.editingRow(kList), 4);  // still open, with the code typed
        whileNameless = names(w);
        ASSERT_TRUE(win::user::cancelEdit(w, kList));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterCancel = names(w);
        // After Aruba, Brazil and Canada, row 2 is Brazil. The answer is set to No before the
        // click, because the box is answered while the click is being handled.
        ASSERT_TRUE(win::user::selectRow(w, kList, 2));
        answer = rt::Button::No;
        ASSERT_TRUE(click(w, "?DELETE"));
    });
    ui.then("Countries", [&](win::Window& w) {
        // The same Delete is asked again without a new selection, so a refusal must leave Brazil
        // selected as well as stored.
        EXPECT_EQ(names(w), afterCancel);  // not deleted
        answer = rt::Button::Yes;
        ASSERT_TRUE(click(w, "?DELETE"));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterDelete = names(w);
        click(w, "?CLOSE");
    });
    // Three edits are stored in this run, an add, a change and a delete, yet the callback is
    // expected once: it belongs to the closing of the list and not to the single edits.
    int told = 0;
    overseas::CountryWindow window(countries, places, [&] { ++told; });
    window.Run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"Brazil|BR", "Canada|CA", "Costa Rica|CR"}));
    EXPECT_EQ(afterChange, (std::vector<std::string>{"Aruba|AW", "Brazil|BR", "Canada|CA"}));
    EXPECT_EQ(whileNameless,
              (std::vector<std::string>{"Aruba|AW", "Brazil|BR", "Canada|CA", "|XX"}));
    EXPECT_EQ(afterCancel, afterChange);
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"Aruba|AW", "Canada|CA"}));
    // One box refuses the row without a name, and the two others ask about Brazil, first answered
    // No and then Yes.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "A country needs a name.");
    for (const rt::MessageRequest& m : {messages[1], messages[2]}) {
        EXPECT_EQ(m.text, "Delete Brazil from your list of countries?");
        EXPECT_EQ(m.caption, "Countries");
        EXPECT_EQ(m.buttons, rt::Button::Yes | rt::Button::No);
    }
    // A new store reads the files again, so this checks what was saved and not what the window was
    // showing.
    EXPECT_EQ(overseas::CountriesStore(countries).list(),
              (std::vector<overseas::Country>{{"Aruba", "AW"}, {"Canada", "CA"}}));
    // With no copy of the user's own named, the store gives the shipped list. It still has Costa
    // Rica, which in the user's list was renamed, and neither Aruba nor Brazil.
    EXPECT_EQ(overseas::CountriesStore({.shipped = countries.shipped}).list(),
              (std::vector<overseas::Country>{{"Canada", "CA"}, {"Costa Rica", "CR"}}));
    EXPECT_EQ(told, 1);
}

// A country that cannot be stored stays in its open row with what was typed, and the box
// says why; the shipped list is not touched.
TEST_F(WindowsTest, ACountryThatCannotBeStoredStaysInItsRow) {
    // A file stands where the user's copy would need a folder.
    std::ofstream(env.path("Blocked")) << "x";
    // No folder can be made where a plain file stands, whatever rights the account running the
    // tests has, so the store is sure to fail here.
    const overseas::CountryFiles blocked{.shipped = countries.shipped,
                                         .own = env.path("Blocked/COU.TPS")};
    win::HeadlessUi ui;
    constexpr const char* kList = "?LIST";
    ui.then("Countries", [&](win::Window& w) { ASSERT_TRUE(click(w, "?INSERT")); });
    ui.then("Countries", [&](win::Window& w) {
        ASSERT_TRUE(win::user::completeEdit(w, kList, {"Brazil", "BR"}));
    });
    ui.then("Countries", [&](win::Window& w) {
        // The failed store leaves row 3 open with both values in it. The edit is then dropped by
        // hand, so that the window can be closed without trying to store it again.
        EXPECT_EQ(w.editingRow(kList), 3);
        EXPECT_EQ(w.cell(kList, 3, 1) + "|" + w.cell(kList, 3, 2), "Brazil|BR");
        ASSERT_TRUE(win::user::cancelEdit(w, kList));
        click(w, "?CLOSE");
    });
    overseas::CountryWindow(blocked, places, [] {}).Run();
    EXPECT_TRUE(ui.problems().empty());
    ASSERT_EQ(messages.size(), 1u);
    // Only the beginning is compared, up to the colon; the reason after it is left open and
    // printed if the check fails.
    EXPECT_TRUE(messages[0].text.starts_with("Your own list of countries cannot be made as " +
                                             blocked.own + ": "))
        << messages[0].text;
    EXPECT_EQ(messages[0].caption, "Countries");
    // With the user's copy impossible to make, the store still lists the two shipped countries, so
    // a failed add costs the user nothing of what was there.
    EXPECT_EQ(overseas::CountriesStore(blocked).list(),
              (std::vector<overseas::Country>{{"Canada", "CA"}, {"Costa Rica", "CR"}}));
}

// The list of countries that cannot serve is named once, with what is wrong with it and what
// to do, whichever way it is wrong; the window opens with an empty list.
TEST_F(WindowsTest, AListOfCountriesThatCannotServeIsNamedOnce) {
    // The broken files are derived from the bytes of a good list, and each case brings its name, a
    // way to make the file and the words expected of the fault. The case added below is a
    // different kind: a list made from text with no country in it.
    std::vector<testkit::BrokenDataFile> cases =
        testkit::brokenDataFiles(testkit::readFile(countries.shipped), "COU");
    cases.push_back({"no rows",
                     [](const std::string& p) {
                         std::string error;
                         overseas::buildCountriesFile(p, "# none\n", error);
                     },
                     "holds no countries"});
    for (const testkit::BrokenDataFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder named after it, so no file of an earlier case, shipped or the
        // user's own, can serve a later one. The folder must exist before the file is made in it.
        const overseas::CountryFiles files{.shipped = env.path(c.name + "/COU.TPS"),
                                           .own = env.path(c.name + "/own.TPS")};
        std::filesystem::create_directories(env.path(c.name));
        c.make(files.shipped);
        // The messages belong to the fixture and would pile up over the loop, and the check for
        // exactly one box per case needs an empty list.
        messages.clear();
        win::HeadlessUi ui;
        // The start value is one the window cannot be expected to show, so a step that never ran
        // is not taken for an empty list.
        size_t rows = 99;
        ui.then(kRates, [&](win::Window& w) {
            rows = w.rows("?COU:COUNTRY");
            click(w, "?CLOSE:BUTTON");
        });
        overseas::RateWindow(files, places).Run();
        EXPECT_EQ(rows, 0u);
        ASSERT_EQ(messages.size(), 1u);
        // The message must open with the path of the shipped file followed by the fault; what
        // comes after is searched only for the two pieces of advice.
        const std::string named = "The list of countries " + files.shipped + " " + c.fault;
        EXPECT_EQ(messages[0].text.substr(0, named.size()), named) << messages[0].text;
        EXPECT_NE(messages[0].text.find("No country can be chosen"), std::string::npos);
        EXPECT_NE(messages[0].text.find("--reinstall"), std::string::npos);
    }
}

TEST_F(WindowsTest, ANoWeightRequestIsRefusedBeforeAnyExchange) {
    aim(kOverseasDeskSettings);
    win::HeadlessUi ui;
    // OK is clicked with neither pounds nor ounces entered. The refusal must put the user back on
    // the pounds field, which the next step checks.
    ui.then(kRates, [](win::Window& w) { click(w, "?OK:BUTTON"); });
    ui.then(kRates, [](win::Window& w) {
        EXPECT_EQ(w.focus(), w.id("?POUNDS"));
        click(w, "?CLOSE:BUTTON");
    });
    overseas::RateWindow(countries, places).Run();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Please select the weight in pounds and/or ounces");
    EXPECT_EQ(messages[0].caption, "Weight Required");
    EXPECT_EQ(standIn.requests(), 0);
}

TEST_F(WindowsTest, ARootErrorIsShownAndAFailedExchangeLeavesItsTextOnTheStatusLine) {
    aim(kOverseasDeskSettings, "/rooterror");
    win::HeadlessUi ui;
    ui.then(kRates, [](win::Window& w) {
        win::user::enter(w, "?OUNCES", "5");
        click(w, "?OK:BUTTON");
    });
    std::string status;
    // The error came up as a box and the fixture's hook answered it, so all this step has to do is
    // close the window.
    ui.then(kRates, [&](win::Window& w) { click(w, "?CLOSE:BUTTON"); });
    overseas::RateWindow(countries, places).Run();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Error Message");
    EXPECT_EQ(messages[0].text,
              "An error was encountered attempting to get rate info.\n\nThe error is: Invalid "
              "Country Name");

    // The second half opens a new window, which works with the settings stored here. The same
    // HeadlessUi serves it, since the steps queued after the first Run are taken up by the next
    // one.
    aim(kOverseasDeskSettings, "/fail500");
    ui.then(kRates, [](win::Window& w) {
        win::user::enter(w, "?OUNCES", "5");
        click(w, "?OK:BUTTON");
    });
    ui.then(kRates, [&](win::Window& w) {
        status = w.text("?RETURNMESSAGE");
        // The next request starts afresh on the same window.
        click(w, "?OK:BUTTON");
    });
    ui.then(kRates, [&](win::Window& w) {
        // The second failure must give the same text as the first, neither added to it nor left
        // blank, which shows that the window can ask again after a failed exchange.
        EXPECT_EQ(w.text("?RETURNMESSAGE"), status);
        click(w, "?CLOSE:BUTTON");
    });
    overseas::RateWindow(countries, places).Run();
    EXPECT_EQ(status, "Error while Reading data from server: 500 - Internal Server Error");
    // One request belongs to the root error and two to the failed exchanges. An answer with status
    // 500 is therefore not tried again by itself: each click sends one request.
    EXPECT_EQ(standIn.requests(), 3);
}

// Answers that cannot be used each say why on the status line, and the rates of the last
// good answer stay.
TEST_F(WindowsTest, EveryUnusableRateAnswerSaysWhyAndKeepsTheLastRates) {
    aim(kOverseasDeskSettings);
    struct Case {
        const char* folder;
        const char* status;  // its beginning
    };
    const Case cases[] = {
        {"/deep", kDeepStatus},
        {"/redirect", kRedirectStatus},
        {"/bighead", kBigHeadStatus},
    };
    win::HeadlessUi ui;
    std::vector<std::string> statuses;
    std::vector<size_t> rows;
    // A good answer comes first, so that there are three rows to lose; without it the check on the
    // kept rates would prove nothing.
    ui.then(kRates, [](win::Window& w) {
        EXPECT_TRUE(win::user::enter(w, "?POUNDS", "2"));
        EXPECT_TRUE(click(w, "?OK:BUTTON"));
    });
    // Each case needs two steps, because the result of a click can only be read in the step after
    // it. The steps run inside Run, when this loop is long over; c refers to an element of cases,
    // which is still there.
    for (const Case& c : cases) {
        ui.then(kRates, [&](win::Window& w) {
            standIn.answerAs(c.folder);
            EXPECT_TRUE(click(w, "?OK:BUTTON"));
        });
        ui.then(kRates, [&](win::Window& w) {
            statuses.push_back(w.text("?RETURNMESSAGE"));
            rows.push_back(w.rows("?SERVICELIST"));
        });
    }
    ui.then(kRates, [](win::Window& w) { click(w, "?CLOSE:BUTTON"); });
    overseas::RateWindow(countries, places).Run();
    EXPECT_TRUE(ui.problems().empty());
    // The count is asserted first: if a step was skipped, the loop below would index past the end
    // of the collected texts.
    ASSERT_EQ(statuses.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(statuses[i].starts_with(cases[i].status)) << statuses[i];
        EXPECT_EQ(rows[i], 3u) << cases[i].folder;
    }
}

// An answer that is not XML, or one cut short, is reported with its beginning; the services
// and notes of the last answer stay.
TEST_F(WindowsTest, AnAnswerThatCannotBeReadLeavesTheLastRatesShown) {
    aim(kOverseasDeskSettings);
    win::HeadlessUi ui;
    std::string prohibitions;
    ui.then(kRates, [](win::Window& w) {
        EXPECT_TRUE(win::user::enter(w, "?POUNDS", "2"));
        EXPECT_TRUE(click(w, "?OK:BUTTON"));
    });
    ui.then(kRates, [&](win::Window& w) {
        EXPECT_EQ(w.rows("?SERVICELIST"), 3u);
        prohibitions = w.text("?RESPONSEPROHIBITIONS");
        EXPECT_FALSE(prohibitions.empty());
        standIn.answerAs("/garbage");
        EXPECT_TRUE(click(w, "?OK:BUTTON"));
    });
    ui.then(kRates, [&](win::Window& w) {
        EXPECT_EQ(w.text("?RETURNMESSAGE"), kGarbageStatus);
        EXPECT_EQ(w.rows("?SERVICELIST"), 3u);
        EXPECT_EQ(w.text("?RESPONSEPROHIBITIONS"), prohibitions);
        // The second bad answer differs from the first in kind: it begins as proper XML and breaks
        // off. The status names that and quotes the beginning.
        standIn.answerAs("/cutshort");
        EXPECT_TRUE(click(w, "?OK:BUTTON"));
    });
    ui.then(kRates, [&](win::Window& w) {
        EXPECT_TRUE(w.text("?RETURNMESSAGE")
                        .starts_with("The server's answer could not be read (cut short): <?xml"))
            << w.text("?RETURNMESSAGE");
        EXPECT_EQ(w.rows("?SERVICELIST"), 3u);
        EXPECT_EQ(w.cell("?SERVICELIST", 1, 1), "1");
        click(w, "?CLOSE:BUTTON");
    });
    overseas::RateWindow(countries, places).Run();
    EXPECT_TRUE(ui.problems().empty());
    // An answer that cannot be read is reported on the status line only; a box is kept for errors
    // the server itself puts into its answer.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(standIn.requests(), 3);
}

constexpr const char* kCheck = "Quillmark PointVerify";

// A check whose answer is not XML ends with that said; the checked address stays.
TEST_F(WindowsTest, AnAnswerThatCannotBeReadLeavesTheLastCheckedAddressShown) {
    aim(kPointVerifySettings);
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        win::user::enter(w, "?SADDRESS2", "12 MAIN ST");
        win::user::enter(w, "?SCITY", "SPRINGFIELD");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    ui.then(kCheck, [&](win::Window& w) {
        EXPECT_EQ(w.text("?RESPONSEZIP5"), "62701");
        // The address fields are left as they are, so the second check asks the same question and
        // only the answer is different.
        standIn.answerAs("/garbage");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    ui.then(kCheck, [&](win::Window& w) {
        EXPECT_EQ(w.text("?RETURNMESSAGE"), kGarbageStatus);
        EXPECT_EQ(w.text("?RESPONSEADDRESS2P"), "12 MAIN ST");
        EXPECT_EQ(w.text("?RESPONSEZIP5"), "62701");
        // The button must be usable again after the failure, or the user could not repeat the
        // check without opening the window anew.
        EXPECT_TRUE(w.enabled("?CHECKADDRESS:BUTTON"));
        click(w, "?CANCEL:BUTTON");
    });
    pointverify::CheckAddressWindow({}, places).Run();
    EXPECT_TRUE(ui.problems().empty());
    // Each click made one request. An unreadable answer ends the check at once and does not set
    // off the further attempts that an address not found gets.
    EXPECT_EQ(standIn.requests(), 2);
}

// A failed read ends the check with the exchange's own error on the status line, not with the
// text of a release step after it.
TEST_F(WindowsTest, AFailedReadEndsTheCheckWithItsOwnErrorText) {
    aim(kPointVerifySettings);
    struct Case {
        const char* folder;
        const char* status;  // its beginning
    };
    const Case cases[] = {
        {"/fail500", "Error while Reading data from server: 500 - Internal Server Error"},
        {"/redirect", kRedirectStatus},
        {"/bighead", kBigHeadStatus},
        {"/deep", kDeepStatus},
        {"/huge", "Error while Reading data from server: 63 - The answer is larger than"},
        {"/slow", "Error while Reading data from server: 28 - "},
    };
    win::HeadlessUi ui;
    std::vector<std::string> statuses;
    // The address is typed once and no check is pressed yet; it stays in its entry for all the
    // cases that follow.
    ui.then(kCheck, [](win::Window& w) { win::user::enter(w, "?SADDRESS2", "12 MAIN ST"); });
    for (const Case& c : cases) {
        ui.then(kCheck, [&](win::Window& w) {
            standIn.answerAs(c.folder);
            click(w, "?CHECKADDRESS:BUTTON");
        });
        ui.then(kCheck, [&](win::Window& w) { statuses.push_back(w.text("?RETURNMESSAGE")); });
    }
    ui.then(kCheck, [](win::Window& w) { click(w, "?CANCEL:BUTTON"); });
    pointverify::CheckAddressWindow({}, places).Run();
    ASSERT_EQ(statuses.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(statuses[i].starts_with(cases[i].status)) << statuses[i];
    }
    // One request for each case means that no failure is tried again. For the redirect it also
    // shows that the new place was not asked, since that would have counted as another request if
    // it came back here.
    EXPECT_EQ(standIn.requests(), static_cast<int>(std::size(cases)));
}

TEST_F(WindowsTest, TheThirdAttemptFindsTheAddressAndTheChangedFieldsAreMarked) {
    aim(kPointVerifySettings);
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        // The entries are filled from the record the window was given, before the user does
        // anything.
        EXPECT_EQ(w.value("?SADDRESS1").text(), "12 MAIN ST");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    std::map<std::string, std::string> shown;
    std::map<std::string, bool> marked;
    ui.then(kCheck, [&](win::Window& w) {
        for (const char* c : {"?RESPONSEFIRMP", "?RESPONSEADDRESS1P", "?RESPONSEADDRESS2P",
                              "?RESPONSECITY", "?RESPONSEZIP5", "?RESPONSEZIP4"}) {
            shown[c] = w.text(c);
            // A field counts as marked when its background is the colour for changed fields. The
            // map keeps this beside the text, because the window is gone when the checks run.
            marked[c] = w.background(c) == pointverify::kChangedColour;
        }
        shown["status"] = w.text("?RETURNMESSAGE");
        click(w, "?ACCEPT:BUTTON");
    });
    // The street is given in the first address line and the suite in the second, the other way
    // round from the answer. That is why both lines are expected to be marked, although the street
    // itself is unchanged.
    pointverify::CheckAddressWindow window({.lastName = "Cole",
                                            .firstName = "Ann",
                                            .companyName = "Smith & Sons",
                                            .address1 = "12 MAIN ST",
                                            .address2 = "SUITE 5",
                                            .city = "SPRINGFIELD",
                                            .stateProvince = "IL"},
                                           places);
    window.Run();
    EXPECT_TRUE(ui.problems().empty());
    // A single click leads to three requests: the window goes on by itself to another attempt when
    // the address is not found, and stops at the third.
    EXPECT_EQ(standIn.requests(), 3);
    EXPECT_EQ(shown["?RESPONSEFIRMP"], "SMITH & SONS");
    EXPECT_EQ(shown["?RESPONSEADDRESS1P"], "STE 5");
    EXPECT_EQ(shown["?RESPONSEADDRESS2P"], "12 MAIN ST");
    EXPECT_EQ(shown["?RESPONSEZIP5"], "62701");
    EXPECT_EQ(shown["status"], "");
    EXPECT_TRUE(marked["?RESPONSEADDRESS1P"]);
    EXPECT_TRUE(marked["?RESPONSEADDRESS2P"]);
    // The city comes back as it was given and is not marked, while the ZIP code was missing from
    // the record and is. The firm is not marked either, although the record has it in mixed case
    // and the answer in capitals.
    EXPECT_FALSE(marked["?RESPONSECITY"]);
    EXPECT_TRUE(marked["?RESPONSEZIP5"]);
    EXPECT_FALSE(marked["?RESPONSEFIRMP"]);
    // Accept gives 2, while the test of an address not found leaves with Cancel and gets 0. A
    // caller can tell from this whether the record was meant to change.
    EXPECT_EQ(window.result(), 2);
    // The ten characters of 62701-1234 are followed by one blank, since the record's fields are
    // padded to their width. For the same reason the two checks below compare only the beginning
    // of their fields.
    EXPECT_EQ(window.record().postalCode, "62701-1234 ");
    EXPECT_EQ(window.record().address1.substr(0, 6), "STE 5 ");
    EXPECT_EQ(window.record().companyName.substr(0, 12), "SMITH & SONS");
    EXPECT_TRUE(clipboard.empty());
}

TEST_F(WindowsTest, AnAddressThatIsNotFoundKeepsTheLastAnswerAfterThreeAttempts) {
    aim(kPointVerifySettings);
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        win::user::enter(w, "?SADDRESS2", "99 NOWHERE RD");
        win::user::enter(w, "?SCITY", "SPRINGFIELD");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    ui.then(kCheck, [&](win::Window& w) {
        // The description is shown as the server sent it, with its two trailing blanks, and the
        // address fields stay empty.
        EXPECT_EQ(w.text("?RESPONSEDESCRIPTION"), "Address Not Found.  ");
        EXPECT_EQ(w.text("?RESPONSEADDRESS2P"), "");
        // There is no checked address to copy, so the button must answer with a box. It is the
        // only message of the test: not finding the address is told in the window itself.
        click(w, "?COPYTOCLIPBOARD:BUTTON");
        click(w, "?CANCEL:BUTTON");
    });
    pointverify::CheckAddressWindow window({}, places);
    window.Run();
    EXPECT_EQ(standIn.requests(), 3);
    EXPECT_EQ(window.result(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Nothing to copy to clipboard");
}

TEST_F(WindowsTest, ARefusedAmpersandSendsNoRequest) {
    aim(kPointVerifySettings);
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        // The text is 12 + 30 = 42 characters long and fits the 44 of the entry, so typing does
        // not cut it. Its six ampersands make it too long only once each is replaced by a longer
        // text.
        win::user::enter(w, "?SFIRM", "A&B&C&D&E&F&" + std::string(30, 'x'));
        win::user::enter(w, "?SADDRESS2", "12 MAIN ST");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    ui.then(kCheck, [](win::Window& w) { click(w, "?CANCEL:BUTTON"); });
    pointverify::CheckAddressWindow({}, places).Run();
    EXPECT_EQ(standIn.requests(), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages[0].text.starts_with("Replacement of \"&\" creates excessively long"));
}

// Each address entry holds no more than what is sent of it: a longer text typed is cut to
// the field's width in the entry too, and the request carries what the entry shows.
TEST_F(WindowsTest, AnAddressEntryHoldsNoMoreThanWhatIsSentOfIt) {
    struct Field {
        const char* entry;
        size_t width;
    };
    // These widths are the limits of what is sent. The entry, its value and its picture must agree
    // with them, so a width changed in the window has to be changed here as well.
    constexpr Field kFields[] = {{"?SFIRM", 44}, {"?SADDRESS1", 38}, {"?SADDRESS2", 38},
                                 {"?SCITY", 15}, {"?SSTATE", 2},     {"?SZIP5", 5},
                                 {"?SZIP4", 4}};
    aim(kPointVerifySettings);
    win::HeadlessUi ui;
    ui.then(kCheck, [&kFields](win::Window& w) {
        for (const Field& f : kFields) {
            SCOPED_TRACE(f.entry);
            // The typed text is three characters too long, so five digits go into the
            // two-character state and two must be left. Digits are used because the ZIP fields are
            // in the table along with the text fields.
            const std::string typed(f.width + 3, '7');
            win::user::enter(w, f.entry, typed);
            // What is displayed and what the value holds are checked apart, since a text cut only
            // in one of them would let the user see something other than what is sent.
            EXPECT_EQ(w.displayText(f.entry), typed.substr(0, f.width));
            EXPECT_EQ(w.value(f.entry).text(), typed.substr(0, f.width));
            EXPECT_EQ(win::pictureLength(w.control(f.entry).picture), f.width);
        }
        click(w, "?CANCEL:BUTTON");
    });
    pointverify::CheckAddressWindow({}, places).Run();
}

TEST_F(WindowsTest, TheClipboardFillsTheEntriesAndTakesTheCheckedAddressOnRequest) {
    aim(kPointVerifySettings);
    // The four lines are separated by carriage return and line feed, in the order street, city,
    // state, ZIP code. The hook reads this text when the window asks for it.
    clipboardIn = "12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701";
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        click(w, "?COPYFROMCLIPBOARD:BUTTON");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    ui.then(kCheck, [](win::Window& w) {
        EXPECT_EQ(w.value("?SADDRESS2").text(), "12 MAIN ST");
        click(w, "?COPYTOCLIPBOARD:BUTTON");
        click(w, "?CANCEL:BUTTON");
    });
    pointverify::CheckAddressWindow({}, places).Run();
    EXPECT_EQ(standIn.requests(), 1);
    // The checked address is written in the same layout it was read in, with the four further
    // digits from the answer added to the ZIP code. The list has one entry, so reading the
    // clipboard and checking the address wrote nothing to it.
    EXPECT_EQ(clipboard, std::vector<std::string>{"12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701-1234"});
}

TEST_F(WindowsTest, ARefusedConnectionEndsTheCheckWithItsErrorText) {
    // The port is one on which nobody listens, so the connection is refused at once and the error
    // comes from connecting, not from reading as in the other failures.
    aim(kPointVerifySettings, "", net::unusedLoopbackPort());
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        win::user::enter(w, "?SADDRESS2", "12 MAIN ST");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    std::string status;
    ui.then(kCheck, [&](win::Window& w) {
        status = w.text("?RETURNMESSAGE");
        click(w, "?CANCEL:BUTTON");
    });
    pointverify::CheckAddressWindow({}, places).Run();
    EXPECT_TRUE(status.starts_with("Error while Connecting to Host: 7 - ")) << status;
}

// The status line's field holds 80 characters; the window shows the error text whole, the
// address and port it could not reach and why.
TEST_F(WindowsTest, AnErrorTextLongerThanTheStatusFieldIsShownWhole) {
    const int port = net::unusedLoopbackPort();
    // The piece searched for lies in the middle of the message, with the address and the real port
    // number, and ends before the time taken, which differs from run to run.
    const std::string reached = "127.0.0.1 port " + std::to_string(port) + " after ";
    std::string rates;
    aim(kOverseasDeskSettings, "", port);
    {
        // The block ends the life of this HeadlessUi before the one for the second window is made,
        // so each window is served by steps of its own.
        win::HeadlessUi ui;
        ui.then(kRates, [](win::Window& w) {
            win::user::enter(w, "?OUNCES", "5");
            click(w, "?OK:BUTTON");
        });
        ui.then(kRates, [&](win::Window& w) {
            rates = w.text("?RETURNMESSAGE");
            click(w, "?CLOSE:BUTTON");
        });
        overseas::RateWindow(countries, places).Run();
    }
    std::string check;
    // Each program keeps its settings in a place of its own, so the unused port has to be stored
    // again for PointVerify.
    aim(kPointVerifySettings, "", port);
    {
        win::HeadlessUi ui;
        ui.then(kCheck, [](win::Window& w) {
            win::user::enter(w, "?SADDRESS2", "12 MAIN ST");
            click(w, "?CHECKADDRESS:BUTTON");
        });
        ui.then(kCheck, [&](win::Window& w) {
            check = w.text("?RETURNMESSAGE");
            click(w, "?CANCEL:BUTTON");
        });
        pointverify::CheckAddressWindow({}, places).Run();
    }
    for (const std::string& status : {rates, check}) {
        EXPECT_TRUE(status.starts_with("Error while Connecting to Host: 7 - ")) << status;
        EXPECT_NE(status.find(reached), std::string::npos) << status;
        // The prefix and the address could both fit into 80 characters. The length check is what
        // proves that the text was not cut to the width of the field.
        EXPECT_GT(status.size(), 80u) << status;
    }
}

// A setting stored while a window is open (another window's setup, or the window's own Setup
// tab) serves that window's next exchange: the next request reaches the new host and port,
// also after the window had connected to the old ones.
TEST_F(WindowsTest, AStoredSettingServesTheNextExchangeOfAnOpenWindow) {
    CountingStandIn other;
    // The window starts with a port that refuses it, so its first error shows that the later
    // success comes from the settings stored while it was open.
    aim(kOverseasDeskSettings, "", net::unusedLoopbackPort());
    std::string refused, rated;
    {
        win::HeadlessUi ui;
        ui.then(kRates, [](win::Window& w) {
            win::user::enter(w, "?OUNCES", "5");
            click(w, "?OK:BUTTON");
        });
        ui.then(kRates, [&](win::Window& w) {
            refused = w.text("?RETURNMESSAGE");
            aim(kOverseasDeskSettings);  // as the setup window stores it
            click(w, "?OK:BUTTON");
        });
        ui.then(kRates, [&](win::Window& w) {
            rated = w.text("?RETURNMESSAGE");
            aim(kOverseasDeskSettings, "", other.port());
            click(w, "?OK:BUTTON");
        });
        ui.then(kRates, [&](win::Window& w) { click(w, "?CLOSE:BUTTON"); });
        overseas::RateWindow(countries, places).Run();
        EXPECT_TRUE(ui.problems().empty());
    }
    EXPECT_TRUE(refused.starts_with("Error while Connecting to Host: 7 - ")) << refused;
    EXPECT_EQ(rated, "");
    // The refused try reached neither server, so each of the two has one request, one for each of
    // the two later clicks.
    EXPECT_EQ(standIn.requests(), 1);
    EXPECT_EQ(other.requests(), 1) << "the connected window went on to the old port";

    aim(kPointVerifySettings, "", net::unusedLoopbackPort());
    std::string checked;
    {
        win::HeadlessUi ui;
        ui.then(kCheck, [&](win::Window& w) {
            // The second tab holds the window's own setup. The port is typed there and the steps
            // go straight back to the first tab, so the check has to work with the new value
            // without a separate step to save it.
            EXPECT_TRUE(win::user::chooseTab(w, "?SHEET", 2));
            EXPECT_TRUE(win::user::enter(w, "?W:PORT", std::to_string(standIn.port())));
            EXPECT_TRUE(win::user::chooseTab(w, "?SHEET", 1));
            win::user::enter(w, "?SADDRESS2", "12 MAIN ST");
            win::user::enter(w, "?SCITY", "SPRINGFIELD");
            win::user::enter(w, "?SSTATE", "IL");
            click(w, "?CHECKADDRESS:BUTTON");
        });
        ui.then(kCheck, [&](win::Window& w) {
            checked = w.text("?RESPONSECITY");
            click(w, "?CANCEL:BUTTON");
        });
        pointverify::CheckAddressWindow({}, places).Run();
    }
    EXPECT_EQ(checked, "SPRINGFIELD") << "the port typed on the Setup tab served the check";
    // One request is left over from the rate window, so at least one more must come from the
    // check. The number is not fixed further, as a check may take several attempts.
    EXPECT_GE(standIn.requests(), 2);
}

TEST_F(WindowsTest, TheRequestIsShownInABoxOfLinesAndTheEditedTextIsSent) {
    const std::string built =
        "API=Verify&XML=<AddressValidateRequest>\r\n<Zip5>62701</Zip5>\r\n"
        "</AddressValidateRequest>";
    const std::string edited =
        "API=Verify&XML=<AddressValidateRequest>\r\n<Zip5>62702</Zip5>\r\n"
        "</AddressValidateRequest>";
    struct Case {
        size_t capacity;
        std::string sent;
    };
    // A capacity of 400 takes the edited text whole. With 20 only the first 20 characters are
    // sent, "API=Verify&XML=<Addr", so the cut may fall in the middle of a tag.
    const Case cases[] = {{400, edited}, {20, edited.substr(0, 20)}};
    for (const Case& c : cases) {
        // The window gets this string to show and leaves the edited text in it, so each case
        // starts from a fresh copy of the built request.
        std::string request = built;
        win::HeadlessUi ui;
        bool box = false;
        std::string shown;
        ui.then("XML Request", [&](win::Window& w) {
            box = w.control("?DISPLAYXMLSTRING").multiLine;
            EXPECT_TRUE(w.reachable("?DISPLAYXMLSTRING"));
            shown = w.value("?DISPLAYXMLSTRING").text();
            EXPECT_TRUE(win::user::enter(w, "?DISPLAYXMLSTRING", edited));
            // Copy is pressed before the window closes, while the box still holds the whole edited
            // text.
            click(w, "?COPY");
            click(w, "?CLOSE");
        });
        pointverify::RequestWindow(request, c.capacity).Run();
        EXPECT_TRUE(ui.problems().empty());
        EXPECT_TRUE(box);
        EXPECT_EQ(shown, built);
        EXPECT_EQ(request, c.sent) << c.capacity;
    }
    // Both cases add to the same list, and both entries are the full text. The capacity limits
    // what is handed back for sending, not what the box holds or what Copy takes from it.
    EXPECT_EQ(clipboard, (std::vector<std::string>{edited, edited}));
}

}  // namespace
}  // namespace qm::webtools

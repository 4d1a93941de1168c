// The windows of both programs driven headless against the web-tools stand-in: Get Rates on
// its worker thread with the rows and notes shown, the weight check, error messages and
// exchange failures on the status line; the address check's three attempts with the answer
// placed and highlighted, the ampersand refusal sending nothing, the clipboard touched only on
// request, and Accept.

#include <gtest/gtest.h>

#include "platform/net/loopback_server.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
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

// The stand-in, counting the requests it answers.
class CountingStandIn {
  public:
    int requests() const { return requests_.load(); }
    uint16_t port() const { return server_.port(); }

  private:
    std::atomic<int> requests_{0};
    net::LoopbackServer server_{[this](const net::ServedRequest& r) {
        ++requests_;
        return standin::answer(r);
    }};
};

class WindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(overseas::buildCountriesFile(countries, "Canada|CA\nCosta Rica|CR\n", error));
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

    testkit::TempEnv env;
    std::string countries = env.path("COU.TPS");
    win::WindowSettings places{env.path("places.ini")};
    CountingStandIn standIn;
    std::vector<rt::MessageRequest> messages;
    rt::ScopedMessageHook messageHook{[this](const rt::MessageRequest& m) {
        messages.push_back(m);
        return rt::Button::Ok;
    }};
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
    std::string first, third, status, prohibitions;
    std::vector<win::Colour> backgrounds, selected;
    ui.then(kRates, [](win::Window& w) {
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
        status = w.text("?RETURNMESSAGE");
        prohibitions = w.text("?RESPONSEPROHIBITIONS");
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
    EXPECT_EQ(first, "1|    $57.00");
    EXPECT_EQ(third, "15");
    EXPECT_EQ(status, "");
    EXPECT_EQ(prohibitions, "Coins; bank notes.\n\r\nPerishable food.");
    // Successive services alternate between their two styles, the first in light yellow.
    const win::Colour yellow = win::rgb(255, 255, 219), green = win::rgb(139, 207, 136);
    const win::Colour navy = win::rgb(0, 0, 128), darkGreen = win::rgb(0, 128, 0);
    EXPECT_EQ(backgrounds,
              (std::vector<win::Colour>{yellow, yellow, green, green, yellow, yellow}));
    EXPECT_EQ(selected, (std::vector<win::Colour>{navy, navy, darkGreen, darkGreen, navy, navy}));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(clipboard.empty()) << "the clipboard is only touched on request";
    EXPECT_EQ(standIn.requests(), 1);
}

// The countries are edited in place in the list: Add opens an empty row at its end, Change the
// selected row; the typed name and code go to the countries file, a row without a name stays
// open, Escape drops the edit, and the rate windows hear of the change when the list closes.
TEST_F(WindowsTest, TheCountriesAreAddedChangedAndDeletedInPlaceInTheList) {
    win::HeadlessUi ui;
    constexpr const char* kList = "?LIST";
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
        ASSERT_EQ(w.rows(kList), 3u);
        EXPECT_EQ(w.editingRow(kList), 3);
        ASSERT_TRUE(win::user::completeEdit(w, kList, {"Brazil ", "BR"}));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterAdd = names(w);
        EXPECT_EQ(w.selectedRow(kList), 1);  // the new country, in name order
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
        ASSERT_TRUE(win::user::completeEdit(w, kList, {"", "XX"}));
    });
    ui.then("Countries", [&](win::Window& w) {
        EXPECT_EQ(w.editingRow(kList), 4);  // still open, with the code typed
        whileNameless = names(w);
        ASSERT_TRUE(win::user::cancelEdit(w, kList));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterCancel = names(w);
        ASSERT_TRUE(win::user::selectRow(w, kList, 2));
        ASSERT_TRUE(click(w, "?DELETE"));
    });
    ui.then("Countries", [&](win::Window& w) {
        afterDelete = names(w);
        click(w, "?CLOSE");
    });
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
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A country needs a name.");
    EXPECT_EQ(overseas::CountriesStore(countries).list(),
              (std::vector<overseas::Country>{{"Aruba", "AW"}, {"Canada", "CA"}}));
    EXPECT_EQ(told, 1);
}

TEST_F(WindowsTest, ANoWeightRequestIsRefusedBeforeAnyExchange) {
    aim(kOverseasDeskSettings);
    win::HeadlessUi ui;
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
    ui.then(kRates, [&](win::Window& w) { click(w, "?CLOSE:BUTTON"); });
    overseas::RateWindow(countries, places).Run();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Error Message");
    EXPECT_EQ(messages[0].text,
              "An error was encountered attempting to get rate info.\n\nThe error is: Invalid "
              "Country Name");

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
        EXPECT_EQ(w.text("?RETURNMESSAGE"), status);
        click(w, "?CLOSE:BUTTON");
    });
    overseas::RateWindow(countries, places).Run();
    EXPECT_EQ(status, "Error while Reading data from server: 500 - Internal Server Error");
    EXPECT_EQ(standIn.requests(), 3);
}

constexpr const char* kCheck = "Quillmark PointVerify";

TEST_F(WindowsTest, TheThirdAttemptFindsTheAddressAndTheChangedFieldsAreMarked) {
    aim(kPointVerifySettings);
    win::HeadlessUi ui;
    ui.then(kCheck, [](win::Window& w) {
        EXPECT_EQ(w.value("?SADDRESS1").text(), "12 MAIN ST");
        click(w, "?CHECKADDRESS:BUTTON");
    });
    std::map<std::string, std::string> shown;
    std::map<std::string, bool> marked;
    ui.then(kCheck, [&](win::Window& w) {
        for (const char* c : {"?RESPONSEFIRMP", "?RESPONSEADDRESS1P", "?RESPONSEADDRESS2P",
                              "?RESPONSECITY", "?RESPONSEZIP5", "?RESPONSEZIP4"}) {
            shown[c] = w.text(c);
            marked[c] = w.background(c) == pointverify::kChangedColour;
        }
        shown["status"] = w.text("?RETURNMESSAGE");
        click(w, "?ACCEPT:BUTTON");
    });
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
    EXPECT_EQ(standIn.requests(), 3);
    EXPECT_EQ(shown["?RESPONSEFIRMP"], "SMITH & SONS");
    EXPECT_EQ(shown["?RESPONSEADDRESS1P"], "STE 5");
    EXPECT_EQ(shown["?RESPONSEADDRESS2P"], "12 MAIN ST");
    EXPECT_EQ(shown["?RESPONSEZIP5"], "62701");
    EXPECT_EQ(shown["status"], "");
    EXPECT_TRUE(marked["?RESPONSEADDRESS1P"]);
    EXPECT_TRUE(marked["?RESPONSEADDRESS2P"]);
    EXPECT_FALSE(marked["?RESPONSECITY"]);
    EXPECT_TRUE(marked["?RESPONSEZIP5"]);
    EXPECT_FALSE(marked["?RESPONSEFIRMP"]);
    EXPECT_EQ(window.result(), 2);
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
        EXPECT_EQ(w.text("?RESPONSEDESCRIPTION"), "Address Not Found.  ");
        EXPECT_EQ(w.text("?RESPONSEADDRESS2P"), "");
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

TEST_F(WindowsTest, TheClipboardFillsTheEntriesAndTakesTheCheckedAddressOnRequest) {
    aim(kPointVerifySettings);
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
    EXPECT_EQ(clipboard, std::vector<std::string>{"12 MAIN ST\r\nSPRINGFIELD\r\nIL\r\n62701-1234"});
}

TEST_F(WindowsTest, ARefusedConnectionEndsTheCheckWithItsErrorText) {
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
    const Case cases[] = {{400, edited}, {20, edited.substr(0, 20)}};
    for (const Case& c : cases) {
        std::string request = built;
        win::HeadlessUi ui;
        bool box = false;
        std::string shown;
        ui.then("XML Request", [&](win::Window& w) {
            box = w.control("?DISPLAYXMLSTRING").multiLine;
            EXPECT_TRUE(w.reachable("?DISPLAYXMLSTRING"));
            shown = w.value("?DISPLAYXMLSTRING").text();
            EXPECT_TRUE(win::user::enter(w, "?DISPLAYXMLSTRING", edited));
            click(w, "?COPY");
            click(w, "?CLOSE");
        });
        pointverify::RequestWindow(request, c.capacity).Run();
        EXPECT_TRUE(ui.problems().empty());
        EXPECT_TRUE(box);
        EXPECT_EQ(shown, built);
        EXPECT_EQ(request, c.sent) << c.capacity;
    }
    EXPECT_EQ(clipboard, (std::vector<std::string>{edited, edited}));
}

}  // namespace
}  // namespace qm::webtools

/*
 * Drives cScaleClient against a fake bridge in place of the scale service and checks the resulting
 * texts, colours, selection and commands. PollScaleService asks the bridge whether the service
 * publishes, RefreshReading and the display calls fetch a scale's reading, and commands go out as
 * texts and signals that the fake records in order. Some commands that the service could not take
 * wait in the client until a poll finds it running. Weight formatting and unit conversion are
 * static and need no bridge.
 */
#include "common/scale_client.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/profile/profile.hpp"
#include "platform/window/window.hpp"
#include "testkit/temp_folder.hpp"

using namespace qm::common;

namespace {

// The bridge as the tests set it: what is published, and what the client sent.
class FakeBridge : public ScaleBridge {
  public:
    // One flag answers for download, sendText and signal. reading and firstScale do not look at
    // it, so a test can publish a scale while the service counts as stopped.
    bool running = false;
    SCALEREADING slots[4];
    std::vector<std::string> sent;

    FakeBridge() {
        for (auto& s : slots) {
            clearScaleReading(s);
        }
    }
    // Scale numbers count from 1, so scale 3 lies in slots[2]; n must be 1 to 4, as it is not
    // checked here. The reference returned points into the slot, so a test can change the reading
    // after connecting and the next fetch hands out the change.
    SCALEREADING& connect(int n, BYTE code) {
        SCALEREADING& r = slots[n - 1];
        r.SCALENO = static_cast<BYTE>(n);
        r.ISCONNECTEDSCALE = 1;
        r.READINGCODE = code;
        r.SCALEMODELDESCR = "KN R358";
        return r;
    }

    bool download() override { return running; }
    bool reading(BYTE n, SCALEREADING& out) override {
        // The range is tested first, so that slots is not indexed with a number such as 0 or 5. A
        // refused call clears the caller's reading, which leaves no values of an earlier scale in
        // it.
        if (n < 1 || n > 4 || slots[n - 1].ISCONNECTEDSCALE == 0) {
            clearScaleReading(out);
            return false;
        }
        out = slots[n - 1];
        return true;
    }
    // The lowest connected number wins. 0 can mean "none" because numbering starts at 1.
    BYTE firstScale() override {
        for (int n = 1; n <= 4; ++n) {
            if (slots[n - 1].ISCONNECTEDSCALE != 0) {
                return static_cast<BYTE>(n);
            }
        }
        return 0;
    }
    // The service takes what is sent only once it runs.
    bool sendText(LONG code, std::string_view text) override {
        // Recorded even when refused, so a test can tell an attempt that failed from none at all.
        // A colon marks a text and an exclamation mark a signal, as in "20:SetTopmost" and
        // "20!204".
        sent.push_back(std::to_string(code) + ":" + std::string(text));
        return running;
    }
    bool signal(LONG code, LONG signal) override {
        sent.push_back(std::to_string(code) + "!" + std::to_string(signal));
        return running;
    }
};

struct Client {
    // Must stay above client: members are initialised in the order they are declared, and the
    // client is built from this pointer.
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
    cScaleClient client{bridge};
};

}  // namespace

TEST(ScaleClient, NoScaleServiceShowsNotConnected) {
    Client c;
    c.client.PollScaleService();
    EXPECT_EQ(c.client.M_STEELYARDISRUNNING, 0);
    qm::win::Window window;
    window.add({{.kind = qm::win::ControlKind::String, .label = "?WEIGHT"},
                {.kind = qm::win::ControlKind::String, .label = "?STATUS"}});
    std::string display;
    EXPECT_EQ(c.client.ShowReading(window, {&display, 1, 2}), 0);
    // The display variable comes back padded to 30 characters, 3 of text and 27 blanks, while the
    // control shows the text alone.
    EXPECT_EQ(display, "N/A" + std::string(27, ' '));
    EXPECT_EQ(window.text("?WEIGHT"), "N/A");
    EXPECT_EQ(window.control("?WEIGHT").background, 0xC0C0C0);
    EXPECT_EQ(window.control("?WEIGHT").font.colour, 0x808080);
    EXPECT_EQ(window.text("?STATUS"), "Scale is not connected");
    EXPECT_EQ(window.control("?STATUS").font.colour, 0x808080);
}

TEST(ScaleClient, EachReadingCodeHasItsTextsAndColours) {
    struct Case {
        BYTE code;
        BYTE error;
        const char* display;
        const char* status;
        LONG colour;
        LONG background;
    };
    // Code 4 is the one that passes a weight on. Code 9 has error 0 as well, but gives blank texts
    // and no weight.
    const Case cases[] = {
        {1, 3, "No Response", "Cannot read the scale.", 0x0000FF, 0xC0C0C0},
        {2, 3, "Incorrect Response", "Does not respond as expected.", 0x0000FF, 0xC0C0C0},
        {4, 0, "3 lb 4.5 oz", "", 0x00FF00, 0},
        {5, 1, "Under Wt", "Negative scale reading. Zero the scale.", 0x0000FF, 0xC0C0C0},
        {6, 2, "Over Wt", "Weight too heavy for this scale.", 0x0000FF, 0xC0C0C0},
        {7, 3, "Hardware Error", "Scale reports hardware problem.", 0x0000FF, 0xC0C0C0},
        {8, 3, "Power OFF", "USB scale is powered OFF.", 0x0000FF, 0xC0C0C0},
        {9, 0, "", "", 0, 0},
        // Bound in the scale service with its port not open: words, not an empty black box.
        {0, 3, "Unconnected", "Scale is not connected. Use Connect in WeighStation.", 0x0000FF,
         0xC0C0C0},
    };
    for (const Case& k : cases) {
        // A new client for each case, so that no code can inherit texts or colours from the one
        // before.
        Client c;
        SCALEREADING& r = c.bridge->connect(1, k.code);
        // Every code gets the same complete weight, so the zero expected for codes other than 4
        // shows that the client withholds it. 3 lb 4.5 oz is 3 + 4.5 / 16 = 3.28125 lb.
        r.WEIGHTFORMATCODE = 2;
        r.POUNDSPARTREADING = "3";
        r.OUNCESPARTREADING = "4.5";
        r.CONVERTEDDECIMALPOUNDS = 3.28125;
        GSR g;
        // Returns 1 for the error codes too; the kind of failure is found in SCALEREADERRCODE.
        EXPECT_EQ(c.client.StatusText(g), 1) << int(k.code);
        EXPECT_EQ(g.SCALEREADERRCODE, k.error) << int(k.code);
        EXPECT_EQ(g.DISPLAYVARIABLE, k.display) << int(k.code);
        EXPECT_EQ(g.STATUSMESSAGE, k.status) << int(k.code);
        EXPECT_EQ(+g.DISPLAYVARTEXTCOLOR, k.colour) << int(k.code);
        EXPECT_EQ(+g.DISPLAYVARBACKGRDCOLOR, k.background) << int(k.code);
        EXPECT_EQ(+g.WEIGHTINPOUNDS, k.code == 4 ? 3.28125 : 0.0) << int(k.code);
    }
}

// A scale unplugged from the scale service is named with its device in every window that
// shows its weight.
TEST(ScaleClient, AScaleThatWentAwayIsNamedWithItsDevice) {
    Client c;
    SCALEREADING& r = c.bridge->connect(1, qm::scale::reading::kHardwareError);
    r.SCALESTATUS = qm::scale::status::kReadError;
    // The path travels inside the reading, from where the status text takes it.
    qm::scale::setAwayDevice(r, "/dev/serial/by-id/usb-Kestrelon_R461-if00");
    GSR g;
    EXPECT_EQ(c.client.StatusText(g), 1);
    EXPECT_EQ(g.SCALEREADERRCODE, 3);
    EXPECT_EQ(g.DISPLAYVARIABLE, "No Response");
    EXPECT_EQ(+g.STATUSMSGTEXTCOLOR, 0x0000FF);
    // The window shows the whole path, however long, where the group's field cuts it.
    qm::win::Window window;
    window.add({{.kind = qm::win::ControlKind::String, .label = "?WEIGHT"},
                {.kind = qm::win::ControlKind::String, .label = "?STATUS"}});
    std::string display;
    c.client.ShowReading(window, {&display, 1, 2});
    EXPECT_EQ(window.text("?WEIGHT"), "No Response");
    EXPECT_EQ(window.text("?STATUS"),
              "Scale not answering on /dev/serial/by-id/usb-Kestrelon_R461-if00.");
}

TEST(ScaleClient, WeightsAreFormattedInTheirUnit) {
    // Units 1 to 5 give lb, lb with oz, oz, gr and kg; 6 is outside them and gives empty text.
    // Trailing blanks of the parts are dropped before the unit is added, so "3 " and "4.5  "
    // become "3 lb 4.5 oz".
    EXPECT_EQ(cScaleClient::FormatWeight("2.35  ", "", 1), "2.35 lb");
    EXPECT_EQ(cScaleClient::FormatWeight("3 ", "4.5  ", 2), "3 lb 4.5 oz");
    EXPECT_EQ(cScaleClient::FormatWeight("12.5", "", 3), "12.5 oz");
    EXPECT_EQ(cScaleClient::FormatWeight("850", "", 4), "850 gr");
    EXPECT_EQ(cScaleClient::FormatWeight("1.2", "", 5), "1.2 kg");
    EXPECT_EQ(cScaleClient::FormatWeight("1.2", "", 6), "");
}

TEST(ScaleClient, TheFirstSightingResetsTheSelectionOnce) {
    qm::testkit::TempEnv env;
    Client c;
    const std::string ini = env.path("PieceTally.ini");
    c.client.Init(ini, 1005, 0);
    c.client.M_PRIMARYSCALENUMBER = 3;
    // Starts at 9 so that the 0 expected below proves that the client writes the flag.
    BYTE firstSeen = 9;
    c.client.PollScaleService();
    EXPECT_EQ(c.client.CheckScaleService(firstSeen), 0);
    EXPECT_EQ(firstSeen, 0);
    c.bridge->running = true;
    c.client.PollScaleService();
    EXPECT_EQ(c.client.CheckScaleService(firstSeen), 1);
    EXPECT_EQ(firstSeen, 1);
    // The sighting replaced the chosen scale 3 with 1. No slot is connected here, so 1 does not
    // come from a search for a scale.
    EXPECT_EQ(c.client.CurrentScaleNumber(), 1);
    c.client.M_PRIMARYSCALENUMBER = 2;
    c.client.PollScaleService();
    EXPECT_EQ(c.client.CheckScaleService(firstSeen), 1);
    EXPECT_EQ(firstSeen, 0) << "reported once";
    // Saves the selection. The leading 2 in the file shows that the later poll left the scale
    // chosen after the sighting alone.
    c.client.UsePrimaryScale();
    EXPECT_EQ(qm::profile::QMINI_GET({.section = "LocalScale", .key = "Selected", .file = ini}),
              "2 0 0");
}

TEST(ScaleClient, TheFirstAvailableScaleIsAdoptedWhenAskedAtStart) {
    qm::testkit::TempEnv env;
    Client c;
    c.bridge->running = true;
    c.bridge->connect(3, 4);
    // The flag asks for adoption and the 0 below says that no scale is chosen yet. The poll then
    // takes scale 3, the only one connected.
    c.client.M_HAVENOPRIMSCLNUMATSTARTUP = 1;
    c.client.M_PRIMARYSCALENUMBER = 0;
    EXPECT_EQ(c.client.ModelText(), "");
    c.client.PollScaleService();
    EXPECT_EQ(c.client.CurrentScaleNumber(), 3);
    c.client.RefreshReading();
    EXPECT_EQ(c.client.ModelText(), "Model KN R358");
    // Without a description the word "Model" goes as well, so it does not stand alone.
    c.bridge->slots[2].SCALEMODELDESCR.clear();
    c.client.RefreshReading();
    EXPECT_EQ(c.client.ModelText(), "") << "a blank model description";
}

TEST(ScaleClient, CommandsGoToTheScaleService) {
    Client c;
    c.client.Init("", 1004, 2);
    c.client.M_PRIMARYSCALENUMBER = 3;
    c.client.ZeroScale();
    c.client.SetCustomization(2);
    c.client.RequirePrecisionScale();
    c.client.UnRequirePrecisionScale();
    // ZeroScale names the primary scale, 3, and the precision commands name the number given to
    // Init, 1004. SetCustomization makes three entries: its text, signal 204 and SetTopmost. The
    // service is not running, so these are first attempts, recorded though refused.
    EXPECT_EQ(c.bridge->sent,
              (std::vector<std::string>{"20:ZeroScale 3", "20:SetCustomization 2", "20!204",
                                        "20:SetTopmost", "20:RequirePrecisionScale 1004",
                                        "20:UnRequirePrecisionScale 1004"}));
    c.client.M_STEELYARDWASRECOGNIZED = 1;
    c.client.UsePrimaryScale();  // no settings file: nothing saved, nothing fails
}

// A program's sign-on starts the scale service, and a slow start outlasts the user's first
// Open Steelyard or scale mode: what the service was not there to take is sent once it
// publishes, once, the mode as it was asked for last. A zero is not kept.
TEST(ScaleClient, WhatTheStartingServiceMissedIsSentOnceItRuns) {
    using Sent = std::vector<std::string>;
    Client c;
    c.client.Init("", 1004, 2);
    c.client.SetCustomization(2);
    c.client.RequirePrecisionScale();
    c.client.UnRequirePrecisionScale();
    c.client.ZeroScale();
    // The refused first attempts were recorded too; they are cleared so that only what the polls
    // send is compared.
    c.bridge->sent.clear();
    c.client.PollScaleService();
    // The poll does not even try while the service is stopped, or the fake would have recorded it.
    EXPECT_EQ(c.bridge->sent, (Sent{})) << "nothing is sent while it does not publish";
    c.bridge->running = true;
    c.client.PollScaleService();
    EXPECT_EQ(c.bridge->sent, (Sent{"20:SetCustomization 2", "20!204", "20:SetTopmost",
                                    "20:UnRequirePrecisionScale 1004"}));
    c.bridge->sent.clear();
    // This poll must add nothing, as the waiting commands are gone. The poll after
    // SetCustomization checks the same for a command that was taken at once.
    c.client.PollScaleService();
    c.client.SetCustomization(0);
    c.client.PollScaleService();
    EXPECT_EQ(c.bridge->sent, (Sent{"20:SetCustomization 0", "20!204", "20:SetTopmost"}))
        << "what it took is not sent again";
}

// A shell that has just started the service asks for its window once it publishes.
TEST(ScaleClient, AServiceStartedToBeShownIsShownOnceItRuns) {
    Client c;
    // Only keeps the 3 for later, unlike SetCustomization, which tries to send at once and would
    // leave entries here.
    c.client.showWhenRunning(3);
    c.client.PollScaleService();
    EXPECT_EQ(c.bridge->sent, (std::vector<std::string>{}));
    c.bridge->running = true;
    c.client.PollScaleService();
    c.client.PollScaleService();
    EXPECT_EQ(c.bridge->sent,
              (std::vector<std::string>{"20:SetCustomization 3", "20!204", "20:SetTopmost"}));
}

TEST(ScaleClient, UnitsConvert) {
    struct Case {
        BYTE from;
        double a;
        double o;
        BYTE to;
        double pounds;
        double ounces;
    };
    // Units are 1 decimal pounds, 2 pounds and ounces, 3 ounces, 4 grams and 5 kilograms. 2.3 lb
    // becomes 2 lb and 0.3 * 16 = 4.8 oz; 8 oz is 0.5 lb, or 0.226796185 kg. A result of one
    // number stands in the pounds part whatever its unit, as 40 oz does. Grams as the source and
    // the unknown target 6 give zeros.
    const Case cases[] = {
        {1, 2.3, 0, 2, 2, 4.8}, {3, 40, 0, 2, 2, 8},        {3, 40, 0, 3, 40, 0},
        {1, 2, 0, 3, 32, 0},    {2, 1, 8, 1, 1.5, 0},       {2, 1, 8, 2, 1, 8},
        {2, 1, 8, 3, 24, 0},    {1, 1, 0, 4, 453.59237, 0}, {3, 8, 0, 5, 0.226796185, 0},
        {1, 1, 0, 6, 0, 0},     {4, 1, 0, 1, 0, 0},
    };
    for (const Case& k : cases) {
        GCW g{};
        g.ACTUALUNITS = k.from;
        g.ACTUALPOUNDSPART = k.a;
        g.ACTUALOUNCESPART = k.o;
        g.TARGETUNITS = k.to;
        // A leftover that the conversion must overwrite. With the 0 from g{} an untouched field
        // would pass unnoticed.
        g.CONVERTEDOUNCESPART = 99;
        cScaleClient::ConvertUnits(g);
        EXPECT_NEAR(g.CONVERTEDPOUNDSPART, k.pounds, 1e-9) << int(k.from) << "->" << int(k.to);
        EXPECT_NEAR(g.CONVERTEDOUNCESPART, k.ounces, 1e-9) << int(k.from) << "->" << int(k.to);
    }
}

TEST(ScaleClient, PropertiesAndZeroingComeFromTheReading) {
    Client c;
    SCALEREADING& r = c.bridge->connect(1, 4);
    // The properties are bits, 1 + 16 = 17. Zeroing is possible with these two and not with 2
    // alone.
    r.SCALEPROPERTIES = 1 | 16;
    r.SCALETITLE = "Front desk";
    c.client.RefreshReading();
    EXPECT_EQ(c.client.CanZeroScale(), 1);
    EXPECT_EQ(c.client.ScaleTitle(), "Front desk");
    GSP p;
    c.client.GetScaleProperties(p);
    EXPECT_EQ(p.SCALENO, 1);
    EXPECT_EQ(+p.SCALEPROPERTIES, 17);
    EXPECT_EQ(p.SCALETITLE, "Front desk");
    r.SCALEPROPERTIES = 2;
    // The client works on the copy it fetched last, so the changed slot has to be fetched again.
    c.client.RefreshReading();
    EXPECT_EQ(c.client.CanZeroScale(), 0);
}

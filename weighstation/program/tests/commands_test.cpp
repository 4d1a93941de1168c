// The text commands against the station's tables and a recorded window.
#include "weighstation/program/commands.hpp"

#include <gtest/gtest.h>

#include "testkit/temp_folder.hpp"

namespace st = qm::station;

namespace {

// Feeds text commands to TextCommands and checks where they land: in a view that records what it
// is asked to do, and in the client tables, mode and customization of a real Station. The view
// keeps the last title and mode line and the zeroed slots in order, so a test can clear one of
// them and see whether the next command touched it. Steps within a test build on each other, since
// the tables keep their codes from one command to the next. The final test needs no station and
// checks how a long code list is cut into messages.
struct RecordedView : st::CommandView {
    int popUps = 0;
    int fronts = 0;
    std::string title;
    std::string mode;
    std::vector<st::BYTE> zeroed;
    void popUp() override { ++popUps; }
    void bringToFront() override { ++fronts; }
    void setTitle(const std::string& t) override { title = t; }
    void setModeLine(const std::string& t) override { mode = t; }
    void zeroScale(st::BYTE slot) override { zeroed.push_back(slot); }
};

struct Commands : ::testing::Test {
    qm::testkit::TempEnv env;
    // Members are built in the order declared, so the temporary folder exists before the station
    // gets a path in it, and the station and view exist before the commands are given them.
    st::Station station{env.path("Steelyard.Ini")};
    RecordedView view;
    st::TextCommands commands{station, view};
};

}  // namespace

TEST_F(Commands, WindowCommandsInAnyCase) {
    commands.take("popupscalewizard");
    commands.take("SetTopmost now");
    EXPECT_EQ(view.popUps, 1);
    EXPECT_EQ(view.fronts, 1);
    commands.take("SetCustomization 3");
    EXPECT_EQ(view.title, "  Steelyard from Grisdale -- by Quillmark  (C10) v2018-07-30");
    // A 7 is not kept: the title loses the name that 3 put there, and customization reads 0
    // afterwards.
    commands.take("setcustomization 7");
    EXPECT_EQ(view.title, "  Steelyard -- by Quillmark  (C10) v2018-07-30");
    EXPECT_EQ(station.customization, 0);
    // With the title emptied first, a title set by either of the next two commands would show.
    view.title.clear();
    commands.take("SETCUSTOMIZATION");  // too short
    commands.take("BOGUS 1");
    EXPECT_EQ(view.title, "");
}

// ZERO from another program runs the window's own Zero of the slot, nothing else.
TEST_F(Commands, ZeroGoesToTheWindowsZeroOfItsSlot) {
    // Slots 1 and 4 get through, while 0 and 5 lie just outside. The 12 would zero slot 1 if only
    // its first digit were read.
    const struct {
        const char* text;
        std::vector<st::BYTE> zeroed;
    } cases[] = {
        {"ZeroScale 1", {1}}, {"zeroscale 4", {4}}, {"ZEROSCALE 0", {}},
        {"ZEROSCALE 5", {}},  {"ZEROSCALE 12", {}}, {"ZEROSCALE", {}},
    };
    for (const auto& c : cases) {
        view.zeroed.clear();
        commands.take(c.text);
        EXPECT_EQ(view.zeroed, c.zeroed) << c.text;
    }
}

TEST_F(Commands, ClientTablesAndTheModeLine) {
    commands.take("RequirePrecisionScale 1005");
    // Sending the same code twice must leave one entry, not two.
    commands.take("RequirePrecisionScale 1005");
    EXPECT_EQ(station.precisionClients().count, 1);
    EXPECT_TRUE(station.IsPrecisionMode());
    EXPECT_EQ(view.mode, "Set to Hi-Resolution (non-postal) Mode");
    commands.take("REQUIREPOSTALSCALE 1002");
    EXPECT_FALSE(station.IsPrecisionMode());
    EXPECT_EQ(view.mode, "Set to Postal/Shipping Mode");
    // Neither 0 nor a word counts as a code, so the list below holds just 1002 and 1003.
    commands.take("REQUIREPOSTALSCALE 0");
    commands.take("REQUIREPOSTALSCALE abc");
    commands.take("RequirePostalScale 1003");
    EXPECT_EQ(station.PostalClientList(), "1002 1003");
    commands.take("ApplicationSigningOff 1002");
    EXPECT_EQ(station.PostalClientList(), "1003");
    // Now 1003 stands in both tables. Signing off takes it out of both and leaves 1005 as the one
    // precision client.
    commands.take("RequirePrecisionScale 1003");
    commands.take("APPLICATIONSIGNINGOFF 1003");
    EXPECT_EQ(station.PostalClientList(), "");
    EXPECT_EQ(station.precisionClients().count, 1);
    commands.take("UnRequirePrecisionScale 1005");
    EXPECT_EQ(station.precisionClients().count, 0);
    EXPECT_FALSE(station.IsPrecisionMode());
}

TEST_F(Commands, AFullTableRefusesNewCodes) {
    // Codes 1001 to 1031 are one more than the 30 the table takes. The last is dropped and pushes
    // no earlier code out.
    for (int code = 1; code <= 31; ++code) {
        commands.take("RequirePostalScale " + std::to_string(1000 + code));
    }
    EXPECT_EQ(station.postalClients().count, 30);
    EXPECT_FALSE(station.postalClients().contains(1031));
}

TEST(PostalListTexts, LongListsSplitBetweenCodes) {
    EXPECT_EQ(st::postalListTexts(""), std::vector<std::string>{"RegisteredPostalAppList "});
    EXPECT_EQ(st::postalListTexts("1002 1005"),
              std::vector<std::string>{"RegisteredPostalAppList 1002 1005"});
    std::string list;
    // Thirty codes of six digits and 29 spaces make 209 characters, while a text of 102 has 78
    // left after its prefix, so the list must be split.
    for (int i = 0; i < 30; ++i) {
        list += (list.empty() ? "" : " ") + std::to_string(100000 + i);
    }
    const auto texts = st::postalListTexts(list);
    ASSERT_GT(texts.size(), 1u);
    std::string joined;
    for (const std::string& t : texts) {
        EXPECT_LE(t.size(), 102u);
        ASSERT_EQ(t.rfind("RegisteredPostalAppList ", 0), 0u);
        // The prefix is 24 characters with its space. Rejoining with single spaces gives the list
        // back only if no code was cut.
        joined += (joined.empty() ? "" : " ") + t.substr(24);
    }
    EXPECT_EQ(joined, list);  // every code whole, in order
}

// Typed input: the one reader of what a user types into a field (readTyped), the field that
// keeps a refused text for correction, and the window manager that says why it was refused.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"

namespace qm::win {
namespace {

struct ReadCase {
    const char* picture;
    Range range;
    const char* typed;
    std::optional<double> value;  // nullopt: refused
    const char* refusal = "";     // the start of the refusal
};

TEST(TypedInput, ANumberReadsOnlyAsThePictureShowsIt) {
    const Range zones{.low = 0, .high = 9, .step = 1};
    const ReadCase cases[] = {
        {"@n9.4", {}, "2.5", 2.5},
        {"@n9.4", {}, " 1,234.5 ", 1234.5},  // as the field shows it
        {"@n9.4", {}, ".5", 0.5},
        {"@n9.4", {}, "", 0},
        {"@n9.4", {}, "2.123456", 2.1235},  // what is used is what the field shows
        {"@n$10.2", {}, "$1,250.00", 1250},
        {"@n-8.2", {}, "-3.5", -3.5},
        {"@n-8.2", {}, "(3.5)", -3.5},
        {"@n9.4",
         {},
         "1,5",
         std::nullopt,
         "\"1,5\" is not a number: a point, not a comma, comes before the decimals"},
        {"@n9.4", {}, "1.234,5", std::nullopt, "\"1.234,5\" is not a number: a point"},
        {"@n9.4", {}, "12,34", std::nullopt, "\"12,34\" is not a number: a point"},
        {"@n9.4", {}, "abc", std::nullopt, "\"abc\" is not a number."},
        {"@n9.4", {}, "1e308", std::nullopt, "\"1e308\" is not a number."},
        {"@n9.4", {}, "1.2.3", std::nullopt, "\"1.2.3\" is not a number."},
        {"@n9.4", {}, "-", std::nullopt, "\"-\" is not a number."},
        {"@n9.4", {}, "-1", std::nullopt, "\"-1\" is not taken here: the number cannot be"},
        {"@n9.4",
         {},
         "99999999",
         std::nullopt,
         "\"99999999\" has more digits than this field holds (at most 9999.9999)"},
        {"@n2", zones, "9", 9},
        {"@n2", zones, "12", std::nullopt, "\"12\" is outside the range 0 to 9."},
        {"@n2", zones, "-1", std::nullopt, "\"-1\" is not taken here"},
        {"@n3", {}, "abc", std::nullopt, "\"abc\" is not a number."},
        {"@d2", {}, "12/16/2026", rt::date(12, 16, 2026)},
        {"@d2", {}, "12152016", rt::date(12, 15, 2016)},  // without its slashes
        {"@d1", {}, "121516", rt::date(12, 15, 2016)},
        {"@d2", {}, "1215201", std::nullopt, "\"1215201\" is not a date: type it as 12/31/2026."},
        {"@d2", {}, "13452016", std::nullopt, "\"13452016\" is not a date"},
        {"@d1", {}, "13/45/26", std::nullopt, "\"13/45/26\" is not a date: type it as 12/31/26."},
        {"@s5", {}, "Cuthbert", std::nullopt},  // a text: cut, never refused (below)
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " '" + c.typed + "'");
        const Typed t = readTyped(c.picture, c.typed, c.range);
        if (c.value) {
            EXPECT_TRUE(t.ok()) << t.refusal;
            EXPECT_DOUBLE_EQ(t.value.real(), *c.value);
        } else if (std::string(c.picture) == "@s5") {
            EXPECT_TRUE(t.ok());
            EXPECT_EQ(t.value.text(), "Cuthb");
        } else {
            EXPECT_FALSE(t.ok());
            EXPECT_EQ(t.refusal.rfind(c.refusal, 0), 0U) << t.refusal;
        }
    }
}

TEST(TypedInput, APictureLimitsWhatAFieldTakes) {
    EXPECT_EQ(pictureLength("@s10"), 10U);
    EXPECT_EQ(pictureLength("@n9.4"), 0U);  // the reader refuses too many digits
    EXPECT_EQ(pictureLength("@d2"), 10U);
    EXPECT_EQ(pictureLength(""), 0U);
    for (const char c : std::string("0123456789.,-")) {
        EXPECT_TRUE(pictureTakes("@n3", c)) << c;
    }
    for (const char c : std::string("abcXe")) {
        // A letter typed in a number reaches the reader, which refuses the text by name.
        EXPECT_TRUE(pictureTakes("@n3", c)) << c;
        EXPECT_FALSE(pictureTakes("@d2", c)) << c;
        EXPECT_TRUE(pictureTakes("@s10", c)) << c;
        EXPECT_TRUE(pictureTakes("", c)) << c;
    }
    EXPECT_TRUE(pictureTakes("@d3", 'J'));  // month names
}

// An entry holds what the user sees, without the blanks that pad it to its picture's width:
// a count of "@n2" holding " 0" was full, and took nothing typed after its "0".
TEST(TypedInput, AnEntryHoldsItsTextWithoutThePicturesPadding) {
    struct Case {
        const char* picture;
        Value value;
        const char* edited;
    };
    const std::vector<Case> cases = {
        {"@n2", Value(0), "0"},
        {"@n6.2", Value(1.5), "1.50"},
        {"@n-8.2", Value(-3), "-3.00"},
        {"@d2", Value(rt::date(1, 24, 2021)), "01/24/2021"},
        {"@s10", Value("Dock 4    "), "Dock 4"},
        {"@s10", Value("  indent"), "  indent"},
        {"", Value("Port 80   "), "Port 80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " '" + c.edited + "'");
        EXPECT_EQ(editText(c.picture, c.value), c.edited);
        Window w;
        w.add({{.kind = ControlKind::Entry, .label = "?E", .picture = c.picture, .value = c.value},
               {.kind = ControlKind::Spin, .label = "?S", .picture = c.picture, .value = c.value}});
        EXPECT_EQ(w.displayText("?E"), c.edited);
        EXPECT_EQ(w.displayText("?S"), c.edited);
        // The field takes as many characters as its picture reads: no padding counts.
        const size_t most = pictureLength(c.picture);
        EXPECT_TRUE(most == 0 || most >= std::string(c.edited).size());
    }
    // A leading zero or a blank typed beside the digits is no digit more.
    for (const char* typed : {"020", " 20", "20 "}) {
        const Typed t = readTyped("@n2", typed);
        EXPECT_TRUE(t.ok()) << typed << ": " << t.refusal;
        EXPECT_DOUBLE_EQ(t.value.real(), 20);
    }
    EXPECT_FALSE(readTyped("@n2", "120").ok());
    // A display keeps the picture's own form.
    Window w;
    w.add({.kind = ControlKind::String, .label = "?SHOW", .picture = "@n2", .value = Value(0)});
    EXPECT_EQ(w.displayText("?SHOW"), " 0");
}

TEST(TypedInput, ARefusedTextStaysInTheFieldAndTheValueStaysTheOneUsed) {
    Window w;
    w.add({
        {.kind = ControlKind::Entry, .label = "?WEIGHT", .picture = "@n9.4", .value = 1},
        {.kind = ControlKind::Entry, .label = "?ZIP", .picture = "@s10"},
    });
    for (const char* typed : {"1,5", "-1", "99999999"}) {
        EXPECT_TRUE(user::enter(w, "?WEIGHT", typed));
        EXPECT_DOUBLE_EQ(w.value("?WEIGHT").real(), 1);
        EXPECT_EQ(w.displayText("?WEIGHT"), typed);
        EXPECT_NE(w.refusal("?WEIGHT"), "");
        EXPECT_EQ(w.refusedField(), w.id("?WEIGHT"));
        Event e;
        ASSERT_TRUE(w.takeEvent(e));
        EXPECT_EQ(e.code, events::Refused);
        EXPECT_FALSE(w.takeEvent(e));
    }
    EXPECT_TRUE(user::enter(w, "?WEIGHT", "2.5"));
    EXPECT_EQ(w.displayText("?WEIGHT"), "2.5000");
    EXPECT_EQ(w.refusal("?WEIGHT"), "");
    EXPECT_EQ(w.refusedField(), kNoControl);
    // The program's own value replaces a refused text.
    EXPECT_TRUE(user::type(w, "?WEIGHT", "abc"));
    w.setValue("?WEIGHT", 3);
    EXPECT_EQ(w.refusal("?WEIGHT"), "");
    EXPECT_EQ(w.displayText("?WEIGHT"), "3.0000");
    // A text field holds what its picture holds.
    EXPECT_TRUE(user::type(w, "?ZIP", std::string(60, '9')));
    EXPECT_EQ(w.value("?ZIP").text(), std::string(10, '9'));
}

class Entry final : public WindowManager {
  public:
    std::vector<std::string> accepted;
    Level Init() override {
        window().setCaption("Weights");
        window().add({
            {.kind = ControlKind::Prompt, .label = "?PROMPT", .text = "&Weight:"},
            {.kind = ControlKind::Entry, .label = "?WEIGHT", .picture = "@n9.4", .value = 1},
            {.kind = ControlKind::Entry, .label = "?OTHER", .picture = "@n9.4"},
        });
        Open();
        return Level::Benign;
    }
    Level TakeAccepted() override {
        accepted.push_back(window().displayText(field()));
        return WindowManager::TakeAccepted();
    }
};

// The message names the field; the focus stays where the user went after it (his click into
// another field), and the refused text, still there, is replaced by what he types next.
TEST(TypedInput, TheUserIsToldWhichFieldRefusedAndTheFocusStaysWhereHeWent) {
    rt::HookRecorder rec;
    HeadlessUi ui;
    Entry w;
    ui.then([](Window& win) {
        user::focus(win, "?WEIGHT");
        user::enter(win, "?WEIGHT", "1,5");
        user::focus(win, "?OTHER");  // the click into the other field comes after the Enter
    });
    ui.then([](Window& win) {
        EXPECT_EQ(win.focus(), win.id("?OTHER"));
        EXPECT_EQ(win.displayText("?WEIGHT"), "1,5");
        user::focus(win, "?WEIGHT");
        user::enter(win, "?WEIGHT", "1.5");
    });
    w.Run();
    ASSERT_EQ(rec.messages().size(), 1U);
    EXPECT_EQ(rec.messages()[0].caption, "Weights");
    EXPECT_EQ(rec.messages()[0].text.rfind("Weight: \"1,5\" is not a number", 0), 0U)
        << rec.messages()[0].text;
    EXPECT_EQ(rec.messages()[0].icon, rt::Icon::Exclamation);
    EXPECT_EQ(w.accepted, (std::vector<std::string>{"1.5000"}));
}

// What the user knows a field by: the prompt before it, without its mark and its colon or
// dots; a field that follows another control has no prompt of its own.
TEST(TypedInput, AFieldIsNamedByThePromptBeforeIt) {
    Window w;
    w.add({
        {.kind = ControlKind::Prompt, .label = "?P1", .text = "&Zone"},
        {.kind = ControlKind::Spin, .label = "?ZONE", .picture = "@n2"},
        {.kind = ControlKind::Prompt, .label = "?P2", .text = "Declared Value . . ."},
        {.kind = ControlKind::Entry, .label = "?VALUE", .picture = "n10.2"},
        {.kind = ControlKind::Entry, .label = "?NEXT", .picture = "n10.2"},
        {.kind = ControlKind::Prompt, .label = "?P3", .text = "Go To &Date:"},
        {.kind = ControlKind::String, .label = "?BETWEEN"},
        {.kind = ControlKind::Entry, .label = "?DATE", .picture = "@d2"},
    });
    EXPECT_EQ(w.fieldName("?ZONE"), "Zone");
    EXPECT_EQ(w.fieldName("?VALUE"), "Declared Value");
    EXPECT_EQ(w.fieldName("?NEXT"), "");
    EXPECT_EQ(w.fieldName("?DATE"), "Go To Date");
    struct Case {
        const char* field;
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {"?ZONE", "abc", "Zone: \"abc\" is not a number."},
        {"?VALUE", "1,5", "Declared Value: \"1,5\" is not a number: a point"},
        {"?NEXT", "abc", "\"abc\" is not a number."},
        {"?DATE", "13/45/2026", "Go To Date: \"13/45/2026\" is not a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_FALSE(w.userTyped(w.id(c.field), c.typed));
        EXPECT_EQ(w.refusal(c.field).rfind(c.refusal, 0), 0U) << w.refusal(c.field);
    }
}

// A number field does not take what no number of its picture shows: typed or pasted, the
// text with it is refused whole.
TEST(TypedInput, ANumberPictureTakesNoPlusSignAndADollarSignOnlyWhereItShowsOne) {
    EXPECT_FALSE(pictureTakes("@n9.4", '+'));
    EXPECT_FALSE(pictureTakes("@n9.4", '$'));
    EXPECT_FALSE(pictureTakes("@n2", '+'));
    EXPECT_TRUE(pictureTakes("@n$10.2", '$'));
    EXPECT_FALSE(pictureTakes("@n$10.2", '+'));
    for (const char* typed : {"+2", "$2", "2$"}) {
        EXPECT_FALSE(readTyped("@n9.4", typed).ok()) << typed;
    }
    EXPECT_TRUE(readTyped("@n$10.2", "$2").ok());
}

}  // namespace
}  // namespace qm::win

// Every rating input of every tab, changed by each way the window offers (typed and Enter or
// Tab, the spin arrows, arrow keys and wheel, a quick button), reaches the same routines: the
// window looks the same and the same price stands in it, whichever way the value came. And no
// price comes from a control the clerk cannot see.

#include <string>
#include <vector>

#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

// The way to a tab from the window's start.
struct TabWay {
    const char* name;
    std::vector<std::pair<const char*, int>> tabs;
    bool secondRateType = false;
};

const std::vector<TabWay>& everyTab() {
    static const std::vector<TabWay> kTabs = [] {
        std::vector<TabWay> t;
        const char* retail[] = {"PME", "PM", "FCM", "FC parcel", "ground", "media", "library"};
        for (int n = 1; n <= 7; ++n) {
            t.push_back({retail[n - 1], {{"?SHEETGENERAL", 1}, {"?SHEETRETAIL", n}}});
        }
        for (int n : {1, 3, 4, 5, 7, 8, 9, 10, 11}) {
            t.push_back({"commercial", {{"?SHEETGENERAL", 2}, {"?SHEETCOMMERCIAL", n}}});
        }
        // Critical Mail (sub-tab 4) went away in 2016.
        for (int n : {1, 2, 3, 5}) {
            t.push_back({"commercial PM",
                         {{"?SHEETGENERAL", 2}, {"?SHEETCOMMERCIAL", 2}, {"?SHEETPM", n}},
                         n >= 3});
        }
        for (int n = 1; n <= 3; ++n) {
            t.push_back({"parcel select",
                         {{"?SHEETGENERAL", 2}, {"?SHEETCOMMERCIAL", 6}, {"?SHEETPS", n}}});
        }
        return t;
    }();
    return kTabs;
}

// One way of giving an entry a value.
enum class Path { Typed, Spun, Quick };

struct Change {
    const char* field;
    const char* typed;            // the text typed and entered
    int spinSteps = 0;            // the same change by the spin arrows (0: the field has none)
    const char* quick = nullptr;  // the same change by a quick button
};

// Changes made one after the other on each tab: the zone across the line where Priority Mail
// starts to price by dimensions and back, a height typed while the box shows, the weight, the
// declared value.
const std::vector<Change>& changes() {
    static const std::vector<Change> kChanges = {
        {"?NZONE", "5", 1},
        {"?DIM:HEIGHT", "14"},
        {"?NZONE", "4", -1},
        {"?NZONE", "5", 1},
        {"?NZONE", "6", 1},
        {"?NZONE", "5", -1},
        {"?NWEIGHTINPUT", "3.3", 0, "?BTNWEIGHT:LESS330"},
        {"?REXSVC:DECLAREDVALUE", "50", 0, "?BTN:EXSVC:DECLVAL:050"},
    };
    return kChanges;
}

// Whether the change can be made by that path on the window as it stands; a field out of reach
// is changed by none.
bool make(Desk& d, const Change& c, Path p) {
    win::Window& w = d.window();
    if (!w.reachable(c.field)) {
        return false;
    }
    switch (p) {
        case Path::Typed:
            EXPECT_TRUE(win::user::focus(w, c.field));
            return win::user::enter(w, c.field, c.typed);
        case Path::Spun:
            return c.spinSteps != 0 && win::user::spin(w, c.field, c.spinSteps);
        case Path::Quick:
            return c.quick != nullptr && w.reachable(c.quick) && win::user::click(w, c.quick);
    }
    return false;
}

// What the clerk sees and what was rated: every control's place on or off the screen and its
// text, the option state and the inputs the engine got.
std::string snapshot(Desk& d) {
    const win::Window& w = d.window();
    std::string s = codes(d) + " bits " + std::to_string(d.state().indicatorsA) + "\n";
    for (win::ControlId id = 1; id <= static_cast<win::ControlId>(w.count()); ++id) {
        if (w.onFront(id)) {
            s += w.label(id) + (w.enabled(id) ? "" : " (disabled)") + " = " + w.displayText(id) +
                 "\n";
        }
    }
    const TYPRTQUERYDATA& g = d.query().group();
    s += "rated " + std::to_string(g.I_WEIGHT) + " zone " + std::to_string(g.I_ZONE) + " dims " +
         std::to_string(g.I_DIM_LENGTH) + "x" + std::to_string(g.I_DIM_WIDTH) + "x" +
         std::to_string(g.I_DIM_HEIGHT) + " postage " + std::to_string(g.O_POSTAGE);
    return s;
}

// No price comes from a size the clerk cannot see.
void noHiddenDimensions(Desk& d, const std::string& where) {
    if (d.window().shown(label::kDimensions)) {
        return;
    }
    const TYPRTQUERYDATA& g = d.query().group();
    EXPECT_EQ(g.I_DIM_LENGTH + g.I_DIM_WIDTH + g.I_DIM_HEIGHT, 0) << where;
}

class InputPaths : public OptionWindowTest {
  protected:
    // The window after each change of the list, made by the path where it can be, else typed.
    std::vector<std::string> walk(int32_t date, const TabWay& way, size_t index, Path p) {
        std::vector<std::string> seen;
        std::vector<Step> steps;
        if (way.secondRateType) {
            steps.push_back([](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); });
        }
        for (const auto& [sheet, n] : way.tabs) {
            steps.push_back([sheet = sheet, n = n](Desk& d) { tab(d, sheet, n); });
        }
        steps.push_back([](Desk& d) { radioIfThere(d, "?OPT_R_PM:PIECE", 3); });
        steps.push_back([](Desk& d) { radioIfThere(d, "?OPT_C_PM:PIECE", 3); });
        for (size_t i = 0; i < changes().size(); ++i) {
            const Change& c = changes()[i];
            const Path used = i == index ? p : Path::Typed;
            steps.push_back([&c, used](Desk& d) {
                if (!make(d, c, used) && used != Path::Typed) {
                    make(d, c, Path::Typed);
                }
            });
            steps.push_back([&seen, &c, way](Desk& d) {
                noHiddenDimensions(d, std::string(way.name) + " after " + c.field);
                seen.push_back(snapshot(d));
            });
        }
        run(date, steps);
        return seen;
    }

    static void radioIfThere(Desk& d, std::string_view option, int n) {
        const std::vector<win::ControlId> radios = d.window().members(option);
        if (d.window().onFront(option) && radios.size() >= static_cast<size_t>(n)) {
            win::user::click(d.window(), radios[static_cast<size_t>(n - 1)]);
        }
    }
};

TEST_F(InputPaths, EveryInputOfEveryTabReachesTheSameStateWhicheverWayItChanged) {
    for (int32_t date : {day(3, 1, 2019), day(3, 1, 2022)}) {
        for (const TabWay& way : everyTab()) {
            const std::vector<std::string> typed = walk(date, way, changes().size(), Path::Typed);
            for (size_t i = 0; i < changes().size(); ++i) {
                for (Path p : {Path::Spun, Path::Quick}) {
                    const Change& c = changes()[i];
                    if ((p == Path::Spun && c.spinSteps == 0) ||
                        (p == Path::Quick && c.quick == nullptr)) {
                        continue;
                    }
                    SCOPED_TRACE(std::string(way.name) + " tab " +
                                 std::to_string(way.tabs.back().second) + ", " + c.field +
                                 (p == Path::Spun ? " spun" : " by its button") + " on " +
                                 std::to_string(date));
                    const std::vector<std::string> other = walk(date, way, i, p);
                    ASSERT_EQ(other.size(), typed.size());
                    for (size_t k = 0; k < typed.size(); ++k) {
                        EXPECT_EQ(other[k], typed[k]) << "after change " << k;
                    }
                }
            }
        }
    }
}

// The clerk's own steps: the box of sizes comes and goes with the zone however it is given,
// and the price follows what is on the screen.
TEST_F(InputPaths, ATypedZoneShowsAndHidesTheDimensionsAsTheSpinnerDoes) {
    const auto zone = [](const char* typed) {
        return [typed](Desk& d) {
            EXPECT_TRUE(win::user::focus(d.window(), "?NZONE"));
            EXPECT_TRUE(win::user::enter(d.window(), "?NZONE", typed));
        };
    };
    run(day(3, 1, 2019),
        {[](Desk& d) {
             tab(d, "?SHEETGENERAL", 1);
             tab(d, "?SHEETRETAIL", 2);
         },
         [](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 3); },
         [](Desk& d) { EXPECT_TRUE(win::user::enter(d.window(), "?NWEIGHTINPUT", "2")); },
         [](Desk& d) { EXPECT_TRUE(win::user::spin(d.window(), "?NZONE", 1)); },
         [](Desk& d) {
             EXPECT_TRUE(d.window().shown("?GRP:DIMENSIONS"));
             EXPECT_TRUE(win::user::enter(d.window(), "?DIM:HEIGHT", "14"));
         },
         [](Desk& d) {
             EXPECT_NE(d.query().WeightUnitText(true).find("DimWeight"), std::string::npos);
             EXPECT_TRUE(win::user::spin(d.window(), "?NZONE", -1));
         },
         [](Desk& d) { EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS")); }, zone("5"),
         [](Desk& d) {
             EXPECT_TRUE(d.window().shown("?GRP:DIMENSIONS"));
             EXPECT_NE(d.query().WeightUnitText(true).find("DimWeight"), std::string::npos);
         },
         zone("4"),
         [](Desk& d) {
             EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS"));
             EXPECT_EQ(d.query().WeightUnitText(true), "Pounds");
             EXPECT_EQ(+d.query().group().I_DIM_HEIGHT, 0);
         }});
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

// The routines every tab shares: the colours of the current choices, the rate-type option and
// its marks by tab, the zone change, and the Simple Samples tab's own pricing.

#include <memory>
#include <ostream>

#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

// Adds nothing to the shared window fixture; it gives these tests a suite name of their own.
class Framework : public OptionWindowTest {};

TEST_F(Framework, TheChosenTabOfEverySheetIsColoured) {
    run(day(3, 1, 2022),
        {[](Desk& d) { tab(d, "?SHEETGENERAL", 1); }, [](Desk& d) { tab(d, "?SHEETRETAIL", 3); },
         [](Desk& d) {
             for (const win::TabInfo& t : d.tabList()) {
                 // The expected colour comes from the window's own idea of the chosen tab, so
                 // sheets that were never clicked are checked too.
                 const bool chosen = d.window().chosen(t.sheet) == t.tab;
                 EXPECT_EQ(d.window().background(t.tab),
                           chosen ? kCurrentChoiceColour : kOtherChoiceColour)
                     << d.window().label(t.tab);
             }
             // These two tabs are checked by name, so the test still has something to fail on if
             // the tab list were empty.
             EXPECT_EQ(d.window().background("?TAB_R_FC"), kCurrentChoiceColour);
             EXPECT_EQ(d.window().background("?TAB_R_EX"), kOtherChoiceColour);
         }});
}

TEST_F(Framework, TheRateTypeIsOfferedOnItsTabsAndMarked) {
    // Pairs a tab of the commercial sheet with whether the rate-type option should be visible
    // there.
    struct Row {
        int commercialTab;
        bool offered;
    };
    std::vector<Step> steps;
    // Tab 2 is visited last, out of order, because the steps after the loop check the marks on the
    // tab left in front, and the captions of the two rate types depend on that tab.
    for (const Row r :
         {Row{1, true}, Row{3, false}, Row{4, true}, Row{5, true}, Row{6, false}, Row{7, false},
          Row{8, false}, Row{9, false}, Row{10, true}, Row{11, true}, Row{2, true}}) {
        // Switching and checking are separate steps, so the window has handled the tab change
        // before it is looked at. The row is captured by value because the steps run after this
        // loop has ended.
        steps.push_back([r](Desk& d) { tab(d, "?SHEETCOMMERCIAL", r.commercialTab); });
        steps.push_back([r](Desk& d) {
            EXPECT_EQ(d.window().shown("?OPT_C:RATETYPE"), r.offered) << r.commercialTab;
        });
    }
    // The chosen rate type is drawn as a coloured mark with its own label, and the mark of the
    // other type is hidden. With the first type chosen, only the first mark shows.
    steps.push_back([](Desk& d) {
        const RateTypeMarks& m = d.rateTypeMarks();
        const win::Window& w = d.window();
        EXPECT_TRUE(w.shown(m.firstBox));
        EXPECT_EQ(w.fill(m.firstBox), kCurrentChoiceColour);
        EXPECT_EQ(w.text(m.firstLabel), " Commercial Base ");
        EXPECT_FALSE(w.shown(m.secondBox));
        click(d, "?OPT_C:RATETYPE:COMMPLUS");
    });
    // After the click the two marks have changed roles, and the first radio shows again as the
    // choice that can still be made.
    steps.push_back([](Desk& d) {
        const RateTypeMarks& m = d.rateTypeMarks();
        const win::Window& w = d.window();
        EXPECT_TRUE(w.shown(m.secondBox));
        EXPECT_FALSE(w.shown(m.firstBox));
        EXPECT_EQ(w.text(m.secondLabel), " Commercial Plus ");
        EXPECT_EQ(w.background("?OPT_C:RATETYPE:COMMPLUS"), kCurrentChoiceColour);
        EXPECT_TRUE(w.shown("?OPT_C:RATETYPE:COMMBASE"));
        // The choice has to reach the desk's state and the query codes as well as the screen; the
        // codes now begin with 104.
        EXPECT_EQ(d.state().rateTypeSecond, 1);
        EXPECT_EQ(codes(d).substr(0, 3), "104");
        EXPECT_FALSE(w.disabled("?TAB_C_OD"));
    });
    run(day(3, 1, 2022), steps);
}

// The Dimensions box shows whether the tab's routine ran again: the same piece has no box at the
// opening zone and gets one at zone 6, with no click on the tab in between.
TEST_F(Framework, AZoneChangeRerunsOnlyThePriorityMailTabs) {
    run(day(6, 1, 2019), {[](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 3); },
                          [](Desk& d) {
                              EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS"));
                              d.window().setValue("?NZONE", 6);
                              // The value is set in code, so the event that a user's selection
                              // would raise is sent by hand for the desk to react to.
                              d.dispatch({win::events::NewSelection, d.window().id("?NZONE")});
                          },
                          [](Desk& d) {
                              EXPECT_TRUE(d.window().shown("?GRP:DIMENSIONS"));
                              EXPECT_TRUE(d.window().shown("?CHCK_C_PM:DIMWEIGHT"));
                              EXPECT_EQ(+d.query().group().I_ZONE, 6);
                              tab(d, "?SHEETCOMMERCIAL", 7);
                          },
                          [](Desk& d) {
                              EXPECT_EQ(d.state().lastPmCommercial,
                                        1);  // a sub-tab change keeps it
                              // Leaving for the general sheet's first tab clears the remembered
                              // commercial Priority Mail state, which the sub-tab change before it
                              // had kept.
                              tab(d, "?SHEETGENERAL", 1);
                          },
                          [](Desk& d) {
                              EXPECT_EQ(d.state().lastPmCommercial, 0);
                              tab(d, "?SHEETRETAIL", 6);
                          },
                          [](Desk& d) {
                              // On this retail tab the zone event must leave the codes as they
                              // were. The last step then shows that the new zone still reached the
                              // query.
                              const std::string before = codes(d);
                              d.window().setValue("?NZONE", 3);
                              d.dispatch({win::events::NewSelection, d.window().id("?NZONE")});
                              EXPECT_EQ(codes(d), before);
                          },
                          [](Desk& d) { EXPECT_EQ(+d.query().group().I_ZONE, 3); }});
}

TEST_F(Framework, TheTabsInFrontAtOpenAreTheColouredOnes) {
    run(day(3, 1, 2022), {[](Desk& d) {
            const win::Window& w = d.window();
            // An empty tab list would let the loop below pass without a single check.
            ASSERT_FALSE(d.tabList().empty());
            for (const win::TabInfo& t : d.tabList()) {
                const bool chosen = w.chosen(t.sheet) == t.tab;
                EXPECT_EQ(w.background(t.tab), chosen ? kCurrentChoiceColour : kOtherChoiceColour)
                    << w.label(t.tab);
            }
            // No step has clicked anything yet, so these are the tabs the window opens with, and
            // they must already be coloured.
            EXPECT_EQ(w.background("?TAB8"), kCurrentChoiceColour);
            EXPECT_EQ(w.background("?TAB_C_PM"), kCurrentChoiceColour);
        }});
}

// What a person reads in a radio's place: the radio's caption while it is shown, else the
// caption of a shown mark standing in its cell.
std::string readAt(const win::Window& w, win::ControlId radio) {
    // The radio comes first: a mark is looked for only when the radio in that place is hidden.
    if (w.shown(radio)) {
        return w.text(radio);
    }
    const win::Control& r = w.control(radio);
    // A mark is matched to its radio by position, meaning the same parent, row and column. A mark
    // moved out of the radio's cell in the layout is no longer found.
    for (win::ControlId c : w.children(r.parent)) {
        const win::Control& m = w.control(c);
        if (m.kind == win::ControlKind::Prompt && w.shown(c) && m.cell.row == r.cell.row &&
            m.cell.column == r.cell.column) {
            return m.text;
        }
    }
    // Neither the radio nor a mark is visible here, so the place reads as empty and a caller
    // expecting a caption fails.
    return {};
}

TEST_F(Framework, BothRateTypesReadInTheirOwnPlaces) {
    // Builds a step that expects these two captions, in the order of the radios. The captured
    // pointers are to string literals, so they outlive the steps.
    const auto both = [](const char* first, const char* second) {
        return [first, second](Desk& d) {
            const std::vector<win::ControlId> radios = d.window().members("?OPT_C:RATETYPE");
            // Both radios are indexed below, so the step stops here if the option does not have
            // exactly two.
            ASSERT_EQ(radios.size(), 2u);
            EXPECT_EQ(readAt(d.window(), radios[0]), first);
            EXPECT_EQ(readAt(d.window(), radios[1]), second);
        };
    };
    // The captions must stay in place whichever type is chosen, although radio and mark trade
    // places on the click. On tab 5 the same two places carry other names.
    run(day(3, 1, 2022),
        {both(" Commercial Base ", " Commercial Plus "),
         [](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); },
         both(" Commercial Base ", " Commercial Plus "),
         [](Desk& d) { tab(d, "?SHEETCOMMERCIAL", 5); }, both(" Regular ", " Non-Profit ")});
}

TEST_F(Framework, AZoneStepKeepsTheFocusAndRatesEachStep) {
    run(day(3, 1, 2022), {[](Desk& d) {
                              // Starting from a known zone makes the two steps up land on 4 and
                              // then 5.
                              d.window().setValue("?NZONE", 3);
                              EXPECT_TRUE(win::user::focus(d.window(), "?NZONE"));
                              EXPECT_TRUE(win::user::spin(d.window(), "?NZONE", 1));
                          },
                          [](Desk& d) {
                              // The rating that follows the first step must not take the focus
                              // away, or a user holding the spin control would lose it after one
                              // zone.
                              EXPECT_EQ(d.window().focus(), d.window().id("?NZONE"));
                              EXPECT_EQ(+d.query().group().I_ZONE, 4);
                              EXPECT_TRUE(win::user::spin(d.window(), "?NZONE", 1));
                          },
                          [](Desk& d) {
                              EXPECT_EQ(d.window().focus(), d.window().id("?NZONE"));
                              EXPECT_EQ(+d.query().group().I_ZONE, 5);
                              EXPECT_TRUE(rated(d)) << d.window().text("?PROMPT:ERRMSG");
                          }});
}

// Entry 3 is a choice the engine refuses on this tab. The engine's own message must come through,
// and the results must not keep figures from an earlier pricing.
TEST_F(Framework, ARefusedSimpleSamplesPricingShowsTheEngineError) {
    run(day(3, 1, 2022),
        {[](Desk& d) { tab(d, "?SHEETCOMMERCIAL", 11); }, [](Desk& d) { radio(d, "?ENTRY", 3); },
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_EQ(d.state().simpleSamplesTab, 1);
             EXPECT_EQ(w.text("?PROMPT:ERRMSG"), "Error (16): Bad entry code");
             // Every result field is checked, since a single price left standing beside the error
             // could be read as valid.
             for (const char* r : {"?SPERPIECEPRICE", "?SPERPOUNDPRICE", "?SPERPIECERESULT",
                                   "?SPERPOUNDRESULT", "?SEXTRASRESULT", "?SPOSTAGE"}) {
                 EXPECT_EQ(w.text(r), "N/A") << r;
             }
             EXPECT_TRUE(w.shown("?PROMPT:ERRORTOP"));
             EXPECT_TRUE(w.shown("?PROMPT:ERRORBOTTOM"));
             EXPECT_EQ(w.text("?PROMPT:SELECTEDSERVICE"), "Standard Mail -- Simple Samples");
         }});
}

TEST_F(Framework, SimpleSamplesPricesWithTheDalFeeWhenAsked) {
    run(day(3, 1, 2022),
        {[](Desk& d) { tab(d, "?SHEETCOMMERCIAL", 11); },
         [](Desk& d) {
             // "-.--" means no extra fee was asked for, unlike "N/A", which the results show when
             // pricing is refused.
             EXPECT_EQ(d.window().text("?SEXTRASRESULT"), "-.--");
             // The DAL box opens up only with this preparation level, so the level is chosen a
             // step before the box is clicked. Going back to level 1 at the end disables it again.
             radio(d, "?HILEVELPREP", 2);
         },
         [](Desk& d) {
             EXPECT_FALSE(d.window().disabled("?CHCK_C_SIMPSAM:DAL"));
             click(d, "?CHCK_C_SIMPSAM:DAL");
         },
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_NE(w.text("?SEXTRASRESULT"), "-.--");
             EXPECT_NE(w.text("?SPERPIECEPRICE"), "N/A");
             EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
             radio(d, "?HILEVELPREP", 1);
         },
         [](Desk& d) { EXPECT_TRUE(d.window().disabled("?CHCK_C_SIMPSAM:DAL")); }});
}

// What the clerk sees of the piece that was rated: its codes, its heading, the dimensions
// box, the class the engine was asked for and the postage.
struct Rated {
    // Holds both what is on screen and the class in the query, so a screen showing one tab with a
    // rating made for another is caught.
    std::string codes, heading, mailClass, postage;
    bool dimensions = false;
    // The default comparison covers all members, so a field added here joins the check without
    // further work.
    bool operator==(const Rated&) const = default;
};
// Lets the test framework print both pieces readably when they differ.
std::ostream& operator<<(std::ostream& o, const Rated& r) {
    return o << r.codes << " | " << r.heading << " | " << r.mailClass << " | " << r.postage
             << (r.dimensions ? " | dimensions" : "");
}
Rated ratedOnScreen(Desk& d) {
    return {.codes = codes(d),
            .heading = d.window().text("?PROMPT:SELECTEDSERVICE"),
            .mailClass = d.query().group().I_MAILCLASS.str(),
            .postage = d.window().text("?SPOSTAGE"),
            .dimensions = d.window().shown("?GRP:DIMENSIONS")};
}
// Some tabs do not offer the weight field, so typing is skipped there. Both routes to a tab go
// through this function and so skip it alike.
void typeWeight(Desk& d) {
    if (reachable(d, "?NWEIGHTINPUT")) {
        EXPECT_TRUE(win::user::enter(d.window(), "?NWEIGHTINPUT", "12.2"));
    }
}

// Every tab, reached straight and reached through date changes and both Priority Mail tabs:
// the piece rated at the end is the tab's own, after the weight and a new zone are typed. The
// way there is clicked at once (every event queued before the first has run, faster than any
// rating) and one click at a time (each rated before the next).
TEST_F(Framework, TheRatedPieceIsTheTabOnScreenHoweverFastTheClicksCome) {
    struct Row {
        int general, tab;
    };
    std::vector<Row> rows;
    // Retail tabs 1 to 7 are listed here. The commercial ones below run from 1 up to
    // kParcelReturn, so that constant has to stay the highest tab number.
    for (int t = 1; t <= 7; ++t) {
        rows.push_back({1, t});
    }
    for (int t = 1; t <= commercial_tab::kParcelReturn; ++t) {
        rows.push_back({2, t});
    }
    for (const bool atOnce : {true, false}) {
        for (const Row r : rows) {
            SCOPED_TRACE(std::to_string(r.general) + "/" + std::to_string(r.tab) +
                         (atOnce ? " at once" : " one at a time"));
            const char* sheet = r.general == 1 ? "?SHEETRETAIL" : "?SHEETCOMMERCIAL";
            // The detour changes the date twice and passes both Priority Mail tabs before reaching
            // the tab under test. It types zone 5 and then 8, so it ends on the zone the direct
            // route used.
            const std::vector<Step> way = {
                [](Desk& d) { radio(d, "?OPT:SETEFFDATE", 5); },
                [](Desk& d) { tab(d, "?SHEETGENERAL", 2); },
                [](Desk& d) { tab(d, "?SHEETCOMMERCIAL", commercial_tab::kPriorityMail); },
                [](Desk& d) { radio(d, "?OPT:SETEFFDATE", 1); },
                [](Desk& d) { tab(d, "?SHEETGENERAL", 1); },
                [](Desk& d) { tab(d, "?SHEETRETAIL", retail_tab::kPriorityMail); },
                [r](Desk& d) { tab(d, "?SHEETGENERAL", r.general); },
                [r, sheet](Desk& d) { tab(d, sheet, r.tab); },
                typeWeight,
                [](Desk& d) { EXPECT_TRUE(win::user::enter(d.window(), "?NZONE", "5")); },
                [](Desk& d) { EXPECT_TRUE(win::user::enter(d.window(), "?NZONE", "8")); },
            };
            // The result is written by one step and read by a later one, and steps may be copied,
            // so they share it through a pointer rather than hold it by value.
            auto straight = std::make_shared<Rated>();
            // The direct route runs first and in the same window. What it records is the reference
            // for the detour that follows.
            std::vector<Step> steps = {
                [](Desk& d) { d.window().setValue("?NZONE", 8); },
                [r, sheet](Desk& d) {
                    tab(d, "?SHEETGENERAL", r.general);
                    tab(d, sheet, r.tab);
                },
                typeWeight,
                [straight](Desk& d) { *straight = ratedOnScreen(d); },
            };
            // In the fast case the whole detour is one step, so its events pile up before any is
            // handled. In the slow case each click is a step of its own and is handled before the
            // next.
            if (atOnce) {
                steps.push_back([way](Desk& d) {
                    for (const Step& s : way) {
                        s(d);
                    }
                });
            } else {
                steps.insert(steps.end(), way.begin(), way.end());
            }
            // The comparison is a separate step so that the last rating has finished before the
            // screen is read.
            steps.push_back([straight](Desk& d) { EXPECT_EQ(ratedOnScreen(d), *straight); });
            run(day(3, 1, 2016), steps);
        }
    }
}

// A Dimensions box on screen is one the rating uses: on every tab, sub-tab and piece radio that
// shows it, before and after dimensional weight came to Parcel Select, a large piece has an
// effective volume (or cubic tier) or an effective weight above its weight.
TEST_F(Framework, EveryDimensionsBoxShownIsRated) {
    // Names a place in the window, the steps that lead there and the side of the cube typed into
    // the Dimensions box.
    struct Place {
        const char* name;
        Steps go;
        // A cube of 20 is 8000 cubic inches, large for its weight of 1. The cubic entry uses 8
        // instead, which is 512 cubic inches or about 0.3 cubic feet.
        const char* side = "20";
    };
    // Chooses the general tab first and then the tab on the sheet beneath it.
    const auto at = [](int general, const char* sheet, int n) {
        return [general, sheet, n](Desk& d) {
            tab(d, "?SHEETGENERAL", general);
            tab(d, sheet, n);
        };
    };
    // Reaches a sub-tab through its parent. The letter at index 7 tells the two sheets apart, M in
    // "?SHEETPM" and S in "?SHEETPS". Any other sheet name would be sent to Parcel Select, so a
    // new sheet needs its own case here.
    const auto sub = [](const char* sheet, int n) {
        return [sheet, n](Desk& d) {
            tab(d, "?SHEETGENERAL", 2);
            tab(d, "?SHEETCOMMERCIAL",
                sheet[7] == 'M' ? commercial_tab::kPriorityMail : commercial_tab::kParcelSelect);
            tab(d, sheet, n);
        };
    };
    // The cubic entry selects Commercial Plus before it goes to its sub-tab; the order of the
    // steps in an entry is the order of the clicks.
    const Place places[] = {
        {"retail express parcel",
         {at(1, "?SHEETRETAIL", 1), [](Desk& d) { radio(d, "?OPT_R_EX:PIECE", 3); }}},
        {"retail priority parcel",
         {at(1, "?SHEETRETAIL", 2), [](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 3); }}},
        {"commercial express parcel",
         {at(2, "?SHEETCOMMERCIAL", 1), [](Desk& d) { radio(d, "?OPT_C_EX:PIECE", 3); }}},
        {"commercial priority parcel",
         {sub("?SHEETPM", 1), [](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 3); }}},
        {"cubic", {[](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); }, sub("?SHEETPM", 3)}, "8"},
        {"parcel select destination", {sub("?SHEETPS", 2)}},
        {"parcel select presort", {sub("?SHEETPS", 3)}},
    };
    for (const int32_t date : {day(3, 1, 2018), day(3, 1, 2020), day(3, 1, 2022)}) {
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(date));
            std::vector<Step> steps = {[](Desk& d) { d.window().setValue("?NZONE", 5); }};
            steps.insert(steps.end(), p.go.steps.begin(), p.go.steps.end());
            // Whether the box shows depends on the date and place, so its absence is not a
            // failure. The return leaves only this one step, which is why the later steps repeat
            // the same test.
            steps.push_back([](Desk& d) {
                if (!d.window().shown("?GRP:DIMENSIONS")) {
                    return;
                }
                radio(d, "?OPTWEIGHT", 1);
            });
            // The weight is typed a step after its option is chosen. The place is captured by
            // reference, which holds because the array outlives the run.
            steps.push_back([&p](Desk& d) {
                if (!d.window().shown("?GRP:DIMENSIONS")) {
                    return;
                }
                EXPECT_TRUE(win::user::enter(d.window(), "?NWEIGHTINPUT", "1"));
                for (const char* dim : {"?DIM:LENGTH", "?DIM:WIDTH", "?DIM:HEIGHT"}) {
                    EXPECT_TRUE(win::user::enter(d.window(), dim, p.side));
                }
            });
            steps.push_back([](Desk& d) {
                if (!d.window().shown("?GRP:DIMENSIONS")) {
                    return;
                }
                // Either sign is enough: a result other than "N/A" shows that a volume or tier was
                // worked out, and an effective weight above the typed 1 shows that the size raised
                // the weight.
                const bool volume = d.window().text("?DIM:RESULT") != "N/A";
                const bool heavier = d.query().GetEffectiveWeight() > 1;
                EXPECT_TRUE(volume || heavier) << d.window().text("?PRMP:EFFECTIVEWEIGHT") << " | "
                                               << d.window().text("?PROMPT:ERRMSG");
            });
            run(date, steps);
        }
    }
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

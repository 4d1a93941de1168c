// What the clerk reads beside a price: the captions of the piece on screen, why a price
// differs from the rate table, why a piece has none, what to do about a failure, and no
// engine trace at all.

#include <string>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

class RatingLines : public OptionWindowTest {
  protected:
    // Goes through the general sheet first, so it also works in the middle of a test that is
    // standing on a commercial tab.
    static void retail(Desk& d, int n) {
        tab(d, "?SHEETGENERAL", 1);
        tab(d, "?SHEETRETAIL", n);
    }
    // Puts the focus in the field before typing, as a user would, and fails the test if the field
    // accepts neither the focus nor the text.
    static void enter(Desk& d, std::string_view field, std::string_view text) {
        EXPECT_TRUE(win::user::focus(d.window(), field));
        EXPECT_TRUE(win::user::enter(d.window(), field, text));
    }
    static std::string line(Desk& d, std::string_view label) { return d.window().text(label); }
};

// Runs the express and the priority tab, 1 and 2, with 8 typed as ounces: 8 / 16 = 0.5, so the
// query must carry 0.5 and the detail line must explain the conversion. A query that carried 8
// would price the piece as eight pounds.
TEST_F(RatingLines, OuncesForAClassPricedByThePoundAreRatedAsSixteenthsOfAPound) {
    for (int retailTab : {1, 2}) {
        SCOPED_TRACE(retailTab);
        run(day(3, 1, 2019),
            {[retailTab](Desk& d) { retail(d, retailTab); },
             [](Desk& d) { radio(d, "?OPTWEIGHT", 2); },
             [](Desk& d) { enter(d, "?NWEIGHTINPUT", "8"); },
             [](Desk& d) {
                 EXPECT_TRUE(rated(d)) << line(d, "?PROMPT:ERRMSG");
                 EXPECT_EQ(line(d, "?PROMPT:ERRMSG"), "");
                 EXPECT_EQ(+d.query().group().I_WEIGHT, 0.5);
                 // The unit on screen is still ounces, but the effective weight is given in the
                 // unit the piece was rated in.
                 EXPECT_NE(line(d, "?PRMP:EFFECTIVEWEIGHT").find("Pounds"), std::string::npos);
                 EXPECT_EQ(line(d, "?PROMPT:ERRMSGDETAIL"),
                           "8.00 oz rated as 0.5000 lb (priced by the pound).");
                 EXPECT_EQ(d.state().weightOz, 8);  // the entry keeps what was typed
             },
             // A class priced by the ounce keeps its ounces, and no line is added.
             [](Desk& d) { retail(d, 3); }, [](Desk& d) { radio(d, "?OPT_R_FC:PIECE", 2); },
             [](Desk& d) {
                 // The move to first-class happens with the conversion line still on screen, so
                 // this also shows that the line is taken away when the next piece does not need
                 // it. Weight code 2 is the ounce setting chosen earlier.
                 EXPECT_EQ(+d.query().group().I_WEIGHTCODE, 2);
                 EXPECT_EQ(line(d, "?PROMPT:ERRMSGDETAIL"), "");
             }});
    }
}

TEST_F(RatingLines, TheEngineTraceIsNeverShown) {
    run(day(3, 1, 2022),
        {[](Desk& d) { retail(d, 3); }, [](Desk& d) { radio(d, "?OPT_R_FC:PIECE", 2); },
         [](Desk& d) {
             EXPECT_TRUE(rated(d));
             // The trace must exist for the test to mean anything: with an empty one, the empty
             // detail line below would prove nothing.
             EXPECT_FALSE(d.query().GetDebugMsg().empty());
             EXPECT_EQ(line(d, "?PROMPT:ERRMSGDETAIL"), "");
             // Moves on to priority, where the next step types 900 to make the rating fail; a
             // failure must keep the trace off the screen just as a success does.
             retail(d, 2);
         },
         [](Desk& d) { enter(d, "?NWEIGHTINPUT", "900"); },
         [](Desk& d) {
             EXPECT_FALSE(rated(d));
             EXPECT_EQ(line(d, "?PROMPT:ERRMSGDETAIL"), "");
         }});
}

TEST_F(RatingLines, AFailureSaysWhatToDoBesideItsCode) {
    run(day(3, 1, 2022), {[](Desk& d) { retail(d, 2); }, [](Desk& d) { radio(d, "?OPTWEIGHT", 3); },
                          [](Desk& d) {
                              // Choice 3 of the weight unit is "No Weight", which priority cannot
                              // be rated with. The text is compared whole, so the error number,
                              // the reason and the advice are all pinned.
                              EXPECT_FALSE(rated(d));
                              EXPECT_EQ(line(d, "?PROMPT:ERRMSG"),
                                        "Error #3: Bad weight -- None. The piece is priced by "
                                        "weight: choose Lbs or Oz and type its weight.");
                          }});
}

TEST_F(RatingLines, APeakSeasonAmountSaysWhatWasAdded) {
    run(day(11, 15, 2021),
        {[](Desk& d) { retail(d, 2); }, [](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 3); },
         [](Desk& d) { enter(d, "?NWEIGHTINPUT", "2"); },
         [](Desk& d) {
             // An assertion and not an expectation, because the amount read next means nothing
             // unless the piece was rated.
             ASSERT_TRUE(rated(d));
             // GetPostage still holds the table price; the peak amount is added for the screen.
             // The expected text is built from the engine's own figure, so a table price of 10
             // must show as 10.25, and the test does not depend on what the table says.
             const double table = d.query().GetPostage();
             EXPECT_EQ(line(d, "?SPOSTAGE"), rt::clip(rt::format(table + 0.25, "N10.3")));
             EXPECT_EQ(line(d, "?PROMPT:ERRMSGDETAIL"),
                       "Peak season 10/03-12/25/2021: +0.25 added to the table price.");
         }});
    // Out of the season nothing is added and nothing said.
    run(day(12, 26, 2021), {[](Desk& d) { retail(d, 2); },
                            [](Desk& d) { EXPECT_EQ(line(d, "?PROMPT:ERRMSGDETAIL"), ""); }});
}

TEST_F(RatingLines, APieceThatRatesWithoutAPriceSaysWhy) {
    run(day(3, 1, 2022),
        {[](Desk& d) {
             tab(d, "?SHEETCOMMERCIAL", 6);
             tab(d, "?SHEETPS", 1);
         },
         [](Desk& d) {
             // Sort 4 with entry 1 is the combination that has no price. The last step of the
             // sequence changes the entry alone, which is enough to get one.
             radio(d, "?OPT_C_PS_LW:SORT", 4);
             radio(d, "?OPT_C_PS_LW:ENTRY", 1);
         },
         [](Desk& d) {
             // This is the premise of the test: the piece came back with the status bit set. If
             // the combination did get a price, the lines below would fail for the wrong reason,
             // so the step stops here.
             ASSERT_NE(d.query().group().O_STATUSINDICATORSA & 1, 0) << codes(d);
             EXPECT_EQ(line(d, "?SPOSTAGE"), "N/A");
             // rfind with position 0 tests for a prefix, so the part of the sentence that names
             // what is missing is left open.
             EXPECT_EQ(line(d, "?PROMPT:ERRMSG").rfind("Not priced: the rate case has no ", 0), 0U)
                 << line(d, "?PROMPT:ERRMSG");
             EXPECT_TRUE(d.window().shown("?PROMPT:ERRORTOP"));
             EXPECT_TRUE(d.window().shown("?PROMPT:ERRORBOTTOM"));
             radio(d, "?OPT_C_PS_LW:ENTRY", 2);
         },
         [](Desk& d) {
             EXPECT_TRUE(rated(d));
             // The reason and the banner belonged to the unpriced piece and must go as soon as the
             // new choice is priced.
             EXPECT_EQ(line(d, "?PROMPT:ERRMSG"), "");
             EXPECT_FALSE(d.window().shown("?PROMPT:ERRORTOP"));
         }});
}

// Simple Samples are priced from their own choices: the result columns say so while the tab
// is in front, and nothing that cannot act there can be changed.
TEST_F(RatingLines, CaptionsAndControlsFollowTheTabOnScreen) {
    // One list serves both directions: its controls must be disabled on the Simple Samples tab and
    // enabled again on retail priority. The steps hold it by reference, which works because run is
    // called while the array is in scope.
    const char* idle[] = {"?NWEIGHTINPUT",        "?NZONE",
                          "?OPTWEIGHT",           "?CHCK_GEN:IMPBNONCOMLIANT",
                          "?BTNDISPLAYRATETABLE", "?BTNPRINTRATETABLE"};
    run(day(3, 1, 2022), {[](Desk& d) { tab(d, "?SHEETCOMMERCIAL", 11); },
                          [&idle](Desk& d) {
                              EXPECT_EQ(line(d, "?PROMPT1:11"), "Entry Handling Fee");
                              EXPECT_EQ(line(d, "?PROMPT1:3"), "DAL/DML Fee");
                              for (const char* c : idle) {
                                  EXPECT_FALSE(d.window().enabled(c)) << c;
                              }
                              // Leaves the tab at the end of the check, so the steps that follow
                              // see whether captions and controls are restored and not just set
                              // once.
                              retail(d, 2);
                          },
                          [](Desk& d) {
                              click(d, "?BEXSVC:COD");
                              enter(d, "?REXSVC:CODAMOUNT", "150");
                          },
                          [&idle](Desk& d) {
                              EXPECT_EQ(line(d, "?PROMPT1:11"), "Per-Pound");
                              EXPECT_EQ(line(d, "?PROMPT1:3"), "Extras");
                              for (const char* c : idle) {
                                  EXPECT_TRUE(d.window().enabled(c)) << c;
                              }
                          }});
}

// The piece's line on every tab reads with one blank after its sign, whatever padding the
// engine's description brings.
TEST_F(RatingLines, TheMailedItemLineHasNoPaddingOnAnyTab) {
    // The steps are built in loops and run together at the end, so t is captured by value; a
    // reference would outlive the loop variable. A visit and its check are separate steps.
    std::vector<Step> steps;
    for (int t = 1; t <= 7; ++t) {
        steps.push_back([t](Desk& d) { retail(d, t); });
        steps.push_back([t](Desk& d) {
            const std::string item = line(d, "?PRMP:T3:ITEMDESCRIPTION");
            EXPECT_EQ(item.find("  "), std::string::npos) << t << ": " << item;
        });
    }
    for (int t = 1; t <= commercial_tab::kParcelReturn; ++t) {
        steps.push_back([t](Desk& d) {
            // The first loop ends on a retail tab, so the commercial sheet has to be brought
            // forward before its tabs can be chosen.
            tab(d, "?SHEETGENERAL", 2);
            tab(d, "?SHEETCOMMERCIAL", t);
        });
        steps.push_back([t](Desk& d) {
            const std::string item = line(d, "?PRMP:T3:ITEMDESCRIPTION");
            EXPECT_EQ(item.find("  "), std::string::npos) << t << ": " << item;
            // The prefix ends in one blank, and the check above rules out two in a row, so
            // together they fix exactly one blank after the sign.
            EXPECT_EQ(item.rfind("Mailed item = ", 0), 0u) << item;
        });
    }
    run(day(3, 1, 2022), steps);
}

// The engine keeps the description of Keys & IDs as a caption ("Keys && IDs"): the line shows
// one ampersand, on each tab that sells them.
TEST_F(RatingLines, KeysAndIdsReadWithOneAmpersand) {
    // The same product is sold as piece 10 on priority and as piece 5 on first-class, so the tab,
    // the radio group and the piece number travel together.
    const struct {
        int tab;
        std::string_view option;
        int piece;
    } cases[] = {{2, "?OPT_R_PM:PIECE", 10}, {3, "?OPT_R_FC:PIECE", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        run(day(3, 1, 2022),
            {[&c](Desk& d) { retail(d, c.tab); }, [&c](Desk& d) { radio(d, c.option, c.piece); },
             [](Desk& d) {
                 const std::string item = line(d, "?PRMP:T3:ITEMDESCRIPTION");
                 // Both checks are needed: the first proves that the description is there at all,
                 // the second that no doubled ampersand is left anywhere in the line.
                 EXPECT_NE(item.find("Keys & IDs"), std::string::npos) << item;
                 EXPECT_EQ(item.find("&&"), std::string::npos) << item;
             }});
    }
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

// The retail tabs through the window: each case clicks its way to a piece on a mailing date
// and reads the option state, the controls that follow it and the rating of the real engine.

#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

// A case on one retail tab: the tab is chosen first.
struct RetailCase {
    const char* name;
    int32_t date;
    int zone;
    // A tab of "?SHEETRETAIL": 1 express, 2 priority, 3 first-class, 4 first-class parcel, 5
    // standard post or retail ground, 6 media mail, 7 library mail.
    int retailTab;
    // Played after the tab is in front, so a row names just the clicks on that tab; a row that
    // tests the tab as it opens passes an empty step.
    Steps acts;
    const char* codes;
    int32_t bits;
    // Rows may stop after the bits. The default does nothing, so onRetailTab can pass the check on
    // without asking whether there is one.
    Step check = [](Desk&) {};
};

// Turns a retail row into the general Case by putting one step, the choice of the tab, in front of
// the row's own. A row with two steps therefore becomes a case with three, while its date, zone,
// expectations and check pass through unchanged.
Case onRetailTab(const RetailCase& r) {
    Case c{r.name,
           r.date,
           r.zone,
           {[n = r.retailTab](Desk& d) {
               // The tab number is copied into the step as n, so the step does not depend on the
               // row it was built from.
               tab(d, "?SHEETGENERAL", 1);
               tab(d, "?SHEETRETAIL", n);
           }},
           r.codes,
           r.bits,
           r.check};
    // Appended and not put in front: the row's steps work on controls of the tab that the first
    // step opens.
    c.acts.steps.insert(c.acts.steps.end(), r.acts.steps.begin(), r.acts.steps.end());
    return c;
}

class RetailTabs : public OptionWindowTest {};

TEST_F(RetailTabs, EachTabSetsItsCodesBitsAndControlsAndRates) {
    // Several rows sit on both sides of a date: June 22 and 23, 2019 for express dimensional
    // weight, January 16 and 17, 2016 for the express regular box and for standard post. Moving a
    // date by a day changes which rule the row tests.
    const RetailCase retailCases[] = {
        {"express letter", day(3, 1, 2022), 4, 1, [](Desk&) {}, "101 203 301 401 506 601", 0,
         [](Desk& d) { EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS")); }},
        {"express parcel before dimensional weight", day(6, 22, 2019), 4, 1,
         [](Desk& d) {
             // The non-rectangular box is ticked by value, without a click, on the last day before
             // dimensional weight applies. It must be ignored: the bits hold 2 for Sunday delivery
             // and no 256, and the box itself is hidden.
             radio(d, "?OPT_R_EX:PIECE", 3);
             d.window().setValue("?CHCK_R_PME:DIMWTNONRECT", 1);
             click(d, "?CHCK_R_EX:SUNDAYDELIVERY");
         },
         "101 203 304 401 506 601", 2,
         [](Desk& d) {
             EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS"));
             EXPECT_FALSE(d.window().shown("?CHCK_R_PME:DIMWTNONRECT"));
         }},
        {"express parcel by dimensional weight",
         day(6, 23, 2019),
         4,
         1,
         {[](Desk& d) { radio(d, "?OPT_R_EX:PIECE", 3); },
          [](Desk& d) {
              // One day later the same box counts, so its 256 joins the 4 of the 10:30 delivery.
              // The parcel is chosen in an earlier step because a letter, the piece the tab opens
              // on, has no sizes.
              click(d, "?CHCK_R_PME:DIMWTNONRECT");
              click(d, "?CHCK_R_EX:1030DELIVERY");
          }},
         "101 203 304 401 506 601",
         256 | 4,
         [](Desk& d) {
             EXPECT_TRUE(d.window().shown("?GRP:DIMENSIONS"));
             EXPECT_EQ(d.window().text("?PRMP:DIM:CAPTION"), "Dimensional Weight");
             EXPECT_EQ(d.state().dimMode, 4);
         }},
        {"express regular box before 2016", day(1, 16, 2016), 4, 1,
         [](Desk& d) { radio(d, "?OPT_R_EX:PIECE", 6); }, "101 203 308 401 506 601", 0},
        {"express regular box gone from 2016", day(1, 17, 2016), 4, 1,
         [](Desk& d) { EXPECT_FALSE(reachable(d, "?OPT_R_EX:PIECE:6")); },
         "101 203 301 401 506 601", 0},
        {"priority parcel, zone 3, June 2019", day(6, 1, 2019), 3, 2,
         [](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 3); }, "101 204 304 401 506 601", 0,
         [](Desk& d) {
             // On this date a zone 3 parcel has neither sizes nor the balloon, while the zone 7
             // row below, with the same date and piece, does get the sizes.
             EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS"));
             EXPECT_FALSE(d.window().shown("?CHCK_R_PM:BALLOON"));
             EXPECT_EQ(d.window().value("?CHCK_R_PM:BALLOON").toLong(), 0);
         }},
        {"priority parcel, zone 7, before June 23 2019",
         day(6, 1, 2019),
         7,
         2,
         {[](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 3); },
          [](Desk& d) { click(d, "?CHCK_R_PM:DIMWTNONRECT"); }},
         "101 204 304 401 506 601",
         256,
         [](Desk& d) {
             // Here dimensional weight is a fact shown to the user and not a choice: the box is
             // visible and ticked but cannot be changed.
             const win::Window& w = d.window();
             EXPECT_TRUE(w.shown("?CHCK_R_PM:DIMWEIGHT"));
             EXPECT_EQ(w.value("?CHCK_R_PM:DIMWEIGHT").toLong(), 1);
             EXPECT_TRUE(w.disabled("?CHCK_R_PM:DIMWEIGHT"));
             EXPECT_TRUE(w.shown("?GRP:DIMENSIONS"));
         }},
        {"priority parcel, zone 2, December 2018: the balloon",
         day(12, 1, 2018),
         2,
         2,
         {[](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 3); },
          [](Desk& d) { click(d, "?CHCK_R_PM:BALLOON"); }},
         "101 204 304 401 506 601",
         8,
         [](Desk& d) {
             // In zone 2 before 2019 the balloon, bit 8, is offered instead, and the two
             // dimensional weight boxes are hidden.
             EXPECT_FALSE(d.window().shown("?CHCK_R_PM:DIMWEIGHT"));
             EXPECT_FALSE(d.window().shown("?CHCK_R_PM:DIMWTNONRECT"));
         }},
        {"priority large box to a military address",
         day(3, 1, 2022),
         4,
         2,
         {[](Desk& d) { radio(d, "?OPT_R_PM:PIECE", 9); },
          [](Desk& d) { click(d, "?CHCK_R_PM:MILITARY"); }},
         "101 204 310 401 506 601",
         0},
        {"first-class letter, no stamp radio: metered", day(3, 1, 2022), 4, 3,
         [](Desk& d) {
             // Choice 0 leaves both postage radios off, a state in which a letter could not be
             // told stamped from metered. Choosing the letter must fall back to metered, which is
             // radio 1 and bit 512.
             d.window().setChoice("?OPT_R_FC:STAMPMETER", 0);
             radio(d, "?OPT_R_FC:PIECE", 2);
         },
         "101 201 301 404 506 601", 512,
         [](Desk& d) { EXPECT_EQ(d.window().choice("?OPT_R_FC:STAMPMETER"), 1); }},
        {"first-class stamped non-machinable letter",
         day(3, 1, 2022),
         4,
         3,
         {[](Desk& d) { radio(d, "?OPT_R_FC:PIECE", 2); },
          [](Desk& d) {
              // The letter comes in an earlier step because the tab opens on a card, and a card
              // has no stamp or meter radios. With the stamp chosen the 512 is gone.
              radio(d, "?OPT_R_FC:STAMPMETER", 2);
              click(d, "?CHCK_R_FC:NONMACHINABLE");
          }},
         "101 201 301 405 506 601",
         1024},
        {"first-class card: no letter options", day(3, 1, 2022), 4, 3, [](Desk&) {},
         "101 201 302 401 506 601", 0,
         [](Desk& d) { EXPECT_FALSE(d.window().shown("?OPT_R_FC:STAMPMETER")); }},
        {"first-class parcel tab", day(3, 1, 2022), 4, 4, [](Desk&) {}, "101 201 304 401 506 601",
         0, [](Desk& d) { EXPECT_EQ(d.window().choice("?OPTWEIGHT"), 2); }},
        {"standard post: oversize wins over the balloon", day(1, 16, 2016), 6, 5,
         [](Desk& d) {
             // The balloon is already ticked when oversize is clicked. The two exclude each other,
             // so the bits must be 16 alone and not 16 | 8, and the balloon is cleared and locked.
             d.window().setValue("?CHCK_R_PP:BALLOON", 1);
             click(d, "?CHCK_R_PP:OVERSIZE");
         },
         "101 211 304 401 506 601", 16,
         [](Desk& d) {
             EXPECT_EQ(d.window().value("?CHCK_R_PP:BALLOON").toLong(), 0);
             EXPECT_TRUE(d.window().disabled("?CHCK_R_PP:BALLOON"));
             EXPECT_EQ(d.window().text("?PROMPT:SELECTEDSERVICE"), "Retail -- Standard Post");
         }},
        {"retail ground, limited overland routes", day(1, 17, 2016), 6, 5,
         [](Desk& d) { click(d, "?CHCK_R_PP:LOR"); }, "101 212 304 401 506 601", 0,
         [](Desk& d) {
             // One day after the row above, the same tab is named Retail Ground and its second
             // code is 212 instead of 211.
             EXPECT_EQ(d.window().text("?PROMPT:SELECTEDSERVICE"), "Retail -- Retail Ground");
             EXPECT_EQ(d.window().text("?TAB_R_PP"), "  Retail Ground");
         }},
        {"media mail large envelope", day(3, 1, 2022), 4, 6, [](Desk&) {},
         "101 209 303 401 506 601", 0},
        {"library mail parcel", day(3, 1, 2022), 4, 7,
         [](Desk& d) { radio(d, "?OPT_R_LM:PIECE", 2); }, "101 210 304 401 506 601", 0},
    };
    // The rows become ordinary cases first, so the retail tabs are run and compared by the same
    // routine as the parcel tabs.
    std::vector<Case> cases;
    for (const RetailCase& r : retailCases) {
        cases.push_back(onRetailTab(r));
    }
    runCases(cases);
}

// Dimension sets: cubic and dimensional-weight pricing keep their own sizes.
TEST_F(RetailTabs, DimensionalWeightAndCubicKeepTheirOwnSizes) {
    run(day(3, 1, 2022),
        {[](Desk& d) {
             // The plus rate type is chosen before the third tab of "?SHEETPM" is opened, the one
             // with cubic pricing.
             d.window().setValue("?NZONE", 6);
             click(d, "?OPT_C:RATETYPE:COMMPLUS");
         },
         [](Desk& d) { tab(d, "?SHEETPM", 3); },
         [](Desk& d) {
             // The same three entries on screen serve both kinds of pricing. Cubic starts at 6,
             // and the 9 typed here must reach the cubic set alone.
             EXPECT_EQ(d.window().value("?DIM:LENGTH").real(), 6);
             EXPECT_TRUE(win::user::enter(d.window(), "?DIM:LENGTH", "9"));
         },
         [](Desk& d) {
             // The typed size has been stored, so the move to retail priority can now show whether
             // it leaks. The length there must read 12, its own value, and not 9.
             EXPECT_EQ(d.state().cubicSet[0], 9);
             tab(d, "?SHEETGENERAL", 1);
             tab(d, "?SHEETRETAIL", 2);
         },
         [](Desk& d) { EXPECT_EQ(d.window().value("?DIM:LENGTH").real(), 12); },
         [](Desk& d) { tab(d, "?SHEETGENERAL", 2); }, [](Desk& d) { tab(d, "?SHEETPM", 3); },
         [](Desk& d) { EXPECT_EQ(d.window().value("?DIM:LENGTH").real(), 9); }});
}

// "No Weight" leaves the kept weights alone.
TEST_F(RetailTabs, NoWeightDisablesTheEntryAndKeepsTheWeights) {
    run(day(3, 1, 2022), {[](Desk& d) {
                              tab(d, "?SHEETGENERAL", 1);
                              // Written straight into the state, so 3.5 is the kept weight before
                              // the unit is changed.
                              d.state().weightLbs = 3.5;
                          },
                          [](Desk& d) { radio(d, "?OPTWEIGHT", 3); },
                          [](Desk& d) {
                              const win::Window& w = d.window();
                              // The entry shows 0 while the state still holds 3.5. If the shown 0
                              // were stored, the weight would be lost.
                              EXPECT_EQ(w.value("?NWEIGHTINPUT").real(), 0);
                              EXPECT_TRUE(w.disabled("?NWEIGHTINPUT"));
                              EXPECT_EQ(w.text("?PROMPT:WEIGHT"), "No Weight");
                              EXPECT_EQ(d.state().weightLbs, 3.5);
                              // The query keeps the pound code, 1, although the chosen radio is 3.
                              EXPECT_EQ(d.query().group().I_WEIGHTCODE, 1);
                              radio(d, "?OPTWEIGHT", 1);
                          },
                          [](Desk& d) {
                              // Going back to pounds takes the weight from the state, which is how
                              // the 3.5 returns without being typed again.
                              EXPECT_EQ(d.window().value("?NWEIGHTINPUT").real(), 3.5);
                              EXPECT_FALSE(d.window().disabled("?NWEIGHTINPUT"));
                              EXPECT_FALSE(d.window().shown("?BTNWEIGHT:LESS330"));
                          }});
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

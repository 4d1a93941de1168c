// The commercial tabs through the window: Priority Mail Express and Priority Mail with their
// sub-tabs, First-Class Mail, Package Service and Standard / Marketing Mail, each case on the
// mailing dates where the tab changes, with the engine's rating of the result.

#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

// The numbers used below are 1 for Priority Mail Express, 3 for First-Class Mail, 4 for Package
// Service and 5 for Standard / Marketing Mail.
void commercial(Desk& d, int n) {
    tab(d, "?SHEETCOMMERCIAL", n);
}
// The rate type stays in force when the tab changes, so rows click this first and then open the
// tab they test.
void plus(Desk& d) {
    click(d, "?OPT_C:RATETYPE:COMMPLUS");
}

class CommercialPriorityTabs : public OptionWindowTest {};

// A row holds its name, mailing date, zone, steps, the expected codes and the indicator bits, then
// an optional check of the window. The codes run in the order price type, mail class, piece, prep,
// sort, entry: in "103 204 304 401 506 601" 103 is commercial base and 304 a parcel. Steps run in
// order, each on the window the one before left.
TEST_F(CommercialPriorityTabs, ExpressAndPriorityMailByRateTypeAndDate) {
    const Case cases[] = {
        {"express letter at commercial base", day(3, 1, 2022), 4, [](Desk& d) { commercial(d, 1); },
         "103 203 301 401 506 601", 0,
         [](Desk& d) {
             // No rate type or piece is clicked in this row, so it also pins the starting choices:
             // commercial base, price code 103, and the letter, piece code 301.
             EXPECT_EQ(d.window().text("?PROMPT:SELECTEDSERVICE"),
                       "Commercial Base -- Priority Mail Express");
         }},
        {"express parcel at commercial plus by dimensional weight",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { commercial(d, 1); },
          [](Desk& d) { radio(d, "?OPT_C_EX:PIECE", 3); },
          [](Desk& d) { click(d, "?CHCK_C_PME:DIMWTNONRECT"); }},
         "104 203 304 401 506 601",
         256,
         [](Desk& d) { EXPECT_EQ(d.state().dimMode, 5); }},
        {"express parcel before dimensional weight",
         day(6, 1, 2019),
         4,
         {[](Desk& d) { commercial(d, 1); },
          [](Desk& d) {
              radio(d, "?OPT_C_EX:PIECE", 3);
              // The value is written straight into the box, which a click did in the row above.
              // There it gave 256; on this date the dimensions are hidden and the bit must stay 0
              // even with the box set.
              d.window().setValue("?CHCK_C_PME:DIMWTNONRECT", 1);
          }},
         "103 203 304 401 506 601",
         0,
         [](Desk& d) { EXPECT_FALSE(d.window().shown("?GRP:DIMENSIONS")); }},
        {"regular parcel, zone 4, October 2018: the balloon",
         day(10, 1, 2018),
         4,
         {[](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 3); },
          [](Desk& d) { click(d, "?CHCK_C_PM:BALLOON"); }},
         "103 204 304 401 506 601",
         8,
         [](Desk& d) {
             // In October 2018 neither dimensional weight box is offered and the balloon box still
             // counts, giving indicator 8.
             EXPECT_FALSE(d.window().shown("?CHCK_C_PM:DIMWEIGHT"));
             EXPECT_FALSE(d.window().shown("?CHCK_C_PM:DIMWTNONRECT"));
             // The row opens no sub-tab, so this shows that the Priority Mail sheet starts on its
             // first one and that the state remembers it.
             EXPECT_EQ(d.state().lastPmCommercial, 1);
         }},
        {"regular parcel, zone 1, from June 23 2019: dimensional weight", day(3, 1, 2022), 1,
         [](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 3); }, "103 204 304 401 506 601", 0,
         [](Desk& d) {
             EXPECT_TRUE(d.window().shown("?GRP:DIMENSIONS"));
             // Nothing in the steps checks this box: choosing the parcel on this date is enough to
             // set it. The row expects no indicator bit for it.
             EXPECT_EQ(d.window().value("?CHCK_C_PM:DIMWEIGHT").toLong(), 1);
         }},
        {"PMOD under the first rate type falls back to regional boxes", day(3, 1, 2022), 4,
         [](Desk& d) {
             // Asked before the step leaves for sub-tab 2, while the rate type is still the first
             // one. The expected 313 is the first regional box, and the check afterwards finds the
             // PMOD tab still disabled.
             EXPECT_FALSE(reachable(d, "?TAB_C_OD"));
             tab(d, "?SHEETPM", 2);
         },
         "103 204 313 401 506 601", 0,
         [](Desk& d) { EXPECT_TRUE(d.window().disabled("?TAB_C_OD")); }},
        {"switching back to the first rate type on the cubic tab",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { tab(d, "?SHEETPM", 3); },
          [](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMBASE"); }},
         "103 204 313 401 506 601",
         0,
         [](Desk& d) {
             // Cubic is open under commercial plus when the rate type goes back to base. The sheet
             // has to move to sub-tab 2 by itself, colour that tab as the current one and rate its
             // first box, 313, at price code 103.
             EXPECT_EQ(d.window().choice("?SHEETPM"), 2);
             EXPECT_EQ(d.window().background("?TAB_C_PM_RG"), kCurrentChoiceColour);
         }},
        {"regional box C before 2016, paid at retail",
         day(1, 16, 2016),
         4,
         {[](Desk& d) { tab(d, "?SHEETPM", 2); },
          [](Desk& d) {
              // Radio 3 is box C, piece code 315, and the retail box adds indicator 32. January
              // 16, 2016 is the last day on which this radio is shown.
              radio(d, "?OPT_C_PM_RG:PIECE", 3);
              click(d, "?CHCK_C_PM_RG:RETAIL");
          }},
         "103 204 315 401 506 601",
         32},
        {"regional box C goes when the date moves past 2016",
         day(1, 16, 2016),
         4,
         {[](Desk& d) { tab(d, "?SHEETPM", 2); },
          [](Desk& d) { radio(d, "?OPT_C_PM_RG:PIECE", 3); },
          [](Desk& d) { radio(d, "?OPT:SETEFFDATE", 5); }},
         "103 204 313 401 506 601",
         0,
         [](Desk& d) {
             // Date radio 5 moves the mailing date to October 18, 2020, where box C is no longer
             // offered. A hidden radio must not stay chosen, so the choice drops to 1 and the
             // piece code goes from 315 to 313.
             EXPECT_FALSE(d.window().shown("?OPT_C_PM_RG:PIECE:3"));
             EXPECT_EQ(d.window().choice("?OPT_C_PM_RG:PIECE"), 1);
         }},
        {"cubic parcel",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { tab(d, "?SHEETPM", 3); },
          [](Desk& d) { radio(d, "?OPT_C_PM_CU:PIECE", 2); }},
         "104 204 317 401 506 601",
         0,
         [](Desk& d) {
             // The cubic tab shares the dimension prompts with dimensional weight, so its captions
             // are checked along with the mode: 3 here, against 5 for the nonrectangular express
             // parcel.
             EXPECT_EQ(d.window().text("?PRMP:DIM:CAPTION"), "Cubic Pricing");
             EXPECT_EQ(d.window().text("?PRMP:DIM:RESULT"), "Cubic range");
             EXPECT_EQ(d.state().dimMode, 3);
         }},
        {"critical mail letter with signature",
         day(1, 16, 2016),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { tab(d, "?SHEETPM", 4); },
          [](Desk& d) { click(d, "?CHCK_C_PM_CRITMAIL:SIGNATURE"); }},
         "104 204 320 401 506 601",
         0,
         [](Desk& d) { EXPECT_EQ(d.window().choice("?OPTWEIGHT"), 2); }},
        {"PMOD without an entry radio",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); },
          [](Desk& d) {
              // The entry choice is cleared before the tab opens, so the tab's first pass already
              // meets it empty. The result is entry code 613, while radio 2 in the next row gives
              // 604.
              d.window().setChoice("?OPT_C_OD:ENTRY", 0);
              tab(d, "?SHEETPM", 5);
          }},
         "104 204 324 401 506 613",
         0},
        {"PMOD to the DDU",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { tab(d, "?SHEETPM", 5); },
          [](Desk& d) { radio(d, "?OPT_C_OD:ENTRY", 2); }},
         "104 204 324 401 506 604",
         0},
    };
    runCases(cases);
}

TEST_F(CommercialPriorityTabs, CriticalMailIsHiddenFrom2016) {
    // One day after the date of the critical mail row above; together the two hold the change to
    // January 17, 2016.
    run(day(1, 17, 2016), {[](Desk& d) {
            EXPECT_FALSE(d.window().shown("?TAB_C_PM_CM"));
            EXPECT_EQ(d.window().text("?TAB6"), "Ground");
        }});
}

class LetterTabs : public OptionWindowTest {};

// Rows have the same layout as in the priority table. A last value of false, used by one row, says
// that the engine is expected to refuse the item.
TEST_F(LetterTabs, FirstClassPackageServiceAndMarketingMail) {
    const Case cases[] = {
        {"first-class residual letter",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 3); }, [](Desk& d) { radio(d, "?OPT_C_FCM:PIECE", 4); }},
         "102 201 341 402 521 601",
         0,
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_EQ(w.text("?OPT_C_FCM:PREP:PRESORT"), "Automation");
             // Presort radios 2 to 5 are each checked, and the number is streamed so that a
             // failure tells which one was still shown. With them gone the residual letter has the
             // single sort code 521.
             for (int r = 2; r <= 5; ++r) {
                 EXPECT_FALSE(w.shown("?OPT_C_FCM:PREP:" + std::to_string(r))) << r;
             }
         }},
        {"first-class late letter, machinable, without automation",
         day(9, 1, 2021),
         4,
         {[](Desk& d) { commercial(d, 3); }, [](Desk& d) { radio(d, "?OPT_C_FCM:PIECE", 2); }},
         "102 201 301 404 512 601",
         0,
         [](Desk& d) {
             const win::Window& w = d.window();
             // Machinable and non-machinable letters use different presort radios. Here 3 is open
             // and 4 closed, with prep 404 and sort 512; in the next row the checkbox swaps the
             // two and gives 405 and 514.
             EXPECT_FALSE(w.disabled("?OPT_C_FCM:PREP:3"));
             EXPECT_TRUE(w.disabled("?OPT_C_FCM:PREP:5"));
             EXPECT_TRUE(w.disabled("?OPT_C_FCM:PREP:4"));
             EXPECT_EQ(w.text("?PRMP_C_FCM:PREP:AUTOM"), " NonAutomation");
         }},
        {"first-class late letter, non-machinable",
         day(9, 1, 2021),
         4,
         {[](Desk& d) { commercial(d, 3); }, [](Desk& d) { radio(d, "?OPT_C_FCM:PIECE", 2); },
          [](Desk& d) { click(d, "?CHCK_C_FCM:NONMACHINABLE"); }},
         "102 201 301 405 514 601",
         0,
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_FALSE(w.disabled("?OPT_C_FCM:PREP:4"));
             EXPECT_TRUE(w.disabled("?OPT_C_FCM:PREP:3"));
             // Captions are compared exactly, spaces included: this one ends in a space, unlike
             // the Mixed ADC caption on the marketing tab.
             EXPECT_EQ(w.text("?OPT_C_FCM:PREP:2"), " Mixed ADC ");
         }},
        {"first-class flat, ADC, full service",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 3); }, [](Desk& d) { radio(d, "?OPT_C_FCM:PIECE", 3); },
          [](Desk& d) { radio(d, "?OPT_C_FCM:PREP", 3); },
          [](Desk& d) { click(d, "?CHCK_C_FCM:FULLSERVINTELLMAIL"); }},
         "102 201 305 402 513 601",
         128},
        {"package service before 2016 at commercial plus",
         day(1, 16, 2016),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { commercial(d, 4); },
          [](Desk& d) { radio(d, "?OPT_C_FCP:PREP", 3); }},
         "104 202 304 407 510 601",
         0,
         [](Desk& d) {
             // Before 2016 the tab keeps the commercial plus rate type, price code 104, and its
             // presort radios, where radio 3 gives sort code 510. The surcharge box is not offered
             // yet.
             EXPECT_FALSE(d.window().shown("?CHCK_C_FCP:ADDSURCHARGE"));
             EXPECT_EQ(d.window().text("?PROMPT:SELECTEDSERVICE"),
                       "Commercial Plus -- First-Class Package Service");
         }},
        {"package service from 2016: one price, the first rate type",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { commercial(d, 4); },
          [](Desk& d) { click(d, "?CHCK_C_FCP:ADDSURCHARGE"); }},
         "102 202 304 401 506 601",
         2048,
         [](Desk& d) {
             // Commercial plus was clicked before the tab opened, yet the tab must bring both the
             // option and the stored state back to the first rate type. The price code is
             // therefore 102, not the 104 of the earlier date, and 2048 comes from the surcharge
             // box.
             EXPECT_EQ(d.window().choice("?OPT_C:RATETYPE"), 1);
             EXPECT_EQ(d.state().rateTypeFirst, 1);
             EXPECT_FALSE(d.window().shown("?OPT_C_FCP:PREP"));
             EXPECT_FALSE(d.window().shown("?OPT_C:RATETYPE:COMMPLUS"));
         }},
        {"standard mail letter on an FSS sort moves to carrier route basic",
         day(3, 1, 2015),
         4,
         {[](Desk& d) {
             // The FSS sort is set before the tab opens, so the tab's own pass has to find that it
             // does not fit a letter. It moves the choice from 10 to 9, which gives sort code 503.
             d.window().setChoice("?OPT_C_STD:SORT", 10);
             commercial(d, 5);
         }},
         "102 205 301 402 503 601",
         0,
         [](Desk& d) {
             EXPECT_EQ(d.window().choice("?OPT_C_STD:SORT"), 9);
             EXPECT_EQ(d.window().text("?TAB13"), "  Standard Mail");
         }},
        {"marketing flat at saturation",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 5); }, [](Desk& d) { radio(d, "?OPT_C_STD:PIECE", 2); },
          [](Desk& d) { radio(d, "?OPT_C_STD:SORT", 19); }},
         "102 205 305 402 501 601",
         0,
         [](Desk& d) {
             // Sort radio 19 gives code 501, and at that level the full-service box is hidden. The
             // caption and service name are checked here for the later name of the tab, as the
             // 2015 row above checks the earlier one.
             EXPECT_FALSE(d.window().shown("?CHCK_C_STD:FULLSERVINTELLMAIL"));
             EXPECT_EQ(d.window().text("?TAB13"), "  Marketing Mail");
             EXPECT_EQ(d.window().text("?PROMPT:SELECTEDSERVICE"), "Marketing Mail -- Regular");
         }},
        {"marketing letter, nonautomation, non-machinable, mixed ADC",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 5); }, [](Desk& d) { radio(d, "?OPT_C_STD:AUTOM", 2); },
          [](Desk& d) { click(d, "?CHCK_C_STD:NONMACHINABLE"); },
          [](Desk& d) { radio(d, "?OPT_C_STD:SORT", 1); }},
         "102 205 301 405 514 601",
         0,
         [](Desk& d) {
             // The sort captions follow the automation and machinable choices, so they are read
             // after both were changed. Radio 1 then means Mixed ADC and gives 514, the code of
             // the non-machinable First-Class letter above.
             EXPECT_EQ(d.window().text("?OPT_C_STD:SORT:1"), " Mixed ADC");
             EXPECT_EQ(d.window().text("?OPT_C_STD:SORT:2"), " ADC");
         }},
        {"marketing parcel under regular after the nonprofit parcel",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { plus(d); }, [](Desk& d) { commercial(d, 5); },
          [](Desk& d) { radio(d, "?OPT_C_STD:PIECE", 4); },
          [](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMBASE"); }},
         "102 207 338 407 516 601",
         0,
         [](Desk& d) {
             // Piece radio 4 is offered under the second rate type and hidden under the first.
             // Going back with it chosen must move the choice to 3, which rates as class 207 and
             // piece 338.
             EXPECT_EQ(d.window().choice("?OPT_C_STD:PIECE"), 3);
             EXPECT_FALSE(d.window().shown("?OPT_C_STD:PIECE:4"));
         }},
        {"marketing letter without a sort radio reaches the engine as invalid", day(3, 1, 2022), 4,
         [](Desk& d) {
             // Unlike the empty PMOD entry, an empty sort is not replaced by a usable code here:
             // the item goes to the engine as it is, the rating fails and the error prompt must
             // show.
             d.window().setChoice("?OPT_C_STD:SORT", 0);
             commercial(d, 5);
         },
         "102 205 301 402 ?5A? 601", 0,
         [](Desk& d) { EXPECT_TRUE(d.window().shown("?PROMPT:ERRORTOP")); }, false},
        {"marketing flat detached label from 2021",
         day(9, 1, 2021),
         4,
         {[](Desk& d) { commercial(d, 5); }, [](Desk& d) { radio(d, "?OPT_C_STD:PIECE", 2); },
          [](Desk& d) { radio(d, "?OPT_C_STD:SORT", 9); },
          [](Desk& d) { click(d, "?CHCK_C_STD:DETACHEDMKTLABEL"); }},
         "102 205 305 402 503 601",
         32768,
         [](Desk& d) { EXPECT_FALSE(d.window().shown("?CHCK_C_STD:DIRECTCONTAINER")); }},
        {"marketing flat direct container from July 2022",
         day(8, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 5); }, [](Desk& d) { radio(d, "?OPT_C_STD:PIECE", 2); },
          [](Desk& d) { radio(d, "?OPT_C_STD:SORT", 9); },
          [](Desk& d) { click(d, "?CHCK_C_STD:DIRECTCONTAINER"); }},
         "102 205 305 402 503 601",
         65536},
    };
    runCases(cases);
}

// Standard Mail became Marketing Mail, and its FSS radios went, on 01-22-2017.
TEST_F(LetterTabs, TheStandardMailTabChangesOnItsRateCase) {
    // Two neighbouring days, so a change that came a day early or late would fail one of the two
    // passes.
    for (auto [date, caption, fss] : {std::tuple{day(1, 21, 2017), "  Standard Mail", true},
                                      std::tuple{day(1, 22, 2017), "  Marketing Mail", false}}) {
        // The names in the loop are structured bindings, so they are handed to the lambdas through
        // init captures, which does not depend on the newer language rule that lets a binding be
        // captured directly.
        run(date, {[&, caption = caption](Desk& d) {
                       commercial(d, 5);
                       EXPECT_EQ(d.window().text("?TAB13"), caption);
                   },
                   [fss = fss](Desk& d) {
                       // These radios are disabled rather than hidden after the change, so the
                       // test asks for the disabled state; asking whether they are shown would
                       // test something else.
                       EXPECT_EQ(!d.window().disabled("?OPT_C_STD:SORT:5"), fss);
                       EXPECT_EQ(!d.window().disabled("?OPT_C_STD:SORT:6"), fss);
                   }});
    }
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

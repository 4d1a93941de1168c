// The commercial parcel tabs through the window: Parcel Select, Media and Library Mail,
// Bound Printed Matter, Parcel Return Service and Simple Samples.

#include "tariffdesk/options/tests/option_window.hpp"
#include "testkit/window_events.hpp"

namespace qm::tariffdesk::options::test {
namespace {

// Selects tab n of the commercial sheet; parcelSelect and the other cases go through it. The
// numbers used here are 6 for Parcel Select, 7 for media mail, 8 for library mail, 9 for bound
// printed matter and 10 for parcel return.
void commercial(Desk& d, int n) {
    tab(d, "?SHEETCOMMERCIAL", n);
}
// Parcel Select has a sheet of its own inside commercial tab 6, so the outer tab is chosen first
// and then n: 1 is lightweight, 2 destination entry, 3 presort or, at later dates, ground.
void parcelSelect(Desk& d, int n) {
    commercial(d, 6);
    tab(d, "?SHEETPS", n);
}

class ParcelTabs : public OptionWindowTest {};

// A row gives a name, a mailing date, a zone, the steps, the six expected codes in order, the
// expected option bits and, where the controls matter too, a check. Rows often come in pairs that
// differ in one click or in the date, so the codes that change between them show what that click
// or date decides.
TEST_F(ParcelTabs, EachTabSetsItsCodesBitsAndControlsAndRates) {
    const Case cases[] = {
        {"lightweight before 2016, irregular, SCF to the DSCF",
         day(1, 16, 2016),
         4,
         {[](Desk& d) { parcelSelect(d, 1); },
          [](Desk& d) {
              // The fourth to sixth codes end as 406 517 603, where the untouched tab of the next
              // row, at a later date, gives 401 516 601.
              click(d, "?OPT_C_PS_LW:IRREGULAR");
              radio(d, "?OPT_C_PS_LW:SORT", 3);
              radio(d, "?OPT_C_PS_LW:ENTRY", 3);
          }},
         "102 214 304 406 517 603",
         0,
         [](Desk& d) {
             // The same radio is captioned by date: with "/ Single Piece" here, and plain "Mixed
             // NDC" in the 2022 row.
             EXPECT_EQ(d.window().text("?OPT_C_PS_LW:SORT:1"), "Mixed NDC / Single Piece");
         }},
        {"lightweight from 2016", day(3, 1, 2022), 4, [](Desk& d) { parcelSelect(d, 1); },
         "102 214 304 401 516 601", 0,
         [](Desk& d) {
             EXPECT_FALSE(d.window().shown("?OPT_C_PS_LW:IRREGULAR"));
             EXPECT_EQ(d.window().text("?OPT_C_PS_LW:SORT:1"), "Mixed NDC");
         }},
        {"destination entry, machinable, 5-digit, February 2022",
         day(2, 1, 2022),
         4,
         {[](Desk& d) { parcelSelect(d, 2); }, [](Desk& d) { radio(d, "?OPT_C_PS_DST:ENTRY", 2); },
          [](Desk& d) { click(d, "?OPT_C_PS_DST:SCF3DIGIT"); }},
         "102 213 304 404 517 603",
         0,
         [](Desk& d) {
             // The check box carries the fifth code: ticked it gives 517, and the next row, which
             // leaves out the click, gets 509.
             const win::Window& w = d.window();
             EXPECT_EQ(w.text("?OPT_C_PS_DST:SCF3DIGIT"), " SCF");
             EXPECT_EQ(w.text("?OPT_C_PS_DST:ENTRY:2"), " 5-Digit");
             EXPECT_EQ(d.state().dimMode, 6);
         }},
        {"destination entry, machinable, 5-digit unchecked",
         day(2, 1, 2022),
         4,
         {[](Desk& d) { parcelSelect(d, 2); }, [](Desk& d) { radio(d, "?OPT_C_PS_DST:ENTRY", 2); }},
         "102 213 304 404 509 603",
         0},
        {"destination entry, machinable, DSCF, June 2021",
         day(6, 1, 2021),
         4,
         {[](Desk& d) { parcelSelect(d, 2); }, [](Desk& d) { radio(d, "?OPT_C_PS_DST:ENTRY", 2); }},
         "102 213 304 404 506 603",
         0,
         [](Desk& d) {
             // These are the steps of the row above on an earlier date. The check box is now
             // captioned " 3-Digit", cleared and disabled, and the fifth code is 506 instead of
             // 509.
             const win::Window& w = d.window();
             EXPECT_EQ(w.text("?OPT_C_PS_DST:SCF3DIGIT"), " 3-Digit");
             EXPECT_TRUE(w.disabled("?OPT_C_PS_DST:SCF3DIGIT"));
             EXPECT_EQ(w.value("?OPT_C_PS_DST:SCF3DIGIT").toLong(), 0);
             EXPECT_EQ(w.text("?OPT_C_PS_DST:ENTRY:2"), " DSCF");
         }},
        {"destination entry, oversize without non-machinable",
         day(3, 1, 2022),
         4,
         {[](Desk& d) {
             // Oversize is set as a bare value before the tab opens, so the tab finds it ticked
             // while non-machinable is off. It must not count: the bits stay 0 and the fourth code
             // stays 404. The entry radio is untouched, hence 602 where the rows choosing entry 2
             // get 603.
             d.window().setValue("?OPT_C_PS_DST:OVERSIZE", 1);
             parcelSelect(d, 2);
         }},
         "102 213 304 404 506 602",
         0,
         [](Desk& d) { EXPECT_TRUE(d.window().disabled("?OPT_C_PS_DST:OVERSIZE")); }},
        {"destination entry, non-machinable oversize, special handling",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { parcelSelect(d, 2); },
          [](Desk& d) { click(d, "?OPT_C_PS_DST:NONMACHINABLE"); },
          [](Desk& d) {
              // Non-machinable has its own step before this one because oversize is disabled
              // without it, as the row above shows. It moves the fourth code from 404 to 405;
              // oversize adds 16 and special handling 16384.
              click(d, "?OPT_C_PS_DST:OVERSIZE");
              click(d, "?OPT_C_PS_DST:SPECIALHANDLING");
          }},
         "102 213 304 405 506 602",
         16 | 16384},
        {"presort, ONDC, before 2016",
         day(1, 16, 2016),
         4,
         {[](Desk& d) { parcelSelect(d, 3); }, [](Desk& d) { radio(d, "?OPT_C_PS_PRS:SORT", 3); }},
         "102 213 304 407 515 605",
         0,
         [](Desk& d) {
             // Tab 3 is still the presort tab on this date; the 2022 row below opens the same tab
             // number and finds ground.
             EXPECT_EQ(d.window().text("?PROMPT:SELECTEDSERVICE"),
                       "Commercial -- Parcel Select Presort");
         }},
        {"ground from 2016, non-rectangular",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { parcelSelect(d, 3); },
          [](Desk& d) { click(d, "?CHCK_C_PSG:DIMWTNONRECT"); }},
         "102 213 304 408 506 601",
         256,
         [](Desk& d) {
             // The sort and balloon controls of the presort version are hidden on the later date,
             // and 408 506 replaces 407 515. The 256 is the non-rectangular bit, the same one the
             // retail tabs use.
             EXPECT_FALSE(d.window().shown("?OPT_C_PS_PRS:SORT"));
             EXPECT_FALSE(d.window().shown("?OPT_C_PS_PRS:BALLOON"));
         }},
        {"commercial media mail starts on basic", day(3, 1, 2022), 4,
         [](Desk& d) { commercial(d, 7); }, "102 209 303 407 508 601", 0},
        {"commercial library mail 5-digit parcel",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 8); },
          [](Desk& d) {
              radio(d, "?OPT_C_LM:PIECE", 2);
              radio(d, "?OPT_C_LM:SORT", 3);
          }},
         "102 210 304 407 509 601",
         0},
        {"bound printed matter, non-presorted: no entry",
         day(3, 1, 2022),
         4,
         {[](Desk& d) {
             // The entry choice is planted before the tab opens, as if left from an earlier piece.
             // A non-presorted piece has no entry, so the sixth code must be 601 and not the 603
             // that entry 3 gives in the presorted row below.
             d.window().setChoice("?OPT_C_BB:ENTRY", 3);
             commercial(d, 9);
         }},
         "102 215 303 408 506 601",
         0,
         [](Desk& d) { EXPECT_FALSE(d.window().shown("?OPT_C_BB:ENTRY")); }},
        {"bound printed matter, presorted flat to the DSCF, full service",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { commercial(d, 9); }, [](Desk& d) { radio(d, "?OPT_C_BB:SORT", 3); },
          [](Desk& d) {
              // The sort is chosen in an earlier step because the entry radios are hidden for a
              // non-presorted piece. Entry 3 then gives 603, and full service is bit 128.
              radio(d, "?OPT_C_BB:ENTRY", 3);
              click(d, "?CHCK_C_BB:FULLSERVINTELMAIL");
          }},
         "102 215 303 407 506 603",
         128},
        {"bound printed matter before 05-31-2015, FSS carrier route",
         day(3, 1, 2015),
         4,
         {[](Desk& d) { commercial(d, 9); }, [](Desk& d) { radio(d, "?OPT_C_BB:SORT", 5); }},
         "102 215 303 411 506 601",
         0,
         [](Desk& d) {
             // SORT 5 gives 411 although SORT 3 gives 407 in the row above, so the fourth code is
             // not the radio number plus a constant.
             EXPECT_EQ(d.window().text("?OPT_C_BB:SORT:5"), " FSS Carrier Route");
             EXPECT_FALSE(d.window().shown("?OPT_C_BB:SORT:6"));
         }},
        {"parcel return full network before 05-31-2015",
         day(3, 1, 2015),
         4,
         {[](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); },
          [](Desk& d) { commercial(d, 10); }},
         "102 216 304 401 506 601",
         0,
         [](Desk& d) {
             // The full network has neither an entry nor a non-machinable choice on this date, and
             // its codes are 401 and 601; the row below gets 404 and 608 from the same steps in
             // 2022.
             EXPECT_FALSE(d.window().shown("?OPT_C_PR:ENTRY"));
             EXPECT_FALSE(d.window().shown("?CHCK_C_PR:NONMACHINABLE"));
         }},
        {"parcel return from 2015: destination entry only, RSCF",
         day(3, 1, 2022),
         4,
         {[](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); },
          [](Desk& d) { commercial(d, 10); }},
         "102 216 304 404 506 608",
         0,
         [](Desk& d) {
             // The first step chose the plus rate type, but the tab puts it back to 1 and hides
             // the plus radio. The window's choice and the stored rateTypeFirst are both read,
             // since one could be reset without the other.
             const win::Window& w = d.window();
             EXPECT_EQ(w.choice("?OPT_C:RATETYPE"), 1);
             EXPECT_EQ(d.state().rateTypeFirst, 1);
             EXPECT_FALSE(w.shown("?OPT_C:RATETYPE:COMMPLUS"));
             EXPECT_FALSE(w.shown("?OPT_C_PR:ENTRY:1"));
             EXPECT_TRUE(w.disabled("?GRP:EXTRASERVICES"));
         }},
    };
    runCases(cases);
}

// One rating per event, also where a tab forces the rate type back and its routine, the
// weight unit and the rate type each ask for one.
TEST_F(ParcelTabs, AForcedRateTypeStillRatesOncePerEvent) {
    // The plus rate type is chosen in a step of its own, so the return to 1 falls inside the step
    // that counts.
    run(day(3, 1, 2022), {[](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); },
                          [](Desk& d) {
                              win::Window& w = d.window();
                              // The selection is made and dispatched by hand instead of through
                              // tab(), so that this step can drain the events that follow and
                              // count the rating requests among them.
                              w.setChoice("?SHEETCOMMERCIAL", 10);
                              d.dispatch({win::events::NewSelection, w.id("?SHEETCOMMERCIAL")});
                              int ratings = 0;
                              for (const win::Event& e : testkit::drain(w)) {
                                  ratings += e.code == kComputeRateEvent ? 1 : 0;
                              }
                              // Zero would leave the new tab unrated, and two or more would mean
                              // that the requests from the tab's routine, the weight unit and the
                              // rate type were not merged.
                              EXPECT_EQ(ratings, 1);
                              EXPECT_EQ(d.state().rateTypeFirst, 1);
                              EXPECT_EQ(codes(d), "102 216 304 404 506 608");
                          }});
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

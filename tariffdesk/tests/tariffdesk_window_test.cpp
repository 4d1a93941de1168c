// The main window headless: its named controls, the start values, a rating from the option
// state with its result texts, lines and lists, the error banners, the weight entry, the
// dispatch of bound routines, the rate-table buttons, the Simple Samples inputs, the start of
// the periodicals calculator and the window's place.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/mnemonics.hpp"
#include "platform/window/user.hpp"
#include "tariffdesk/tests/desk_fixture.hpp"
#include "tariffdesk/windows/controls.hpp"
#include "tariffdesk/windows/main_layout.hpp"
#include "tariffdesk/windows/tariffdesk_window.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariffdesk {
namespace {

using win::ControlKind;
using win::Window;

// The few option controls the frame reads, as the option routines lay them out, and a
// journal of the bound routines that ran.
OptionPlugin testPlugin(std::vector<std::string>* journal) {
    OptionPlugin p;
    // The parents named here are areas and a tab page of the frame's own layout. The radios count
    // from 1 in this order: Lbs is choice 1, Oz 2 and No Weight 3.
    p.layout = {
        {.kind = ControlKind::Option, .label = "?OPTWEIGHT", .parent = "?AREA:WEIGHT"},
        {.kind = ControlKind::Radio, .text = "Lbs", .parent = "?OPTWEIGHT"},
        {.kind = ControlKind::Radio, .text = "Oz", .parent = "?OPTWEIGHT"},
        {.kind = ControlKind::Radio, .text = "No Weight", .parent = "?OPTWEIGHT"},
        {.kind = ControlKind::Prompt, .label = "?PROMPT:WEIGHT", .parent = "?AREA:WEIGHT"},
        {.kind = ControlKind::Option, .label = "?OPT:SETEFFDATE", .parent = "?AREA:DATE"},
        {.kind = ControlKind::Radio, .text = "Today", .parent = "?OPT:SETEFFDATE"},
        {.kind = ControlKind::Radio, .text = "Other", .parent = "?OPT:SETEFFDATE"},
        {.kind = ControlKind::Prompt, .label = "?PRMP:SHOWEFFECTIVEDATE", .parent = "?AREA:DATE"},
        {.kind = ControlKind::Check, .label = "?CHCK_TEST", .parent = "?TAB_C_PM_REG"},
    };
    // Makes a routine that writes its name in the journal and returns stop; true ends the handling
    // of the event, so later routines for the control are skipped. The journal is held by pointer
    // and must outlive the window.
    const auto note = [journal](std::string what, bool stop) {
        return [journal, what, stop](DeskFrame&) {
            journal->push_back(what);
            return stop;
        };
    };
    // The position in the list does not decide between before and after: "after" stands first here
    // but runs after "before". The two routines of ?OPTWEIGHT share one moment, so there the
    // first, which returns true, keeps the second from running.
    p.bindings = {
        {.control = "?CHCK_TEST", .when = When::After, .routine = note("after", false)},
        {.control = "?CHCK_TEST", .routine = note("before", false)},
        {.control = "?CHCK_TEST", .on = On::FieldEvent, .routine = note("field", false)},
        {.control = "?OPTWEIGHT", .routine = note("weight unit", true)},
        {.control = "?OPTWEIGHT", .routine = note("never: the one before stopped", false)},
    };
    // Notes the zone it finds, which shows that the frame has put its 4 into ?NZONE before this
    // routine is called.
    p.startValues = [journal](DeskFrame& f) {
        journal->push_back("start values with " +
                           std::to_string(f.window().value("?NZONE").toLong()));
        return false;
    };
    p.opened = note("opened", false);
    return p;
}

// Opens the main window on a headless backend and plays a test's steps on it. The error object,
// the settings, the journal and the recorded hooks belong to the test and not to one window, so
// they carry over when a test opens a second window.
class DeskWindowTest : public testkit::RateFileSuite<test::DeskTables> {
  protected:
    using Step = std::function<void(TariffDeskWindow&)>;

    // Runs the window with the steps, each when the window waits, then closes it.
    void run(std::vector<Step> steps, OptionPlugin plugin = {}) {
        // Declared before the window, so it is destroyed after it.
        win::HeadlessUi ui;
        // The caller code of 5 comes back as CalledBy=5 in the arguments of the periodicals
        // calculator. A plugin without a layout is replaced by the test plugin.
        TariffDeskWindow desk({.error = &error,
                               .settings = &settings,
                               .programFolder = programs.path().string(),
                               .callerCode = 5},
                              plugin.layout.empty() ? testPlugin(&journal) : std::move(plugin));
        // The step is copied into the closure, while the window is taken by reference and lives
        // until Run has returned. What a step sets off is checked in the step after it, once the
        // window waits again.
        for (Step& s : steps) {
            ui.then([&desk, s](Window&) { s(desk); });
        }
        // Queued last, so the window closes after the test's own steps; without it Run would have
        // no step that ends it.
        ui.then([&](Window& w) {
            // Written in the closing step, so the value is there for checks made after run has
            // returned.
            procedureWhileOpen = error.procedureName();
            win::user::closeBox(w);
        });
        desk.Run();
        // Problems the script met, as distinct from failed expectations inside the steps.
        EXPECT_EQ(ui.problems(), std::vector<std::string>{});
    }

    // Media Mail at retail in RATE028, weighed in pounds.
    static void mediaMail(TariffDeskWindow& d, double pounds = 1) {
        // Writes the option state directly instead of clicking through the tabs. The six codes
        // come back in this order as the six rows of the parameter list, and the zone is left at
        // the 4 the window starts with.
        OptionState& s = d.state();
        s.mailingDate = testkit::dateIn(28);
        s.priceType = "101";
        s.mailClass = "209";
        s.mailPiece = "304";
        s.mailPrep = "401";
        s.mailSort = "506";
        s.mailEntry = "601";
        s.weightLbs = pounds;
        // Choice 1 is the Lbs radio; the window starts on No Weight, with which the weight would
        // not enter the query.
        d.window().setChoice("?OPTWEIGHT", 1);
        // The results are read in the next step, not straight after this call.
        d.requestRate();
    }

    // Has to stand before settings, which takes its ini path from it: members are initialised in
    // the order they are declared.
    testkit::TempEnv env;
    // Passed to the window as its program folder. It starts empty, so the periodicals calculator
    // counts as not installed until a test puts a file there.
    testkit::TempFolder programs;
    win::ErrorClass error;
    win::WindowSettings settings{env.path("TariffCore.ini")};
    // The test plugin keeps a pointer to this; tests clear it to drop the entries made while the
    // window opened.
    std::vector<std::string> journal;
    std::string procedureWhileOpen;
    // Catches the message boxes and trace lines, so that tests can tell what the user is told from
    // what goes to the trace.
    rt::HookRecorder hooks;
};

TEST_F(DeskWindowTest, EveryNamedControlOfTheFrameIsThere) {
    run({[](TariffDeskWindow& d) {
        const Window& w = d.window();
        for (const char* label : {"?SHEETGENERAL",
                                  "?SHEETRETAIL",
                                  "?SHEETCOMMERCIAL",
                                  "?SHEETPM",
                                  "?SHEETPS",
                                  "?TAB1",
                                  "?TAB8",
                                  "?TAB13",
                                  "?TAB6",
                                  "?TAB_R_EX",
                                  "?TAB_R_PM",
                                  "?TAB_R_FC",
                                  "?OPT_R_FCPS",
                                  "?TAB_R_PP",
                                  "?TAB_R_MM",
                                  "?TAB_R_LM",
                                  "?NWEIGHTINPUT",
                                  "?NZONE",
                                  "?BTNWEIGHT:LESS330",
                                  "?BTNWEIGHT:OVER330",
                                  "?CHCK_GEN:IMPBNONCOMLIANT",
                                  "?SPERPIECEPRICE",
                                  "?SPERPOUNDPRICE",
                                  "?SPERPIECERESULT",
                                  "?SPERPOUNDRESULT",
                                  "?SEXTRASRESULT",
                                  "?SPOSTAGE",
                                  "?PROMPT1:11",
                                  "?PROMPT1:3",
                                  "?PRMP:T3:RATECASE",
                                  "?PRMP:T3:ITEMDESCRIPTION",
                                  "?PRMP:T3:QUERYSTRING",
                                  "?PROMPT:ERRMSG",
                                  "?PROMPT:ERRMSGDETAIL",
                                  "?PROMPT:ERRORTOP",
                                  "?PROMPT:ERRORBOTTOM",
                                  "?LSTT3:QUERYPARAMS",
                                  "?LSTT3:EXTRAS",
                                  "?PRMP:EFFECTIVEWEIGHT",
                                  "?PRMP:MINWEIGHT",
                                  "?PRMP:MAXWEIGHT",
                                  "?BTNDISPLAYRATETABLE",
                                  "?BTNPRINTRATETABLE",
                                  "?BTNPERIODICALS",
                                  "?CLOSE",
                                  "?LIST:SIMPLESAMPLES",
                                  "?HILEVELPREP",
                                  "?PIECETYPE",
                                  "?PREPARATION",
                                  "?ENTRY",
                                  "?CHCK_C_SIMPSAM:DAL",
                                  "?AREA:RATETYPE",
                                  "?AREA:WEIGHT",
                                  "?AREA:DIMENSIONS",
                                  "?AREA:EXTRAS",
                                  "?AREA:DATE",
                                  "?AREA:SERVICE"}) {
            EXPECT_TRUE(w.exists(label)) << label;
        }
        // The counts catch a tab or radio added or lost, which the list of names above would miss
        // for one without an entry there.
        EXPECT_EQ(w.members("?SHEETRETAIL").size(), 7u);
        EXPECT_EQ(w.members("?SHEETCOMMERCIAL").size(), 11u);
        EXPECT_EQ(w.members("?SHEETPM").size(), 5u);
        EXPECT_EQ(w.members("?SHEETPS").size(), 3u);
        EXPECT_EQ(w.members("?PREPARATION").size(), 5u);
        EXPECT_EQ(w.members("?ENTRY").size(), 3u);
        // Rows without coordinates: the layout table places everything.
        for (size_t id = 1; id <= w.count(); ++id) {
            EXPECT_FALSE(w.rect(static_cast<win::ControlId>(id)).placed()) << w.label(id);
        }
    }});
}

// The buttons and the inputs' group carry the Alt letters their captions mark, each its own.
TEST_F(DeskWindowTest, TheButtonsAndTheInputsGroupTakeAltLettersOfTheirOwn) {
    run({[](TariffDeskWindow& d) {
        const Window& w = d.window();
        const win::Mnemonics letters(w);
        for (const char* label : {"?GRP:INPUTS", "?PROMPT:NZONE", "?BTNDISPLAYRATETABLE",
                                  "?BTNPRINTRATETABLE", "?BTNPERIODICALS", "?CLOSE"}) {
            SCOPED_TRACE(label);
            // Zero means that the caption marks no letter.
            EXPECT_NE(win::markedLetter(w.text(label)), 0);
            // A control loses its letter when another one takes the same; a marked letter alone
            // does not prove that Alt reaches this control.
            EXPECT_FALSE(letters.loses(w.id(label)));
        }
        // The loop covers the six named controls; this asks the same of the whole window, so a
        // clash between two others fails too.
        EXPECT_EQ(letters.losers(), std::vector<win::ControlId>{});
    }});
}

TEST_F(DeskWindowTest, ATitleClaimsRateCaseSupportOnlyOnAUsableRateDataFile) {
    testkit::TempFolder broken;
    const std::string damaged = broken.file("Schedula.Tps");
    // 4096 bytes of one letter: the file exists and can be read but holds no rate data.
    testkit::writeFile(damaged, std::string(4096, 'x'));
    // The engine is a single shared instance and the title depends on it, so it gets the damaged
    // file before run builds the window.
    tariff::Engine::instance().startWith(damaged);
    run({[](TariffDeskWindow& d) {
        EXPECT_EQ(d.window().caption(), "TariffDesk (2020-11-06) -- No Usable Rate Data");
    }});
}

TEST_F(DeskWindowTest, TheWindowOpensOnTheCommercialPriorityMailTabAndRatesOnce) {
    run({[this](TariffDeskWindow& d) {
        const Window& w = d.window();
        EXPECT_EQ(w.caption(), "TariffDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022");
        EXPECT_FALSE(w.windowHidden());
        EXPECT_EQ(w.choice("?SHEETGENERAL"), 2);
        EXPECT_EQ(w.choice("?SHEETCOMMERCIAL"), 2);
        EXPECT_TRUE(w.shown("?BTNPERIODICALS"));
        // The start values are set before the opened routine runs, and both run once.
        EXPECT_EQ(journal, (std::vector<std::string>{"start values with 4", "opened"}));
        EXPECT_EQ(procedureWhileOpen, "");
        // The window enters its procedure name while it runs and takes it out again on closing,
        // which the check after run confirms.
        EXPECT_EQ(error.procedureName(), "Main");
        // The first rating had no mailing date: it fails with the banners up.
        EXPECT_EQ(w.text("?PRMP:T3:RATECASE"), "No supported rate case for ");
        EXPECT_EQ(w.text("?PROMPT:ERRMSG"),
                  "Error #2: Bad effective date: No rate case serves this mailing date: choose "
                  "another date under Set Mailing Date.");
        EXPECT_TRUE(w.shown("?PROMPT:ERRORTOP"));
        EXPECT_TRUE(w.shown("?PROMPT:ERRORBOTTOM"));
        // A failed rating puts N/A in the result texts instead of leaving them empty or at zero.
        for (const std::string_view r : control::kResultTexts) {
            EXPECT_EQ(w.text(r), "N/A") << r;
        }
        EXPECT_TRUE(w.disabled("?BTNDISPLAYRATETABLE"));
        EXPECT_EQ(w.text("?PRMP:T3:ITEMDESCRIPTION"), "Mailed item = N/A");
        EXPECT_EQ(w.text("?PRMP:EFFECTIVEWEIGHT"), "Effective Weight N/A");
        EXPECT_EQ(w.rows("?LIST:SIMPLESAMPLES"), 6u);  // no date yet: the bands before 2017
        // The first band is chosen at the start, and the volume is the lower end of that band,
        // which is 1.
        EXPECT_EQ(d.state().simpSampVolume, 1);
        EXPECT_EQ(w.choice("?OPTWEIGHT"), 4);
        EXPECT_EQ(w.text("?PROMPT:WEIGHT"), "No Weight");
    }});
    EXPECT_EQ(error.procedureName(), "");
}

TEST_F(DeskWindowTest, ARatingFromTheOptionStateFillsResultsLinesAndLists) {
    run({[](TariffDeskWindow& d) { mediaMail(d); },
         [](TariffDeskWindow& d) {
             const Window& w = d.window();
             // The postage is right-aligned in ten characters, five blanks and then 3.490, while
             // the piece price below has no padding.
             EXPECT_EQ(w.text("?SPOSTAGE"), "     3.490");
             EXPECT_EQ(w.text("?SPERPIECEPRICE"), "3.490");
             // A rating that succeeds without extras shows dashes; N/A is kept for a rating that
             // failed.
             EXPECT_EQ(w.text("?SEXTRASRESULT"), "-.--");
             EXPECT_EQ(w.text("?PRMP:T3:RATECASE"),
                       "Using Rate Case of " + rt::format(testkit::effectiveDate(28), "D2") +
                           " (RATE028)");
             EXPECT_EQ(w.text("?PROMPT:ERRMSG"), "");
             EXPECT_FALSE(w.shown("?PROMPT:ERRORTOP"));
             EXPECT_FALSE(w.shown("?PROMPT:ERRORBOTTOM"));
             EXPECT_FALSE(w.disabled("?BTNDISPLAYRATETABLE"));
             EXPECT_FALSE(w.disabled("?BTNPRINTRATETABLE"));
             EXPECT_NE(w.text("?PRMP:T3:ITEMDESCRIPTION"), "Mailed item = N/A");
             EXPECT_EQ(w.text("?PRMP:T3:QUERYSTRING"),
                       "Query Parameters: " + d.query().GetQueryString());
             EXPECT_EQ(w.text("?PRMP:EFFECTIVEWEIGHT"), "Effective Weight 1.0000  Pounds");
             // One row for each of the six codes set by mediaMail, from price type 101 in row 1 to
             // entry 601 in row 6.
             ASSERT_EQ(w.rows("?LSTT3:QUERYPARAMS"), 6u);
             EXPECT_EQ(w.cell("?LSTT3:QUERYPARAMS", 1, 1), "101");
             EXPECT_EQ(w.cell("?LSTT3:QUERYPARAMS", 1, 2), "Price Type: Retail price");
             EXPECT_EQ(w.cell("?LSTT3:QUERYPARAMS", 6, 2), "Entry: None (origin entry)");
             // mediaMail sets no zone, so this is the start value of the zone entry reaching the
             // query.
             EXPECT_EQ(+d.query().group().I_ZONE, 4);
             // Pounds give weight code 3; with No Weight it is 1.
             EXPECT_EQ(d.query().group().I_WEIGHTCODE, 3);
         }});
}

TEST_F(DeskWindowTest, TheWeightEntryKeepsTheWeightOfItsUnitAndRates) {
    run({[](TariffDeskWindow& d) { mediaMail(d); },
         [](TariffDeskWindow& d) {
             // The entry asks for the rating by itself, so no requestRate follows here.
             EXPECT_TRUE(win::user::enter(d.window(), "?NWEIGHTINPUT", "2"));
         },
         [](TariffDeskWindow& d) {
             EXPECT_DOUBLE_EQ(d.state().weightLbs, 2);
             // The figure is not converted between the units: the ounces hold 2 as well, not 32.
             EXPECT_DOUBLE_EQ(d.state().weightOz, 2);
             // One pound cost 3.490, so the new postage proves that a second rating ran with the
             // typed weight.
             EXPECT_EQ(d.window().text("?SPOSTAGE"), "     4.160");
             // Choice 3 is the No Weight radio. The typed 2 stays in the state, and the next step
             // shows that the query gets 0 all the same.
             d.window().setChoice("?OPTWEIGHT", 3);
             d.requestRate();
         },
         [](TariffDeskWindow& d) {
             EXPECT_EQ(d.query().group().I_WEIGHTCODE, 1);  // no weight: code 1, weight 0
             EXPECT_EQ(+d.query().group().I_WEIGHT, 0);
             EXPECT_EQ(d.window().text("?PRMP:EFFECTIVEWEIGHT"), "Effective Weight N/A");
         }});
}

TEST_F(DeskWindowTest, TheIMpbCheckAddsItsBitAndAFailureShowsTheBanners) {
    run({[](TariffDeskWindow& d) { mediaMail(d); },
         [](TariffDeskWindow& d) {
             // Like the weight entry, the click brings about a rating; the next step finds the bit
             // in the query without having asked for one.
             EXPECT_TRUE(win::user::click(d.window(), "?CHCK_GEN:IMPBNONCOMLIANT"));
         },
         [](TariffDeskWindow& d) {
             // The mask looks at the one bit of value 64, so other indicators set in the same
             // number do not matter.
             EXPECT_EQ(d.query().group().I_BINARYINDICATORSA & 64, 64);
             // Changes one code of a piece that has just been priced, so the failure comes from
             // the price type alone.
             d.state().priceType = "105";
             d.requestRate();
         },
         [](TariffDeskWindow& d) {
             const Window& w = d.window();
             EXPECT_EQ(w.text("?PROMPT:ERRMSG"),
                       "Error #4: Bad price type: 105. This price type is not offered for the "
                       "piece: choose the other rate type or tab.");
             EXPECT_TRUE(w.shown("?PROMPT:ERRORTOP"));
             EXPECT_NE(w.focus(), w.id("?PROMPT:ERRORTOP"));  // the banner takes no focus
             // The 3.490 of the rating before must not stay on the screen beside an error.
             EXPECT_EQ(w.text("?SPOSTAGE"), "N/A");
             EXPECT_EQ(w.text("?SPERPIECEPRICE"), "N/A");
             // The parameter list is filled for a failed rating too, and its description points at
             // the value that was not recognised.
             EXPECT_EQ(w.cell("?LSTT3:QUERYPARAMS", 1, 2),
                       "Illegal/unrecognized parameter value: 105");
             EXPECT_TRUE(w.disabled("?BTNPRINTRATETABLE"));
         }});
}

TEST_F(DeskWindowTest, BoundRoutinesRunAroundTheBaseHandlingAndAStopEndsTheHandler) {
    run({[this](TariffDeskWindow& d) {
             // Drops the entries written while the window opened, so the next step compares just
             // what the click caused.
             journal.clear();
             // The check box lies on the page ?TAB_C_PM_REG, so a page of ?SHEETPM is chosen
             // before it is clicked.
             d.window().setChoice("?SHEETPM", 1);
             EXPECT_TRUE(win::user::click(d.window(), "?CHCK_TEST"));
         },
         [this](TariffDeskWindow& d) {
             // The field event comes last, after both routines of the accepted event and the
             // frame's own handling between them.
             EXPECT_EQ(journal, (std::vector<std::string>{"before", "after", "field"}));
             journal.clear();
             // The radios have no labels of their own, so the first one, Lbs, is reached as a
             // member of its option.
             EXPECT_TRUE(win::user::click(d.window(), d.window().members("?OPTWEIGHT")[0]));
         },
         [this](TariffDeskWindow&) {
             // The routine returned true, so the second one bound to the same option left no
             // entry.
             EXPECT_EQ(journal, (std::vector<std::string>{"weight unit"}));
         }});
}

TEST_F(DeskWindowTest, OnTheSimpleSamplesTabARatingChangesNothingAndNoTableIsOffered) {
    run({[](TariffDeskWindow& d) { mediaMail(d); },
         [](TariffDeskWindow& d) {
             // Sets the flag in the state without going to the tab, which leaves the earlier
             // results in place to be compared.
             d.state().simpleSamplesTab = 1;
             // A different class from the 209 rated before, so that a rating carried out by
             // mistake would show in row 2 of the list.
             d.state().mailClass = "210";
             d.requestRate();
         },
         [](TariffDeskWindow& d) {
             EXPECT_EQ(d.window().text("?SPOSTAGE"), "     3.490");
             EXPECT_EQ(d.window().cell("?LSTT3:QUERYPARAMS", 2, 1), "209");
             // No rate table prices Simple Samples: the buttons cannot be pressed there, and
             // their routine still says why.
             EXPECT_TRUE(d.window().disabled("?BTNDISPLAYRATETABLE"));
             EXPECT_TRUE(d.window().disabled("?BTNPRINTRATETABLE"));
             // The click reports false because the button is disabled, and it must not reach the
             // routine.
             EXPECT_FALSE(win::user::click(d.window(), "?BTNDISPLAYRATETABLE"));
             // Called directly, past the disabled button, to get at the message the routine gives
             // for Simple Samples.
             d.ShowRateTable();
         },
         [this](TariffDeskWindow& d) {
             // Exactly one message: it comes from the direct call, and the refused click added
             // none.
             ASSERT_EQ(hooks.messages().size(), 1u);
             EXPECT_EQ(hooks.messages()[0].caption, "Unsupported Rate");
             EXPECT_EQ(hooks.messages()[0].text,
                       "Simple Samples are not supported for display or printing");
             EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Information);
             EXPECT_EQ(d.query().rateTable(), nullptr);
         }});
}

TEST_F(DeskWindowTest, TheSimpleSamplesListChoosesTheVolume) {
    run({[](TariffDeskWindow& d) {
             // Page 11 is the last of the eleven pages of ?SHEETCOMMERCIAL.
             EXPECT_TRUE(win::user::chooseTab(d.window(), "?SHEETCOMMERCIAL", 11));
         },
         [](TariffDeskWindow& d) {
             // Without a mailing date the six older bands are listed. The second ends at 400000,
             // so row 3 stands for a volume of 400001.
             EXPECT_TRUE(win::user::selectRow(d.window(), "?LIST:SIMPLESAMPLES", 3));
         },
         [](TariffDeskWindow& d) {
             EXPECT_EQ(d.state().simpSampVolume, 400001);
             // Column 2 is the upper end of the band. It is clipped first, so a cell of blanks
             // counts as empty.
             EXPECT_EQ(rt::clip(d.window().cell("?LIST:SIMPLESAMPLES", 6, 2)),
                       "");  // no upper bound
             EXPECT_EQ(d.window().choice("?HILEVELPREP"), 1);
             EXPECT_EQ(d.window().choice("?ENTRY"), 1);
         }});
}

TEST_F(DeskWindowTest, TheDisplayButtonShowsTheTableOfTheLastRating) {
    // Built by hand instead of through run, because this script also needs a step for a second
    // window.
    win::HeadlessUi ui;
    TariffDeskWindow desk({.error = &error, .settings = &settings}, testPlugin(&journal));
    size_t shownRows = 0;
    // The button is disabled until a rating has succeeded, so the click in the next step depends
    // on this one.
    ui.then([&](Window&) { mediaMail(desk); });
    ui.then([&](Window&) { EXPECT_TRUE(win::user::click(desk.window(), "?BTNDISPLAYRATETABLE")); });
    // Addressed by its caption, this step runs in the table window, which is open while the main
    // window's handler is still busy.
    ui.then("Rate Table", [&](Window& table) {
        // Kept in a variable because the table window is gone by the time the main window's table
        // is compared with it.
        shownRows = table.rows("?LIST1");
        EXPECT_TRUE(desk.window().disabled("?BTNDISPLAYRATETABLE"));  // while the table shows
        win::user::closeBox(table);
    });
    ui.then([&](Window& w) {
        ASSERT_NE(desk.query().rateTable(), nullptr);
        // The closed window showed as many rows as the query still holds, so the table shown was
        // that of the last rating.
        EXPECT_EQ(desk.query().rateTable()->queue().count(), shownRows);
        EXPECT_FALSE(desk.query().group().O_RATETBLDISPLAYNAME.blank());
        EXPECT_FALSE(w.disabled("?BTNDISPLAYRATETABLE"));
        win::user::closeBox(w);
    });
    desk.Run();
    // Stays 0 if the table window did not open or had no rows, so this check fails in either case.
    EXPECT_GT(shownRows, 0u);
    EXPECT_EQ(ui.problems(), std::vector<std::string>{});
    EXPECT_NE(desk.query().rateTable(), nullptr);  // kept until the next rating
}

TEST_F(DeskWindowTest, PeriodicalsStartWithTheCallerAndTheDateOption) {
    // A shell script under the calculator's name, in the folder the window starts programs from,
    // takes its place and records its arguments.
    const std::string program = programs.file("GazetteDesk");
    const std::string record = programs.file("arguments.txt");
    // printf repeats its format for each argument, so every one is followed by a bar. The text
    // goes to a .part file that is then renamed, so a reader who finds the record finds it
    // complete.
    testkit::writeFile(program, "#!/bin/sh\nprintf '%s|' \"$@\" > " + record + ".part && mv " +
                                    record + ".part " + record + "\n");
    ::chmod(program.c_str(), 0755);
    // The program runs as a process of its own, so the record may come late: up to 200 looks 10 ms
    // apart, about two seconds. The record is removed after reading, or the second call would
    // return the text of the first start.
    const auto waitForRecord = [&record] {
        for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string text = testkit::readFile(record);
        std::filesystem::remove(record);
        return text;
    };
    run({[](TariffDeskWindow& d) { EXPECT_TRUE(win::user::click(d.window(), "?BTNPERIODICALS")); },
         [&](TariffDeskWindow& d) {
             EXPECT_EQ(waitForRecord(), "CalledBy=5|");  // no mailing date to hand over
             // The date itself goes, whichever choice (a radio, the calendar) made it.
             d.window().setChoice("?OPT:SETEFFDATE", 6);
             // The date is written to the state directly, and the calculator gets it as month, day
             // and year with leading zeros.
             d.state().mailingDate = rt::date(1, 17, 2016);
             EXPECT_TRUE(win::user::click(d.window(), "?BTNPERIODICALS"));
         },
         [&](TariffDeskWindow&) {
             EXPECT_EQ(waitForRecord(), "CalledBy=5|MailingDate=01/17/2016|");
         }});
}

// A periodicals calculator that runs already takes the date over the bridge, and nothing is
// started; one that does not run is started with it.
TEST_F(DeskWindowTest, ARunningPeriodicalsCalculatorTakesTheDateWhereItStands) {
    std::vector<std::pair<std::string, std::string>> handed;
    // Captured by reference in the handover below, so a later step can change the answer while the
    // window is open.
    bool running = true;
    // Counts the attempts to start the program. The program folder is empty in this test, so an
    // attempt leaves a "not installed" line in the trace.
    const auto tried = [this] {
        size_t n = 0;
        for (const std::string& l : hooks.debugLines()) {
            n += l.find("not installed") != std::string::npos ? 1 : 0;
        }
        return n;
    };
    win::HeadlessUi ui;
    TariffDeskWindow desk({.error = &error,
                           .settings = &settings,
                           .programFolder = programs.path().string(),
                           .handToRunning =
                               [&](const std::string& program, const std::string& text) {
                                   // Records the handover before answering, so a refused one is
                                   // counted as well. True means that a running calculator took
                                   // the date, and false makes the window start the program.
                                   handed.emplace_back(program, text);
                                   return running;
                               }},
                          testPlugin(&journal));
    ui.then([&](Window& w) {
        desk.state().mailingDate = rt::date(10, 18, 2020);
        EXPECT_TRUE(win::user::click(w, "?BTNPERIODICALS"));
    });
    ui.then([&](Window& w) {
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].first, "GazetteDesk");
        // The date has the same form as the argument of a fresh start, but the caller code is left
        // out.
        EXPECT_EQ(handed[0].second, "MailingDate=10/18/2020");
        EXPECT_EQ(tried(), 0u);  // no start was tried
        // Set before the click, since the button's handler asks for the answer at once.
        running = false;
        EXPECT_TRUE(win::user::click(w, "?BTNPERIODICALS"));
    });
    ui.then([&](Window& w) {
        // The handover is tried again on the second click: a running calculator is looked for
        // before a start is attempted.
        EXPECT_EQ(handed.size(), 2u);
        EXPECT_EQ(tried(), 1u);  // none runs: it is started (here it is not installed)
        win::user::closeBox(w);
    });
    desk.Run();
}

TEST_F(DeskWindowTest, AMissingPeriodicalsProgramStartsNothingAndSaysSoInTheTrace) {
    run({[](TariffDeskWindow& d) {
        EXPECT_TRUE(win::user::click(d.window(), "?BTNPERIODICALS"));
        // The main window is still open and usable after the failed start.
        EXPECT_TRUE(d.window().shown("?CLOSE"));
    }});
    // The user gets no message box; the trace line checked below is the sole sign.
    EXPECT_TRUE(hooks.messages().empty());
    bool traced = false;
    for (const std::string& l : hooks.debugLines()) {
        traced = traced || l.find("GazetteDesk") != std::string::npos;
    }
    EXPECT_TRUE(traced);
}

TEST_F(DeskWindowTest, ThePlaceIsKeptInSectionMain) {
    // The place is written when the window closes, so the file can be read once run has returned.
    run({[](TariffDeskWindow& d) { d.window().setWindowRect({10, 20, 500, 400}); }});
    const std::string ini = testkit::readFile(env.path("TariffCore.ini"));
    EXPECT_NE(ini.find("[Main]"), std::string::npos) << ini;
    // A second window with the same settings has to open at the x of 10 that the first one left.
    run({[](TariffDeskWindow& d) { EXPECT_EQ(d.window().windowRect().x, 10); }});
}

// The backend as a desktop's: what the window is when its widgets are made, and whether it is
// hidden after (a window hidden and shown again maps twice, the first time before it is
// ready).
class OpeningWatch final : public win::Ui {
  public:
    // Copies of what the window held at the moment of opening, taken because the window itself
    // goes on changing afterwards.
    struct Seen {
        bool hidden = true;
        std::string caption;
        win::Rect place;
        int64_t zone = 0;
        std::string postage;
    };

    // Makes itself the backend and keeps the one before, which the destructor puts back. The
    // script is a member declared earlier, so it already exists when the calls start to arrive.
    OpeningWatch() : previous_(win::setUi(this)) {}
    ~OpeningWatch() override { win::setUi(previous_); }
    // A copy would put the previous backend back a second time.
    OpeningWatch(const OpeningWatch&) = delete;
    OpeningWatch& operator=(const OpeningWatch&) = delete;

    // Does the actual headless work: the watch notes what it needs and passes the calls on to it.
    win::HeadlessUi script{false};
    // Empty until a window has opened, which tells "did not open" apart from "opened hidden".
    std::optional<Seen> atOpening;
    int hides = 0;

    void opened(Window& w) override {
        // Only the first opening is kept; a later one would overwrite the state under test.
        if (!atOpening) {
            atOpening = Seen{.hidden = w.windowHidden(),
                             .caption = w.caption(),
                             .place = w.windowRect(),
                             .zone = w.value("?NZONE").toLong(),
                             .postage = w.text("?SPOSTAGE")};
        }
        // Passed on after the snapshot, so nothing the script does can alter what was seen.
        script.opened(w);
    }
    void changed(Window& w, win::ControlId id, win::Prop prop) override {
        // Adds 1 when the change concerns the window itself and not a control, it is the hide
        // property that changed, and the window is now hidden. Being shown again changes the same
        // property but adds 0.
        hides += id == win::kNoControl && prop == win::Prop::WindowHide && w.windowHidden();
        script.changed(w, id, prop);
    }
    // From here on the calls are passed through unchanged, so that the script behaves as if it
    // were the backend itself.
    void closed(Window& w) override { script.closed(w); }
    void added(Window& w, win::ControlId id) override { script.added(w, id); }
    void eventBegins(Window& w) override { script.eventBegins(w); }
    void eventEnds(Window& w) override { script.eventEnds(w); }
    void wait(Window& w) override { script.wait(w); }
    void wake(Window& w) override { script.wake(w); }
    void setCursor(win::Cursor c) override { script.setCursor(c); }
    win::Cursor cursor() const override { return script.cursor(); }

  private:
    win::Ui* previous_;
};

TEST_F(DeskWindowTest, TheWindowOpensOnceReadyAtItsKeptPlaceAndIsNeverHiddenMeanwhile) {
    // The first window leaves a place in the settings for the second to open at.
    run({[](TariffDeskWindow& d) { d.window().setWindowRect({10, 20, 500, 400}); }});
    // The first window wrote the same two entries; left in, they would double the list compared at
    // the end.
    journal.clear();
    // Created after run has finished with its own backend and before the window it is to watch.
    OpeningWatch watch;
    TariffDeskWindow desk({.error = &error, .settings = &settings}, testPlugin(&journal));
    watch.script.then([](Window& w) { win::user::closeBox(w); });
    desk.Run();
    EXPECT_EQ(watch.script.problems(), std::vector<std::string>{});
    ASSERT_TRUE(watch.atOpening.has_value());
    const OpeningWatch::Seen& seen = *watch.atOpening;
    EXPECT_FALSE(seen.hidden);
    // Together with the check at opening this covers the whole life of the window: shown from the
    // start and not hidden later.
    EXPECT_EQ(watch.hides, 0);
    // Its title, its place and its start values are there when its widgets are made.
    EXPECT_EQ(seen.caption, "TariffDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022");
    EXPECT_EQ(seen.place.x, 10);
    // Both coordinates are those set on the first window, and they are in place at opening, not
    // moved to afterwards.
    EXPECT_EQ(seen.place.y, 20);
    EXPECT_EQ(seen.zone, 4);
    EXPECT_EQ(seen.postage, "N/A");
    EXPECT_EQ(journal, (std::vector<std::string>{"start values with 4", "opened"}));
}

TEST_F(DeskWindowTest, AStartThatARoutineStoppedOpensHiddenUntilTheWindowHasOpened) {
    OptionPlugin plugin = testPlugin(&journal);
    // Returning true stops the opening sequence at the start values, unlike the test plugin's
    // routine, which returns false.
    plugin.startValues = [](DeskFrame&) { return true; };
    OpeningWatch watch;
    TariffDeskWindow desk({.error = &error, .settings = &settings}, std::move(plugin));
    bool shownWhenWaiting = false;
    // Runs when the window first waits for input; by then it has to be visible although it opened
    // hidden.
    watch.script.then([&](Window& w) {
        shownWhenWaiting = !w.windowHidden();
        win::user::closeBox(w);
    });
    desk.Run();
    // Guards the access below: reading an empty optional would be undefined.
    ASSERT_TRUE(watch.atOpening.has_value());
    EXPECT_TRUE(watch.atOpening->hidden);
    EXPECT_TRUE(shownWhenWaiting);
}

TEST_F(DeskWindowTest, TheRateCaseCheckGoesToTheTraceOnly) {
    // No steps of its own: the window opens, is closed by the last step of run, and leaves its
    // trace lines behind.
    run({});
    const std::vector<std::string> lines = hooks.debugLines();
    // Compares the beginning of a line only, so the version number after "RE DLL Version: " may
    // change freely.
    const auto has = [&lines](std::string_view start) {
        return std::any_of(lines.begin(), lines.end(),
                           [start](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(has("RE Rate Case: RATE028"));
    EXPECT_TRUE(has("RE DLL Version: "));
    EXPECT_FALSE(has("***  Rate Engine Fatal Error  ***"));
    // The check reports its findings in the trace, and the user sees no message box for it.
    EXPECT_TRUE(hooks.messages().empty());
}

}  // namespace
}  // namespace qm::tariffdesk

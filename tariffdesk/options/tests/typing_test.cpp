// What a user types into the main window: numbers that do not read are refused and never
// rated, the focus follows the user's Tab between entries, and the result lines belong to the
// piece on the screen.

#include <functional>
#include <string>

#include "tariffdesk/options/extras.hpp"
#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

class Typing : public OptionWindowTest {
  protected:
    // Retail Priority Mail, in pounds.
    static void retailPriority(Desk& d) {
        tab(d, "?SHEETGENERAL", 1);
        tab(d, "?SHEETRETAIL", 2);
    }
    // Typing starts with the focus in the field, and refused() later expects to find it there
    // again.
    static void enter(Desk& d, std::string_view field, std::string_view text) {
        EXPECT_TRUE(win::user::focus(d.window(), field));
        EXPECT_TRUE(win::user::enter(d.window(), field, text));
    }
    // Nothing is priced, and the error line names the field and says why the text was
    // refused.
    static void refused(Desk& d, std::string_view field, const std::string& typed) {
        const win::Window& w = d.window();
        // The field goes on showing what was typed, even though the value behind it has not taken
        // it.
        EXPECT_EQ(w.displayText(field), typed);
        // Builds the start of the message, such as Zone: "12", from the field's own name. The
        // reason after it differs from one refusal to another, so just this prefix is compared.
        const std::string named = w.fieldName(field) + ": \"" + typed + "\"";
        EXPECT_EQ(w.text("?PROMPT:ERRMSG").rfind(named, 0), 0U) << w.text("?PROMPT:ERRMSG");
        // The lines from here on would otherwise still describe the piece rated before the
        // refusal, which is no longer what the entries show.
        EXPECT_EQ(w.text("?SPOSTAGE"), "N/A");
        EXPECT_TRUE(w.shown("?PROMPT:ERRORTOP"));
        EXPECT_EQ(w.text("?PRMP:EFFECTIVEWEIGHT"), "Effective Weight N/A");
        EXPECT_EQ(w.text("?PRMP:T3:QUERYSTRING"), "Query Parameters: N/A");
        EXPECT_EQ(w.focus(), w.id(field));  // back in the field, to correct it
    }
};

TEST_F(Typing, AZoneOutsideZeroToNineIsRefusedAndNotPriced) {
    run(day(3, 1, 2022),
        {[](Desk& d) { retailPriority(d); }, [](Desk& d) { enter(d, "?NWEIGHTINPUT", "11"); },
         [](Desk& d) {
             // A good rating comes first, so there is a price on screen that the refusal has to
             // remove.
             EXPECT_TRUE(rated(d));
             enter(d, "?NZONE", "12");
         },
         [this](Desk& d) {
             refused(d, "?NZONE", "12");
             // The text says 12 but the stored zone is still 4, the last one accepted. That is why
             // a refusal has to block the rating: the engine would otherwise price zone 4 beside a
             // field showing 12.
             EXPECT_EQ(d.window().value("?NZONE").toLong(), 4);
             // One message for one refusal; a second would mean that the same text had been
             // reported twice.
             ASSERT_EQ(hooks.messages().size(), 1U);
             EXPECT_EQ(hooks.messages()[0].text, "Zone: \"12\" is outside the range 0 to 9.");
             // Typed over a field that is already refused, so the message must change to the new
             // text and not keep naming 12.
             enter(d, "?NZONE", "-1");
         },
         [](Desk& d) {
             refused(d, "?NZONE", "-1");
             // 9 is the upper end of the range and must be accepted, which also clears the refusal
             // and its banner.
             enter(d, "?NZONE", "9");
         },
         [](Desk& d) {
             EXPECT_TRUE(rated(d)) << d.window().text("?PROMPT:ERRMSG");
             EXPECT_EQ(+d.query().group().I_ZONE, 9);
             EXPECT_EQ(d.window().displayText("?NZONE"), "9");
             EXPECT_FALSE(d.window().shown("?PROMPT:ERRORTOP"));
         }});
}

TEST_F(Typing, AWeightThatDoesNotReadIsRefusedWithItsTextKept) {
    std::vector<Step> steps = {[](Desk& d) { retailPriority(d); }};
    // The texts cover a decimal comma, letters, a sign, a number larger than the entry takes, an
    // exponent and a second decimal point. The last is what comes out when 2.5 is typed behind a
    // shown 1.0000 instead of replacing it.
    for (const char* typed : {"1,5", "abc", "-1", "99999999", "1e308", "1.00002.5"}) {
        steps.push_back([typed](Desk& d) { enter(d, "?NWEIGHTINPUT", typed); });
        steps.push_back([typed](Desk& d) {
            SCOPED_TRACE(typed);
            refused(d, "?NWEIGHTINPUT", typed);
            // The stored weight is still the 1 the test began with after each of the six texts;
            // none of them may be read in part, such as 1 from "1,5".
            EXPECT_EQ(d.state().weightLbs, 1);
        });
    }
    // Follows directly on a refused text, so it also proves that a refused field can be corrected.
    steps.push_back([](Desk& d) { enter(d, "?NWEIGHTINPUT", "2.5"); });
    steps.push_back([](Desk& d) {
        EXPECT_TRUE(rated(d)) << d.window().text("?PROMPT:ERRMSG");
        EXPECT_EQ(d.state().weightLbs, 2.5);
        // The query gets the weight as typed, 2.5, while the effective weight below is rounded up
        // to the next pound, 3.0000.
        EXPECT_EQ(+d.query().group().I_WEIGHT, 2.5);
        EXPECT_EQ(d.window().displayText("?NWEIGHTINPUT"), "2.5000");
        EXPECT_EQ(d.window().text("?PRMP:EFFECTIVEWEIGHT"), "Effective Weight 3.0000  Pounds");
        enter(d, "?NWEIGHTINPUT", "9999.9999");  // the most the entry takes
    });
    steps.push_back([](Desk& d) {
        EXPECT_EQ(d.window().displayText("?NWEIGHTINPUT"), "9999.9999");
        // A number that does not fit its picture is shown as '#' signs. Rounded up, 9999.9999
        // becomes 10000, one digit more than the entry itself can hold, so the line needs the
        // wider room.
        EXPECT_EQ(d.window().text("?PRMP:EFFECTIVEWEIGHT").find('#'), std::string::npos)
            << d.window().text("?PRMP:EFFECTIVEWEIGHT");
    });
    run(day(3, 1, 2022), steps);
}

// Length, Tab, Width, Tab, Height: each size goes into its own entry.
TEST_F(Typing, TabFromEntryToEntryKeepsTheFocusWhereTheUserWent) {
    // Makes one step of the walk through the sizes: the focus must be where the last step left it,
    // then the text is entered and the focus moves on. The arguments are captured by copy because
    // the step runs after this function has returned.
    const auto tabOut = [](std::string_view from, std::string_view to, const char* text) {
        return [=](Desk& d) {
            // This is the check that catches a routine pulling the focus away: whatever ran after
            // the previous Tab has had its chance to move it by now.
            EXPECT_EQ(d.window().focus(), d.window().id(from));
            EXPECT_TRUE(win::user::enter(d.window(), from, text));  // left by Tab
            EXPECT_TRUE(win::user::focus(d.window(), to));
        };
    };
    run(day(3, 1, 2022),
        {[](Desk& d) {
             tab(d, "?SHEETCOMMERCIAL", 6);
             tab(d, "?SHEETPS", 2);
         },
         [](Desk& d) { EXPECT_TRUE(win::user::focus(d.window(), "?DIM:LENGTH")); },
         tabOut("?DIM:LENGTH", "?DIM:WIDTH", "23"), tabOut("?DIM:WIDTH", "?DIM:HEIGHT", "6"),
         tabOut("?DIM:HEIGHT", "?BTN:EXTSVC:RESETALL", "5"),
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_EQ(w.focus(), w.id("?BTN:EXTSVC:RESETALL"));
             // Three different numbers show that none of the sizes landed in a neighbour's place.
             // The weight and the zone are read as well, since a stray focus could have sent a
             // size to them.
             EXPECT_EQ(d.state().dimWeightSet, (std::array<double, 3>{23, 6, 5}));
             EXPECT_EQ(d.state().weightLbs, 1);
             EXPECT_EQ(w.value("?NZONE").toLong(), 4);
             // A choice leaves the keyboard on the radio clicked, for the arrow keys.
             const win::ControlId second = d.window().members("?OPT_C_PS_DST:ENTRY")[1];
             EXPECT_TRUE(win::user::focus(d.window(), second));
             // The radio already has the focus, and choosing it must not send the keyboard
             // elsewhere.
             radio(d, "?OPT_C_PS_DST:ENTRY", 2);
         },
         [](Desk& d) {
             // The list of members counts from 0 while the choice counts from 1, so choice 2 is
             // member [1].
             EXPECT_EQ(d.window().focus(), d.window().members("?OPT_C_PS_DST:ENTRY")[1]);
         }});
}

// Every entry of the window, each text it refuses, ended by Enter or by a click (or Tab) into
// another entry: the refusal names the entry at once, nothing is priced, the keyboard is
// where the user went, and the next text typed replaces the refused one and is rated.
TEST_F(Typing, EveryEntryRefusesAtOnceWhereverTheUserGoesAndTakesTheNextText) {
    // One row for one entry: the name its messages must use, the texts it must refuse, and a good
    // value that must be taken afterwards.
    struct Entry {
        const char* field;
        const char* name;
        const char* other;  // where the click goes
        std::vector<const char*> refused;
        const char* next;
    };
    // The texts differ with the entry: "10" is refused as a zone because the range ends at 9,
    // though it would be a fine weight. The steps refer to these rows, so the vector has to
    // outlive the runs below.
    const std::vector<Entry> entries = {
        {"?NWEIGHTINPUT", "Weight", "?NZONE", {"99999999", "abc", "1,5", "-1", "+2", "$2"}, "2"},
        {"?NZONE", "Zone", "?NWEIGHTINPUT", {"123", "abc", "1,5", "10", "-1", "+5"}, "5"},
        {"?REXSVC:DECLAREDVALUE",
         "Declared Value",
         "?REXSVC:CODAMOUNT",
         {"12345678901", "abc", "1,5", "-1", "+50"},
         "50"},
        {"?REXSVC:CODAMOUNT",
         "COD Amount",
         "?REXSVC:DECLAREDVALUE",
         {"12345678901", "abc", "1,5", "-1"},
         "20"},
        {"?DIM:LENGTH", "Length", "?DIM:WIDTH", {"1234567", "abc", "1,5", "-1", "+6"}, "23"},
        {"?DIM:WIDTH", "Width", "?DIM:HEIGHT", {"1234567", "abc", "1,5", "-1"}, "6"},
        {"?DIM:HEIGHT", "Height", "?DIM:LENGTH", {"1234567", "abc", "1,5", "-1"}, "5"},
    };
    for (const Entry& e : entries) {
        // The same texts are tried twice, because where the focus must end up depends on how the
        // user left the field.
        for (const bool byEnter : {true, false}) {
            // The destination entry tab of Parcel Select is used because the weight, the zone, the
            // sizes and the extra services can be typed there together.
            std::vector<Step> steps = {[](Desk& d) {
                tab(d, "?SHEETCOMMERCIAL", 6);
                tab(d, "?SHEETPS", 2);
            }};
            for (const char* typed : e.refused) {
                steps.push_back([&e, typed, byEnter](Desk& d) {
                    win::Window& w = d.window();
                    // An assertion inside a lambda returns from that lambda and not from the test,
                    // so it stops the rest of this step alone.
                    ASSERT_TRUE(win::user::focus(w, e.field));
                    if (!byEnter) {
                        // The click comes first; leaving the field ends what was typed.
                        ASSERT_TRUE(win::user::focus(w, e.other));
                    }
                    // In the click case the focus is already in the other entry when the text
                    // arrives, so the refusal must be tied to the field typed into and not to the
                    // one with the focus.
                    ASSERT_TRUE(win::user::enter(w, e.field, typed));
                });
                steps.push_back([&e, typed, byEnter, this](Desk& d) {
                    SCOPED_TRACE(std::string(e.field) + " '" + typed + "'" +
                                 (byEnter ? " Enter" : " click"));
                    const win::Window& w = d.window();
                    EXPECT_EQ(w.fieldName(e.field), e.name);
                    EXPECT_EQ(w.displayText(e.field), typed);
                    // The expected name comes from the table here, not from the window, so a wrong
                    // field name cannot confirm itself.
                    const std::string named = std::string(e.name) + ": \"" + typed + "\"";
                    EXPECT_EQ(w.text("?PROMPT:ERRMSG").rfind(named, 0), 0U)
                        << w.text("?PROMPT:ERRMSG");
                    // Guards the back() below, which must not be called on an empty list.
                    ASSERT_FALSE(hooks.messages().empty());
                    // The last message is the one to read, since the texts tried earlier in the
                    // run have left theirs in the list.
                    EXPECT_EQ(hooks.messages().back().text.rfind(named, 0), 0U);
                    EXPECT_EQ(w.text("?SPOSTAGE"), "N/A");
                    EXPECT_FALSE(rated(d));
                    // After Enter the keyboard stays in the refused field for correction. After a
                    // click it stays in the entry the user chose; pulling it back would trap the
                    // user there.
                    EXPECT_EQ(w.focus(), w.id(byEnter ? e.field : e.other));
                });
            }
            // Comes once, after the last refused text, and starts by returning to the field,
            // because in the click case the focus is in the other entry.
            steps.push_back([&e](Desk& d) {
                ASSERT_TRUE(win::user::focus(d.window(), e.field));
                ASSERT_TRUE(win::user::enter(d.window(), e.field, e.next));
            });
            steps.push_back([&e](Desk& d) {
                SCOPED_TRACE(e.field);
                const win::Window& w = d.window();
                // The refusal must be gone in both places: the window names no refused field, and
                // the field keeps no reason.
                EXPECT_EQ(w.refusedField(), win::kNoControl);
                EXPECT_EQ(w.refusal(e.field), "");
                EXPECT_NE(w.text("?SPOSTAGE"), "N/A") << w.text("?PROMPT:ERRMSG");
            });
            run(day(3, 1, 2022), steps);
        }
    }
}

// A refused text stays refused while the user changes something else that reruns the tab's
// routine (the zone on commercial Priority Mail, the piece, the weight unit it already has):
// the routine shows the stored value again, which must not put back the value the user
// replaced and rate with it.
TEST_F(Typing, ARefusedEntryStaysRefusedWhateverElseTheUserChanges) {
    // Something the user does elsewhere while a refused text is waiting; the name goes into the
    // trace, so that a failure tells which combination it was.
    struct Elsewhere {
        const char* name;
        Step act;
    };
    // Apart from the zone, these choose again what the parcel step has already set: piece 3, unit
    // 1 and tab 2. No value changes, yet the tab's routine runs and could write the stored value
    // over the refused text.
    const std::vector<Elsewhere> actions = {
        {"a zone typed", [](Desk& d) { enter(d, "?NZONE", "6"); }},
        {"the piece it has chosen again", [](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 3); }},
        {"the unit it has chosen again", [](Desk& d) { radio(d, "?OPTWEIGHT", 1); }},
        {"the tab chosen again", [](Desk& d) { tab(d, "?SHEETCOMMERCIAL", 2); }},
    };
    // The zone is not in this list because typing a zone is one of the actions.
    const char* entries[] = {"?NWEIGHTINPUT", "?DIM:LENGTH",           "?DIM:WIDTH",
                             "?DIM:HEIGHT",   "?REXSVC:DECLAREDVALUE", "?REXSVC:CODAMOUNT"};
    // A commercial Priority Mail parcel, priced by its sizes.
    const Step parcel = [](Desk& d) {
        tab(d, "?SHEETGENERAL", 2);
        tab(d, "?SHEETCOMMERCIAL", 2);
        radio(d, "?OPT_C_PM:PIECE", 3);
    };
    // Six entries with four actions make 24 runs, each starting from the parcel step.
    for (const char* field : entries) {
        for (const Elsewhere& elsewhere : actions) {
            SCOPED_TRACE(std::string(field) + ", then " + elsewhere.name);
            const Step refuse = [field](Desk& d) {
                // The piece must be priced and the field usable before the bad text goes in;
                // otherwise the "N/A" found later could have another cause.
                ASSERT_TRUE(rated(d)) << d.window().text("?PROMPT:ERRMSG");
                ASSERT_TRUE(reachable(d, field));
                enter(d, field, "abc");
            };
            const Step goElsewhere = [field, &elsewhere](Desk& d) {
                // Confirms that the refusal is in place before the action, so the next step really
                // tests whether it survived.
                ASSERT_NE(d.window().refusal(field), "");
                elsewhere.act(d);
            };
            const Step stillRefused = [field](Desk& d) {
                const win::Window& w = d.window();
                // The text, the refused field, the message and the missing price are checked
                // separately, as a rerun could restore one of them and lose another.
                EXPECT_EQ(w.displayText(field), "abc");
                EXPECT_EQ(w.refusedField(), w.id(field));
                const std::string named = w.fieldName(field) + ": \"abc\"";
                EXPECT_EQ(w.text("?PROMPT:ERRMSG").rfind(named, 0), 0U) << w.text("?PROMPT:ERRMSG");
                EXPECT_EQ(w.text("?SPOSTAGE"), "N/A");
                // Typed after the checks of this step, so the step that follows can look at the
                // result.
                enter(d, field, "2");
            };
            const Step corrected = [field](Desk& d) {
                EXPECT_EQ(d.window().refusedField(), win::kNoControl);
                // Just the first character is compared, because the entries have their own
                // pictures: the weight shows 2 with four decimals, and the others need not.
                EXPECT_EQ(d.window().displayText(field).rfind('2', 0), 0U)
                    << d.window().displayText(field);
                EXPECT_NE(d.window().text("?SPOSTAGE"), "N/A") << d.window().text("?PROMPT:ERRMSG");
            };
            // The order carries the test: priced, refused, something else changed, still refused,
            // corrected. The steps refer to the current action, and run is called before the loop
            // moves on.
            run(day(3, 1, 2022), {parcel, refuse, goElsewhere, stillRefused, corrected});
        }
    }
}

// A refused size that a piece without sizes hides prices nothing and so holds nothing up; it
// is refused again, as it was left, when the sizes come back.
TEST_F(Typing, ARefusedEntryThatIsHiddenHoldsNothingUpAndIsRefusedWhenItComesBack) {
    run(day(3, 1, 2022), {[](Desk& d) {
                              tab(d, "?SHEETGENERAL", 2);
                              tab(d, "?SHEETCOMMERCIAL", 2);
                              // Piece 3 is the parcel, which has the sizes on screen that the next
                              // step types into.
                              radio(d, "?OPT_C_PM:PIECE", 3);
                          },
                          [](Desk& d) { enter(d, "?DIM:LENGTH", "abc"); },
                          [](Desk& d) {
                              // The refusal must be blocking the price before the piece changes;
                              // if it were not, the letter's price would prove nothing.
                              ASSERT_EQ(d.window().text("?SPOSTAGE"), "N/A");
                              radio(d, "?OPT_C_PM:PIECE", 1);  // a letter
                          },
                          [](Desk& d) {
                              const win::Window& w = d.window();
                              EXPECT_FALSE(w.shown("?DIM:LENGTH"));
                              // The window must not report a refused field that the user can
                              // neither see nor correct, and with none reported the letter is
                              // rated.
                              EXPECT_EQ(w.refusedField(), win::kNoControl);
                              EXPECT_TRUE(rated(d)) << w.text("?PROMPT:ERRMSG");
                              radio(d, "?OPT_C_PM:PIECE", 3);
                          },
                          [](Desk& d) {
                              const win::Window& w = d.window();
                              // The hidden entry has kept its text and its refusal. Showing the
                              // stored length here instead would price the parcel with a size the
                              // user had already replaced.
                              EXPECT_EQ(w.displayText("?DIM:LENGTH"), "abc");
                              EXPECT_EQ(w.refusedField(), w.id("?DIM:LENGTH"));
                              EXPECT_EQ(w.text("?SPOSTAGE"), "N/A");
                              EXPECT_EQ(w.text("?PROMPT:ERRMSG").rfind("Length: \"abc\"", 0), 0U)
                                  << w.text("?PROMPT:ERRMSG");
                          }});
}

TEST_F(Typing, AFailedRatingShowsItsBannerWithoutTakingTheFocus) {
    // 900 reads as a number, so the entry accepts it and the rating itself fails. That is a
    // different path from a refused text, and it has to leave the focus alone as well.
    run(day(3, 1, 2022),
        {[](Desk& d) { retailPriority(d); }, [](Desk& d) { enter(d, "?NWEIGHTINPUT", "900"); },
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_FALSE(rated(d));
             EXPECT_TRUE(w.shown("?PROMPT:ERRORTOP"));
             EXPECT_EQ(w.focus(), w.id("?NWEIGHTINPUT"));
         }});
}

TEST_F(Typing, ResultLinesBelongToThePieceOnTheScreen) {
    // Follows one window from a parcel with a nonstandard fee to a cubic piece and then to Simple
    // Samples, and looks for lines that belong to the piece before.
    run(day(5, 2, 2022),
        {[](Desk& d) {
             tab(d, "?SHEETCOMMERCIAL", 6);
             tab(d, "?SHEETPS", 2);
         },
         [](Desk& d) {
             EXPECT_TRUE(win::user::enter(d.window(), "?DIM:LENGTH", "25"));
             EXPECT_TRUE(win::user::enter(d.window(), "?DIM:WIDTH", "10"));
             EXPECT_TRUE(win::user::enter(d.window(), "?DIM:HEIGHT", "10"));
         },
         [](Desk& d) {
             // A length of 25 brings the fee code L1 and its bit in the query. Both must be there
             // first, or their absence further on would show nothing.
             EXPECT_EQ(d.window().text("?DIM:NONSTDFEE"), "L1");
             EXPECT_NE(d.query().group().I_EXSVC_INPUTINDICATORS & kNonstandardFeeBit, 0);
             tab(d, "?SHEETCOMMERCIAL", 2);
         },
         [](Desk& d) { click(d, "?OPT_C:RATETYPE:COMMPLUS"); },
         [](Desk& d) { tab(d, "?SHEETPM", 3); },
         [](Desk& d) {
             EXPECT_TRUE(d.window().shown("?GRP:DIMENSIONS"));  // the cubic piece, 6 x 6 x 6
             // The 25 inch parcel is no longer the piece on screen, so its fee may appear neither
             // in the query nor in the list of extras.
             EXPECT_EQ(d.query().group().I_EXSVC_INPUTINDICATORS & kNonstandardFeeBit, 0);
             // Rows are counted from 1, and column 2 is searched for the fee's name. An empty list
             // passes too; the bit tested above covers that case.
             for (size_t row = 1; row <= d.window().rows("?LSTT3:EXTRAS"); ++row) {
                 EXPECT_EQ(d.window().cell("?LSTT3:EXTRAS", row, 2).find("Nonstandard"),
                           std::string::npos);
             }
             tab(d, "?SHEETCOMMERCIAL", 11);
         },
         [](Desk& d) {
             const win::Window& w = d.window();
             // Simple Samples are not priced by a typed weight, so the three weight lines must say
             // so and not keep the limits of the cubic piece.
             EXPECT_EQ(w.text("?PRMP:EFFECTIVEWEIGHT"), "Effective Weight N/A");
             EXPECT_EQ(w.text("?PRMP:MINWEIGHT"), "Minimum Weight N/A");
             EXPECT_EQ(w.text("?PRMP:MAXWEIGHT"), "Maximum Weight N/A");
         }});
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

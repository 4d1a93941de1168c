// Extra services: the bits, amounts and batch fees a window sends, the nonstandard-size class
// of a size-priced piece, refusals of services that do not go together, the reset buttons and
// the peak-season adjustment of the shown prices.

#include "tariffdesk/options/extras.hpp"

#include <set>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffdesk/options/tests/option_window.hpp"

namespace qm::tariffdesk::options::test {
namespace {

// The rules without a window.
TEST(ExtraInputs, TheNonstandardFeeGoesInTheBatchFormAndTheAmountsStayAsTyped) {
    // A row gives the nonstandard class, the entry code, the typed COD amount and the batch mask
    // they should produce. The expected mask is written out by hand, so the test does not repeat
    // the rule it checks.
    struct Row {
        int nonstandardClass;
        int entry;
        double typedCod;
        int32_t mask;  // 1 << (4 x class group + entry column)
    };
    // Class 1 uses group 0, class 2 group 1 and class 4 group 2, so the group is not simply the
    // class less one. For class 4 at entry 604 the shift is 4 x 2 + 3 = 11. At entry 605 a typed
    // amount of 2 gives 4 x 2 + 2 = 10, while 3 gives an empty mask.
    const Row rows[] = {
        {1, 601, 0, 1 << 1},   // L1 at origin
        {1, 604, 0, 1 << 3},   // L1 to the DDU
        {2, 602, 7, 1 << 6},   // L2 to the DNDC
        {2, 603, 0, 1 << 6},   // L2 to the DSCF, same column
        {4, 604, 0, 1 << 11},  // L4 to the DDU
        {4, 605, 2, 1 << 10},  // another entry: the typed COD amount names the column
        {4, 605, 3, 0},        // ... and an amount that names none gives no fee
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.nonstandardClass) + " " + std::to_string(r.entry));
        const ExtraInputs in = extraInputs({.checkedBits = 4096,
                                            .declaredValue = 250,
                                            .codAmount = r.typedCod,
                                            .nonstandardApplies = true,
                                            .nonstandardClass = r.nonstandardClass,
                                            .entryCode = r.entry});
        // The fee bit is added to the checked bits and must not replace them, so 4096 has to
        // survive. The last row still expects the bit and a batch of 1 although its mask is 0.
        EXPECT_EQ(in.bits, 4096 | kNonstandardFeeBit);
        EXPECT_EQ(in.batch, 1);
        EXPECT_EQ(in.batchMask, r.mask);
        // The typed amounts pass through unchanged, even in the rows where the COD amount also
        // picks the mask column.
        EXPECT_EQ(in.declaredValue, 250);
        EXPECT_EQ(in.codAmount, r.typedCod);
    }
    // A class alone asks for nothing. With nonstandardApplies left at its default, the checked
    // bits stay at 2 and both batch fields stay 0.
    const ExtraInputs none = extraInputs({.checkedBits = 2, .nonstandardClass = 1});
    EXPECT_EQ(none.bits, 2);
    EXPECT_EQ(none.batch, 0);
    EXPECT_EQ(none.batchMask, 0);
}

// Length is tested at its edge: exactly 30 is still L1 and 30.01 is L2, even for a piece only 1 by
// 1 across. Among the shorter pieces volume decides: 20 x 15 x 12 = 3600 and 22 x 12 x 15 = 3960
// are L4, while 22 x 12 x 12 = 3168 and 20 x 10 x 10 = 2000 have no class.
TEST(ExtraInputs, NonstandardSizeClasses) {
    struct Row {
        double l, w, h;
        std::string_view text;
    };
    for (const Row& r : {Row{25, 10, 10, "L1"}, Row{30, 10, 10, "L1"}, Row{30.01, 1, 1, "L2"},
                         Row{20, 15, 12, "L4"}, Row{20, 10, 10, "N/A"}, Row{22, 12, 15, "L4"},
                         Row{22, 12, 12, "N/A"}}) {
        // The sides are streamed into the message because a failure would otherwise show two class
        // names without the piece they belong to.
        EXPECT_EQ(nonstandardSize(r.l, r.w, r.h).text, r.text) << r.l << "x" << r.w << "x" << r.h;
    }
}

TEST(PeakSeason, OnlyShownNonZeroPricesInTheSeasonMove) {
    // Both ends of the 2021 season belong to it: October 3 and December 25 are in, and the days
    // just outside them are out.
    EXPECT_FALSE(inPeakSeason(day(10, 2, 2021)));
    EXPECT_TRUE(inPeakSeason(day(10, 3, 2021)));
    EXPECT_TRUE(inPeakSeason(day(12, 25, 2021)));
    EXPECT_FALSE(inPeakSeason(day(12, 26, 2021)));
    // The raised price keeps the shape of the others: three decimals, justified as it was.
    EXPECT_EQ(peakAdjusted("     7.350", 7.35, 0.75), "     8.100");
    EXPECT_EQ(peakAdjusted("52.460", 52.46, 0.75), "53.210");
    // The shown text decides as well as the number. A field that reads "-.--" or "N/A" stays as it
    // is even though the price passed with it is 7.35.
    EXPECT_EQ(peakAdjusted("-.--", 7.35, 0.75), "-.--");
    EXPECT_EQ(peakAdjusted("N/A", 7.35, 0.75), "N/A");
    // A price of zero is not raised, so a free item does not turn into 0.750. An adjustment of
    // zero likewise returns the text untouched.
    EXPECT_EQ(peakAdjusted("0.000", 0, 0.75), "0.000");
    EXPECT_EQ(peakAdjusted("7.350", 7.35, 0), "7.350");
}

// Helpers that read the rated query's list of extras and type a parcel's size. They are static so
// that the steps, mostly lambdas without a capture, can call them with just the desk.
class ExtrasWindow : public OptionWindowTest {
  protected:
    // The extras item codes and fees of the last rating.
    static std::vector<std::pair<int, double>> items(Desk& d) {
        std::vector<std::pair<int, double>> out;
        const TYPRTQUERYDATA& q = d.query().group();
        // O_EXTRACOUNT says how many entries of the two parallel arrays belong to the last rating,
        // so the loop stops there. The code and the fee at one index make one pair.
        for (int i = 0; i < q.O_EXTRACOUNT; ++i) {
            out.emplace_back(+q.O_EXTRACODE[i], +q.O_EXTRARATE[i]);
        }
        return out;
    }
    static bool listed(Desk& d, int item) {
        for (const auto& [code, fee] : items(d)) {
            if (code == item) {
                return true;
            }
        }
        return false;
    }
    // Returns the fee of the first entry with this code, or -1 when there is none. A check against
    // a real fee therefore also fails when the item is missing.
    static double fee(Desk& d, int item) {
        for (const auto& [code, f] : items(d)) {
            if (code == item) {
                return f;
            }
        }
        return -1;
    }
    // Types the three sides as a user would, so the window's own handling runs. Callers look at
    // the result in their next step, once the window has handled the entries.
    static void enterSize(Desk& d, const char* l, const char* w, const char* h) {
        EXPECT_TRUE(win::user::enter(d.window(), "?DIM:LENGTH", l));
        EXPECT_TRUE(win::user::enter(d.window(), "?DIM:WIDTH", w));
        EXPECT_TRUE(win::user::enter(d.window(), "?DIM:HEIGHT", h));
    }
};

// The engine prices the fee from 04-03-2022; the window asks for it from 01-09-2022.
TEST_F(ExtrasWindow, ALongParcelToTheDduCarriesItsNonstandardFee) {
    run(day(5, 2, 2022),
        {[](Desk& d) {
             // The main tab is chosen before its sub-tab, and the entry radio is left to the next
             // step, after the window has acted on both.
             tab(d, "?SHEETCOMMERCIAL", 6);
             tab(d, "?SHEETPS", 2);
         },
         [](Desk& d) { radio(d, "?OPT_C_PS_DST:ENTRY", 3); },
         [](Desk& d) { enterSize(d, "25", "10", "10"); },
         [](Desk& d) {
             const win::Window& w = d.window();
             EXPECT_TRUE(w.shown("?DIM:NONSTDFEE"));
             EXPECT_EQ(w.text("?DIM:NONSTDFEE"), "L1");
             const TYPRTQUERYDATA& q = d.query().group();
             // The fee reaches the engine in three parts that have to agree: the indicator bit,
             // the batch switch and the mask. For L1 at the DDU the mask is group 0, column 3,
             // which is 1 << 3.
             EXPECT_EQ(q.I_EXSVC_INPUTINDICATORS & kNonstandardFeeBit, kNonstandardFeeBit);
             EXPECT_EQ(q.I_EXSVC_DMQPCALC, 1);
             EXPECT_EQ(+q.I_EXSVC_NSTDFEE_TRCKPLS, 1 << 3);
             // The fee must not leak into the typed amounts, neither in the query nor in the
             // fields on screen, so all four stay at zero.
             EXPECT_EQ(+q.I_EXSVC_DECLAREDVALUE, 0);
             EXPECT_EQ(+q.I_EXSVC_CODAMOUNT, 0);
             EXPECT_EQ(w.value("?REXSVC:DECLAREDVALUE").real(), 0);
             EXPECT_EQ(w.value("?REXSVC:CODAMOUNT").real(), 0);
             EXPECT_TRUE(rated(d));
             EXPECT_TRUE(listed(d, 54));
             EXPECT_EQ(fee(d, 54), 2.00);
             // The postage leaves the listed fee out: the Postage box says to add it.
             EXPECT_TRUE(w.shown("?PRMP:POSTAGE:TOADD"));
             EXPECT_EQ(w.text("?PRMP:POSTAGE:TOADD"),
                       "Add 2.000 nonstandard fee (in Extras) to the Postage");
             // Changing only the size to 20 x 15 x 12 moves the piece from L1 to L4. In the next
             // step item 62 at 15.00 has to take the place of item 54, not join it.
             enterSize(d, "20", "15", "12");
         },
         [](Desk& d) {
             EXPECT_EQ(d.window().text("?DIM:NONSTDFEE"), "L4");
             EXPECT_FALSE(listed(d, 54));
             EXPECT_EQ(fee(d, 62), 15.00);
             // This size has no class, so the next step expects the indicator bit, the listed fee
             // and the reminder beside the postage all to go again.
             enterSize(d, "20", "10", "10");
         },
         [](Desk& d) {
             EXPECT_EQ(d.window().text("?DIM:NONSTDFEE"), "N/A");
             EXPECT_EQ(d.query().group().I_EXSVC_INPUTINDICATORS & kNonstandardFeeBit, 0);
             EXPECT_FALSE(listed(d, 62));
             EXPECT_FALSE(d.window().shown("?PRMP:POSTAGE:TOADD"));
         }});
}

TEST_F(ExtrasWindow, TheSameParcelAsPriorityMailAndBeforeTheFee) {
    // The two dates lie on either side of the day the window starts asking for the fee. On the
    // later one L1 goes in column 1, so the mask is 1 << 1 = 2. On the earlier one the mask is 0,
    // no item 52 is listed and the class is not shown.
    for (auto [date, expected] :
         {std::pair{day(5, 2, 2022), 1 << 1}, std::pair{day(12, 31, 2021), 0}}) {
        run(date, {[](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 3); },
                   [](Desk& d) { enterSize(d, "25", "10", "10"); },
                   [expected = expected](Desk& d) {
                       EXPECT_EQ(+d.query().group().I_EXSVC_NSTDFEE_TRCKPLS, expected);
                       EXPECT_EQ(listed(d, 52), expected != 0);
                       EXPECT_EQ(d.window().shown("?DIM:NONSTDFEE"), expected != 0);
                   }});
    }
}

// One session runs through allowed and refused mixes, and each step starts from the boxes the step
// before left ticked. Moving or dropping a click changes what the later steps expect.
TEST_F(ExtrasWindow, ServicesGoTogetherOrAreRefused) {
    run(day(3, 1, 2022),
        {[](Desk& d) {
             click(d, "?BEXSVC:CERTIFIED");
             click(d, "?BEXSVC:RETRECEIPT:PAPER");
         },
         [](Desk& d) {
             EXPECT_TRUE(rated(d)) << d.window().text("?PROMPT:ERRMSG");
             // 1024 is the certified box and 16 the paper receipt: once the certified box is
             // cleared further down, 16 alone remains.
             EXPECT_EQ(+d.query().group().I_EXSVC_INPUTINDICATORS, 1024 | 16);
             EXPECT_TRUE(listed(d, 41));
             EXPECT_TRUE(listed(d, 37));
             // Registered is added to certified mail and its receipt, a mix that must end without
             // a rating and with the error shown in both places.
             click(d, "?BEXSVC:REGISTERED");
         },
         [](Desk& d) {
             EXPECT_FALSE(rated(d));
             EXPECT_NE(d.window().text("?PROMPT:ERRMSG"), "");
             EXPECT_TRUE(d.window().shown("?PROMPT:ERRORTOP"));
             // This button clears the certified and registered boxes but leaves the receipt
             // ticked, which sets up the next refusal.
             click(d, "?BTN:EXTSVC:RESET2");
         },
         // A receipt left alone is not sold with Priority Mail: said, not
         // dropped.
         [](Desk& d) {
             EXPECT_FALSE(rated(d));
             EXPECT_EQ(+d.query().group().I_EXSVC_INPUTINDICATORS, 16);
             EXPECT_NE(d.window().text("?PROMPT:ERRMSG").find("Return Receipt"), std::string::npos);
             click(d, "?BEXSVC:INSURED");
             click(d, "?BTN:EXSVC:DECLVAL:200");
         },
         // Insured up to $500 takes no receipt: the ticked receipt is named.
         [](Desk& d) {
             EXPECT_EQ(d.window().value("?REXSVC:DECLAREDVALUE").real(), 200);
             EXPECT_EQ(+d.query().group().I_EXSVC_DECLAREDVALUE, 200);
             EXPECT_FALSE(rated(d));
             EXPECT_NE(d.window()
                           .text("?PROMPT:ERRMSG")
                           .find("does not allow adding the Return Receipt service"),
                       std::string::npos)
                 << d.window().text("?PROMPT:ERRMSG");
             EXPECT_TRUE(d.window().shown("?PROMPT:ERRORTOP"));
             // Raising the declared value from 200 to 5000 is the only change, and it turns the
             // refusal into a rating that lists both the insurance and the receipt.
             click(d, "?BTN:EXSVC:DECLVAL:5000");
         },
         [](Desk& d) {
             EXPECT_TRUE(rated(d)) << d.window().text("?PROMPT:ERRMSG");
             EXPECT_TRUE(listed(d, 44));
             EXPECT_TRUE(listed(d, 37));
             // Another box is ticked just before the reset, so the reset has insurance, a receipt,
             // special handling and a declared value to clear.
             click(d, "?BEXSVC:SPECIALHANDLING:FRAGILE");
             click(d, "?BTN:EXTSVC:RESETALL");
         },
         [](Desk& d) {
             const win::Window& w = d.window();
             // The loop walks the services table rather than a list of names kept here, so a
             // service added to that table is covered as well.
             for (const ExtraService& s : extraServices()) {
                 EXPECT_EQ(w.value(s.check).toLong(), 0) << s.check;
             }
             EXPECT_EQ(w.value("?REXSVC:DECLAREDVALUE").real(), 0);
             EXPECT_EQ(+d.query().group().I_EXSVC_INPUTINDICATORS, 0);
             EXPECT_FALSE(listed(d, 44));
             EXPECT_FALSE(listed(d, 37));
         }});
}

// The group depends on both the date and the tab. It is disabled in 2015 whatever is ticked. In
// 2022 moving to tab 11 disables it and also clears the certified box, so no hidden choice stays
// behind, and tab 7 enables it again.
TEST_F(ExtrasWindow, TheGroupIsOfferedWhereServicesApply) {
    run(day(3, 1, 2015), {[](Desk& d) { EXPECT_TRUE(d.window().disabled("?GRP:EXTRASERVICES")); }});
    run(day(3, 1, 2022), {[](Desk& d) {
                              EXPECT_FALSE(d.window().disabled("?GRP:EXTRASERVICES"));
                              click(d, "?BEXSVC:CERTIFIED");
                          },
                          [](Desk& d) { tab(d, "?SHEETCOMMERCIAL", 11); },
                          [](Desk& d) {
                              const win::Window& w = d.window();
                              EXPECT_TRUE(w.disabled("?GRP:EXTRASERVICES"));
                              EXPECT_EQ(w.value("?BEXSVC:CERTIFIED").toLong(), 0);
                              EXPECT_FALSE(w.shown("?PRMP:T3:QUERYSTRING"));
                              EXPECT_TRUE(w.disabled("?BTNCOPYQUERYSTRING"));
                              tab(d, "?SHEETCOMMERCIAL", 7);
                          },
                          [](Desk& d) {
                              EXPECT_FALSE(d.window().disabled("?GRP:EXTRASERVICES"));
                              EXPECT_TRUE(d.window().shown("?PRMP:T3:QUERYSTRING"));
                          }});
}

TEST_F(ExtrasWindow, TheCopyButtonPutsTheQueryTextOnTheClipboard) {
    run(day(3, 1, 2022), {[this](Desk& d) {
                              // The clipboard has to start empty, or text already there could be
                              // taken for the button's work.
                              EXPECT_EQ(hooks.clipboard(), "");
                              click(d, "?BTNCOPYQUERYSTRING");
                          },
                          [this](Desk& d) {
                              EXPECT_EQ(hooks.clipboard(),
                                        rt::clip(d.window().text("?PRMP:T3:QUERYSTRING")));
                              // Without this check the test would also pass if the query text and
                              // the clipboard were both empty.
                              EXPECT_NE(hooks.clipboard(), "");
                          }});
}

// In the peak season the shown prices rise by the table's amount; the query keeps its own.
TEST_F(ExtrasWindow, PeakSeasonRaisesTheShownPricesNotTheQuery) {
    run(day(11, 15, 2021),
        {[](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 4); },
         [](Desk& d) {
             // The assertion ends the step when nothing was rated, since the prices compared below
             // would then mean nothing.
             ASSERT_TRUE(rated(d));
             const double postage = d.query().GetPostage();
             // The 0.75 is added to the query's own number before formatting. That shows the raise
             // lives in the displayed text while GetPostage still returns the lower price.
             EXPECT_EQ(d.window().text("?SPOSTAGE"), rt::clip(rt::format(postage + 0.75, "N10.3")));
             EXPECT_EQ(d.window().text("?SPERPIECERESULT"),
                       rt::clip(rt::format(d.query().GetPerPiecePostage() + 0.75, "N10.3")));
         }});
    // December 26 is the first day after the season, so the shown postage must equal the query's
    // own text with nothing added.
    run(day(12, 26, 2021), {[](Desk& d) { radio(d, "?OPT_C_PM:PIECE", 4); },
                            [](Desk& d) {
                                ASSERT_TRUE(rated(d));
                                EXPECT_EQ(d.window().text("?SPOSTAGE"), d.query().FormatPostage());
                            }});
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

namespace qm::tariffdesk::options::test {
namespace {

// What a person reads for a control: the prompts on its line of its group, then its own text.
std::string readFor(const win::Window& w, win::ControlId id) {
    const win::Control& c = w.control(id);
    std::string read;
    // Prompts are joined in the order the group holds its children, not sorted by column, with a
    // space after each.
    for (win::ControlId p : w.children(c.parent)) {
        const win::Control& o = w.control(p);
        // A prompt counts when it is shown, on the same line and to the left of the control. The
        // test for row >= 0 keeps out controls without a line, which would otherwise match each
        // other by sharing a negative row.
        if (o.kind == win::ControlKind::Prompt && o.cell.row == c.cell.row && o.cell.row >= 0 &&
            o.cell.column < c.cell.column && w.shown(p)) {
            read += o.text + " ";
        }
    }
    return read + c.text;
}

// Blanks and dots do not count as words, so a box captioned only with a dotted leader such as "
// ... " is treated as having no caption.
bool hasWords(const std::string& s) {
    return s.find_first_not_of(" .") != std::string::npos;
}

TEST_F(ExtrasWindow, EveryServiceBoxReadsAsItsOwnService) {
    run(day(3, 1, 2022), {[](Desk& d) {
            const win::Window& w = d.window();
            std::set<std::string> seen;
            for (const ExtraService& s : extraServices()) {
                const std::string read = readFor(w, w.id(s.check));
                EXPECT_TRUE(hasWords(read)) << s.check << " reads \"" << read << "\"";
                // insert reports false in second when the text is already in the set, which means
                // two boxes read the same to the user.
                EXPECT_TRUE(seen.insert(read).second) << s.check << " reads as another: " << read;
            }
            // The count is fixed on purpose: adding or removing a service means changing this
            // number too.
            EXPECT_EQ(seen.size(), 15u);
        }});
}

// The two "Reset Group" buttons look alike: each stands on a line of the group it clears, and
// clears every box on that line.
TEST_F(ExtrasWindow, EachResetGroupButtonStandsBesideTheGroupItClears) {
    for (const char* button : {"?BTN:EXTSVC:RESET1", "?BTN:EXTSVC:RESET2"}) {
        SCOPED_TRACE(button);
        run(day(3, 1, 2022), {[button](Desk& d) {
                                  EXPECT_EQ(d.window().text(button), "Reset Group");
                                  for (const ExtraService& s : extraServices()) {
                                      // The boxes are set directly and all at once, not clicked
                                      // one by one, so that every box on the button's line has a
                                      // tick to lose.
                                      d.window().setValue(s.check, 1);
                                  }
                                  click(d, button);
                              },
                              [button](Desk& d) {
                                  const win::Window& w = d.window();
                                  const win::Control& b = w.control(button);
                                  int besideIt = 0;
                                  for (const ExtraService& s : extraServices()) {
                                      const win::Control& c = w.control(s.check);
                                      // The boxes a button should clear are found by position,
                                      // with the same parent and the same line, and not by name.
                                      // Moving a box or a button in the layout therefore changes
                                      // what is expected here.
                                      if (c.parent == b.parent && c.cell.row == b.cell.row) {
                                          ++besideIt;
                                          EXPECT_EQ(w.value(s.check).toLong(), 0) << s.check;
                                      }
                                  }
                                  // If no box stood on the button's line, the loop would check
                                  // nothing and still pass.
                                  EXPECT_GT(besideIt, 0);
                              }});
    }
}

}  // namespace
}  // namespace qm::tariffdesk::options::test

// GazetteDesk driven headless against the rate engine's own code on a small rate file whose
// prices name their cell: (rate case - 20) * 100 + column * 10 + key / 1000, so 810.509 is
// RATE028, the table's first price column, key 509. Each price line, the chain that stops at
// a failing line, the effective-date choices and the command line, the calendar and its
// earliest date, the dates that change the option groups, and the In-County routines.

#include <gtest/gtest.h>

#include <cstdio>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/gazettedesk/gazettedesk_window.hpp"
#include "kit/desktop/date_texts.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/user.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_cases.hpp"

namespace qm::calculators {
namespace {

using namespace gazettedesk;
using testing::CalculatorRun;
using testkit::FixtureTable;

std::string price(int rc, int column, int key) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", (rc - 20) * 100 + column * 10 + key / 1000.0);
    return text;
}

FixtureTable table(const char* name, const char* key, std::vector<std::string> columns,
                   std::vector<int> keys) {
    FixtureTable t{name, {"RTTBLCODE", key}, {}};
    t.columns.insert(t.columns.end(), columns.begin(), columns.end());
    for (int rc = 25; rc <= 28; ++rc) {
        for (int k : keys) {
            std::vector<std::string> row{testkit::rateCaseId(rc), std::to_string(k)};
            for (int c = 1; c <= static_cast<int>(columns.size()); ++c) {
                row.push_back(price(rc, c, k));
            }
            t.rows.push_back(row);
        }
    }
    return t;
}

std::vector<FixtureTable> periodicalsTables() {
    return {
        table("PERIOD$InCountyPerPiece", "PRESORT",
              {"POSTAGE::AUTOM:LETTER", "POSTAGE::AUTOM:FLAT", "POSTAGE::NONAUTOM:PIECE"},
              {501, 502, 503, 508, 509}),
        table("PERIOD$PerPound", "ENTRY:ZONE",
              {"POSTAGE::REGULAR:ADVERTISING", "POSTAGE::REGULAR:EDITORIAL",
               "POSTAGE::SCIAG:ADVERTISING", "POSTAGE::SCIAG:EDITORIAL"},
              {327, 303, 304, 305, 306, 307, 308, 309, 603, 604, 611}),
        // No row of sort 510.
        table("PERIOD$PerPiece", "PRESORT",
              {"POSTAGE::LETTER:BARCODED", "POSTAGE::LETTER:NONBARCODED",
               "POSTAGE::MACHFLT:BARCODED", "POSTAGE::MACHFLT:NONBARCODED",
               "POSTAGE::NONMCHFLT:BARCODED", "POSTAGE::NONMCHFLT:NONBARCODED", "POSTAGE::PARCEL"},
              {509, 513, 514, 501, 502, 503}),
        table("PERIOD$019$PerBundle", "PRESORT",
              {"POSTAGE::CARRIERROUTE", "POSTAGE::5DIGIT", "POSTAGE::SCF:3DIGIT", "POSTAGE::ADC",
               "POSTAGE::MIXEDADC"},
              {519, 520, 509, 518, 513, 514}),
        table(
            "PERIOD$019$PerContainer", "ENTRY",
            {"POSTAGE::PALLET:CARRIERROUTE", "POSTAGE::PALLET:5DIGIT", "POSTAGE::PALLET:SCF:3DIGIT",
             "POSTAGE::PALLET:ADC", "POSTAGE::PALLET:MIXEDADC", "POSTAGE::TRAYSACK:CARRT:5DIGIT",
             "POSTAGE::TRAYSACK:SCF:3DIGIT", "POSTAGE::TRAYSACK:ADC", "POSTAGE::TRAYSACK:MIXEDADC"},
            {601, 602, 603, 604, 611}),
    };
}

struct Tables {
    static std::vector<FixtureTable> tables() { return periodicalsTables(); }
};

class GazetteDesk : public testkit::RateFileSuite<Tables> {
  protected:
    // A run with the window's arguments; the calendar answers calendarAnswer.
    struct Desk {
        explicit Desk(std::vector<std::string> arguments = {})
            : run(true, std::move(arguments)),
              window(run.context(), [this](int32_t) { return calendarAnswer; }) {}
        CalculatorRun run;
        int32_t calendarAnswer = 0;
        GazetteDeskWindow window;
        rt::HookRecorder hooks;
    };
};

TEST_F(GazetteDesk, PricesEveryLineOfTheJuly2022RateCase) {
    Desk d({"EffDateOption=2"});
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(d.window.mailingDate(), testkit::effectiveDate(28));
        EXPECT_EQ(w.text(kDatePrompt), "Date of mailing = Jul 10, 2022 ");
        EXPECT_EQ(w.text(kRateCasePrompt), "Using Rate Case of 07/10/2022 (RATE028)");
        EXPECT_EQ(w.caption(),
                  "Quillmark's GazetteDesk (2020-11-06) -- Supports Rate Case of Jul 10, 2022");
        // In-County: automation letter, 5-Digit, DDU.
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 1, 509));
        EXPECT_NE(w.text(kInCountyPoundPrice), "N/A");
        // Outside county: barcoded letter, 5-Digit (FSS is gone since 2017), DDU, advertising.
        EXPECT_EQ(w.text(kPiecePrice), price(28, 1, 509));
        EXPECT_EQ(w.text(kPoundPrice), price(28, 1, 604));
        // A firm bundle in a carrier route container; a carrier route pallet at the DDU; a
        // carrier route / 5-digit tray at the DDU, whose price the engine fixes.
        EXPECT_EQ(w.text(kBundlePrice), price(28, 1, 519));
        EXPECT_EQ(w.text(kPalletPrice), price(28, 1, 604));
        EXPECT_EQ(w.text(kTrayPrice), "1.434");
        EXPECT_FALSE(w.text(kInCountyQuery).empty());
        EXPECT_EQ(w.text(kInCountyQuery).find('$'), std::string::npos);
        EXPECT_FALSE(w.shown(kErrorLabel));
        EXPECT_EQ(w.text(kErrorPrompt), "");
    });
    d.run.step([&](win::Window& w) {
        // Editorial science of agriculture flats, nonbarcoded, at zone 3 from origin.
        ASSERT_TRUE(win::user::click(w, radio(kMailPiece, 2)));
        ASSERT_TRUE(win::user::click(w, kFlatNonbarcoded));
        ASSERT_TRUE(win::user::click(w, radio(kAgriculture, 2)));
        ASSERT_TRUE(win::user::click(w, radio(kAdvertising, 2)));
        ASSERT_TRUE(win::user::click(w, radio(kEntryZone, 7)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kPiecePrice), price(28, 4, 509));  // machinable, nonbarcoded
        EXPECT_EQ(w.text(kPoundPrice), price(28, 4, 303));  // science of agriculture editorial
        ASSERT_TRUE(win::user::click(w, kFlatNonmachinable));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kPiecePrice), price(28, 6, 509));
        ASSERT_TRUE(win::user::click(w, radio(kTrayLevel, 2)));
    });
    d.run.step([&](win::Window& w) { EXPECT_EQ(w.text(kTrayPrice), price(28, 7, 604)); });
    EXPECT_EQ(d.run.run(d.window), win::Level::Benign);
    EXPECT_TRUE(d.run.ui().problems().empty());
}

TEST_F(GazetteDesk, AFailingLineStopsTheLinesAfterIt) {
    Desk d({"EffDateOption=3"});
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(d.window.mailingDate(), testkit::effectiveDate(27));
        EXPECT_EQ(w.text(kPiecePrice), price(27, 1, 509));
        // 3-Digit has no row for outside-county pieces.
        ASSERT_TRUE(win::user::click(w, radio(kPieceLevel, 3)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kPiecePrice), "N/A");
        EXPECT_EQ(w.text(kPoundPrice), "N/A");
        EXPECT_EQ(w.text(kBundlePrice), "N/A");
        EXPECT_EQ(w.text(kPalletPrice), "N/A");
        EXPECT_EQ(w.text(kTrayPrice), "N/A");
        EXPECT_EQ(w.text(kBundleQuery), "");
        EXPECT_EQ(w.text(kErrorPrompt).rfind("ERR Piece: ", 0), 0u) << w.text(kErrorPrompt);
        EXPECT_TRUE(w.shown(kErrorLabel));
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(27, 1, 509));
        ASSERT_TRUE(win::user::click(w, radio(kPieceLevel, 2)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kPalletPrice), price(27, 1, 604));
        EXPECT_FALSE(w.shown(kErrorLabel));
        EXPECT_EQ(w.text(kErrorPrompt), "");
    });
    d.run.run(d.window);
    EXPECT_TRUE(d.run.ui().problems().empty());
}

// A date without a rate case fails the In-County line, and so every line: each price and
// each rate-case value reads "N/A", the failure text and the banner say why; the next date
// that has one prices again and takes the banner away.
TEST_F(GazetteDesk, ADateWithoutARateCaseShowsTheFailure) {
    Desk d;
    d.run.step([&](win::Window& w) {
        d.calendarAnswer = rt::date(6, 1, 2015);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(d.window.mailingDate(), rt::date(6, 1, 2015));
        EXPECT_EQ(w.choice(kEffDate), 6);
        EXPECT_EQ(w.text(kDatePrompt), "Date of mailing = June 1, 2015 ");
        EXPECT_EQ(w.text(kRateCasePrompt), "No supported rate case for 06/01/2015");
        for (const char* shown :
             {kInCountyPiecePrice, kInCountyPoundPrice, kPiecePrice, kPoundPrice, kBundlePrice,
              kPalletPrice, kTrayPrice, kRideAlongPiece, kRideAlongFirm, kNonAdvert, kFsim,
              kDduDiscount, kPreferred}) {
            EXPECT_EQ(w.text(shown), "N/A") << shown;
        }
        EXPECT_TRUE(w.text(kErrorPrompt).starts_with("ERR In-County: Error #2: "))
            << w.text(kErrorPrompt);
        // The code stays, and the line says what to do.
        EXPECT_TRUE(w.text(kErrorPrompt)
                        .ends_with(" No periodicals rate case serves this mailing date: choose "
                                   "another date."))
            << w.text(kErrorPrompt);
        EXPECT_TRUE(w.shown(kErrorLabel));
        EXPECT_EQ(w.text(kPieceQuery), "");
        ASSERT_TRUE(win::user::click(w, radio(kEffDate, 2)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 1, 509));
        EXPECT_EQ(w.text(kPiecePrice), price(28, 1, 509));
        EXPECT_NE(w.text(kRideAlongPiece), "N/A");
        EXPECT_NE(w.text(kPreferred), "N/A");
        EXPECT_EQ(w.text(kErrorPrompt), "");
        EXPECT_FALSE(w.shown(kErrorLabel));
    });
    d.run.run(d.window);
    EXPECT_TRUE(d.hooks.messages().empty());
    EXPECT_TRUE(d.run.ui().problems().empty());
}

// "Today" on a day that no rate case serves rates on the newest rate case and says so; on a
// day one serves it rates on the day. A date after the last day rated picked in the calendar
// is refused, and the date in force stays.
constexpr const char* kLateRefusal =
    "Date cannot be later than 11-22-2023. Mailing dates from 01-26-2014 to 11-22-2023 are rated.";

TEST_F(GazetteDesk, TodayAfterEveryRateCaseOpensOnTheNewest) {
    struct Row {
        int32_t today;
        int32_t mailing;
        const char* line;
    };
    for (const Row& r : {Row{rt::date(12, 16, 2026), testkit::effectiveDate(28),
                             "Today is after the newest rate case; using Jul 10, 2022 (RATE028)"},
                         Row{rt::date(3, 1, 2023), rt::date(3, 1, 2023),
                             "Using Rate Case of 07/10/2022 (RATE028)"}}) {
        const rt::FixedNow now(r.today, rt::timeOf(9, 0));
        Desk d;
        d.run.step([&](win::Window& w) {
            EXPECT_EQ(d.window.mailingDate(), r.mailing);
            EXPECT_EQ(w.text(kRateCasePrompt), r.line);
            EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 1, 509));
            EXPECT_FALSE(w.shown(kErrorLabel));
            d.calendarAnswer = rt::date(12, 1, 2026);
            ASSERT_TRUE(win::user::click(w, kCalendar));
        });
        d.run.step([&](win::Window& w) {
            EXPECT_EQ(d.window.mailingDate(), r.mailing);
            EXPECT_EQ(w.choice(kEffDate), 1);
            EXPECT_EQ(w.text(kRateCasePrompt), r.line);
            EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 1, 509));
            EXPECT_FALSE(w.shown(kErrorLabel));
        });
        d.run.run(d.window);
        EXPECT_TRUE(d.run.ui().problems().empty());
        ASSERT_EQ(d.hooks.messages().size(), 1u);
        EXPECT_EQ(d.hooks.messages()[0].text, kLateRefusal);
    }
}

// The choices 2 to 5 are the four newest rate cases, captioned from their dates, each rating
// on its effective date.
TEST_F(GazetteDesk, TheRateCaseChoicesAreTheNewestFourCaptionedByTheirDates) {
    struct Case {
        int choice;
        const char* caption;
        int rateCase;
    };
    const Case cases[] = {{2, "Jul 2022 Rate", 28},
                          {3, "Jan 2022 Rate", 27},
                          {4, "Aug 2021 Rate", 26},
                          {5, "Jan 2021 Rate", 25}};
    Desk d;
    for (const Case& c : cases) {
        d.run.step([c](win::Window& w) {
            EXPECT_EQ(w.text(radio(kEffDate, c.choice)), c.caption);
            ASSERT_TRUE(win::user::click(w, radio(kEffDate, c.choice)));
        });
        d.run.step([&d, c](win::Window& w) {
            EXPECT_EQ(d.window.mailingDate(), testkit::effectiveDate(c.rateCase)) << c.caption;
            EXPECT_EQ(w.text(kRateCasePrompt),
                      "Using Rate Case of " +
                          desktop::pictureDate(testkit::effectiveDate(c.rateCase), "@D2") + " (" +
                          testkit::rateCaseId(c.rateCase) + ")");
        });
    }
    d.run.step([](win::Window& w) { win::user::closeBox(w); });
    d.run.run(d.window);
    EXPECT_EQ(d.run.ui().problems(), std::vector<std::string>{});
}

// A date outside the days the engine rates is refused, early or late, with the range named,
// and the mailing date, its choice and the prices stay; the next good date is taken.
TEST_F(GazetteDesk, TheCalendarRefusesDatesOutsideTheRatedDays) {
    Desk d({"EffDateOption=4"});
    const auto unchanged = [&](win::Window& w, int32_t date, int choice, const char* caption) {
        EXPECT_EQ(d.window.mailingDate(), date);
        EXPECT_EQ(w.choice(kEffDate), choice);
        EXPECT_EQ(w.text(kCalendarRadio), caption);
        EXPECT_NE(w.text(kInCountyPiecePrice), "N/A");
        EXPECT_FALSE(w.shown(kErrorLabel));
    };
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(d.window.mailingDate(), testkit::effectiveDate(26));
        d.calendarAnswer = rt::date(1, 25, 2014);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    d.run.step([&](win::Window& w) {
        unchanged(w, testkit::effectiveDate(26), 4, " Other date");
        d.calendarAnswer = rt::date(11, 23, 2023);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    d.run.step([&](win::Window& w) {
        unchanged(w, testkit::effectiveDate(26), 4, " Other date");
        d.calendarAnswer = rt::date(11, 22, 2023);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    d.run.step([&](win::Window& w) {
        // A calendar date: its choice reads the date it holds.
        unchanged(w, rt::date(11, 22, 2023), 6, " 11/22/2023");
        EXPECT_EQ(w.text(kRateCasePrompt), "Using Rate Case of 07/10/2022 (RATE028)");
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 1, 509));
        d.calendarAnswer = rt::date(12, 1, 2026);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    d.run.step([&](win::Window& w) {
        unchanged(w, rt::date(11, 22, 2023), 6, " 11/22/2023");
        d.calendarAnswer = testkit::dateIn(27);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    d.run.step([&](win::Window& w) { unchanged(w, testkit::dateIn(27), 6, " 01/30/2022"); });
    d.run.run(d.window);
    const auto boxes = d.hooks.messages();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Unsupported Mailing Date");
    EXPECT_EQ(boxes[0].text,
              "Date cannot be earlier than 01-26-2014. Mailing dates from 01-26-2014 to "
              "11-22-2023 are rated.");
    EXPECT_EQ(boxes[1].text, kLateRefusal);
    EXPECT_EQ(boxes[2].text, kLateRefusal);
}

// The real calendar: a date typed into its Go To box meets the same range as a day clicked.
TEST_F(GazetteDesk, TheCalendarsGoToBoxMeetsTheRatedDays) {
    CalculatorRun run(true, {"EffDateOption=4"});
    GazetteDeskWindow window(run.context());
    rt::HookRecorder hooks;
    const auto goTo = [&run](std::string typed) {
        run.step([](win::Window& w) { ASSERT_TRUE(win::user::click(w, kCalendar)); });
        run.ui().then("Calendar",
                      [](win::Window& c) { EXPECT_TRUE(win::user::click(c, "?GoToButton")); });
        run.ui().then("Go To Date", [typed](win::Window& g) {
            EXPECT_TRUE(win::user::type(g, "?GoToDate", typed));
            EXPECT_TRUE(win::user::click(g, "?GoButton"));
        });
        run.ui().then("Calendar", [](win::Window& c) { win::user::click(c, "?SelectButton"); });
    };
    goTo("11/23/2023");
    run.step([&](win::Window& w) {
        EXPECT_EQ(window.mailingDate(), testkit::effectiveDate(26));
        EXPECT_EQ(w.choice(kEffDate), 4);
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].text, kLateRefusal);
    });
    goTo("11/22/2023");
    run.step([&](win::Window& w) {
        EXPECT_EQ(window.mailingDate(), rt::date(11, 22, 2023));
        EXPECT_EQ(w.choice(kEffDate), 6);
        EXPECT_EQ(w.text(kCalendarRadio), " 11/22/2023");
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 1, 509));
        EXPECT_EQ(hooks.messages().size(), 1u);
        win::user::closeBox(w);
    });
    run.run(window);
    EXPECT_EQ(run.ui().problems(), std::vector<std::string>{});
}

// TariffDesk hands over its mailing date itself: GazetteDesk opens on it, on the choice that
// stands for it or else on the calendar's, whatever number that choice has in TariffDesk.
TEST_F(GazetteDesk, AHandedMailingDateIsTheDateItOpensOn) {
    struct Case {
        std::vector<std::string> arguments;
        int32_t date;
        int choice;
    };
    const Case cases[] = {
        {{"CalledBy=5", "MailingDate=10/18/2020"}, rt::date(10, 18, 2020), 6},
        {{"MailingDate=01/17/2016"}, rt::date(1, 17, 2016), 6},
        {{"EffDateOption=5", "MailingDate=01/09/2022"}, testkit::effectiveDate(27), 3},
        {{"MailingDate=02/30/2021"}, 0, 1},  // no date: the choice of the tail, here Today
        // Outside the days rated: not taken, the choice of the tail.
        {{"EffDateOption=3", "MailingDate=11/23/2023"}, testkit::effectiveDate(27), 3},
        {{"EffDateOption=3", "MailingDate=01/25/2014"}, testkit::effectiveDate(27), 3},
        {{"MailingDate=11/22/2023"}, rt::date(11, 22, 2023), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        Desk d(c.arguments);
        d.run.step([&](win::Window& w) {
            EXPECT_EQ(w.choice(kEffDate), c.choice);
            if (c.date != 0) {
                EXPECT_EQ(d.window.mailingDate(), c.date);
            }
        });
        d.run.run(d.window);
    }
}

// A running calculator takes the date TariffDesk sends over the bridge, and says so.
TEST_F(GazetteDesk, ADateSentWhileItRunsIsTakenAndSaidToComeFromTariffDesk) {
    Desk d({"EffDateOption=2"});
    d.run.step([&](win::Window& w) {
        d.window.takeHandedText("MailingDate=08/29/2021");
        EXPECT_EQ(w.choice(kEffDate), 4);
        EXPECT_EQ(d.window.mailingDate(), testkit::effectiveDate(26));
        EXPECT_EQ(w.text(kDatePrompt), "Date of mailing = Aug 29, 2021 (TariffDesk's date)");
        d.window.takeHandedText("MailingDate=10/18/2020");
        EXPECT_EQ(w.choice(kEffDate), 6);
        EXPECT_EQ(w.text(kDatePrompt), "Date of mailing = October 18, 2020 (TariffDesk's date)");
        // Anything else changes nothing.
        for (const char* other : {"Show", "MailingDate=13/45/2020", "MailingDate=01/25/2014"}) {
            d.window.takeHandedText(other);
            EXPECT_EQ(d.window.mailingDate(), rt::date(10, 18, 2020)) << other;
        }
    });
    d.run.run(d.window);
}

TEST_F(GazetteDesk, DatesChangeTheContainerGroups) {
    struct Case {
        int32_t date;
        bool trayLevels;
        bool fss;
    };
    const Case cases[] = {
        {rt::date(1, 23, 2021), false, false},
        {rt::date(1, 24, 2021), true, false},
        {rt::date(1, 21, 2017), false, true},
        {rt::date(1, 22, 2017), false, false},
    };
    Desk d;
    for (const Case& c : cases) {
        d.run.step([&d, c](win::Window& w) {
            d.calendarAnswer = c.date;
            ASSERT_TRUE(win::user::click(w, kCalendar));
        });
        d.run.step([&d, c](win::Window& w) {
            EXPECT_EQ(d.window.mailingDate(), c.date);
            EXPECT_EQ(w.shown(kTrayLevel), c.trayLevels) << c.date;
            EXPECT_EQ(w.shown(kTraySackLevel), !c.trayLevels) << c.date;
            EXPECT_EQ(w.enabled(radio(kEntryZone, 3)), c.fss) << c.date;
            EXPECT_EQ(w.enabled(radio(kPalletLevel, 4)), c.fss) << c.date;
            EXPECT_EQ(w.text(radio(kBundleContainer, 2)), c.fss ? "FSS Facility" : "5-Digit");
        });
    }
    d.run.run(d.window);
    EXPECT_TRUE(d.run.ui().problems().empty());
}

TEST_F(GazetteDesk, TheOptionDateRoutineByRateCaseChoice) {
    Desk d({"EffDateOption=5"});  // Jan 2021: the day trays and sacks part
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(d.window.mailingDate(), testkit::effectiveDate(25));
        EXPECT_TRUE(w.shown(kTrayLevel));
        EXPECT_FALSE(w.shown(kTraySackLevel));
        EXPECT_TRUE(w.disabled(radio(kEntryZone, 3)));
        EXPECT_TRUE(w.disabled(radio(kPieceLevel, 1)));
        EXPECT_EQ(w.choice(kPieceLevel), 2);
        EXPECT_EQ(w.text(radio(kBundleContainer, 1)), "Carrier Route");
        EXPECT_EQ(w.text(radio(kBundleContainer, 2)), "5-Digit");
        // A sack: the same sorts, the sack's piece.
        ASSERT_TRUE(win::user::click(w, radio(kTrayLevel, 6)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.text(kTrayPrice), price(25, 7, 604));
        EXPECT_NE(w.text(kTrayQuery).find("346"), std::string::npos) << w.text(kTrayQuery);
    });
    d.run.run(d.window);
    EXPECT_TRUE(d.run.ui().problems().empty());
}

// Each option group says what it chooses.
TEST_F(GazetteDesk, EveryOptionGroupHasItsCaption) {
    Desk d({"EffDateOption=2"});
    d.run.step([&](win::Window& w) {
        size_t groups = 0;
        for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
            if (w.control(id).kind == win::ControlKind::Option) {
                ++groups;
                EXPECT_FALSE(w.control(id).text.empty()) << w.control(id).label;
            }
        }
        EXPECT_EQ(groups, 16u);
        EXPECT_EQ(w.control(kBundleLevel).text, "Bundle Level");
        EXPECT_EQ(w.control(kInCountyPresort).text, "Presort");
    });
}

TEST_F(GazetteDesk, WithinCountyRoutines) {
    Desk d({"EffDateOption=2"});
    d.run.step([&](win::Window& w) { ASSERT_TRUE(win::user::chooseTab(w, kSheet, 2)); });
    d.run.step([&](win::Window& w) {
        EXPECT_TRUE(d.window.inCounty());
        for (const char* hidden : {kMailPiece, kLetterNonbarcoded, kFlatNonbarcoded,
                                   kFlatNonmachinable, kAgriculture, kAdvertising}) {
            EXPECT_FALSE(w.shown(hidden)) << hidden;
        }
        // Automation cannot hold a parcel.
        EXPECT_TRUE(w.disabled(radio(kInCountyPiece, 3)));
        ASSERT_TRUE(win::user::click(w, radio(kAutomation, 2)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_TRUE(w.enabled(radio(kInCountyPiece, 3)));
        ASSERT_TRUE(win::user::click(w, radio(kInCountyPiece, 3)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.choice(kAutomation), 2);
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 3, 509));  // nonautomation piece
        ASSERT_TRUE(win::user::click(w, radio(kAutomation, 1)));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_EQ(w.choice(kInCountyPiece), 2);  // the parcel became a flat
        EXPECT_EQ(w.text(kInCountyPiecePrice), price(28, 2, 509));
        ASSERT_TRUE(win::user::chooseTab(w, kSheet, 1));
    });
    d.run.step([&](win::Window& w) {
        EXPECT_FALSE(d.window.inCounty());
        EXPECT_TRUE(w.shown(kMailPiece));
    });
    d.run.run(d.window);
    EXPECT_TRUE(d.run.ui().problems().empty());
}

}  // namespace
}  // namespace qm::calculators

// SectorDesk driven headless against the real zone library on a small zone data file built
// with the zone builder: the window at opening, legal and illegal ZIP Codes, zones and their
// legends, typing, the mailing date and its earliest day for the field and the calendar alike,
// the zone charts asked for.

#include <gtest/gtest.h>

#include "calculators/frame/testing/scripted_scale.hpp"
#include "calculators/sectordesk/sectordesk_window.hpp"
#include "calculators/sectordesk/tests/fixture_zones.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"
#include "testkit/labels.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::calculators {
namespace {

using namespace sectordesk;
using testing::CalculatorRun;
using testing::FixtureZones;
using testing::zoneFiles;

class SectorDesk : public ::testing::Test {
  protected:
    SectorDesk() : files(zoneFiles()), zones(*files.library) {}
    void SetUp() override {
        previousNow = rt::setNowSource([] { return rt::Moment{rt::date(3, 1, 2022), 100}; });
    }
    void TearDown() override { rt::setNowSource(previousNow); }

    sectorgrid::fixture::LoadedFiles files;
    FixtureZones zones;
    CalculatorRun run;
    int32_t calendarAnswer = 0;
    SectorDeskWindow desk{run.context(), zones, [this] { return calendarAnswer; }};
    rt::NowSource previousNow;
    rt::HookRecorder hooks;
};

// A mistyped label in the window's sources fails here instead of doing nothing.
TEST_F(SectorDesk, EveryLabelOfItsSourcesIsAControlOfTheWindow) {
    run.step([](win::Window& w) {
        EXPECT_EQ(testkit::labelsNotIn(w, {"calculators/sectordesk/sectordesk_window.cpp",
                                           "calculators/sectordesk/sectordesk_window.hpp"}),
                  std::vector<std::string>{});
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
}

TEST_F(SectorDesk, OpensOnTheDefaultOriginAndAnIllegalDestination) {
    run.step([&](win::Window& w) {
        EXPECT_EQ(w.caption(), "QMK SectorDesk (2019-08-01)");
        EXPECT_EQ(desk.mailingDate(), rt::date(3, 1, 2022));
        EXPECT_EQ(w.text(kDateText), "Mailing date: March 1, 2022");
        EXPECT_EQ(w.text(kForcePm), "Force PM/FCPS");
        EXPECT_EQ(w.text(kMatrixDate), "Zone Matrix Publication Date = August 1, 2019");
        EXPECT_EQ(w.value(kFromZip).text(), "60601");
        EXPECT_EQ(w.text(kFromCity), "CHICAGO, ST");
        EXPECT_EQ(w.fontColour(kFromCity), 0x008000);
        EXPECT_EQ(w.text(kFromChart), "Show/Print Zone Chart for ZIP 606");
        EXPECT_TRUE(w.enabled(kFromChart));
        EXPECT_EQ(w.text(kToCity), "*** 99999 IS NOT A LEGAL ZIP ***");
        EXPECT_EQ(w.fontColour(kToCity), 0x0000FF);
        EXPECT_EQ(w.text(kToChart), "99999 is not a legal ZIP");
        EXPECT_TRUE(w.disabled(kToChart));
        EXPECT_FALSE(w.shown(kResult));
        EXPECT_FALSE(w.text(kError).empty());
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_EQ(desk.signOnResult(), 0);
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST(SectorDeskWithoutZoneData, NoZipCodeIsCalledIllegalAndTheErrorNamesTheFile) {
    const rt::FixedNow now(rt::date(3, 1, 2022), 100);
    testkit::TempFolder empty;  // no ZoneChart.tps
    auto library = sectorgrid::fixture::loadLibrary(empty.path().string());
    FixtureZones zones(*library);
    CalculatorRun run;
    SectorDeskWindow desk{run.context(), zones, [] { return 0; }};
    run.step([&](win::Window& w) {
        for (const char* city : {kFromCity, kToCity}) {
            EXPECT_EQ(w.text(city), "*** NO ZONE DATA ***") << city;
        }
        EXPECT_TRUE(w.disabled(kFromChart));
        EXPECT_TRUE(w.disabled(kToChart));
        // The code and what went wrong, then, after a full stop, what to do.
        EXPECT_EQ(w.text(kError), "ZC Err #3: The zone data file " + empty.file("ZoneChart.tps") +
                                      " is missing. The zone chart cannot be used: install the "
                                      "zone chart data again.");
        EXPECT_FALSE(w.shown(kResult));
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
}

TEST_F(SectorDesk, ZonesBetweenTheZipCodes) {
    struct Case {
        const char* from;
        const char* to;
        bool force;
        const char* result;  // nullptr: no zone shown
        const char* legend;  // nullptr: no legend shown
    };
    const Case cases[] = {
        {"60601", "90001", false, "The Calculated Zone is: 8", "[e] Exception"},
        {"60601", "60614", false, "The Calculated Zone is: 1", nullptr},
        {"60601", "60601", false, "The Calculated Zone is: Local", nullptr},
        {"60601", "00501", false, "The Calculated Zone is: 5",
         "[A] PM/FCPS to Military - change zone or Exception"},
        {"60601", "70112", false, nullptr, nullptr},
        {"12345", "90001", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        run.step([c](win::Window& w) {
            ASSERT_TRUE(win::user::enter(w, kFromZip, c.from));
            ASSERT_TRUE(win::user::enter(w, kToZip, c.to));
        });
        run.step([c](win::Window& w) {
            if (c.result == nullptr) {
                EXPECT_FALSE(w.shown(kResult)) << c.from << " " << c.to;
            } else {
                EXPECT_TRUE(w.shown(kResult)) << c.from << " " << c.to << " " << w.text(kError);
                EXPECT_EQ(w.text(kResult), c.result);
            }
            EXPECT_EQ(w.shown(kLegend), c.legend != nullptr) << c.to;
            if (c.legend != nullptr) {
                EXPECT_EQ(w.text(kLegend), c.legend);
            }
        });
    }
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
}

// An illegal ZIP Code never takes the keyboard back: the acceptance that leaving it brings
// comes after the click into the other field, and what the user types goes where he clicked.
// The illegal one keeps its red text and no zone stands until both are legal.
TEST_F(SectorDesk, AnIllegalZipCodeLeavesTheFocusWhereTheUserClicked) {
    struct Case {
        const char* illegal;  // the field given an illegal ZIP Code
        const char* other;    // the field clicked then
        const char* city;     // the illegal one's city line
    };
    const Case cases[] = {
        {kToZip, kFromZip, kToCity},
        {kFromZip, kToZip, kFromCity},
    };
    for (const Case& c : cases) {
        run.step([c](win::Window& w) {
            ASSERT_TRUE(win::user::enter(w, kFromZip, "60601"));
            ASSERT_TRUE(win::user::enter(w, kToZip, "90001"));
            ASSERT_TRUE(win::user::focus(w, c.illegal));
            ASSERT_TRUE(win::user::type(w, c.illegal, "70112"));
            ASSERT_TRUE(win::user::focus(w, c.other));
            ASSERT_TRUE(win::user::enter(w, c.illegal, "70112"));  // it is left
        });
        run.step([c](win::Window& w) {
            EXPECT_EQ(w.focus(), w.id(c.other)) << c.illegal;
            EXPECT_FALSE(w.shown(kResult)) << c.illegal;
            ASSERT_TRUE(win::user::enter(w, c.other, "10001"));
        });
        run.step([c](win::Window& w) {
            EXPECT_EQ(w.focus(), w.id(c.other)) << c.illegal;
            EXPECT_EQ(w.value(c.other).text(), "10001");
            EXPECT_EQ(w.value(c.illegal).text(), "70112");
            EXPECT_EQ(w.fontColour(c.city), 0x0000FF);
            EXPECT_FALSE(w.shown(kResult)) << w.text(kResult);
        });
    }
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
}

TEST_F(SectorDesk, TypingPaddingAndCharts) {
    run.step([](win::Window& w) { ASSERT_TRUE(win::user::enter(w, kToZip, "90001")); });
    run.step([](win::Window& w) {
        EXPECT_TRUE(w.shown(kResult));
        // Four characters blank the city and hide the result.
        ASSERT_TRUE(win::user::type(w, kFromZip, "6060"));
    });
    run.step([](win::Window& w) {
        EXPECT_EQ(w.text(kFromCity), "");
        EXPECT_FALSE(w.shown(kResult));
        EXPECT_FALSE(w.shown(kLegend));
        // The fifth character checks the ZIP Code at once.
        ASSERT_TRUE(win::user::type(w, kFromZip, "60601"));
    });
    run.step([](win::Window& w) {
        EXPECT_EQ(w.text(kFromCity), "CHICAGO, ST");
        EXPECT_TRUE(w.shown(kResult));
        // Typed short and left: padded with zeros before the check.
        ASSERT_TRUE(win::user::enter(w, kToZip, "501"));
    });
    run.step([](win::Window& w) {
        EXPECT_EQ(w.value(kToZip).text(), "00501");
        EXPECT_EQ(w.text(kToCity), "HOLTSVILLE, ST");
        EXPECT_EQ(w.text(kToChart), "Show/Print Zone Chart for ZIP 005");
        ASSERT_TRUE(win::user::click(w, kToChart));
    });
    run.step([](win::Window& w) { ASSERT_TRUE(win::user::click(w, kFromChart)); });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_EQ(zones.charts, (std::vector<std::string>{"03/01/2022 SectorDesk 501",
                                                      "03/01/2022 SectorDesk 60601"}));
    EXPECT_TRUE(run.ui().problems().empty());
}

// A ZIP Code entry holds what the zone is computed from: a longer text, typed or pasted, is
// cut to the five characters of a ZIP Code in the entry as well.
TEST_F(SectorDesk, AZipCodeEntryHoldsNoMoreThanTheFiveCharactersItIsComputedFrom) {
    for (const char* zip : {kFromZip, kToZip}) {
        run.step([zip](win::Window& w) { ASSERT_TRUE(win::user::enter(w, zip, "9000199")); });
        run.step([zip](win::Window& w) {
            SCOPED_TRACE(zip);
            EXPECT_EQ(w.displayText(zip), "90001");
            EXPECT_EQ(w.value(zip).text(), "90001");
            EXPECT_EQ(win::pictureLength(w.control(zip).picture), 5U);
        });
    }
    run.step([](win::Window& w) {
        EXPECT_EQ(w.text(kFromCity), "LOS ANGELES, ST");
        EXPECT_EQ(w.text(kToCity), "LOS ANGELES, ST");
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
}

TEST_F(SectorDesk, TheEarliestMailingDateHoldsForTheFieldAndTheCalendar) {
    run.step([&](win::Window& w) {
        ASSERT_TRUE(win::user::enter(w, kToZip, "90001"));
        calendarAnswer = rt::date(12, 31, 2019);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(desk.mailingDate(), rt::date(3, 1, 2022));
        EXPECT_EQ(w.text(kError),
                  "Date cannot be earlier than 01-01-2020. The zone shown is for March 1, 2022.");
        ASSERT_TRUE(win::user::enter(w, kMailingDate, "06/30/19"));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(desk.mailingDate(), rt::date(3, 1, 2022));
        EXPECT_EQ(w.value(kMailingDate).toLong(), rt::date(3, 1, 2022));
        calendarAnswer = rt::date(1, 1, 2020);
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(desk.mailingDate(), rt::date(1, 1, 2020));
        EXPECT_EQ(w.text(kDateText), "Mailing date: January 1, 2020");
        EXPECT_EQ(w.text(kResult), "The Calculated Zone is: 8");
        calendarAnswer = 0;  // closed without an answer
        ASSERT_TRUE(win::user::click(w, kCalendar));
    });
    run.step([&](win::Window& w) {
        EXPECT_EQ(desk.mailingDate(), rt::date(1, 1, 2020));
        EXPECT_EQ(w.text(kError), "");
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_TRUE(run.ui().problems().empty());
}

// A typed mailing date that is not taken (not a date, or before the earliest day) stays in the
// field for correction, the error line says why and for which date the zone shown stands, and
// no box is shown; a date that reads then takes its place.
TEST_F(SectorDesk, ATypedDateThatIsNotTakenSaysWhyAndStaysForCorrection) {
    for (const char* typed : {"13/45/26", "12/31/19", "abc"}) {
        run.step([typed](win::Window& w) {
            ASSERT_TRUE(win::user::enter(w, kToZip, "90001"));
            ASSERT_TRUE(win::user::enter(w, kMailingDate, typed));
        });
        run.step([&, typed](win::Window& w) {
            const std::string quoted = std::string("Mailing date: \"") + typed + "\"";
            EXPECT_EQ(w.displayText(kMailingDate), typed);
            EXPECT_EQ(desk.mailingDate(), rt::date(3, 1, 2022));
            EXPECT_TRUE(w.text(kError).starts_with(quoted)) << w.text(kError);
            EXPECT_TRUE(w.text(kError).ends_with(" The zone shown is for March 1, 2022."))
                << w.text(kError);
            EXPECT_EQ(w.text(kDateText), "Mailing date: March 1, 2022");
            EXPECT_EQ(w.text(kResult), "The Calculated Zone is: 8");
        });
    }
    run.step([](win::Window& w) { ASSERT_TRUE(win::user::enter(w, kMailingDate, "01/02/20")); });
    run.step([&](win::Window& w) {
        EXPECT_EQ(desk.mailingDate(), rt::date(1, 2, 2020));
        EXPECT_EQ(w.displayText(kMailingDate), "01/02/20");
        EXPECT_EQ(w.text(kDateText), "Mailing date: January 2, 2020");
        EXPECT_EQ(w.text(kError), "");
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_TRUE(hooks.messages().empty());
    EXPECT_TRUE(run.ui().problems().empty());
}

// A second SectorDesk, in another process on the same bridge: it ends without a window.
TEST(SectorDeskOtherProcess, DISABLED_SecondStart) {
    sectorgrid::fixture::LoadedFiles files(zoneFiles());
    FixtureZones zones(*files.library);
    CalculatorRun run(false);
    SectorDeskWindow second(run.context(), zones, [] { return 0; });
    EXPECT_EQ(run.run(second), win::Level::Cancel);
    EXPECT_EQ(second.signOnResult(), 1);
    EXPECT_TRUE(run.ui().opened().empty());
}

TEST_F(SectorDesk, ASecondStartEndsWithoutAWindow) {
    run.step([](win::Window&) {
        EXPECT_EQ(testkit::runSelf("SectorDeskOtherProcess.DISABLED_SecondStart"), 0);
    });
    EXPECT_EQ(run.run(desk), win::Level::Benign);
    EXPECT_EQ(desk.signOnResult(), 0);
}

TEST(SectorDeskLegend, MilitaryTextsChangeOnTheTwentySeventhOfJanuary2019) {
    const int32_t before = rt::date(1, 26, 2019);
    const int32_t from = rt::date(1, 27, 2019);
    EXPECT_EQ(matrixLegend(5, before), "[A] PM to Military - change zone or Exception");
    EXPECT_EQ(matrixLegend(5, from), "[A] PM/FCPS to Military - change zone or Exception");
    EXPECT_EQ(matrixLegend(4, before), "[1] If PM to Military zone - change zone");
    EXPECT_EQ(matrixLegend(4, from), "[1] If PM/FCPS to Military zone - change zone");
    EXPECT_EQ(matrixLegend(1, from), "[*] NDC Discount Eligible");
    EXPECT_EQ(matrixLegend(3, before), "[B] NDC Disc. Eligible and Exception");
    EXPECT_EQ(matrixLegend(0, from), "");
    EXPECT_EQ(matrixLegend(6, from), "");
}

}  // namespace
}  // namespace qm::calculators

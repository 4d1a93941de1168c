/*
 * Checks that a date passed between programs as a command line argument reads back unchanged, with
 * 0 standing for no date in both directions.
 */
#include "common/handed_date.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"

namespace qm::common {
namespace {

TEST(HandedDate, TheDateTravelsAsItselfAndComesBackTheSame) {
    const int32_t date = rt::date(1, 17, 2016);
    EXPECT_EQ(mailingDateArgument(date), " MailingDate=01/17/2016");
    EXPECT_EQ(mailingDateArgument(0), "");
    const rt::CommandLine line("GazetteDesk", {"CalledBy=7", "MailingDate=01/17/2016"});
    EXPECT_EQ(handedMailingDate(line), date);
    EXPECT_EQ(handedMailingDate(rt::CommandLine("GazetteDesk", {"EffDateOption=3"})), 0);
}

TEST(HandedDate, ATextThatNamesNoDayIsNoDate) {
    // Each text must fail as a whole: a day missing from the calendar, a trailing letter or an
    // empty part gives 0.
    for (const char* text : {"", "02/30/2021", "13/01/2021", "1/2", "01/24/2021x", "a/b/c",
                             "01//2021", "00/10/2020", "01/24/-5"}) {
        EXPECT_EQ(mailingDateOf(text), 0) << text;
    }
    EXPECT_EQ(mailingDateOf("1/2/2021"), rt::date(1, 2, 2021));
}

}  // namespace
}  // namespace qm::common

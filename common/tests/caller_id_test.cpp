/*
 * Checks the names that belong to caller codes, the CalledBy tail text built from a code, and the
 * reading of that code from the command line. The first three tests take one step at a time. The
 * last one joins two of them: the code 0 read from a command line without CalledBy goes into the
 * tail builder and must give a blank tail.
 */
#include "common/caller_id.hpp"
#include "testkit/command_line.hpp"

#include <gtest/gtest.h>

namespace c = qm::common;

TEST(CallerId, NamesOfTheProductsThatCall) {
    const std::pair<uint8_t, const char*> known[] = {
        {3, "Ledgerwise"},      {4, "Crateway"}, {5, "Concierge"},
        {11, "Helmsdale 2000"}, {12, "Almanac"}, {21, "Balancia"},
    };
    for (const auto& [n, name] : known) {
        EXPECT_EQ(c::CallerName(n).view(), name);
    }
    for (uint8_t n : {0, 1, 6, 7, 20, 255}) {
        // The cast to int keeps the failing code readable, since a uint8_t would be streamed as a
        // character.
        EXPECT_TRUE(c::CallerName(n).blank()) << int(n);
    }
}

TEST(CallerId, TheTailWithAndWithoutTheName) {
    EXPECT_EQ(c::CalledByTail(5, 1, "").view(), " CalledBy=5");
    EXPECT_EQ(c::CalledByTail(5, 1, "").view().size(), 11u);
    EXPECT_EQ(c::CalledByTail(21, 1, "Scales").view(), " CalledBy=21");
    // Second argument 0 adds the name, quoted and without its trailing blanks; 1 leaves it out
    // even when one is given, as in the line above.
    EXPECT_EQ(c::CalledByTail(21, 0, "Scales   ").view(), " CalledBy=21 CallersName=\"Scales\"");
    EXPECT_EQ(c::CalledByTail(12, 0, "Almanac").view(), " CalledBy=12 CallersName=\"Almanac\"");
    EXPECT_TRUE(c::CalledByTail(7, 0, "Brackwater").blank());  // no caller name, no tail
    EXPECT_TRUE(c::CalledByTail(0, 1, "").blank());
    // The tail is held in 100 characters.
    const auto longTail = c::CalledByTail(3, 0, std::string(200, 'n'));
    EXPECT_EQ(longTail.view().size(), 100u);
}

TEST(CallerId, TheCallersNumberFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        uint8_t code;
    } cases[] = {
        {{"CalledBy=05"}, 5},
        {{"CalledBy=6"}, 0},
        {{}, 0},
        {{"CalledBy=abc"}, 0},
        {{"CalledBy=261"}, 5},  // kept in one byte, so 261 is 5
        {{"x=1", "CALLEDBY=12", "CallersName=Almanac"}, 12},
        {{"CalledBy="}, 0},
        {{"CalledBy=12x"}, 0},
    };
    for (const auto& c : cases) {
        qm::testkit::ScopedCommandLine cl(c.args);
        // The loop variable c hides the namespace alias here, but a name before :: is looked up
        // without regard to variables.
        EXPECT_EQ(c::CalledByCode(), c.code) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(CallerId, AProgramWithoutACallerPassesNoTail) {
    qm::testkit::ScopedCommandLine cl({"EffDateOption=1"});
    EXPECT_TRUE(c::CalledByTail(c::CalledByCode(), 1, "").blank());
}

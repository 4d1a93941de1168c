/*
 * Checks the rules of the program table on tables built directly in the test, with no second
 * process and no shared memory. Each test initialises a table, fills rows by hand through take,
 * which skips the sign-on, and then asks the table to check itself, look up rows, free them or
 * recount users. The user counts are as of the last recount, so it has to be called after rows
 * have changed and before the counts are read.
 */
#include "switchboard/src/program_table.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/dates.hpp"

using namespace qm::bridge;
namespace rt = qm::rt;

namespace {

// Sets the index and its sentinel together, as a row in use has them. A row that is already filled
// is simply overwritten.
void take(ProgramTable& t, int row, int32_t code, int32_t bits, const char* name = "") {
    PROGENTRY& r = t.row(row);
    r.THISENTRYINDEX = row;
    r.THISENTRYINDEXSENTINEL = row;
    r.APPLICATIONCODE = code;
    r.BINARYINDICATORSA = bits;
    r.EXENAME = name;
}

}  // namespace

TEST(BridgeProgramTable, HandleBaseOfTheWorkedExample) {
    // 31 August 2002 at 12:00:00: d = 365, s = 55.
    EXPECT_EQ(ProgramTable::handleBase(rt::date(8, 31, 2002), rt::timeOf(12, 0, 0) - 1 + 1),
              (365u * 112 + 55) * 10000);
    // Days beyond 380 fold back by 375.
    EXPECT_EQ(ProgramTable::handleBase(rt::date(8, 31, 2001) + 381, 0), 6u * 112 * 10000);
}

TEST(BridgeProgramTable, ChecksComeInTheirOrderAndTheFirstTableIsRemembered) {
    const int32_t today = rt::date(3, 1, 2022);
    ProgramTable t;
    TableBirth birth;
    EXPECT_EQ(t.check(today, birth), error::kTableNotInitialised);
    t.initialise(today + 1, 500);
    EXPECT_EQ(t.check(today, birth), error::kTableFromLaterDay);
    // The table is initialised anew before each damage, so that one thing at a time is wrong.
    t.initialise(today, 500);
    t.group().GROUPSIZE = 12021;
    EXPECT_EQ(t.check(today, birth), error::kTableVersionOrSize);
    t.initialise(today, 500);
    t.group().VALIDATIONSENTINEL2 = 12;
    EXPECT_EQ(t.check(today, birth), error::kTableSentinels);
    EXPECT_EQ(birth.date, 0) << "a failed check remembers nothing";
    t.initialise(today, 500);
    EXPECT_EQ(t.check(today, birth), error::kNone);
    EXPECT_EQ(birth.time, 500);
    t.initialise(today - 1, 500);
    EXPECT_EQ(t.check(today, birth), error::kTableRecreatedDate);
    // The date matches the remembered one again, so the time, 501 against 500, decides. The failed
    // check before did not replace what was remembered.
    t.initialise(today, 501);
    EXPECT_EQ(t.check(today, birth), error::kTableRecreatedTime);
}

TEST(BridgeProgramTable, RowsAreFoundByCodeBitAndFileName) {
    ProgramTable t;
    t.initialise(rt::date(3, 1, 2022), 1);
    take(t, 10, 1005, bit::kOneByCodeSecond, "PIECETALLY");
    take(t, 11, 1005, bit::kOneByCode, "PieceTally");
    take(t, 12, 1004, bit::kOneByCodeSecond, "MASSMATCH");
    // Row 10 has the same code and comes first, but its bit is the other one, so the signal goes
    // to row 11.
    EXPECT_EQ(t.rowForSignal(1005), 11);
    EXPECT_EQ(t.rowForSignal(1004), 0);
    EXPECT_EQ(t.rowAllowing(1004), 12);
    EXPECT_EQ(t.rowForSignal(20), 0) << "row 1 free";
    take(t, 1, 20, 0);
    EXPECT_EQ(t.rowForSignal(20), 1);
    // Case and trailing blanks do not count, and of the two rows that match the lower one is
    // returned.
    EXPECT_EQ(t.rowByFileName("piecetally  "), 10);
    t.row(10).THISENTRYINDEX = 0;
    EXPECT_EQ(t.rowByFileName("PieceTally"), 10) << "the name lookup ignores the in-use mark";
    EXPECT_EQ(t.freeRowFor(1006), 10) << "a row whose index is 0 is free, however filled";
    EXPECT_EQ(t.freeRowFor(35), 3);
}

TEST(BridgeProgramTable, RowsOfProgramsThatAreGoneAreFreedAndCountNoLonger) {
    ProgramTable t;
    t.initialise(rt::date(3, 1, 2022), 1);
    take(t, 1, 20, 0);
    t.row(1).MAINWINDOWHANDLE = 901;  // the scale service, killed
    for (int n = 10; n <= 39; ++n) {
        take(t, n, 3000 + n, bit::kNeedsScaleService);
        // Even rows get windows 110 to 138, which the test below takes as alive; odd rows get 511
        // to 539. Fifteen odd rows and the service's 901 make the 16 freed.
        t.row(n).MAINWINDOWHANDLE = n % 2 == 0 ? 100 + n : 500 + n;  // odd rows' programs died
    }
    EXPECT_EQ(t.freeRowFor(4000), 0);
    EXPECT_EQ(t.freeRowsOfEndedPrograms([](int32_t w) { return w > 100 && w < 500; }), 16);
    EXPECT_FALSE(t.inUse(1));
    EXPECT_EQ(t.freeRowFor(4000), 11);
    t.recount();
    EXPECT_EQ(t.group().SCALEDRIVERUSERCOUNT, 15) << "the dead are no users";
    for (int n = 10; n <= 39; ++n) {
        EXPECT_EQ(t.inUse(n), n % 2 == 0) << n;
        EXPECT_EQ(t.row(n).THISENTRYINDEXSENTINEL, n % 2 == 0 ? n : 0) << n;
    }
    EXPECT_EQ(t.freeRowsOfEndedPrograms([](int32_t) { return true; }), 0);
}

TEST(BridgeProgramTable, RecountSetsTheUserCountsAndFindsHolders) {
    ProgramTable t;
    t.initialise(rt::date(3, 1, 2022), 1);
    take(t, 10, 1005, bit::kNeedsScaleService | bit::kHoldsNoHiddenServers);
    take(t, 11, 1004,
         bit::kNeedsScaleService | bit::kNeedsPrintServer | bit::kHoldsNoHiddenServers);
    EXPECT_FALSE(t.recount());
    EXPECT_EQ(t.group().SCALEDRIVERUSERCOUNT, 2);
    EXPECT_EQ(t.group().FOLIOPRESSUSERCOUNT, 1);
    take(t, 12, 5, 0);
    // Row 12 lacks the bit that rows 10 and 11 carry, and one such row is enough for true.
    EXPECT_TRUE(t.recount());
    for (int n = 10; n <= 39; ++n) {
        take(t, n, 3000 + n, bit::kNeedsScaleService);
    }
    t.recount();
    // The loop overwrote rows 10 to 12, and the count starts afresh: 30, not 2 more.
    EXPECT_EQ(t.group().SCALEDRIVERUSERCOUNT, 30);
    EXPECT_EQ(t.freeRowFor(4000), 0);
}

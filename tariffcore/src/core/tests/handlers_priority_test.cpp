// Priority Mail and Priority Mail Express table handlers: the table and zone column of each
// designator, the code keys of the box and tray tables, refusals and failure texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/core/tests/handler_fixture.hpp"

namespace qm::tariff {
namespace {

using handler_fixture::expectLookups;
using handler_fixture::missingRow;
using handler_fixture::price;
using handler_fixture::refused;
using testkit::countingTable;

// Serves both the Express and the Priority tests from one rate file. The lookups get no reference
// to it, so it has to exist before the first case and until the last.
class PriorityHandlers : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Prices count up from the table's base by 0.01 a zone column (zones 1 and 2 the
        // first); the second row of a weight table is one dollar dearer.
        const auto weights = [](const char* table, double base) {
            // Both rows belong to RATE028, with weights 1 and 2.5 as keys. Cases that give neither
            // rate case nor weight count on RateQuery's defaults to match the first row.
            return countingTable(table, {"WEIGHT"}, testkit::kLongZoneColumns,
                                 {{"RATE028", "1"}, {"RATE028", "2.5"}}, base);
        };
        // Apart from critical mail, which has a RATE016 row, the tables hold RATE028 rows. Boxes
        // and critical mail are keyed by the piece code, and the PMOD row by entry and piece
        // together, so both of its codes must match.
        file_ = new testkit::EngineOnRateFile({
            weights("Expr$Retail", 26.0),
            weights("Expr$CommBase", 22.0),
            weights("Expr$CommPlus", 21.0),
            weights("Priority$Retail", 8.0),
            weights("Priority$CommBase", 7.0),
            weights("Priority$CommPlus", 6.0),
            countingTable("Priority$CommP$Cubic", {"WEIGHT"}, testkit::kLongZoneColumns,
                          {{"RATE028", "0.3"}, {"RATE028", "0.4"}}, 5.0),
            countingTable("Priority$CommP$RegBox", {"BOXES"}, testkit::kShortZoneColumns,
                          {{"RATE028", "313"}}, 9.0),
            countingTable("Priority$CommP$CritMail", {"PIECETYPE"}, testkit::kShortZoneColumns,
                          {{"RATE016", "318"}}, 4.0),
            {"Priority$CommP$PMOD",
             {"RTTBLCODE", "ENTRY", "ITEMCODE", "POSTAGE:Z12", "POSTAGE:Z3", "POSTAGE:Z4",
              "POSTAGE:Z5", "POSTAGE:Z6", "POSTAGE:Z7", "POSTAGE:Z8", "POSTAGE:Z9"},
             {{"RATE028", "603", "323", "30.00", "30.01", "30.02", "30.03", "30.04", "30.05",
               "30.06", "30.07"}}},
        });
    }
    static void TearDownTestSuite() {
        // Ends the lifetime that began in SetUpTestSuite; a repeated run of the suite allocates a
        // new object.
        delete file_;
        file_ = nullptr;
    }
    static testkit::EngineOnRateFile* file_;
};
testkit::EngineOnRateFile* PriorityHandlers::file_ = nullptr;

// The mail class and the designator together decide the table. Designators 204 and 205 read the
// same regional box row, so both give 9.02 in zone 4.
TEST_F(PriorityHandlers, TakeTheZoneColumnOfTheDesignatorsTable) {
    // Express commercial plus at 2.5 lb in zone 9 uses the second row, 21.00 plus 1.00, and the
    // eighth column, plus 0.07, which makes 22.07. Cubic tier 0.4 in zone 7 is 6.00 plus 0.05.
    expectLookups({
        {"express retail, local zone", {.mail_class = "203", .designator = 101}, price(26.00)},
        {"express commercial base, zone 5",
         {.mail_class = "203", .designator = 102, .zone = 5},
         price(22.03)},
        {"express commercial plus, zone 9, 2.5 lb",
         {.mail_class = "203", .designator = 103, .lookup = 2.5, .zone = 9},
         price(22.07)},
        {"priority retail, zone 1",
         {.mail_class = "204", .designator = 201, .zone = 1},
         price(8.00)},
        {"priority commercial base, zone 3",
         {.mail_class = "204", .designator = 202, .zone = 3},
         price(7.01)},
        {"priority commercial plus, zone 8",
         {.mail_class = "204", .designator = 203, .zone = 8},
         price(6.06)},
        {"regional box A, commercial base",
         {.mail_class = "204", .designator = 204, .piece = "313", .zone = 4},
         price(9.02)},
        {"regional box A, commercial plus: the same row",
         {.mail_class = "204", .designator = 205, .piece = "313", .zone = 4},
         price(9.02)},
        {"cubic tier 0.3",
         {.mail_class = "204", .designator = 206, .lookup = 0.3, .zone = 2},
         price(5.00)},
        {"cubic tier 0.4",
         {.mail_class = "204", .designator = 206, .lookup = 0.4, .zone = 7},
         price(6.05)},
        {"tray box by entry and piece",
         {.mail_class = "204", .designator = 207, .piece = "323", .entry = "603", .zone = 6},
         price(30.04)},
        {"critical mail by piece",
         {.mail_class = "204", .rate_case = 16, .designator = 208, .piece = "318", .zone = 7},
         price(4.05)},
    });
}

// The zone is checked at both ends: 12 and -1 are refused with -16, while 0 is valid and means the
// local zone. Designators are bound to their class, so 201 fails under 203 and 101 under 204, each
// with -17. Number 209 is the first one past the last Priority designator used here.
TEST_F(PriorityHandlers, RefuseZonesOutsideTheChartAndDesignatorsTheyDoNotServe) {
    expectLookups({
        {"priority zone 12", {.mail_class = "204", .designator = 202, .zone = 12}, refused(-16)},
        {"express zone 12", {.mail_class = "203", .designator = 103, .zone = 12}, refused(-16)},
        {"regional box, zone -1",
         {.mail_class = "204", .designator = 204, .piece = "313", .zone = -1},
         refused(-16)},
        {"express undefined", {.mail_class = "203", .designator = 100}, refused(-17)},
        {"priority undefined", {.mail_class = "204", .designator = 200}, refused(-17)},
        {"priority designator at express", {.mail_class = "203", .designator = 201}, refused(-17)},
        {"express designator at priority", {.mail_class = "204", .designator = 101}, refused(-17)},
        {"no designator 209", {.mail_class = "204", .designator = 209}, refused(-17)},
    });
}

// Keys must match exactly. Weight 2.4999999 is not taken for 2.5, a RATE027 query does not reach
// the RATE028 rows, and PMOD piece 323 with entry 601 fails because its row is for entry 603. The
// tags are spelled differently from the table names, as in "ComBase" for Priority$CommBase, and
// are compared as they stand.
TEST_F(PriorityHandlers, AMissingRowFailsWithTheTagOfItsTable) {
    expectLookups({
        {"express retail",
         {.mail_class = "203", .designator = 101, .lookup = 3},
         missingRow(" [Expr:Retail]")},
        {"express commercial base",
         {.mail_class = "203", .rate_case = 27, .designator = 102},
         missingRow(" [Expr:CommBase]")},
        {"express commercial plus",
         {.mail_class = "203", .designator = 103, .lookup = 2.4999999},
         missingRow(" [Expr:CommPlus]")},
        {"priority retail",
         {.mail_class = "204", .designator = 201, .lookup = 7},
         missingRow(" [Priority:Retail]")},
        {"priority commercial base",
         {.mail_class = "204", .designator = 202, .lookup = 7},
         missingRow(" [Priority:ComBase]")},
        {"priority commercial plus",
         {.mail_class = "204", .designator = 203, .lookup = 7},
         missingRow(" [Priority:ComPlus]")},
        {"regional box C",
         {.mail_class = "204", .designator = 205, .piece = "315"},
         missingRow(" [Priority:Regional Boxes]")},
        {"cubic tier 0.5",
         {.mail_class = "204", .designator = 206, .lookup = 0.5},
         missingRow(" [Priority:Cubic]")},
        {"tray box without its entry's row",
         {.mail_class = "204", .designator = 207, .piece = "323", .entry = "601"},
         missingRow(" [Priority:PMOD]")},
    });
}

// Zone 3 and piece 318 are both valid, so the rate case alone causes the failure.
TEST_F(PriorityHandlers, CriticalMailFailureTextHasNoIoErrorOpening) {
    // Critical Mail rows exist only for RATE016; later rate cases read the table all the same.
    const handler_fixture::Outcome o = handler_fixture::lookUp(
        {.mail_class = "204", .rate_case = 17, .designator = 208, .piece = "318", .zone = 3});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.code, -18);
    // The complete text is compared, starting with the record-not-found message itself, so any
    // words put in front of it would fail the test.
    EXPECT_EQ(o.error, std::string(qm::tps::errorTextOf(qm::tps::kRecordNotFound)) +
                           " [Priority:Critical Mail]");
}

}  // namespace
}  // namespace qm::tariff

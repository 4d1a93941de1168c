/*
 * Supplies the display tests with a small set of rate tables and with the steps from a query to a
 * built queue. A test takes its tables from DisplayTables, makes a query with ratedQuery for a
 * designator and a rate case, and passes it to build, which returns the result flag together with
 * the rows. The rate case asked for has to be one in which the table has rows here. The keys are
 * chosen around the special cases of the row builders, so changing one can take away the case a
 * test depends on.
 */
#pragma once
// A small rate data file with a few rows of the tables the display tests read, and helpers to
// build a rate table as a calculator asks for one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/display/rate_table.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff::display::test {

using testkit::FixtureTable;

// Lets a braced list of strings stand where a vector is needed and cannot be deduced.
inline std::vector<std::string> key(std::initializer_list<std::string> k) {
    return k;
}

// Rows of a few rate cases (RATE019 mostly), each within the rate cases of its table.
struct DisplayTables {
    // Makes a new list on each call, so one test's changes do not reach another.
    // FCM$RetlFlatParcel has rows in two rate cases, one in RATE018 and two in RATE019, so reading
    // without regard to the rate case would show as three rows.
    static std::vector<FixtureTable> tables() {
        using testkit::countingTable;
        // Weights 998, 999 and 15.999 reach the special labels and pictures. The PrclSel$DestEntry
        // weights lie on both sides of the machinable limit of 35: preparation 404 shows 34 and
        // 35, while 405 shows all four. The presort destinations are in key order but not in
        // display order, so they prove the sort.
        return {
            countingTable("PrclSel$NonPrst", {"WEIGHT"}, testkit::kShortZoneColumns,
                          {{"RATE019", "1"}, {"RATE019", "20"}, {"RATE019", "999"}}, 10),
            countingTable("Expr$Retail", {"WEIGHT"}, testkit::kLongZoneColumns,
                          {{"RATE019", "0.5"}, {"RATE019", "1"}}, 20),
            countingTable("PrclSel$LiteMach", {"WEIGHT"},
                          {"POSTAGE:5DIG:DDU", "POSTAGE:NDC:NONE", "POSTAGE:MIX:NONE"},
                          {{"RATE016", "8"}, {"RATE016", "15.999"}}, 3),
            countingTable("FCM$CommLtr", {"WEIGHT"}, {"POSTAGE:5DIG", "POSTAGE:NONMACH"},
                          {{"RATE018", "1"}, {"RATE018", "3.5"}, {"RATE018", "998"}}, 0.3),
            countingTable("FCM$RetlFlatParcel", {"WEIGHT"}, {"POSTAGE:FLAT"},
                          {{"RATE018", "1"}, {"RATE019", "1"}, {"RATE019", "2"}}, 1),
            countingTable(
                "BPM$Prcl$PrstCarRt", {"DESTINATION"},
                {"POSTAGE::PIECE:CARRT", "POSTAGE::PIECE:PRESORT", "POSTAGE::POUND"},
                {{"RATE019", "303"}, {"RATE019", "312"}, {"RATE019", "327"}, {"RATE019", "328"}},
                1),
            countingTable(
                "PrclSel$DestEntry", {"WEIGHT"}, {"POSTAGE:MACH:DDU", "POSTAGE:NMACH:DDU"},
                {{"RATE019", "34"}, {"RATE019", "35"}, {"RATE019", "36"}, {"RATE019", "999"}}, 5),
            countingTable(
                "Priority$CommP$PMOD", {"ENTRY", "ITEMCODE"}, testkit::kShortZoneColumns,
                {{"RATE019", "602", "323"}, {"RATE019", "602", "324"}, {"RATE019", "603", "323"}},
                30),
            countingTable("Priority$CommP$RegBox", {"BOXES"}, testkit::kShortZoneColumns,
                          {{"RATE019", "313"}, {"RATE019", "316"}}, 7),
            countingTable(
                "Priority$CommP$CritMail", {"PIECETYPE"}, testkit::kShortZoneColumns,
                {{"RATE016", "318"}, {"RATE016", "319"}, {"RATE016", "320"}, {"RATE016", "321"}},
                2),
            countingTable("STDM$MktP$Comm", {"ENTRY", "WEIGHTCODE"},
                          {"POSTAGE::5DIG", "POSTAGE::SCF", "POSTAGE::NDC", "POSTAGE::MIXEDNDC"},
                          marketingKeys("RATE019"), 0.2),
            countingTable("STDM$Prcl$NProf", {"ENTRY", "WEIGHTCODE"},
                          {"POSTAGE::MACH:5DIG", "POSTAGE::IRREG:MIXEDNDC"},
                          marketingKeys("RATE019"), 0.5),
            countingTable("Stdm$Ltr$NProf$NonAutom", {"ENTRY", "WEIGHTCODE"}, {"POSTAGE::CR:SATUR"},
                          marketingKeys("RATE018"), 0.1),
            countingTable("Stdm$Flt$019$NProf$Regular", {"ENTRY", "WEIGHTCODE"},
                          {"POSTAGE::NONAUTOM:5DIG", "POSTAGE::AUTOM:5DIG"},
                          marketingKeys("RATE019"), 0.4),
            countingTable("Stdm$Flt$016$Comm$CarRt", {"ENTRY", "WEIGHTCODE"}, {"POSTAGE::CR:SATUR"},
                          flatKeys("RATE018"), 0.3),
            countingTable("Stdm$Flt$026$Comm$CarRt", {"ENTRY", "WEIGHTCODE"}, {"POSTAGE::CR:SATUR"},
                          flatKeys("RATE027"), 0.3),
            // A grid without the 603/996 cell.
            countingTable("Stdm$Flt$Comm$CarRt", {"ENTRY", "WEIGHTCODE"}, {"POSTAGE::CR:SATUR"},
                          {{"RATE014", "601", "995"},
                           {"RATE014", "601", "996"},
                           {"RATE014", "601", "997"},
                           {"RATE014", "602", "996"},
                           {"RATE014", "602", "997"}},
                          0.6),
        };
    }

    // 601 to 604, each with 995, 996 and 997, in key order.
    static std::vector<std::vector<std::string>> marketingKeys(const std::string& rateCase) {
        // Gives twelve keys, four entries with three weight codes each. The entry changes slowest,
        // which keeps the keys in ascending order.
        std::vector<std::vector<std::string>> k;
        for (const char* e : {"601", "602", "603", "604"}) {
            for (const char* w : {"995", "996", "997"}) {
                k.push_back({rateCase, e, w});
            }
        }
        return k;
    }
    static std::vector<std::vector<std::string>> flatKeys(const std::string& rateCase) {
        // Adds the three keys of entry 612 to the twelve, fifteen in all. They go at the end
        // because 612 sorts after 604.
        std::vector<std::vector<std::string>> k = marketingKeys(rateCase);
        for (const char* w : {"995", "996", "997"}) {
            k.push_back({rateCase, "612", w});
        }
        return k;
    }
};

// A query as the calculator leaves it after a rating: rated in `rateCase` on a date of it.
inline TYPRTQUERYDATA ratedQuery(int16_t designator, int rateCase,
                                 std::string_view preparation = "401") {
    // The default preparation, 401, is neither of the two codes the destination-entry table
    // distinguishes, so a test of that table has to pass 404 or 405.
    testkit::Piece p;
    // The date is taken from the same rate case that is stored as the one used, so the two agree.
    p.date = testkit::dateIn(rateCase);
    p.preparation = preparation;
    TYPRTQUERYDATA q = testkit::query(p);
    // From here on the fields are set by hand, in place of a rating run.
    q.W_TPSRATETABLEDESIGNATION = designator;
    q.O_RATECASEUSED = testkit::rateCaseId(rateCase);
    q.O_DESCRIPTION = "Test piece";
    return q;
}

// The rows built for the query into a fresh queue.
struct Built {
    // Starts as false and is replaced by what makeRateTableQueue returns.
    bool result = false;
    RateTableQueue rows;
};
// Takes the query by reference because building writes to it: after the call a test can read the
// table kind from O_RATETBLQUEUETYPE. The sink is bound to the rows of the local result and is
// gone once the function returns.
inline Built build(TYPRTQUERYDATA& q) {
    Built b;
    RowSink sink(b.rows);
    b.result = makeRateTableQueue(q, sink);
    return b;
}

// Reads col13 alone; the second heading of a presort row is in col14 and has to be checked
// separately.
inline std::string label(const RTTBL_QUEUE& r) {
    return r.RTQ_QCOL_13.str();
}

}  // namespace qm::tariff::display::test

/*
 * Runs rate table lookups against small in-memory tables and checks what each one leaves in the
 * query record. The fixture supplies the tables, lookupQuery turns a short Lookup into a full
 * query, and RateTableHandler picks the handler from the mail class and writes price, completion
 * code, status bits and diagnostic text back into that same query. Further tests build a
 * TableGenerationHandler from their own rules, and call the price-taking, failure-reporting and
 * designator-naming helpers directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/table_dispatch.hpp"
#include "tariffcore/src/core/table_reading.hpp"
#include "testkit/engine_rates.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff {
namespace {

// The two parcel tables are written out here with rows for weights 1 and 999 and nothing between,
// so a lookup of weight 2 has no record to find. The prices tell row and column apart: 4.12 can
// come only from the weight 1 row under NMACH:RSCF, so a wrong column choice shows up as a wrong
// price. The single 0 under Z9 is there for the case of a row that exists but holds no price.
struct HandlerTables {
    static std::vector<testkit::TableText> tables() {
        return {testkit::mediaTable(),
                testkit::libraryTable(),
                {"Parcel$ReturnService",
                 "RTTBLCODE\tWEIGHT\tPOSTAGE:MACH:RDU\tPOSTAGE:MACH:RSCF\tPOSTAGE:MACH:RNDC\t"
                 "POSTAGE:NMACH:RDU\tPOSTAGE:NMACH:RSCF\tPOSTAGE:NMACH:RNDC\n"
                 "RATE028\t1\t3.11\t3.12\t3.13\t4.11\t4.12\t4.13\n"
                 "RATE028\t999\t9.11\t9.12\t9.13\t9.21\t9.22\t9.23\n"},
                {"Parcel$ReturnService$FullNet",
                 "RTTBLCODE\tWEIGHT\tPOSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6\t"
                 "POSTAGE:Z7\tPOSTAGE:Z8\tPOSTAGE:Z9\n"
                 "RATE028\t1\t5.12\t5.3\t5.4\t5.5\t5.6\t5.7\t5.8\t5.9\n"
                 "RATE028\t999\t8.12\t8.3\t8.4\t8.5\t8.6\t8.7\t8.8\t0\n"}};
    }
};

class TableHandlers : public testkit::RateFileSuite<HandlerTables> {};

// One lookup in short form. The members after value have defaults, so a case spells out a later
// one only when it matters; because cases are brace-initialised by position, giving a zone means
// giving sort, preparation and entry as well.
struct Lookup {
    const char* mailClass;
    int16_t designator;
    const char* rateCase;
    double value;
    const char* sort = "506";
    const char* preparation = "401";
    const char* entry = "601";
    int16_t zone = 0;
};

TYPRTQUERYDATA lookupQuery(const Lookup& l) {
    TYPRTQUERYDATA q{};
    // Lookups start from completion code 1, and a successful one is expected to leave it there, so
    // any other value afterwards was set by the handler.
    q.H_COMPLETIONCODE = 1;
    q.I_MAILCLASS = l.mailClass;
    q.W_TPSRATETABLEDESIGNATION = l.designator;
    q.O_RATECASEUSED = l.rateCase;
    q.W_TABLELOOKUPVALUE = l.value;
    q.I_MAILSORT = l.sort;
    q.I_MAILPREPARATION = l.preparation;
    q.I_MAILENTRY = l.entry;
    q.I_ZONE = l.zone;
    q.O_PERPIECERATE = 99.99;  // what the caller left: a refusal must not leave it as a price
    return q;
}

// Follows mail class and designator to a table, the sort, preparation, entry or zone to a column,
// and rate case plus weight to a row. Each way of failing has its own code: -17 for a designator
// the class does not take, -12 for the sort, -10 for the preparation, -14 for the entry, -16 for
// the zone and -18 for a missing record. Only -18 comes with a diagnostic text, since the others
// are refused before a read.
TEST_F(TableHandlers, ColumnsRowsAndRefusals) {
    struct Case {
        Lookup lookup;
        bool found;
        int32_t code;
        double rate;
        int32_t status;
        const char* diag;
    };
    // For class 216 with designator 505, preparation 404 or 405 picks MACH or NMACH and entry 609,
    // 608 or 607 picks RDU, RSCF or RNDC: 405 with 608 at weight 1 reads 4.12. With designator 506
    // the zone picks the column, and zones 0 and 2 both read Z12, giving 5.12. Zone 9 at weight
    // 999 finds the 0, which still counts as found but sets status bit 1, while zones 11 and -1
    // have no column.
    const Case cases[] = {
        {{"209", 503, "RATE028", 1}, true, 1, 3.49, 0, ""},
        {{"209", 503, "RATE028", 1, "509"}, true, 1, 2.22, 0, ""},
        {{"209", 503, "RATE028", 1, "508"}, true, 1, 2.77, 0, ""},
        {{"209", 503, "RATE018", 2}, true, 1, 3.09, 0, ""},
        {{"209", 503, "RATE028", 3, "508"}, true, 1, 0.0, 1, ""},  // no price: status bit 1
        {{"210", 504, "RATE028", 2, "509"}, true, 1, 2.74, 0, ""},
        {{"209", 503, "RATE028", 1, "507"}, false, -12, 99.99, 0, ""},  // no column, nothing read
        {{"209", 500, "RATE028", 1}, false, -17, 99.99, 0, ""},
        {{"209", 503, "RATE028", 4},
         false,
         -18,
         99.99,
         0,
         "I/O Error: Record Not Found [Media:Mail]"},
        {{"209", 503, "RATE028", 2.4999999},
         false,
         -18,
         99.99,
         0,
         "I/O Error: Record Not Found [Media:Mail]"},  // exact keys only
        {{"209", 503, "RATE022", 1},
         false,
         -18,
         99.99,
         0,
         "I/O Error: Record Not Found [Media:Mail]"},
        {{"210", 504, "RATE028", 3},
         false,
         -18,
         99.99,
         0,
         "I/O Error: Record Not Found [Library:Mail]"},
        {{"216", 505, "RATE028", 1, "506", "404", "609"}, true, 1, 3.11, 0, ""},
        {{"216", 505, "RATE028", 1, "506", "404", "607"}, true, 1, 3.13, 0, ""},
        {{"216", 505, "RATE028", 1, "506", "405", "608"}, true, 1, 4.12, 0, ""},
        {{"216", 505, "RATE028", 999, "506", "405", "607"}, true, 1, 9.23, 0, ""},
        {{"216", 505, "RATE028", 1, "506", "404", "601"}, false, -14, 99.99, 0, ""},
        {{"216", 505, "RATE028", 1, "506", "406", "609"}, false, -10, 99.99, 0, ""},
        {{"216", 505, "RATE028", 2, "506", "404", "609"},
         false,
         -18,
         99.99,
         0,
         "I/O Error: Record Not Found [Parcel Return Service]"},
        {{"216", 506, "RATE028", 1, "506", "401", "601", 0}, true, 1, 5.12, 0, ""},
        {{"216", 506, "RATE028", 1, "506", "401", "601", 2}, true, 1, 5.12, 0, ""},
        {{"216", 506, "RATE028", 1, "506", "401", "601", 5}, true, 1, 5.5, 0, ""},
        {{"216", 506, "RATE028", 999, "506", "401", "601", 8}, true, 1, 8.8, 0, ""},
        {{"216", 506, "RATE028", 999, "506", "401", "601", 9}, true, 1, 0.0, 1, ""},
        {{"216", 506, "RATE028", 1, "506", "401", "601", 11}, false, -16, 99.99, 0, ""},
        {{"216", 506, "RATE028", 1, "506", "401", "601", -1}, false, -16, 99.99, 0, ""},
        {{"216", 506, "RATE027", 1},
         false,
         -18,
         99.99,
         0,
         "I/O Error: Record Not Found [PRS-Full Network]"},
        {{"216", 503, "RATE028", 1}, false, -17, 99.99, 0, ""},
    };
    for (const Case& c : cases) {
        TYPRTQUERYDATA q = lookupQuery(c.lookup);
        // The label carries the lookup's own values because all cases share one loop and the line
        // number would not tell them apart.
        const std::string what = std::string(c.lookup.mailClass) + "/" +
                                 std::to_string(c.lookup.designator) + " " + c.lookup.rateCase +
                                 " " + std::to_string(c.lookup.value) + " sort " + c.lookup.sort +
                                 " zone " + std::to_string(c.lookup.zone);
        EXPECT_EQ(RateTableHandler(q), c.found) << what;
        // The unary plus hands the macro a plain number instead of a reference to the record's
        // field.
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << what;
        EXPECT_EQ(+q.O_PERPIECERATE, c.rate) << what;
        EXPECT_EQ(+q.O_STATUSINDICATORSA, c.status) << what;
        EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), c.diag) << what;
    }
}

TEST_F(TableHandlers, ClassWithoutHandlerLeavesTheQueryAlone) {
    // The last code is spelt with the letter O, so it must not be taken for class 209.
    for (const char* cls : {"217", "299", "", "2O9"}) {
        TYPRTQUERYDATA q = lookupQuery({cls, 503, "RATE028", 1});
        const TYPRTQUERYDATA before = q;
        EXPECT_FALSE(RateTableHandler(q)) << cls;
        // Comparing all bytes catches a write to any field, including ones no other test looks at;
        // completion code 1 and the 99.99 price must both survive.
        EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0) << cls;
    }
}

TEST_F(TableHandlers, GenerationsByRateCaseSplitAndPoundPrices) {
    // A designator with two generations: Media until RATE017, Library from RATE018 on; the
    // single-piece price split against the Basic presort price, and a pound price.
    static constexpr ColumnRule kRules[] = {
        {.sort = {506}, .column = "SINGLEPIECE", .split_base = "PRESORT:BASIC"}};
    // The map and its rules are static because kTables is constexpr and stores the map's address,
    // and a constant expression may hold only addresses of objects with static storage.
    static constexpr ColumnMap kMap{kRules, {CodeParam::Sort}};
    // The second number is the first rate case a generation serves. It stays in force until the
    // next generation of the same designator begins, so 14 and 18 make the first one cover 14 to
    // 17.
    static constexpr TableGeneration kTables[] = {
        {503,
         14,
         "Media",
         " [old]",
         {{{"WEIGHT", KeySource::LookupValue}}},
         &kMap,
         "PRESORT:5DIGIT"},
        {503,
         18,
         "Library",
         " [new]",
         {{{"WEIGHT", KeySource::LookupValue}}},
         &kMap,
         "PRESORT:5DIGIT"},
    };
    const TableGenerationHandler handler(kTables);
    EXPECT_EQ(handler.generationFor(503, 14)->table, "Media");
    EXPECT_EQ(handler.generationFor(503, 17)->table, "Media");
    EXPECT_EQ(handler.generationFor(503, 18)->table, "Library");
    EXPECT_EQ(handler.generationFor(503, 28)->table, "Library");
    // Before the first generation, or for a designator not in the list, there is nothing to fall
    // back on and the answer is null.
    EXPECT_EQ(handler.generationFor(503, 13), nullptr);
    EXPECT_EQ(handler.generationFor(504, 28), nullptr);

    TYPRTQUERYDATA q = lookupQuery({"209", 503, "RATE014", 1});
    ASSERT_TRUE(handler.Handle(q));
    EXPECT_EQ(+q.O_PERPIECERATE, 2.35);
    EXPECT_EQ(+q.O_PERPOUNDRATE, 1.11);
    // The piece price stays whole at 2.35 while the split is reported beside it: 1.81 from the
    // PRESORT:BASIC column and the remaining 0.54 as surcharge. The comparison allows for rounding
    // because 2.35 - 1.81 is not exact in binary.
    EXPECT_DOUBLE_EQ(+q.W_MK_ALTERNATEPOSTAGE, 1.81);
    EXPECT_DOUBLE_EQ(+q.W_MK_ALTERNATESURCHARGE, 2.35 - 1.81);
    EXPECT_EQ(+q.W_BINARYWORKINDICATORS, kSplitPriceWorkBit);

    // Assigning a fresh query also clears the split values and the work bit left by the lookup
    // before.
    q = lookupQuery({"209", 503, "RATE018", 1});
    ASSERT_TRUE(handler.Handle(q));
    EXPECT_EQ(+q.O_PERPIECERATE, 2.48);  // Library's row

    // Weight 3 has no record for this rate case, and the text at the end of the message comes from
    // the generation that was chosen, not from the table's name.
    q = lookupQuery({"209", 503, "RATE014", 3});
    EXPECT_FALSE(handler.Handle(q));
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), "I/O Error: Record Not Found [old]");
}

// The two prices have separate bits, 2 for the pound price and 1 for the piece price, and they add
// up to 3. A later price that is not zero, like the 1.5 here, leaves the bit already set as it is.
TEST(TableReading, PoundPriceOfZeroSetsStatusBitTwo) {
    TYPRTQUERYDATA q{};
    takePoundRate(q, 0.0);
    takePieceRate(q, 1.5);
    EXPECT_EQ(+q.O_STATUSINDICATORSA, 2);
    takePieceRate(q, 0.0);
    EXPECT_EQ(+q.O_STATUSINDICATORSA, 3);
}

TEST(TableReading, LongFailureTextKeepsItsStart) {
    TYPRTQUERYDATA q{};
    reportReadFailure(q, {90, std::string(260, 'e') + "   "}, " [Media:Mail]");
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    // The opening "I/O Error: " takes 11 characters and 244 of the 260 letters follow, 255 in all,
    // so the table name at the end no longer fits.
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), "I/O Error: " + std::string(244, 'e'));
    // The second report replaces the long text, and the blanks after "Record Not Found" go before
    // the table name is joined on.
    reportReadFailure(q, {35, "Record Not Found   "}, " [Media:Mail]");
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), "I/O Error: Record Not Found [Media:Mail]");
}

// Some numbers, such as 300 and 100, have a name that itself says Undefined. Numbers without a
// name, below zero or just past 517, come back inside the text with their sign.
TEST(TableDesignators, Names) {
    EXPECT_EQ(TableDesignatorName(503), "eTPS:MediaMail");
    EXPECT_EQ(TableDesignatorName(300), "FirstClass:Undefined");
    EXPECT_EQ(TableDesignatorName(506), "eTPS::PRS:FullNet");
    EXPECT_EQ(TableDesignatorName(100), "eTps:Expr:Undefined");
    EXPECT_EQ(TableDesignatorName(517), "eTps::PSLWCommPrcl");
    EXPECT_EQ(TableDesignatorName(518), "#518Unrecognized eTps code number");
    EXPECT_EQ(TableDesignatorName(0), "#0Unrecognized eTps code number");
    EXPECT_EQ(TableDesignatorName(-7), "#-7Unrecognized eTps code number");
}

}  // namespace
}  // namespace qm::tariff

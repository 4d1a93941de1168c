/*
 * Rates retail and commercial First-Class pieces through the engine and compares the finished
 * query with expected codes, texts, weights, postage and extra items. The fixture supplies a small
 * rate file of invented prices, in which the row and column of a lookup can be read off the
 * result. Helpers build a Mailing and adjust copies of it, rate() turns it into a rated query, and
 * the tests check that query. Some expected amounts, such as the retail card price and the
 * nonmachinable surcharge, are in no fixture table and come from the engine itself. The last test
 * leaves the fixture and runs the accepted pieces on the shipped rate file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/families/tests/first_class_test_support.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff {
namespace {

using firstclass::dateIn;
using firstclass::extrasOf;
using firstclass::Item;
using firstclass::Mailing;
using firstclass::Priced;
using firstclass::queryOf;
using firstclass::rate;
using firstclass::rateCaseId;

// The first three are bits of a mailing's bitsA, while kShowSplit belongs in bitsB. A letter with
// both kMetered and kStamped is priced as metered.
constexpr int32_t kMetered = 512;
constexpr int32_t kStamped = 1024;
constexpr int32_t kFullService = 128;
constexpr int32_t kShowSplit = 0x10000000;

// Invented prices; each cell is distinct, so a test sees which row and column priced a piece.
// Every rate case has a retail letter row of 1 oz (stamped 0.55, metered 0.51).
std::string retailLetters() {
    std::string text = "RTTBLCODE\tWEIGHT\tPOSTAGE:STAMPED\tPOSTAGE:METERED\n";
    // Every rate case needs this 1 oz row, because ConstantsOfEachRateCase rates a stamped letter
    // in each of them and expects 0.55 plus the surcharge.
    for (int n = 14; n <= 28; ++n) {
        text += rateCaseId(n) + "\t1\t0.55\t0.51\n";
    }
    // RATE028 has no 2 oz row, so a new case must avoid weights that round to 2. The stamped 0 in
    // RATE027 is deliberate: MissingRowAndMissingPrice uses it as a cell without a price.
    text +=
        "RATE028\t3\t0.95\t0.91\n"
        "RATE028\t3.5\t1.15\t1.11\n"
        "RATE027\t2\t0\t0.68\n";
    return text;
}

// Gaps matter here. RATE028 has no 2 oz row and RATE018 no 1 oz row, and tests expect -18 for
// both, so filling them in would break those tests. The RATE018 rows of 2 and 3 oz differ from the
// fixed prices that replace them for parcels and keys.
testkit::TableText retailFlatsAndParcels() {
    return {"FCM$RetlFlatParcel",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:FLAT\tPOSTAGE:PARCEL\tPOSTAGE:KEYID\n"
            "RATE028\t1\t1.20\t4.10\t4.30\n"
            "RATE028\t13\t3.60\t0\t5.90\n"
            "RATE021\t1\t1.10\t3.80\t4.00\n"
            "RATE016\t1\t1.00\t2.60\t2.80\n"
            "RATE014\t1\t0.98\t2.01\t2.11\n"
            "RATE018\t2\t1.01\t2.95\t3.15\n"
            "RATE018\t3\t1.21\t3.05\t3.25\n"
            "RATE018\t4\t1.41\t3.15\t3.35\n"};
}

// Z12 is a single column that also prices zone 0, so that parcel costs 4.00. In the other columns
// the last digit of the price is the zone: 4.05 is zone 5 and 3.59 is zone 9. Zone 10 has no
// column and is refused.
testkit::TableText retailZonedParcels() {
    return {"FCPS$022$Retail",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:Z12\tPOSTAGE:Z3\tPOSTAGE:Z4\tPOSTAGE:Z5\tPOSTAGE:Z6\t"
            "POSTAGE:Z7\tPOSTAGE:Z8\tPOSTAGE:Z9\n"
            "RATE028\t1\t4.00\t4.03\t4.04\t4.05\t4.06\t4.07\t4.08\t4.09\n"
            "RATE022\t1\t3.50\t3.53\t3.54\t3.55\t3.56\t3.57\t3.58\t3.59\n"};
}

// The last digit of a price is its column's position, so 0.907 can only be the seventh column in
// the 3.5 oz row. The 998 row is not a weight: it is the key under which commercial cards are
// priced.
testkit::TableText commercialLetters026() {
    return {"FCM$026$CommLtr",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:5DIG\tPOSTAGE:AADC\tPOSTAGE:MIXEDAADC\tPOSTAGE:NM_AADC\t"
            "POSTAGE:NM_MIXEDAADC\tPOSTAGE:NN_5DIG\tPOSTAGE:NN_3DIG\tPOSTAGE:NN_MIXEDADC\n"
            "RATE028\t1\t0.501\t0.502\t0.503\t0.504\t0.505\t0.506\t0.507\t0.508\n"
            "RATE028\t3.5\t0.901\t0.902\t0.903\t0.904\t0.905\t0.906\t0.907\t0.908\n"
            "RATE028\t998\t0.301\t0.302\t0.303\t0.304\t0.305\t0.306\t0.307\t0.308\n"};
}

// RATE019 has no row below 3.5 oz, so its presorted letters in these tests must weigh more than 3
// oz to find a price.
testkit::TableText commercialLetters019() {
    return {"FCM$019$CommLtr",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:5DIG\tPOSTAGE:AADC\tPOSTAGE:MIXEDAADC\tPOSTAGE:PRESORTED\t"
            "POSTAGE:NONMACH\n"
            "RATE019\t3.5\t0.851\t0.852\t0.853\t0.854\t0.874\n"
            "RATE020\t998\t0.281\t0.282\t0.283\t0.284\t0.294\n"};
}

// PRESORTED and NONMACH differ by 0.02 within a row, which is the share that
// SplitNonmachinablePrice expects to see as an item of its own.
testkit::TableText commercialLetters() {
    return {"FCM$CommLtr",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:5DIG\tPOSTAGE:3DIG\tPOSTAGE:AADC\tPOSTAGE:MIXEDAADC\t"
            "POSTAGE:PRESORTED\tPOSTAGE:NONMACH\n"
            "RATE014\t1\t0.411\t0.412\t0.413\t0.414\t0.415\t0.435\n"
            "RATE014\t3.5\t0.811\t0.812\t0.813\t0.814\t0.815\t0.835\n"
            "RATE015\t1\t0.421\t0.422\t0.423\t0.424\t0.425\t0.445\n"
            "RATE018\t1\t0.431\t0.432\t0.433\t0.434\t0.435\t0.455\n"};
}

testkit::TableText commercialFlats() {
    return {"FCM$CommFlats",
            "RTTBLCODE\tWEIGHT\tPOSTAGE:5DIG\tPOSTAGE:3DIG\tPOSTAGE:ADC\tPOSTAGE:MIXEDADC\t"
            "POSTAGE:PRESORTED\n"
            "RATE028\t1\t0.61\t0.62\t0.63\t0.64\t0.65\n"
            "RATE028\t13\t2.61\t2.62\t2.63\t2.64\t2.65\n"};
}

// Unlike the other tables, this one has a single price column and no sort columns. RATE019 has
// both a 3.3 and a 3.5 oz row, so the postage tells which step a residual letter took: 0.93 or
// 0.97.
testkit::TableText residualLetters() {
    return {"Residual$SinglePc",
            "RTTBLCODE\tWEIGHT\tPOSTAGE\tXREF\n"
            "RATE028\t1\t0.55\tone\n"
            "RATE019\t3.3\t0.93\tthree point three\n"
            "RATE019\t3.5\t0.97\tthree and a half\n"
            "RATE014\t3.3\t0.92\tthree point three\n"};
}

// The class passes itself to its base as a template argument, which lets the base reach the static
// tables() without an object of the suite.
class FirstClassMail : public testkit::RateFileSuite<FirstClassMail> {
  public:
    static std::vector<testkit::TableText> tables() {
        // retailLetters() returns only the text, so its table name is given here; the other
        // functions return name and text together.
        return {{"FCM$RetlLetter", retailLetters()},
                retailFlatsAndParcels(),
                retailZonedParcels(),
                commercialLetters026(),
                commercialLetters019(),
                commercialLetters(),
                commercialFlats(),
                residualLetters()};
    }
};

// Fields not named here keep the defaults of Mailing, under which these tests get retail prices of
// RATE028.
Mailing retail(const char* piece, double ounces, int32_t bitsA = 0) {
    return {.piece = piece, .weight = ounces, .bitsA = bitsA};
}

// The price type 102 is what makes a mailing commercial here. Preparation and sort together choose
// the price column, so both must be given.
Mailing commercial(const char* piece, const char* preparation, const char* sort, double ounces,
                   int32_t bitsA = 0) {
    return {.priceType = "102",
            .piece = piece,
            .preparation = preparation,
            .sort = sort,
            .weight = ounces,
            .bitsA = bitsA};
}

// This and the next three helpers take the mailing by value and return the changed copy. They can
// therefore be nested, as in in(16, inZone(retail("304", 0.5), 5)), and a shared base mailing
// stays as it was.
Mailing in(int rateCase, Mailing m) {
    m.rateCase = rateCase;
    return m;
}

Mailing weighing(Mailing m, double ounces) {
    m.weight = ounces;
    return m;
}

Mailing withPreparation(Mailing m, const char* preparation) {
    m.preparation = preparation;
    return m;
}

Mailing inZone(Mailing m, int16_t zone) {
    m.zone = zone;
    return m;
}

// Each case gives the mailing, description, table designator, rated weight, price per piece,
// postage and any extra items. A metered letter of 3.2 oz prepared as 405, for example, takes the
// 3.5 row at 1.11 and adds item 6 of 0.39, so its postage is 1.50.
TEST_F(FirstClassMail, PricesEachPieceFromItsTable) {
    const Priced cases[] = {
        {retail("301", 1, kMetered), "First-Class Mail Retail: Letter (Metered)", 301, 1, 0.51,
         0.51},
        {retail("301", 0.4, kMetered | kStamped), "First-Class Mail Retail: Letter (Metered)", 301,
         1, 0.51, 0.51},
        {retail("301", 2.5, kStamped), "First-Class Mail Retail: Letter (Stamped)", 301, 3, 0.95,
         0.95},
        {withPreparation(retail("301", 3.2, kMetered), "405"),
         "First-Class Mail Retail: Letter (Metered), Non-machinable",
         301,
         3.5,
         1.11,
         1.11 + 0.39,
         {{6, 0.39}}},
        // A residual letter prepared nonmachinable pays the surcharge without saying so.
        {withPreparation(retail("341", 1, kStamped), "405"),
         "First-Class Mail Retail: Residual Ltr. (Blended/Mixed)",
         301,
         1,
         0.55,
         0.55 + 0.39,
         {{6, 0.39}}},
        {commercial("341", "405", "521", 0.7),
         "First-Class Mail Commercial: Residual Ltr. (Blended/Mixed), Single Pc",
         401,
         1,
         0.55,
         0.55 + 0.39,
         {{6, 0.39}}},
        {retail("305", 13), "First-Class Mail Retail: Large envelope", 302, 13, 3.60, 3.60},
        {retail("337", 0.5), "First-Class Mail Retail: Keys && IDs", 302, 1, 4.30, 4.30},
        {inZone(retail("304", 1), 5), "First-Class Mail Retail: Parcel, Zone 5", 309, 1, 4.05,
         4.05},
        {inZone(retail("304", 1), 0), "First-Class Mail Retail: Parcel, Zone 0", 309, 1, 4.00,
         4.00},
        {commercial("301", "402", "509", 1), "First-Class Mail Commercial: Letter, 5-Digit", 303, 1,
         0.501, 0.501},
        {commercial("301", "402", "509", 1, kFullService),
         "First-Class Mail Commercial: Letter, 5-Digit",
         303,
         1,
         0.501,
         0.501 - 0.003,
         {{5, -0.003}}},
        // The discount is for automation pieces only.
        {commercial("301", "404", "511", 1, kFullService),
         "First-Class Mail Commercial: Letter, AADC", 303, 1, 0.504, 0.504},
        // A commercial nonmachinable letter has its own price and no surcharge item.
        {commercial("301", "405", "510", 3.01),
         "First-Class Mail Commercial: Letter, Non-machinable, 3-Digit", 303, 3.5, 0.907, 0.907},
        {commercial("302", "404", "507", 0.1), "First-Class Mail Commercial: Card, Presorted", 303,
         998, 0.304, 0.304},
        {commercial("305", "403", "514", 12.2),
         "First-Class Mail Commercial: Large envelope, "
         "Mixed ADC",
         304, 13, 2.64, 2.64},
        // Older rate cases: a retail parcel priced with the flats, whatever its zone.
        {in(21, inZone(retail("304", 1), 5)), "First-Class Mail Retail: Parcel", 302, 1, 3.80,
         3.80},
        {in(16, inZone(retail("304", 0.5), 5)), "First-Class Package Service-Retail", 302, 1, 2.60,
         2.60},
        {in(14, retail("304", 1)), "First-Class Mail Retail: Parcel", 302, 1, 2.01, 2.01},
        {in(22, inZone(retail("304", 1), 9)), "First-Class Mail Retail: Parcel, Zone 9", 309, 1,
         3.59, 3.59},
    };
    for (const Priced& c : cases) {
        SCOPED_TRACE(c.description);
        const TYPRTQUERYDATA q = rate(c.mailing);
        firstclass::expectPricedAs(q, c);
        // A cell holding 0 also completes with code 1 but sets this status to 1, so a status of 0
        // shows that a real price was found.
        EXPECT_EQ(+q.O_STATUSINDICATORSA, 0);
        EXPECT_EQ(+q.W_TABLELOOKUPVALUE, 0.0);
        EXPECT_EQ(+q.O_PERPOUNDPOSTAGE, 0.0);
    }
}

// The weight of 40 and weight code 3 would stop other pieces, as a letter with code 3 is refused
// with -3. A card passes because neither is looked at, and 0.44 stands in no fixture table.
TEST_F(FirstClassMail, RetailCardIsAFixedPriceWhateverItsWeight) {
    // The query is built and rated in two steps here, because leftovers have to be put into it
    // before the call.
    TYPRTQUERYDATA q = queryOf({.piece = "302", .weight = 40, .weightCode = 3});
    q.O_SURCHARGEPOSTAGE = 0.05;  // left over from an earlier rating: never added
    q.O_EFFECTIVEWEIGHT = 7;      // nor returned: a card has no rated weight
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(q.O_DESCRIPTION.view(), "First-Class Mail Retail: Card");
    EXPECT_EQ(+q.O_PERPIECERATE, 0.44);
    EXPECT_EQ(+q.O_PERPIECEPOSTAGE, 0.44);
    EXPECT_EQ(+q.O_POSTAGE, 0.44);
    // The entered code 3 is overwritten with 1, so the caller's input field changes as well.
    EXPECT_EQ(+q.I_WEIGHTCODE, 1);
    EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.0);
    EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 0.0);
    EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, 0.0);
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 0);
    EXPECT_EQ(+q.O_EXTRACOUNT, 0);
    EXPECT_TRUE(q.H_DEBUGMSG.blank());  // no table was asked
}

// Here the card is priced from a table, but under the fixed key 998 whatever it weighs. That key
// is also returned as the effective weight, so a caller must not read 998 as ounces. The maximum
// of 0 means that no limit was applied, which is why 99 oz passes.
TEST_F(FirstClassMail, CommercialCardTakesTheCardRowWithoutAWeightCheck) {
    TYPRTQUERYDATA q = rate({.priceType = "102",
                             .piece = "302",
                             .preparation = "404",
                             .sort = "511",
                             .weight = 99,
                             .weightCode = 3});
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, 998.0);
    EXPECT_EQ(+q.O_POSTAGE, 0.304);
    EXPECT_EQ(+q.I_WEIGHTCODE, 1);
    EXPECT_EQ(+q.O_MAXIMUMWEIGHT, 0.0);
}

// Per rate case: the retail card price, the nonmachinable surcharge of a retail letter and the
// least weight of every piece but a card.
TEST_F(FirstClassMail, ConstantsOfEachRateCase) {
    struct C {
        int rateCase;
        double card;
        double nonmachinable;
        double minimum;
    };
    // Neither the card price nor the surcharge is in the fixture's tables, so a change to the
    // engine's own values for a rate case has to be made here too.
    for (const C c :
         {C{14, 0.34, 0.21, 0.1}, C{15, 0.34, 0.21, 0.01}, C{16, 0.35, 0.22, 0.001},
          C{17, 0.35, 0.22, 0.001}, C{18, 0.34, 0.21, 0.001}, C{19, 0.34, 0.21, 0.001},
          C{20, 0.34, 0.21, 0.001}, C{21, 0.35, 0.21, 0.001}, C{22, 0.35, 0.15, 0.001},
          C{23, 0.35, 0.15, 0.001}, C{24, 0.35, 0.15, 0.001}, C{25, 0.36, 0.20, 0.001},
          C{26, 0.40, 0.30, 0.001}, C{27, 0.40, 0.30, 0.001}, C{28, 0.44, 0.39, 0.001}}) {
        SCOPED_TRACE(rateCaseId(c.rateCase));
        TYPRTQUERYDATA card = rate(in(c.rateCase, retail("302", 1)));
        EXPECT_EQ(+card.H_COMPLETIONCODE, 1);
        EXPECT_EQ(+card.O_POSTAGE, c.card);

        TYPRTQUERYDATA letter =
            rate(in(c.rateCase, withPreparation(retail("301", 1, kStamped), "405")));
        EXPECT_EQ(+letter.H_COMPLETIONCODE, 1);
        // The surcharge must be the one and only item. The postage below is then the 0.55 of the 1
        // oz row plus that item, for example 0.55 + 0.15 = 0.70 in RATE022.
        EXPECT_EQ(extrasOf(letter), (std::vector<Item>{{6, c.nonmachinable}}));
        EXPECT_DOUBLE_EQ(+letter.O_POSTAGE, 0.55 + c.nonmachinable);
        EXPECT_EQ(+letter.O_MINIMUMWEIGHT, c.minimum);
        EXPECT_EQ(+letter.O_MAXIMUMWEIGHT, 3.5);
    }
}

// description tells how far the rating came, since its text grows as the piece, marking and sort
// are recognised.
struct Refused {
    Mailing mailing;
    int32_t code;
    const char* description;
    int16_t designator = 0;  // 0: the rating stopped before choosing a table
};

// The expected text shows the order of the checks. An unknown commercial sort leaves the text at
// "Letter", while a wrong preparation is found after the sort has been added and leaves "Letter,
// 5-Digit". Moving a check would therefore change the description even if the code stayed the
// same.
TEST_F(FirstClassMail, RefusesWhatItDoesNotPrice) {
    const Refused cases[] = {
        {{.priceType = "103"}, -5, "First-Class Mail"},
        {{.priceType = "104", .piece = "302"}, -5, "First-Class Mail"},
        {retail("303", 1), -9, "First-Class Mail Retail:"},
        {retail("301", 1), -24, "First-Class Mail Retail: Letter"},
        {withPreparation(retail("301", 1), "402"), -24, "First-Class Mail Retail: Letter"},
        {{.piece = "301", .sort = "507", .bitsA = kMetered},
         -12,
         "First-Class Mail Retail: Letter (Metered)"},
        {withPreparation(retail("305", 1), "404"), -10, "First-Class Mail Retail: Large envelope"},
        {withPreparation(retail("302", 1), "405"), -10, "First-Class Mail Retail: Card"},
        {{.piece = "337", .entry = "602"}, -14, "First-Class Mail Retail: Keys && IDs"},
        {commercial("301", "402", "506", 1), -12, "First-Class Mail Commercial: Letter"},
        // A failed preparation or entry keeps the sort text.
        {commercial("301", "401", "509", 1), -10, "First-Class Mail Commercial: Letter, 5-Digit"},
        {commercial("302", "405", "507", 1), -10, "First-Class Mail Commercial: Card, Presorted"},
        {{.priceType = "102", .piece = "305", .preparation = "402", .sort = "509", .entry = "603"},
         -14,
         "First-Class Mail Commercial: Large envelope, 5-Digit"},
        {{.piece = "301", .weightCode = 3, .bitsA = kMetered},
         -3,
         "First-Class Mail Retail: Letter (Metered)"},
        // No table serves a commercial parcel or keys.
        {commercial("304", "402", "509", 2), -17, "First-Class Mail Commercial:, 5-Digit", 300},
        {commercial("337", "404", "507", 2), -17, "First-Class Mail Commercial:, Presorted", 300},
        // No column: a zone the zoned table has not, a combination without a price.
        {inZone(retail("304", 1), 10), -16, "First-Class Mail Retail: Parcel, Zone 10", 309},
        {commercial("301", "403", "509", 1), -10, "First-Class Mail Commercial: Letter, 5-Digit",
         303},
        {commercial("305", "402", "511", 1), -12,
         "First-Class Mail Commercial: Large envelope, "
         "AADC",
         304},
        // Before RATE021 an unmarked retail letter passes the family but has no price column.
        {in(20, retail("301", 1)), -24, "First-Class Mail Retail: Letter", 301},
        {in(21, retail("301", 1)), -24, "First-Class Mail Retail: Letter"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.description);
        const TYPRTQUERYDATA q = rate(c.mailing);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code);
        EXPECT_EQ(q.O_DESCRIPTION.view(), c.description);
        // The designator separates refusals that share a code. Commercial letter preparation 401
        // gives -10 with 0, stopped before a table was chosen, whereas 403 with sort 509 gives -10
        // with 303, stopped when no column matched.
        EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, c.designator);
        // A refused rating must leave neither postage nor items behind, even when it had already
        // chosen a table.
        EXPECT_EQ(+q.O_POSTAGE, 0.0);
        EXPECT_EQ(+q.O_EXTRACOUNT, 0);
    }
}

TEST_F(FirstClassMail, MissingRowAndMissingPrice) {
    // The flats table of RATE028 has rows for 1 and 13 oz. The lookup wants the exact rounded
    // weight and does not move on to the next heavier row, so 2 oz fails and the rated weight
    // stays 2.
    TYPRTQUERYDATA q = rate(retail("305", 2));
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(), "I/O Error: Record Not Found [FCM:Retl:FlatParcel]");
    EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, 2.0);
    EXPECT_EQ(+q.O_POSTAGE, 0.0);

    // A price of 0 is no price: rated, with status bit 1.
    q = rate(in(27, retail("301", 2, kStamped)));
    EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
    EXPECT_EQ(+q.O_POSTAGE, 0.0);
    EXPECT_EQ(+q.O_STATUSINDICATORSA, 1);
}

// Letters step at 3.5 above 3 oz; everything is rounded before the range check.
TEST_F(FirstClassMail, WeightStepsAndLimits) {
    // Because rounding comes first, a flat of 13.2 oz is refused as 14, and a weight of 0 becomes
    // 1 and passes despite the minimum of 0.001. A letter above 3.5 has no further step, so 3.51
    // is reported unchanged. A negative weight is refused with -3 and is not rounded either.
    struct W {
        Mailing mailing;
        int32_t code;
        double rated;
        double maximum;
    };
    // The weight of 0 is a placeholder that weighing() replaces in each case.
    const Mailing letter = commercial("301", "402", "509", 0);
    const Mailing flat = commercial("305", "402", "509", 0);
    for (const W& w :
         {W{weighing(letter, 3.01), 1, 3.5, 3.5}, W{weighing(letter, 3.5), 1, 3.5, 3.5},
          W{weighing(letter, 3.51), -20, 3.51, 3.5}, W{weighing(letter, 0.2), 1, 1, 3.5},
          W{weighing(letter, 0), 1, 1, 3.5}, W{weighing(letter, -1), -3, -1, 3.5},
          W{weighing(flat, 13), 1, 13, 13}, W{weighing(flat, 12.01), 1, 13, 13},
          W{weighing(flat, 13.2), -20, 14, 13}, W{weighing(flat, 0.9), 1, 1, 13}}) {
        SCOPED_TRACE(w.mailing.weight);
        const TYPRTQUERYDATA q = rate(w.mailing);
        EXPECT_EQ(+q.H_COMPLETIONCODE, w.code);
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, w.rated);
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, w.maximum);
        EXPECT_EQ(+q.O_MINIMUMWEIGHT, 0.001);
    }
}

// Presorted letters of the older rate cases: a 3.3 step and, up to RATE018, a 3.3 oz maximum;
// commercial ones above 3 oz are priced from the 3.5 row, residual ones from their own rows.
TEST_F(FirstClassMail, PresortedLettersOfTheOlderRateCases) {
    // In RATE014 a presorted letter of 3.2 oz ends with a rated weight of 3.5 over a maximum of
    // 3.3 and is still accepted. It steps to 3.3, passes the limit, and only then moves to the 3.5
    // row for 0.815. Checking the limit after that move would refuse it. At 3.4 oz the step itself
    // is 3.5, so the result is -20.
    struct P {
        Mailing mailing;
        int32_t code;
        double rated;
        double maximum;
        double postage;
    };
    const Mailing presorted = commercial("301", "404", "507", 0);
    const Mailing residual = commercial("341", "404", "507", 0);
    auto of = [](int rateCase, const Mailing& m, double ounces) {
        return in(rateCase, weighing(m, ounces));
    };
    for (const P& p : {
             P{of(14, presorted, 3.2), 1, 3.5, 3.3, 0.815},
             P{of(14, presorted, 3.3), 1, 3.5, 3.3, 0.815},
             P{of(14, presorted, 3.4), -20, 3.5, 3.3, 0},
             P{of(14, residual, 3.2), 1, 3.3, 3.3, 0.92},
             P{of(19, presorted, 3.2), 1, 3.5, 3.5, 0.854},
             P{of(19, presorted, 3.4), 1, 3.5, 3.5, 0.854},
             P{of(19, presorted, 3.5), 1, 3.5, 3.5, 0.854},
             P{of(19, residual, 3.2), 1, 3.3, 3.5, 0.93},
             P{of(19, residual, 3.4), 1, 3.5, 3.5, 0.97},
             // Other sorts keep the 3.5 limit and step.
             P{of(14, commercial("301", "402", "509", 0), 3.4), 1, 3.5, 3.5, 0.811},
         }) {
        SCOPED_TRACE(rateCaseId(p.mailing.rateCase) + " " + p.mailing.piece + " " +
                     std::to_string(p.mailing.weight));
        const TYPRTQUERYDATA q = rate(p.mailing);
        EXPECT_EQ(+q.H_COMPLETIONCODE, p.code);
        EXPECT_EQ(+q.O_EFFECTIVEWEIGHT, p.rated);
        EXPECT_EQ(+q.O_MAXIMUMWEIGHT, p.maximum);
        EXPECT_EQ(+q.O_POSTAGE, p.postage);
    }
}

// The table splits a presorted nonmachinable letter's price into the presorted price and the
// rest; the caller may ask to see the rest as item 6, except in RATE014.
TEST_F(FirstClassMail, SplitNonmachinablePrice) {
    // In RATE015 the presorted price is 0.425 and the nonmachinable price 0.445. With the flag the
    // piece shows 0.425 and item 6 the remaining 0.02; without it the piece shows 0.445 and no
    // item. RATE014 ignores the flag and shows 0.435.
    struct S {
        int rateCase;
        int32_t bitsB;
        double perPiece;
        std::vector<Item> items;
    };
    // In doubles 0.445 - 0.425 is not the same value as the literal 0.02, so the expected item is
    // written as the subtraction.
    for (const S& s : {S{14, kShowSplit, 0.435, {}}, S{15, kShowSplit, 0.425, {{6, 0.445 - 0.425}}},
                       S{15, 0, 0.445, {}}}) {
        SCOPED_TRACE(rateCaseId(s.rateCase));
        Mailing m = in(s.rateCase, commercial("301", "405", "507", 1));
        m.bitsB = s.bitsB;
        const TYPRTQUERYDATA q = rate(m);
        EXPECT_EQ(+q.H_COMPLETIONCODE, 1);
        EXPECT_EQ(+q.O_PERPIECEPOSTAGE, s.perPiece);
        EXPECT_EQ(extrasOf(q), s.items);
        // The flag changes only how the price is shown: in RATE015 the postage is 0.445 with and
        // without it.
        EXPECT_DOUBLE_EQ(+q.O_POSTAGE, s.rateCase == 14 ? 0.435 : 0.445);
    }
}

// RATE018: from 28 August 2016, retail parcels and keys of up to 3 oz as entered have fixed
// prices; the table row must still be there.
TEST_F(FirstClassMail, FixedLightPiecePricesOfRate018) {
    // The limit is tested on the entered weight, not the rounded one. Keys of 3 oz cost the fixed
    // 3.44, while 3.01 oz rounds to 4 and costs the table's 3.35. Flats keep their table price of
    // 1.01. A 1 oz parcel fails with -18, since the lookup comes before the fixed price and
    // RATE018 has no such row.
    struct F {
        const char* piece;
        int32_t date;
        double ounces;
        int32_t code;
        double postage;
    };
    const int32_t before = testkit::day(8, 27, 2016);
    const int32_t from = testkit::day(8, 28, 2016);
    for (const F& f :
         {F{"304", before, 2, 1, 2.95}, F{"304", from, 2, 1, 2.62}, F{"304", from, 3, 1, 2.62},
          F{"337", from, 3, 1, 3.44}, F{"337", from, 3.01, 1, 3.35}, F{"305", from, 2, 1, 1.01},
          F{"304", from, 1, -18, 0}}) {
        SCOPED_TRACE(std::string(f.piece) + " " + std::to_string(f.ounces));
        Mailing m = retail(f.piece, f.ounces);
        m.rateCase = 18;
        m.date = f.date;
        const TYPRTQUERYDATA q = rate(m);
        // The date lies in the mailing next to the rate case, so this confirms that both dates are
        // still rated under RATE018.
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE018");
        EXPECT_EQ(+q.H_COMPLETIONCODE, f.code);
        EXPECT_EQ(+q.O_POSTAGE, f.postage);
    }
}

// Every piece the family accepts, in every rate case, on the rate data file the build ships.
TEST(FirstClassMailShipped, RatesEveryAcceptedPieceInEveryRateCase) {
    // This test does not use the fixture, so it must start the engine on the shipped file itself
    // before the first rating.
    Engine::instance().startWith(testkit::shippedRateFile());
    for (int n = 14; n <= 28; ++n) {
        // Commercial letter columns differ by the generation of the commercial letter table.
        const char* machinableSort = n >= 26 ? "511" : "507";
        // The codes have to change at RATE026 because a sort valid for one generation has no price
        // column in the other. In RATE028, for example, nonmachinable letters have columns by sort
        // level, while the older tables have a single NONMACH column.
        const char* automationSort = n >= 26 ? "512" : "509";
        const char* nonmachinableSort = n >= 26 ? "510" : "507";
        // Several weights lie between rows, such as 2.2, 3.4 and 12.5 oz, so the shipped file must
        // hold the row that each one rounds up to.
        std::vector<Mailing> pieces = {
            retail("302", 1),
            retail("301", 0.5, kMetered),
            retail("301", 2.2, kStamped),
            withPreparation(retail("301", 3.4, kStamped), "405"),
            retail("341", 1, kMetered),
            retail("305", 12.5),
            inZone(retail("304", 9), 7),
            retail("337", 1),
            commercial("302", "404", machinableSort, 1),
            commercial("301", "402", automationSort, 3.1, kFullService),
            commercial("301", "404", machinableSort, 2),
            commercial("301", "405", nonmachinableSort, 1),
            commercial("341", "404", "521", 3.2),
            commercial("305", "402", "513", 7.5),
        };
        for (const Mailing& m : pieces) {
            // No expected price is passed, because shipped prices are real and differ by rate
            // case; the check is that each piece gets a price at all. A new accepted piece belongs
            // in the list above.
            firstclass::expectPriced(in(n, m));
        }
    }
}

}  // namespace
}  // namespace qm::tariff

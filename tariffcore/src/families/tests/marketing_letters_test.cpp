// The Marketing Mail entry (price type, weight, piece-price-only rule, shapes, postage) and the
// letters and CMM pieces of every rate case, rated through the exported call on the fixture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tps/status.hpp"

#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/families/tests/marketing_fixture.hpp"

namespace qm::tariff {
namespace {

using marketing_test::cell;
using marketing_test::CellChange;
using marketing_test::Item;
using marketing_test::Piece;
using marketing_test::poundPostage;
using marketing_test::Priced;
using marketing_test::Refused;

// Passed as `bitsA`. In the cases below it brings one extra, number 5, to a priced automation
// letter: -0.003 in RATE028 and -0.001 in RATE021. A 405 letter, or a letter whose price is 0,
// gets none.
constexpr int32_t kFullService = 128;

// Automation letters read this table from RATE019 on, while RATE014 to RATE018 read `kAutom`. A
// case that names the wrong one of the two compares against another table's price, so pick the
// constant by the rate case of the piece.
constexpr std::string_view kAutom019 = "STDM$Ltr$019$Comm$CrAutom";
constexpr std::string_view kAutom = "STDM$Ltr$Comm$CrAutom";
// Shared by preparations 404 and 405. The column prefix tells them apart, MACH against NONMACH,
// while both take the carrier route sorts from the CR columns.
constexpr std::string_view kNonAutom = "STDM$Ltr$Comm$NonAutom";
constexpr std::string_view kNProfNonAutom = "Stdm$Ltr$NProf$NonAutom";
constexpr std::string_view kFlats019 = "Stdm$Flt$019$Comm$Regular";

// The suite hands its own type to the base, so that the base can pick up the static `changes()`
// below when it prepares the rate tables.
class MarketingLetters : public marketing_test::MarketingTest<MarketingLetters> {
  public:
    static std::vector<CellChange> changes() {
        // Each entry names a table, a rate case, an entry and a price kind. With a column, that
        // one price is taken away and the row stays, so the AADC letter at entry 602 is rated at 0
        // with status 1. Without a column the whole row is gone, and the Nonprofit letter at entry
        // 604 fails with -18. Tests that need these prices must use another cell.
        return {{kAutom019, 28, 602, 997, "POSTAGE::AUTOM:AADC"}, {kNProfNonAutom, 28, 604, 997}};
    }
};

// Sets just what most cases vary. The fields left out keep the defaults of `Piece`, which the
// expected descriptions show to be a Regular letter of RATE028. Wrapped in `of`, the same call
// also builds flats, parcels and CMM pieces.
Piece letter(const char* preparation, const char* sort, double ounces, int32_t bits = 0) {
    return {.preparation = preparation, .sort = sort, .weight = ounces, .bitsA = bits};
}

// `in`, `of` and `at` take the piece by value and return the changed copy, so they nest in any
// order inside a table of cases, as in `in(16, of("205", "339", letter(...)))`.
Piece in(int rateCase, Piece p) {
    p.rateCase = rateCase;
    return p;
}

Piece of(const char* mailClass, const char* piece, Piece p) {
    p.mailClass = mailClass;
    p.piece = piece;
    return p;
}

Piece at(const char* entry, Piece p) {
    p.entry = entry;
    return p;
}

// Three price kinds take part: 997 is the full price of a piece that pays by the piece, while 995
// and 996 are the piece part and the pound rate of one that pays by the pound. A piece uses either
// 997 alone or the other two together.
TEST_F(MarketingLetters, EntryDecidesThePiecePriceOnlyAndSumsThePostage) {
    const double flatPiece = cell(kFlats019, 601, 997, "POSTAGE::AUTOM:5DIG");
    const double flatPound = cell(kFlats019, 601, 996, "POSTAGE::AUTOM:5DIG");
    const double flatPoundPiece = cell(kFlats019, 601, 995, "POSTAGE::AUTOM:5DIG");
    // After the description come the rate table designation, piece price, pound rate and postage.
    // Weights step up to the next thousandth of an ounce before pricing: 3.3001 becomes 3.301,
    // passes the 3.3 limit of class 207 and so pays 995 plus 3.301 ounces at the 996 rate. At
    // exactly 3.3 the piece price still holds.
    const Priced cases[] = {
        // A class 207 flat pays the piece price only up to 3.3 ounces, a class 205 one to 4.0.
        {of("207", "305", letter("402", "509", 3.3)),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), 5-Digit", 408, flatPiece},
        {of("207", "305", letter("402", "509", 3.3001)),
         "Marketing Mail Regular: Large Envelope (Autom), 5-Digit", 408, flatPoundPiece, flatPound,
         flatPoundPiece + poundPostage(flatPound, 3.301)},
        {of("205", "305", letter("402", "509", 3.9)),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), 5-Digit", 408, flatPiece},
        {of("207", "305", letter("402", "509", 3.9)),
         "Marketing Mail Regular: Large Envelope (Autom), 5-Digit", 408, flatPoundPiece, flatPound,
         flatPoundPiece + poundPostage(flatPound, 3.9)},
        // Machinable Nonprofit parcels keep the 3.3 ounce limit; Marketing Parcels get 4.0.
        {of("206", "304", letter("404", "515", 3.5)),
         "Marketing Mail Nonprofit: Parcel (Machinable), NDC", 412,
         cell("STDM$Prcl$NProf", 601, 995, "POSTAGE::MACH:NDC"),
         cell("STDM$Prcl$NProf", 601, 996, "POSTAGE::MACH:NDC"),
         cell("STDM$Prcl$NProf", 601, 995, "POSTAGE::MACH:NDC") +
             poundPostage(cell("STDM$Prcl$NProf", 601, 996, "POSTAGE::MACH:NDC"), 3.5)},
        {of("205", "338", letter("404", "515", 3.5)),
         "Marketing Mail Regular: Marketing Parcel (Presorted; <=3.30), NDC", 410,
         cell("STDM$MktP$Comm", 601, 997, "POSTAGE::NDC")},
        // The smallest weights, 0 among them, are rated at the minimum.
        {letter("402", "509", 0.0004), "Marketing Mail Regular: Letter, 5-Digit", 402,
         cell(kAutom019, 601, 997, "POSTAGE::AUTOM:5DIG")},
        {letter("402", "509", 0), "Marketing Mail Regular: Letter, 5-Digit", 402,
         cell(kAutom019, 601, 997, "POSTAGE::AUTOM:5DIG")},
        {letter("402", "509", 0.0000004), "Marketing Mail Regular: Letter, 5-Digit", 402,
         cell(kAutom019, 601, 997, "POSTAGE::AUTOM:5DIG")},
        {in(16, letter("402", "509", 0.005)), "Standard Mail Regular: Letter, 5-Digit", 402,
         cell(kAutom, 601, 997, "POSTAGE::AUTOM:5DIG")},
        {in(19, of("208", "301", letter("402", "509", 1))),
         "Marketing Mail Nonprofit: Letter, 5-Digit", 404,
         cell("Stdm$Ltr$019$NProf$CrAutom", 601, 997, "POSTAGE::AUTOM:5DIG")},
    };
    expectPriced(cases);

    // All three inputs end at 0.001, zero too, although zero would not step up by itself. The
    // minimum is therefore applied as well as the rounding, and it is reported in its own field.
    for (const double weight : {0.0004, 0.0, 0.0000004}) {
        const TYPRTQUERYDATA rated = marketing_test::rate(letter("402", "509", weight));
        // The unary plus hands the macro a plain number instead of the field of the record.
        EXPECT_DOUBLE_EQ(+rated.O_EFFECTIVEWEIGHT, 0.001) << weight;
        EXPECT_DOUBLE_EQ(+rated.O_MINIMUMWEIGHT, 0.001) << weight;
    }
}

// The description shows how far a rating got. A refused price type (-5) leaves it empty, and a
// refused weight or shape leaves just the class title with its colon.
TEST_F(MarketingLetters, EntryRefusals) {
    // 15.9991 steps up to 16.000 and so exceeds 15.999, the limit given as the last value. The
    // sign is tested on the weight as given: -0.0000004 is refused with -3, whereas 0.0000004 is
    // rated. In RATE015 a weight of 0 becomes 0.001 and fails with -19, not -3.
    const Refused cases[] = {
        // The weight is checked before the shape is named.
        {letter("402", "509", 15.9991), -20, "Marketing Mail Regular:", 15.999},
        {letter("402", "509", -1), -3, "Marketing Mail Regular:"},
        {letter("402", "509", -0.0000004), -3, "Marketing Mail Regular:"},
        {{.weightCode = 3}, -3, "Marketing Mail Regular:"},
        {{.priceType = "101"}, -5, ""},
        {{.priceType = "104"}, -5, ""},
        {of("206", "302", {}), -9, "Marketing Mail Nonprofit:"},
        {in(15, letter("402", "509", 0.005)), -19, "Standard Mail Regular:"},
        // The first step lies below that rate case's minimum.
        {in(15, letter("402", "509", 0)), -19, "Standard Mail Regular:"},
    };
    expectRefused(cases);

    // The stepped weight is stored even when the limit refuses it, so the caller can see which
    // weight was compared.
    EXPECT_DOUBLE_EQ(+marketing_test::rate(letter("402", "509", 15.9991)).O_EFFECTIVEWEIGHT, 16.0);
    const TYPRTQUERYDATA card = marketing_test::rate(of("206", "302", {}));
    // The work bit is set before the shape is refused with -9, and the refusal does not clear it.
    EXPECT_EQ(card.W_BINARYWORKINDICATORS & 2, 2);
}

// The pound rate is an output field, filled here before the call on purpose. At 3.0 ounces the
// letter pays by the piece, so a rate found in the record must add nothing to the postage.
TEST_F(MarketingLetters, APoundRateIsNotChargedToAPiecePricedPieceOnly) {
    TYPRTQUERYDATA q = marketing_test::queryOf(letter("402", "509", 3.0));
    q.O_PERPOUNDRATE = 5.0;
    // Asserted, because the checks after it mean nothing unless the piece was rated.
    ASSERT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
    // Bit 16 marks the piece as piece-priced, and the two checks below show its effect: no pound
    // postage, and a total equal to the 997 price.
    EXPECT_EQ(q.W_BINARYWORKINDICATORS & 16, 16);
    EXPECT_DOUBLE_EQ(+q.O_PERPOUNDPOSTAGE, 0.0);
    EXPECT_DOUBLE_EQ(+q.O_POSTAGE, cell(kAutom019, 601, 997, "POSTAGE::AUTOM:5DIG"));
}

// The prices are written out here instead of being read with `cell`, and the expected table
// designation is 0: a CMM piece is priced without a rate table.
TEST_F(MarketingLetters, CmmPiecesHaveOneFixedPricePerRateCase) {
    // Nonprofit stands before regular. Both are doubles, so a swapped pair would compile and show
    // up just as wrong prices.
    struct Prices {
        int rateCase;
        double nonprofit, regular;
    };
    // One row for each rate case from 14 to 28. A new rate case needs its own row even if the
    // prices stay the same, as they do from 14 to 15, because the loop visits just what is listed.
    const Prices prices[] = {
        {14, 0.333, 0.459}, {15, 0.333, 0.459}, {16, 0.339, 0.459}, {17, 0.339, 0.459},
        {18, 0.325, 0.44},  {19, 0.328, 0.443}, {20, 0.328, 0.443}, {21, 0.334, 0.451},
        {22, 0.342, 0.462}, {23, 0.342, 0.462}, {24, 0.355, 0.48},  {25, 0.365, 0.495},
        {26, 0.395, 0.535}, {27, 0.395, 0.535}, {28, 0.396, 0.536},
    };
    for (const Prices& p : prices) {
        // The product title changes with RATE019: 18 still reads Standard Mail, 19 reads Marketing
        // Mail.
        const char* title = p.rateCase < 19 ? "Standard Mail" : "Marketing Mail";
        const Priced cases[] = {
            {in(p.rateCase, of("205", "339", letter("401", "506", 3.0))),
             std::string(title) + " Regular: CMM", 0, p.regular},
            {in(p.rateCase, of("208", "339", letter("401", "506", 3.0))),
             std::string(title) + " Nonprofit: CMM", 0, p.nonprofit},
        };
        expectPriced(cases);
    }
}

// The limit depends on preparation and rate case. In RATE028 a 404 piece of 3.5 ounces passes
// under 4.0 while a 402 piece of the same weight fails at 3.3, and in RATE018 the 404 piece is
// held to 3.3 too. The limit itself is allowed, as 3.3 in RATE016 shows.
TEST_F(MarketingLetters, CmmWeightLimits) {
    const Priced priced[] = {
        {of("205", "339", letter("404", "506", 3.5)),
         "Marketing Mail Regular: CMM",
         0,
         0.536,
         0,
         0,
         {},
         0,
         4.0},
        {in(16, of("205", "339", letter("402", "506", 3.3))),
         "Standard Mail Regular: CMM",
         0,
         0.459,
         0,
         0,
         {},
         0,
         3.3},
    };
    expectPriced(priced);
    // The two kinds of refusal stop at different points. The upper limit belongs to the shape, so
    // CMM is already in the description at -20, while the family's minimum is checked before the
    // shape is named, so -19 leaves the title alone.
    const Refused refused[] = {
        {of("205", "339", letter("402", "506", 3.5)), -20, "Marketing Mail Regular: CMM", 3.3},
        {in(18, of("205", "339", letter("404", "506", 3.5))), -20, "Standard Mail Regular: CMM",
         3.3},
        // The family's minimum of RATE014 and RATE015 holds for CMM pieces too.
        {in(15, of("205", "339", letter("404", "506", 0.005))), -19, "Standard Mail Regular:"},
    };
    expectRefused(refused);
}

TEST_F(MarketingLetters, LettersByPreparationSortAndEntry) {
    // For a pound-rated letter just the pound rate follows the entry. The piece part is read at
    // entry 601 whatever the entry of the piece, so the 602 letter below adds the 995 price of 601
    // to 5.0 ounces at the 996 rate of 602. The two pairs after this one mix their entries for the
    // same reason.
    const double nonAutomPound = cell(kNProfNonAutom, 602, 996, "POSTAGE::NONMACH:3DIG");
    const double nonAutomPiece = cell(kNProfNonAutom, 601, 995, "POSTAGE::NONMACH:3DIG");
    const double mixedPound = cell(kNonAutom, 603, 996, "POSTAGE::NONMACH:MIXEDADC");
    const double mixedPiece = cell(kNonAutom, 601, 995, "POSTAGE::NONMACH:MIXEDADC");
    const double satPound = cell(kNonAutom, 604, 996, "POSTAGE::CR:SATUR");
    const double satPiece = cell(kNonAutom, 601, 995, "POSTAGE::CR:SATUR");
    // The trailing values are the extras, the status and the maximum weight. Status 1 means that
    // the row was found but holds no price: the call still succeeds, with a postage of 0. Sort 522
    // has no column of its own and reads the saturation price.
    const Priced cases[] = {
        {at("603", letter("402", "509", 3.0)),
         "Marketing Mail Regular: Letter, 5-Digit, DSCF",
         402,
         cell(kAutom019, 603, 997, "POSTAGE::AUTOM:5DIG"),
         0,
         0,
         {},
         0,
         3.5},
        {at("602", of("206", "301", letter("405", "510", 5.0))),
         "Marketing Mail Nonprofit: Letter, 3-Digit, DNDC",
         405,
         nonAutomPiece,
         nonAutomPound,
         nonAutomPiece + poundPostage(nonAutomPound, 5.0),
         {},
         0,
         15.999},
        // Automation letters have piece prices only, also above the piece-price limit.
        {letter("402", "511", 3.5), "Marketing Mail Regular: Letter, AADC", 402,
         cell(kAutom019, 601, 997, "POSTAGE::AUTOM:AADC")},
        {letter("404", "511", 4.0),
         "Marketing Mail Regular: Letter, AADC",
         403,
         cell(kNonAutom, 601, 997, "POSTAGE::MACH:AADC"),
         0,
         0,
         {},
         0,
         4.0},
        {at("603", letter("405", "514", 4.5)), "Marketing Mail Regular: Letter, Mixed ADC, DSCF",
         403, mixedPiece, mixedPound, mixedPiece + poundPostage(mixedPound, 4.5)},
        {at("604", letter("404", "501", 15.0)),
         "Marketing Mail Regular: Letter, CarRt Saturation, DDU", 403, satPiece, satPound,
         satPiece + poundPostage(satPound, 15.0)},
        {letter("405", "522", 2.0), "Marketing Mail Regular: Letter, CarRt EDDM", 403,
         cell(kNonAutom, 601, 997, "POSTAGE::CR:SATUR")},
        // No 3-Digit automation price from RATE019 on: no price, and no discount either.
        {letter("402", "510", 3.0, kFullService),
         "Marketing Mail Regular: Letter, 3-Digit",
         402,
         0.0,
         0,
         0,
         {},
         1},
        {at("602", letter("402", "511", 3.0, kFullService)),
         "Marketing Mail Regular: Letter, AADC, DNDC",
         402,
         0.0,
         0,
         0,
         {},
         1},
        {letter("402", "540", 4.0),
         "Marketing Mail Regular: Letter, Plus One",
         402,
         0.1,
         0,
         0,
         {},
         0,
         4.0},
        {letter("404", "540", 4.0),
         "Marketing Mail Regular: Letter, Plus One",
         403,
         0.0,
         0,
         0,
         {},
         1,
         4.0},
        {letter("402", "509", 3.0, kFullService),
         "Marketing Mail Regular: Letter, 5-Digit",
         402,
         cell(kAutom019, 601, 997, "POSTAGE::AUTOM:5DIG"),
         0,
         0,
         {{5, -0.003}}},
        {in(21, letter("402", "509", 3.0, kFullService)),
         "Marketing Mail Regular: Letter, 5-Digit",
         402,
         cell(kAutom019, 601, 997, "POSTAGE::AUTOM:5DIG"),
         0,
         0,
         {{5, -0.001}}},
        {letter("405", "509", 3.0, kFullService), "Marketing Mail Regular: Letter, 5-Digit", 403,
         cell(kNonAutom, 601, 997, "POSTAGE::NONMACH:5DIG")},
    };
    expectPriced(cases);

    const TYPRTQUERYDATA automation = marketing_test::rate(letter("402", "509", 3.0));
    // Masking both bits and comparing with one proves that the other is clear: automation sets 4
    // without 8, machinable sets 8 without 4.
    EXPECT_EQ(automation.W_BINARYWORKINDICATORS & (4 | 8), 4);
    const TYPRTQUERYDATA machinable = marketing_test::rate(letter("404", "511", 3.0));
    EXPECT_EQ(machinable.W_BINARYWORKINDICATORS & (4 | 8), 8);
}

// Within the letters, preparation is refused with -10, sort with -12 and entry with -14. The sort
// is written once it is accepted, so just the entry refusals end in "5-Digit".
TEST_F(MarketingLetters, LetterRefusalsLeaveTheWordsWrittenBefore) {
    // The limit follows the preparation: 3.5 for 402 and 4.0 for 404 in RATE028. 3.5001 steps up
    // to 3.501 and is refused. Which sorts are accepted depends on the preparation as well: 511
    // goes with 402 and 404 but not with 405.
    const Refused cases[] = {
        {letter("402", "509", 3.5001), -20, "Marketing Mail Regular: Letter", 3.5},
        {letter("402", "501", 3.6), -20, "Marketing Mail Regular: Letter", 3.5},
        {letter("404", "511", 4.1), -20, "Marketing Mail Regular: Letter", 4.0},
        {letter("404", "540", 4.1), -20, "Marketing Mail Regular: Letter", 4.0},
        {letter("401", "509", 3.0), -10, "Marketing Mail Regular: Letter"},
        {letter("403", "509", 3.0), -10, "Marketing Mail Regular: Letter"},
        {letter("404", "509", 3.0), -12, "Marketing Mail Regular: Letter"},
        {letter("405", "512", 3.0), -12, "Marketing Mail Regular: Letter"},
        {letter("405", "511", 3.0), -12, "Marketing Mail Regular: Letter"},
        {letter("402", "513", 3.0), -12, "Marketing Mail Regular: Letter"},
        {letter("402", "514", 3.0), -12, "Marketing Mail Regular: Letter"},
        {letter("402", "515", 3.0), -12, "Marketing Mail Regular: Letter"},
        {at("605", letter("402", "509", 3.0)), -14, "Marketing Mail Regular: Letter, 5-Digit"},
        {at("612", letter("402", "509", 3.0)), -14, "Marketing Mail Regular: Letter, 5-Digit"},
        {in(18, letter("404", "511", 3.4)), -20, "Standard Mail Regular: Letter", 3.3},
        {in(16, letter("405", "503", 4.0)), -20, "Standard Mail Regular: Letter", 3.5},
        {in(17, letter("404", "522", 3.6)), -20, "Standard Mail Regular: Letter", 3.5},
    };
    expectRefused(cases);
}

TEST_F(MarketingLetters, AMissingRowIsAFailedRead) {
    const TYPRTQUERYDATA q =
        marketing_test::rate(at("604", of("206", "301", letter("405", "509", 3.0))));
    EXPECT_EQ(+q.H_COMPLETIONCODE, -18);
    // The middle part is taken from the platform's own error text, so the test follows that
    // wording and fixes just the prefix and the table tag.
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(),
              "I/O Error: " + std::string(qm::tps::errorTextOf(qm::tps::kRecordNotFound)) +
                  " [STDM:Ltr:NProf:NonAutom019 Pass1]");
    // The description and the table designation are complete because both are written before the
    // read. A failed read leaves them in place and the postage at 0.
    EXPECT_EQ(q.O_DESCRIPTION.view(), "Marketing Mail Nonprofit: Letter, 5-Digit, DDU");
    EXPECT_EQ(+q.W_TPSRATETABLEDESIGNATION, 405);
    EXPECT_EQ(+q.O_POSTAGE, 0.0);
}

TEST_F(MarketingLetters, OlderRateCases) {
    // The two parts of a pound-rated automation letter. RATE015 uses them at 3.4 ounces, above its
    // 3.3 limit for the piece price, while RATE016 charges the 997 price at the same weight.
    const double autoPound = cell(kAutom, 601, 996, "POSTAGE::AUTOM:5DIG");
    const double autoPiece = cell(kAutom, 601, 995, "POSTAGE::AUTOM:5DIG");
    // The limits differ from those of RATE028: in RATE016 a 402 letter with carrier route sort 502
    // may weigh up to 15.999 ounces, where RATE028 stops a 402 letter with sort 501 at 3.5.
    const Priced cases[] = {
        // RATE014 and RATE015 name the preparation, by the weight as given.
        {in(15, letter("402", "509", 3.2)),
         "Standard Mail Regular: Letter (Autom; <=3.30), 5-Digit", 402,
         cell(kAutom, 601, 997, "POSTAGE::AUTOM:5DIG")},
        {in(15, letter("402", "509", 3.4)), "Standard Mail Regular: Letter (Autom), 5-Digit", 402,
         autoPiece, autoPound, autoPiece + poundPostage(autoPound, 3.4)},
        {in(15, letter("405", "503", 2.0)),
         "Standard Mail Regular: Letter (NonAutom; <=3.30), CarRt Basic",
         403,
         cell(kNonAutom, 601, 997, "POSTAGE::CR:BASIC"),
         0,
         0,
         {},
         0,
         3.5},
        {in(14, letter("404", "512", 1.0)),
         "Standard Mail Regular: Letter (Mach; <=3.30), Mixed AADC", 403,
         cell(kNonAutom, 601, 997, "POSTAGE::MACH:MIXEDAADC")},
        {in(15, letter("405", "514", 1.0)),
         "Standard Mail Regular: Letter (Nonmach; <=3.30), Mixed ADC",
         403,
         cell(kNonAutom, 601, 997, "POSTAGE::NONMACH:MIXEDADC"),
         0,
         0,
         {},
         0,
         15.999},
        // RATE014 reports its limits but does not hold the letter to them.
        {in(14, letter("404", "511", 5.0)),
         "Standard Mail Regular: Letter (Mach), AADC",
         403,
         cell(kNonAutom, 601, 995, "POSTAGE::MACH:AADC"),
         cell(kNonAutom, 601, 996, "POSTAGE::MACH:AADC"),
         cell(kNonAutom, 601, 995, "POSTAGE::MACH:AADC") +
             poundPostage(cell(kNonAutom, 601, 996, "POSTAGE::MACH:AADC"), 5.0),
         {},
         0,
         3.3},
        // From RATE016 no preparation word; the old automation tables have a 3-Digit price.
        {in(16, letter("402", "510", 3.0)), "Standard Mail Regular: Letter, 3-Digit", 402,
         cell(kAutom, 601, 997, "POSTAGE::AUTOM:3DIG")},
        {in(16, letter("402", "510", 3.4)), "Standard Mail Regular: Letter, 3-Digit", 402,
         cell(kAutom, 601, 997, "POSTAGE::AUTOM:3DIG")},
        {in(16, letter("402", "502", 10.0)),
         "Standard Mail Regular: Letter, CarRt Hi-Density",
         402,
         cell(kAutom, 601, 997, "POSTAGE::CR:HIDENS"),
         0,
         0,
         {},
         0,
         15.999},
    };
    expectPriced(cases);
}

// Sort 540 reaches the letters of RATE026 only when the dispatcher's sort list is passed by;
// the family then takes the limits of a sort outside carrier route and refuses the sort.
TEST_F(MarketingLetters, PlusOneIsNoSortOfTheLettersBeforeRate027) {
    TYPRTQUERYDATA q = marketing_test::queryOf(in(26, letter("405", "540", 10.0)));
    // The family is called directly, so the test fills in the rate case name and a completion code
    // of 1. Starting from 1 also shows that the -12 comes from the family.
    q.O_RATECASEUSED = "RATE026";
    q.H_COMPLETIONCODE = 1;
    const RatingFamily* family = familyFor(205);
    // Asserted, because the pointer is used on the next line.
    ASSERT_NE(family, nullptr);
    EXPECT_FALSE(family->ComputeRate(*rateCase(26), q));
    EXPECT_EQ(+q.H_COMPLETIONCODE, -12);
    // The 10.0 ounce letter fits under this limit, so the refusal is about the sort and not the
    // weight. A carrier route limit of 3.5 would have ended in -20 instead.
    EXPECT_DOUBLE_EQ(+q.O_MAXIMUMWEIGHT, 15.999);
    EXPECT_EQ(q.O_DESCRIPTION.view(), "Marketing Mail Regular: Letter");
}

}  // namespace
}  // namespace qm::tariff

// Marketing Mail flats and parcels of every rate case, rated through the exported call on the
// fixture: words, designators, the one-read and two-read paths, the items and their fees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tps/status.hpp"
#include "tariffcore/src/families/tests/marketing_fixture.hpp"

namespace qm::tariff {
namespace {

using marketing_test::cell;
using marketing_test::CellChange;
using marketing_test::extrasOf;
using marketing_test::Item;
using marketing_test::Piece;
using marketing_test::poundPostage;
using marketing_test::Priced;
using marketing_test::Refused;

// Builds pieces with small helpers, rates them through TARIFF_COMPUTERATE and compares the filled
// query with rows of expected results. flat() or parcel() makes a piece of rate case 28, which
// in() and nonprofit() may then alter; expectPriced and expectRefused rate every row on a fresh
// query. Expected prices come from cell(), which also writes the fixture's rate file, so the price
// that comes back tells which table, entry, row kind and column was read. All the tests run
// against the three altered cells of changes(), so a new row that touches one of them gets the
// altered result.
constexpr int32_t kFullService = 128;
constexpr int32_t kDetachedAddress = 4096;
// Tested on parcels only, where it adds item 9; the other four bits are tested on flats. All of
// them are single bits of Piece::bitsA, so a row can join them with |.
constexpr int32_t kNonbarcoded = 8192;
constexpr int32_t kDetachedMarketing = 32768;
constexpr int32_t kDirectContainer = 65536;

// cell() looks these names up by exact text, so the mix of STDM and Stdm has to match
// kMarketingTables. Their places there give the bases 150, 190, 210 and 230.
constexpr std::string_view kRegular019 = "Stdm$Flt$019$Comm$Regular";
constexpr std::string_view kCarRt028 = "Stdm$Flt$028$Comm$CarRt";
constexpr std::string_view kMktParcels = "STDM$MktP$Comm";
constexpr std::string_view kNProfParcels = "STDM$Prcl$NProf";

// The class passes itself to MarketingTest so that the base can fetch this suite's changes when it
// builds the tables.
class MarketingFlatsParcels : public marketing_test::MarketingTest<MarketingFlatsParcels> {
  public:
    // Must stay public and static, because MarketingTest::tables() calls it from outside the class
    // without an object. cell() knows nothing of these changes and still returns the ordinary
    // price, so a row that expects a zeroed cell has to write 0 itself. The first change takes
    // away a one-read price, the second a pound price, and the third, having no column, drops the
    // whole 995 row that the second read needs.
    static std::vector<CellChange> changes() {
        return {{kCarRt028, 28, 601, 997, "POSTAGE::CR:SATUR"},
                {kMktParcels, 28, 603, 996, "POSTAGE::NDC"},
                {kRegular019, 22, 603, 995}};
    }
};

// Leaves the class at 205, which is rated as Regular, and the rate case at 28. Piece keeps only
// the pointers, so the texts passed in must outlive it; string literals do.
Piece flat(const char* preparation, const char* sort, double ounces, int32_t bits = 0,
           const char* entry = "601") {
    return {.piece = "305",
            .preparation = preparation,
            .sort = sort,
            .entry = entry,
            .weight = ounces,
            .bitsA = bits};
}

// The class has no default here because it decides whether the piece is allowed at all: piece 304
// is rated for 206 but refused for 205 and 207, while 338 is rated for 205, 207 and 208.
Piece parcel(const char* mailClass, const char* piece, const char* preparation, const char* sort,
             double ounces, int32_t bits = 0, const char* entry = "601") {
    return {.mailClass = mailClass,
            .piece = piece,
            .preparation = preparation,
            .sort = sort,
            .entry = entry,
            .weight = ounces,
            .bitsA = bits};
}

// Works on its own copy of the piece. It sets another field than nonprofit(), so the two can be
// nested in either order.
Piece in(int rateCase, Piece p) {
    p.rateCase = rateCase;
    return p;
}

Piece nonprofit(Piece p) {
    p.mailClass = "206";
    return p;
}

TEST_F(MarketingFlatsParcels, FlatsByPreparationSortAndEntry) {
    // Row kind 996 holds pound prices, 995 the piece prices that go with them, and 997 the prices
    // of light pieces that need one read only.
    const double pound = cell(kRegular019, 602, 996, "POSTAGE::AUTOM:5DIG");
    const double piece = cell(kRegular019, 602, 995, "POSTAGE::AUTOM:5DIG");
    const double oldPound = cell("Stdm$Flt$Comm$Regular", 602, 996, "POSTAGE::AUTOM:5DIG");
    // Entry 601 on purpose, although the piece is entered at 602: before RATE016 the piece price
    // does not follow the entry. Since the two entries differ by 0.1 in the fixture, reading the
    // wrong one fails the row.
    const double oldPiece = cell("Stdm$Flt$Comm$Regular", 601, 995, "POSTAGE::AUTOM:5DIG");
    // Leaving out the column's thousandths, the 4.5 ounce piece of RATE028 has a pound price of
    // 152.1 and a piece price of 151.1, so its postage is 151.1 + 152.1 * 4.5 / 16 = 193.878. In
    // RATE015 it is 91.0 + 92.1 * 4.5 / 16 = 116.903. The rows with several bits show which items
    // a sort can earn: 3-Digit flats get neither the address surcharge nor the container discount,
    // and the address surcharge shuts out the marketing one.
    const Priced cases[] = {
        {flat("402", "509", 3.9, 0, "602"),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), 5-Digit, DNDC", 408,
         cell(kRegular019, 602, 997, "POSTAGE::AUTOM:5DIG")},
        // Above the piece-price limit: the pound price of the entry, then from RATE016 on the
        // piece price of the same entry, before that of entry 601.
        {flat("402", "509", 4.5, 0, "602"),
         "Marketing Mail Regular: Large Envelope (Autom), 5-Digit, DNDC", 408, piece, pound,
         piece + poundPostage(pound, 4.5)},
        {in(15, flat("402", "509", 4.5, 0, "602")),
         "Standard Mail Regular: Large Envelope (Autom), 5-Digit, DNDC", 408, oldPiece, oldPound,
         oldPiece + poundPostage(oldPound, 4.5)},
        {nonprofit(
             flat("402", "501", 3.0, kFullService | kDetachedAddress | kDirectContainer, "604")),
         "Marketing Mail Nonprofit: Large Envelope (Autom; <=4.0), CarRt Saturation, DDU",
         407,
         cell("Stdm$Flt$028$NProf$CarRt", 604, 997, "POSTAGE::CR:SATUR"),
         0,
         0,
         {{5, -0.003}, {8, 0.065}, {12, -0.007}}},
        {flat("403", "502", 3.0, kDetachedAddress | kDetachedMarketing),
         "Marketing Mail Regular: Large Envelope (Nonautom; <=4.0), CarRt Hi-Density",
         406,
         cell(kCarRt028, 601, 997, "POSTAGE::CR:HIDENS"),
         0,
         0,
         {{8, 0.065}}},
        {flat("403", "522", 3.0, kDetachedMarketing),
         "Marketing Mail Regular: Large Envelope (Nonautom; <=4.0), CarRt EDDM",
         406,
         cell(kCarRt028, 601, 997, "POSTAGE::CR:SATUR:EDDM"),
         0,
         0,
         {{11, 0.08}}},
        {flat("403", "510", 5.0, kFullService | kDetachedAddress | kDirectContainer),
         "Marketing Mail Regular: Large Envelope (Nonautom), 3-Digit", 408,
         cell(kRegular019, 601, 995, "POSTAGE::NONAUTOM:3DIG"),
         cell(kRegular019, 601, 996, "POSTAGE::NONAUTOM:3DIG"),
         cell(kRegular019, 601, 995, "POSTAGE::NONAUTOM:3DIG") +
             poundPostage(cell(kRegular019, 601, 996, "POSTAGE::NONAUTOM:3DIG"), 5.0)},
        {flat("402", "510", 3.0, kFullService | kDetachedAddress | kDirectContainer),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), 3-Digit",
         408,
         cell(kRegular019, 601, 997, "POSTAGE::AUTOM:3DIG"),
         0,
         0,
         {{5, -0.003}}},
        {flat("402", "514", 3.0, 0, "603"),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), Mixed ADC, DSCF", 408,
         cell(kRegular019, 603, 997, "POSTAGE::AUTOM:MIXEDADC")},
        // No price found: rated, flagged, and without items.
        {flat("402", "501", 3.0, kFullService | kDetachedAddress),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), CarRt Saturation",
         406,
         0.0,
         0,
         0,
         {},
         1},
    };
    expectPriced(cases);
}

TEST_F(MarketingFlatsParcels, FlatsOfOlderRateCases) {
    // The rate case picks the table as well as the words: carrier-route flats read the 016 table
    // in RATE016 to RATE018 and the 026 table in RATE026 and RATE027. The one-read limit is 3.30
    // ounces before RATE019, so 3.5 ounces in RATE018 already takes the pound price, where RATE028
    // would still need one read. In RATE015 a Hi-Density Plus FSS flat earns the Full-Service
    // discount but pays no address surcharge.
    const Priced cases[] = {
        {in(16, flat("402", "537", 3.0)),
         "Standard Mail Regular: Large Envelope (Autom; <=3.30), CarRt Basic Bundles/Pallets", 406,
         cell("Stdm$Flt$016$Comm$CarRt", 601, 997, "POSTAGE::CR:BASIC:CR:BUNDLE")},
        {in(27, flat("402", "537", 3.0, kDetachedAddress)),
         "Marketing Mail Regular: Large Envelope (Autom; <=4.0), CarRt Basic Bundles/Pallets",
         406,
         cell("Stdm$Flt$026$Comm$CarRt", 601, 997, "POSTAGE::CR:BASIC:CR:BUNDLE"),
         0,
         0,
         {{8, 0.065}}},
        {in(26, nonprofit(flat("403", "539", 3.0))),
         "Marketing Mail Nonprofit: Large Envelope (Nonautom; <=4.0), CarRt Hi-Density "
         "Bundles/Pallets",
         407, cell("Stdm$Flt$026$NProf$CarRt", 601, 997, "POSTAGE::CR:HIDENS:CR:BUNDLE")},
        {in(18, flat("403", "509", 3.5, 0, "612")),
         "Standard Mail Regular: Large Envelope (Nonautom), 5-Digit, DFSS", 408,
         cell("Stdm$Flt$016$Comm$Regular", 612, 995, "POSTAGE::NONAUTOM:5DIG"),
         cell("Stdm$Flt$016$Comm$Regular", 612, 996, "POSTAGE::NONAUTOM:5DIG"),
         cell("Stdm$Flt$016$Comm$Regular", 612, 995, "POSTAGE::NONAUTOM:5DIG") +
             poundPostage(cell("Stdm$Flt$016$Comm$Regular", 612, 996, "POSTAGE::NONAUTOM:5DIG"),
                          3.5)},
        {in(18, flat("403", "531", 3.0)),
         "Standard Mail Regular: Large Envelope (Nonautom; <=3.30), 5-Digit FSS Pallet", 408,
         cell("Stdm$Flt$016$Comm$Regular", 601, 997, "POSTAGE::NONAUTOM:FSS:SCHEME:PALLET")},
        {in(18, flat("402", "503", 3.0, kDetachedAddress)),
         "Standard Mail Regular: Large Envelope (Autom; <=3.30), CarRt Basic",
         406,
         cell("Stdm$Flt$016$Comm$CarRt", 601, 997, "POSTAGE::CR:BASIC"),
         0,
         0,
         {{8, 0.034}}},
        // RATE016 and RATE017 give the detached address surcharge to saturation flats only.
        {in(17, flat("402", "503", 3.0, kDetachedAddress)),
         "Standard Mail Regular: Large Envelope (Autom; <=3.30), CarRt Basic", 406,
         cell("Stdm$Flt$016$Comm$CarRt", 601, 997, "POSTAGE::CR:BASIC")},
        {in(17, flat("402", "501", 3.0, kDetachedAddress)),
         "Standard Mail Regular: Large Envelope (Autom; <=3.30), CarRt Saturation",
         406,
         cell("Stdm$Flt$016$Comm$CarRt", 601, 997, "POSTAGE::CR:SATUR"),
         0,
         0,
         {{8, 0.034}}},
        {in(14, flat("402", "533", 3.0)),
         "Standard Mail Regular: Large Envelope (Autom; <=3.30), 5-Digit FSS Facility", 408,
         cell("Stdm$Flt$Comm$Regular", 601, 997, "POSTAGE::AUTOM:5DIG:DFSS:F")},
        {in(15, nonprofit(flat("402", "523", 3.0, kDetachedAddress | kFullService))),
         "Standard Mail Nonprofit: Large Envelope (Autom; <=3.30), CarRt Hi-Density Plus FSS "
         "Facility",
         407,
         cell("Stdm$Flt$NProf$CarRt", 601, 997, "POSTAGE::CR:HDPLUS:DFSS:F"),
         0,
         0,
         {{5, -0.001}}},
    };
    expectPriced(cases);
}

TEST_F(MarketingFlatsParcels, FlatRefusals) {
    // The description shows how far the rating came: -10 leaves only the piece, -12 adds the
    // preparation, -14 the sort and -18 the entry as well. The RATE025 row is the exception and
    // leaves no words. The fixture has 612 rows for every rate case, so the -14 of RATE019 comes
    // from a check of the entry and not from a failed read, which would give -18.
    const Refused cases[] = {
        {flat("404", "509", 3.0), -10, "Marketing Mail Regular: Large Envelope"},
        {flat("401", "509", 3.0), -10, "Marketing Mail Regular: Large Envelope"},
        {flat("402", "537", 3.0), -12, "Marketing Mail Regular: Large Envelope (Autom; <=4.0)"},
        {flat("402", "511", 3.0), -12, "Marketing Mail Regular: Large Envelope (Autom; <=4.0)"},
        {in(25, flat("403", "539", 5.0)), -12, ""},  // not a sort of RATE025
        {in(19, flat("403", "531", 5.0)), -12, "Marketing Mail Regular: Large Envelope (Nonautom)"},
        {in(16, flat("403", "533", 5.0)), -12, "Standard Mail Regular: Large Envelope (Nonautom)"},
        {in(19, flat("402", "509", 5.0, 0, "612")), -14,
         "Marketing Mail Regular: Large Envelope (Autom), 5-Digit"},
        {flat("402", "509", 5.0, 0, "605"), -14,
         "Marketing Mail Regular: Large Envelope (Autom), 5-Digit"},
        {in(22, flat("402", "509", 4.5, 0, "603")), -18,
         "Marketing Mail Regular: Large Envelope (Autom), 5-Digit, DSCF"},
    };
    expectRefused(cases);

    // Rated again because expectRefusedAs does not compare the diagnostic. The 996 row of entry
    // 603 is there, so the first read succeeds and the second one fails; the 995 row of entry 601
    // is not used in its place.
    const TYPRTQUERYDATA q = marketing_test::rate(in(22, flat("402", "509", 4.5, 0, "603")));
    EXPECT_EQ(q.H_ERRORDIAGNOSTIC.view(),
              "I/O Error: " + std::string(qm::tps::errorTextOf(qm::tps::kRecordNotFound)) +
                  " [STDM:Flt:019:Comm:Regular Pass2]");
}

// The carrier-route flat items of each rate case: the Full-Service discount, the detached
// address label (or else the detached marketing label) surcharge, the direct container discount.
TEST_F(MarketingFlatsParcels, FlatItemFeesOfEveryRateCase) {
    // A fee of 0 means that the rate case has no such item, not an item with a zero fee.
    struct Fees {
        int rateCase;
        const char* table;
        double fullService, address, marketing, container;
    };
    const Fees fees[] = {
        {14, "Stdm$Flt$Comm$CarRt", -0.001, 0.034, 0, 0},
        {15, "Stdm$Flt$Comm$CarRt", -0.001, 0.034, 0, 0},
        {16, "Stdm$Flt$016$Comm$CarRt", -0.001, 0.034, 0, 0},
        {17, "Stdm$Flt$016$Comm$CarRt", -0.001, 0.034, 0, 0},
        {18, "Stdm$Flt$016$Comm$CarRt", -0.001, 0.034, 0, 0},
        {19, "Stdm$Flt$016$Comm$CarRt", -0.001, 0.035, 0, 0},
        {20, "Stdm$Flt$016$Comm$CarRt", -0.001, 0.035, 0, 0},
        {21, "Stdm$Flt$016$Comm$CarRt", -0.001, 0.036, 0, 0},
        {22, "Stdm$Flt$016$Comm$CarRt", -0.003, 0.04, 0, 0},
        {23, "Stdm$Flt$016$Comm$CarRt", -0.003, 0.04, 0, 0},
        {24, "Stdm$Flt$016$Comm$CarRt", -0.003, 0.045, 0.05, 0},
        {25, "Stdm$Flt$016$Comm$CarRt", -0.003, 0.055, 0.06, 0},
        {26, "Stdm$Flt$026$Comm$CarRt", -0.003, 0.065, 0.07, 0},
        {27, "Stdm$Flt$026$Comm$CarRt", -0.003, 0.065, 0.07, 0},
        {28, "Stdm$Flt$028$Comm$CarRt", -0.003, 0.065, 0.08, -0.007},
    };
    // Entry 602 keeps clear of the zeroed saturation price of entry 601 in RATE028, which would
    // leave the piece without items. cell() takes no rate case, as the fixture repeats the same
    // prices for each one of a table.
    for (const Fees& f : fees) {
        const std::string title = f.rateCase < 19 ? "Standard Mail" : "Marketing Mail";
        const std::string text = title + " Regular: Large Envelope (Autom; " +
                                 (f.rateCase < 19 ? "<=3.30" : "<=4.0") +
                                 "), CarRt Saturation, DNDC";
        const double price = cell(f.table, 602, 997, "POSTAGE::CR:SATUR");
        // The items are compared as a list, so they must stand in the order in which the rating
        // adds them: 5, then 8 or 11, then 12.
        std::vector<Item> address = {{5, f.fullService}, {8, f.address}};
        std::vector<Item> marketing = {{5, f.fullService}};
        if (f.container != 0.0) {
            address.push_back({12, f.container});
        }
        if (f.marketing != 0.0) {
            marketing.push_back({11, f.marketing});
        }
        // The container bit is set in every rate case, so the rows before RATE028 also prove that
        // it is ignored there. In RATE024 the address row adds -0.003 + 0.045 = 0.042 to the
        // price; in RATE028 it adds -0.003 + 0.065 - 0.007 = 0.055.
        const Priced cases[] = {
            {in(f.rateCase,
                flat("402", "501", 3.0, kFullService | kDetachedAddress | kDirectContainer, "602")),
             text, 406, price, 0, 0, address},
            {in(f.rateCase, flat("402", "501", 3.0, kFullService | kDetachedMarketing, "602")),
             text, 406, price, 0, 0, marketing},
        };
        expectPriced(cases);
    }
}

TEST_F(MarketingFlatsParcels, DirectContainerDiscountBySort) {
    // The discount depends on the sort: 501 and 522 share one amount, while 502, 504 and 503 have
    // their own.
    const std::pair<const char*, double> sorts[] = {
        {"501", -0.007}, {"522", -0.007}, {"502", -0.012}, {"504", -0.01}, {"503", -0.022}};
    for (const auto& [sort, fee] : sorts) {
        // No other bit is set, so the discount must be the only item. The nonprofit table has no
        // changed cells, so sort 501 keeps its price here.
        const TYPRTQUERYDATA q =
            marketing_test::rate(nonprofit(flat("403", sort, 3.0, kDirectContainer, "603")));
        EXPECT_EQ(extrasOf(q), (std::vector<Item>{{12, fee}})) << sort;
        // Measured against the rate the call itself returned, so this checks that the discount
        // reaches the total without naming a price column.
        EXPECT_NEAR(+q.O_POSTAGE, q.O_PERPIECERATE + fee, 1e-9) << sort;
    }
}

TEST_F(MarketingFlatsParcels, ParcelsByKindSortAndEntry) {
    // Only the NDC column of this row is zeroed, so the 5-Digit pound price still stands.
    const double mpPound = cell(kMktParcels, 603, 996, "POSTAGE::5DIG");
    const double mpPiece = cell(kMktParcels, 601, 995, "POSTAGE::5DIG");
    // For the 5 ounce 5-Digit piece, without the column's thousandths, the pound price is 212.2
    // and the piece price 211.0, which gives about 211.0 + 66.31 = 277.31. That piece has the
    // nonbarcoded bit but pays nothing for it, while the Mixed NDC one pays 0.041. Status 1 marks
    // a missing one-read price and status 2 a missing pound price, where the postage is the piece
    // price alone.
    const Priced cases[] = {
        {parcel("206", "304", "402", "515", 3.0),
         "Marketing Mail Nonprofit: Parcel (Irregular; <=3.30), NDC", 412,
         cell(kNProfParcels, 601, 997, "POSTAGE::IRREG:NDC")},
        {parcel("206", "304", "403", "517", 3.0, kNonbarcoded, "603"),
         "Marketing Mail Nonprofit: Parcel (Irregular; <=3.30), SCF, DSCF",
         412,
         cell(kNProfParcels, 603, 997, "POSTAGE::IRREG:SCF"),
         0,
         0,
         {{9, 0.041}}},
        {parcel("206", "304", "404", "509", 3.5),
         "Marketing Mail Nonprofit: Parcel (Machinable), 5-Digit", 412,
         cell(kNProfParcels, 601, 995, "POSTAGE::MACH:5DIG"),
         cell(kNProfParcels, 601, 996, "POSTAGE::MACH:5DIG"),
         cell(kNProfParcels, 601, 995, "POSTAGE::MACH:5DIG") +
             poundPostage(cell(kNProfParcels, 601, 996, "POSTAGE::MACH:5DIG"), 3.5)},
        // Machinable parcels never pay the nonbarcoded surcharge.
        {parcel("206", "304", "404", "516", 3.5, kNonbarcoded),
         "Marketing Mail Nonprofit: Parcel (Machinable), Mixed NDC", 412,
         cell(kNProfParcels, 601, 995, "POSTAGE::MACH:MIXEDNDC"),
         cell(kNProfParcels, 601, 996, "POSTAGE::MACH:MIXEDNDC"),
         cell(kNProfParcels, 601, 995, "POSTAGE::MACH:MIXEDNDC") +
             poundPostage(cell(kNProfParcels, 601, 996, "POSTAGE::MACH:MIXEDNDC"), 3.5)},
        {parcel("205", "338", "402", "515", 3.0, 0, "602"),
         "Marketing Mail Regular: Marketing Parcel (Presorted; <=3.30), NDC, DNDC", 410,
         cell(kMktParcels, 602, 997, "POSTAGE::NDC")},
        // Pound price of the piece's entry, piece price of entry 601.
        {parcel("207", "338", "401", "509", 5.0, kNonbarcoded, "603"),
         "Marketing Mail Regular: Marketing Parcel (Presorted), 5-Digit, DSCF", 410, mpPiece,
         mpPound, mpPiece + poundPostage(mpPound, 5.0)},
        {parcel("208", "338", "404", "516", 3.0, kNonbarcoded, "604"),
         "Marketing Mail Nonprofit: Marketing Parcel (Presorted; <=3.30), Mixed NDC, DDU",
         411,
         cell("STDM$MktP$NProf", 604, 997, "POSTAGE::MIXEDNDC"),
         0,
         0,
         {{9, 0.041}}},
        // A pound price of 0 is no price: rated, flagged, no surcharge.
        {parcel("205", "338", "402", "515", 5.0, kNonbarcoded, "603"),
         "Marketing Mail Regular: Marketing Parcel (Presorted), NDC, DSCF",
         410,
         cell(kMktParcels, 601, 995, "POSTAGE::NDC"),
         0,
         0,
         {},
         2},
    };
    expectPriced(cases);

    // Exactly 3.5 ounces is accepted, so the minimum is inclusive. It also lies above the 3.30
    // limit, which is why machinable parcels are priced by two reads. The minimum and the
    // indicator are read here because Priced has no field for them.
    const TYPRTQUERYDATA machinable = marketing_test::rate(parcel("206", "304", "404", "509", 3.5));
    EXPECT_EQ(machinable.W_BINARYWORKINDICATORS & 8, 8);
    EXPECT_DOUBLE_EQ(+machinable.O_MINIMUMWEIGHT, 3.5);
}

TEST_F(MarketingFlatsParcels, ParcelRefusals) {
    // -9 refuses the class before any preparation is named, and -19 a machinable parcel under its
    // minimum weight. Sort 517 is good for irregular parcels, and its word SCF still appears when
    // a machinable parcel is refused for it; sort 514 adds no word for a marketing parcel.
    const Refused cases[] = {
        {parcel("205", "304", "402", "515", 3.0), -9, "Marketing Mail Regular: Parcel"},
        {parcel("207", "304", "404", "515", 3.0), -9, "Marketing Mail Regular: Parcel"},
        {parcel("206", "304", "404", "509", 3.4), -19,
         "Marketing Mail Nonprofit: Parcel (Machinable)"},
        {parcel("206", "304", "404", "517", 3.5), -12,
         "Marketing Mail Nonprofit: Parcel (Machinable), SCF"},
        {parcel("205", "338", "402", "514", 3.0), -12,
         "Marketing Mail Regular: Marketing Parcel (Presorted; <=3.30)"},
        {parcel("206", "304", "402", "515", 3.0, 0, "612"), -14,
         "Marketing Mail Nonprofit: Parcel (Irregular; <=3.30), NDC"},
    };
    expectRefused(cases);

    // A refusal for weight still reports the minimum and the machinable indicator, so a caller can
    // tell which limit was missed.
    const TYPRTQUERYDATA light = marketing_test::rate(parcel("206", "304", "404", "509", 3.4));
    EXPECT_DOUBLE_EQ(+light.O_MINIMUMWEIGHT, 3.5);
    EXPECT_EQ(light.W_BINARYWORKINDICATORS & 8, 8);
}

TEST_F(MarketingFlatsParcels, NonbarcodedSurchargeOfEveryRateCase) {
    // The fee does not simply fall with time: it goes from 0.061 to 0.062 at RATE019, so each rate
    // case needs its own row.
    const std::pair<int, double> fees[] = {
        {14, 0.067}, {15, 0.067}, {16, 0.064}, {17, 0.064}, {18, 0.061},
        {19, 0.062}, {20, 0.062}, {21, 0.058}, {22, 0.054}, {23, 0.054},
        {24, 0.049}, {25, 0.041}, {26, 0.041}, {27, 0.041}, {28, 0.041},
    };
    for (const auto& [rateCase, fee] : fees) {
        const std::string title = rateCase < 19 ? "Standard Mail" : "Marketing Mail";
        // Both pieces carry the nonbarcoded bit, but only the irregular one pays; the 5-Digit
        // marketing parcel must come out at its bare piece price in every rate case.
        const Priced cases[] = {
            {in(rateCase, parcel("206", "304", "402", "516", 3.0, kNonbarcoded, "602")),
             title + " Nonprofit: Parcel (Irregular; <=3.30), Mixed NDC, DNDC",
             412,
             cell(kNProfParcels, 602, 997, "POSTAGE::IRREG:MIXEDNDC"),
             0,
             0,
             {{9, fee}}},
            {in(rateCase, parcel("205", "338", "402", "509", 3.0, kNonbarcoded, "602")),
             title + " Regular: Marketing Parcel (Presorted; <=3.30), 5-Digit, DNDC", 410,
             cell(kMktParcels, 602, 997, "POSTAGE::5DIG")},
        };
        expectPriced(cases);
    }
}

}  // namespace
}  // namespace qm::tariff

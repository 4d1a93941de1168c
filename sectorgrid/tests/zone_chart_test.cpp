// The zone query class, the chart's runs, cells and four-column layout, and real pairs of the
// zone data file the build ships.

#include <gtest/gtest.h>

#include "sectorgrid/src/zone_chart.hpp"
#include "sectorgrid/tests/zone_fixture.hpp"
#include "sectorgrid/zone_query.hpp"
#include "testkit/process.hpp"

namespace qm::sectorgrid {
namespace {

using fixture::aug2019;
using fixture::LoadedFiles;
using fixture::ZoneFiles;

// Checks the zone chart from the single query up to the whole chart: a ZoneQuery keeps its inputs
// between calls to Compute, chartRuns groups destination prefixes into runs, layOut spreads the
// runs over four column pairs, and makeChart joins these steps under a header. Most tests load a
// small set of files built in memory; the ShippedZoneData tests share one library opened on the
// real data file. In this fixture 606 reaches 900 in zone 8 with indicator 1 and itself in zone 1,
// while 213 has no name, so ZIP Codes there fail.
ZoneFiles queryFiles() {
    ZoneFiles f;
    f.name("606", 0, "CHICAGO").name("900", 4).name("054");
    f.matrix("606").put(900, 8, 1);
    f.matrix("606").put(606, 1);
    return f;
}

TEST(ZoneQueryClass, AFreshObjectFailsOnTheOriginZipCode) {
    LoadedFiles lf(queryFiles());
    ZoneQuery q(*lf.library);
    // The untouched origin is the text 0 padded to five characters. As a number it lies below 500,
    // the lowest ZIP Code accepted, so Compute stops at the origin.
    EXPECT_EQ(q.MI_FROMZIP5.raw(), "0    ");
    EXPECT_EQ(q.Compute(), 0);
    EXPECT_EQ(q.GetHaveLegalFromZip(), 0);
    EXPECT_EQ(q.GetFailureMsg(), "ZC Err #4: Bad \"From\" Zip5 -- 0");
    EXPECT_EQ(q.GetZone(), 0);
    EXPECT_EQ(q.GetExceptionIndicator(), "0");
}

TEST(ZoneQueryClass, ComputesAndKeepsItsInputs) {
    LoadedFiles lf(queryFiles());
    ZoneQuery q(*lf.library);
    q.SetEffectiveDate(rt::date(3, 1, 2021));
    // Setting the date already finds the publication in force, before any Compute.
    EXPECT_EQ(q.MO_PUBLICATIONDATE, aug2019());
    q.SetFromZip("60601");
    q.SetToZip("90001");
    ASSERT_EQ(q.Compute(), 1) << q.GetFailureMsg();
    EXPECT_EQ(q.GetZone(), 8);
    EXPECT_EQ(q.GetExceptionIndicator(), "1");
    // Indicator 1 keeps the matrix zone and makes the pair NDC eligible.
    EXPECT_EQ(q.MO_NDCDISCELIGIBLE, 1);
    // The name comes back padded to its full field width, which is why the comparisons of its text
    // clip it first.
    EXPECT_EQ(q.GetFromScfName().size(), 100u);
    EXPECT_EQ(rt::clip(q.GetFromScfName()), "CHICAGO, ST");
    EXPECT_EQ(rt::clip(q.GetToScfName()), "ZIP 900, ST");
    q.SetToZip("60601");  // one ZIP Code checked on its own
    ASSERT_EQ(q.Compute(), 1);
    // The matrix holds zone 1 for 606 to itself, but the same ZIP Code on both sides gives zone 0.
    EXPECT_EQ(q.GetZone(), 0);
    EXPECT_EQ(q.GetFromScfName(), q.GetToScfName());
    q.SetToZip("21301");
    EXPECT_EQ(q.Compute(), 0);
    EXPECT_EQ(q.GetZone(), 0);
    EXPECT_EQ(q.GetExceptionIndicator(), "0");
    // A failed Compute leaves the inputs alone, so a caller can correct one ZIP Code and try
    // again.
    EXPECT_EQ(q.MI_FROMZIP5.str(), "60601");
}

TEST(ZoneQueryClass, ADateOfZeroIsToday) {
    LoadedFiles lf(queryFiles());
    const rt::FixedNow now(rt::date(5, 5, 2022), rt::timeOf(9, 0));
    ZoneQuery q(*lf.library);
    q.SetEffectiveDate(0);
    q.SetFromZip("60601");
    q.SetToZip("90001");
    EXPECT_EQ(q.Compute(), 1);
    // Zero stays in the input and is not replaced by the date it stood for, so each Compute looks
    // at the clock afresh.
    EXPECT_EQ(q.MI_EFFECTIVEDATE, 0);
    EXPECT_EQ(q.MO_PUBLICATIONDATE, aug2019());
    // The clock moves to a day before the August 2019 publication. The same object, with no input
    // set again, must now fail.
    const rt::FixedNow early(rt::date(7, 1, 2019), rt::timeOf(9, 0));
    EXPECT_EQ(q.Compute(), 0);
    EXPECT_EQ(q.GetFailureMsg(), "ZC Err #9: Publication Date No Longer Supported");
}

TEST(ZoneQueryClass, AZipCodeLongerThanFiveCharactersIsRefusedWhole) {
    LoadedFiles lf(queryFiles());
    ZoneQuery q(*lf.library);
    q.SetEffectiveDate(aug2019());
    // The first five characters, 60601, would be a legal origin. Cutting the text to fit would
    // therefore answer for a ZIP Code nobody typed.
    q.SetFromZip("606012");
    q.SetToZip("90001");
    EXPECT_EQ(q.Compute(), 0);
    EXPECT_EQ(q.GetFailureMsg(), "ZC Err #4: Bad \"From\" Zip5 -- 606012");
    EXPECT_EQ(q.GetHaveLegalFromZip(), 0);
    q.SetFromZip("60601");
    q.SetToZip("9000123");
    EXPECT_EQ(q.Compute(), 0);
    EXPECT_EQ(q.GetFailureMsg(), "ZC Err #5: Bad \"To\" Zip5 -- 9000123");
    // The legal flags are separate: the origin passed, and only the destination is at fault.
    EXPECT_EQ(q.GetHaveLegalFromZip(), 1);
    EXPECT_EQ(q.GetHaveLegalToZip(), 0);
    // The form of both ZIP Codes is checked before any name is looked up, so even the good origin
    // has no name here.
    EXPECT_TRUE(rt::clip(q.GetFromScfName()).empty());
    q.SetFromZip("6o6012");  // the origin is checked first
    EXPECT_EQ(q.Compute(), 0);
    EXPECT_EQ(q.GetFailureMsg(), "ZC Err #4: Bad \"From\" Zip5 -- 6o6012");
}

TEST(ZoneChartCells, CellTextZoneTextAndTheLeader) {
    EXPECT_EQ(cellText({5, 9, 5, '0'}), "005-009 . . . . . . . . . . . . . . . . ");
    EXPECT_EQ(cellText({606, 606, 1, '0'}), "606 . . . . . . . . . . . . . . . . . . ");
    // The leader fills the cell to 40 characters whatever the prefixes take: "005-009 " leaves
    // room for 16 dots with their blanks, "606 " for 18.
    EXPECT_EQ(cellText({606, 606, 1, '0'}).size(), 40u);
    // Zone and indicator are joined with nothing between them; the window and the printed page set
    // them apart.
    EXPECT_EQ(zoneText({5, 9, 5, '0'}), "50");
    EXPECT_EQ(zoneText({5, 9, 8, '1'}), "81");
}

TEST(ZoneChartLayout, RunsFillTheColumnsTopToBottom) {
    std::vector<ChartRun> runs;
    for (int16_t i = 1; i <= 10; ++i) {
        runs.push_back({static_cast<int16_t>(i * 10), static_cast<int16_t>(i * 10), i, '0'});
    }
    // The loop gave the tenth run zone 10; a one-digit zone keeps its text to the usual two
    // characters, "90".
    runs.back().zone = 9;
    rt::Queue<ZCCHARTROW> rows;
    layOut(runs, rows);
    // Ten runs over four columns need three rows, rounding up. The columns then take runs 1 to 3,
    // 4 to 6, 7 to 9 and 10, which leaves rows 2 and 3 of the last column blank.
    ASSERT_EQ(rows.count(), 3u);
    EXPECT_EQ(rows.get(1)->ZIP1.view().substr(0, 3), "010");
    EXPECT_EQ(rows.get(3)->ZIP1.view().substr(0, 3), "030");
    EXPECT_EQ(rows.get(1)->ZIP2.view().substr(0, 3), "040");
    EXPECT_EQ(rows.get(3)->ZIP3.view().substr(0, 3), "090");
    EXPECT_EQ(rows.get(1)->ZIP4.view().substr(0, 3), "100");
    EXPECT_EQ(rows.get(1)->ZONE4.str(), "90");
    EXPECT_TRUE(rows.get(2)->ZIP4.blank());
    EXPECT_TRUE(rows.get(3)->ZONE4.blank());
}

// Origin 606: 005-007 zone 5 (005 and 006 indicator 0, 007 indicator 1), 008 unnamed, 009 zone
// 5 again, 010 zone 8, 054 zone 3, 606 itself; 900 without a name record.
ZoneFiles chartFiles() {
    ZoneFiles f;
    f.name("005").name("006").name("007").unnamed("008").name("009").name("010").name("606");
    auto& m = f.matrix("606");
    m.put(5, 5);
    m.put(6, 5);
    m.put(7, 5, 1);
    m.put(8, 5);
    m.put(9, 5);
    m.put(10, 8);
    m.put(54, 3);
    m.put(606, 1);
    f.name("054");
    return f;
}

TEST(ZoneChartBuild, RunsSplitAtIndicatorsAndGapsAndTheOriginShowsZoneOne) {
    LoadedFiles lf(chartFiles());
    // Neighbouring prefixes join only while zone and indicator both stay the same. 007 starts a
    // new run for its indicator; 008 has a matrix zone but no name, so it is left out, and 009
    // cannot join across the gap although its zone and indicator match those of 005-006.
    const auto runs = chartRuns(*lf.library, aug2019(), 606);
    // The loop below indexes the wanted runs by this count, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(runs.size(), 6u);
    struct Want {
        int first, last, zone;
        char indicator;
    } want[] = {{5, 6, 5, '0'},   {7, 7, 5, '1'},   {9, 9, 5, '0'},
                {10, 10, 8, '0'}, {54, 54, 3, '0'}, {606, 606, 1, '0'}};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, want[i].first) << i;
        EXPECT_EQ(runs[i].last, want[i].last) << i;
        EXPECT_EQ(runs[i].zone, want[i].zone) << i;
        EXPECT_EQ(runs[i].indicator, want[i].indicator) << i;
    }
    std::string header;
    rt::Queue<ZCCHARTROW> rows;
    ASSERT_TRUE(makeChart(*lf.library, aug2019(), 60601, header, rows));
    EXPECT_EQ(header, "606 -- ZIP 606, ST");
    // Six runs make two rows, filled down each column: 005-006 and 007, then 009 and 010, then 054
    // and 606. Row 2 therefore ends with the origin's own zone 1 as "10".
    ASSERT_EQ(rows.count(), 2u);
    EXPECT_EQ(rows.get(1)->ZIP1.view().substr(0, 8), "005-006 ");
    EXPECT_EQ(rows.get(1)->ZONE1.str(), "50");
    EXPECT_EQ(rows.get(2)->ZONE1.str(), "51");
    EXPECT_EQ(rows.get(2)->ZONE3.str(), "10");
}

TEST(ZoneChartBuild, IllegalOriginsAndOriginsWithoutAMatrix) {
    LoadedFiles lf(chartFiles());
    // The header and the queue start with old content to show that makeChart clears both even when
    // it refuses the origin.
    std::string header = "old";
    rt::Queue<ZCCHARTROW> rows;
    rows.add(ZCCHARTROW{});
    // In turn: just below the lowest ZIP Code, 00800 in the unnamed prefix 008, a number of six
    // digits, and a negative one.
    for (int32_t zip : {499, 800, 100000, -60601}) {
        EXPECT_FALSE(makeChart(*lf.library, aug2019(), zip, header, rows)) << zip;
        EXPECT_TRUE(header.empty());
        EXPECT_EQ(rows.count(), 0u);
    }
    // One day before the August 2019 publication, an origin that is otherwise good is refused too.
    EXPECT_FALSE(makeChart(*lf.library, rt::date(7, 31, 2019), 60601, header, rows));
    // 5401 is ZIP Code 05401: prefix 054 is named but has no matrix row.
    EXPECT_TRUE(makeChart(*lf.library, aug2019(), 5401, header, rows));
    EXPECT_EQ(header, "054 -- ZIP 054, ST");
    EXPECT_EQ(rows.count(), 0u);
}

// ---- The shipped zone data file ----------------------------------------------------------

class ShippedZoneData : public ::testing::Test {
  protected:
    // The data file is opened once for all the tests of this fixture, which only read from the
    // library and so can share it.
    static void SetUpTestSuite() {
        const std::string bin = testkit::binDir();
        library_ = new ZoneLibrary(Folders{bin + "/", ""});
        library_->setup(rt::CommandLine());
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    // The fixed date, November 1, 2023, falls under the August 2019 publication, as the pairs
    // below confirm.
    static TYPZCQUERY compute(const char* from, const char* to) {
        TYPZCQUERY q = fixture::zoneQuery(rt::date(11, 1, 2023), from, to);
        library_->computeZone(q);
        return q;
    }
    static inline ZoneLibrary* library_ = nullptr;
};

TEST_F(ShippedZoneData, RealPairsOfTheMid2018Chart) {
    struct Case {
        const char* from;
        const char* to;
        int zone;
    } cases[] = {
        {"10001", "90001", 8},  // coast to coast
        {"98101", "33101", 8}, {"60601", "10001", 5},
        {"60601", "60801", 1},  // a prefix of the same area
        {"60601", "60602", 1},  // a prefix to itself
        {"96910", "00501", 8}, {"05401", "00501", 3},
    };
    for (const Case& c : cases) {
        const TYPZCQUERY q = compute(c.from, c.to);
        // Success comes first, because a failed computation leaves the zone field as it was and
        // the comparison would mean nothing.
        ASSERT_EQ(q.ISSUCCESSFUL, 1) << c.from << " " << c.to << ": " << q.FAILUREMSG.str();
        EXPECT_EQ(+q.ZONE, c.zone) << c.from << " " << c.to;
        EXPECT_EQ(q.HASEXCEPTIONINDICATOR, 0);
        EXPECT_EQ(q.NDCDISCELIGIBLE, 0);
        EXPECT_EQ(+q.PUBLICATIONDATE, aug2019());
    }
    // The chart's areas carry no state: the name stands alone.
    EXPECT_EQ(compute("60601", "90001").FROMSCFNAME.str(), "ZIP 606");
    // 213 is not in use.
    EXPECT_EQ(compute("60601", "21301").FAILUREMSG.str(),
              "ZC Err #7: Internal No-Name condition for To Zip 21301");
}

TEST_F(ShippedZoneData, ExceptionsAndInformation) {
    // With no exceptions loaded, the information call below must say so in its diagnostic text and
    // still report the newest publication.
    EXPECT_EQ(library_->exceptionCount(), 0u);
    ZCINFOTYP info{};
    EXPECT_EQ(library_->getZoneChartInfo(info), 0);
    EXPECT_EQ(info.ERRORDIAGSTRING.str(), "Exception file: No records");
    EXPECT_EQ(+info.PUBLICATIONDATEHIGH, aug2019());
}

TEST_F(ShippedZoneData, TheChartOfAnOriginCoversEveryDestinationInUse) {
    std::string header;
    rt::Queue<ZCCHARTROW> rows;
    ASSERT_TRUE(makeChart(*library_, aug2019(), 60601, header, rows));
    EXPECT_EQ(header, "606 -- ZIP 606");
    // chartRuns takes the three-digit prefix, where makeChart above takes the whole ZIP Code.
    const auto runs = chartRuns(*library_, aug2019(), 606);
    int prefixes = 0;
    for (const ChartRun& r : runs) {
        // Both ends belong to the run, hence the 1: 005-009 counts as five prefixes.
        prefixes += r.last - r.first + 1;
    }
    EXPECT_EQ(prefixes, 930);
    // Rounds up to whole rows of four runs: 5 runs give (5 + 3) / 4 = 2 rows, and 8 runs also give
    // 2.
    EXPECT_EQ(rows.count(), (runs.size() + 3) / 4);
}

}  // namespace
}  // namespace qm::sectorgrid

// The zone computation: ZIP Code checks, names, matrix indicators with the exception flag and
// the destination's type code, exceptions, publications by date and every status text.

#include <gtest/gtest.h>

#include "sectorgrid/tests/zone_fixture.hpp"
#include "sectorgrid/zone_status.hpp"

namespace qm::sectorgrid {
namespace {

using fixture::aug2019;
using fixture::exceptionLine;
using fixture::LoadedFiles;
using fixture::ZoneFiles;

// Origin 606 and destination 900 (zone 4 in the matrix) with the indicator and type code given;
// exception set 1 has a mail type "02" exception (zone 7) for destinations 90000-90049 and a
// mail type "01" one (zone 6) for 90030-90049.
ZoneFiles indicatorFiles(uint8_t indicator, uint8_t destType) {
    ZoneFiles f;
    f.name("606").name("900", destType);
    f.matrix("606").put(900, 4, indicator);
    f.exceptions = "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90049", " 7", "02") +
                   exceptionLine("60600", "60699", "90030", "90049", " 6", "01");
    return f;
}

TEST(ZoneIndicators, IndicatorFlagAndTypeCodeDecideZoneAndEligibility) {
    struct Case {
        uint8_t indicator;
        uint8_t destType;
        uint8_t flag;
        const char* to;
        int zone;
        int ndc;
    } cases[] = {
        {0, 4, 1, "90040", 4, 0},  // the matrix zone
        {1, 0, 0, "90040", 4, 1},  // NDC eligible
        {2, 0, 0, "90010", 7, 0},  // any exception of the set
        {2, 0, 0, "90040", 6, 0},  // the first in sorted order: mail type 01
        {2, 0, 0, "90060", 4, 0},  // no exception holds the pair
        {3, 0, 0, "90010", 7, 1},
        {4, 4, 1, "90040", 6, 0},  // only mail type 01 ...
        {4, 4, 1, "90010", 4, 0},  // ... so the 02 exception does not apply
        {4, 4, 0, "90040", 4, 0},  // flag 0: the matrix zone stands
        {4, 2, 1, "90040", 4, 0},  // type code outside 3 to 5: nothing
        {4, 3, 1, "90040", 6, 0},
        {5, 4, 0, "90040", 4, 1},  // flag 0: eligibility instead of
                                   // exceptions
        {5, 4, 1, "90040", 6, 0},
        {5, 5, 0, "90010", 4, 1},
        {5, 2, 0, "90040", 4, 0},
        {5, 6, 0, "90040", 4, 0},
        {5, 4, 2, "90040", 4, 0},  // any other flag: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "indicator " << int(c.indicator) << " type " << int(c.destType) << " flag "
                     << int(c.flag) << " to " << c.to);
        LoadedFiles lf(indicatorFiles(c.indicator, c.destType));
        const TYPZCQUERY q = lf.compute("60601", c.to, aug2019(), c.flag);
        ASSERT_EQ(q.ISSUCCESSFUL, 1) << q.FAILUREMSG.str();
        EXPECT_EQ(+q.ZONE, c.zone);
        EXPECT_EQ(q.NDCDISCELIGIBLE, c.ndc);
        EXPECT_EQ(q.HASEXCEPTIONINDICATOR, c.indicator);
    }
}

TEST(ZoneIndicators, AnIndicatorAboveFiveIsRefusedWithoutWritingAZone) {
    for (uint8_t indicator : {6, 7, 255}) {
        LoadedFiles lf(indicatorFiles(indicator, 4));
        TYPZCQUERY q = fixture::zoneQuery(aug2019(), "60601", "90060");
        q.ZONE = 77;
        q.HASEXCEPTIONINDICATOR = 9;
        EXPECT_EQ(lf.library->computeZone(q), 0);
        EXPECT_EQ(q.ISSUCCESSFUL, 0);
        EXPECT_EQ(q.FAILUREMSG.str(), "ZC Err #8: Bad matrix indicators");
        EXPECT_EQ(+q.ZONE, 77);
        EXPECT_EQ(q.HASEXCEPTIONINDICATOR, 9);
        EXPECT_EQ(q.HAVELEGALFROMZIP, 1);
        EXPECT_EQ(q.HAVELEGALTOZIP, 1);
    }
}

TEST(ZoneExceptions, TheFirstCoveringExceptionInSortedOrderWins) {
    ZoneFiles f;
    f.name("606").name("900");
    f.matrix("606").put(900, 4, 2);
    // Written out of order: the sort puts mail type 01 before 02, then the lower origin start.
    f.exceptions = "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 8", "02") +
                   exceptionLine("60601", "60699", "90000", "90099", " 3", "01") +
                   exceptionLine("60600", "60699", "90000", "90099", " 2", "01") + "Set 2\r\n" +
                   exceptionLine("60600", "60699", "90000", "90099", " 9", "00");
    LoadedFiles lf(f);
    EXPECT_EQ(+lf.compute("60601", "90001").ZONE, 2);
    EXPECT_EQ(+lf.compute("60600", "90001").ZONE, 2);
}

TEST(ZoneExceptions, OnlyThePublicationsExceptionSetApplies) {
    ZoneFiles f;
    f.name("606").name("900");
    f.matrix("606").put(900, 4, 2);
    f.data.publications = {{1, 1, 2, aug2019()}};
    f.exceptions = "Set 1\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 8", "01") +
                   "Set 2\r\n" + exceptionLine("60600", "60699", "90000", "90099", " 5", "01");
    LoadedFiles lf(f);
    EXPECT_EQ(+lf.compute("60601", "90001").ZONE, 5);
}

ZoneFiles plainFiles() {
    ZoneFiles f;
    f.name("005").name("606").name("900").unnamed("213");
    f.matrix("606").put(900, 8);
    f.matrix("606").put(606, 1);
    f.matrix("606").put(5, 5);
    f.matrix("005").put(606, 5);
    return f;
}

TEST(ZoneComputation, NamesLegalFlagsAndPublicationOnSuccess) {
    LoadedFiles lf(plainFiles());
    const TYPZCQUERY q = lf.compute("60601", "90010");
    ASSERT_EQ(q.ISSUCCESSFUL, 1);
    EXPECT_EQ(+q.ZONE, 8);
    EXPECT_TRUE(q.FAILUREMSG.blank());
    EXPECT_EQ(q.FROMSCFNAME.str(), "ZIP 606, ST");
    EXPECT_EQ(q.TOSCFNAME.str(), "ZIP 900, ST");
    EXPECT_EQ(q.HAVELEGALFROMZIP, 1);
    EXPECT_EQ(q.HAVELEGALTOZIP, 1);
    EXPECT_EQ(+q.PUBLICATIONDATE, aug2019());
}

// A name or a state the data leaves empty leaves out the separator with it.
TEST(ZoneComputation, AreaNamesJoinOnlyThePartsThatAreThere) {
    struct Row {
        const char* name;
        const char* state;
        const char* text;
    };
    for (const Row r : {Row{"CHICAGO", "IL", "CHICAGO, IL"}, Row{"ZIP 900", "", "ZIP 900"},
                        Row{"ZIP 900", "  ", "ZIP 900"}}) {
        ZoneFiles f;
        f.name("606").name("900", 0, r.name, r.state);
        f.matrix("606").put(900, 8);
        LoadedFiles lf(f);
        const TYPZCQUERY q = lf.compute("60601", "90010");
        ASSERT_EQ(q.ISSUCCESSFUL, 1) << q.FAILUREMSG.str();
        EXPECT_EQ(q.TOSCFNAME.str(), r.text);
        EXPECT_EQ(q.FROMSCFNAME.str(), "ZIP 606, ST");
    }
}

TEST(ZoneComputation, EqualZipCodesGiveZoneZero) {
    LoadedFiles lf(plainFiles());
    const TYPZCQUERY q = lf.compute("60601", "60601");
    ASSERT_EQ(q.ISSUCCESSFUL, 1);
    EXPECT_EQ(+q.ZONE, 0);
    EXPECT_EQ(q.FROMSCFNAME, q.TOSCFNAME);
    EXPECT_EQ(+lf.compute("60601", "60602").ZONE, 1);
}

// Zone 0 is for a ZIP Code to itself as it is written, trailing blanks or NULs aside: the same
// number written with other leading zeros is another text and keeps the matrix zone.
TEST(ZoneComputation, OnlyTheSameZipCodeTextGivesZoneZero) {
    struct Case {
        std::string from;
        std::string to;
        int zone;
    } cases[] = {
        {"00500", "00500", 0}, {"500", "500  ", 0},   {"500", std::string("500\0\0", 5), 0},
        {"500", "00500", 2},   {"00500", "500", 2},   {"00501", "00500", 2},
        {"60601", "60601", 0}, {"60601", "60602", 1}, {"60601", "00500", 5},
    };
    ZoneFiles f = plainFiles();
    f.matrix("005").put(5, 2);
    LoadedFiles lf(f);
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.from + "' -> '" + c.to + "'");
        const TYPZCQUERY q = lf.compute(c.from, c.to);
        ASSERT_EQ(q.ISSUCCESSFUL, 1) << q.FAILUREMSG.str();
        EXPECT_EQ(+q.ZONE, c.zone);
    }
}

TEST(ZoneComputation, BadZipCodesNameTheZipAtFault) {
    struct Case {
        const char* from;
        const char* to;
        const char* failure;
        int legalFrom;
        int legalTo;
    } cases[] = {
        {"00499", "90010", "ZC Err #4: Bad \"From\" Zip5 -- 00499", 0, 0},
        {"499", "90010", "ZC Err #4: Bad \"From\" Zip5 -- 499", 0, 0},
        {"", "90010", "ZC Err #4: Bad \"From\" Zip5 --", 0, 0},
        {"6o601", "90010", "ZC Err #4: Bad \"From\" Zip5 -- 6o601", 0, 0},
        {" 6060", "90010", "ZC Err #4: Bad \"From\" Zip5 --  6060", 0, 0},
        {"-6060", "90010", "ZC Err #4: Bad \"From\" Zip5 -- -6060", 0, 0},
        {"606.1", "90010", "ZC Err #4: Bad \"From\" Zip5 -- 606.1", 0, 0},
        {"60601", "9021x", "ZC Err #5: Bad \"To\" Zip5 -- 9021x", 1, 0},
        {"60601", "12", "ZC Err #5: Bad \"To\" Zip5 -- 12", 1, 0},
        {"60601", "21301", "ZC Err #7: Internal No-Name condition for To Zip 21301", 1, 0},
        {"21301", "60601", "ZC Err #6: Internal No-Name condition for From Zip 21301", 0, 1},
        {"30301", "60601", "ZC Err #3: Table lookup I/O error", 0, 1},  // no name record
        {"60601", "30301", "ZC Err #3: Table lookup I/O error", 1, 0},
    };
    LoadedFiles lf(plainFiles());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        TYPZCQUERY q = fixture::zoneQuery(aug2019(), c.from, c.to);
        q.ZONE = 42;
        EXPECT_EQ(lf.library->computeZone(q), 0);
        EXPECT_EQ(q.FAILUREMSG.str(), c.failure);
        EXPECT_EQ(q.HAVELEGALFROMZIP, c.legalFrom);
        EXPECT_EQ(q.HAVELEGALTOZIP, c.legalTo);
        EXPECT_EQ(+q.ZONE, 42);  // untouched on failure
    }
}

TEST(ZoneComputation, ABadFormLooksUpNoName) {
    LoadedFiles lf(plainFiles());
    const TYPZCQUERY q = lf.compute("60601", "9021x");
    EXPECT_TRUE(q.FROMSCFNAME.blank());
    EXPECT_TRUE(q.TOSCFNAME.blank());
}

TEST(ZoneComputation, TheLowestZipCodesAndTrailingBlanksPassTheForm) {
    LoadedFiles lf(plainFiles());
    EXPECT_EQ(+lf.compute("00500", "60601").ZONE, 5);
    EXPECT_EQ(+lf.compute("500", "60601").ZONE, 5);  // the number 500 is ZIP Code 00500
    EXPECT_EQ(+lf.compute("60601", "500  ").ZONE, 5);
}

TEST(ZoneComputation, AnOriginWithoutAMatrixRowIsALookupError) {
    LoadedFiles lf(plainFiles());
    const TYPZCQUERY q = lf.compute("90001", "60601");
    EXPECT_EQ(q.ISSUCCESSFUL, 0);
    EXPECT_EQ(q.FAILUREMSG.str(), "ZC Err #3: Table lookup I/O error");
    EXPECT_EQ(q.HAVELEGALFROMZIP, 1);  // the origin itself is fine
}

TEST(ZonePublications, DatesBeforeAugust2019AreNoLongerSupported) {
    LoadedFiles lf(plainFiles());
    const TYPZCQUERY q = lf.compute("60601", "90010", rt::date(7, 31, 2019));
    EXPECT_EQ(q.ISSUCCESSFUL, 0);
    EXPECT_EQ(q.FAILUREMSG.str(), "ZC Err #9: Publication Date No Longer Supported");
    EXPECT_EQ(q.HAVELEGALFROMZIP, 0);
    EXPECT_EQ(q.HAVELEGALTOZIP, 0);
    EXPECT_TRUE(q.FROMSCFNAME.blank());
    EXPECT_EQ(+q.PUBLICATIONDATE, 0);
}

TEST(ZonePublications, TheMatrixOfThePublicationInForceIsUsed) {
    ZoneFiles f = plainFiles();
    f.matrix("606", 2).put(900, 6);
    f.data.publications = {{1, 1, 1, rt::date(1, 1, 2022)}, {2, 1, 1, rt::date(7, 1, 2022)}};
    LoadedFiles lf(f);
    const TYPZCQUERY june = lf.compute("60601", "90010", rt::date(6, 30, 2022));
    EXPECT_EQ(+june.ZONE, 8);
    EXPECT_EQ(+june.PUBLICATIONDATE, rt::date(1, 1, 2022));
    const TYPZCQUERY july = lf.compute("60601", "90010", rt::date(7, 1, 2022));
    EXPECT_EQ(+july.ZONE, 6);
    EXPECT_EQ(+july.PUBLICATIONDATE, rt::date(7, 1, 2022));
    // Before the oldest publication the walk runs off its end: the oldest one's matrix is used
    // and no publication is reported.
    fixture::TraceLog log;
    const TYPZCQUERY before = lf.compute("60601", "90010", rt::date(12, 31, 2021));
    EXPECT_EQ(+before.ZONE, 8);
    EXPECT_EQ(+before.PUBLICATIONDATE, 0);
    EXPECT_TRUE(log.has("): Error reading zone control file"));
}

// Each publication reads the rows of its own matrix set alone, whatever the order the sets lie
// in: a set without a row for the origin, or without any row, is a lookup error.
TEST(ZonePublications, EachPublicationReadsOnlyItsOwnMatrixSet) {
    ZoneFiles f = plainFiles();  // set 1: 606 to 900 zone 8, 005 to 606 zone 5
    f.matrix("606", 7).put(900, 3);
    f.matrix("606", 3).put(900, 6);
    f.data.publications = {{1, 1, 1, rt::date(1, 1, 2022)},
                           {3, 1, 1, rt::date(3, 1, 2022)},
                           {5, 1, 1, rt::date(5, 1, 2022)},
                           {7, 1, 1, rt::date(7, 1, 2022)}};
    struct Case {
        int32_t date;
        const char* from;
        const char* to;
        int zone;  // -1: a lookup error
    } cases[] = {
        {rt::date(2, 1, 2022), "60601", "90010", 8},  {rt::date(4, 1, 2022), "60601", "90010", 6},
        {rt::date(6, 1, 2022), "60601", "90010", -1}, {rt::date(8, 1, 2022), "60601", "90010", 3},
        {rt::date(2, 1, 2022), "00501", "60601", 5},  {rt::date(8, 1, 2022), "00501", "60601", -1},
    };
    LoadedFiles lf(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " on " << c.date);
        const TYPZCQUERY q = lf.compute(c.from, c.to, c.date);
        if (c.zone < 0) {
            EXPECT_EQ(q.ISSUCCESSFUL, 0);
            EXPECT_EQ(q.FAILUREMSG.str(), "ZC Err #3: Table lookup I/O error");
        } else {
            ASSERT_EQ(q.ISSUCCESSFUL, 1) << q.FAILUREMSG.str();
            EXPECT_EQ(+q.ZONE, c.zone);
        }
    }
}

TEST(ZoneStatusText, EveryStatusHasItsText) {
    struct Case {
        int32_t status;
        const char* text;
    } cases[] = {
        {0, ""},
        {-1, "ZC Err #1: Unspecified failure"},
        {-2, "ZC Err #2: DLL not in business"},
        {-3, "ZC Err #3: Table lookup I/O error"},
        {-4, "ZC Err #4: Bad \"From\" Zip5 -- 1234"},
        {-5, "ZC Err #5: Bad \"To\" Zip5 -- 9x"},
        {-6, "ZC Err #6: Internal No-Name condition for From Zip 1234"},
        {-7, "ZC Err #7: Internal No-Name condition for To Zip 9x"},
        {-8, "ZC Err #8: Bad matrix indicators"},
        {-9, "ZC Err #9: Publication Date No Longer Supported"},
        {-98, "ZC Err #98: Internal No-Name condition"},
        {-99, "ZC Err #99: Unspecified \"default\" error condition"},
        {-10, ""},
        {5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusText(c.status, "1234 ", "9x   "), c.text) << c.status;
        // Every failure a clerk reads also says, in plain words, what to do.
        EXPECT_EQ(StatusAdvice(c.text).empty(), std::string_view(c.text).empty()) << c.status;
    }
    EXPECT_EQ(StatusAdvice("ZC Err #7: Internal No-Name condition for To Zip 21301"),
              "The zone chart has no area for this To ZIP Code: check it, or use the ZIP Code of "
              "a post office in service.");
    EXPECT_EQ(StatusAdvice("ZC Err #x: damaged"), "");
    // The advice fits what was typed: five digits of a prefix not in use are not "not five
    // digits"; the library's own word is not shown; a full stop ends the failure before it.
    struct Said {
        const char* text;
        const char* explained;
    };
    const Said said[] = {
        {"ZC Err #5: Bad \"To\" Zip5 -- 00100",
         "ZC Err #5: Bad \"To\" Zip5 -- 00100. No ZIP Code area begins with 001: check the To "
         "ZIP Code 00100."},
        {"ZC Err #4: Bad \"From\" Zip5 -- 9x",
         "ZC Err #4: Bad \"From\" Zip5 -- 9x. Type the From ZIP Code as five digits."},
        {"ZC Err #7: Internal No-Name condition for To Zip 21301",
         "ZC Err #7: The zone chart has no area for this To ZIP Code: check it, or use the ZIP "
         "Code of a post office in service. (To ZIP Code 21301)"},
        {"ZC Err #98: Internal No-Name condition",
         "ZC Err #98: The zone chart has no area for one of the ZIP Codes: check both."},
        {"Table lookup I/O error", "Table lookup I/O error"},
    };
    for (const Said& c : said) {
        EXPECT_EQ(StatusExplained(c.text), c.explained);
    }
    EXPECT_EQ(StatusAdvice("Table lookup I/O error"), "");
}

TEST(ZoneLibraryState, ClosedFilesFailEveryLookupWithStatusThree) {
    LoadedFiles lf(plainFiles());
    lf.library->closeFiles();
    EXPECT_EQ(lf.compute("60601", "90010").FAILUREMSG.str(), "ZC Err #3: Table lookup I/O error");
}

}  // namespace
}  // namespace qm::sectorgrid

/*
 * Holds the rate table catalogue to a list written out here: start-up order, record prefix, record
 * length and rate cases of each table. Further tests check the keys, chosen field offsets, the
 * layout views, lookup by name and the text form of a rate case. The list repeats the catalogue on
 * purpose, so a change to a table's place, length or rate cases must be made in both. The tests
 * share only the read-only, process-wide catalogue and depend on no order among themselves.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tariffcore/catalog/rate_catalog.hpp"

namespace qm::tariff {
namespace {

// One row of the list below. The place of a row is part of what it expects, since it is compared
// with the catalogue entry of the same index; first and last are both included, so 18, 18 means a
// single rate case.
struct Expected {
    const char* name;
    const char* prefix;
    int bytes;
    int first;
    int last;
};

// Start-up order with the record length and the rate cases of each table.
const Expected kExpected[] = {
    {"PERIOD$InCountyPerPiece", "PDICPPC", 35, 18, 28},
    {"PERIOD$PerPound", "PDPLBS", 43, 18, 28},
    {"PERIOD$PerPiece", "PDPPC", 67, 18, 28},
    {"PERIOD$PerBundle", "PDPBNDL", 59, 18, 18},
    {"PERIOD$PerContainer", "PDPCONT", 115, 18, 18},
    {"PERIOD$019$PerBundle", "PD019PBNDL", 51, 19, 28},
    {"PERIOD$019$PerContainer", "PD019PCONT", 83, 19, 28},
    {"Expr$CommBase", "EXCB", 79, 14, 28},
    {"Expr$CommPlus", "EXCP", 79, 14, 28},
    {"Expr$Retail", "EXRT", 79, 14, 28},
    {"Priority$CommBase", "PRICOMM", 79, 14, 28},
    {"Priority$CommPlus", "PRICOMMP", 79, 14, 28},
    {"Priority$CommP$Cubic", "PRICUBIC", 79, 14, 28},
    {"Priority$Retail", "PRIRETAIL", 79, 14, 28},
    {"Priority$CommP$PMOD", "PMOD", 79, 14, 28},
    {"Priority$CommP$RegBox", "RBOX", 75, 14, 28},
    {"Priority$CommP$CritMail", "CRIT", 75, 14, 16},
    {"FCM$RetlLetter", "FCRL", 31, 14, 28},
    {"FCM$RetlFlatParcel", "FCRFP", 39, 14, 28},
    {"FCM$CommFlats", "FCCOMFLT", 55, 14, 28},
    {"FCM$CommLtr", "FCCOMLTR", 63, 14, 18},
    {"FCM$019$CommLtr", "FCCOM019LTR", 55, 19, 25},
    {"FCM$026$CommLtr", "FCCOM026LTR", 79, 26, 28},
    {"FCPS$CommBaseParcel", "FCPSCOMB", 47, 14, 16},
    {"FCPS$CommPlusParcel", "FCPSCOMP", 47, 14, 16},
    {"FCPS$017$Commercial", "FCPSCOMM", 23, 17, 21},
    {"FCPS$022$Retail", "FCPS22RET", 79, 22, 28},
    {"FCPS$022$Commercial", "FCPS22COMM", 79, 22, 28},
    {"StdPost$Retail", "PRCRTL", 79, 14, 28},
    {"StdPost$LOR", "STDPLOR", 79, 14, 28},
    {"Media", "MDIA", 39, 14, 28},
    {"Library", "LBRY", 39, 14, 28},
    {"Residual$SinglePc", "RESSNGLPC", 53, 14, 28},
    {"STDM$MktP$Comm", "STDMKTPCOM", 47, 14, 28},
    {"STDM$MktP$NProf", "STDMKTPNPROF", 47, 14, 28},
    {"STDM$Prcl$NProf", "STDPRCLNPROF", 71, 14, 28},
    {"STDM$Ltr$Comm$NonAutom", "STDCOMNA", 95, 14, 28},
    {"Stdm$Ltr$NProf$NonAutom", "STDNPFTNA", 95, 14, 28},
    {"STDM$Ltr$Comm$CrAutom", "STDCOMCA", 79, 14, 18},
    {"STDM$Ltr$019$Comm$CrAutom", "STDCOM019CA", 71, 19, 28},
    {"Stdm$Ltr$NProf$CrAutom", "STDNPFTCA", 79, 14, 18},
    {"Stdm$Ltr$019$NProf$CrAutom", "STDNPFT019CA", 71, 19, 28},
    {"Stdm$Flt$NProf$Regular", "STDFLTNPROFREG", 111, 14, 15},
    {"Stdm$Flt$016$NProf$Regular", "STDFLT016NPROFREG", 111, 16, 18},
    {"Stdm$Flt$019$NProf$Regular", "STDFLT019NPROFREG", 79, 19, 28},
    {"Stdm$Flt$Comm$Regular", "STDFLTCOMREG", 111, 14, 15},
    {"Stdm$Flt$016$Comm$Regular", "STDFLT016COMREG", 111, 16, 18},
    {"Stdm$Flt$019$Comm$Regular", "STDFLT019COMREG", 79, 19, 28},
    {"Stdm$Flt$Comm$CarRt", "STDFLTCOMCRRT", 103, 14, 15},
    {"Stdm$Flt$016$Comm$CarRt", "STDFLT016COMCRRT", 63, 16, 25},
    {"Stdm$Flt$026$Comm$CarRt", "STDFLT026COMCRRT", 71, 26, 27},
    {"Stdm$Flt$028$Comm$CarRt", "STDFLT028COMCRRT", 55, 28, 28},
    {"Stdm$Flt$NProf$CarRt", "STDFLTNPROFCRRT", 103, 14, 15},
    {"Stdm$Flt$016$NProf$CarRt", "STDFLT016NPROFCRRT", 63, 16, 25},
    {"Stdm$Flt$026$NProf$CarRt", "STDFLT026NPROFCRRT", 71, 26, 27},
    {"Stdm$Flt$028$NProf$CarRt", "STDFLT028NPROFCRRT", 55, 28, 28},
    {"PrclSel$DestEntry", "PRCSEL", 119, 14, 26},
    {"PrclSel$NdcPrst", "PSLNDCP", 79, 14, 28},
    {"PrclSel$OndcPrst", "PSLONDCP", 79, 14, 28},
    {"PrclSel$NonPrst", "PSLNPRST", 79, 14, 28},
    {"PrclSel$LiteIrreg", "PSLTIR", 79, 14, 16},
    {"PrclSel$LiteMach", "PSLTM", 63, 14, 16},
    {"PSLW$017$CommPrcl", "PSLWCOMM", 79, 17, 28},
    {"PrclSel$027$DestEntry", "PRCSEL027", 127, 27, 28},
    {"PrclSel$Grnd$Cubic", "PRCSLCUBIC", 79, 28, 28},
    {"BndPm$SingleParcel", "BPMSNGL_P", 79, 14, 28},
    {"BPM$Prcl$PrstCarRt", "BPMPRCLPRSTCARRT", 35, 14, 28},
    {"BndPm$SingleFlat", "BPMSNGL_F", 79, 14, 28},
    {"BPM$Flat$PrstCarRt", "BPMFLATPRSTCARRT", 51, 14, 15},
    {"BPM$Flat$016$PrstCarRt", "BPMFLAT016PRSTCARRT", 59, 16, 18},
    {"BPM$Flat$019$PrstCarRt", "BPMFLAT019PRSTCARRT", 35, 19, 28},
    {"Parcel$ReturnService", "PRS", 63, 14, 28},
    {"Parcel$ReturnService$FullNet", "PRSF", 79, 14, 28},
    {"SimpSamp$Fees", "SIMPSAMPFEES", 43, 14, 28},
    {"SimpSamp$Prcl", "SIMPSAMPPRCL", 79, 14, 28},
    {"PndPeriod", "PNDPRD", 103, 14, 28},
};

TEST(RateCatalog, TablesInStartUpOrderWithTheirRecordSizes) {
    const auto& tables = rateTables();
    // Fatal checks, because the loop indexes kExpected with the catalogue's count: a longer
    // catalogue would read past the end of the list.
    ASSERT_EQ(tables.size(), std::size(kExpected));
    ASSERT_EQ(tables.size(), static_cast<size_t>(kRateTableCount));
    for (size_t i = 0; i < tables.size(); ++i) {
        const auto& t = tables[i];
        const auto& e = kExpected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(t.schema.name, e.name);
        EXPECT_EQ(t.schema.prefix, e.prefix);
        EXPECT_EQ(t.catalogue_bytes, e.bytes);
        // The declared length and the one computed from the fields are checked separately, so a
        // field added, dropped or given another width shows even when the declared number was left
        // alone.
        EXPECT_EQ(t.schema.recordSize(), e.bytes);
        EXPECT_EQ(t.rate_cases.first, e.first);
        EXPECT_EQ(t.rate_cases.last, e.last);
        EXPECT_EQ(rateCatalogue()[i].name, e.name);
    }
}

// With the rate case first in the key, the rows of one case lie together. Engine::rowsOf needs
// that: it positions on the case, walks forward and stops at the first row of another one.
TEST(RateCatalog, EveryKeyStartsWithTheRateCaseAndNamesRealFields) {
    std::set<std::string> names;
    for (const auto& t : rateTables()) {
        SCOPED_TRACE(t.schema.name);
        EXPECT_EQ(t.schema.problem(), "");
        EXPECT_TRUE(names.insert(t.schema.name).second) << "duplicate table name";
        // Fatal, since front() on an empty key is undefined.
        ASSERT_FALSE(t.schema.key.empty());
        EXPECT_EQ(t.schema.key.front(), "RTTBLCODE");
        EXPECT_EQ(t.schema.fields.front().name, "RTTBLCODE");
        EXPECT_EQ(t.schema.fields.front().type, qm::tps::FieldType::String);
        // Seven characters hold exactly an identifier such as RATE014, and the next field starts
        // at offset 7.
        EXPECT_EQ(t.schema.fields.front().width, 7);
        EXPECT_FALSE(t.schema.descending_key);
        std::set<std::string> fields;
        for (const auto& f : t.schema.fields) {
            // RowLayout finds the first field of a given name, so a second one of that name could
            // not be read by column.
            EXPECT_TRUE(fields.insert(f.name).second) << "duplicate field " << f.name;
        }
        for (const auto& k : t.schema.key) {
            EXPECT_GE(t.schema.fieldIndex(k), 0) << k;
        }
    }
}

// Samples keys of one, two and three fields. The vectors are compared in order, so the same names
// in another order fail. ENTRY:ZONE is one field name with a colon in it, not two key parts.
TEST(RateCatalog, KeysOfEachTableShape) {
    using Key = std::vector<std::string>;
    const struct {
        const char* table;
        Key key;
    } cases[] = {
        {"FCM$RetlLetter", {"RTTBLCODE", "WEIGHT"}},
        {"PrclSel$Grnd$Cubic", {"RTTBLCODE", "TIER"}},
        {"Priority$CommP$PMOD", {"RTTBLCODE", "ENTRY", "ITEMCODE"}},
        {"Priority$CommP$RegBox", {"RTTBLCODE", "BOXES"}},
        {"Priority$CommP$CritMail", {"RTTBLCODE", "PIECETYPE"}},
        {"PERIOD$PerPound", {"RTTBLCODE", "ENTRY:ZONE"}},
        {"PERIOD$019$PerContainer", {"RTTBLCODE", "ENTRY"}},
        {"BPM$Flat$016$PrstCarRt", {"RTTBLCODE", "DESTINATION"}},
        {"STDM$MktP$NProf", {"RTTBLCODE", "ENTRY", "WEIGHTCODE"}},
        {"Stdm$Flt$028$NProf$CarRt", {"RTTBLCODE", "ENTRY", "WEIGHTCODE"}},
        {"SimpSamp$Prcl", {"RTTBLCODE", "VOLUMECODE"}},
        {"PndPeriod", {"RTTBLCODE"}},
    };
    for (const auto& c : cases) {
        const auto* s = findRateTable(c.table);
        // Ends the whole test at an unknown name, before the null pointer is used; the cases after
        // it are then not checked.
        ASSERT_NE(s, nullptr) << c.table;
        EXPECT_EQ(s->key, c.key) << c.table;
    }
}

// The record order of the nonprofit table differs from its key order, which has ENTRY before
// WEIGHTCODE. Both fields are 4 bytes wide, so swapping them moves nothing behind them: 7 + 4 + 4
// = 15, and four 8-byte prices from there reach the record length of 47.
TEST(RateCatalog, NonprofitMarketingParcelStoresWeightCodeBeforeEntry) {
    const auto* nprof = findRateTable("STDM$MktP$NProf");
    const auto* comm = findRateTable("STDM$MktP$Comm");
    ASSERT_NE(nprof, nullptr);
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(nprof->fieldOffset("WEIGHTCODE"), 7);
    EXPECT_EQ(nprof->fieldOffset("ENTRY"), 11);
    EXPECT_EQ(comm->fieldOffset("ENTRY"), 7);
    EXPECT_EQ(comm->fieldOffset("WEIGHTCODE"), 11);
    // The price columns lie at the same place in both, so one reader serves both tables.
    for (const char* col : {"POSTAGE::5DIG", "POSTAGE::SCF", "POSTAGE::NDC", "POSTAGE::MIXEDNDC"}) {
        EXPECT_EQ(nprof->fieldOffset(col), comm->fieldOffset(col)) << col;
        // Equal offsets alone would also pass if both lookups gave the same answer for a missing
        // column; offset 0 belongs to RTTBLCODE, so a price must lie beyond it.
        EXPECT_GT(nprof->fieldOffset(col), 0) << col;
    }
}

// Columns are found by their exact spelling, so PALLTET has to stay as it is: with the usual
// spelling the lookup finds no field and gives -1.
TEST(RateCatalog, FieldNamesAsTheFormatSpellsThem) {
    const auto* fees = findRateTable("SimpSamp$Fees");
    ASSERT_NE(fees, nullptr);
    EXPECT_GE(fees->fieldIndex("PALLTET:LARGE"), 0);
    EXPECT_EQ(fees->fieldIndex("PALLET:LARGE"), -1);
    EXPECT_EQ(fees->fieldOffset("PALLTET:LARGE"), 27);

    const auto* bpm = findRateTable("BPM$Flat$016$PrstCarRt");
    ASSERT_NE(bpm, nullptr);
    EXPECT_EQ(bpm->fieldOffset("POSTAGE::PIECE:CARRT"), 11);
    // An 8-byte price at 51 ends at 59, the record length listed above, so nothing follows it.
    EXPECT_EQ(bpm->fieldOffset("POSTAGE::POUND"), 51);

    const auto* residual = findRateTable("Residual$SinglePc");
    ASSERT_NE(residual, nullptr);
    const int xref = residual->fieldIndex("XREF");
    ASSERT_GE(xref, 0);
    EXPECT_EQ(residual->fields[xref].type, qm::tps::FieldType::String);
    EXPECT_EQ(residual->fields[xref].width, 30);

    const auto* simp = findRateTable("SimpSamp$Prcl");
    ASSERT_NE(simp, nullptr);
    EXPECT_EQ(simp->fieldOffset("POSTAGE::EVERYDOORLARGE:NPROF"), 71);
}

// Both checks are needed: the name check inside the loop passes when no table is closed, and the
// count alone would accept a different table.
TEST(RateCatalog, OnlyPndPeriodStaysClosed) {
    int closed = 0;
    for (const auto& t : rateTables()) {
        if (!t.opened_by_engine) {
            ++closed;
            EXPECT_EQ(t.schema.name, "PndPeriod");
        }
    }
    EXPECT_EQ(closed, 1);
}

// The engine checks the layout of every table at start by these views and reads through the
// entries' schemas: both must say the same.
TEST(RateCatalog, EachTablesLayoutIsItsEntrysSchema) {
    ASSERT_EQ(rateTables().size(), static_cast<size_t>(kRateTableCount));
    for (size_t i = 0; i < rateTables().size(); ++i) {
        const RateTable& t = rateTable(i);
        // Compares addresses, not contents: both ways of access must give the same object, because
        // row layouts keep pointers to its schema.
        EXPECT_EQ(&t, &rateTables()[i]);
        const qm::tps::TableView layout = rateTableLayout(i);
        // A copy, as the entry is shared and const. Price bounds and prefix are removed because
        // the layout view carries neither; everything else must match.
        qm::tps::TableSchema bare = t.schema;
        for (qm::tps::Field& f : bare.fields) {
            f.bounds.reset();
        }
        bare.prefix.clear();
        EXPECT_EQ(layout.schema(), bare) << t.schema.name;
        EXPECT_EQ(rateTableOpenedByEngine(i), t.opened_by_engine) << t.schema.name;
    }
}

TEST(RateCatalog, LookupIsByExactName) {
    EXPECT_NE(findRateTable("FCM$RetlLetter"), nullptr);
    EXPECT_EQ(findRateTable("fcm$retlletter"), nullptr);
    // Trailing blanks count in a table name, whereas rateCaseNumber ignores them after an
    // identifier.
    EXPECT_EQ(findRateTable("FCM$RetlLetter "), nullptr);
    EXPECT_EQ(findRateTable(""), nullptr);
    const auto* entry = findRateTableEntry("Stdm$Ltr$NProf$NonAutom");
    ASSERT_NE(entry, nullptr);
    // Index 37 is the table's zero-based place in start-up order, so a table inserted before it
    // shifts the number. The two lookups return pointers into different collections, the entries
    // and the bare schemas.
    EXPECT_EQ(&entry->schema, &rateTables()[37].schema);
    EXPECT_EQ(findRateTable("Stdm$Ltr$NProf$NonAutom"), &rateCatalogue()[37]);
}

// RATE013 and RATE029 have the right form but lie just outside the known cases 14 to 28; a newer
// rate case added to the list changes what RATE029 must give.
TEST(RateCatalog, RateCaseIdentifiers) {
    const struct {
        const char* id;
        std::optional<int> number;
    } cases[] = {
        {"RATE014", 14},           {"RATE028", 28},           {"RATE021  ", 21},
        {"RATE013", std::nullopt}, {"RATE029", std::nullopt}, {"rate014", std::nullopt},
        {"RATE14", std::nullopt},  {"RATE0X4", std::nullopt}, {" RATE014", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rateCaseNumber(c.id), c.number) << '"' << c.id << '"';
    }
    for (int n = kFirstRateCase; n <= kLastRateCase; ++n) {
        EXPECT_EQ(rateCaseNumber(rateCaseId(n)), n);
    }
    // The round trip above would also accept an identifier with trailing blanks, so the exact text
    // is checked once.
    EXPECT_EQ(rateCaseId(14), "RATE014");
    // Both ends belong to the range, so tables that follow each other meet without overlap:
    // FCM$019$CommLtr ends at 25 and FCM$026$CommLtr starts at 26.
    RateCaseRange r{19, 25};
    EXPECT_FALSE(r.contains(18));
    EXPECT_TRUE(r.contains(19));
    EXPECT_TRUE(r.contains(25));
    EXPECT_FALSE(r.contains(26));
}

}  // namespace
}  // namespace qm::tariff

/*
 * Holds the layout, key, record size and rate-case range of the rate tables and hands them out by
 * index or by name. Short constexpr lists of fields and keys are combined in the rows of kTables,
 * which a static_assert checks during the build. At run time rateTable turns a row into a
 * RateTable at its first use and keeps it until the process ends; rateTables makes them all, and
 * rateCatalogue copies their schemas into a vector. Two more functions convert between a rate-case
 * number and its RATE id. An index means the same row of kTables in each function that takes one.
 */
#include "tariffcore/catalog/rate_catalog.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <span>

namespace qm::tariff {
namespace {

using qm::tps::FieldType;

// The catalogue is compile-time data, so that every record size and every key can be checked
// by the compiler before anything reads a table.
using FieldSpec = qm::tps::FieldView;

// The width of a string column has to be passed in, while L is fixed at 4 bytes and R at 8. A
// record size can thus be added up by hand: kFcrl is 7 + 8 + 8 + 8 = 31, the figure in its row of
// kTables.
constexpr FieldSpec S(std::string_view n, int w) {
    return {n, FieldType::String, w};
}
constexpr FieldSpec L(std::string_view n) {
    return {n, FieldType::Long, 4};
}
constexpr FieldSpec R(std::string_view n) {
    return {n, FieldType::Real, 8};
}

// Seven characters hold exactly one id as rateCaseId builds it, such as RATE018.
constexpr FieldSpec kCode = S("RTTBLCODE", 7);
// A Real like the prices, but part of the key in the tables that carry it. toRateTable relies on
// that to leave it without price bounds.
constexpr FieldSpec kWeight = R("WEIGHT");

// ---- record layouts (shared by every table that uses them) ----

// Joins two field lists, so that the zone columns are written once.
template <std::size_t A, std::size_t B>
constexpr std::array<FieldSpec, A + B> join(const std::array<FieldSpec, A>& a,
                                            const std::array<FieldSpec, B>& b) {
    // The lengths add up in the type, so a joined layout is itself a constant. With A = 2 and B =
    // 8 the result has 10 fields and b[0] lands at index 2. The order of the arguments matters,
    // since the list gives the order of the columns in the record.
    std::array<FieldSpec, A + B> out{};
    for (std::size_t i = 0; i < A; ++i) {
        out[i] = a[i];
    }
    for (std::size_t i = 0; i < B; ++i) {
        out[A + i] = b[i];
    }
    return out;
}

// Eight prices of 8 bytes, 64 in all. kLongZones is just as wide but names its columns
// differently, so taking the wrong one of the two still passes the size check; the names have to
// be matched to the table by hand.
constexpr std::array kZones{R("POSTAGE:Z12"), R("POSTAGE:Z3"), R("POSTAGE:Z4"), R("POSTAGE:Z5"),
                            R("POSTAGE:Z6"),  R("POSTAGE:Z7"), R("POSTAGE:Z8"), R("POSTAGE:Z9")};
constexpr std::array kLongZones{R("POSTAGE:ZONESL12"), R("POSTAGE:ZONE3"), R("POSTAGE:ZONE4"),
                                R("POSTAGE:ZONE5"),    R("POSTAGE:ZONE6"), R("POSTAGE:ZONE7"),
                                R("POSTAGE:ZONE8"),    R("POSTAGE:ZONE9")};

// A change here reaches each table that names this layout, from FCPS$022$Retail to
// Parcel$ReturnService$FullNet. The record is 7 + 8 + 64 = 79 bytes, and the size in each of those
// rows has to change along with it.
constexpr auto kZonedWeight = join(std::array{kCode, kWeight}, kZones);
constexpr auto kZonedWeightLong = join(std::array{kCode, kWeight}, kLongZones);
// TIER replaces WEIGHT as a Real of the same width, so this record is 79 bytes as well. Its table
// needs kKeyTier, because kKeyWeight would name a column that is not here.
constexpr auto kZonedTier = join(std::array{kCode, R("TIER")}, kLongZones);
constexpr auto kCrit = join(std::array{kCode, L("PIECETYPE")}, kZones);
constexpr auto kRbox = join(std::array{kCode, L("BOXES")}, kZones);
// Two Longs take the same 8 bytes as one Real, so this record also comes to 79 bytes, while kCrit
// and kRbox with a single Long come to 75. Both Longs are in the key, kKeyPmod.
constexpr auto kPmod = join(std::array{kCode, L("ENTRY"), L("ITEMCODE")}, kZones);

constexpr std::array kFcrl{kCode, kWeight, R("POSTAGE:STAMPED"), R("POSTAGE:METERED")};
constexpr std::array kFcrfp{kCode, kWeight, R("POSTAGE:FLAT"), R("POSTAGE:PARCEL"),
                            R("POSTAGE:KEYID")};
constexpr std::array kFcComFlt{kCode,
                               kWeight,
                               R("POSTAGE:5DIG"),
                               R("POSTAGE:3DIG"),
                               R("POSTAGE:ADC"),
                               R("POSTAGE:MIXEDADC"),
                               R("POSTAGE:PRESORTED")};
// The three commercial letter layouts follow one another by rate case: this one through 18,
// kFcCom019Ltr from 19 to 25, kFcCom026Ltr from 26. Their sizes are 63, 55 and 79 bytes, so a row
// of kTables that points at the wrong one of the three does not compile.
constexpr std::array kFcComLtr{kCode,
                               kWeight,
                               R("POSTAGE:5DIG"),
                               R("POSTAGE:3DIG"),
                               R("POSTAGE:AADC"),
                               R("POSTAGE:MIXEDAADC"),
                               R("POSTAGE:PRESORTED"),
                               R("POSTAGE:NONMACH")};
// The columns of kFcComLtr without POSTAGE:3DIG, which takes 8 bytes off the record.
constexpr std::array kFcCom019Ltr{kCode,
                                  kWeight,
                                  R("POSTAGE:5DIG"),
                                  R("POSTAGE:AADC"),
                                  R("POSTAGE:MIXEDAADC"),
                                  R("POSTAGE:PRESORTED"),
                                  R("POSTAGE:NONMACH")};
// POSTAGE:PRESORTED and POSTAGE:NONMACH are gone, and five NM_ and NN_ columns stand in their
// place. With eight prices the record is 7 + 8 + 8 * 8 = 79 bytes.
constexpr std::array kFcCom026Ltr{kCode,
                                  kWeight,
                                  R("POSTAGE:5DIG"),
                                  R("POSTAGE:AADC"),
                                  R("POSTAGE:MIXEDAADC"),
                                  R("POSTAGE:NM_AADC"),
                                  R("POSTAGE:NM_MIXEDAADC"),
                                  R("POSTAGE:NN_5DIG"),
                                  R("POSTAGE:NN_3DIG"),
                                  R("POSTAGE:NN_MIXEDADC")};
// One layout for FCPS$CommBaseParcel and FCPS$CommPlusParcel, which both end at rate case 16. From
// 17 to 21 there is one commercial table with the single price of kFcpsComm, and from 22 the
// FCPS$022 tables use kZonedWeight.
constexpr std::array kFcpsComb{
    kCode, kWeight, R("POSTAGE:5DIG"), R("POSTAGE:3DIG"), R("POSTAGE:ADC"), R("POSTAGE:MIXED")};
constexpr std::array kFcpsComm{kCode, kWeight, R("POSTAGE:SINGLEPC")};
// XREF is the one string column besides the rate-case code. It counts with its full 30 bytes, 7 +
// 8 + 8 + 30 = 53, and gets no price bounds.
constexpr std::array kResidual{kCode, kWeight, R("POSTAGE"), S("XREF", 30)};
// These price names do without the POSTAGE prefix. toRateTable still treats them as prices,
// because it goes by type and key and not by name.
constexpr std::array kMediaLibrary{kCode, kWeight, R("SINGLEPIECE"), R("PRESORT:5DIGIT"),
                                   R("PRESORT:BASIC")};
constexpr std::array kPrs{kCode,
                          kWeight,
                          R("POSTAGE:MACH:RDU"),
                          R("POSTAGE:MACH:RSCF"),
                          R("POSTAGE:MACH:RNDC"),
                          R("POSTAGE:NMACH:RDU"),
                          R("POSTAGE:NMACH:RSCF"),
                          R("POSTAGE:NMACH:RNDC")};

constexpr std::array kPrcSel{kCode,
                             kWeight,
                             R("POSTAGE:MACH:DDU"),
                             R("POSTAGE:MACH:DSCF"),
                             R("POSTAGE:MACH:Z12"),
                             R("POSTAGE:MACH:Z3"),
                             R("POSTAGE:MACH:Z4"),
                             R("POSTAGE:MACH:Z5"),
                             R("POSTAGE:NMACH:DDU"),
                             R("POSTAGE:NMACH:5DIG"),
                             R("POSTAGE:NMACH:3DIG"),
                             R("POSTAGE:NMACH:Z12"),
                             R("POSTAGE:NMACH:Z3"),
                             R("POSTAGE:NMACH:Z4"),
                             R("POSTAGE:NMACH:Z5")};
// Differs from kPrcSel in one place: POSTAGE:MACH:DSCF is split into DSCF_5D and DSCF_SCF. That
// adds 8 bytes, 127 against 119, and moves each column after it, so records of one table cannot be
// read with the layout of the other.
constexpr std::array kPrcSel027{kCode,
                                kWeight,
                                R("POSTAGE:MACH:DDU"),
                                R("POSTAGE:MACH:DSCF_5D"),
                                R("POSTAGE:MACH:DSCF_SCF"),
                                R("POSTAGE:MACH:Z12"),
                                R("POSTAGE:MACH:Z3"),
                                R("POSTAGE:MACH:Z4"),
                                R("POSTAGE:MACH:Z5"),
                                R("POSTAGE:NMACH:DDU"),
                                R("POSTAGE:NMACH:5DIG"),
                                R("POSTAGE:NMACH:3DIG"),
                                R("POSTAGE:NMACH:Z12"),
                                R("POSTAGE:NMACH:Z3"),
                                R("POSTAGE:NMACH:Z4"),
                                R("POSTAGE:NMACH:Z5")};
// Shared by PrclSel$LiteIrreg, through rate case 16, and PSLW$017$CommPrcl, from 17. kLightMach
// lacks the two 3DIG columns and is 63 bytes instead of 79.
constexpr std::array kLightweight{kCode,
                                  kWeight,
                                  R("POSTAGE:5DIG:DDU"),
                                  R("POSTAGE:5DIG:DSCF"),
                                  R("POSTAGE:5DIG:DNDC"),
                                  R("POSTAGE:3DIG:DSCF"),
                                  R("POSTAGE:3DIG:DNDC"),
                                  R("POSTAGE:NDC:DNDC"),
                                  R("POSTAGE:NDC:NONE"),
                                  R("POSTAGE:MIX:NONE")};
constexpr std::array kLightMach{kCode,
                                kWeight,
                                R("POSTAGE:5DIG:DDU"),
                                R("POSTAGE:5DIG:DSCF"),
                                R("POSTAGE:5DIG:DNDC"),
                                R("POSTAGE:NDC:DNDC"),
                                R("POSTAGE:NDC:NONE"),
                                R("POSTAGE:MIX:NONE")};

// The price names of the layouts that follow have two colons after POSTAGE where those above have
// one. Names are compared character by character, so the difference counts.
constexpr FieldSpec kDestination = L("DESTINATION");
// Serves BPM$Prcl$PrstCarRt for all rate cases and BPM$Flat$019$PrstCarRt from 19. Flats before
// that need the FSS columns of kBpmFlat, through 15, or of kBpmFlat016, from 16 to 18.
constexpr std::array kBpmPresort{kCode, kDestination, R("POSTAGE::PIECE:CARRT"),
                                 R("POSTAGE::PIECE:PRESORT"), R("POSTAGE::POUND")};
constexpr std::array kBpmFlat{kCode,
                              kDestination,
                              R("POSTAGE::PIECE:CARRT"),
                              R("POSTAGE::PIECE:CARRT:FSS"),
                              R("POSTAGE::PIECE:PRESORT"),
                              R("POSTAGE::PIECE:PRESORT:FSS"),
                              R("POSTAGE::POUND")};
constexpr std::array kBpmFlat016{kCode,
                                 kDestination,
                                 R("POSTAGE::PIECE:CARRT"),
                                 R("POSTAGE::PIECE:PRESORT"),
                                 R("POSTAGE::PIECE:FSS:SCHEME"),
                                 R("POSTAGE::PIECE:FSS:SCH:CONT"),
                                 R("POSTAGE::PIECE:FSS:FAC:CONT"),
                                 R("POSTAGE::POUND")};

constexpr FieldSpec kPresort = L("PRESORT");
constexpr FieldSpec kEntry = L("ENTRY");
constexpr std::array kPdInCounty{kCode, kPresort, R("POSTAGE::AUTOM:LETTER"),
                                 R("POSTAGE::AUTOM:FLAT"), R("POSTAGE::NONAUTOM:PIECE")};
// ENTRY:ZONE is one column whose name contains a colon, not the ENTRY column of other layouts. The
// table therefore has a key of its own, kKeyEntryZone; with kKeyEntry, hasField would find no
// ENTRY and the build would stop.
constexpr std::array kPdPerPound{kCode,
                                 L("ENTRY:ZONE"),
                                 R("POSTAGE::REGULAR:ADVERTISING"),
                                 R("POSTAGE::REGULAR:EDITORIAL"),
                                 R("POSTAGE::SCIAG:ADVERTISING"),
                                 R("POSTAGE::SCIAG:EDITORIAL")};
constexpr std::array kPdPerPiece{kCode,
                                 kPresort,
                                 R("POSTAGE::LETTER:BARCODED"),
                                 R("POSTAGE::LETTER:NONBARCODED"),
                                 R("POSTAGE::MACHFLT:BARCODED"),
                                 R("POSTAGE::MACHFLT:NONBARCODED"),
                                 R("POSTAGE::NONMCHFLT:BARCODED"),
                                 R("POSTAGE::NONMCHFLT:NONBARCODED"),
                                 R("POSTAGE::PARCEL")};
// Used for rate case 18 alone; kPd019Bundle takes over at 19. The later layout drops the two FSS
// columns and has separate CARRIERROUTE and 5DIGIT prices where this one has CARRT:5DIGIT, so the
// record shrinks from 59 to 51 bytes.
constexpr std::array kPdBundle{kCode,
                               kPresort,
                               R("POSTAGE::CARRT:5DIGIT"),
                               R("POSTAGE::FSS:FACILITY"),
                               R("POSTAGE::FSS:SCHEME"),
                               R("POSTAGE::SCF:3DIGIT"),
                               R("POSTAGE::ADC"),
                               R("POSTAGE::MIXEDADC")};
constexpr std::array kPdContainer{kCode,
                                  kEntry,
                                  R("POSTAGE::PALLET:CARRIERROUTE"),
                                  R("POSTAGE::PALLET:5DIGIT"),
                                  R("POSTAGE::PALLET:SCF:3DIGIT"),
                                  R("POSTAGE::PALLET:FSS:FACILITY"),
                                  R("POSTAGE::PALLET:FSS:SCHEME"),
                                  R("POSTAGE::PALLET:ADC"),
                                  R("POSTAGE::PALLET:MIXEDADC"),
                                  R("POSTAGE::TRAYSACK:CARRT:5DIGIT"),
                                  R("POSTAGE::TRAYSACK:SCF:3DIGIT"),
                                  R("POSTAGE::TRAYSACK:FSS:FACILITY"),
                                  R("POSTAGE::TRAYSACK:FSS:SCHEME"),
                                  R("POSTAGE::TRAYSACK:ADC"),
                                  R("POSTAGE::TRAYSACK:MIXEDADC")};
constexpr std::array kPd019Bundle{kCode,
                                  kPresort,
                                  R("POSTAGE::CARRIERROUTE"),
                                  R("POSTAGE::5DIGIT"),
                                  R("POSTAGE::SCF:3DIGIT"),
                                  R("POSTAGE::ADC"),
                                  R("POSTAGE::MIXEDADC")};
// kPdContainer without its four FSS columns: 115 - 4 * 8 = 83 bytes.
constexpr std::array kPd019Container{kCode,
                                     kEntry,
                                     R("POSTAGE::PALLET:CARRIERROUTE"),
                                     R("POSTAGE::PALLET:5DIGIT"),
                                     R("POSTAGE::PALLET:SCF:3DIGIT"),
                                     R("POSTAGE::PALLET:ADC"),
                                     R("POSTAGE::PALLET:MIXEDADC"),
                                     R("POSTAGE::TRAYSACK:CARRT:5DIGIT"),
                                     R("POSTAGE::TRAYSACK:SCF:3DIGIT"),
                                     R("POSTAGE::TRAYSACK:ADC"),
                                     R("POSTAGE::TRAYSACK:MIXEDADC")};

// Marketing Mail: RTTBLCODE, ENTRY, WEIGHTCODE, then prices.
constexpr FieldSpec kWeightCode = L("WEIGHTCODE");
// The size is 7 + 4 + 4 + 4 * 8 = 47 bytes, and kMktParcelNProf adds up to the same 47 with its
// two Longs the other way round. The size check cannot notice a mix-up of the two, and ENTRY would
// then be read as WEIGHTCODE.
constexpr std::array kMktParcel{kCode,
                                kEntry,
                                kWeightCode,
                                R("POSTAGE::5DIG"),
                                R("POSTAGE::SCF"),
                                R("POSTAGE::NDC"),
                                R("POSTAGE::MIXEDNDC")};
// The nonprofit Marketing parcel record stores WEIGHTCODE before ENTRY; its key does not.
constexpr std::array kMktParcelNProf{kCode,
                                     kWeightCode,
                                     kEntry,
                                     R("POSTAGE::5DIG"),
                                     R("POSTAGE::SCF"),
                                     R("POSTAGE::NDC"),
                                     R("POSTAGE::MIXEDNDC")};
constexpr std::array kPrclNProf{kCode,
                                kEntry,
                                kWeightCode,
                                R("POSTAGE::MACH:5DIG"),
                                R("POSTAGE::MACH:NDC"),
                                R("POSTAGE::MACH:MIXEDNDC"),
                                R("POSTAGE::IRREG:5DIG"),
                                R("POSTAGE::IRREG:SCF"),
                                R("POSTAGE::IRREG:NDC"),
                                R("POSTAGE::IRREG:MIXEDNDC")};
// One layout serves both the commercial and the nonprofit table, and so do the letter, flat and
// carrier-route layouts below. A column added here for one of the pair is added for the other as
// well.
constexpr std::array kLtrNonAutom{kCode,
                                  kEntry,
                                  kWeightCode,
                                  R("POSTAGE::CR:SATUR"),
                                  R("POSTAGE::CR:HDPLUS"),
                                  R("POSTAGE::CR:HIDENS"),
                                  R("POSTAGE::CR:BASIC"),
                                  R("POSTAGE::MACH:AADC"),
                                  R("POSTAGE::MACH:MIXEDAADC"),
                                  R("POSTAGE::NONMACH:5DIG"),
                                  R("POSTAGE::NONMACH:3DIG"),
                                  R("POSTAGE::NONMACH:ADC"),
                                  R("POSTAGE::NONMACH:MIXEDADC")};
constexpr std::array kLtrCrAutom{kCode,
                                 kEntry,
                                 kWeightCode,
                                 R("POSTAGE::CR:SATUR"),
                                 R("POSTAGE::CR:HDPLUS"),
                                 R("POSTAGE::CR:HIDENS"),
                                 R("POSTAGE::CR:BASIC"),
                                 R("POSTAGE::AUTOM:5DIG"),
                                 R("POSTAGE::AUTOM:3DIG"),
                                 R("POSTAGE::AUTOM:AADC"),
                                 R("POSTAGE::AUTOM:MIXEDAADC")};
// kLtrCrAutom without POSTAGE::AUTOM:3DIG, 71 bytes against 79. It takes over at rate case 19.
constexpr std::array kLtr019CrAutom{kCode,
                                    kEntry,
                                    kWeightCode,
                                    R("POSTAGE::CR:SATUR"),
                                    R("POSTAGE::CR:HDPLUS"),
                                    R("POSTAGE::CR:HIDENS"),
                                    R("POSTAGE::CR:BASIC"),
                                    R("POSTAGE::AUTOM:5DIG"),
                                    R("POSTAGE::AUTOM:AADC"),
                                    R("POSTAGE::AUTOM:MIXEDAADC")};
// This layout and kFlt016Regular both have twelve prices and 111 bytes, so exchanging them in
// kTables would still compile. The range tells them apart: this one runs through rate case 15, the
// other covers 16 to 18.
constexpr std::array kFltRegular{kCode,
                                 kEntry,
                                 kWeightCode,
                                 R("POSTAGE::AUTOM:5DIG"),
                                 R("POSTAGE::AUTOM:5DIG:DFSS:F"),
                                 R("POSTAGE::AUTOM:5DIG:DFSS:S"),
                                 R("POSTAGE::AUTOM:3DIG"),
                                 R("POSTAGE::AUTOM:ADC"),
                                 R("POSTAGE::AUTOM:MIXEDADC"),
                                 R("POSTAGE::NONAUTOM:5DIG"),
                                 R("POSTAGE::NONAUTOM:5DIG:DFSS:F"),
                                 R("POSTAGE::NONAUTOM:5DIG:DFSS:S"),
                                 R("POSTAGE::NONAUTOM:3DIG"),
                                 R("POSTAGE::NONAUTOM:ADC"),
                                 R("POSTAGE::NONAUTOM:MIXEDADC")};
constexpr std::array kFlt016Regular{kCode,
                                    kEntry,
                                    kWeightCode,
                                    R("POSTAGE::FSS:SCHEME:PALLET"),
                                    R("POSTAGE::FSS:OTHER"),
                                    R("POSTAGE::AUTOM:5DIG"),
                                    R("POSTAGE::AUTOM:3DIG"),
                                    R("POSTAGE::AUTOM:ADC"),
                                    R("POSTAGE::AUTOM:MIXEDADC"),
                                    R("POSTAGE::NONAUTOM:FSS:SCHEME:PALLET"),
                                    R("POSTAGE::NONAUTOM:FSS:OTHER"),
                                    R("POSTAGE::NONAUTOM:5DIG"),
                                    R("POSTAGE::NONAUTOM:3DIG"),
                                    R("POSTAGE::NONAUTOM:ADC"),
                                    R("POSTAGE::NONAUTOM:MIXEDADC")};
// Eight prices, with no FSS or DFSS columns: 7 + 4 + 4 + 8 * 8 = 79 bytes, in use from rate case
// 19.
constexpr std::array kFlt019Regular{kCode,
                                    kEntry,
                                    kWeightCode,
                                    R("POSTAGE::AUTOM:5DIG"),
                                    R("POSTAGE::AUTOM:3DIG"),
                                    R("POSTAGE::AUTOM:ADC"),
                                    R("POSTAGE::AUTOM:MIXEDADC"),
                                    R("POSTAGE::NONAUTOM:5DIG"),
                                    R("POSTAGE::NONAUTOM:3DIG"),
                                    R("POSTAGE::NONAUTOM:ADC"),
                                    R("POSTAGE::NONAUTOM:MIXEDADC")};
// The first of four carrier-route layouts: this one runs through rate case 15, kFlt016CarRt covers
// 16 to 25, kFlt026CarRt 26 and 27, and kFlt028CarRt starts at 28. Their sizes are 103, 63, 71 and
// 55 bytes, so a row that pairs a layout with the size of another does not compile.
constexpr std::array kFltCarRt{kCode,
                               kEntry,
                               kWeightCode,
                               R("POSTAGE::CR:SATUR"),
                               R("POSTAGE::CR:SATUR:EDDM"),
                               R("POSTAGE::CR:HDPLUS"),
                               R("POSTAGE::CR:HDPLUS:DFSS:F"),
                               R("POSTAGE::CR:HDPLUS:DFSS:S"),
                               R("POSTAGE::CR:HIDENS"),
                               R("POSTAGE::CR:HD:DFSS:F"),
                               R("POSTAGE::CR:HD:DFSS:S"),
                               R("POSTAGE::CR:BASIC"),
                               R("POSTAGE::CR:BASIC:DFSS:F"),
                               R("POSTAGE::CR:BASIC:DFSS:S")};
constexpr std::array kFlt016CarRt{kCode,
                                  kEntry,
                                  kWeightCode,
                                  R("POSTAGE::CR:SATUR"),
                                  R("POSTAGE::CR:SATUR:EDDM"),
                                  R("POSTAGE::CR:HDPLUS"),
                                  R("POSTAGE::CR:HIDENS"),
                                  R("POSTAGE::CR:BASIC"),
                                  R("POSTAGE::CR:BASIC:CR:BUNDLE")};
// One column more than kFlt016CarRt, POSTAGE::CR:HIDENS:CR:BUNDLE. kFlt028CarRt then has neither
// of the two CR:BUNDLE columns.
constexpr std::array kFlt026CarRt{kCode,
                                  kEntry,
                                  kWeightCode,
                                  R("POSTAGE::CR:SATUR"),
                                  R("POSTAGE::CR:SATUR:EDDM"),
                                  R("POSTAGE::CR:HDPLUS"),
                                  R("POSTAGE::CR:HIDENS"),
                                  R("POSTAGE::CR:HIDENS:CR:BUNDLE"),
                                  R("POSTAGE::CR:BASIC"),
                                  R("POSTAGE::CR:BASIC:CR:BUNDLE")};
constexpr std::array kFlt028CarRt{kCode,
                                  kEntry,
                                  kWeightCode,
                                  R("POSTAGE::CR:SATUR"),
                                  R("POSTAGE::CR:SATUR:EDDM"),
                                  R("POSTAGE::CR:HDPLUS"),
                                  R("POSTAGE::CR:HIDENS"),
                                  R("POSTAGE::CR:BASIC")};

constexpr std::array kSimpSampFees{
    kCode, kEntry, R("PALLET:SMALL"), R("CARTON:SMALL"), R("PALLTET:LARGE"), R("CARTON:LARGE")};
// The key, kKeyVolume, consists of the rate-case code and VOLUMECODE. MINQUANTITY stays outside it
// as plain data and, being a Long, gets no price bounds.
constexpr std::array kSimpSampPrcl{kCode,
                                   L("VOLUMECODE"),
                                   L("MINQUANTITY"),
                                   R("POSTAGE::TARGETEDSMALL:COMM"),
                                   R("POSTAGE::TARGETEDLARGE:COMM"),
                                   R("POSTAGE::EVERYDOORSMALL:COMM"),
                                   R("POSTAGE::EVERYDOORLARGE:COMM"),
                                   R("POSTAGE::TARGETEDSMALL:NPROF"),
                                   R("POSTAGE::TARGETEDLARGE:NPROF"),
                                   R("POSTAGE::EVERYDOORSMALL:NPROF"),
                                   R("POSTAGE::EVERYDOORLARGE:NPROF")};
// The one layout whose key is the rate-case code alone. Its size is 7 + 12 * 8 = 103 bytes.
constexpr std::array kPndPeriod{kCode,
                                R("MRKTML_LTR"),
                                R("MRKTML_FLT"),
                                R("NPF_MRKTML_LTR"),
                                R("NPF_MRKTML_FLT"),
                                R("NPF_MRKTML_PRCL"),
                                R("BND_PRNT_FLT"),
                                R("BND_PRNT_PRCL"),
                                R("PRCLSLCT"),
                                R("FCM_LTR"),
                                R("FCM_FLT"),
                                R("FCM_PCKGSR"),
                                R("PM")};

// ---- keys ----

constexpr std::array<std::string_view, 1> kKeyCodeOnly{"RTTBLCODE"};
// A key lists column names in the order of the key, which need not be that of the record.
// wellFormed looks up each name in the layout of its row, so a misspelt name stops the build
// instead of showing up when a table is read.
constexpr std::array<std::string_view, 2> kKeyWeight{"RTTBLCODE", "WEIGHT"};
constexpr std::array<std::string_view, 2> kKeyTier{"RTTBLCODE", "TIER"};
constexpr std::array<std::string_view, 2> kKeyPieceType{"RTTBLCODE", "PIECETYPE"};
constexpr std::array<std::string_view, 2> kKeyBoxes{"RTTBLCODE", "BOXES"};
constexpr std::array<std::string_view, 3> kKeyPmod{"RTTBLCODE", "ENTRY", "ITEMCODE"};
constexpr std::array<std::string_view, 2> kKeyPresort{"RTTBLCODE", "PRESORT"};
constexpr std::array<std::string_view, 2> kKeyEntry{"RTTBLCODE", "ENTRY"};
constexpr std::array<std::string_view, 2> kKeyEntryZone{"RTTBLCODE", "ENTRY:ZONE"};
constexpr std::array<std::string_view, 2> kKeyDestination{"RTTBLCODE", "DESTINATION"};
// This key also fits kMktParcelNProf, whose record has the two Longs the other way round, because
// key columns are looked up by name and not by position.
constexpr std::array<std::string_view, 3> kKeyMarketing{"RTTBLCODE", "ENTRY", "WEIGHTCODE"};
constexpr std::array<std::string_view, 2> kKeyVolume{"RTTBLCODE", "VOLUMECODE"};

// One row of kTables. The views and spans own nothing: they point at string literals and at the
// constexpr arrays above, which live as long as the program, so a copy of a row stays valid.
struct TableSpec {
    std::string_view name;
    std::string_view prefix;
    // Written by hand and not derived from fields, which gives widthSum an independent figure to
    // compare with. When a layout changes, this has to change in each row that uses it.
    int bytes;
    std::span<const FieldSpec> fields;
    std::span<const std::string_view> key;
    // Both ends are included. A successor starts at the next number: FCM$CommLtr ends at 18,
    // FCM$019$CommLtr runs from 19 to 25, and FCM$026$CommLtr starts at 26. The compile-time check
    // looks at one row at a time, so whoever edits a range has to keep its neighbours in step.
    int first;
    int last;
    // True unless the row says otherwise, which PndPeriod alone does.
    bool opened = true;
};

// Raising kLastRateCase extends the rows that end in kAll1 to the new rate case without an edit,
// while rows that end in a number, such as 27, stay closed.
constexpr int kAll0 = kFirstRateCase;
constexpr int kAll1 = kLastRateCase;

// Start-up order. Rate-case ranges are those in which some family sends the table's
// designator (or, for the Simple Samples tables, in which the Simple Samples pricing runs).
constexpr std::array<TableSpec, kRateTableCount> kTables{{
    {"PERIOD$InCountyPerPiece", "PDICPPC", 35, kPdInCounty, kKeyPresort, 18, kAll1},
    {"PERIOD$PerPound", "PDPLBS", 43, kPdPerPound, kKeyEntryZone, 18, kAll1},
    {"PERIOD$PerPiece", "PDPPC", 67, kPdPerPiece, kKeyPresort, 18, kAll1},
    {"PERIOD$PerBundle", "PDPBNDL", 59, kPdBundle, kKeyPresort, 18, 18},
    {"PERIOD$PerContainer", "PDPCONT", 115, kPdContainer, kKeyEntry, 18, 18},
    {"PERIOD$019$PerBundle", "PD019PBNDL", 51, kPd019Bundle, kKeyPresort, 19, kAll1},
    {"PERIOD$019$PerContainer", "PD019PCONT", 83, kPd019Container, kKeyEntry, 19, kAll1},
    {"Expr$CommBase", "EXCB", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Expr$CommPlus", "EXCP", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Expr$Retail", "EXRT", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Priority$CommBase", "PRICOMM", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Priority$CommPlus", "PRICOMMP", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Priority$CommP$Cubic", "PRICUBIC", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Priority$Retail", "PRIRETAIL", 79, kZonedWeightLong, kKeyWeight, kAll0, kAll1},
    {"Priority$CommP$PMOD", "PMOD", 79, kPmod, kKeyPmod, kAll0, kAll1},
    {"Priority$CommP$RegBox", "RBOX", 75, kRbox, kKeyBoxes, kAll0, kAll1},
    {"Priority$CommP$CritMail", "CRIT", 75, kCrit, kKeyPieceType, kAll0, 16},
    {"FCM$RetlLetter", "FCRL", 31, kFcrl, kKeyWeight, kAll0, kAll1},
    {"FCM$RetlFlatParcel", "FCRFP", 39, kFcrfp, kKeyWeight, kAll0, kAll1},
    {"FCM$CommFlats", "FCCOMFLT", 55, kFcComFlt, kKeyWeight, kAll0, kAll1},
    {"FCM$CommLtr", "FCCOMLTR", 63, kFcComLtr, kKeyWeight, kAll0, 18},
    {"FCM$019$CommLtr", "FCCOM019LTR", 55, kFcCom019Ltr, kKeyWeight, 19, 25},
    {"FCM$026$CommLtr", "FCCOM026LTR", 79, kFcCom026Ltr, kKeyWeight, 26, kAll1},
    {"FCPS$CommBaseParcel", "FCPSCOMB", 47, kFcpsComb, kKeyWeight, kAll0, 16},
    {"FCPS$CommPlusParcel", "FCPSCOMP", 47, kFcpsComb, kKeyWeight, kAll0, 16},
    {"FCPS$017$Commercial", "FCPSCOMM", 23, kFcpsComm, kKeyWeight, 17, 21},
    {"FCPS$022$Retail", "FCPS22RET", 79, kZonedWeight, kKeyWeight, 22, kAll1},
    {"FCPS$022$Commercial", "FCPS22COMM", 79, kZonedWeight, kKeyWeight, 22, kAll1},
    {"StdPost$Retail", "PRCRTL", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"StdPost$LOR", "STDPLOR", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"Media", "MDIA", 39, kMediaLibrary, kKeyWeight, kAll0, kAll1},
    {"Library", "LBRY", 39, kMediaLibrary, kKeyWeight, kAll0, kAll1},
    {"Residual$SinglePc", "RESSNGLPC", 53, kResidual, kKeyWeight, kAll0, kAll1},
    {"STDM$MktP$Comm", "STDMKTPCOM", 47, kMktParcel, kKeyMarketing, kAll0, kAll1},
    {"STDM$MktP$NProf", "STDMKTPNPROF", 47, kMktParcelNProf, kKeyMarketing, kAll0, kAll1},
    {"STDM$Prcl$NProf", "STDPRCLNPROF", 71, kPrclNProf, kKeyMarketing, kAll0, kAll1},
    {"STDM$Ltr$Comm$NonAutom", "STDCOMNA", 95, kLtrNonAutom, kKeyMarketing, kAll0, kAll1},
    {"Stdm$Ltr$NProf$NonAutom", "STDNPFTNA", 95, kLtrNonAutom, kKeyMarketing, kAll0, kAll1},
    {"STDM$Ltr$Comm$CrAutom", "STDCOMCA", 79, kLtrCrAutom, kKeyMarketing, kAll0, 18},
    {"STDM$Ltr$019$Comm$CrAutom", "STDCOM019CA", 71, kLtr019CrAutom, kKeyMarketing, 19, kAll1},
    {"Stdm$Ltr$NProf$CrAutom", "STDNPFTCA", 79, kLtrCrAutom, kKeyMarketing, kAll0, 18},
    {"Stdm$Ltr$019$NProf$CrAutom", "STDNPFT019CA", 71, kLtr019CrAutom, kKeyMarketing, 19, kAll1},
    {"Stdm$Flt$NProf$Regular", "STDFLTNPROFREG", 111, kFltRegular, kKeyMarketing, kAll0, 15},
    {"Stdm$Flt$016$NProf$Regular", "STDFLT016NPROFREG", 111, kFlt016Regular, kKeyMarketing, 16, 18},
    {"Stdm$Flt$019$NProf$Regular", "STDFLT019NPROFREG", 79, kFlt019Regular, kKeyMarketing, 19,
     kAll1},
    {"Stdm$Flt$Comm$Regular", "STDFLTCOMREG", 111, kFltRegular, kKeyMarketing, kAll0, 15},
    {"Stdm$Flt$016$Comm$Regular", "STDFLT016COMREG", 111, kFlt016Regular, kKeyMarketing, 16, 18},
    {"Stdm$Flt$019$Comm$Regular", "STDFLT019COMREG", 79, kFlt019Regular, kKeyMarketing, 19, kAll1},
    {"Stdm$Flt$Comm$CarRt", "STDFLTCOMCRRT", 103, kFltCarRt, kKeyMarketing, kAll0, 15},
    {"Stdm$Flt$016$Comm$CarRt", "STDFLT016COMCRRT", 63, kFlt016CarRt, kKeyMarketing, 16, 25},
    {"Stdm$Flt$026$Comm$CarRt", "STDFLT026COMCRRT", 71, kFlt026CarRt, kKeyMarketing, 26, 27},
    {"Stdm$Flt$028$Comm$CarRt", "STDFLT028COMCRRT", 55, kFlt028CarRt, kKeyMarketing, 28, kAll1},
    {"Stdm$Flt$NProf$CarRt", "STDFLTNPROFCRRT", 103, kFltCarRt, kKeyMarketing, kAll0, 15},
    {"Stdm$Flt$016$NProf$CarRt", "STDFLT016NPROFCRRT", 63, kFlt016CarRt, kKeyMarketing, 16, 25},
    {"Stdm$Flt$026$NProf$CarRt", "STDFLT026NPROFCRRT", 71, kFlt026CarRt, kKeyMarketing, 26, 27},
    {"Stdm$Flt$028$NProf$CarRt", "STDFLT028NPROFCRRT", 55, kFlt028CarRt, kKeyMarketing, 28, kAll1},
    {"PrclSel$DestEntry", "PRCSEL", 119, kPrcSel, kKeyWeight, kAll0, 26},
    {"PrclSel$NdcPrst", "PSLNDCP", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"PrclSel$OndcPrst", "PSLONDCP", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"PrclSel$NonPrst", "PSLNPRST", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"PrclSel$LiteIrreg", "PSLTIR", 79, kLightweight, kKeyWeight, kAll0, 16},
    {"PrclSel$LiteMach", "PSLTM", 63, kLightMach, kKeyWeight, kAll0, 16},
    {"PSLW$017$CommPrcl", "PSLWCOMM", 79, kLightweight, kKeyWeight, 17, kAll1},
    {"PrclSel$027$DestEntry", "PRCSEL027", 127, kPrcSel027, kKeyWeight, 27, kAll1},
    {"PrclSel$Grnd$Cubic", "PRCSLCUBIC", 79, kZonedTier, kKeyTier, 28, kAll1},
    {"BndPm$SingleParcel", "BPMSNGL_P", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"BPM$Prcl$PrstCarRt", "BPMPRCLPRSTCARRT", 35, kBpmPresort, kKeyDestination, kAll0, kAll1},
    {"BndPm$SingleFlat", "BPMSNGL_F", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"BPM$Flat$PrstCarRt", "BPMFLATPRSTCARRT", 51, kBpmFlat, kKeyDestination, kAll0, 15},
    {"BPM$Flat$016$PrstCarRt", "BPMFLAT016PRSTCARRT", 59, kBpmFlat016, kKeyDestination, 16, 18},
    {"BPM$Flat$019$PrstCarRt", "BPMFLAT019PRSTCARRT", 35, kBpmPresort, kKeyDestination, 19, kAll1},
    {"Parcel$ReturnService", "PRS", 63, kPrs, kKeyWeight, kAll0, kAll1},
    {"Parcel$ReturnService$FullNet", "PRSF", 79, kZonedWeight, kKeyWeight, kAll0, kAll1},
    {"SimpSamp$Fees", "SIMPSAMPFEES", 43, kSimpSampFees, kKeyEntry, kAll0, kAll1},
    {"SimpSamp$Prcl", "SIMPSAMPPRCL", 79, kSimpSampPrcl, kKeyVolume, kAll0, kAll1},
    // One row per rate case; no part of the engine reads it.
    {"PndPeriod", "PNDPRD", 103, kPndPeriod, kKeyCodeOnly, kAll0, kAll1, false},
}};

// Adds up bytes, not fields: kPmod gives 7 + 4 + 4 + 8 * 8 = 79. An empty field list gives 0.
constexpr int widthSum(const TableSpec& t) {
    int sum = 0;
    for (const auto& f : t.fields) {
        sum += f.width;
    }
    return sum;
}

// The comparison is exact, upper and lower case included; type and position of the field play no
// part.
constexpr bool hasField(const TableSpec& t, std::string_view name) {
    for (const auto& f : t.fields) {
        if (f.name == name) {
            return true;
        }
    }
    return false;
}

constexpr bool wellFormed(const TableSpec& t) {
    // The emptiness tests must come before fields[0] and key[0] are read below. They also catch a
    // kTables with fewer rows than kRateTableCount: the rows left over are all empty, and there
    // the sum 0 would match a size of 0.
    if (widthSum(t) != t.bytes || t.fields.empty() || t.key.empty()) {
        return false;
    }
    // This ties the column names written out above to kRateCaseField. If that constant and
    // RTTBLCODE ever differed, every row would fail here.
    if (t.fields[0].name != kRateCaseField || t.key[0] != kRateCaseField) {
        return false;
    }
    for (const auto& k : t.key) {
        if (!hasField(t, k)) {
            return false;
        }
    }
    // A table for a single rate case is allowed: PERIOD$PerBundle runs from 18 to 18.
    return t.first >= kFirstRateCase && t.first <= t.last && t.last <= kLastRateCase;
}

constexpr bool allWellFormed() {
    for (const auto& t : kTables) {
        if (!wellFormed(t)) {
            return false;
        }
    }
    return true;
}
// The result is one yes or no for the whole catalogue, so the message does not say which table
// failed. Look first at the rows and layouts that were changed last.
static_assert(allWellFormed(), "a rate table's record size, key or rate-case range is wrong");

// Copies the names into strings, so that the schema owns its text. Fields and key columns keep the
// order of the row. rateTable calls this when an entry is first needed.
RateTable toRateTable(const TableSpec& t) {
    qm::tps::TableSchema schema;
    schema.name = std::string(t.name);
    schema.prefix = std::string(t.prefix);
    schema.fields.reserve(t.fields.size());
    for (const auto& f : t.fields) {
        // A price is a Real that is not in the key. In FCM$RetlLetter, POSTAGE:STAMPED and
        // POSTAGE:METERED get kPriceBounds, while WEIGHT, also a Real, is found in the key and
        // gets none. TIER is left out in the same way, and Long and string columns never qualify.
        const bool price = f.type == FieldType::Real &&
                           std::find(t.key.begin(), t.key.end(), f.name) == t.key.end();
        schema.fields.push_back({std::string(f.name), f.type, f.width,
                                 price ? std::optional(kPriceBounds) : std::nullopt});
    }
    schema.key.reserve(t.key.size());
    for (const auto& k : t.key) {
        schema.key.emplace_back(k);
    }
    return {std::move(schema), t.bytes, {t.first, t.last}, t.opened};
}

}  // namespace

// Accepts RATE and exactly three digits, followed by nothing but blanks: RATE018 with two blanks
// after it gives 18. Leading blanks, lower case, other lengths and numbers outside the known rate
// cases give nullopt.
std::optional<int> rateCaseNumber(std::string_view id) {
    // A text of blanks alone ends up empty here and then fails the length test.
    while (!id.empty() && id.back() == ' ') {
        id.remove_suffix(1);
    }
    // Once the length is known to be 7, exactly three characters follow RATE. The number can
    // therefore not exceed 999, and the sum below cannot overflow.
    if (id.size() != 7 || id.substr(0, 4) != "RATE") {
        return std::nullopt;
    }
    int n = 0;
    for (char c : id.substr(4)) {
        // The test also refuses signs and inner blanks, so RATE+18 gives nullopt although its
        // length is right.
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    // A well-formed id may still lie outside the catalogue. It is refused here, so a caller that
    // gets a number can compare it directly with the range of a table.
    if (n < kFirstRateCase || n > kLastRateCase) {
        return std::nullopt;
    }
    return n;
}

// The inverse of rateCaseNumber within the known rate cases: 18 splits into the digits 0, 1 and 8
// and gives RATE018. The number must lie between 0 and 999, since higher digits are dropped and
// 1018 would give RATE018 as well.
std::string rateCaseId(int number) {
    std::string id = "RATE000";
    id[4] = static_cast<char>('0' + number / 100 % 10);
    id[5] = static_cast<char>('0' + number / 10 % 10);
    id[6] = static_cast<char>('0' + number % 10);
    return id;
}

// Answers straight from the compile-time row, so no RateTable is made for it. The caller must pass
// an index below kRateTableCount, here and in the other functions that take one.
qm::tps::TableView rateTableLayout(size_t index) {
    const TableSpec& t = kTables[index];
    return {t.name, t.fields, t.key};
}

// Also answered from the row, so asking does not make the entry.
bool rateTableOpenedByEngine(size_t index) {
    return kTables[index].opened;
}

namespace {

// The entries, each made at its first use (a process reads few of the tables) in a place of
// its own that never moves, so that the entries also lie side by side as rateTables() shows
// them.
struct Entries {
    // Raw storage, aligned for RateTable but without any object in it at first. A slot may be read
    // only after rateTable has filled it.
    alignas(RateTable) unsigned char bytes[kRateTableCount * sizeof(RateTable)];
    // One flag for each slot, so a thread that is making one table does not hold up a thread that
    // asks for another.
    std::once_flag made[kRateTableCount];

    // Finds the slot by its offset: index 2 starts 2 * sizeof(RateTable) bytes in. std::launder is
    // needed because the object was made by placement new inside an array of unsigned char, and
    // the cast alone does not give a valid pointer to it.
    const RateTable* at(size_t index) const {
        return std::launder(reinterpret_cast<const RateTable*>(bytes + index * sizeof(RateTable)));
    }
};

// The static inside the function is set up by the first caller, even if that happens while other
// global objects are still being initialised. If several threads arrive together, one makes the
// storage and the others wait.
Entries& entries() {
    // Never destroyed: the engine's handles share its schemas, and ratings may run at exit.
    static Entries* const all = new Entries;
    return *all;
}

}  // namespace

// The reference stays valid until the process ends, as the entry is neither moved nor destroyed.
const RateTable& rateTable(size_t index) {
    Entries& e = entries();
    // The first caller for an index builds the entry while others asking for the same index wait,
    // and later calls find it finished. If building throws, for lack of memory say, the flag stays
    // unset and the next call tries again.
    std::call_once(e.made[index], [&] {
        new (e.bytes + index * sizeof(RateTable)) RateTable(toRateTable(kTables[index]));
    });
    return *e.at(index);
}

// A span steps from one slot to the next, so all the entries have to exist before it is handed
// out.
std::span<const RateTable> rateTables() {
    // The static makes the loop run once. It goes through rateTable, so entries made earlier are
    // left alone and references to them stay good.
    static const bool made = [] {
        for (size_t i = 0; i < kTables.size(); ++i) {
            rateTable(i);
        }
        return true;
    }();
    (void)made;
    return {entries().at(0), kTables.size()};
}

// The vector holds copies, so a schema here has a different address from the one inside the
// matching RateTable. The first call makes every entry. After that the vector does not change,
// which keeps the pointers returned by findRateTable valid.
const std::vector<qm::tps::TableSchema>& rateCatalogue() {
    static const std::vector<qm::tps::TableSchema> schemas = [] {
        std::vector<qm::tps::TableSchema> v;
        for (const auto& t : rateTables()) {
            v.push_back(t.schema);
        }
        return v;
    }();
    return schemas;
}

// Searches the compile-time names and makes just the entry that matches, so a lookup does not
// build the whole catalogue. The name must match exactly: Media is found, while MEDIA and the
// prefix MDIA give nullptr.
const RateTable* findRateTableEntry(std::string_view name) {
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (kTables[i].name == name) {
            return &rateTable(i);
        }
    }
    return nullptr;
}

// Searches the copies in rateCatalogue, so unlike findRateTableEntry its first call makes all the
// tables. The result points into that vector and is not the caller's to delete; an unknown name
// gives nullptr.
const qm::tps::TableSchema* findRateTable(std::string_view name) {
    const auto& all = rateCatalogue();
    for (const auto& s : all) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

}  // namespace qm::tariff

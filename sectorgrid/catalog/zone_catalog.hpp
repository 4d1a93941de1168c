#pragma once
// The tables of the zone data file ZoneChart.tps: names, record prefixes, fields in record
// order and keys, with the packed record of each. The library opens its tables from these
// entries and the zone builder writes them from the same ones, so reader and file cannot drift
// apart.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"
#include "platform/tps/schema.hpp"

namespace qm::zones {

inline constexpr std::string_view kZoneDataFileName = "ZoneChart.tps";
inline constexpr std::string_view kExceptionsFileName = "ZcExceptions.txt";

// Destination prefixes 1 to 999 have a matrix entry each (prefix "005" is entry 5).
inline constexpr int kLastPrefix = 999;

#pragma pack(push, 1)

struct MatrixEntry {
    uint8_t ZONE;
    uint8_t INTRABMC;  // matrix indicator 0 to 5
};

// ZoneChartMain (ZCM): one zone matrix row per matrix set and origin prefix.
struct ZoneChartMainRecord {
    int16_t SETID;
    rt::FixedText<3> ZIP3;
    std::array<MatrixEntry, kLastPrefix> CHART;  // element p - 1 for destination prefix p
};
static_assert(sizeof(ZoneChartMainRecord) == 2003);

// ZSCFNames (SCF): the area name of a three-digit prefix.
struct ScfNameRecord {
    int16_t SETID;
    rt::FixedText<3> ZIP3;
    uint8_t TYPECODE;
    rt::FixedText<50> SCFNAME;  // blank: the prefix is not in use
    rt::FixedText<2> STATE;
};
static_assert(sizeof(ScfNameRecord) == 58);

// ZControl (ZCC): one publication of the zone charts.
struct ControlRecord {
    int16_t ZCSETID;
    int16_t SCFSETID;
    int16_t EXSETID;
    int32_t STARTDATE;
};
static_assert(sizeof(ControlRecord) == 10);

#pragma pack(pop)

// ExceptionBlob (BLO) holds BFILENAME STRING(512) and the held-beside BLOB BFILE with a whole
// copy of the exceptions file; it has no key, so its first record is the first one added.
inline constexpr std::string_view kBlobFileNameField = "BFILENAME";
inline constexpr std::string_view kBlobFileField = "BFILE";

const tps::TableSchema& zoneChartMainSchema();  // key SETID, ZIP3
const tps::TableSchema& scfNamesSchema();       // key SETID, ZIP3
const tps::TableSchema& controlSchema();        // key STARTDATE, descending
const tps::TableSchema& exceptionBlobSchema();  // no key

}  // namespace qm::zones

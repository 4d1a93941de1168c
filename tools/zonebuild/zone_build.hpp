#pragma once
// Builds the zone data file ZoneChart.tps: the zone matrices, the area names of the prefixes,
// the publications and the stored copy of the exceptions file. Tests give the contents row by
// row (writeZoneFile); the shipped file comes from the zone chart by prefix ranges in
// data/zones (chartFromCsv), which carries zones only: every pair gets matrix indicator 0, every
// prefix of the chart the neutral name "ZIP nnn" and the others a blank name (not in use), and
// one publication of matrix, name and exception set 1 starts on 1 August 2019.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tps/status.hpp"
#include "sectorgrid/catalog/zone_catalog.hpp"

namespace qm::zonebuild {

struct MatrixRow {
    int16_t set = 1;
    std::string zip3;                                            // three digits
    std::array<zones::MatrixEntry, zones::kLastPrefix> chart{};  // element p - 1: prefix p

    void put(int destination, uint8_t zone, uint8_t indicator = 0) {
        chart.at(static_cast<size_t>(destination - 1)) = {zone, indicator};
    }
};

struct AreaName {
    int16_t set = 1;
    std::string zip3;
    uint8_t typeCode = 0;
    std::string name;  // blank: the prefix is not in use
    std::string state;
};

struct Publication {
    int16_t matrixSet = 1;
    int16_t nameSet = 1;
    int16_t exceptionSet = 1;
    int32_t start = 0;  // day number
};

// A stored copy of an exceptions file (the first one is the copy the library recovers).
struct StoredFile {
    std::string fileName;
    std::string bytes;
};

struct ZoneData {
    std::vector<MatrixRow> matrices;
    std::vector<AreaName> names;
    std::vector<Publication> publications;
    std::vector<StoredFile> storedExceptions;
};

// Writes the four tables (each present, perhaps empty) into a new file that replaces path.
tps::Status writeZoneFile(const std::string& path, const ZoneData& data);

// ---- The shipped chart ----------------------------------------------------------------

// The one publication of the shipped file.
int32_t shippedPublicationStart();
// The exceptions file shipped beside the data file and stored in it: set 1 without a single
// exception, since the chart has none.
std::string shippedExceptionsText();

struct Problem {
    int line = 0;  // 1 is the header
    std::string reason;
};

struct ChartOutcome {
    ZoneData data;
    std::vector<Problem> problems;  // data is meaningful only when there are none
    int origins = 0;
    long pairs = 0;
};

// From the zone chart "origin_zip,dest_zip_start,dest_zip_end,zone" (LF or CR LF line ends):
// three-digit prefixes, destination ranges from 001 to 999 that start before they end, zones
// 1 to 9, no destination twice for one origin.
ChartOutcome chartFromCsv(std::string_view csv);

}  // namespace qm::zonebuild

/*
 * Turns the zone chart into the zone data file in two steps that meet in a ZoneData. chartFromCsv
 * reads the text line by line, gathers one matrix row per origin and notes problems as it goes;
 * writeZoneFile packs each list of a ZoneData into table rows and hands the four tables to the tps
 * writer in one call. The outcome is filled in even when rows were refused, so a caller must look
 * at its problems before writing the data.
 */
#include "tools/zonebuild/zone_build.hpp"

#include <charconv>
#include <map>
#include <set>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/text.hpp"
#include "platform/tps/record.hpp"
#include "platform/tps/writer.hpp"
#include "sectorgrid/catalog/exceptions_seal.hpp"

namespace qm::zonebuild {

namespace {

using zones::ControlRecord;
using zones::ScfNameRecord;
using zones::ZoneChartMainRecord;

// The struct is copied over the record as a whole, so it has to be the one that belongs to the
// schema; the callers below pair them.
template <class Packed>
tps::Record packedRow(const tps::TableSchema& schema, const Packed& packed) {
    tps::Record r(schema);
    r.copyFrom(packed);
    return r;
}

tps::TableRows matrixRows(const std::vector<MatrixRow>& rows) {
    tps::TableRows out{zones::zoneChartMainSchema(), {}};
    for (const MatrixRow& m : rows) {
        ZoneChartMainRecord rec{m.set, std::string_view(m.zip3), {}};
        rec.CHART = m.chart;
        out.rows.push_back(packedRow(out.schema, rec));
    }
    return out;
}

tps::TableRows nameRows(const std::vector<AreaName>& rows) {
    tps::TableRows out{zones::scfNamesSchema(), {}};
    for (const AreaName& n : rows) {
        const ScfNameRecord rec{n.set, std::string_view(n.zip3), n.typeCode,
                                std::string_view(n.name), std::string_view(n.state)};
        out.rows.push_back(packedRow(out.schema, rec));
    }
    return out;
}

tps::TableRows controlRows(const std::vector<Publication>& rows) {
    tps::TableRows out{zones::controlSchema(), {}};
    for (const Publication& p : rows) {
        const ControlRecord rec{p.matrixSet, p.nameSet, p.exceptionSet, p.start};
        out.rows.push_back(packedRow(out.schema, rec));
    }
    return out;
}

tps::TableRows blobRows(const std::vector<StoredFile>& files) {
    tps::TableRows out{zones::exceptionBlobSchema(), {}};
    for (const StoredFile& f : files) {
        tps::Record r(out.schema);
        r.setString(zones::kBlobFileNameField, f.fileName);
        r.setBytes(zones::kBlobFileField, f.bytes);
        out.rows.push_back(std::move(r));
    }
    return out;
}

// Takes 0 to 999: 5 becomes two zeros and "5". A fourth digit would make the unsigned count of
// zeros wrap.
std::string prefixText(int prefix) {
    std::string s = std::to_string(prefix);
    return std::string(3 - s.size(), '0') + s;
}

// A three-digit prefix, or -1.
int readPrefix(std::string_view cell) {
    int v = -1;
    // The length keeps out 05 and 0005; the end pointer keeps out 00a, where from_chars stops
    // after two digits.
    if (cell.size() != 3 ||
        std::from_chars(cell.data(), cell.data() + 3, v).ptr != cell.data() + 3) {
        return -1;
    }
    return v;
}

std::vector<std::string_view> splitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t from = 0;
    for (;;) {
        const size_t comma = line.find(',', from);
        // After the last comma the count is huge and substr takes the rest. Empty cells are kept,
        // so "005,006,006," still has four, the last one empty.
        cells.push_back(line.substr(from, comma - from));
        if (comma == std::string_view::npos) {
            return cells;
        }
        from = comma + 1;
    }
}

struct ChartRow {
    int origin = -1;
    int first = -1;
    int last = -1;
    int zone = 0;
};

// One data line of the chart, or the reason it is refused.
std::string readRow(std::string_view line, ChartRow& row) {
    const auto cells = splitCells(line);
    if (cells.size() != 4) {
        return "expected 4 columns, found " + std::to_string(cells.size());
    }
    row.origin = readPrefix(cells[0]);
    row.first = readPrefix(cells[1]);
    row.last = readPrefix(cells[2]);
    if (row.origin < 0 || row.first < 0 || row.last < 0) {
        return "a prefix is not three digits";
    }
    // Destination 000 is refused because a matrix row starts at prefix 001, and chart[p - 1] would
    // have no element for it. An origin may be 000.
    if (row.first < 1 || row.last < row.first) {
        return "destination range " + std::string(cells[1]) + "-" + std::string(cells[2]) +
               " is not a range of prefixes 001 to 999";
    }
    // The length is tested first, so an empty cell is never indexed and 10 is not taken for 1.
    if (cells[3].size() != 1 || cells[3][0] < '1' || cells[3][0] > '9') {
        return "zone " + std::string(cells[3]) + " is not 1 to 9";
    }
    row.zone = cells[3][0] - '0';
    return {};
}

constexpr std::string_view kHeader = "origin_zip,dest_zip_start,dest_zip_end,zone";

}  // namespace

tps::Status writeZoneFile(const std::string& path, const ZoneData& data) {
    return tps::writeFile(path, {matrixRows(data.matrices), nameRows(data.names),
                                 controlRows(data.publications), blobRows(data.storedExceptions)});
}

int32_t shippedPublicationStart() {
    return rt::date(8, 1, 2019);
}

std::string shippedExceptionsText() {
    return zones::sealExceptions("Set 1\r\n");
}

ChartOutcome chartFromCsv(std::string_view csv) {
    ChartOutcome out;
    // Keyed by origin, so the rows of one origin may be scattered over the chart and the matrices
    // still come out in ascending order.
    std::map<int, MatrixRow> byOrigin;
    std::set<int> used;
    const auto lines = rt::splitLines(csv);
    int lineNo = 0;
    for (const std::string_view line : lines) {
        ++lineNo;
        // A wrong header does not stop the reading, so one run lists the problems of the rows too.
        if (lineNo == 1) {
            if (line != kHeader) {
                out.problems.push_back({1, "the header is not \"" + std::string(kHeader) + "\""});
            }
            continue;
        }
        ChartRow row;
        if (std::string reason = readRow(line, row); !reason.empty()) {
            out.problems.push_back({lineNo, reason});
            continue;
        }
        MatrixRow& m = byOrigin[row.origin];
        m.zip3 = prefixText(row.origin);
        used.insert(row.origin);
        for (int p = row.first; p <= row.last; ++p) {
            // Zone 0 means no zone yet, which works because readRow lets only 1 to 9 through. The
            // row ends at its first repeated destination: after 005-009, a row 009-010 gives one
            // problem and leaves 010 unset.
            if (m.chart[static_cast<size_t>(p - 1)].ZONE != 0) {
                out.problems.push_back({lineNo, "destination " + prefixText(p) +
                                                    " is given twice for origin " + m.zip3});
                break;
            }
            m.put(p, static_cast<uint8_t>(row.zone));
            used.insert(p);
            ++out.pairs;
        }
    }
    if (lineNo == 0) {
        out.problems.push_back({0, "the chart is empty"});
    }
    for (auto& [origin, m] : byOrigin) {
        out.data.matrices.push_back(std::move(m));
    }
    for (int p = 0; p <= zones::kLastPrefix; ++p) {
        const std::string zip3 = prefixText(p);
        // A prefix counts as used whether it appeared as an origin or as a destination.
        out.data.names.push_back(
            {1, zip3, 0, used.contains(p) ? "ZIP " + zip3 : std::string(), std::string()});
    }
    out.data.publications.push_back({1, 1, 1, shippedPublicationStart()});
    out.data.storedExceptions.push_back(
        {std::string(zones::kExceptionsFileName), shippedExceptionsText()});
    out.origins = static_cast<int>(out.data.matrices.size());
    return out;
}

}  // namespace qm::zonebuild

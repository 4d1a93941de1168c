/*
 * Loads the matrix, control and name tables of the zone data into memory and answers lookups from
 * there. Each open function reads its whole table through readAll into local containers and moves
 * them into the members only when the read succeeded, so a failed open leaves the store as it was
 * and can be tried again. An open table must be closed before it can be opened anew. After
 * loading, inForce picks a publication by date, and entry finds the matrix cell for a set, an
 * origin and a destination.
 */
#include "sectorgrid/src/zone_store.hpp"

#include <algorithm>
#include <charconv>

#include "platform/tps/table.hpp"

namespace qm::sectorgrid {

namespace {

using zones::ControlRecord;
using zones::ScfNameRecord;
using zones::ZoneChartMainRecord;

// Reads every row of the table at the address, in key order, into take(record).
template <class Packed, class Take>
tps::Status readAll(const std::string& address, const tps::TableSchema& schema, Take&& take) {
    // An empty address means that the table was not found, so it fails here with a reason instead
    // of reaching open.
    if (address.empty()) {
        return tps::Status::failure(tps::kFileNotFound,
                                    "not beside the program nor in the product folder");
    }
    tps::Table table(schema);
    if (!table.open(address)) {
        return table.status();
    }
    while (table.next()) {
        Packed rec{};
        table.record().copyTo(rec);
        take(rec);
    }
    // next() returns false at the end of the table and on a read error alike; only the code for no
    // more records means that every row was taken.
    if (table.errorCode() != tps::kRecordNotAvailable) {
        return table.status();
    }
    return tps::Status::success();
}

// The prefix of a three-digit text, or -1 (such a row is out of reach of every lookup).
int prefixOf(const rt::FixedText<3>& zip3) {
    const std::string_view v = zip3.raw();
    int p = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), p);
    // The whole text must be a number: "005" gives 5, while "00A" stops at the A and gives -1.
    return ec == std::errc() && end == v.data() + v.size() ? p : -1;
}

tps::Status alreadyOpen() {
    return tps::Status::failure(tps::kFileAlreadyOpen);
}

// Name set of every lookup.
constexpr int16_t kNameSet = 1;

}  // namespace

tps::Status ZoneStore::openMatrix(const std::string& address) {
    if (matrixOpen_) {
        return alreadyOpen();
    }
    std::vector<MatrixSet> sets;
    std::vector<Chart> charts;
    const tps::Status st =
        readAll<ZoneChartMainRecord>(address, zones::zoneChartMainSchema(), [&](const auto& r) {
            const int origin = prefixOf(r.ZIP3);
            if (origin < 0) {
                return;
            }
            const int32_t set = r.SETID;
            // The sets stay sorted by number because a new one is inserted at its lower bound;
            // entry() relies on that order for its binary search.
            auto at = std::lower_bound(sets.begin(), sets.end(), set, setBefore);
            if (at == sets.end() || at->set != set) {
                at = sets.insert(at, MatrixSet{set, {}});
                // Origins that get no row keep kNoRow, which entry() answers with null.
                at->rows.fill(kNoRow);
            }
            // A second row for the same set and origin replaces the first.
            int32_t& row = at->rows[static_cast<size_t>(origin)];
            if (row == kNoRow) {
                // Rows hold an index into charts, not a pointer, so they stay valid while charts
                // grows: the first chart stored is 0, the next 1.
                row = static_cast<int32_t>(charts.size());
                charts.push_back(r.CHART);
            } else {
                charts[static_cast<size_t>(row)] = r.CHART;
            }
        });
    if (st.ok()) {
        matrixSets_ = std::move(sets);
        charts_ = std::move(charts);
        matrixOpen_ = true;
    }
    return st;
}

tps::Status ZoneStore::openControl(const std::string& address) {
    if (controlOpen_) {
        return alreadyOpen();
    }
    std::vector<ControlRecord> read;
    const tps::Status st = readAll<ControlRecord>(
        address, zones::controlSchema(), [&](const ControlRecord& r) { read.push_back(r); });
    if (st.ok()) {
        publications_ = std::move(read);
        // The last record is kept apart as the answer of inForce for dates that no publication
        // covers; an empty table leaves it unchanged.
        if (!publications_.empty()) {
            lastRead_ = publications_.back();
        }
        controlOpen_ = true;
    }
    return st;
}

tps::Status ZoneStore::openNames(const std::string& address) {
    if (namesOpen_) {
        return alreadyOpen();
    }
    std::array<AreaName, zones::kLastPrefix + 1> read{};
    const tps::Status st =
        readAll<ScfNameRecord>(address, zones::scfNamesSchema(), [&](const ScfNameRecord& r) {
            const int prefix = prefixOf(r.ZIP3);
            if (r.SETID != kNameSet || prefix < 0) {
                return;
            }
            AreaName& n = read[static_cast<size_t>(prefix)];
            n.typeCode = r.TYPECODE;
            // Blank marks a row that exists without a name, even when its state fills the text
            // below.
            n.state = r.SCFNAME.blank() ? AreaName::State::Blank : AreaName::State::Named;
            // "ZIP 005" without a state stands alone: no separator before an empty part.
            n.text = r.SCFNAME.str();
            if (!r.STATE.blank()) {
                n.text += (n.text.empty() ? "" : ", ") + std::string(r.STATE.raw());
            }
            // The field takes only as much of the text as fits; text itself keeps the full length.
            n.field = std::string_view(n.text).substr(0, decltype(n.field)::size);
        });
    if (st.ok()) {
        names_ = std::move(read);
        // The state and type code are repeated in kinds_, so both arrays must be filled and
        // cleared together.
        for (size_t prefix = 0; prefix < names_.size(); ++prefix) {
            kinds_[prefix] = {names_[prefix].state, names_[prefix].typeCode};
        }
        namesOpen_ = true;
    }
    return st;
}

// Pointers that entry() returned point into charts_ and must not be used after this.
void ZoneStore::close() {
    matrixOpen_ = controlOpen_ = namesOpen_ = false;
    matrixSets_.clear();
    charts_.clear();
    publications_.clear();
    names_ = {};
    kinds_ = {};
}

// The first record that has started wins, so the table order matters: with start dates 300, 200
// and 100, the date 250 gives 200, but in ascending order it would give 100. The flag is false
// when no record has started by the date.
PublicationInForce ZoneStore::inForce(int32_t date) const {
    for (const ControlRecord& r : publications_) {
        if (r.STARTDATE <= date) {
            return {r, true};
        }
    }
    return {lastRead_, false};
}

// Destinations count from 1 and origins from 0, so origin 5 with destination 100 reads rows[5] and
// then column 99 of that chart. Null means a prefix out of range, an unknown set or an origin
// without a row.
const zones::MatrixEntry* ZoneStore::entry(int32_t set, int origin, int destination) const {
    if (destination < 1 || destination > zones::kLastPrefix || origin < 0 ||
        origin > zones::kLastPrefix) {
        return nullptr;
    }
    const auto at = std::lower_bound(matrixSets_.begin(), matrixSets_.end(), set, setBefore);
    if (at == matrixSets_.end() || at->set != set) {
        return nullptr;
    }
    const int32_t row = at->rows[static_cast<size_t>(origin)];
    return row == kNoRow ? nullptr
                         : &charts_[static_cast<size_t>(row)][static_cast<size_t>(destination - 1)];
}

}  // namespace qm::sectorgrid

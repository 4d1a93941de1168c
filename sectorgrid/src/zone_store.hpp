#pragma once
// The three tables of the zone data file that the computations read: the publications, the
// area names of name set 1 and the zone matrices. Each is read whole into memory when it is
// opened: the suite only ever replaces the data file whole, so nothing read can go stale, and
// a computation never waits for the file. A table that failed to open stays closed, and every
// lookup in it fails.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tps/status.hpp"
#include "sectorgrid/catalog/zone_catalog.hpp"

namespace qm::sectorgrid {

// A prefix's entry in name set 1.
struct AreaName {
    enum class State : uint8_t { Missing, Blank, Named };
    State state = State::Missing;
    uint8_t typeCode = 0;
    std::string text;  // "name, state"
    // The text as a query's name field holds it, padded once when the names are read.
    rt::FixedText<100> field;
};

// Where a walk of the publications stopped: at the publication in force, or, when the walk ran
// off its end, at the record it read last (the oldest; cleared when there was none).
struct PublicationInForce {
    zones::ControlRecord record{};
    bool found = false;
};

class ZoneStore {
  public:
    // Opening a table that is open already gives 52 and changes nothing; an empty address 2.
    tps::Status openMatrix(const std::string& address);
    tps::Status openControl(const std::string& address);
    tps::Status openNames(const std::string& address);
    void close();

    bool matrixOpen() const { return matrixOpen_; }

    // Newest first, as the control table's key runs.
    const std::vector<zones::ControlRecord>& publications() const { return publications_; }
    PublicationInForce inForce(int32_t date) const;

    // prefix 0 to 999; an unknown prefix is Missing.
    const AreaName& name(int prefix) const {
        static const AreaName kMissing{};
        return known(prefix) ? names_[static_cast<size_t>(prefix)] : kMissing;
    }
    // What a computation asks of every prefix, kept apart from the names in a table small
    // enough to stay in the cache; the name itself is read only where it is copied out.
    struct Kind {
        AreaName::State state = AreaName::State::Missing;
        uint8_t typeCode = 0;
    };
    Kind kind(int prefix) const {
        return known(prefix) ? kinds_[static_cast<size_t>(prefix)] : Kind{};
    }
    // The matrix entry from origin to destination prefix (1 to 999) in a matrix set; null when
    // the set has no row for the origin.
    const zones::MatrixEntry* entry(int32_t set, int origin, int destination) const;

  private:
    using Chart = std::array<zones::MatrixEntry, zones::kLastPrefix>;
    // The rows of one matrix set by origin prefix (0 to 999): a chart's place, or kNoRow. A
    // computation finds its row by a binary search of the few sets and an index, hashing nothing.
    static constexpr int32_t kNoRow = -1;
    struct MatrixSet {
        int32_t set = 0;
        std::array<int32_t, zones::kLastPrefix + 1> rows;
    };
    static bool setBefore(const MatrixSet& m, int32_t set) { return m.set < set; }
    static bool known(int prefix) { return prefix >= 0 && prefix <= zones::kLastPrefix; }

    bool matrixOpen_ = false;
    bool controlOpen_ = false;
    bool namesOpen_ = false;
    std::vector<MatrixSet> matrixSets_;  // ascending by set
    std::vector<Chart> charts_;
    std::vector<zones::ControlRecord> publications_;
    zones::ControlRecord lastRead_{};
    std::array<AreaName, zones::kLastPrefix + 1> names_{};
    std::array<Kind, zones::kLastPrefix + 1> kinds_{};  // of names_
};

}  // namespace qm::sectorgrid

#pragma once
// The list of the suite's modules on this workstation: the keyless table QmkListModules of
// QmkModules.Tps in the local shelf folder, one record per module file name (case counts),
// with the date and time of its first recording. Shared by every process without record
// locks; each call reads the table from its start.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/tps/table.hpp"
#include "switchboard/src/layout.hpp"

namespace qm::bridge {

class ModuleList {
  public:
    ModuleList();

    // The bridge's own record, with the path of the library this code was loaded from.
    static MIG bridgeRecord();
    // A cleared record carrying the caller's fields but no path; nullopt for a group that is
    // not version 1 of 446 bytes.
    static std::optional<MIG> normalise(const MIG& caller);

    // Opens the list in the folder, creating it when it cannot be opened. An empty folder
    // leaves the list unusable: it is never made in the current folder.
    void open(const std::string& shelfFolder);
    bool usable() const { return usable_; }

    // Records the module with the path from which this process loaded it; a silent no-op
    // when the list is unusable.
    void write(MIG record);
    std::optional<MIG> find(const rt::FixedText<60>& name);
    // The p-th record in stored order (1 up).
    std::optional<MIG> nth(int64_t p);

    // The scan of the first/next calls, one per process.
    int64_t& scan() { return scan_; }

  private:
    bool readFromStart(const std::function<bool(const WLM&)>& stop);

    tps::Table table_;
    bool usable_ = false;
    int64_t scan_ = 0;
};

}  // namespace qm::bridge

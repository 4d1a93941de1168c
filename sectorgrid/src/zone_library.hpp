#pragma once
// The zone chart library's process-wide state: where its data lies, the tables read from the
// zone data file, the exceptions, the publication range found at load, and the error and
// settings objects its window uses (its own until a host hands over its own).
//
// The library starts when it is loaded (setupAhead, its data read on a thread of its own that
// the first call waits for) and can compute at once; INIT and KILL only hand over and record. Any
// thread may call: computations read tables that are never changed once published, and take
// no lock; reloading the exceptions, closing and a late open of the matrix table make new
// ones and publish them under the library's lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/runtime/command_line.hpp"
#include "platform/runtime/library_host.hpp"
#include "platform/window/error_class.hpp"
#include "platform/window/placement.hpp"
#include "sectorgrid/src/data_paths.hpp"
#include "sectorgrid/src/exceptions.hpp"
#include "sectorgrid/src/zone_core.hpp"
#include "sectorgrid/src/zone_store.hpp"
#include "sectorgrid/zone_groups.h"
#include "sectorgrid/zone_query.hpp"

namespace qm::sectorgrid {

inline constexpr std::string_view kLibraryVersion = "20.22.07.10";
inline constexpr std::string_view kLibraryBuildDate = "2022-06-23";
// Rebuilds a missing exceptions file from the copy stored in the data file.
inline constexpr std::string_view kNewExceptionsSwitch = "/NewExceptions";

class ZoneLibrary final : public ZoneService {
  public:
    explicit ZoneLibrary(Folders folders);
    ~ZoneLibrary() override;

    // The library of this process, as the exports use it; set up when the library is loaded.
    static ZoneLibrary& instance();

    // Load: traces, finds and opens the data, recovers a missing exceptions file when the
    // command line asks for it, loads the exceptions. Unload: closes everything. The first
    // computation tells the user, once, when the zone data file or the exceptions file cannot
    // be used (a host that only loads the library, as a test may, is told nothing).
    void setup(const rt::CommandLine& commandLine);
    // The same for the start at load, on a thread of its own: the host's start goes on while
    // the data file is read and checked, and every call of the library waits until that is
    // done. What the setup traces is written by the first call that waited, on its thread.
    void setupAhead(const rt::CommandLine& commandLine);
    void shutdown();

    void hostInit(void* errorObject, void* settingsObject);
    void hostKill();
    bool initialised() const { return initialised_; }
    bool killed() const { return killed_; }
    // The host's objects once INIT gave them, else the library's own.
    win::ErrorClass& errorObject() const;
    win::WindowSettings& settingsObject() const;

    // ZC:LOADQUEUEFROMTEXT: 0 loaded, 1 not (the exceptions are then empty).
    uint8_t loadQueueFromText();
    void closeFiles();

    uint8_t computeZone(TYPZCQUERY& query) override;
    uint8_t getSetId(TYPSETID& setId) override;
    int32_t publicationDate(int32_t date) const;
    uint8_t getZoneChartInfo(ZCINFOTYP& info);

    size_t exceptionCount() const;
    const std::string& exceptionsPath() const {
        ready();
        return exceptionsPath_;
    }
    // What keeps the zone data file from use, naming it ("The zone data file /x/ZoneChart.tps
    // is missing"); empty when every table of it opened. A computation that fails for want of
    // it gives this as its failure text after "ZC Err #3: ".
    std::string problemOf() const;
    // What is wrong with the exceptions file, in words that follow its name; empty when it
    // loaded (also without a single exception). A file that is no exceptions file loads none.
    const std::string& exceptionsFault() const {
        ready();
        return exceptionsFault_;
    }

  private:
    // What the computations read. A published one never changes; a thread keeps the one it
    // last read and takes the newer one only when the generation has moved on.
    struct Tables {
        std::shared_ptr<const ZoneStore> store;
        std::shared_ptr<const ExceptionList> exceptions;
    };
    // The calling thread's copy of the newest tables, valid until its next call.
    const Tables& tables() const;
    // While mutex_ is held.
    void publish(Tables next);
    Tables current() const { return *published_; }

    // Waits for setupAhead's work, if any is under way, and writes what it traced.
    void ready() const;
    void openFiles(const rt::CommandLine& commandLine);
    void recoverExceptions();
    void openTables();
    uint8_t loadExceptions();
    // Tells the user, at the first call, what problemOf() and exceptionsFault() say.
    void tellProblemsOnce();

    mutable std::shared_mutex mutex_;
    mutable rt::StartThread ahead_;  // setupAhead's work, joined by the first call
    mutable std::vector<std::string> aheadTraces_;
    mutable std::once_flag aheadDone_;
    mutable std::atomic<bool> started_{false};  // ready() has waited for the start once
    DataPaths paths_;
    std::string matrixAddress_;
    std::string namesAddress_;
    std::string controlAddress_;
    std::string blobAddress_;
    std::string exceptionsPath_;
    std::string zonePath_;         // where the zone data file is, or was looked for last
    std::string zoneFault_;        // what kept a table of it from opening; empty: none
    std::string exceptionsFault_;  // see exceptionsFault()
    std::shared_ptr<const Tables> published_;  // under mutex_
    std::atomic<uint64_t> generation_{0};      // of published_, unique among libraries
    ZoneChartCore core_;
    int32_t newest_ = 0;
    int32_t oldest_ = 0;

    mutable win::ErrorClass ownError_;
    mutable win::WindowSettings ownSettings_{std::string()};
    rt::LibraryHost host_;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> killed_{false};
    std::atomic<bool> told_{false};
};

}  // namespace qm::sectorgrid

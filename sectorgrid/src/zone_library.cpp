/*
 * Owns the zone tables and serves the exported calls from them. The tables are immutable
 * snapshots: a change builds a new store or exception list under the exclusive lock and publishes
 * it, while computations read through a per-thread copy without locking as long as the generation
 * is unchanged. Start-up may run on its own thread, so the public calls that use the tables first
 * pass through ready(), and do so before taking the lock. Faults found while loading are kept as
 * text, shown to the user once and worked into later failure messages.
 */
#include "sectorgrid/src/zone_library.hpp"

#include <filesystem>
#include <mutex>

#include "common/data_file_problem.hpp"
#include "common/win_api.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/tps/table.hpp"
#include "sectorgrid/catalog/exceptions_seal.hpp"
#include "sectorgrid/catalog/zone_catalog.hpp"
#include "sectorgrid/src/trace.hpp"
#include "sectorgrid/zone_status.hpp"

namespace qm::sectorgrid {

namespace {

using zones::kExceptionsFileName;
using zones::kZoneDataFileName;

// A recovered exceptions file is a data file like the others beside the programs.
constexpr mode_t kRecoveredFileMode = 0644;
constexpr size_t kDiagWidth = 50;

std::string errorOf(const tps::Status& st) {
    return std::to_string(st.code) + " - " + st.text;
}

}  // namespace

namespace {

// Generations are numbered across every library of the process, so that a thread's copy of
// one library's tables is never taken for another's made at the same address.
uint64_t nextGeneration() {
    // The first number given out is 1, so the 0 in a thread's fresh copy matches no published
    // generation.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

ZoneLibrary::ZoneLibrary(Folders folders) : paths_(std::move(folders)) {
    std::unique_lock lock(mutex_);
    // Empty tables rather than none, so readers always have a store and an exception list to
    // follow.
    publish({std::make_shared<const ZoneStore>(), std::make_shared<const ExceptionList>()});
}

// Call with mutex_ held exclusively. The generation is stored after the tables, so a thread that
// sees the new number and takes the lock finds the new tables.
void ZoneLibrary::publish(Tables next) {
    published_ = std::make_shared<const Tables>(std::move(next));
    generation_.store(nextGeneration(), std::memory_order_release);
}

// The reference stays good until the same thread calls tables() again; until then its shared
// pointer keeps the old snapshot alive, even if another thread publishes or closes.
const ZoneLibrary::Tables& ZoneLibrary::tables() const {
    struct Held {
        const ZoneLibrary* owner = nullptr;
        uint64_t generation = 0;
        std::shared_ptr<const Tables> tables;
    };
    thread_local Held held;
    if (held.owner != this || held.generation != generation_.load(std::memory_order_acquire)) {
        // Publishers hold this lock exclusively, so the generation and the tables copied here
        // belong together. That is why the second load can be relaxed.
        std::shared_lock lock(mutex_);
        held = {this, generation_.load(std::memory_order_relaxed), published_};
    }
    return *held.tables;
}

ZoneLibrary::~ZoneLibrary() = default;

ZoneLibrary& ZoneLibrary::instance() {
    // Never destroyed: the unload code shuts it down, and late callers find it closed.
    static ZoneLibrary* library = new ZoneLibrary(installedFolders());
    return *library;
}

void ZoneLibrary::setup(const rt::CommandLine& commandLine) {
    std::unique_lock lock(mutex_);
    trace("): Program Setup");
    trace("): Before Open Files");
    openFiles(commandLine);
    trace("): After Open Files");
}

void ZoneLibrary::setupAhead(const rt::CommandLine& commandLine) {
    // The first line is written at once: a host sees that the library started at load.
    trace("): Program Setup");
    // The command line is captured by value because the thread can outlive this call.
    ahead_.start([this, commandLine] {
        // The traces land in aheadTraces_, which ready() reads only after the join, so that vector
        // needs no lock.
        const HeldTraces held(aheadTraces_);
        std::unique_lock lock(mutex_);
        trace("): Before Open Files");
        openFiles(commandLine);
        trace("): After Open Files");
    });
}

// Never make the first call with mutex_ held: the start thread needs that lock to finish, and the
// join would wait for it forever.
void ZoneLibrary::ready() const {
    // Once the start is over, every call passes on one plain load.
    if (started_.load(std::memory_order_acquire)) {
        return;
    }
    // Callers that arrive together all wait here until one of them has joined the thread and
    // written its lines.
    std::call_once(aheadDone_, [this] {
        ahead_.join();
        writeHeld(aheadTraces_);
        aheadTraces_.clear();
        // Set last, so a caller on the short path finds the start finished and its traces written.
        started_.store(true, std::memory_order_release);
    });
}

void ZoneLibrary::shutdown() {
    // Waits for a start still under way; otherwise its tables could be published after the empty
    // ones below.
    ready();
    std::unique_lock lock(mutex_);
    publish({std::make_shared<const ZoneStore>(), std::make_shared<const ExceptionList>()});
    trace("): Zone files have been closed");
    host_.forgetObjects();
}

void ZoneLibrary::hostInit(void* errorObject, void* settingsObject) {
    if (host_.init(errorObject, settingsObject)) {
        initialised_ = true;
    }
}

void ZoneLibrary::tellProblemsOnce() {
    // Read before it is claimed: a computation after the first writes nothing shared.
    if (told_.load(std::memory_order_acquire) || told_.exchange(true)) {
        return;
    }
    std::string zoneFault;
    std::string exceptionsFault;
    {
        // The faults are copied so that the lock can be released before a box opens.
        std::shared_lock lock(mutex_);
        zoneFault = zoneFault_;
        exceptionsFault = exceptionsFault_;
    }
    // The boxes wait for the user without the library's lock held.
    if (!zoneFault.empty()) {
        common::tellFileProblem({.kind = "zone data file",
                                 .path = zonePath_,
                                 .fault = zoneFault,
                                 .consequence = "No zone can be computed until it is mended.",
                                 .remedy = common::shippedFileRemedy(zonePath_)});
    }
    if (!exceptionsFault.empty()) {
        common::tellFileProblem(
            {.kind = "zone exceptions file",
             .path = exceptionsPath_,
             .fault = exceptionsFault,
             .consequence = "Zones are computed from the zone matrix alone, without exceptions.",
             .remedy = common::shippedFileRemedy(exceptionsPath_)});
    }
}

std::string ZoneLibrary::problemOf() const {
    ready();
    return zoneFault_.empty() ? std::string()
                              : "The zone data file " + zonePath_ + " " + zoneFault_;
}

void ZoneLibrary::hostKill() {
    if (host_.kill()) {
        killed_ = true;
    }
}

// The host's pointer is untyped, so it must really point to an ErrorClass; without one the
// library's own object serves.
win::ErrorClass& ZoneLibrary::errorObject() const {
    void* given = host_.errorObject();
    return given != nullptr ? *static_cast<win::ErrorClass*>(given) : ownError_;
}

win::WindowSettings& ZoneLibrary::settingsObject() const {
    void* given = host_.settingsObject();
    return given != nullptr ? *static_cast<win::WindowSettings*>(given) : ownSettings_;
}

void ZoneLibrary::openFiles(const rt::CommandLine& commandLine) {
    matrixAddress_ = paths_.tableAddress(kZoneDataFileName, zones::zoneChartMainSchema().name);
    namesAddress_ = paths_.tableAddress(kZoneDataFileName, zones::scfNamesSchema().name);
    controlAddress_ = paths_.tableAddress(kZoneDataFileName, zones::controlSchema().name);
    blobAddress_ = paths_.tableAddress(kZoneDataFileName, zones::exceptionBlobSchema().name);
    // Must follow the table lookups, which decide the folder that both paths below are built on.
    exceptionsPath_ = paths_.exceptionsPath(kExceptionsFileName);
    // Unlike a table address, this path is filled even when the file was not found, so that fault
    // messages can name it.
    zonePath_ = paths_.exceptionsPath(kZoneDataFileName);
    // Recovery needs both the switch and a missing file, so an exceptions file already there is
    // not replaced.
    if (commandLine.hasSwitch(kNewExceptionsSwitch) &&
        common::cWinAPI().FileExists(exceptionsPath_, 0) == 0) {
        recoverExceptions();
    }
    openTables();
}

void ZoneLibrary::recoverExceptions() {
    trace("): Exceptions file not found - trying to recover...");
    tps::Table blob(zones::exceptionBlobSchema());
    std::string bytes;
    // The chain stops at the first step that fails, which leaves bytes empty and ends in the
    // "cannot retrieve" trace.
    if (!blobAddress_.empty() && blob.open(blobAddress_) && blob.setToStart() && blob.next()) {
        bytes = blob.record().getBytes(zones::kBlobFileField);
    }
    blob.close();
    if (bytes.empty()) {
        trace("): Exceptions - not found - cannot retrieve from blob");
        return;
    }
    if (!rt::replaceFile(exceptionsPath_, bytes, kRecoveredFileMode)) {
        trace("): Exceptions file not found - cannot write the recovered copy: " + exceptionsPath_);
        return;
    }
    trace("): Exceptions file not found - trying to recover...Done.");
}

void ZoneLibrary::openTables() {
    trace("): Begin opening files");
    bool failed = false;
    zoneFault_.clear();
    // Every failure is traced, but only the first is kept for the user, since one bad file tends
    // to fail for each table in it.
    const auto note = [this, &failed](const tps::Status& st, std::string_view table) {
        if (!st.ok()) {
            trace("): Error opening " + std::string(table) + ": " + errorOf(st));
            failed = true;
            if (zoneFault_.empty()) {
                zoneFault_ = tps::fileFaultOf(st, zonePath_, table);
            }
        }
    };
    // Works on a copy, because other threads may still be reading the published store.
    auto store = std::make_shared<ZoneStore>(*current().store);
    note(store->openMatrix(matrixAddress_), zones::zoneChartMainSchema().name);
    note(store->openControl(controlAddress_), zones::controlSchema().name);
    note(store->openNames(namesAddress_), zones::scfNamesSchema().name);
    // Has to come before loadExceptions, which publishes again with whatever store is current and
    // would otherwise carry the old one on.
    publish({store, current().exceptions});
    if (loadExceptions() != 0) {
        trace("): *** Error Loading Exception Queue ***");
        failed = true;
    }
    trace(failed ? "): Error opening files" : "): Files are open without errors");
    const auto& pubs = store->publications();
    newest_ = pubs.empty() ? 0 : pubs.front().STARTDATE;
    // With a single publication the newest date is set and the oldest stays 0.
    oldest_ = pubs.size() < 2 ? 0 : pubs.back().STARTDATE;
}

uint8_t ZoneLibrary::loadQueueFromText() {
    ready();
    std::unique_lock lock(mutex_);
    return loadExceptions();
}

// Call with mutex_ held exclusively. Returns 0 when a list was loaded and 1 otherwise; after a 1
// the published list is empty and zones come from the matrix alone.
uint8_t ZoneLibrary::loadExceptions() {
    trace("): Start Loading Exception Queue from Text File");
    // Whatever comes of it, the exceptions loaded before are gone.
    publish({current().store, std::make_shared<const ExceptionList>()});
    exceptionsFault_.clear();
    std::string text;
    if (rt::readWholeFile(exceptionsPath_, text, rt::kLargestWholeFile, &exceptionsFault_) !=
        rt::ReadResult::Ok) {
        return 1;
    }
    // An empty file is said to be empty rather than to lack its seal.
    const rt::Result<std::string_view> underSeal =
        text.empty() ? rt::Result<std::string_view>(std::string_view())
                     : zones::exceptionsUnderSeal(text);
    if (!underSeal) {
        exceptionsFault_ = underSeal.failure().text;
        trace("): Exception File refused: " + exceptionsFault_);
        return 1;
    }
    std::string wrongLine;
    auto parsed = ExceptionList::parse(*underSeal, &wrongLine);
    // The parser fails in two ways: with a line named in wrongLine the file has the wrong form,
    // without one it has no lines.
    if (!parsed && !wrongLine.empty()) {
        exceptionsFault_ = "is no zone exceptions file (" + wrongLine + ")";
        trace("): Exception File refused: " + wrongLine);
        return 1;
    }
    if (!parsed) {
        // Even a file without a single exception names its set: an empty one is cut off.
        exceptionsFault_ = "is empty";
        trace("): No Records found in Exception File");
        return 1;
    }
    auto loaded = std::make_shared<const ExceptionList>(std::move(*parsed));
    publish({current().store, loaded});
    trace("): Finished Loading Exception Queue - " + std::to_string(loaded->count()));
    return 0;
}

// Stored fault texts, paths and publication dates are kept; only the tables are replaced by empty
// ones.
void ZoneLibrary::closeFiles() {
    ready();
    std::unique_lock lock(mutex_);
    publish({std::make_shared<const ZoneStore>(), std::make_shared<const ExceptionList>()});
}

uint8_t ZoneLibrary::computeZone(TYPZCQUERY& query) {
    ready();
    tellProblemsOnce();
    // One snapshot serves the whole computation, so the store and the exceptions cannot change
    // between steps.
    const Tables& t = tables();
    const PublicationInForce p = t.store->inForce(query.EFFECTIVEDATE);
    if (!p.found) {
        // The core is still called, because it fills the failure text, legal flags and names and
        // sets the publication date to 0.
        trace("): Error reading zone control file");
    }
    const uint8_t ok = core_.ComputeZone(query, p, *t.store, *t.exceptions);
    if (ok != 0) {
        return ok;
    }
    // A lookup that failed for want of the data file blames the file, not the ZIP Code.
    std::shared_lock lock(mutex_);
    // Only the exact lookup-error text is replaced; a malformed ZIP Code keeps its own message
    // even while the data file is at fault.
    if (!zoneFault_.empty() &&
        query.FAILUREMSG.str() ==
            StatusText(kLookupError, query.FROMZIP5.raw(), query.TOZIP5.raw())) {
        // problemOf() calls ready(), which returns at once here because this call has already
        // passed it, so holding the lock does no harm. With a lookup status of -3 the text starts
        // "ZC Err #3: ".
        query.FAILUREMSG = "ZC Err #" + std::to_string(-kLookupError) + ": " + problemOf();
    }
    return ok;
}

uint8_t ZoneLibrary::getSetId(TYPSETID& setId) {
    ready();
    const PublicationInForce p = tables().store->inForce(setId.EFFECTIVEDATE);
    // Without a publication in force the caller's group is left untouched.
    if (!p.found) {
        return 0;
    }
    setId.LZCID = p.record.ZCSETID;
    setId.LEXID = p.record.EXSETID;
    setId.LSCFID = p.record.SCFSETID;
    setId.PUBLICATIONDATE = p.record.STARTDATE;
    return 1;
}

int32_t ZoneLibrary::publicationDate(int32_t date) const {
    ready();
    const PublicationInForce p = tables().store->inForce(date);
    return p.found ? p.record.STARTDATE : 0;
}

uint8_t ZoneLibrary::getZoneChartInfo(ZCINFOTYP& info) {
    ready();
    // Exclusive rather than shared, since the call may open the matrix and publish a new store.
    std::unique_lock lock(mutex_);
    info.PUBLICATIONDATEHIGH = 0;
    info.PUBLICATIONDATELOW = 0;
    info.ZCDLLVERSION = kLibraryVersion;
    info.ZCCOMPILEDATE = kLibraryBuildDate;
    info.EXCEPTIONS = static_cast<int32_t>(current().exceptions->count());
    // Starts as "already open" so that a matrix open from before passes the error test below like
    // a fresh success.
    tps::Status st = tps::Status::failure(tps::kFileAlreadyOpen);
    // True after closeFiles, for instance; only the matrix is opened here, not the control or name
    // tables.
    if (!current().store->matrixOpen()) {
        auto store = std::make_shared<ZoneStore>(*current().store);
        st = store->openMatrix(matrixAddress_);
        publish({store, current().exceptions});
    }
    if (!st.ok() && st.code != tps::kFileAlreadyOpen) {
        info.ERRORDIAGSTRING = st.code == tps::kFileNotFound
                                   ? std::string("2 - File Not Found")
                                   : rt::clip(errorOf(st)).substr(0, kDiagWidth);
        return 0;
    }
    // These dates were noted when the tables were opened, so they are still given after the files
    // have been closed.
    info.PUBLICATIONDATEHIGH = newest_;
    info.PUBLICATIONDATELOW = oldest_;
    if (info.EXCEPTIONS != 0) {
        return 1;
    }
    // The dates stay filled in although the answer is 0: the matrix is usable and only the
    // exceptions are lacking.
    info.ERRORDIAGSTRING = "Exception file: No records";
    return 0;
}

size_t ZoneLibrary::exceptionCount() const {
    ready();
    return tables().exceptions->count();
}

}  // namespace qm::sectorgrid

#include "tariffcore/src/core/engine.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/data_file_problem.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/frozen_table.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/core/agreement_tariff.hpp"

namespace qm::tariff {

// ---- RateRow ----------------------------------------------------------------------------

RowLayout::RowLayout(const qm::tps::TableSchema& schema) : schema_(&schema) {
    int offset = 0;
    std::vector<std::string_view> names;
    for (const qm::tps::Field& f : schema.fields) {
        offsets_.push_back(f.type == qm::tps::FieldType::VarBlob ? -1 : offset);
        offset += f.width;
        names.emplace_back(f.name);
    }
    fields_ = NameIndex(std::move(names));
}

int RowLayout::fieldOf(std::string_view column) const {
    return fields_.find(column);
}

const RowLayout& rowLayoutOf(size_t catalogueIndex) {
    // Each made at its first use: a process reads few of the tables.
    struct Layouts {
        std::unique_ptr<std::once_flag[]> once;
        std::unique_ptr<std::optional<RowLayout>[]> made;
    };
    static const Layouts* const layouts = [] {  // never destroyed: ratings may run at exit
        const size_t n = kRateTableCount;
        return new Layouts{std::make_unique<std::once_flag[]>(n),
                           std::make_unique<std::optional<RowLayout>[]>(n)};
    }();
    std::optional<RowLayout>& layout = layouts->made[catalogueIndex];
    std::call_once(layouts->once[catalogueIndex],
                   [&] { layout.emplace(rateTable(catalogueIndex).schema); });
    return *layout;
}

namespace {

// The catalogue's tables by name, through a hash: reads by name find their table here.
const NameIndex& catalogueIndex() {
    static const NameIndex* const index = [] {  // never destroyed: ratings may run at exit
        std::vector<std::string_view> names;
        for (size_t i = 0; i < kRateTableCount; ++i) {
            names.emplace_back(rateTableLayout(i).name);
        }
        return new NameIndex(std::move(names));
    }();
    return *index;
}

}  // namespace

TableRead::TableRead(std::string_view table, std::span<const std::string_view> fields) {
    if (fields.size() > kMaxFields) {
        return;
    }
    table_ = catalogueIndex().find(table);
    count_ = fields.size();
    std::copy(fields.begin(), fields.end(), fields_.begin());
    if (table_ < 0) {
        return;
    }
    const std::span<const std::string_view> key = rateTableLayout(static_cast<size_t>(table_)).key;
    if (key.size() != count_ + 1) {
        return;
    }
    uint32_t given = 0;
    for (size_t i = 0; i <= count_; ++i) {
        const std::string_view name = i == 0 ? kRateCaseField : fields_[i - 1];
        const auto at = static_cast<size_t>(std::find(key.begin(), key.end(), name) - key.begin());
        if (at == key.size() || (given & (1u << at)) != 0) {
            return;  // such a read goes through the handle, which knows every field
        }
        given |= 1u << at;
        places_[i] = static_cast<uint8_t>(at);
    }
    wholeKey_ = true;
}

RateRow::RateRow(const RowLayout& layout, std::string_view packed)
    : layout_(&layout), size_(std::min(packed.size(), kMaxBytes)) {
    std::memcpy(bytes_.data(), packed.data(), size_);
}

RateRow::RateRow(const RowView& row) : layout_(row.layout()) {
    const std::string_view packed = row.bytes();
    size_ = std::min(packed.size(), kMaxBytes);
    std::memcpy(bytes_.data(), packed.data(), size_);
}

RowView RateRow::view() const {
    RowView v;
    if (layout_ != nullptr) {
        v = RowView(*layout_, {bytes_.data(), size_});
    }
    return v;
}

bool RowView::live() const {
    if (reads_ == nullptr || *reads_ == stamp_) {
        return true;
    }
    // A programming error of the reader, traced through the runtime: a library never writes
    // to its host's standard error itself.
    qm::rt::debugOut("qm::tariff: a row of " + layout_->schema().name +
                     " read before the thread's last read");
    return false;
}

int RowView::offsetOf(std::string_view column, int width) const {
    if (layout_ == nullptr || !live()) {
        return -1;
    }
    const int field = layout_->fieldOf(column);
    const int offset = field < 0 ? -1 : layout_->offsetOf(field);
    if (offset < 0 || static_cast<size_t>(offset + width) > size_) {
        return -1;
    }
    return offset;
}

bool RowView::has(std::string_view column) const {
    return layout_ != nullptr && live() && layout_->fieldOf(column) >= 0;
}

double RowView::real(std::string_view column) const {
    return realAt(offsetOf(column, 8));
}

double RowView::realAt(int offset) const {
    double v = 0.0;
    if (offset >= 0 && static_cast<size_t>(offset) + sizeof v <= size_ && live()) {
        std::memcpy(&v, bytes_ + offset, sizeof v);
    }
    return v;
}

int32_t RowView::longValue(std::string_view column) const {
    const int at = offsetOf(column, 4);
    int32_t v = 0;
    if (at >= 0) {
        std::memcpy(&v, bytes_ + at, sizeof v);
    }
    return v;
}

std::string RowView::text(std::string_view column) const {
    if (layout_ == nullptr || !live()) {
        return {};
    }
    const int i = layout_->fieldOf(column);
    if (i < 0) {
        return {};
    }
    const int width = layout_->schema().fields[static_cast<size_t>(i)].width;
    const int at = layout_->offsetOf(i);
    if (at < 0 || static_cast<size_t>(at + width) > size_) {
        return {};
    }
    return qm::rt::clip({bytes_ + at, static_cast<size_t>(width)});
}

// ---- frozen tables ----------------------------------------------------------------------
//
// The rate data file is read-only and only ever replaced whole, so each table the engine opens
// is also published as an immutable index of its rows (qm::tps::FrozenTable), read without a
// lock: each thread keeps the published set it last saw and key buffers of its own, and takes
// a lock only when start-up, shut-down or an open has published a new set. The rows of a rate
// case are frozen at the first read of them, from the version of the file opened with the set,
// so that start-up reads no table and a process keeps only the rate cases it rates with (most
// rate with one). A table that cannot be frozen, a file someone in the process has open for
// writing and every walk read through the engine's handles under its lock, as before.

namespace {

struct FrozenSet {
    class Table {
      public:
        // Its entry of the catalogue is made only when its rows are first frozen.
        explicit Table(size_t catalogueIndex) : index_(catalogueIndex) {
            const qm::tps::TableView layout = rateTableLayout(catalogueIndex);
            if (!layout.key.empty() && layout.key.front() == kRateCaseField) {
                for (const qm::tps::FieldView& f : layout.fields) {
                    if (f.name == kRateCaseField) {
                        rateCaseWidth_ = static_cast<size_t>(f.width);
                    }
                }
            }
        }

        // The rows of the rate case, frozen by their first reader; nullptr: read through the
        // handle. A table whose key does not lead with the rate case is frozen whole.
        const qm::tps::FrozenTable* rows(const qm::tps::FrozenFile& file,
                                         std::string_view rateCase) const {
            if (rateCaseWidth_ == 0) {
                return whole(file);
            }
            const std::string_view text = plainRateCase(rateCase);
            // parts_ is made before count_ first counts a part and never changes after.
            const size_t known = count_.load(std::memory_order_acquire);
            for (size_t i = 0; i < known; ++i) {
                if (parts_[i].rateCase == text) {
                    return parts_[i].rows.get();
                }
            }
            std::lock_guard lock(mu_);
            const size_t n = count_.load(std::memory_order_relaxed);
            for (size_t i = known; i < n; ++i) {
                if (parts_[i].rateCase == text) {
                    return parts_[i].rows.get();
                }
            }
            if (n == kMaxRateCases) {
                return nullptr;  // more rate cases than a file has: the handle answers the rest
            }
            if (!parts_) {
                parts_ = std::make_unique<Part[]>(kMaxRateCases);  // a table never read has none
            }
            parts_[n] = {std::string(text), file.part(schema(), text)};
            count_.store(n + 1, std::memory_order_release);
            return parts_[n].rows.get();
        }

        const RowLayout& layout() const { return rowLayoutOf(index_); }
        // The catalogue's, which outlives every row copy.
        const qm::tps::TableSchema& schema() const { return rateTable(index_).schema; }
        // Its key leads with the rate case, so that the rows of one lie together.
        bool byRateCase() const { return rateCaseWidth_ != 0; }

      private:
        static constexpr size_t kMaxRateCases = 32;
        struct Part {
            std::string rateCase;
            std::shared_ptr<const qm::tps::FrozenTable> rows;  // nullptr: by handle
        };

        // The rate case as a key holds it: cut to its field and without trailing blanks or NULs
        // (a text with a NUL of its own is the handle's, which knows what SQLite makes of it).
        std::string_view plainRateCase(std::string_view rateCase) const {
            std::string_view text = rateCase.substr(0, std::min(rateCase.size(), rateCaseWidth_));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
                text.remove_suffix(1);
            }
            return text;
        }

        const qm::tps::FrozenTable* whole(const qm::tps::FrozenFile& file) const {
            if (!built_.load(std::memory_order_acquire)) {
                std::call_once(once_, [&] {
                    rows_ = file.table(schema());
                    built_.store(true, std::memory_order_release);
                });
            }
            return rows_.get();
        }

        size_t index_;              // in the catalogue
        size_t rateCaseWidth_ = 0;  // 0: the key does not lead with the rate case
        // The rate cases frozen so far: the first count_ parts, each set once (and the array
        // made) before count_ counts it, so that readers look them up without the lock.
        mutable std::mutex mu_;
        mutable std::unique_ptr<Part[]> parts_;
        mutable std::atomic<size_t> count_{0};
        mutable std::once_flag once_;
        mutable std::atomic<bool> built_{false};
        mutable std::shared_ptr<const qm::tps::FrozenTable> rows_;
    };

    // The published table at that place of the catalogue, or nullptr.
    const Table* find(int catalogueIndex) const {
        const auto i = static_cast<size_t>(catalogueIndex);
        return catalogueIndex >= 0 && i < byCatalogue.size() ? byCatalogue[i] : nullptr;
    }

    void add(size_t catalogueIndex) {
        byCatalogue.resize(std::max(byCatalogue.size(), catalogueIndex + 1), nullptr);
        byCatalogue[catalogueIndex] = &tables.emplace_back(catalogueIndex);
    }

    std::shared_ptr<const qm::tps::FrozenFile> file;  // nullptr: every read by handle
    std::deque<Table> tables;                         // tables of the catalogue
    std::vector<const Table*> byCatalogue;            // nullptr: not published
};

// The set in force, and a count of the sets published, read without the lock.
struct Published {
    std::mutex mu;
    std::shared_ptr<const FrozenSet> set = std::make_shared<const FrozenSet>();
    std::atomic<uint64_t> generation{1};
};

Published& published() {
    static Published* const p = new Published;  // never destroyed: ratings may run at exit
    return *p;
}

// Publishes the tables at those places of the catalogue of the file as it is now, each rate
// case of them to be frozen at its first read.
void publish(const std::string& path, const std::vector<size_t>& openTables) {
    auto next = std::make_shared<FrozenSet>();
    if (!openTables.empty()) {
        next->file = qm::tps::FrozenFile::open(path);
    }
    for (const size_t i : openTables) {
        if (next->file) {
            next->add(i);
        }
    }
    Published& p = published();
    std::lock_guard lock(p.mu);
    p.set = std::move(next);
    p.generation.fetch_add(1, std::memory_order_acq_rel);
}

// What a thread keeps between reads: the set it last saw, which keeps the rows its last view
// shows; the count of its reads, which tells a view whether it is still the last; and the copy
// of the last row read through a handle.
struct ThreadReads {
    uint64_t generation = 0;
    std::shared_ptr<const FrozenSet> set;
    uint64_t reads = 0;
    std::array<char, RateRow::kMaxBytes> copy{};
    std::vector<RowRead>* watched = nullptr;

    const FrozenSet& current() {
        Published& p = published();
        if (generation != p.generation.load(std::memory_order_acquire)) {
            std::lock_guard lock(p.mu);
            set = p.set;
            generation = p.generation.load(std::memory_order_relaxed);
        }
        return *set;
    }
};

thread_local ThreadReads threadReads;

// Publishes the frozen rows of the engine's open tables, whose handles are in catalogue order
// (called under the engine's lock).
template <class Handles>
void publishOpen(const std::string& path, const Handles& handles) {
    std::vector<size_t> open;
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i].open) {
            open.push_back(i);
        }
    }
    publish(path, open);
}

// The row of the read's key in the frozen rows of the set: true with the row (or with the
// failure of a row not found), false when the read must go through the handles.
bool readFrozen(const FrozenSet& set, const TableRead& read, std::string_view rateCase,
                std::span<const KeyValue> values, std::string_view& row, const RowLayout*& layout,
                ReadFailure& failure) {
    const FrozenSet::Table* t = set.find(read.table());
    if (t == nullptr || !read.wholeKey() || values.size() != read.fields().size()) {
        return false;
    }
    const qm::tps::FrozenTable* rows = t->rows(*set.file, rateCase);
    if (rows == nullptr || !rows->current()) {
        return false;
    }
    qm::tps::FrozenTable::Key k(*rows);
    k.setString(read.rateCasePlace(), rateCase);
    for (size_t i = 0; i < values.size(); ++i) {
        if (const double* d = std::get_if<double>(&values[i])) {
            k.setReal(read.placeOf(i), *d);
        } else {
            k.setLong(read.placeOf(i), std::get<int32_t>(values[i]));
        }
    }
    if (const char* packed = rows->find(k)) {
        row = std::string_view(packed, static_cast<size_t>(rows->recordSize()));
        layout = &t->layout();
    } else {
        const qm::tps::Status none = qm::tps::Status::failure(qm::tps::kRecordNotFound);
        failure = {none.code, none.text};
    }
    return true;
}

// Every row of the rate case from the frozen rows of the set, in key order (the rate case
// leads the key, so its rows lie together): true with the rows, false when the walk must go
// through the handle.
bool rowsFrozen(const FrozenSet& set, int catalogueIndex, std::string_view rateCase,
                std::vector<RateRow>& out) {
    const FrozenSet::Table* t = set.find(catalogueIndex);
    if (t == nullptr || !t->byRateCase()) {
        return false;
    }
    const qm::tps::FrozenTable* rows = t->rows(*set.file, rateCase);
    if (rows == nullptr || !rows->current()) {
        return false;
    }
    const std::string wanted = qm::rt::clip(rateCase);
    const auto size = static_cast<size_t>(rows->recordSize());
    for (size_t i = 0; i < rows->rows(); ++i) {
        const RowView row(t->layout(), {rows->row(i), size});
        if (row.text(kRateCaseField) == wanted) {
            out.emplace_back(row);
        } else if (!out.empty()) {
            break;
        }
    }
    return true;
}

}  // namespace

// ---- Engine -----------------------------------------------------------------------------

Engine& Engine::instance() {
    static Engine* const one = new Engine;
    return *one;
}

std::string Engine::defaultDataFilePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    return (folder / std::string(kRateDataFileName)).string();
}

void Engine::startAtLoad() {
    awaitStart();
    starter_.join();
    {
        const std::lock_guard lock(startMutex_);
        pendingStart_ = defaultDataFilePath();
        started_.store(false, std::memory_order_release);
    }
    // Opening the file takes milliseconds that a program spends starting its toolkit and its
    // window meanwhile. A host that calls at once runs the start itself, on its own thread,
    // rather than waiting for another to be scheduled; the start thread then waits for it.
    starter_.start([this] { awaitStart(); });
}

void Engine::runPendingStart() {
    std::string path;
    {
        const std::lock_guard lock(startMutex_);
        if (!pendingStart_) {
            return;  // run, or being run, by another thread
        }
        path = std::move(*pendingStart_);
        pendingStart_.reset();
        startRunning_ = true;
    }
    start(std::move(path));
    {
        const std::lock_guard lock(startMutex_);
        startRunning_ = false;
        started_.store(true, std::memory_order_release);
    }
    startEnded_.notify_all();
}

void Engine::awaitStart() const {
    if (started_.load(std::memory_order_acquire)) {
        return;
    }
    // The engine itself is never const: only the start it owes is run here.
    const_cast<Engine*>(this)->runPendingStart();
    std::unique_lock lock(startMutex_);
    startEnded_.wait(lock, [this] { return !pendingStart_ && !startRunning_; });
    started_.store(true, std::memory_order_release);
}

void Engine::startWith(std::string dataFilePath) {
    awaitStart();
    start(std::move(dataFilePath));
}

void Engine::start(std::string dataFilePath) {
    {
        std::lock_guard lock(mutex_);
        closeAllLocked();
        dataFilePath_ = std::move(dataFilePath);
        buildHandlesLocked();
    }
    openTables();
}

void Engine::buildHandlesLocked() {
    handles_.clear();
    handles_.reserve(kRateTableCount);
    for (size_t i = 0; i < kRateTableCount; ++i) {
        handles_.push_back(
            Handle{rateTableLayout(i).name, rateTableOpenedByEngine(i), false, std::nullopt});
    }
}

void Engine::shutdown() {
    epilogue();
    starter_.join();  // before the library that holds its code goes
    host_.forgetObjects();
}

qm::tps::Table& Engine::tableOf(Handle& h) {
    if (!h.table) {
        // The catalogue's own schema, which lives as long as the process: shared, not copied.
        const std::shared_ptr<const qm::tps::TableSchema> schema(
            std::shared_ptr<const qm::tps::TableSchema>(), &rateTable(indexOf(h)).schema);
        h.table.emplace(schema);
    }
    if (h.open && !h.table->isOpen()) {
        // Checked at start on the first table's file (only then is a closed handle open), whose
        // version it reads: named by its absolute path, the file is not looked up again.
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(dataFilePath_, ec);
        h.open = h.table->open(qm::tps::makeAddress(ec ? dataFilePath_ : path.string(), h.name),
                               qm::tps::Access::ReadOnly, *handles_[*first_].table);
    }
    return *h.table;
}

bool Engine::openLocked(Handle& h) {
    qm::tps::Table& t = tableOf(h);
    h.open = t.open(qm::tps::makeAddress(dataFilePath_, h.name), qm::tps::Access::ReadOnly);
    if (h.open && !first_) {
        first_ = indexOf(h);
    }
    return h.open;
}

void Engine::initialize() {
    awaitStart();
    openTables();
}

void Engine::openTables() {
    std::lock_guard lock(mutex_);
    closeAllLocked();
    for (Handle& h : handles_) {
        if (!h.openedByEngine) {
            continue;
        }
        // A table that cannot be opened stays closed; its reads fail and say why.
        if (!first_) {
            openLocked(h);
        } else {
            h.open = handles_[*first_].table->checkSameFile(rateTableLayout(indexOf(h))).ok();
        }
    }
    publishOpen(dataFilePath_, handles_);
}

void Engine::epilogue() {
    const auto lock = locked();
    closeAllLocked();
    publish(dataFilePath_, {});
}

void Engine::closeAllLocked() {
    for (Handle& h : handles_) {
        if (h.table) {
            h.table->close();
        }
        h.open = false;
    }
    first_.reset();
    emptyAtOpen_.reset();
}

void Engine::hostInit(void* errorObject, void* settingsObject) {
    if (host_.init(errorObject, settingsObject)) {
        AgreementTariff::instance().init(errorObject, settingsObject);
        tellUnusableFile();
    }
}

std::optional<std::string> Engine::fileFault() {
    const std::optional<TableProblem> p = unusableTable();
    if (!p) {
        return std::nullopt;
    }
    if (p->failure.code == qm::tps::kNoError) {
        return "holds no rows in its table " + p->table;
    }
    const std::string path = dataFilePath();
    std::error_code ec;
    if (p->failure.code == qm::tps::kFileNotFound && std::filesystem::is_regular_file(path, ec)) {
        return "lacks its table " + p->table;
    }
    return qm::tps::fileFaultOf(
        qm::tps::Status{p->failure.code, p->failure.text, p->failure.detail}, path);
}

void Engine::tellUnusableFile() {
    if (const std::optional<std::string> fault = fileFault()) {
        common::tellFileProblem({.kind = "rate data file",
                                 .path = dataFilePath(),
                                 .fault = *fault,
                                 .consequence = "No postage can be computed until it is mended.",
                                 .remedy = common::shippedFileRemedy(dataFilePath())});
    }
}

void Engine::hostKill() {
    if (host_.kill()) {
        AgreementTariff::instance().kill();
    }
}

std::string Engine::dataFilePath() const {
    const auto lock = locked();
    return dataFilePath_;
}

std::vector<std::string> Engine::tableAddresses() const {
    const auto lock = locked();
    std::vector<std::string> out;
    out.reserve(handles_.size());
    for (const Handle& h : handles_) {
        out.push_back(qm::tps::makeAddress(dataFilePath_, h.name));
    }
    return out;
}

std::string Engine::settingsFilePath() const {
    return qm::profile::joinPath(qm::profile::QMINI_GETQMFOLDER(), "TariffCore.ini");
}

void* Engine::currentErrorObject() const {
    return host_.errorObject();
}

void* Engine::currentSettingsObject() const {
    return host_.settingsObject();
}

Engine::Handle* Engine::find(std::string_view table) {
    for (Handle& h : handles_) {
        if (h.name == table) {
            return &h;
        }
    }
    return nullptr;
}

const Engine::Handle* Engine::find(std::string_view table) const {
    return const_cast<Engine*>(this)->find(table);
}

bool Engine::isOpen(std::string_view table) const {
    const auto lock = locked();
    const Handle* h = find(table);
    return h != nullptr && h->open;
}

int Engine::openTableCount() const {
    const auto lock = locked();
    int n = 0;
    for (const Handle& h : handles_) {
        n += h.open ? 1 : 0;
    }
    return n;
}

namespace {

ReadFailure failureOf(const qm::tps::Table& t) {
    return {t.errorCode(), t.errorText(), t.errorDetail()};
}

ReadFailure unknownTable() {
    return {qm::tps::kFileNotOpen, std::string(qm::tps::errorTextOf(qm::tps::kFileNotOpen))};
}

}  // namespace

void Engine::watchReads(std::vector<RowRead>* reads) {
    threadReads.watched = reads;
}

std::optional<RowView> Engine::read(const TableRead& table, std::string_view rateCase,
                                    std::span<const KeyValue> values, ReadFailure& failure) {
    ThreadReads& mine = threadReads;
    const uint64_t stamp = ++mine.reads;
    const std::span<const std::string_view> fields = table.fields();
    if (mine.watched != nullptr) {
        RowRead r{table.table() < 0
                      ? std::string()
                      : std::string(rateTableLayout(static_cast<size_t>(table.table())).name),
                  std::string(rateCase),
                  {}};
        for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
            r.key.push_back(KeyPart{fields[i], values[i]});
        }
        mine.watched->push_back(std::move(r));
    }
    std::optional<RowView> row;
    std::string_view packed;
    const RowLayout* layout = nullptr;
    const FrozenSet& set = mine.current();
    if (readFrozen(set, table, rateCase, values, packed, layout, failure)) {
        if (layout != nullptr) {
            row = RowView(*layout, packed, &mine.reads, stamp);
        }
        return row;
    }
    const auto lock = locked();
    const auto index = static_cast<size_t>(table.table());
    if (table.table() < 0 || index >= handles_.size() || values.size() != fields.size()) {
        failure = unknownTable();
        return row;
    }
    Handle& h = handles_[index];
    qm::tps::Table& t = tableOf(h);
    qm::tps::Record& r = t.record();
    r.setString(kRateCaseField, rateCase);
    for (size_t i = 0; i < values.size(); ++i) {
        if (const double* d = std::get_if<double>(&values[i])) {
            r.setReal(fields[i], *d);
        } else {
            r.setLong(fields[i], std::get<int32_t>(values[i]));
        }
    }
    if (!t.fetch()) {
        failure = failureOf(t);
        return row;
    }
    // The thread's own copy: the handle's buffer is the next reader's.
    const size_t n = std::min(r.bytes().size(), mine.copy.size());
    std::memcpy(mine.copy.data(), r.data(), n);
    row = RowView(layoutOf(h), {mine.copy.data(), n}, &mine.reads, stamp);
    return row;
}

std::optional<RowView> Engine::read(std::string_view table, std::string_view rateCase,
                                    std::span<const KeyPart> key, ReadFailure& failure) {
    // One field more than a read may name is enough to refuse one with too many.
    std::array<std::string_view, TableRead::kMaxFields + 1> fields{};
    std::array<KeyValue, TableRead::kMaxFields + 1> values{};
    const size_t n = std::min(key.size(), fields.size());
    for (size_t i = 0; i < n; ++i) {
        fields[i] = key[i].field;
        values[i] = key[i].value;
    }
    return read(TableRead(table, std::span(fields.data(), n)), rateCase,
                std::span<const KeyValue>(values.data(), n), failure);
}

std::optional<RateRow> Engine::fetch(std::string_view table, std::string_view rateCase,
                                     std::span<const KeyPart> key, ReadFailure& failure) {
    const std::optional<RowView> row = read(table, rateCase, key, failure);
    return row ? std::optional<RateRow>(*row) : std::nullopt;
}

bool Engine::rowsOf(std::string_view table, std::string_view rateCase, std::vector<RateRow>& out,
                    ReadFailure& failure) {
    out.clear();
    // The copy the ratings read, when the table has one: no statement per row.
    if (rowsFrozen(threadReads.current(), catalogueIndex().find(table), rateCase, out)) {
        return true;
    }
    const auto lock = locked();
    Handle* h = find(table);
    if (h == nullptr) {
        failure = unknownTable();
        return false;
    }
    qm::tps::Table& t = tableOf(*h);
    qm::tps::Record& r = t.record();
    r.clear();
    r.setString(kRateCaseField, rateCase);
    if (!t.setToKey(1)) {
        failure = failureOf(t);
        return false;
    }
    const std::string wanted = qm::rt::clip(rateCase);
    while (t.next() && r.getString(kRateCaseField) == wanted) {
        out.emplace_back(layoutOf(*h), r.bytes());
    }
    return true;
}

std::optional<RateRow> Engine::lastRow(std::string_view table, ReadFailure& failure) {
    const auto lock = locked();
    Handle* h = find(table);
    if (h == nullptr) {
        failure = unknownTable();
        return std::nullopt;
    }
    qm::tps::Table& t = tableOf(*h);
    if (!t.setToEnd() || !t.previous()) {
        failure = failureOf(t);
        return std::nullopt;
    }
    return RateRow(layoutOf(*h), t.record().bytes());
}

std::optional<Engine::TableProblem> Engine::unusableTable() {
    const auto lock = locked();
    // Every table checked at start and open: one question on the first table's file says
    // which hold no rows, and no other table's handle is made for it. Anything else (a table
    // closed, a failed question) is looked at table by table, which says what is wrong.
    const bool allOpen =
        first_ && std::all_of(handles_.begin(), handles_.end(),
                              [](const Handle& h) { return !h.openedByEngine || h.open; });
    if (allOpen) {
        std::vector<std::string_view> names;
        for (const Handle& h : handles_) {
            if (h.openedByEngine) {
                names.push_back(h.name);
            }
        }
        if (std::vector<bool> empty;
            !emptyAtOpen_ && handles_[*first_].table->emptyOnFile(names, empty)) {
            emptyAtOpen_ = std::move(empty);
        }
        if (emptyAtOpen_) {
            for (size_t i = 0; i < names.size(); ++i) {
                if ((*emptyAtOpen_)[i]) {
                    return TableProblem{std::string(names[i]), {}};
                }
            }
            return std::nullopt;
        }
    }
    for (Handle& h : handles_) {
        if (!h.openedByEngine) {
            continue;
        }
        if (!h.open) {
            if (!openLocked(h)) {
                return TableProblem{std::string(h.name), failureOf(*h.table)};
            }
            publishOpen(dataFilePath_, handles_);
        }
        qm::tps::Table& t = tableOf(h);
        if (!h.open) {
            return TableProblem{std::string(h.name), failureOf(t)};
        }
        const std::int64_t rows = t.records();
        if (rows < 0) {
            return TableProblem{std::string(h.name), failureOf(t)};
        }
        if (rows == 0) {
            return TableProblem{std::string(h.name), {}};
        }
    }
    return std::nullopt;
}

ReadFailure Engine::openTable(std::string_view table) {
    const auto lock = locked();
    Handle* h = find(table);
    if (h == nullptr) {
        return unknownTable();
    }
    if (h->open) {
        // Already open, or checked and opened now: the handle says so (52).
        qm::tps::Table& t = tableOf(*h);
        if (h->open) {
            t.open(qm::tps::makeAddress(dataFilePath_, h->name), qm::tps::Access::ReadOnly);
            return failureOf(t);
        }
    }
    if (openLocked(*h)) {
        publishOpen(dataFilePath_, handles_);
        return {};
    }
    return failureOf(*h->table);
}

}  // namespace qm::tariff

#include "tariffcore/core/engine.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/frozen_table.hpp"
#include "platform/tps/hash.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/core/agreement_tariff.hpp"
#include "tariffcore/core/catalog/rate_catalog.hpp"

namespace qm::tariff {

// ---- RateRow ----------------------------------------------------------------------------

RowLayout::RowLayout(const qm::tps::TableSchema& schema) : schema_(&schema) {
    int offset = 0;
    for (const qm::tps::Field& f : schema.fields) {
        offsets_.push_back(f.type == qm::tps::FieldType::VarBlob ? -1 : offset);
        offset += f.width;
    }
    size_t capacity = 16;
    while (capacity < schema.fields.size() * 2) {
        capacity *= 2;
    }
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        const std::string& name = schema.fields[i].name;
        size_t at = qm::tps::hashBytes(name.data(), name.size()) & mask_;
        while (slots_[at] != 0) {
            if (schema.fields[slots_[at] - 1].name == name) {
                break;  // a second field of one name: the first is found, as by the schema
            }
            at = (at + 1) & mask_;
        }
        if (slots_[at] == 0) {
            slots_[at] = static_cast<uint16_t>(i + 1);
        }
    }
}

int RowLayout::fieldOf(std::string_view column) const {
    for (size_t at = qm::tps::hashBytes(column.data(), column.size()) & mask_; slots_[at] != 0;
         at = (at + 1) & mask_) {
        if (schema_->fields[slots_[at] - 1].name == column) {
            return slots_[at] - 1;
        }
    }
    return -1;
}

const RowLayout& rowLayoutOf(size_t catalogueIndex) {
    static const std::vector<RowLayout>* const layouts = [] {
        auto* all = new std::vector<RowLayout>;  // never destroyed: ratings may run at exit
        for (const RateTable& t : rateTables()) {
            all->emplace_back(t.schema);
        }
        return all;
    }();
    return (*layouts)[catalogueIndex];
}

RateRow::RateRow(const RowLayout& layout, std::string_view packed)
    : layout_(&layout), size_(std::min(packed.size(), kMaxBytes)) {
    std::memcpy(bytes_.data(), packed.data(), size_);
}

int RateRow::offsetOf(std::string_view column, int width) const {
    if (layout_ == nullptr) {
        return -1;
    }
    const int field = layout_->fieldOf(column);
    const int offset = field < 0 ? -1 : layout_->offsetOf(field);
    if (offset < 0 || static_cast<size_t>(offset + width) > size_) {
        return -1;
    }
    return offset;
}

bool RateRow::has(std::string_view column) const {
    return layout_ != nullptr && layout_->fieldOf(column) >= 0;
}

double RateRow::real(std::string_view column) const {
    const int at = offsetOf(column, 8);
    double v = 0.0;
    if (at >= 0) {
        std::memcpy(&v, bytes_.data() + at, sizeof v);
    }
    return v;
}

int32_t RateRow::longValue(std::string_view column) const {
    const int at = offsetOf(column, 4);
    int32_t v = 0;
    if (at >= 0) {
        std::memcpy(&v, bytes_.data() + at, sizeof v);
    }
    return v;
}

std::string RateRow::text(std::string_view column) const {
    if (layout_ == nullptr) {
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
    return qm::rt::clip({bytes_.data() + at, static_cast<size_t>(width)});
}

// ---- frozen tables ----------------------------------------------------------------------
//
// The rate data file is read-only and only ever replaced whole, so each table the engine opens
// is also published as an immutable index of its rows (qm::tps::FrozenTable), read without a
// lock: each thread keeps the published set it last saw and key buffers of its own, and takes
// a lock only when start-up, shut-down or an open has published a new set. A table is frozen
// at its first read, from the version of the file opened with the set, so that start-up reads
// no table it does not need. A table that cannot be frozen, a file someone in the process has
// open for writing and every walk read through the engine's handles under its lock, as before.

namespace {

// The own names of a table's key fields in key order: a read names them, and a table's key is
// two or three fields of its many.
class KeyFields {
  public:
    static constexpr size_t kMax = 4;

    explicit KeyFields(const qm::tps::TableSchema& s) {
        if (s.key.size() > kMax) {
            return;  // matches no read: such a table reads through its handle
        }
        for (const std::string& k : s.key) {
            names_[count_++] = k;
        }
    }

    size_t count() const { return count_; }
    // The place in key order of the key field of that name; count() when it is none of them.
    size_t find(std::string_view name) const {
        size_t at = 0;
        while (at < count_ && names_[at] != name) {
            ++at;
        }
        return at;
    }

  private:
    std::array<std::string_view, kMax> names_{};  // the schema's own
    size_t count_ = 0;
};

struct FrozenSet {
    class Table {
      public:
        explicit Table(const RowLayout& layout)
            : schema(&layout.schema()), layout(&layout), keyFields(*schema) {}

        // The table's rows, frozen by the first reader; nullptr: read through the handle.
        const qm::tps::FrozenTable* rows(const qm::tps::FrozenFile& file) const {
            if (!built_.load(std::memory_order_acquire)) {
                std::call_once(once_, [&] {
                    rows_ = file.table(*schema);
                    built_.store(true, std::memory_order_release);
                });
            }
            return rows_.get();
        }

        const qm::tps::TableSchema* schema;  // the catalogue's, which outlives every row copy
        const RowLayout* layout;             // as long
        KeyFields keyFields;

      private:
        mutable std::once_flag once_;
        mutable std::atomic<bool> built_{false};
        mutable std::shared_ptr<const qm::tps::FrozenTable> rows_;
    };

    // The published table of that name, or nullptr.
    const Table* find(std::string_view name) const {
        if (slots.empty()) {
            return nullptr;
        }
        for (size_t at = qm::tps::hashBytes(name.data(), name.size()) & mask; slots[at] != 0;
             at = (at + 1) & mask) {
            const Table& t = tables[slots[at] - 1];
            if (t.schema->name == name) {
                return &t;
            }
        }
        return nullptr;
    }

    void add(const RowLayout& layout) { tables.emplace_back(layout); }

    // Indexes the tables added, by name.
    void index() {
        size_t capacity = 16;
        while (capacity < tables.size() * 2) {
            capacity *= 2;
        }
        slots.assign(capacity, 0);
        mask = capacity - 1;
        for (size_t i = 0; i < tables.size(); ++i) {
            const std::string& name = tables[i].schema->name;
            size_t at = qm::tps::hashBytes(name.data(), name.size()) & mask;
            while (slots[at] != 0) {
                at = (at + 1) & mask;
            }
            slots[at] = static_cast<uint16_t>(i + 1);
        }
    }

    std::shared_ptr<const qm::tps::FrozenFile> file;  // nullptr: every read by handle
    std::deque<Table> tables;                         // tables of the catalogue
    std::vector<uint16_t> slots;                      // open addressing: table + 1, 0 empty
    size_t mask = 0;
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

// Publishes the named tables of the file as it is now, each to be frozen at its first read.
void publish(const std::string& path, const std::vector<std::string_view>& openTables) {
    auto next = std::make_shared<FrozenSet>();
    if (!openTables.empty()) {
        next->file = qm::tps::FrozenFile::open(path);
    }
    const std::vector<RateTable>& catalogue = rateTables();
    for (size_t i = 0; next->file && i < catalogue.size(); ++i) {
        const qm::tps::TableSchema& schema = catalogue[i].schema;
        if (std::find(openTables.begin(), openTables.end(), schema.name) != openTables.end()) {
            next->add(rowLayoutOf(i));
        }
    }
    next->index();
    Published& p = published();
    std::lock_guard lock(p.mu);
    p.set = std::move(next);
    p.generation.fetch_add(1, std::memory_order_acq_rel);
}

// What a thread keeps between reads: the set it last saw.
struct ThreadReads {
    uint64_t generation = 0;
    std::shared_ptr<const FrozenSet> set;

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

// Publishes the frozen rows of the engine's open tables (called under the engine's lock).
template <class Handles>
void publishOpen(const std::string& path, const Handles& handles) {
    std::vector<std::string_view> open;
    for (const auto& h : handles) {
        if (h.table.isOpen()) {
            open.push_back(h.name);
        }
    }
    publish(path, open);
}

// Fills the key with the rate case and the key parts; false unless they name exactly the
// table's key fields, each once (any other key reads through the handle).
bool fillKey(qm::tps::FrozenTable::Key& k, const KeyFields& keyFields, std::string_view rateCase,
             std::span<const KeyPart> key) {
    if (key.size() + 1 != keyFields.count()) {
        return false;
    }
    uint32_t given = 0;
    auto fresh = [&](std::string_view field) {
        const size_t at = keyFields.find(field);
        const uint32_t bit = uint32_t{1} << at;
        const bool unseen = at < keyFields.count() && (given & bit) == 0;
        given |= bit;
        return unseen ? at : KeyFields::kMax;
    };
    const size_t rateCaseField = fresh(kRateCaseField);
    if (rateCaseField == KeyFields::kMax) {
        return false;
    }
    k.setString(rateCaseField, rateCase);
    for (const KeyPart& part : key) {
        const size_t f = fresh(part.field);
        if (f == KeyFields::kMax) {
            return false;
        }
        if (const double* d = std::get_if<double>(&part.value)) {
            k.setReal(f, *d);
        } else {
            k.setLong(f, std::get<int32_t>(part.value));
        }
    }
    return true;
}

// True when the read was served by the frozen rows (row set when found, else the failure of
// a row not found), false when it must go through the handles.
bool readFrozen(std::string_view table, std::string_view rateCase, std::span<const KeyPart> key,
                std::optional<RateRow>& row, ReadFailure& failure) {
    const FrozenSet& set = threadReads.current();
    const FrozenSet::Table* t = set.find(table);
    if (t == nullptr) {
        return false;
    }
    const qm::tps::FrozenTable* rows = t->rows(*set.file);
    if (rows == nullptr || !rows->current()) {
        return false;
    }
    qm::tps::FrozenTable::Key k(*rows);
    if (!fillKey(k, t->keyFields, rateCase, key)) {
        return false;
    }
    if (const char* packed = rows->find(k)) {
        row.emplace(*t->layout, std::string_view(packed, static_cast<size_t>(rows->recordSize())));
    } else {
        const qm::tps::Status none = qm::tps::Status::failure(qm::tps::kRecordNotFound);
        failure = {none.code, none.text};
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
    startWith(defaultDataFilePath());
}

void Engine::startWith(std::string dataFilePath) {
    {
        std::lock_guard lock(mutex_);
        closeAllLocked();
        dataFilePath_ = std::move(dataFilePath);
        buildHandlesLocked();
    }
    initialize();
}

void Engine::buildHandlesLocked() {
    handles_.clear();
    handles_.reserve(rateTables().size());
    for (const RateTable& t : rateTables()) {
        handles_.push_back(Handle{t.schema.name, qm::tps::Table(t.schema), t.opened_by_engine});
    }
}

void Engine::shutdown() {
    epilogue();
    host_.forgetObjects();
}

void Engine::initialize() {
    std::lock_guard lock(mutex_);
    closeAllLocked();
    for (Handle& h : handles_) {
        if (h.openedByEngine) {
            // A table that cannot be opened stays closed; its reads fail and say why.
            h.table.open(qm::tps::makeAddress(dataFilePath_, h.name), qm::tps::Access::ReadOnly);
        }
    }
    publishOpen(dataFilePath_, handles_);
}

void Engine::epilogue() {
    std::lock_guard lock(mutex_);
    closeAllLocked();
    publish(dataFilePath_, {});
}

void Engine::closeAllLocked() {
    for (Handle& h : handles_) {
        h.table.close();
    }
}

void Engine::hostInit(void* errorObject, void* settingsObject) {
    if (host_.init(errorObject, settingsObject)) {
        AgreementTariff::instance().init(errorObject, settingsObject);
    }
}

void Engine::hostKill() {
    if (host_.kill()) {
        AgreementTariff::instance().kill();
    }
}

std::string Engine::dataFilePath() const {
    std::lock_guard lock(mutex_);
    return dataFilePath_;
}

std::vector<std::string> Engine::tableAddresses() const {
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    const Handle* h = find(table);
    return h != nullptr && h->table.isOpen();
}

int Engine::openTableCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Handle& h : handles_) {
        n += h.table.isOpen() ? 1 : 0;
    }
    return n;
}

namespace {

ReadFailure failureOf(const qm::tps::Table& t) {
    return {t.errorCode(), t.errorText()};
}

ReadFailure unknownTable() {
    return {qm::tps::kFileNotOpen, std::string(qm::tps::errorTextOf(qm::tps::kFileNotOpen))};
}

thread_local std::vector<RowRead>* watchedReads = nullptr;

}  // namespace

void Engine::watchReads(std::vector<RowRead>* reads) {
    watchedReads = reads;
}

std::optional<RateRow> Engine::fetch(std::string_view table, std::string_view rateCase,
                                     std::span<const KeyPart> key, ReadFailure& failure) {
    if (watchedReads != nullptr) {
        watchedReads->push_back(RowRead{std::string(table), std::string(rateCase),
                                        std::vector<KeyPart>(key.begin(), key.end())});
    }
    std::optional<RateRow> row;  // the one object returned
    if (readFrozen(table, rateCase, key, row, failure)) {
        return row;
    }
    std::lock_guard lock(mutex_);
    Handle* h = find(table);
    if (h == nullptr) {
        failure = unknownTable();
        return row;
    }
    qm::tps::Record& r = h->table.record();
    r.setString(kRateCaseField, rateCase);
    for (const KeyPart& part : key) {
        if (const double* d = std::get_if<double>(&part.value)) {
            r.setReal(part.field, *d);
        } else {
            r.setLong(part.field, std::get<int32_t>(part.value));
        }
    }
    if (!h->table.fetch()) {
        failure = failureOf(h->table);
        return row;
    }
    row.emplace(layoutOf(*h), r.bytes());
    return row;
}

bool Engine::rowsOf(std::string_view table, std::string_view rateCase, std::vector<RateRow>& out,
                    ReadFailure& failure) {
    out.clear();
    std::lock_guard lock(mutex_);
    Handle* h = find(table);
    if (h == nullptr) {
        failure = unknownTable();
        return false;
    }
    qm::tps::Record& r = h->table.record();
    r.clear();
    r.setString(kRateCaseField, rateCase);
    if (!h->table.setToKey(1)) {
        failure = failureOf(h->table);
        return false;
    }
    const std::string wanted = qm::rt::clip(rateCase);
    while (h->table.next() && r.getString(kRateCaseField) == wanted) {
        out.emplace_back(layoutOf(*h), r.bytes());
    }
    return true;
}

std::optional<RateRow> Engine::lastRow(std::string_view table, ReadFailure& failure) {
    std::lock_guard lock(mutex_);
    Handle* h = find(table);
    if (h == nullptr) {
        failure = unknownTable();
        return std::nullopt;
    }
    if (!h->table.setToEnd() || !h->table.previous()) {
        failure = failureOf(h->table);
        return std::nullopt;
    }
    return RateRow(layoutOf(*h), h->table.record().bytes());
}

std::optional<Engine::TableProblem> Engine::unusableTable() {
    std::lock_guard lock(mutex_);
    for (Handle& h : handles_) {
        if (!h.openedByEngine) {
            continue;
        }
        if (!h.table.isOpen()) {
            if (!h.table.open(qm::tps::makeAddress(dataFilePath_, h.name),
                              qm::tps::Access::ReadOnly)) {
                return TableProblem{h.name, failureOf(h.table)};
            }
            publishOpen(dataFilePath_, handles_);
        }
        const std::int64_t rows = h.table.records();
        if (rows < 0) {
            return TableProblem{h.name, failureOf(h.table)};
        }
        if (rows == 0) {
            return TableProblem{h.name, {}};
        }
    }
    return std::nullopt;
}

ReadFailure Engine::openTable(std::string_view table) {
    std::lock_guard lock(mutex_);
    Handle* h = find(table);
    if (h == nullptr) {
        return unknownTable();
    }
    if (h->table.open(qm::tps::makeAddress(dataFilePath_, h->name), qm::tps::Access::ReadOnly)) {
        publishOpen(dataFilePath_, handles_);
        return {};
    }
    return failureOf(h->table);
}

}  // namespace qm::tariff

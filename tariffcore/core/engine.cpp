#include "tariffcore/core/engine.hpp"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/core/agreement_tariff.hpp"
#include "tariffcore/core/catalog/rate_catalog.hpp"

namespace qm::tariff {

// ---- RateRow ----------------------------------------------------------------------------

RateRow::RateRow(const qm::tps::TableSchema& schema, std::string_view packed)
    : schema_(&schema), size_(std::min(packed.size(), kMaxBytes)) {
    std::memcpy(bytes_.data(), packed.data(), size_);
}

int RateRow::offsetOf(std::string_view column, int width) const {
    if (schema_ == nullptr) {
        return -1;
    }
    const int offset = schema_->fieldOffset(column);
    if (offset < 0 || static_cast<size_t>(offset + width) > size_) {
        return -1;
    }
    return offset;
}

bool RateRow::has(std::string_view column) const {
    return schema_ != nullptr && schema_->fieldIndex(column) >= 0;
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
    if (schema_ == nullptr) {
        return {};
    }
    const int i = schema_->fieldIndex(column);
    if (i < 0) {
        return {};
    }
    const int width = schema_->fields[static_cast<size_t>(i)].width;
    const int at = offsetOf(column, width);
    if (at < 0) {
        return {};
    }
    return qm::rt::clip({bytes_.data() + at, static_cast<size_t>(width)});
}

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
}

void Engine::epilogue() {
    std::lock_guard lock(mutex_);
    closeAllLocked();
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
    std::lock_guard lock(mutex_);
    Handle* h = find(table);
    if (h == nullptr) {
        failure = unknownTable();
        return std::nullopt;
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
        return std::nullopt;
    }
    return RateRow(h->table.schema(), r.bytes());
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
        out.emplace_back(h->table.schema(), r.bytes());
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
    return RateRow(h->table.schema(), h->table.record().bytes());
}

std::optional<Engine::TableProblem> Engine::unusableTable() {
    std::lock_guard lock(mutex_);
    for (Handle& h : handles_) {
        if (!h.openedByEngine) {
            continue;
        }
        if (!h.table.isOpen() &&
            !h.table.open(qm::tps::makeAddress(dataFilePath_, h.name), qm::tps::Access::ReadOnly)) {
            return TableProblem{h.name, failureOf(h.table)};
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
        return {};
    }
    return failureOf(h->table);
}

}  // namespace qm::tariff

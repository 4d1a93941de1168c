/*
 * Keeps one window link per log and reaches viewers by posting kReloadLog through it.
 */
#include "messagehub/program/windows/log_viewers.hpp"

namespace qm::hub {

namespace {

// Id 1 gives index 0. Callers check logKind first, as id 0 would wrap to a huge index.
size_t slot(int32_t id) {
    return static_cast<size_t>(id - 1);
}

}  // namespace

LogViewers::LogViewers(HubLogs& logs, win::WindowSettings places)
    : logs_(logs), places_(std::move(places)) {}

void LogViewers::display(int32_t id) {
    const LogKind* kind = logKind(id);
    if (kind == nullptr) {
        return;
    }
    win::WindowLink& link = links_[slot(id)];
    // A failed post means no viewer took the event, so a new one is started and its link replaces
    // the old.
    if (!link.post(kReloadLog)) {
        link = win::startModeless(std::make_unique<LogViewer>(*kind, *logs_.log(id), places_));
    }
}

void LogViewers::refresh(int32_t id) const {
    if (logKind(id) != nullptr) {
        links_[slot(id)].post(kReloadLog);
    }
}

bool LogViewers::open(int32_t id) const {
    return logKind(id) != nullptr && links_[slot(id)].open();
}

}  // namespace qm::hub

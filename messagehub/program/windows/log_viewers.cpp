#include "messagehub/program/windows/log_viewers.hpp"

namespace qm::hub {

namespace {

constexpr int kCascadeStep = 14;

size_t slot(int32_t id) {
    return static_cast<size_t>(id - 1);
}

}  // namespace

std::vector<win::Rect> arrangedRects(Arrangement how, win::Rect area, size_t count) {
    std::vector<win::Rect> out;
    const int n = static_cast<int>(count);
    for (int i = 0; i < n; ++i) {
        switch (how) {
            case Arrangement::TileVertically:
                out.push_back({area.x + i * (area.width / n), area.y, area.width / n, area.height});
                break;
            case Arrangement::TileHorizontally:
                out.push_back(
                    {area.x, area.y + i * (area.height / n), area.width, area.height / n});
                break;
            case Arrangement::Cascade:
                out.push_back({area.x + i * kCascadeStep, area.y + i * kCascadeStep,
                               area.width * 2 / 3, area.height * 2 / 3});
                break;
        }
    }
    return out;
}

LogViewers::LogViewers(HubLogs& logs, win::WindowSettings places)
    : logs_(logs), places_(std::move(places)), plan_(std::make_shared<ViewerPlan>()) {}

void LogViewers::display(int32_t id) {
    const LogKind* kind = logKind(id);
    if (kind == nullptr) {
        return;
    }
    win::WindowLink& link = links_[slot(id)];
    if (!link.post(kReloadLog)) {
        link =
            win::startModeless(std::make_unique<LogViewer>(*kind, *logs_.log(id), places_, plan_));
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

void LogViewers::arrange(Arrangement how, win::Rect area) {
    std::vector<int32_t> shown;
    for (const LogKind& k : kLogKinds) {
        plan_->rects[slot(k.id)].reset();
        if (open(k.id)) {
            shown.push_back(k.id);
        }
    }
    const std::vector<win::Rect> rects = arrangedRects(how, area, shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        plan_->rects[slot(shown[i])] = rects[i];
        links_[slot(shown[i])].post(kArrangeViewer);
    }
}

}  // namespace qm::hub

#include "switchboard/src/scale_area.hpp"

#include <cstring>

#include "common/launch_settings.hpp"

namespace qm::bridge {

ScaleArea::ScaleArea() : segment_(kScaleSegmentName) {
    clearArea(copy_);
}

void ScaleArea::clearArea(SCA& a) {
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    for (auto& r : a.SCALEREADINGS) {
        clearScaleReading(r);
    }
    a.GSRM_SPARE6.clear();
}

void ScaleArea::mapOnce() {
    if (segment_.mapped()) {
        return;
    }
    NamedLock lock(kScaleLockName);
    if (!lock.take(kScaleLockWait)) {
        return;
    }
    switch (segment_.map(SCA::kSize + kSegmentSlack)) {
        case Segment::Mapped::New:
            clearArea(copy_);
            segment_.copyOut(&copy_, sizeof copy_);
            break;
        case Segment::Mapped::Existing:
            segment_.copyIn(&copy_, sizeof copy_);
            break;
        case Segment::Mapped::Failed:
            break;
    }
}

// Off the bridge the area is not mapped: there is nothing to copy, and taking the lock would
// make it.
void ScaleArea::upload(const SCA& area) {
    copy_ = area;
    NamedLock lock(kScaleLockName);
    if (segment_.mapped() && lock.take(kScaleLockWait)) {
        segment_.copyOut(&copy_, sizeof copy_);
    }
}

bool ScaleArea::download() {
    if (segment_.mapped()) {
        NamedLock lock(kScaleLockName);
        if (!lock.take(kScaleLockWait)) {
            return false;
        }
        segment_.copyIn(&copy_, sizeof copy_);
    }
    if (copy_.STEELYARDSHWND == 0 || !common::launch::liveWindow(copy_.STEELYARDSHWND)) {
        // An area that names no running scale service publishes nothing: the last weights of
        // one that ended, in order or not, are no scale's weights now.
        clearArea(copy_);
    }
    return copy_.STEELYARDSHWND != 0;
}

void ScaleArea::unmap() {
    segment_.unmap();
    clearArea(copy_);
}

bool ScaleArea::connected(int n) const {
    return n >= 1 && n <= 4 && copy_.SCALEREADINGS[n - 1].ISCONNECTEDSCALE != 0;
}

bool ScaleArea::reading(int n, SCALEREADING& out) const {
    if (!connected(n)) {
        clearScaleReading(out);
        return false;
    }
    out = copy_.SCALEREADINGS[n - 1];
    return true;
}

ScaleArea::Found ScaleArea::next() {
    ++scan_;
    while (scan_ <= 4 && !connected(scan_)) {
        ++scan_;
    }
    if (scan_ > 4) {
        scan_ = 5;  // stays past the end until the first-scale call
        return {};
    }
    const SCALEREADING& r = copy_.SCALEREADINGS[scan_ - 1];
    std::string d = "#" + std::to_string(scan_) + ": " + r.SCALEMODELDESCR.str() + " -- ";
    const std::string_view title = r.SCALETITLE.raw().substr(0, 40);
    d += rt::clipView(title).empty() ? std::string("(no user-given name)") : std::string(title);
    return {static_cast<uint8_t>(scan_), d, r.MAXWEIGHT};
}

ScaleArea::Found ScaleArea::first() {
    scan_ = 0;
    Found f = next();
    if (f.description.size() > kDescriptionOfFirst) {
        f.description.resize(kDescriptionOfFirst);
    }
    return f;
}

}  // namespace qm::bridge

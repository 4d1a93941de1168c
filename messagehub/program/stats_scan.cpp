#include "messagehub/program/stats_scan.hpp"

#include <algorithm>

#include "common/split_string.hpp"
#include "messagehub/program/products.hpp"
#include "platform/os/files.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

constexpr size_t kAbbrevWidth = 10;

bool isCounter(std::string_view word) {
    return !word.empty() && std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int32_t extractAppNoFromFileName(std::string_view name) {
    std::string spaced(name);
    std::ranges::replace(spaced, '-', ' ');
    common::cSplitString words;
    words.Split(spaced, 0);
    // Six parts as the control library names the files; a seventh only when it is the counter
    // that keeps two names of one hundredth of a second apart.
    const int16_t n = words.NF();
    if (n == 6 || (n == 7 && isCounter(words.GetWord(7)))) {
        return rt::toLong(words.GetWord(5));
    }
    return 0;
}

void StatsScan::load(const std::string& folder) {
    if (!pending_) {
        return;
    }
    pending_ = false;
    const std::string base = rt::clip(folder);
    if (base.empty()) {
        return;
    }
    for (const os::FolderEntry& e : os::listFolder(base + "/*.Qmz")) {
        if (!e.info.isRegular || e.info.hidden) {
            continue;
        }
        const std::string path = base + "/" + e.name;
        if (isAlreadyInQueue(path)) {
            continue;
        }
        const rt::Moment stamp = rt::localMoment(e.info.times.modified);
        const int32_t code = extractAppNoFromFileName(withoutExtension(e.name));
        rows_.push_back({.path = path,
                         .dateCreated = stamp.date,
                         .timeCreated = stamp.time,
                         .productCode = code,
                         .productAbbrevName = appAbbreviatedName(code).substr(0, kAbbrevWidth)});
    }
    std::ranges::stable_sort(rows_, {}, &PendingUpload::path);
}

bool StatsScan::isAlreadyInQueue(std::string_view path) const {
    const std::string_view wanted = rt::clipView(path);
    return std::ranges::any_of(rows_, [&](const PendingUpload& r) { return r.path == wanted; });
}

}  // namespace qm::hub

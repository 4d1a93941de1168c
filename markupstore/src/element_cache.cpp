#include "markupstore/src/element_cache.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "markupstore/src/element.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

std::string_view CacheRow::PATH() const {
    if (ELEMENTREF == nullptr) {
        return {};
    }
    const std::string_view path = ELEMENTREF->Path();
    return path.substr(0, std::min(path.size(), kCachePathWidth));
}

void ElementCache::Add(cXmlElement* element) {
    if (element->cache_ == this) {
        return;
    }
    Settle();
    if (element->cache_ != nullptr) {
        element->cache_->Remove(element);
    }
    rows_.push_back(CacheRow{0, 0, element->Handle(), element, nullptr});
    element->cache_ = this;
    element->cacheRow_ = static_cast<uint32_t>(rows_.size() - 1);
}

void ElementCache::Remove(cXmlElement* element) {
    if (element->cache_ != this) {
        return;
    }
    Settle();
    rows_[element->cacheRow_].ELEMENTREF = nullptr;
    ++dead_;
    element->cache_ = nullptr;
    if (dead_ == rows_.size()) {
        rows_.clear();
        dead_ = 0;
    }
}

CacheRow* ElementCache::RowOf(const cXmlElement* element) {
    if (element->cache_ != this) {
        return nullptr;
    }
    Settle();
    return &rows_[element->cacheRow_];
}

void ElementCache::Clear() {
    for (auto& row : rows_) {
        if (row.ELEMENTREF != nullptr) {
            row.ELEMENTREF->cache_ = nullptr;
        }
    }
    rows_.clear();
    dead_ = 0;
    sortDue_ = false;
}

void ElementCache::compact() const {
    if (dead_ > 0) {
        std::erase_if(rows_, [](const CacheRow& r) { return r.ELEMENTREF == nullptr; });
        dead_ = 0;
    }
}

// A stable sort by (PATH, SEQNO) done by buckets: the rows of one path are gathered in their
// order, the distinct paths are sorted, and each bucket is ordered by SEQNO. A document has
// far fewer distinct paths than elements, so this costs little more than one pass. Elements
// of one tool share the text of a path, so a row finds its bucket by that text's address;
// the text itself is read once per address (two texts may still cut to one PATH).
void ElementCache::sortNow() const {
    sortDue_ = false;
    compact();
    std::unordered_map<const std::string*, uint32_t> bucketOfText;
    std::unordered_map<std::string_view, uint32_t> bucketOf;
    std::vector<std::string_view> paths;
    std::vector<std::vector<uint32_t>> buckets;
    const std::string* lastText = nullptr;
    uint32_t lastBucket = 0;
    for (uint32_t i = 0; i < rows_.size(); ++i) {
        const std::string* text = &rows_[i].ELEMENTREF->Path();
        if (text != lastText) {
            const auto [known, fresh] = bucketOfText.try_emplace(text, 0u);
            if (fresh) {
                const std::string_view path = rt::clipView(rows_[i].PATH());
                const auto [it, added] =
                    bucketOf.try_emplace(path, static_cast<uint32_t>(paths.size()));
                if (added) {
                    paths.push_back(path);
                    buckets.emplace_back();
                }
                known->second = it->second;
            }
            lastText = text;
            lastBucket = known->second;
        }
        buckets[lastBucket].push_back(i);
    }
    std::vector<uint32_t> order(paths.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&paths](uint32_t a, uint32_t b) { return paths[a] < paths[b]; });
    std::vector<CacheRow> sorted;
    sorted.reserve(rows_.size());
    for (const uint32_t b : order) {
        auto& rows = buckets[b];
        const auto bySeqNo = [this](uint32_t x, uint32_t y) {
            return rows_[x].SEQNO < rows_[y].SEQNO;
        };
        if (!std::is_sorted(rows.begin(), rows.end(), bySeqNo)) {
            std::stable_sort(rows.begin(), rows.end(), bySeqNo);
        }
        for (const uint32_t i : rows) {
            sorted.push_back(rows_[i]);
        }
    }
    rows_ = std::move(sorted);
    reindex();
}

void ElementCache::reindex() const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].ELEMENTREF->cacheRow_ = static_cast<uint32_t>(i);
    }
}

cXmlElement* ElementCache::FindHandle(int32_t handle) const {
    if (handle == 0) {
        return nullptr;
    }
    for (const auto& row : rows_) {
        if (row.ELEMENTREF != nullptr && row.ELEMENTHANDLE == handle) {
            return row.ELEMENTREF;
        }
    }
    return nullptr;
}

}  // namespace qm::markup

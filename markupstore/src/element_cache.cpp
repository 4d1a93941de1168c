#include "markupstore/src/element_cache.hpp"

#include <algorithm>

#include "markupstore/src/element.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

void ElementCache::Add(cXmlElement* element) {
    if (element->cache_ == this) {
        return;
    }
    if (element->cache_ != nullptr) {
        element->cache_->Remove(element);
    }
    const std::string& path = element->Path();
    rows_.push_back(CacheRow{path.substr(0, std::min(path.size(), kCachePathWidth)), 0, 0,
                             element->Handle(), element, nullptr});
    element->cache_ = this;
    element->cacheRow_ = rows_.size() - 1;
}

void ElementCache::Remove(cXmlElement* element) {
    if (element->cache_ != this) {
        return;
    }
    rows_[element->cacheRow_].ELEMENTREF = nullptr;
    ++dead_;
    element->cache_ = nullptr;
    if (dead_ == rows_.size()) {
        rows_.clear();
        dead_ = 0;
    }
}

CacheRow* ElementCache::RowOf(const cXmlElement* element) {
    return element->cache_ == this ? &rows_[element->cacheRow_] : nullptr;
}

void ElementCache::Clear() {
    for (auto& row : rows_) {
        if (row.ELEMENTREF != nullptr) {
            row.ELEMENTREF->cache_ = nullptr;
        }
    }
    rows_.clear();
    dead_ = 0;
}

void ElementCache::compact() {
    if (dead_ > 0) {
        std::erase_if(rows_, [](const CacheRow& r) { return r.ELEMENTREF == nullptr; });
        dead_ = 0;
    }
}

void ElementCache::Sort() {
    compact();
    std::stable_sort(rows_.begin(), rows_.end(), [](const CacheRow& a, const CacheRow& b) {
        const int c = rt::clipView(a.PATH).compare(rt::clipView(b.PATH));
        return c != 0 ? c < 0 : a.SEQNO < b.SEQNO;
    });
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].ELEMENTREF->cacheRow_ = i;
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

#include "markupstore/src/element_pool.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace qm::markup {

namespace {

// A slab lies on a multiple of its size, so a place finds its slab from its own address and
// carries no header. The first place starts on a cache line.
constexpr size_t kSlabBytes = size_t{32} * 1024;
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kLine = 64;

std::atomic<int64_t> slabsInUse{0};

// A slab counts its places that are taken and not yet given back, plus one while a thread
// is still filling it; it is freed when that count reaches 0.
struct Slab {
    std::atomic<size_t> owed{0};
};

constexpr size_t kFirstPlace = (sizeof(Slab) + kLine - 1) / kLine * kLine;

Slab* slabOf(void* place) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(place) & ~(kSlabBytes - 1));
}

// Empty slabs kept for the next trees, up to a cap: a program that reads one large document
// after another would otherwise hand the memory of each tree back to the system, as the heap
// gives back a large free top, and have every page of it faulted in again for the next.
class SlabStore {
  public:
    static constexpr size_t kKeptMax = 2048;  // 64 MB

    void* take() {
        {
            const std::lock_guard lock(mutex_);
            if (!kept_.empty()) {
                void* memory = kept_.back();
                kept_.pop_back();
                return memory;
            }
        }
        void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return memory;
    }

    void give(void* memory) noexcept {
        {
            const std::lock_guard lock(mutex_);
            if (kept_.size() < kKeptMax) {
                kept_.push_back(memory);  // never grows: room for all was taken at the start
                return;
            }
        }
        std::free(memory);
    }

    size_t kept() {
        const std::lock_guard lock(mutex_);
        return kept_.size();
    }

    SlabStore() { kept_.reserve(kKeptMax); }

  private:
    std::mutex mutex_;
    std::vector<void*> kept_;
};

// Never destroyed: slabs go back from elements destroyed as late as the process's end.
SlabStore& slabStore() {
    static SlabStore& store = *new SlabStore;
    return store;
}

void release(Slab* slab, size_t count) noexcept {
    if (slab->owed.fetch_sub(count, std::memory_order_acq_rel) == count) {
        slab->~Slab();
        slabStore().give(slab);
        slabsInUse.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Places are of any size from kAlign up, so a slab holds at most this many.
constexpr size_t kMostPlaces = (kSlabBytes - kFirstPlace) / kAlign;

// The slab a thread fills: places are handed out in order, and the count is charged for as
// many as the slab could ever hold at once, so that taking a place needs no atomic step; the
// places not handed out are given back with the filling thread's own share when the slab is
// full or the thread ends.
class Filler {
  public:
    ~Filler() { retire(); }

    void* take(size_t size) {
        const size_t need = (size + kAlign - 1) / kAlign * kAlign;
        if (need > kSlabBytes - kFirstPlace) {
            throw std::bad_alloc();
        }
        if (slab_ == nullptr || unused_ == 0 || used_ + need > kSlabBytes) {
            retire();
            start();
        }
        char* place = reinterpret_cast<char*>(slab_) + used_;
        used_ += need;
        --unused_;
        return place;
    }

  private:
    void start() {
        const size_t places = kMostPlaces;
        slab_ = new (slabStore().take()) Slab;
        slab_->owed.store(places + 1, std::memory_order_relaxed);
        slabsInUse.fetch_add(1, std::memory_order_relaxed);
        used_ = kFirstPlace;
        unused_ = places;
    }

    void retire() noexcept {
        if (slab_ != nullptr) {
            release(slab_, unused_ + 1);
            slab_ = nullptr;
        }
    }

    Slab* slab_ = nullptr;
    size_t used_ = 0;
    size_t unused_ = 0;  // places not handed out yet
};

thread_local Filler filler;

}  // namespace

void* ElementPool::Take(size_t size) {
    return filler.take(size);
}

void ElementPool::Give(void* place) noexcept {
    if (place != nullptr) {
        release(slabOf(place), 1);
    }
}

void ElementPool::Returns::Give(void* place) noexcept {
    if (place == nullptr) {
        return;
    }
    Slab* slab = slabOf(place);
    if (slab != slab_) {
        flush();
        slab_ = slab;
    }
    ++count_;
}

void ElementPool::Returns::flush() noexcept {
    if (count_ > 0) {
        release(static_cast<Slab*>(slab_), count_);
        count_ = 0;
    }
}

void PooledText::assign(std::string_view text) {
    if (text.size() > UINT32_MAX) {
        throw std::length_error("text too long");  // documents are addressed by 32-bit positions
    }
    char* data = nullptr;
    const bool onHeap = text.size() > kPooledMax;
    if (!text.empty()) {
        data = onHeap ? new char[text.size()] : static_cast<char*>(ElementPool::Take(text.size()));
        std::memcpy(data, text.data(), text.size());
    }
    clear();  // only now: the text may have been a part of the old one
    data_ = data;
    size_ = static_cast<uint32_t>(text.size());
    onHeap_ = onHeap;
}

void PooledText::clear() noexcept {
    if (onHeap_) {
        delete[] data_;
    } else {
        ElementPool::Give(data_);
    }
    data_ = nullptr;
    size_ = 0;
    onHeap_ = false;
}

void PooledText::GiveBackTo(ElementPool::Returns& returns) noexcept {
    if (!onHeap_ && data_ != nullptr) {
        returns.Give(data_);
        data_ = nullptr;
        size_ = 0;
    }
}

size_t ElementPool::SlabsKept() {
    return slabStore().kept();
}

int64_t ElementPool::SlabsInUse() {
    return slabsInUse.load(std::memory_order_relaxed);
}

}  // namespace qm::markup

#pragma once
// ElementPool: the storage of elements and of their values' texts, taken from slabs. The
// elements of a tree are made together and go together, so a slab of them costs one
// allocation instead of one each, and a tree's elements lie side by side, each with its value,
// for the walks over it. Each thread fills a slab of its own; a slab goes back when its last
// place has gone, whichever thread gives it back. A place freed in a slab is not used again,
// so an element or a value that lives on keeps its whole slab.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

namespace qm::markup {

class ElementPool {
  public:
    static void* Take(size_t size);
    static void Give(void* place) noexcept;
    // Slabs not yet given back, the ones being filled included.
    static int64_t SlabsInUse();
    // Empty slabs kept for the next elements instead of being freed.
    static size_t SlabsKept();

    // Gives back the places of many elements that go together, as a whole tree does: the
    // places of one slab given one after the other are counted off the slab in one step.
    // A slab whose last place was given goes when the run ends, at the latest when this goes.
    class Returns {
      public:
        Returns() = default;
        ~Returns() { flush(); }
        Returns(const Returns&) = delete;
        Returns& operator=(const Returns&) = delete;
        void Give(void* place) noexcept;

      private:
        void flush() noexcept;
        void* slab_ = nullptr;
        size_t count_ = 0;
    };
};

// A text kept in a place of the element pool, as an element's value is: a value costs no
// allocation of its own and goes back with its element's slab. A text too long to share a
// slab well is kept on the heap instead.
class PooledText {
  public:
    static constexpr size_t kPooledMax = 1024;

    PooledText() = default;
    ~PooledText() { clear(); }
    PooledText(const PooledText&) = delete;
    PooledText& operator=(const PooledText&) = delete;

    // The text may be a part of this one.
    void assign(std::string_view text);
    void clear() noexcept;
    // Puts the text's place into a run of places going back, leaving the text empty.
    void GiveBackTo(ElementPool::Returns& returns) noexcept;
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

  private:
    char* data_ = nullptr;
    uint32_t size_ = 0;
    bool onHeap_ = false;
};

// An allocator of places of the element pool, for the small containers an element owns (its
// child queue), so that they lie beside their element and cost no allocation of their own; a
// block too large to share a slab well comes from the heap.
template <typename T>
struct PoolAllocator {
    using value_type = T;

    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) {}  // NOLINT: converting, as allocators are

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        return static_cast<T*>(pooled(bytes) ? ElementPool::Take(bytes) : ::operator new(bytes));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (pooled(n * sizeof(T))) {
            ElementPool::Give(p);
        } else {
            ::operator delete(p);
        }
    }
    friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }

  private:
    static bool pooled(size_t bytes) { return bytes <= PooledText::kPooledMax; }
};

}  // namespace qm::markup

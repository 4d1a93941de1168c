#pragma once
// ElementPool: the storage of elements and of their values' texts, taken from slabs. The
// elements of a tree are made together and go together, so a slab of them costs one
// allocation instead of one each, and a tree's elements lie side by side, each with its value,
// for the walks over it. Each thread fills a slab of its own; a slab goes back when its last
// place has gone, whichever thread gives it back. A place freed in a slab is not used again,
// so an element or a value that lives on keeps its whole slab.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm::markup {

class ElementPool {
  public:
    static void* Take(size_t size);
    static void Give(void* place) noexcept;
    // Slabs not yet given back, the ones being filled included.
    static int64_t SlabsInUse();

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

}  // namespace qm::markup

#pragma once
// ElementPool: the storage of elements, taken from slabs. The elements of a tree are made
// together and go together, so a slab of them costs one allocation instead of one each, and
// a tree's elements lie side by side for the walks over it. Each thread fills a slab of its
// own; a slab goes back when its last element has gone, whichever thread destroys it. A place
// freed in a slab is not used again, so an element that lives on keeps its whole slab.

#include <cstddef>
#include <cstdint>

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

}  // namespace qm::markup

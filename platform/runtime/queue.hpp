#pragma once
// QUEUE: an ordered list of rows addressed by 1-based position, as the programs use it for
// rate-table rows, exception lists and error lists; and the process-wide registry that turns a
// queue into the 32-bit handle a REF field of a packed group holds.

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/runtime/fixed_text.hpp"

namespace qm::rt {

enum class SortOrder { Ascending, Descending };

namespace detail {

template <class V>
concept HasClippedView = requires(const V& v) {
    { v.view() } -> std::convertible_to<std::string_view>;
};

// Texts sort on their clipped value, as space-padded fields compare; everything else by <.
template <class V>
int compareKeys(const V& a, const V& b) {
    if constexpr (HasClippedView<V>) {
        const int c = std::string_view(a.view()).compare(std::string_view(b.view()));
        return (c > 0) - (c < 0);
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        const int c = clipView(std::string_view(a)).compare(clipView(std::string_view(b)));
        return (c > 0) - (c < 0);
    } else {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

}  // namespace detail

// One sort key: how to compare two rows on one column, and in which direction.
template <class T>
struct SortKey {
    std::function<int(const T&, const T&)> compare;  // <0, 0, >0 in ascending sense
    SortOrder order = SortOrder::Ascending;
};

template <class T>
class Queue {
  public:
    using Row = T;

    // A key from an extractor: a pointer to a data member, or anything callable on a row.
    template <class F>
    static SortKey<T> key(F extractor, SortOrder order = SortOrder::Ascending) {
        return SortKey<T>{[ex = std::move(extractor)](const T& a, const T& b) {
                              return detail::compareKeys(std::invoke(ex, a), std::invoke(ex, b));
                          },
                          order};
    }

    size_t count() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // Appends a row. False only when the queue cannot grow (out of memory).
    bool add(T row) {
        try {
            rows_.push_back(std::move(row));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Inserts a row so that it becomes row `position` (1-based); a position past the end
    // appends. Position 0 names no row: nothing is added and the result is false.
    bool add(T row, size_t position) {
        if (position == 0) {
            return false;
        }
        try {
            const size_t at = std::min(position - 1, rows_.size());
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Row `position` (1-based), or null when there is no such row.
    const T* get(size_t position) const { return valid(position) ? &rows_[position - 1] : nullptr; }
    T* get(size_t position) { return valid(position) ? &rows_[position - 1] : nullptr; }

    // 0-based access for loops over the rows; index must be below count().
    const T& atIndex(size_t index) const { return rows_.at(index); }
    T& atIndex(size_t index) { return rows_.at(index); }

    // Replaces row `position`; false when there is no such row.
    bool put(size_t position, T row) {
        if (!valid(position)) {
            return false;
        }
        rows_[position - 1] = std::move(row);
        return true;
    }

    // Deletes row `position`; the rows behind it move up. False when there is no such row.
    bool remove(size_t position) {
        if (!valid(position)) {
            return false;
        }
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1));
        return true;
    }

    // Removes every row; the queue itself stays usable.
    void free() { rows_.clear(); }

    // Stable sort by the keys in order: the first key decides, later keys break ties, and
    // rows equal on every key keep the order in which they were added.
    void sort(std::initializer_list<SortKey<T>> keys) { sort(std::vector<SortKey<T>>(keys)); }
    void sort(const std::vector<SortKey<T>>& keys) {
        std::stable_sort(rows_.begin(), rows_.end(), [&keys](const T& a, const T& b) {
            for (const auto& k : keys) {
                const int c = k.compare(a, b);
                if (c != 0) {
                    return k.order == SortOrder::Ascending ? c < 0 : c > 0;
                }
            }
            return false;
        });
    }

    auto begin() const { return rows_.cbegin(); }
    auto end() const { return rows_.cend(); }

  private:
    bool valid(size_t position) const { return position >= 1 && position <= rows_.size(); }

    std::vector<T> rows_;
};

// ---- Queue handles for REF fields ---------------------------------------------------------

// The handle of a registered queue; 0 never names a queue.
using QueueHandle = int32_t;

namespace detail {
QueueHandle registerQueueObject(void* object, const std::type_info& type);
void* lookupQueueObject(QueueHandle handle, const std::type_info& type);
bool releaseQueueHandle(QueueHandle handle);
}  // namespace detail

// Registers a queue owned by the caller and returns its handle (never 0). The registry does
// not own the queue: the owner releases the handle before the queue goes away. A null queue
// gives 0.
template <class Q>
QueueHandle registerQueue(Q* queue) {
    return queue ? detail::registerQueueObject(queue, typeid(Q)) : 0;
}

// The queue a handle names, or null when the handle is 0, unknown, released or names a queue
// of another type.
template <class Q>
Q* lookupQueue(QueueHandle handle) {
    return static_cast<Q*>(detail::lookupQueueObject(handle, typeid(Q)));
}

// Forgets a handle; false when it named nothing. The handle is not given out again soon: the
// registry counts upwards and skips handles still in use when it wraps.
inline bool releaseQueue(QueueHandle handle) {
    return detail::releaseQueueHandle(handle);
}

// A queue with its handle, for the side that declares and owns a queue it hands to a library
// by REF: registered on construction, released on destruction.
template <class T>
class RegisteredQueue {
  public:
    RegisteredQueue() : handle_(registerQueue(&queue_)) {}
    ~RegisteredQueue() { releaseQueue(handle_); }
    RegisteredQueue(const RegisteredQueue&) = delete;
    RegisteredQueue& operator=(const RegisteredQueue&) = delete;

    QueueHandle handle() const { return handle_; }
    Queue<T>& queue() { return queue_; }
    const Queue<T>& queue() const { return queue_; }

  private:
    Queue<T> queue_;
    QueueHandle handle_;
};

}  // namespace qm::rt

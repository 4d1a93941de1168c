#pragma once
// What a list control shows: the rows of a queue that belongs to the caller, read in place
// (never copied), and the column format that says which field of a row each column shows,
// under which heading and through which picture.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/queue.hpp"
#include "platform/window/types.hpp"
#include "platform/window/value.hpp"

namespace qm::win {

// Rows and fields by 1-based position. Reads must reflect the rows as they are now: a list
// re-reads its source whenever it is shown again.
class ListSource {
  public:
    virtual ~ListSource() = default;
    virtual size_t rows() const = 0;
    // Field `field` of row `row`; an empty value for a row or field that does not exist.
    virtual Value field(size_t row, int field) const = 0;
};

// One column. field 0 shows `constant` in every row (the "+" column between per-piece and
// per-pound prices, or a spacer when the constant is empty).
struct ListColumn {
    int field = 0;
    std::string heading{};  // a '\n' splits a two-line heading
    int width = 40;         // dialog units
    Align align = Align::Left;
    Align headingAlign = Align::Left;
    int indent = 0;          // dialog units
    std::string picture{};   // "@n6.2b", "@s10"; empty shows the field's own text
    std::string constant{};  // for field 0
    // The field of the row that holds the style number of this column's cell (a number of the
    // format's styles); 0: the cell has the list's own look.
    int styleField = 0;
    // The column stands alone on the first line of each row, over the column after it, and
    // ends that line: the other columns make the row's second line. A list with such a column
    // has rows of two lines; the heading over it is its group's.
    bool endsLine = false;
};

// How the cells of one style look, unselected and in the selected row; kNoColour and an empty
// font keep the list's own.
struct ListStyle {
    Font font{};
    Colour text = kNoColour;
    Colour background = kNoColour;
    Colour selectedText = kNoColour;
    Colour selectedBackground = kNoColour;
    friend bool operator==(const ListStyle&, const ListStyle&) = default;
};

// A heading over a run of neighbouring columns.
struct ListGroup {
    std::string heading{};
    int firstColumn = 1;  // 1-based column
    int columns = 1;
};

struct ListFormat {
    std::vector<ListColumn> columns{};
    std::vector<ListGroup> groups{};
    std::vector<ListStyle> styles{};  // style number n is element n - 1
};

// Where the columns of a format stand in the rows of a list: the columns of the last line, in
// order, each with the column that stands over it on the first line, if any.
struct RowLines {
    std::vector<int> columns{};  // 1-based format columns of the last line
    std::vector<int> over{};     // for each: the 1-based format column over it, or 0
    int lines = 1;
    // A group of format columns as the last line has it (its first column and its count
    // there); no columns when none of it stands on the last line.
    ListGroup onLastLine(const ListGroup& g) const;
};
RowLines rowLines(const ListFormat& format);

// ---- Fixed texts as a list source -----------------------------------------------------------

// One text per row, as field 1: the choices of a drop list ("Envelope|Package").
class TextListSource final : public ListSource {
  public:
    explicit TextListSource(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    // The texts between the '|' of a choice list; an empty list has no rows.
    static std::shared_ptr<TextListSource> split(std::string_view choices);

    size_t rows() const override { return texts_.size(); }
    Value field(size_t row, int field) const override;

  private:
    std::vector<std::string> texts_;
};

// ---- A queue as a list source -------------------------------------------------------------

// How one field of a queue row reads as a value.
template <class T>
using FieldReader = std::function<Value(const T&)>;

namespace detail {
template <class M>
Value memberValue(const M& m) {
    if constexpr (std::is_enum_v<M>) {
        return Value(static_cast<std::underlying_type_t<M>>(m));
    } else {
        return Value(m);
    }
}
}  // namespace detail

// A reader for a data member: `field(&Row::price)`.
template <class T, class M>
FieldReader<T> field(M T::*member) {
    return [member](const T& row) { return detail::memberValue(row.*member); };
}

// Reads the caller's queue in place: rows() is the queue's count at every call, so a list
// bound to it follows rows that are added, changed or removed.
template <class T>
class QueueListSource final : public ListSource {
  public:
    QueueListSource(const rt::Queue<T>& queue, std::vector<FieldReader<T>> fields)
        : queue_(&queue), fields_(std::move(fields)) {}

    size_t rows() const override { return queue_->count(); }
    Value field(size_t row, int field) const override {
        const T* r = queue_->get(row);
        if (r == nullptr || field < 1 || static_cast<size_t>(field) > fields_.size()) {
            return Value();
        }
        return fields_[static_cast<size_t>(field - 1)](*r);
    }

  private:
    const rt::Queue<T>* queue_;
    std::vector<FieldReader<T>> fields_;
};

template <class T>
std::shared_ptr<ListSource> queueSource(const rt::Queue<T>& queue,
                                        std::vector<FieldReader<T>> fields) {
    return std::make_shared<QueueListSource<T>>(queue, std::move(fields));
}

}  // namespace qm::win

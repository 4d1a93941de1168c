#pragma once
// The control library's error queue: rows of number and text, newest first. A failing step
// records its own row and the step that wrapped it records another above it, so row 1 names
// the outermost failure and the rows below it the cause.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::hub {

struct ErrorRow {
    int32_t number = 0;
    std::string text;  // at most kTextWidth characters
};

class ErrorQueue {
  public:
    static constexpr size_t kTextWidth = 100;

    void clear() { rows_.clear(); }
    void record(int32_t number, std::string_view text);

    const std::vector<ErrorRow>& rows() const { return rows_; }
    // 0 when empty.
    int32_t lastNumber() const;
    // "Err#" number ":  " text of row 1; blank when empty.
    std::string lastMessage() const;
    // Every row, newest first, one "Err#n:  text" line each ending in CR LF; "There are no
    // Errors." when empty. This is what the error window shows.
    std::string listing() const;

  private:
    std::vector<ErrorRow> rows_;  // rows_[0] is the newest
};

}  // namespace qm::hub

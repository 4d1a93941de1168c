#pragma once
// The value a control holds (an entry's number, a check box's 0 or 1, a spin box's date) or
// that a list reads from a queue field. It is a number or a text, and converts either way with
// the runtime's assignment rules: a text that is not a number reads as 0, a number reads as
// its plain decimal text.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime/fixed_text.hpp"

namespace qm::win {

class Value {
  public:
    Value() : v_(std::string()) {}
    Value(double d) : v_(d) {}  // NOLINT: values convert like the runtime's assignments
    template <std::integral I>
    Value(I i) : v_(static_cast<double>(i)) {}         // NOLINT
    Value(std::string s) : v_(std::move(s)) {}         // NOLINT
    Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT
    Value(const char* s) : v_(std::string(s)) {}       // NOLINT
    template <size_t N>
    Value(const rt::FixedText<N>& t) : v_(t.str()) {}  // NOLINT

    bool isNumber() const { return std::holds_alternative<double>(v_); }
    // The number, or the text read as a number (0 when it is not one).
    double real() const;
    // real() without its fraction (toward zero), saturated to the LONG range.
    int32_t toLong() const;
    // The text, or the number as plain decimal text without trailing zeros.
    std::string text() const;
    // A blank text or a zero number.
    bool empty() const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

  private:
    std::variant<double, std::string> v_;
};

}  // namespace qm::win

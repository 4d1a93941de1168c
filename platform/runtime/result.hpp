#pragma once
// Result<T>: what an internal C++ call returns when it can fail for a reason the caller may
// want to show or log: either the value or a Failure (a code and a text). It is the suite's
// one such type, shaped like C++23's std::expected so that it can give way to it. Calls that
// can only succeed or not (a look-up that finds nothing) keep std::optional; the C boundary
// keeps its completion codes.
//
//   rt::Result<Corpus> readCorpus(const std::string& path) {
//       if (!file) return rt::Failure{.text = "cannot open " + path};
//       return corpus;
//   }
//   if (const auto c = readCorpus(p); c) use(*c); else report(c.failure().text);
//
// Reading the value of a failure (or the failure of a value) is a programming error; it
// ends the program as a failed assertion does, never undefined behaviour.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace qm::rt {

// Why a call failed: a code the caller may branch on (0 when there is only the text) and a
// text for a person.
struct Failure {
    int32_t code = 0;
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    Result(Failure failure)                                                // NOLINT: implicit
        : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(checked(true)); }
    T& value() & { return std::get<0>(checked(true)); }
    T&& value() && { return std::get<0>(std::move(checked(true))); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    const Failure& failure() const { return std::get<1>(checked(false)); }

  private:
    const std::variant<T, Failure>& checked(bool wantValue) const {
        if (ok() != wantValue) {
            std::abort();
        }
        return state_;
    }
    std::variant<T, Failure>& checked(bool wantValue) {
        if (ok() != wantValue) {
            std::abort();
        }
        return state_;
    }

    std::variant<T, Failure> state_;
};

// A call that returns nothing but may fail: Result<void>{} is a success.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}  // NOLINT: implicit

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Failure& failure() const {
        if (ok_) {
            std::abort();
        }
        return failure_;
    }

  private:
    Failure failure_;
    bool ok_ = true;
};

}  // namespace qm::rt

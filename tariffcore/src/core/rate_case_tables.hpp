#pragma once
// Compile-time checks of the engine's tables that change with the rate case, so that a rate
// case added to the list (tariffcore/rate_cases.hpp) fails the build at every table that has
// not been given its row or column, instead of pricing with the rate case before it.
//
// Two shapes, both oldest first:
//   - one row per rate case, from the first the table serves to the newest:
//       static_assert(oneRowEach(kRateCases, &Rules::rateCase), "...");
//   - rows that each hold from their first_rate_case until the next row's, written up to a
//     rate case that must be the newest (the table has been looked at for it):
//       static_assert(stepsUpTo(kRateCases, 28), "...");
//   - a fee given per rate case (or per fee schedule of a run of rate cases) is a PerColumn<N>,
//     which takes exactly N amounts.

#include <array>
#include <cstddef>
#include <iterator>

#include "tariffcore/rate_cases.hpp"

namespace qm::tariff {

template <class Rows, class Row>
constexpr bool oneRowEach(const Rows& rows, int Row::*number,
                          int first = rate_cases::oldest().number) {
    const int newest = rate_cases::newest().number;
    if (std::size(rows) != static_cast<size_t>(newest - first + 1)) {
        return false;
    }
    int expected = first;
    for (const Row& row : rows) {
        if (row.*number != expected++) {
            return false;
        }
    }
    return true;
}

template <class Rows>
constexpr bool stepsUpTo(const Rows& rows, int writtenUpTo) {
    int previous = rate_cases::oldest().number - 1;
    for (const auto& row : rows) {
        if (row.first_rate_case <= previous || row.first_rate_case > writtenUpTo) {
            return false;
        }
        previous = row.first_rate_case;
    }
    return std::size(rows) > 0 && writtenUpTo == rate_cases::newest().number;
}

// N amounts, one per column, oldest first; fewer or more do not compile.
template <size_t N>
struct PerColumn : std::array<double, N> {
    template <class... T>
    requires(sizeof...(T) == N) constexpr PerColumn(T... amounts)
        : std::array<double, N>{static_cast<double>(amounts)...} {}
    // The same amount in every column.
    static constexpr PerColumn filled(double amount) { return PerColumn(amount, Tag{}); }

  private:
    struct Tag {};
    constexpr PerColumn(double amount, Tag) : std::array<double, N>{} { this->fill(amount); }
};

}  // namespace qm::tariff

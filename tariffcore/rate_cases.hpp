#pragma once
// The rate cases the engine knows, oldest first: the one list that the engine, the tables of
// its rate data file, the programs' date choices and the tests derive from. Adding a rate case
// starts with its line here (docs/DESIGN.md, "Adding a rate case").
//
//   rate_cases::find(28)->dateText     // "07-10-2022"
//   rate_cases::newest(1).id           // "RATE027", the one before the newest
//   rate_cases::caption(newest())      // "Jul 2022 Rate"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace qm::tariff::rate_cases {

struct RateCase {
    int number;                 // 14 for RATE014
    std::string_view id;        // "RATE014"
    std::string_view dateText;  // the day it took effect, month-day-year: "01-26-2014"

    // The parts of the effective date, for rt::date(r.month(), r.day(), r.year()).
    constexpr int month() const { return digits(0, 2); }
    constexpr int day() const { return digits(3, 2); }
    constexpr int year() const { return digits(6, 4); }

  private:
    constexpr int digits(size_t at, size_t count) const {
        int n = 0;
        for (const char c : dateText.substr(at, count)) {
            n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -1'000'000;
        }
        return n;
    }
};

inline constexpr RateCase kAll[] = {
    {14, "RATE014", "01-26-2014"}, {15, "RATE015", "09-07-2014"}, {16, "RATE016", "05-31-2015"},
    {17, "RATE017", "01-17-2016"}, {18, "RATE018", "04-10-2016"}, {19, "RATE019", "01-22-2017"},
    {20, "RATE020", "09-03-2017"}, {21, "RATE021", "01-21-2018"}, {22, "RATE022", "01-27-2019"},
    {23, "RATE023", "06-23-2019"}, {24, "RATE024", "01-26-2020"}, {25, "RATE025", "01-24-2021"},
    {26, "RATE026", "08-29-2021"}, {27, "RATE027", "01-09-2022"}, {28, "RATE028", "07-10-2022"},
};

inline constexpr size_t kCount = std::size(kAll);

// A mailing date is rated up to this many days after the newest rate case took effect; a
// later one selects no rate case.
inline constexpr int kDaysRatedAfterNewest = 500;
// The last day rated, from the newest rate case's effective day number.
constexpr int32_t lastRatedDay(int32_t newestEffectiveDate) {
    return newestEffectiveDate + kDaysRatedAfterNewest;
}

constexpr const RateCase& oldest() {
    return kAll[0];
}
// The newest rate case, or the one `back` places before it (below kCount).
constexpr const RateCase& newest(size_t back = 0) {
    return kAll[kCount - 1 - back];
}
// The rate case of that number, or nullptr.
constexpr const RateCase* find(int number) {
    for (const RateCase& r : kAll) {
        if (r.number == number) {
            return &r;
        }
    }
    return nullptr;
}
// The effective-date text of a rate case the list holds; a number it does not hold does not
// compile.
consteval std::string_view dateTextOf(int number) {
    return find(number)->dateText;
}

// The list is what every user of it takes for granted: numbers one apart, each id its number,
// the effective dates real and ascending.
constexpr bool wellFormed() {
    const auto key = [](const RateCase& r) { return (r.year() * 100 + r.month()) * 100 + r.day(); };
    for (size_t i = 0; i < kCount; ++i) {
        const RateCase& r = kAll[i];
        const int n = r.number;
        const bool idOk = r.id.size() == 7 && r.id.substr(0, 4) == "RATE" &&
                          r.id[4] - '0' == n / 100 && r.id[5] - '0' == n / 10 % 10 &&
                          r.id[6] - '0' == n % 10;
        const bool dateOk = r.dateText.size() == 10 && r.dateText[2] == '-' &&
                            r.dateText[5] == '-' && r.month() >= 1 && r.month() <= 12 &&
                            r.day() >= 1 && r.day() <= 31 && r.year() >= 1801;
        if (!idOk || !dateOk) {
            return false;
        }
        if (i > 0 && (n != kAll[i - 1].number + 1 || key(r) <= key(kAll[i - 1]))) {
            return false;
        }
    }
    return true;
}
static_assert(wellFormed(), "rate cases: numbers one apart, ids of their numbers, dates ascending");

// "Jul 2022 Rate": the caption of a choice that stands for the rate case, from its date.
inline std::string caption(const RateCase& r) {
    static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    return std::string(kMonths.substr(static_cast<size_t>(r.month() - 1) * 3, 3)) + " " +
           std::to_string(r.year()) + " Rate";
}

}  // namespace qm::tariff::rate_cases

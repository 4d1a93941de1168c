#pragma once
// The programs' codes on the bridge, the one home of each: a program signs on with its code,
// its peers signal, show and name it by that code, and its settings sections carry it. Two
// programs with one code would take each other's signals and refuse each other's sign-on, so
// the list below is checked for clashes when it compiles.
//
//   bridge.signOn(program_code::kPieceTally, link.handle(), bits);

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qm::common::program_code {

// The maker's other products, known to the bridge's peers by code.
inline constexpr int32_t kFennick = 1;
inline constexpr int32_t kLedgerwise = 3;
inline constexpr int32_t kCrateway = 4;
inline constexpr int32_t kPelmora = 7;
inline constexpr int32_t kHelmsdale = 11;
inline constexpr int32_t kBayforth = 13;
inline constexpr int32_t kPennacott = 14;
inline constexpr int32_t kBalancia = 21;

// The suite's own programs.
inline constexpr int32_t kConcierge = 5;
inline constexpr int32_t kAlmanac = 12;
inline constexpr int32_t kWeighStation = 20;
inline constexpr int32_t kMessageHub = 25;
inline constexpr int32_t kTariffDesk = 1000;
inline constexpr int32_t kOverseasDesk = 1001;
inline constexpr int32_t kSectorDesk = 1002;
inline constexpr int32_t kMassMatch = 1004;
inline constexpr int32_t kPieceTally = 1005;
inline constexpr int32_t kMassReckoner = 1006;
inline constexpr int32_t kUnitSwap = 1007;

// Every code above; a new program's code joins this list.
inline constexpr std::array kAll = {
    kFennick,    kLedgerwise,    kCrateway,   kPelmora,   kHelmsdale,  kBayforth,
    kPennacott,  kBalancia,      kConcierge,  kAlmanac,   kWeighStation, kMessageHub,
    kTariffDesk, kOverseasDesk,  kSectorDesk, kMassMatch, kPieceTally, kMassReckoner,
    kUnitSwap,
};

template <size_t N>
constexpr bool allDistinct(std::array<int32_t, N> codes) {
    std::ranges::sort(codes);
    return std::ranges::adjacent_find(codes) == codes.end();
}
static_assert(allDistinct(kAll), "two programs share one bridge code");

}  // namespace qm::common::program_code

#pragma once
// The shared text helpers of the drivers (the program's cGenLib) and the control characters
// of the scales' protocols.

#include <string>
#include <string_view>

#include "common/gen_lib.hpp"
#include "common/scale_reading.h"

namespace qm::scale {

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr char kEot = 0x04;
inline constexpr char kLf = 0x0A;
inline constexpr char kCr = 0x0D;

const common::cGenLib& genLib();

// Fills the weight fields of a reading from its texts, each through CleanNumber.
void putWeight(SCALEREADING& r, uint8_t formatCode, std::string_view pounds,
               std::string_view ounces, double converted);

}  // namespace qm::scale

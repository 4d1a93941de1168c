/*
 * Checks that allDistinct accepts a list of program codes without repeats and refuses one that
 * holds a code twice, whether side by side or apart.
 */
#include "common/program_codes.hpp"

#include <gtest/gtest.h>

namespace qm::common::program_code {
namespace {

TEST(ProgramCodes, ClashCheckFindsTwoProgramsOnOneCode) {
    EXPECT_TRUE(allDistinct(std::array<int32_t, 3>{kTariffDesk, kSectorDesk, kPieceTally}));
    EXPECT_FALSE(allDistinct(std::array<int32_t, 3>{kTariffDesk, kSectorDesk, kTariffDesk}));
    EXPECT_FALSE(allDistinct(std::array<int32_t, 4>{kUnitSwap, kMassMatch, kFennick, kFennick}));
}

}  // namespace
}  // namespace qm::common::program_code

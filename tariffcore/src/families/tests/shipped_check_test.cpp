// The rate data file shipped with the suite passes the engine's own check: newest rate case,
// and every table a family reads there with rows.

#include <gtest/gtest.h>

#include "tariffcore/tariffcore.h"
#include "testkit/engine_rates.hpp"

namespace qm::tariff {
namespace {

using testkit::ShippedRateData;

TEST_F(ShippedRateData, PassesTheRateCaseCheck) {
    RATECASECHECK c{};
    EXPECT_EQ(TARIFF_CHECKRATECASE(&c), 1) << c.ERRORDIAGSTRING.str();
    EXPECT_EQ(+c.ISTESTRATESUCCESS, 1);
    EXPECT_TRUE(c.ERRORDIAGSTRING.blank()) << c.ERRORDIAGSTRING.str();
    EXPECT_EQ(c.TPSRATECASESTRING.view(), "RATE028");
}

}  // namespace
}  // namespace qm::tariff

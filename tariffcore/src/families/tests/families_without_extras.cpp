// The families' tests look at what a family itself puts into a rating (its postage, its own
// surcharge and discount items); the extra services that the dispatcher adds after the family
// have tests of their own (tariffcore/src/extras/tests). So this program rates without them.

#include <gtest/gtest.h>

#include "tariffcore/src/core/family_registry.hpp"

namespace qm::tariff {
namespace {

class WithoutExtraServices final : public ::testing::Environment {
  public:
    void SetUp() override { previous_ = replaceExtraServicesStep(nullptr); }
    void TearDown() override { replaceExtraServicesStep(previous_); }

  private:
    const ExtraServicesStep* previous_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WithoutExtraServices);

}  // namespace
}  // namespace qm::tariff

// In a test program, a label that names no control of its window fails the running test.

#include <gtest/gtest.h>

#include "platform/window/window.hpp"

namespace qm::testkit {
namespace {

void failTheTest(const std::string& window, const std::string& label) {
    ADD_FAILURE() << "window '" << window << "' has no control " << label;
}

class UnknownLabelsFail final : public ::testing::Environment {
  public:
    void SetUp() override { win::setUnknownLabelHook(failTheTest); }
    void TearDown() override { win::setUnknownLabelHook(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UnknownLabelsFail);

}  // namespace
}  // namespace qm::testkit

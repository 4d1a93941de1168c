/*
 * Checks how a message and its advice are joined into one line of separate sentences.
 */
#include "platform/runtime/sentences.hpp"

#include <gtest/gtest.h>

namespace qm::rt {
namespace {

TEST(Sentences, AMessageAndItsAdviceReadApart) {
    struct Case {
        const char* first;
        const char* second;
        const char* line;
    };
    // A full stop is added when the first part ends without one, but not after '.' or '?'. If
    // either part is empty, the other comes back unchanged, so "Error #20" gains no stop.
    const Case cases[] = {
        {"Error #20: Weight exceeds maximum of 3.5000", "Type a lower weight.",
         "Error #20: Weight exceeds maximum of 3.5000. Type a lower weight."},
        {"Error #3: Bad weight.", "Choose Lbs or Oz.", "Error #3: Bad weight. Choose Lbs or Oz."},
        {"Is it heavy?", "Weigh it.", "Is it heavy? Weigh it."},
        {"Error #20", "", "Error #20"},
        {"", "Type a lower weight.", "Type a lower weight."},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentences(c.first, c.second), c.line) << c.first << " | " << c.second;
    }
}

}  // namespace
}  // namespace qm::rt

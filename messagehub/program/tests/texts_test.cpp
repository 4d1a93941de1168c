// Text commands by their first word, case ignored, and the product tables.
#include <gtest/gtest.h>

#include "messagehub/program/products.hpp"
#include "messagehub/program/text_commands.hpp"

namespace {

struct Recorded : qm::hub::CommandTarget {
    std::string calls;
    void bringToFront() override { calls += "front "; }
    void statsUploadWaiting() override { calls += "stats "; }
    void fileUploadWaiting() override { calls += "file "; }
};

}  // namespace

TEST(TextCommands, TheFirstWordNamesTheCommand) {
    const struct {
        const char* text;
        bool known;
        const char* calls;
    } cases[] = {
        {"SetTopmost", true, "front "},    {"settopmost now please", true, "front "},
        {"StatsUpload", true, "stats "},   {"FILEUPLOAD x", true, "file "},
        {"  StatsUpload", true, "stats "}, {"Set Topmost", false, ""},
        {"StatsUploads", false, ""},       {"", false, ""},
    };
    for (const auto& c : cases) {
        Recorded r;
        EXPECT_EQ(qm::hub::TextCommands(r).take(c.text), c.known) << c.text;
        EXPECT_EQ(r.calls, c.calls) << c.text;
    }
}

TEST(Products, TheTargetedListHasThePromptThenTheNamesInOrder) {
    std::vector<std::string> names;
    std::vector<int32_t> codes;
    for (const auto& p : qm::hub::targetedProductList()) {
        names.push_back(p.name);
        codes.push_back(p.code);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"  < Select Targeted Product >", "Almanac", "Balancia",
                                        "Bayforth", "Concierge", "Crateway", "Fennick", "Helmsdale",
                                        "Ledgerwise", "Pelmora", "Pennacott"}));
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 12, 21, 13, 5, 4, 1, 11, 3, 7, 14}));
}

TEST(Products, ReadableNames) {
    EXPECT_EQ(qm::hub::readableProductCode(999), "All Products");
    EXPECT_EQ(qm::hub::readableProductCode(5), "Concierge");
    EXPECT_EQ(qm::hub::readableProductCode(25), "**Unknown");
}

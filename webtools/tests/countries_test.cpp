// The countries file: built from its text list, read in name order, and edited in place.

#include <gtest/gtest.h>

#include "testkit/temp_folder.hpp"
#include "webtools/overseas/countries.hpp"

namespace qm::webtools::overseas {
namespace {

TEST(Countries, BuiltReadInNameOrderAndEdited) {
    testkit::TempFolder dir;
    const std::string path = dir.file("COU.TPS");
    std::string error;
    ASSERT_TRUE(
        buildCountriesFile(path, "# list\nMexico|MX\n\nCanada|CA\r\nCosta Rica|CR\n", error))
        << error;
    CountriesStore store(path);
    EXPECT_EQ(store.list(),
              (std::vector<Country>{{"Canada", "CA"}, {"Costa Rica", "CR"}, {"Mexico", "MX"}}));
    EXPECT_TRUE(store.add({"Brazil", "BR"}));
    EXPECT_FALSE(store.add({"Canada", "XX"}));  // the name is the key
    EXPECT_FALSE(store.errorText().empty());
    EXPECT_TRUE(store.change("Mexico", {"Mexico", "ME"}));
    EXPECT_TRUE(store.change("Costa Rica", {"Aruba", "AW"}));
    EXPECT_TRUE(store.erase("Canada"));
    EXPECT_FALSE(store.erase("Atlantis"));
    EXPECT_EQ(store.list(),
              (std::vector<Country>{{"Aruba", "AW"}, {"Brazil", "BR"}, {"Mexico", "ME"}}));
}

TEST(Countries, ABadLineOrAMissingFileIsReported) {
    testkit::TempFolder dir;
    std::string error;
    EXPECT_FALSE(buildCountriesFile(dir.file("COU.TPS"), "Canada|CA\nMexico\n", error));
    EXPECT_EQ(error, "line 2: not \"Name|CC\"");
    CountriesStore missing(dir.file("none.TPS"));
    EXPECT_TRUE(missing.list().empty());
    EXPECT_FALSE(missing.errorText().empty());
}

}  // namespace
}  // namespace qm::webtools::overseas

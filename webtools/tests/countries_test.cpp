// The countries file: built from its text list, read in name order, and edited in the
// user's own copy.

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
    const std::string own = dir.file("Private/COU.TPS");
    CountriesStore store({.shipped = path, .own = own});
    const std::vector<Country> shipped{{"Canada", "CA"}, {"Costa Rica", "CR"}, {"Mexico", "MX"}};
    EXPECT_EQ(store.list(), shipped);
    EXPECT_EQ(store.path(), path);
    EXPECT_TRUE(store.add({"Brazil", "BR"}));
    EXPECT_FALSE(store.add({"Canada", "XX"}));  // the name is the key
    EXPECT_EQ(store.errorText(), "Canada is already in the list of countries.");
    EXPECT_FALSE(store.change("Brazil", {"Mexico", "BR"}));
    EXPECT_EQ(store.errorText(), "Mexico is already in the list of countries.");
    EXPECT_EQ(store.list().front(), (Country{"Brazil", "BR"})) << "the renamed row stays";
    EXPECT_TRUE(store.change("Mexico", {"Mexico", "ME"}));
    EXPECT_TRUE(store.change("Costa Rica", {"Aruba", "AW"}));
    EXPECT_TRUE(store.erase("Canada"));
    EXPECT_FALSE(store.erase("Atlantis"));
    EXPECT_EQ(store.list(),
              (std::vector<Country>{{"Aruba", "AW"}, {"Brazil", "BR"}, {"Mexico", "ME"}}));
    // The edits went to the user's copy, made at the first of them; the shipped list is as
    // it was built, and a store on the same files reads the copy.
    EXPECT_EQ(store.path(), own);
    EXPECT_EQ(CountriesStore({.shipped = path}).list(), shipped);
    EXPECT_EQ(CountriesStore({.shipped = path, .own = own}).list(), store.list());
}

TEST(Countries, ABadLineOrAMissingFileIsReported) {
    testkit::TempFolder dir;
    std::string error;
    EXPECT_FALSE(buildCountriesFile(dir.file("COU.TPS"), "Canada|CA\nMexico\n", error));
    EXPECT_EQ(error, "line 2: not \"Name|CC\"");
    CountriesStore missing({.shipped = dir.file("none.TPS")});
    EXPECT_TRUE(missing.list().empty());
    EXPECT_FALSE(missing.errorText().empty());
}

}  // namespace
}  // namespace qm::webtools::overseas

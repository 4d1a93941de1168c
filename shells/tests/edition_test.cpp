// The edition a shell runs as, from the keyword of the product's settings or its sponsor, and
// the title that goes with it.

#include <gtest/gtest.h>

#include <filesystem>

#include "shells/kit/edition.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells {
namespace {

// A row gives the keyword and sponsor as the settings hold them. The keyword matches in either
// case and with trailing blanks, but only for its own shell: the Varnholt keyword leaves Almanac
// at code 0. A known keyword wins over a sponsor, an unknown one falls back to it, and a sponsor
// of blanks counts as none.
TEST(ShellEdition, KeywordOrSponsorChoosesTheEditionAndItsTitle) {
    // Long enough to reach the title's limit: "The Concierge from " takes 19 characters, so 81 of
    // the 150 letters are left in a title of 100.
    const std::string longSponsor(150, 'S');
    struct Case {
        ShellId shell;
        std::string customizedFor;
        std::string sponsoredBy;
        uint8_t code;
        std::string title;
    };
    const Case cases[] = {
        {ShellId::Concierge, "CONCIERGEVARNHOLTVERSION", "", 2, "The Concierge from Varnholt"},
        {ShellId::Concierge, "conciergeKestrelonVersion   ", "", 1, "The Concierge from Kestrelon"},
        {ShellId::Concierge, "ConciergeGrisdaleVersion", "Acme", 3, "The Concierge from Grisdale"},
        {ShellId::Concierge, "", "Acme Mail   ", 0, "The Concierge from Acme Mail"},
        {ShellId::Concierge, "", "     ", 0, "Concierge"},
        {ShellId::Concierge, "ALMANACORVALEVERSION", "", 0, "Concierge"},
        {ShellId::Concierge, "SomethingElse", "Acme", 0, "The Concierge from Acme"},
        {ShellId::Concierge, "", longSponsor, 0,
         ("The Concierge from " + longSponsor).substr(0, 100)},
        {ShellId::Almanac, "almanacorvaleversion", "", 1, "Almanac from Orvale"},
        {ShellId::Almanac, "", "Acme", 0, "The Almanac from Acme"},
        {ShellId::Almanac, "CONCIERGEVARNHOLTVERSION", "", 0, "Almanac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customizedFor + " / " + c.sponsoredBy);
        const ShellConstants& shell = shellConstants(c.shell);
        const Edition e = chooseEdition(shell, c.customizedFor, c.sponsoredBy);
        EXPECT_EQ(e.code, c.code);
        // A keyword's edition drops the sponsor, as the Grisdale row with "Acme" shows. With code
        // 0 the sponsor may stay, since the title is made from it.
        if (e.code != 0) {
            EXPECT_EQ(e.sponsor, "");
        }
        EXPECT_EQ(editionTitle(shell, e), c.title);
    }
}

TEST(ShellEdition, IsReadFromTheProductsStartUpFileAndIsStandardWithoutOne) {
    testkit::TempEnv env;
    const std::string programs = env.path("programs");
    std::filesystem::create_directories(programs + "/Data");
    std::filesystem::create_directories(env.settings());
    testkit::writeFile(env.settings() + "/QMKInstall.Ini",
                       "[Quillmark]\nCONCIERGE707ProgPath=" + programs + "/ConciergeStarter\n");
    // The install settings already name the program, but its Data folder holds no start-up file
    // yet, which gives the standard edition and no failure.
    EXPECT_EQ(readEdition(concierge()).code, 0);
    EXPECT_EQ(editionTitle(concierge(), readEdition(concierge())), "Concierge");

    const std::string startup = programs + "/Data/Concierge707Startup.Mjs";
    testkit::writeFile(startup, "[General_Info]\nSponsoredBy=Harbour Freight\n");
    EXPECT_EQ(editionTitle(concierge(), readEdition(concierge())),
              "The Concierge from Harbour Freight");
    // The same path gets new contents between two calls, so readEdition must read the file again
    // each time. The keyword also has to beat the sponsor when both come from the file.
    testkit::writeFile(startup,
                       "[General_Info]\nCustomizedFor=ConciergeGrisdaleVersion\nSponsoredBy=X\n");
    const Edition e = readEdition(concierge());
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.sponsor, "");
}

}  // namespace
}  // namespace qm::shells

/*
 * Checks the page requests and addresses that are built from the sites, the program's identity and
 * the customer's record, and then how the sites are read from the settings. The page tests share
 * one pair of sites, one customer and one launcher, and compare whole addresses and whole field
 * lists, so a changed name, value or order fails. No page is opened here.
 */
#include <gtest/gtest.h>

#include "common/program_about.hpp"

#include "platform/profile/profile.hpp"
#include "shells/links/support_pages.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells {
namespace {

const SupportSites kSites{.makerSite = "www.maker.example", .supportPortal = "help.maker.example"};

// Some values are chosen to be changed on the way into a form: the company's trailing blanks are
// dropped, and the ZIP code "30060-1234" is sent as "300601234".
GCI customer() {
    GCI g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = GCI::kSize;
    g.COMPANY = "Acme Mailers   ";
    g.ADD1 = "1 Main St";
    g.ADD2 = "Suite 4";
    g.CITY = "Marietta";
    g.STATE = "GA";
    g.ZIP = "30060-1234";
    g.DANDBNO = "123456789";
    g.CONTACT = "Pat O'Neil";
    g.PHONE = "770-555-0100";
    g.EXTENSION = "12";
    g.FAX = "770-555-0101";
    g.EMAILADDRESS = "pat@acme.example";
    return g;
}

// The program folder is 65 characters long, 5 for "/opt/" and 60 more, so that it exceeds the 50
// that the question form sends.
LinkIdentity launcher() {
    return {.productName = "Almanac",
            .versionKey = "ALMANACBuildVersion",
            .version = "20.22.07",
            .buildNumber = 10,
            .productLevel = 24,
            .dataFolder = "/srv/quillmark/Data",
            .programFolder = std::string("/opt/") + std::string(60, 'p'),
            .systemVersion = "Linux 6.1"};
}

// The build number is padded to at least two digits, so 5 gives ".05" while 123 stays as it is,
// and blanks after the version are dropped before the two are joined. The ZIP code keeps its
// digits only, 20 at most: 25 sevens come back as 20.
TEST(SupportPages, VersionTextAndZipDigits) {
    struct Case {
        std::string version;
        int32_t build;
        std::string text;
    };
    for (const Case& c : {Case{"20.22.07", 10, "20.22.07.10"}, Case{"20.22.07", 5, "20.22.07.05"},
                          Case{"20.22.07  ", 123, "20.22.07.123"}}) {
        EXPECT_EQ(versionText(c.version, c.build), c.text) << c.build;
    }
    struct Zip {
        std::string zip;
        std::string digits;
    };
    for (const Zip& z : {Zip{"30060-1234", "300601234"}, Zip{"AB CD ", ""},
                         Zip{std::string(25, '7'), std::string(20, '7')}, Zip{"", ""}}) {
        EXPECT_EQ(zipDigits(z.zip), z.digits) << z.zip;
    }
}

TEST(SupportPages, QuestionFormCarriesTheCustomerAndTheProgramInOrder) {
    const PageRequest page = questionFormPage(kSites, launcher(), customer());
    EXPECT_EQ(page.address, "https://help.maker.example/cgi-bin/quillmark.cfg/php/enduser/ask.php");
    EXPECT_EQ(page.form, "_main");
    EXPECT_EQ(page.loadLimit, kPageLimit);
    // The vectors are compared element by element, so the order of the fields counts as well as
    // their names and values.
    const std::vector<FormField> expected = {
        {"p_icf_11", "Pat O'Neil"},
        {"p_icf_9", "Acme Mailers"},
        {"p_userid", "pat@acme.example"},
        {"p_icf_15", "1 Main St"},
        {"p_icf_24", "Suite 4"},
        {"p_icf_16", "Marietta"},
        {"p_icf_17", "GA"},
        {"p_icf_18", "300601234"},
        {"p_icf_19", "123456789"},
        {"p_icf_10",
         "20.22.07.10 (Quillmark 1.0.0, built " + std::string(common::suiteBuildDate()) + ")"},
        {"p_icf_20", "770-555-0101"},
        {"p_icf_2", "770-555-0100"},
        {"p_icf_25", "12"},
        {"p_prod_lvl1", "24"},
        {"p_icf_22", "/srv/quillmark/Data"},
        {"p_icf_23", ("/opt/" + std::string(60, 'p')).substr(0, 50)},
        {"p_icf_14", "10"},
        {"p_icf_26", "Linux 6.1"}};
    EXPECT_EQ(page.fields, expected);
}

// A blank record still yields all three fields, each with an empty value, rather than a shorter
// list. The last check fills the first field from a real customer, to show that the blanks come
// from the record.
TEST(SupportPages, BlankCustomerGivesBlankFields) {
    const PageRequest page = remoteSupportPage(kSites, GCI{});
    EXPECT_EQ(page.address, "https://www.maker.example/support/gotoassist");
    EXPECT_EQ(page.form, "QuestionEntry");
    EXPECT_EQ(page.loadLimit, kRemoteSupportLimit);
    const std::vector<FormField> expected = {{"Name_Full", ""}, {"CompanyName", ""}, {"Email", ""}};
    EXPECT_EQ(page.fields, expected);
    EXPECT_EQ(remoteSupportPage(kSites, customer()).fields.at(0).value, "Pat O'Neil");
}

TEST(SupportPages, PagesWithoutForms) {
    const PageRequest latest = latestVersionPage(kSites, launcher());
    EXPECT_EQ(latest.address,
              "https://www.maker.example/LatestVersion/LatestVersionForQMKProducts.asp?"
              "ALMANACBuildVersion=20.22.07.10");
    EXPECT_TRUE(latest.form.empty());
    EXPECT_TRUE(latest.fields.empty());
    // The product level 24 of the launcher appears as p_prod_lvl1, and the "~any~" choices are
    // percent-encoded as "%7Eany%7E".
    EXPECT_EQ(knowledgeBaseAddress(kSites, launcher()),
              "https://help.maker.example/cgi-bin/quillmark.cfg/php/enduser/std_alp.php?p_lva=&"
              "p_li=&p_page=1&p_prod_lvl1=24&p_prod_lvl2=%7Eany%7E&p_cat_lvl1=%7Eany%7E&"
              "p_search_text=&p_new_search=1&p_search_type=3&p_sort_by=dflt");
}

TEST(SupportSites, AddressesKeepANamedSchemeElseHttps) {
    struct Case {
        std::string host;
        std::string path;
        std::string address;
    };
    for (const Case& c : {Case{"www.a.example", "/x", "https://www.a.example/x"},
                          Case{"www.a.example/", "/x", "https://www.a.example/x"},
                          Case{"http://127.0.0.1:8080", "/x?a=1", "http://127.0.0.1:8080/x?a=1"},
                          Case{"HTTPS://B.example", "/", "HTTPS://B.example/"}}) {
        EXPECT_EQ(webAddress(c.host, c.path), c.address) << c.host;
    }
}

TEST(SupportSites, SettingsWithDefaults) {
    testkit::TempEnv env;
    SupportSites sites = readSupportSites();
    EXPECT_EQ(sites.makerSite, kDefaultMakerSite);
    EXPECT_EQ(sites.supportPortal, kDefaultSupportPortal);
    EXPECT_FALSE(sites.systemBrowser);

    const std::string file = profile::joinPath(profile::QMINI_GETQMFOLDER(), kSupportSitesFile);
    // The three values cover three rules: blanks around a site are trimmed, a site of blanks only
    // counts as not set and gives the default, and "SYSTEM" in capitals turns the system browser
    // on.
    profile::QMINI_PUT({.section = kSupportSitesSection, .key = "MakerSite", .file = file},
                       "  maker.test ");
    profile::QMINI_PUT({.section = kSupportSitesSection, .key = "SupportPortal", .file = file},
                       " ");
    profile::QMINI_PUT({.section = kSupportSitesSection, .key = "SupportBrowser", .file = file},
                       "SYSTEM");
    // The structure holds the values of the moment it was read, so the settings just written show
    // only after another read.
    sites = readSupportSites();
    EXPECT_EQ(sites.makerSite, "maker.test");
    EXPECT_EQ(sites.supportPortal, kDefaultSupportPortal);
    EXPECT_TRUE(sites.systemBrowser);
}

}  // namespace
}  // namespace qm::shells

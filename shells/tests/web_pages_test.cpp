// The addresses of the shells' web pages: the hosts from the settings (https unless a host
// names its scheme, a blank one falling back to the built-in host), the paths by shell and
// edition, no scale maker's page in the standard edition, and the maker's site the same as
// the support pages'.

#include <gtest/gtest.h>

#include "shells/kit/web_pages.hpp"
#include "shells/links/support_sites.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells {
namespace {

TEST(WebPages, HostsComeFromTheSettingsAndPathsFromShellAndEdition) {
    testkit::TempFolder folder;
    const std::string ini = folder.file("CoreData707.ini");
    testkit::writeFile(
        ini,
        "[WebSites]\nMakerSite=http://intranet.example/qm/\nPartnerSite=partner.test\n"
        "NimbrelSite=   \n");
    const WebPages pages(ini);
    struct Case {
        ShellId shell;
        uint8_t edition;
        Page page;
        std::string address;
    };
    const Case cases[] = {
        {ShellId::Concierge, 0, Page::MakerHome, "http://intranet.example/qm/"},
        {ShellId::Concierge, 0, Page::Suggestion, "http://intranet.example/qm/MakeSuggestions"},
        {ShellId::Almanac, 0, Page::Suggestion, "http://intranet.example/qm/MakeSuggestions/"},
        {ShellId::Almanac, 1, Page::Crateway, "https://partner.test/prodserv/qm/crateway.asp"},
        {ShellId::Almanac, 0, Page::Crateway, "http://intranet.example/qm/crateway/"},
        {ShellId::Concierge, 1, Page::Crateway, "http://intranet.example/qm/crateway"},
        {ShellId::Concierge, 0, Page::Nimbrel, "https://www.nimbrel.example/"},
        {ShellId::Concierge, 0, Page::ScaleMaker, ""},
        {ShellId::Concierge, 1, Page::ScaleMaker, "https://www.kestrelon.example/"},
        {ShellId::Almanac, 1, Page::ScaleMaker, ""},
        {ShellId::Almanac, 0, Page::Product, ""},
        {ShellId::Concierge, 0, Page::PostalSite, "https://www.usps.com/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(pages.address(shellConstants(c.shell), c.edition, c.page), c.address);
    }
    EXPECT_EQ(WebPages().host(Site::Maker), "https://www.quillmark.example");
}

TEST(WebPages, TheMakersSiteIsTheOneTheSupportPagesUse) {
    testkit::TempFolder folder;
    const std::string ini = folder.file("CoreData707.ini");
    for (const std::string settings : {"", "[WebSites]\nMakerSite=  maker.test \n",
                                       "[WebSites]\nMakerSite=http://x.test/qm/\n"}) {
        SCOPED_TRACE(settings);
        testkit::writeFile(ini, settings + "[Other]\nKey=1\n");
        const std::string support = webAddress(readSupportSites(ini).makerSite, "/Learning");
        EXPECT_EQ(WebPages(ini).address(concierge(), 0, Page::Learning), support);
        EXPECT_EQ(support.find(' '), std::string::npos);
    }
}

}  // namespace
}  // namespace qm::shells

/*
 * Turns a page, a shell and an edition into a full web address by way of two tables. address()
 * takes the first fitting row of kPages and joins its fixed path to the result of host(), which
 * finds the site's row in kSites and lets the settings file replace the built-in host. The scale
 * maker's page goes another way: its site comes from the edition's row. The object keeps only the
 * settings file's path, so the host is worked out again for each address.
 */
#include "shells/kit/web_pages.hpp"

#include <optional>

#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "shells/links/support_sites.hpp"

namespace qm::shells {

namespace {

struct SiteRow {
    Site site;
    std::string_view key;
    std::string_view host;
};

// Stand-in hosts of this installation; the postal service's are its own. The maker's site is
// the one the support pages use.
constexpr SiteRow kSites[] = {
    {Site::Maker, kMakerSiteKey, kDefaultMakerSite},
    {Site::Partner, "PartnerSite", "www.orvale.example"},
    {Site::Postal, "PostalSite", "www.usps.com"},
    {Site::PostalSupplies, "PostalSuppliesSite", "store.usps.com"},
    {Site::Kestrelon, "KestrelonSite", "www.kestrelon.example"},
    {Site::Varnholt, "VarnholtSite", "www.varnholt.example"},
    {Site::Grisdale, "GrisdaleSite", "www.grisdale.example"},
    {Site::Nimbrel, "NimbrelSite", "www.nimbrel.example"},
};

struct PageRow {
    Page page;
    std::optional<ShellId> shell;  // none: both shells
    int edition = -1;              // -1: every edition
    Site site = Site::Maker;
    // Has to begin with '/', because host() returns its address without one at the end.
    std::string_view path;
};

// The first row that fits the shell and the edition gives the address, so the rows of one
// edition stand before the general ones.
constexpr PageRow kPages[] = {
    {Page::MakerHome, {}, -1, Site::Maker, "/"},
    {Page::Product, ShellId::Concierge, -1, Site::Maker, "/Concierge"},
    {Page::SoftwareUpdate, ShellId::Concierge, -1, Site::Maker, "/softwareupdates/Concierge.asp"},
    {Page::SoftwareUpdate, ShellId::Almanac, -1, Site::Maker, "/softwareupdates/almanac.asp"},
    {Page::Suggestion, ShellId::Concierge, -1, Site::Maker, "/MakeSuggestions"},
    {Page::Suggestion, ShellId::Almanac, -1, Site::Maker, "/MakeSuggestions/"},
    {Page::Learning, {}, -1, Site::Maker, "/Learning"},
    {Page::Crateway, ShellId::Almanac, 1, Site::Partner, "/prodserv/qm/crateway.asp"},
    {Page::Crateway, ShellId::Concierge, -1, Site::Maker, "/crateway"},
    {Page::Crateway, ShellId::Almanac, -1, Site::Maker, "/crateway/"},
    {Page::Ledgerwise, ShellId::Almanac, 1, Site::Partner, "/prodserv/qm/ledgerwise.asp"},
    {Page::Ledgerwise, {}, -1, Site::Maker, "/ledgerwise"},
    {Page::Bayforth, ShellId::Almanac, 1, Site::Partner, "/prodserv/qm/bayforth.asp"},
    {Page::Bayforth, {}, -1, Site::Maker, "/bayforth"},
    {Page::Orrinda, {}, -1, Site::Maker, "/Products/Orrinda"},
    {Page::Labelcraft, ShellId::Almanac, -1, Site::Partner, "/prodserv/software/labelcraft.asp"},
    {Page::Routewell, ShellId::Almanac, -1, Site::Partner,
     "/prodserv/software/routewell2010/index.asp"},
    {Page::PostalSite, {}, -1, Site::Postal, "/"},
    {Page::PostalSupplies, {}, -1, Site::PostalSupplies, "/"},
    {Page::Nimbrel, ShellId::Concierge, -1, Site::Nimbrel, "/"},
};

// A site without a row of its own gets the first row, so the maker's row has to stay at the top of
// the table.
const SiteRow& siteRow(Site site) {
    for (const SiteRow& r : kSites) {
        if (r.site == site) {
            return r;
        }
    }
    return kSites[0];
}

// An unset shell or a negative edition in the row matches any value, so several rows can fit one
// request and their order decides.
bool fits(const PageRow& r, const ShellConstants& shell, uint8_t edition, Page page) {
    return r.page == page && (!r.shell || *r.shell == shell.id) &&
           (r.edition < 0 || r.edition == edition);
}

}  // namespace

WebPages::WebPages(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

std::string_view WebPages::key(Site site) {
    return siteRow(site).key;
}

std::string WebPages::host(Site site) const {
    const SiteRow& row = siteRow(site);
    // Without a settings file the settings are not asked at all and the built-in host is used.
    const std::string h = settingsFile_.empty() ? std::string(row.host)
                                                : siteSetting(settingsFile_, row.key, row.host);
    std::string address = webAddress(h, "");
    while (address.ends_with('/')) {
        address.pop_back();
    }
    return address;
}

std::string WebPages::address(const ShellConstants& shell, uint8_t edition, Page page) const {
    if (page == Page::ScaleMaker) {
        const EditionRow* row = editionRow(shell, edition);
        // An edition without a row, or whose row has no site caption, has no scale maker's page.
        // The '/' added here matches the "/" path of the other home pages.
        return row == nullptr || row->siteCaption.empty() ? std::string() : host(row->site) + "/";
    }
    // Almanac in edition 1 asking for Page::Ledgerwise stops at the partner's row. In edition 0
    // that row fails on the edition, and the general row gives "/ledgerwise" on the maker's site.
    // With the two rows swapped the partner's would never be reached.
    for (const PageRow& r : kPages) {
        if (fits(r, shell, edition, page)) {
            return host(r.site) + std::string(r.path);
        }
    }
    return {};
}

}  // namespace qm::shells

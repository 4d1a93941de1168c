#pragma once
// The web pages a shell opens: each page's site and fixed path, by shell and edition (the
// Orvale edition of Almanac sends the maker's products to the partner's site), and the hosts
// of the sites, which are settings (section "WebSites" of CoreData707.ini in the settings
// folder, one key per site: MakerSite, PartnerSite, ...; a blank or missing key gives the
// built-in host). A host without a scheme is reached over https.
//
//   WebPages pages(coreSettingsFile);
//   pages.address(almanac(), 1, Page::Crateway);
//   // "https://www.orvale.example/prodserv/qm/crateway.asp"

#include <cstdint>
#include <string>
#include <string_view>

#include "shells/kit/shell_constants.hpp"
#include "shells/links/support_sites.hpp"

namespace qm::shells {

enum class Page {
    MakerHome,
    Product,
    SoftwareUpdate,
    Suggestion,
    Learning,
    Crateway,
    Ledgerwise,
    Bayforth,
    Orrinda,
    Labelcraft,
    Routewell,
    PostalSite,
    PostalSupplies,
    ScaleMaker,
    Nimbrel,
};

class WebPages {
  public:
    static constexpr std::string_view kSection = kSupportSitesSection;

    // settingsFile: the INI that may name other hosts; empty for the defaults alone.
    explicit WebPages(std::string settingsFile = {});

    // "https://..." without a trailing '/'.
    std::string host(Site site) const;
    // The page's full address for the shell in that edition; empty where the shell has no
    // such page (the scale maker's site in the standard edition).
    std::string address(const ShellConstants& shell, uint8_t edition, Page page) const;

    static std::string_view key(Site site);

  private:
    std::string settingsFile_;
};

}  // namespace qm::shells

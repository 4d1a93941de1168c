#pragma once
// The hosts of the maker's web site and support portal, and whether the support pages open in
// a window of the program (filled in) or in the system's browser (unfilled). They are settings
// of section "WebSites" in CoreData707.ini in the settings folder:
//
//   [WebSites]
//   MakerSite=www.quillmark.example
//   SupportPortal=support.quillmark.example
//   SupportBrowser=Window            ; or System
//
// A host without a scheme is reached over https; one that names its scheme keeps it.

#include <string>
#include <string_view>

namespace qm::shells {

struct SupportSites {
    std::string makerSite{};
    std::string supportPortal{};
    bool systemBrowser = false;
};

inline constexpr std::string_view kSupportSitesFile = "CoreData707.ini";
inline constexpr std::string_view kSupportSitesSection = "WebSites";
// The maker's site also serves the shells' other pages (shells/kit/web_pages.hpp), so its key
// and default are the same there.
inline constexpr std::string_view kMakerSiteKey = "MakerSite";
inline constexpr std::string_view kDefaultMakerSite = "www.quillmark.example";
inline constexpr std::string_view kDefaultSupportPortal = "support.quillmark.example";

// A key of section WebSites in that file without the blanks around it; dflt when it is missing
// or blank. Every reader of the section reads through this.
std::string siteSetting(const std::string& file, std::string_view key, std::string_view dflt);

// The settings as stored in that file, with the defaults above for what is missing or blank.
SupportSites readSupportSites(const std::string& file);
// The same from CoreData707.ini in the settings folder.
SupportSites readSupportSites();

// The address of a path on a host: "https://" + host + path unless the host names a scheme;
// a trailing '/' of the host is not doubled.
std::string webAddress(std::string_view host, std::string_view path);

}  // namespace qm::shells

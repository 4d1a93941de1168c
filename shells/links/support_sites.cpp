/*
 * Reads the web site settings and joins a host and a path into an address. Both forms of
 * readSupportSites go through siteSetting for each key, so missing and blank values fall back
 * alike.
 */
#include "shells/links/support_sites.hpp"

#include <algorithm>
#include <cctype>

#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::shells {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string siteSetting(const std::string& file, std::string_view key, std::string_view dflt) {
    std::string value = rt::clip(
        profile::QMINI_GET({.section = kSupportSitesSection, .key = key, .file = file}, dflt));
    // The clip above took the trailing blanks; this takes the leading ones. A value of blanks
    // alone ends up empty and yields dflt.
    const auto first = value.find_first_not_of(' ');
    value.erase(0, first == std::string::npos ? value.size() : first);
    return value.empty() ? std::string(dflt) : value;
}

SupportSites readSupportSites(const std::string& file) {
    return {.makerSite = siteSetting(file, kMakerSiteKey, kDefaultMakerSite),
            .supportPortal = siteSetting(file, "SupportPortal", kDefaultSupportPortal),
            .systemBrowser = lower(siteSetting(file, "SupportBrowser", "Window")) == "system"};
}

SupportSites readSupportSites() {
    return readSupportSites(profile::joinPath(profile::QMINI_GETQMFOLDER(), kSupportSitesFile));
}

std::string webAddress(std::string_view host, std::string_view path) {
    std::string address = lower(host).find("://") == std::string::npos
                              ? "https://" + std::string(host)
                              : std::string(host);
    if (!address.empty() && address.back() == '/' && path.starts_with('/')) {
        address.pop_back();
    }
    return address + std::string(path);
}

}  // namespace qm::shells

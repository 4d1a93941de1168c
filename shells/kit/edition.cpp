/*
 * Turns the product's settings into an edition and the edition into a title. The choice gives
 * either a keyword's code or a sponsor, so the title has one source: the edition's row, the
 * sponsor or the plain product name.
 */
#include "shells/kit/edition.hpp"

#include "common/ini_helper.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::shells {

namespace {

constexpr std::string_view kSection = "General_Info";
constexpr size_t kTitleChars = 100;
constexpr size_t kSponsorChars = 200;

}  // namespace

Edition chooseEdition(const ShellConstants& c, std::string_view customizedFor,
                      std::string_view sponsoredBy) {
    const std::string wanted = rt::upper(rt::clip(customizedFor));
    for (const EditionRow& e : c.editions) {
        if (wanted == e.keyword) {
            return {.code = e.code};
        }
    }
    // The cut to 200 characters comes before the clip, so blanks that the cut leaves at the end
    // are removed too.
    return {.sponsor = rt::clip(sponsoredBy.substr(0, kSponsorChars))};
}

Edition readEdition(const ShellConstants& c) {
    common::cIniHelper ini;
    ini.Init(c.programCode, 0);
    const std::string customizedFor = ini.Get(kSection, "CustomizedFor").str();
    if (chooseEdition(c, customizedFor, "").code != 0) {
        return chooseEdition(c, customizedFor, "");
    }
    return chooseEdition(c, customizedFor, ini.Get(kSection, "SponsoredBy").str());
}

std::string editionTitle(const ShellConstants& c, const Edition& e) {
    std::string title(c.productName);
    // No row carries code 0, so the standard edition gets nullptr here and goes on to the sponsor.
    if (const EditionRow* row = editionRow(c, e.code); row != nullptr) {
        title = row->title;
    } else if (e.code == 0 && !e.sponsor.empty()) {
        title = std::string(c.sponsorTitle) + e.sponsor;
    }
    return title.substr(0, kTitleChars);
}

}  // namespace qm::shells

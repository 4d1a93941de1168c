#pragma once
// The maker's support pages that the shells and launchers open, with the customer's details
// for the forms that take them: remote support (its form "QuestionEntry"), the latest-version
// page, the knowledge base (no form) and the question form ("_main").
//
//   PageRequest page = questionFormPage(sites, identity, customerDetails);
//   viewer.show(page);

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "shells/links/page_viewer.hpp"
#include "shells/links/support_sites.hpp"
#include "tether/tether.h"

namespace qm::shells {

// Who opens the pages: the shell's or launcher's own values.
struct LinkIdentity {
    std::string productName{};  // "Concierge", "Almanac": captions and the user's guide
    std::string versionKey{};   // the latest-version page's product key
    std::string version{};      // "20.22.07"
    int32_t buildNumber = 0;    // 10
    int32_t productLevel = 0;   // the support portal's product level (the launchers')
    std::string dataFolder{};   // the product data folder
    std::string programFolder{};
    std::string systemVersion{};  // the system's version text, sent with a question
};

inline constexpr std::chrono::milliseconds kRemoteSupportLimit{30000};
inline constexpr std::chrono::milliseconds kPageLimit{10000};

// The version, "." and the build number with at least two digits: "20.22.07.10".
std::string versionText(std::string_view version, int32_t buildNumber);
// The digits of a ZIP Code in order, the rest dropped, at most 20.
std::string zipDigits(std::string_view zip);

PageRequest remoteSupportPage(const SupportSites& sites, const GCI& customer);
PageRequest latestVersionPage(const SupportSites& sites, const LinkIdentity& identity);
// Opened in the system's browser: it takes nothing of the customer's.
std::string knowledgeBaseAddress(const SupportSites& sites, const LinkIdentity& identity);
PageRequest questionFormPage(const SupportSites& sites, const LinkIdentity& identity,
                             const GCI& customer);

}  // namespace qm::shells

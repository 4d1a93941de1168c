/*
 * Builds the requests for the support pages from the site settings, the identity of the calling
 * program and the customer's details. Nothing is opened here: three functions return a PageRequest
 * for a viewer or browser, and the knowledge base returns a bare address. A request without a form
 * has nothing to fill in, so only remote support and the question form carry customer data.
 */
#include "shells/links/support_pages.hpp"

#include <cstdio>

#include "common/program_about.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::shells {

namespace {

constexpr std::string_view kRemoteSupportPath = "/support/gotoassist";
// Ends in "?" because latestVersionPage appends "key=version" directly.
constexpr std::string_view kLatestVersionPath = "/LatestVersion/LatestVersionForQMKProducts.asp?";
// Ends in "p_prod_lvl1=" so that the product level follows at once; the tail then begins with "&".
// The order of the three parts matters.
constexpr std::string_view kKnowledgeBasePath =
    "/cgi-bin/quillmark.cfg/php/enduser/std_alp.php?p_lva=&p_li=&p_page=1&p_prod_lvl1=";
constexpr std::string_view kKnowledgeBaseTail =
    "&p_prod_lvl2=%7Eany%7E&p_cat_lvl1=%7Eany%7E&p_search_text=&p_new_search=1"
    "&p_search_type=3&p_sort_by=dflt";
constexpr std::string_view kQuestionFormPath = "/cgi-bin/quillmark.cfg/php/enduser/ask.php";

constexpr size_t kFolderChars = 50;
constexpr size_t kSystemVersionChars = 120;
constexpr size_t kZipDigits = 20;

std::string cut(std::string_view text, size_t width) {
    // Cuts before clipping, so blanks that the cut leaves at the end go too: if the 50th character
    // is a blank, the result has 49 or fewer.
    return rt::clip(text.substr(0, std::min(text.size(), width)));
}

}  // namespace

std::string versionText(std::string_view version, int32_t buildNumber) {
    char build[16];
    // The width is a minimum: 7 gives "07" and 123 stays "123". The longest int32_t takes 11
    // characters and the terminator, which fits in 16.
    std::snprintf(build, sizeof build, "%02d", buildNumber);
    return rt::clip(version) + "." + build;
}

std::string zipDigits(std::string_view zip) {
    std::string digits;
    for (const char c : rt::clipView(zip)) {
        // "12345-6789" gives "123456789". Digits past the limit are dropped, not reported.
        if (c >= '0' && c <= '9' && digits.size() < kZipDigits) {
            digits.push_back(c);
        }
    }
    return digits;
}

PageRequest remoteSupportPage(const SupportSites& sites, const GCI& customer) {
    return {.caption = "Join a Support Session",
            .address = webAddress(sites.makerSite, kRemoteSupportPath),
            .form = "QuestionEntry",
            .fields = {{"Name_Full", customer.CONTACT.str()},
                       {"CompanyName", customer.COMPANY.str()},
                       {"Email", customer.EMAILADDRESS.str()}},
            .loadLimit = kRemoteSupportLimit};
}

PageRequest latestVersionPage(const SupportSites& sites, const LinkIdentity& identity) {
    const std::string query =
        rt::clip(identity.versionKey) + "=" + versionText(identity.version, identity.buildNumber);
    return {.caption = "Check for Updates",
            .address = webAddress(sites.makerSite, std::string(kLatestVersionPath) + query),
            .loadLimit = kPageLimit};
}

std::string knowledgeBaseAddress(const SupportSites& sites, const LinkIdentity& identity) {
    // Product level 5 gives "p_prod_lvl1=5&p_prod_lvl2=" and so on.
    return webAddress(sites.supportPortal, std::string(kKnowledgeBasePath) +
                                               std::to_string(identity.productLevel) +
                                               std::string(kKnowledgeBaseTail));
}

PageRequest questionFormPage(const SupportSites& sites, const LinkIdentity& identity,
                             const GCI& customer) {
    // Pairs a field name of the web form with its value, so a name must match the page's form to
    // be filled. The build number goes out twice: inside the version text and alone in p_icf_14.
    // Folders and the system's version are cut to their limits, and the ZIP Code is reduced to
    // digits.
    return {.caption = "Submit a Question Online",
            .address = webAddress(sites.supportPortal, kQuestionFormPath),
            .form = "_main",
            .fields = {{"p_icf_11", customer.CONTACT.str()},
                       {"p_icf_9", customer.COMPANY.str()},
                       {"p_userid", customer.EMAILADDRESS.str()},
                       {"p_icf_15", customer.ADD1.str()},
                       {"p_icf_24", customer.ADD2.str()},
                       {"p_icf_16", customer.CITY.str()},
                       {"p_icf_17", customer.STATE.str()},
                       {"p_icf_18", zipDigits(customer.ZIP.view())},
                       {"p_icf_19", customer.DANDBNO.str()},
                       // The product's version, and beside it the number of the whole build.
                       {"p_icf_10", versionText(identity.version, identity.buildNumber) + " (" +
                                        common::suiteBuild() + ")"},
                       {"p_icf_20", customer.FAX.str()},
                       {"p_icf_2", customer.PHONE.str()},
                       {"p_icf_25", customer.EXTENSION.str()},
                       {"p_prod_lvl1", std::to_string(identity.productLevel)},
                       {"p_icf_22", cut(identity.dataFolder, kFolderChars)},
                       {"p_icf_23", cut(identity.programFolder, kFolderChars)},
                       {"p_icf_14", std::to_string(identity.buildNumber)},
                       {"p_icf_26", cut(identity.systemVersion, kSystemVersionChars)}},
            .loadLimit = kPageLimit};
}

}  // namespace qm::shells

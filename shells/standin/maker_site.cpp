/*
 * Answers requests for the maker's site from a fixed table of small pages. startMakerSite() gives
 * the server a handler that passes each request to makerSitePage(), which looks its path up in the
 * table and wraps the entry's title and form with html(). Nothing is changed while serving, so
 * requests share no state that would need a lock.
 */
#include "shells/standin/maker_site.hpp"

#include <string_view>

namespace qm::shells::standin {

namespace {

struct SitePage {
    std::string_view path;
    std::string_view title;
    std::string_view form;  // the form the shells fill, with its fields; empty: none
};

// The paths the shells and launchers open (their queries are the items' own affair).
constexpr SitePage kPages[] = {
    {"/", "Quillmark", ""},
    {"/Concierge", "Concierge", ""},
    {"/LatestVersion/LatestVersionForQMKProducts.asp", "Latest Version", ""},
    {"/softwareupdates/Concierge.asp", "Concierge Software Updates", ""},
    {"/softwareupdates/almanac.asp", "Almanac Software Updates", ""},
    {"/MakeSuggestions", "Make a Suggestion", ""},
    {"/MakeSuggestions/", "Make a Suggestion", ""},
    {"/Learning", "Online Learning Center", ""},
    {"/postalexplorer", "Postal Explorer", ""},
    {"/support/gotoassist", "Join a Support Session",
     R"(<form name="QuestionEntry"><input name="Name_Full"><input name="CompanyName">)"
     R"(<input name="Email"></form>)"},
    {"/cgi-bin/quillmark.cfg/php/enduser/std_alp.php", "Knowledge Base", ""},
    {"/cgi-bin/quillmark.cfg/php/enduser/ask.php", "Submit a Question",
     R"(<form name="_main"><input name="p_icf_11"><input name="p_icf_9">)"
     R"(<input name="p_userid"><textarea name="p_icf_26"></textarea></form>)"},
};

// Both texts go into the page as they are, without escaping. The forms rely on this, so a title
// must be valid HTML too.
std::string html(std::string_view title, std::string_view body) {
    return "<!doctype html><html><head><title>" + std::string(title) + "</title></head><body><h1>" +
           std::string(title) + "</h1>" + std::string(body) + "</body></html>";
}

}  // namespace

net::Reply makerSitePage(const net::ServedRequest& request, Answers answers) {
    if (answers == Answers::Errors) {
        return {.status = 500,
                .reason = "Internal Server Error",
                .contentType = "text/html",
                .body = html("Internal Server Error", "")};
    }
    // The whole path must match, capitals and final slash included, which is why
    // "/MakeSuggestions" has a second entry ending in a slash.
    for (const SitePage& page : kPages) {
        if (request.path == page.path) {
            return {.contentType = "text/html", .body = html(page.title, page.form)};
        }
    }
    return {.status = 404,
            .reason = "Not Found",
            .contentType = "text/html",
            .body = html("Not Found", "")};
}

std::unique_ptr<net::LoopbackServer> startMakerSite(uint16_t port, Answers answers) {
    // The mode is captured by value, because the handler is still called after this function has
    // returned.
    return std::make_unique<net::LoopbackServer>(
        [answers](const net::ServedRequest& r) { return makerSitePage(r, answers); },
        net::ServerBounds{}, port);
}

}  // namespace qm::shells::standin

/*
 * Turns a menu or button action into an open page, an open file or a message box. Support pages
 * are built from the site settings and, for forms, the customer's details, then pass through
 * showPage, which picks the program's viewer or the system's browser. The user's guide takes that
 * path too, while the knowledge base and the manuals go straight to the desktop's opener.
 */
#include "shells/links/shell_links.hpp"

#include <utility>

#include "platform/os/files.hpp"
#include "platform/runtime/hooks.hpp"
#include "shells/links/address_opener.hpp"

namespace qm::shells {

ShellLinks::ShellLinks(LinkIdentity identity, SitesSource sites, ProcessStarter& starter,
                       PageViewer& viewer, CustomerSource customer)
    : identity_(std::move(identity)),
      sites_(std::move(sites)),
      starter_(starter),
      viewer_(viewer),
      customer_(std::move(customer)) {}

// Wraps the fixed sites in a function that returns a copy of them, so the methods call sites_()
// the same way in both cases.
ShellLinks::ShellLinks(LinkIdentity identity, SupportSites sites, ProcessStarter& starter,
                       PageViewer& viewer, CustomerSource customer)
    : ShellLinks(
          std::move(identity), [sites = std::move(sites)] { return sites; }, starter, viewer,
          std::move(customer)) {}

GCI ShellLinks::customer() const {
    GCI details{};
    // Calling an empty std::function throws, so without a source the forms get a default GCI.
    if (customer_) {
        details = customer_();
    }
    return details;
}

namespace {

constexpr rt::Buttons kOk = static_cast<rt::Buttons>(rt::Button::Ok);

}  // namespace

void ShellLinks::showPage(const PageRequest& page, const SupportSites& sites) {
    // The user's own choice comes first and passes no reason, so a browser that opens brings no
    // box. An unavailable viewer passes its reason, and the user is told why the page appears
    // elsewhere.
    if (sites.systemBrowser) {
        showInBrowser(page, {});
        return;
    }
    if (const std::string why = viewer_.unavailable(); !why.empty()) {
        showInBrowser(page, why);
        return;
    }
    viewer_.show(page);
}

void ShellLinks::showInBrowser(const PageRequest& page, const std::string& why) {
    const bool opened = starter_.open(page.address);
    if (opened && why.empty()) {
        return;
    }
    // A box is due from here on: no opener started, there is a reason to give, or both. With both,
    // the reason comes first, then a blank line and the text with the address.
    std::string text = why.empty() ? std::string() : why + "\n\n";
    if (!opened) {
        text += nothingStarted(page.address);
    } else if (page.form.empty()) {
        // Only a page with a form has details that the browser leaves out.
        text += "The page opens in the system's web browser instead.";
    } else {
        text +=
            "The page opens in the system's web browser instead; your details are not "
            "filled in there.";
    }
    rt::message(text, page.caption, kOk, opened ? rt::Icon::Information : rt::Icon::Exclamation);
}

void ShellLinks::openRemoteSupport() {
    // One reading of the settings both builds the address and chooses where it is shown, so the
    // two cannot disagree.
    const SupportSites sites = sites_();
    showPage(remoteSupportPage(sites, customer()), sites);
}

void ShellLinks::openLatestVersion() {
    const SupportSites sites = sites_();
    showPage(latestVersionPage(sites, identity_), sites);
}

void ShellLinks::openKnowledgeBase() {
    openAddress(starter_, knowledgeBaseAddress(sites_(), identity_), "Search Knowledge Base");
}

void ShellLinks::openQuestionForm() {
    const SupportSites sites = sites_();
    showPage(questionFormPage(sites, identity_, customer()), sites);
}

bool ShellLinks::openReference(Reference reference) {
    const ReferenceEntry& entry = referenceEntry(reference);
    const std::string caption(entry.caption);
    const std::string online = webAddress(sites_().makerSite, entry.onlinePath);
    if (entry.file.empty()) {
        return openAddress(starter_, online, caption);
    }
    // The online entries have returned above, so the optional holds a path here.
    const std::string file = *referenceFile(identity_.programFolder, reference);
    if (os::exists(file)) {
        return openAddress(starter_, file, caption);
    }
    const rt::Button answer =
        rt::message("The " + caption + " is not installed (" + file +
                        ").\n\nOpen its online edition instead?\n" + online,
                    caption, rt::Button::Yes | rt::Button::No, rt::Icon::Question, rt::Button::Yes);
    // The opener is tried only after Yes; No and an opener that fails both give false.
    return answer == rt::Button::Yes && openAddress(starter_, online, caption);
}

bool ShellLinks::openUserGuide() {
    const std::string own = userGuideFile(identity_.dataFolder, identity_.productName);
    // The fallback is tested again below, so when both guides are missing the box names the
    // suite's file.
    const std::string file = os::exists(own) ? own : suiteGuideFile(identity_.programFolder);
    if (!os::exists(file)) {
        rt::message("Unable to find Help file " + file,
                    identity_.productName + " User's Guide is Unavailable", kOk,
                    rt::Icon::Information);
        return false;
    }
    // The guide is a page like the support pages: where the program cannot show pages itself
    // (the web engine ends a program run as root), it goes to the system's browser.
    showPage({.caption = identity_.productName + " User's Guide", .address = fileAddress(file)},
             sites_());
    // True means that a guide was found and handed on, even if no browser could be started for it.
    return true;
}

}  // namespace qm::shells

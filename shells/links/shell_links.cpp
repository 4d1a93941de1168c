#include "shells/links/shell_links.hpp"

#include <utility>

#include "platform/os/files.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::shells {

ShellLinks::ShellLinks(LinkIdentity identity, SupportSites sites, ProcessStarter& starter,
                       PageViewer& viewer, CustomerSource customer)
    : identity_(std::move(identity)),
      sites_(std::move(sites)),
      starter_(starter),
      viewer_(viewer),
      customer_(std::move(customer)) {}

GCI ShellLinks::customer() const {
    GCI details{};
    if (customer_) {
        details = customer_();
    }
    return details;
}

void ShellLinks::showPage(const PageRequest& page) {
    if (sites_.systemBrowser) {
        starter_.open(page.address);
        return;
    }
    if (const std::string why = viewer_.unavailable(); !why.empty()) {
        // Only a page with a form has details that the browser leaves out.
        const std::string instead =
            page.form.empty() ? "\n\nThe page opens in the system's web browser instead."
                              : "\n\nThe page opens in the system's web browser instead; your "
                                "details are not filled in there.";
        rt::message(why + instead, page.caption, static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Information);
        starter_.open(page.address);
        return;
    }
    viewer_.show(page);
}

void ShellLinks::openRemoteSupport() {
    showPage(remoteSupportPage(sites_, customer()));
}

void ShellLinks::openLatestVersion() {
    showPage(latestVersionPage(sites_, identity_));
}

void ShellLinks::openKnowledgeBase() {
    starter_.open(knowledgeBaseAddress(sites_, identity_));
}

void ShellLinks::openQuestionForm() {
    showPage(questionFormPage(sites_, identity_, customer()));
}

bool ShellLinks::openReference(Reference reference) {
    const ReferenceEntry& entry = referenceEntry(reference);
    if (entry.file.empty()) {
        return starter_.open(webAddress(sites_.makerSite, entry.onlinePath));
    }
    const std::string file = *referenceFile(identity_.programFolder, reference);
    return os::exists(file) && starter_.open(file);
}

bool ShellLinks::openUserGuide() {
    const std::string file = userGuideFile(identity_.dataFolder, identity_.productName);
    if (!os::exists(file)) {
        rt::message("Unable to find Help file " + file,
                    identity_.productName + " User's Guide is Unavailable",
                    static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
        return false;
    }
    // The guide is a page like the support pages: where the program cannot show pages itself
    // (the web engine ends a program run as root), it goes to the system's browser.
    showPage({.caption = identity_.productName + " User's Guide", .address = fileAddress(file)});
    return true;
}

}  // namespace qm::shells

#pragma once
// What the shells' menus and the launchers' buttons call to open the support pages, the
// reference library and the user's guide. Filled pages are shown in a window of the program
// unless the settings send the user to the system's browser, where nothing is filled in.
//
//   ShellLinks links(identity, readSupportSites(), starter, viewer, [] { return customerDetails();
//   }); links.openQuestionForm();

#include <functional>

#include "shells/links/page_viewer.hpp"
#include "shells/links/process_starter.hpp"
#include "shells/links/reference_library.hpp"
#include "shells/links/support_pages.hpp"
#include "shells/links/support_sites.hpp"
#include "tether/tether.h"

namespace qm::shells {

// The customer's details, read when a page that takes them opens (the shells ask the identity
// library, the launchers the customer settings file).
using CustomerSource = std::function<GCI()>;

// The sites' settings, read when a page opens, so that a host the user has just set is the
// one the next page goes to.
using SitesSource = std::function<SupportSites()>;

class ShellLinks {
  public:
    // starter and viewer must outlive the object.
    ShellLinks(LinkIdentity identity, SitesSource sites, ProcessStarter& starter,
               PageViewer& viewer, CustomerSource customer);
    // The same with sites that do not change.
    ShellLinks(LinkIdentity identity, SupportSites sites, ProcessStarter& starter,
               PageViewer& viewer, CustomerSource customer);

    void openRemoteSupport();
    void openLatestVersion();
    void openKnowledgeBase();
    void openQuestionForm();

    // A manual of the library with the desktop's opener, or its online edition. A manual that
    // is not installed says so and offers its online edition. False when nothing was opened;
    // an opener that cannot be started is said in a message box.
    bool openReference(Reference reference);

    // The user's guide in a window of the program: the product's own in its data folder, else
    // the suite's in the program folder. A missing guide is said in a message box; false then.
    bool openUserGuide();

    const LinkIdentity& identity() const { return identity_; }

  private:
    void showPage(const PageRequest& page, const SupportSites& sites);
    // The page in the system's browser, after why the program does not show it itself (when
    // there is a reason); one box says what happens, and the address when no browser starts.
    void showInBrowser(const PageRequest& page, const std::string& why);
    GCI customer() const;

    LinkIdentity identity_;
    SitesSource sites_;
    ProcessStarter& starter_;
    PageViewer& viewer_;
    CustomerSource customer_;
};

}  // namespace qm::shells
